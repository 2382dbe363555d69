// Romanizes names for the corpus import: reads UTF-8 lines on standard input
// and writes each line, passed through one ICU transliterator, to standard
// output. The import script runs it once per source script, so the corpus is
// romanized by the same ICU the library itself is built on.
//
//   romanize "Han-Latin/Names; Latin-ASCII; Upper" < in.txt > out.txt

#include <unicode/parseerr.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " TRANSLITERATOR-ID < lines > lines\n";
        return 2;
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::Transliterator> xlit(
        icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(argv[1]), UTRANS_FORWARD, parseError, status));
    if (U_FAILURE(status) || !xlit) {
        std::cerr << "cannot create transliterator \"" << argv[1] << "\": " << u_errorName(status) << "\n";
        return 1;
    }
    std::string line;
    std::string out;
    while (std::getline(std::cin, line)) {
        icu::UnicodeString text = icu::UnicodeString::fromUTF8(line);
        xlit->transliterate(text);
        out.clear();
        text.toUTF8String(out);
        // One line in, one line out: the caller pairs them by position.
        for (char& c : out) {
            if (c == '\n' || c == '\r') c = ' ';
        }
        std::cout << out << '\n';
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
