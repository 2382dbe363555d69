#include "parser/CharMapper.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <array>

#include "runtime/pxexcept.h"

namespace onomix {
namespace parser {

namespace {

// ---- UTF-8 decoding automaton ----

// Byte categories: 0 ASCII, 1 two-byte lead, 2 E0, 3 other three-byte leads,
// 4 ED (no surrogates), 5 F0, 6 F1-F3, 7 F4 (nothing above U+10FFFF),
// 8-10 continuation bytes 80-8F, 90-9F, A0-BF, 11 never valid.
constexpr std::array<unsigned char, 256> makeCategories() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        unsigned char k = 11;
        if (b < 0x80)
            k = 0;
        else if (b < 0x90)
            k = 8;
        else if (b < 0xA0)
            k = 9;
        else if (b < 0xC0)
            k = 10;
        else if (b < 0xC2)
            k = 11;
        else if (b < 0xE0)
            k = 1;
        else if (b == 0xE0)
            k = 2;
        else if (b == 0xED)
            k = 4;
        else if (b < 0xF0)
            k = 3;
        else if (b == 0xF0)
            k = 5;
        else if (b < 0xF4)
            k = 6;
        else if (b == 0xF4)
            k = 7;
        t[b] = k;
    }
    return t;
}

constexpr std::array<unsigned char, 256> categoryTable = makeCategories();

constexpr unsigned char masks[12] = {0x7F, 0x1F, 0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x07, 0x3F, 0x3F, 0x3F, 0};

// States: 0 reject, 1 start and accept, 2-10 inside a sequence (2 after F0,
// 3 after F1-F3, 4 after F4, 5 after E0, 6 after the other three-byte
// leads, 7 after ED, 8 one continuation byte missing, 9 two missing
// (general), 10 one missing after a checked second byte).
constexpr unsigned char stateTable[11][12] = {
    //  0  1  2  3  4  5  6  7  8  9 10 11
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},     // 0
    {1, 8, 5, 6, 7, 2, 3, 4, 0, 0, 0, 0},     // 1
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 0},     // 2: F0 needs 90-BF
    {0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 0},     // 3: F1-F3
    {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0},     // 4: F4 needs 80-8F
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0},    // 5: E0 needs A0-BF
    {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 0},  // 6
    {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0},   // 7: ED needs 80-9F
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},     // 8
    {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 0},  // 9
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},     // 10
};

// ---- character classes ----

constexpr std::array<unsigned char, 384> makeCharClasses() {
    std::array<unsigned char, 384> t{};
    for (int c = 0; c < 384; ++c) {
        unsigned char k = CC_LETTER;  // U+00F8 to U+017F and the Latin letters
        if (c <= 0x08)
            k = CC_OTHER;
        else if (c <= 0x0D)
            k = CC_SPACE;
        else if (c <= 0x1F)
            k = CC_OTHER;
        else if (c == 0x20)
            k = CC_SPACE;
        else if (c <= 0x26)
            k = CC_PUNCTUATION;
        else if (c == 0x27)
            k = CC_LETTER;  // the apostrophe stays inside a word
        else if (c <= 0x2D)
            k = CC_PUNCTUATION;
        else if (c == 0x2E)
            k = CC_PERIOD;
        else if (c == 0x2F)
            k = CC_PUNCTUATION;
        else if (c <= 0x39)
            k = CC_DIGIT;
        else if (c <= 0x40)
            k = CC_PUNCTUATION;
        else if (c <= 0x5A)
            k = CC_LETTER;
        else if (c <= 0x60)
            k = CC_PUNCTUATION;
        else if (c <= 0x7A)
            k = CC_LETTER;
        else if (c <= 0x7E)
            k = CC_PUNCTUATION;
        else if (c <= 0x9F)
            k = CC_OTHER;
        else if (c == 0xA0)
            k = CC_SPACE;
        else if (c <= 0xBF)
            k = CC_PUNCTUATION;
        else if (c == 0xD7 || c == 0xF7)
            k = CC_PUNCTUATION;
        t[c] = k;
    }
    return t;
}

constexpr std::array<unsigned char, 384> charClassTable = makeCharClasses();

// ---- folding table ----

// Range values that are no table byte: the character itself, or the
// upper-case letter of a lower-case one.
constexpr int SELF = -1;
constexpr int UPPER = -2;

struct Fill {
    int first;
    int last;
    int value;
};

constexpr int EXP = CharMapper::EXP;

