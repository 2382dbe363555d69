// UTF-8 text and the wide strings of the public interface: conversions keep
// well-formed text intact and never produce malformed UTF-8, a wide text the
// service admits (one holding characters only) comes back from UTF-8 as it
// was, the string helpers take any bytes, error texts quote any text as
// short, well-formed UTF-8 without control characters, and the UTF-8
// adapters through which ICU edits names keep their buffers terminated and
// well formed.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unicode/translit.h>

#include "fuzz_support.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"

using onomix::ustring;

namespace {

bool wellFormed(const std::string& s) {
    bool valid = false, ascii = false;
    onomix::xlit::isValidUTF8(s.data(), s.size(), valid, ascii);
    return valid;
}

// Whether well-formed UTF-8 text survives the trip through the wide-string
// convention: decoding reads up to the first NUL, and code points above
// U+3FFFF as well as U+FFFD, U+FFFE and U+FFFF come back as '?'.
bool survivesWideTrip(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        unsigned long cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (cp > 0x3FFFF || (cp >= 0xFFFD && cp <= 0xFFFF)) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// Whether a quoted text is what an error may carry: well formed, no longer
// than the limit and the mark of a cut, no control character.
bool quotable(const std::string& shown, size_t limit = onomix::SHOWN_BYTES) {
    if (!wellFormed(shown) || shown.size() > limit + 8) return false;
    for (char c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// Whether the units come back whole from UTF-8: characters only, none of
// those the decoding writes as '?' (U+FFFD, beyond U+3FFFF).
bool survivesUtf8Trip(const std::wstring& units) {
    char32_t bad = 0;
    if (onomix::findInvalidCharacter(units, bad) != std::wstring::npos) return false;
    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i] == 0xFFFD) return false;
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && units[i] > 0xD8BF) return false;  // beyond U+3FFFF
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Reader in(data, size);
    const uint8_t mode = in.byte();
    const std::string bytes = in.rest();
    const ustring text(bytes);

    // UTF-8 to wide and back.
    const std::wstring wide = text.toWstring();
    const std::string upToNul(bytes.c_str());
    if (wellFormed(upToNul) && survivesWideTrip(upToNul)) FUZZ_CHECK(ustring(wide) == upToNul);
    (void)text.uhex();

    // Wide values to UTF-8: units of the convention (0 to 0xFFFF) always give
    // well-formed text; other values (negative ones give their low byte) must
    // at least convert.
    std::wstring units;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        int32_t v;
        std::memcpy(&v, bytes.data() + i, 4);
        units.push_back(static_cast<wchar_t>(mode & 1 ? (v & 0xFFFF) : v));
    }
    const ustring fromWide(units);
    if (mode & 1) FUZZ_CHECK(wellFormed(fromWide));
    if ((mode & 1) && survivesUtf8Trip(units)) FUZZ_CHECK(fromWide.toWstring() == units);

    // Error texts quote any bytes and any wide text safely; a text without
    // fault is UTF-8 holding characters only.
    FUZZ_CHECK(quotable(onomix::shownText(bytes)));
    FUZZ_CHECK(quotable(onomix::shownText(units)));
    FUZZ_CHECK(quotable(onomix::shownText(bytes, mode), mode));
    if (onomix::textFault(bytes).empty()) FUZZ_CHECK(wellFormed(bytes) && bytes.find('\0') == std::string::npos);
    bool printable = true;
    for (char c : bytes) printable = printable && c >= 0x20 && c < 0x7F;
    if (printable) FUZZ_CHECK(onomix::shownText(bytes, bytes.size()) == bytes);

    // Helpers that take any bytes.
    ustring xml(bytes);
    xml.toXml();
    FUZZ_CHECK(xml.fromXml() == bytes);
    ustring trimmed(bytes);
    trimmed.trim();
    trimmed.toUpper(1, 3).toLower();
    std::vector<ustring> pieces;
    text.split(pieces, ",; ", mode & 2, mode & 4);
    std::vector<std::wstring> widePieces;
    ustring::wsplit(wide, widePieces, L", ", mode & 2, mode & 4);
    (void)text.find("A", mode % 7);
    (void)text.reverseFind(",");
    (void)text.findOne(" ,", mode % 5);
    (void)text.mid(mode % 9, mode % 13);
    (void)text.xmlAttributeValue("id", mode % 3);
    (void)text.iValue();
    (void)text.uValue();
    (void)text.xValue();
    (void)text.dValue();
    (void)text.isValidUnsigned();
    (void)text.isValidInt();
    (void)text.isValidHex();
    (void)text.isValidDouble();

    // The adapters under an ICU transliterator that grows and shrinks text.
    static std::unique_ptr<onomix::xlit::NameTransliterator> upper(
        new onomix::xlit::NameTransliterator("Any-Upper", onomix::xlit::NameTransliterator::LEAVE));
    std::string edited = bytes;
    try {
        upper->transliterate(edited);
        FUZZ_CHECK(wellFormed(edited));
    } catch (const onomix::Exception& e) {
        // Malformed UTF-8, or a result holding the no-pinyin mark: the text
        // stays as it was.
        FUZZ_CHECK_ERROR(e.module() == 'T' && (e.code() == 45 || e.code() == 49), e);
        FUZZ_CHECK(edited == bytes);
    }
    static std::unique_ptr<icu::Transliterator> lower(
        onomix::xlit::TranslitUtils::createTransliteratorFromID("Any-Lower"));
    const int capacity = mode >> 3;  // 0 to 31 bytes
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, 'x');
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), static_cast<size_t>(capacity)));
    std::memcpy(buffer.data(), bytes.data(), static_cast<size_t>(length));
    bool adopted = false;
    try {
        onomix::xlit::CharBufferReplaceable replaceable(buffer.data(), length, capacity);
        adopted = true;
        lower->transliterate(replaceable);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK_ERROR(e.code() == 45 && e.module() == 'T' && !adopted, e);  // malformed: the buffer stays as it was
    }
    if (adopted && capacity > 0) {
        const size_t n = std::strlen(buffer.data());
        FUZZ_CHECK(n < static_cast<size_t>(capacity));
        if (wellFormed(std::string(bytes.data(), static_cast<size_t>(length))))
            FUZZ_CHECK(wellFormed(std::string(buffer.data(), n)));
    }
    return 0;
}
