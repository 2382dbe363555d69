#ifndef ONOMIX_PARSER_CHARMAPPER_H
#define ONOMIX_PARSER_CHARMAPPER_H

// Decoding UTF-8 and folding text to the parser alphabet: upper-case A to Z,
// digits, the blank and a few symbols, with accents removed, ligatures and
// special letters expanded, other punctuation dropped and blanks collapsed.

#include <array>
#include <string>

#include "runtime/export.h"

namespace onomix {
namespace parser {

// Decodes a NUL-terminated UTF-8 text one code point at a time. The NUL
// decodes as code point 0, which is how every caller finds the end; a
// malformed sequence raises QLMP026E with the byte offset of its first byte
// and the whole text (up to its first NUL).
class ONOMIX_API UTF8Converter {
public:
    explicit UTF8Converter(const char* text) : start(text), current(text) {}

    int getNextUChar() {
        unsigned char b = static_cast<unsigned char>(*current);
        if (b < 0x80) {
            // An ASCII byte goes from the start state back to it.
            ++current;
            return b;
        }
        return decodeSequence();
    }

    // Byte offset of the next code point.
    size_t offset() const { return static_cast<size_t>(current - start); }

    const char* start;
    const char* current;

private:
    int decodeSequence();
};

// Character classes of the tokeniser.
enum CharClass { CC_OTHER = 0, CC_LETTER = 1, CC_DIGIT = 2, CC_PUNCTUATION = 3, CC_SPACE = 4, CC_PERIOD = 5 };

ONOMIX_API int getCharClass(int codePoint);

class ONOMIX_API CharMapper {
public:
    // Markers of the folding table; every other byte is the folded character.
    static constexpr char DEL = 0;  // drop the character
    static constexpr char EXP = 1;  // replace it by its expansion
    static constexpr char UNI = 2;  // fold it through Unicode decomposition

    static const std::array<unsigned char, 384> simpleMappingTable;

    // The table byte for code points 0 to 383, UNI above.
    static char mapChar(int codePoint) {
        return codePoint >= 0 && codePoint < 384 ? static_cast<char>(simpleMappingTable[codePoint]) : UNI;
    }
    // "AE", "TH", "SS", "IJ" or "OE" for the letters that expand, else "".
    static const char* mapExpandingChar(int codePoint);
    // The folded text of one code point above U+017F.
    static std::string mapUnicodeChar(int codePoint);
    // Replaces `out` with the folded form of `in` (up to its first NUL).
    static void mapString(const std::string& in, std::string& out);
};

// Raises the parser's malformed-text error: QLMP026E, detail the byte offset,
// message the text up to its first NUL.
[[noreturn]] void throwMalformedText(const char* text, size_t offset);

}  // namespace parser
}  // namespace onomix

#endif