// Everything not listed is dropped.
constexpr Fill foldRanges[] = {
    {0x09, 0x0D, ' '},   {0x20, 0x20, ' '},   {0x24, 0x26, SELF},  {0x2B, 0x2D, SELF},  {0x2E, 0x2E, ' '},
    {0x2F, 0x39, SELF},  {0x3D, 0x3D, SELF},  {0x40, 0x5A, SELF},  {0x61, 0x7A, UPPER}, {0xA0, 0xA0, ' '},
    {0xAD, 0xAD, '-'},   {0xC0, 0xC5, 'A'},   {0xE0, 0xE5, 'A'},   {0x100, 0x105, 'A'}, {0xC7, 0xC7, 'C'},
    {0xE7, 0xE7, 'C'},   {0x106, 0x10D, 'C'}, {0xD0, 0xD0, 'D'},   {0xF0, 0xF0, 'D'},   {0x10E, 0x111, 'D'},
    {0xC8, 0xCB, 'E'},   {0xE8, 0xEB, 'E'},   {0x112, 0x11B, 'E'}, {0x11C, 0x123, 'G'}, {0x124, 0x127, 'H'},
    {0xCC, 0xCF, 'I'},   {0xEC, 0xEF, 'I'},   {0x128, 0x131, 'I'}, {0x134, 0x135, 'J'}, {0x136, 0x138, 'K'},
    {0x139, 0x142, 'L'}, {0xD1, 0xD1, 'N'},   {0xF1, 0xF1, 'N'},   {0x143, 0x14B, 'N'}, {0xD2, 0xD6, 'O'},
    {0xD8, 0xD8, 'O'},   {0xF2, 0xF6, 'O'},   {0xF8, 0xF8, 'O'},   {0x14C, 0x151, 'O'}, {0x154, 0x159, 'R'},
    {0x15A, 0x161, 'S'}, {0x17F, 0x17F, 'S'}, {0x162, 0x167, 'T'}, {0xD9, 0xDC, 'U'},   {0xF9, 0xFC, 'U'},
    {0x168, 0x173, 'U'}, {0x174, 0x175, 'W'}, {0xDD, 0xDD, 'Y'},   {0xFD, 0xFD, 'Y'},   {0xFF, 0xFF, 'Y'},
    {0x176, 0x178, 'Y'}, {0x179, 0x17E, 'Z'}, {0xC6, 0xC6, EXP},   {0xE6, 0xE6, EXP},   {0xDE, 0xDE, EXP},
    {0xFE, 0xFE, EXP},   {0xDF, 0xDF, EXP},   {0x132, 0x133, EXP}, {0x152, 0x153, EXP},
};

constexpr std::array<unsigned char, 384> makeFoldTable() {
    std::array<unsigned char, 384> t{};
    for (int c = 0; c < 384; ++c) t[c] = static_cast<unsigned char>(CharMapper::DEL);
    for (const Fill& f : foldRanges) {
        for (int c = f.first; c <= f.last; ++c) {
            int v = f.value == SELF ? c : f.value == UPPER ? c - 0x20 : f.value;
            t[c] = static_cast<unsigned char>(v);
        }
    }
    return t;
}

const icu::Normalizer2* nfkd() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFKDInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

}  // namespace

void throwMalformedText(const char* text, size_t offset) {
    throw Exception(0, 'P', 26, std::string(text), static_cast<int>(offset));
}

int UTF8Converter::decodeSequence() {
    const char* sequence = current;
    int codePoint = 0;
    int state = 1;
    for (;;) {
        unsigned char b = static_cast<unsigned char>(*current);
        unsigned char k = categoryTable[b];
        codePoint = (codePoint << 6) | (b & masks[k]);
        state = stateTable[state][k];
        ++current;
        if (state == 1) return codePoint;
        // A NUL cutting a sequence short is category 0 and rejects here, so
        // nothing past the terminator is read.
        if (state == 0) throwMalformedText(start, static_cast<size_t>(sequence - start));
    }
}

int getCharClass(int codePoint) {
    if (codePoint >= 0 && codePoint < 384) return charClassTable[codePoint];
    if (u_isalpha(codePoint)) return CC_LETTER;
    if (u_isdigit(codePoint)) return CC_DIGIT;
    return CC_OTHER;
}

const std::array<unsigned char, 384> CharMapper::simpleMappingTable = makeFoldTable();

const char* CharMapper::mapExpandingChar(int codePoint) {
    switch (codePoint) {
    case 0xC6:
    case 0xE6:
        return "AE";
    case 0xDE:
    case 0xFE:
        return "TH";
    case 0xDF:
        return "SS";
    case 0x132:
    case 0x133:
        return "IJ";
    case 0x152:
    case 0x153:
        return "OE";
    default:
        return "";
    }
}

std::string CharMapper::mapUnicodeChar(int codePoint) {
    std::string out;
    if (codePoint == 0x192) {
        // The hooked f has no decomposition but is read as F in names.
        out = "F";
        return out;
    }
    const icu::Normalizer2* n = nfkd();
    if (!n) return out;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString decomposed;
    n->normalize(icu::UnicodeString(static_cast<UChar32>(codePoint)), decomposed, status);
    for (int32_t i = 0; i < decomposed.length(); ++i) {
        int unit = decomposed.charAt(i);
        char m = mapChar(unit);
        if (m == EXP)
            out += mapExpandingChar(unit);
        else if (m != DEL && m != UNI)
            out += m;
    }
    return out;
}

void CharMapper::mapString(const std::string& in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    UTF8Converter converter(in.c_str());
    // What was appended last; starting as a blank drops leading blanks.
    char last = ' ';
    for (int cp = converter.getNextUChar(); cp != 0; cp = converter.getNextUChar()) {
        char m = mapChar(cp);
        if (m == DEL) continue;
        if (m == EXP) {
            out += mapExpandingChar(cp);
            last = EXP;
        } else if (m == UNI) {
            // Even a character that folds to nothing counts as a non-blank.
            out += mapUnicodeChar(cp);
            last = UNI;
        } else if (m == ' ') {
            if (last != ' ') {
                out += ' ';
                last = ' ';
            }
        } else {
            out += m;
            last = m;
        }
    }
    if (last == ' ' && !out.empty()) out.pop_back();
}

}  // namespace parser
}  // namespace onomix
