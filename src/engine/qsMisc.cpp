/*
 * Text helpers for the engine: cleaning names into upper-case category characters split by single
 * blanks, splitting fields on a delimiter, trimming, and the checks for the number, factor,
 * culture, TAQ-type and position fields of reference files. The two clean functions share lookup
 * tables built once per category on first use. parseCultureField and parseVariantLine put
 * getToken, the checks and decimalValue together to read reference-file lines, and throw with the
 * whole line when a field is refused. The validators take a trimmed copy, so their arguments are
 * never changed.
 */
#include "engine/qsMisc.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/EngineErrors.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"

namespace onomix {
namespace questor {

namespace {

// The bytes allTrim removes from either end.
const char TrimSet[] = " \t\n\v\f\r";

// A trimmed copy, so that the checks below can trim without changing their argument.
std::string trimmed(const std::string& text) {
    std::string t(text);
    allTrim(t);
    return t;
}

// What clean does with each byte of a category: the byte it keeps (0 for
// none: NUL is never kept), and whether the byte delimits words.
struct CleanTable {
    // Indexed by the unsigned byte value; keep holds the upper-cased byte when the category keeps
    // it.
    char keep[256];
    bool delimits[256];
    CleanTable(const char* charSet, const char* delims) {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            // Lower-case letters are raised before the set test, so 'a' is kept as 'A'; bytes
            // 128-255 become negative chars that match nothing in the ASCII sets, so they are
            // dropped.
            const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            // strchr would also match the terminating NUL, so test it apart.
            keep[b] = u != '\0' && std::strchr(charSet, u) ? u : '\0';
            delimits[b] = c != '\0' && std::strchr(delims, c);
        }
    }
};

// Built on first use, so that a caller during static initialisation finds
// them ready as well.
const CleanTable& cleanTable(NameCategory category) {
    static const CleanTable person(PnTokenCharSet, PnTokenDelimiters);
    static const CleanTable organisation(OnTokenCharSet, OnTokenDelimiters);
    // Any category but 2, including 0 (not specified), uses the personal table.
    return category == 2 ? organisation : person;
}

// Drops the blanks a delimiter wrote at either end.
void trimBlanks(std::string& out) {
    // A blank is written only after a kept byte, so clean never leaves one at the front; a
    // trailing one remains when the text ends in delimiters.
    const size_t b = out.find_first_not_of(' ');
    if (b == std::string::npos) {
        out.clear();
        return;
    }
    out.erase(out.find_last_not_of(' ') + 1);
    out.erase(0, b);
}

}  // namespace

void clean(const std::string& text, NameCategory category, std::string& out) {
    const CleanTable& table = cleanTable(category);
    out.clear();
    out.reserve(text.size());
    // Example, category 2: " o'brien,  jr." gives "O'BRIEN JR": the leading blank is skipped while
    // out is empty, ',' writes one blank, the two spaces add none, and the blank written for '.'
    // is trimmed. In category 1 the apostrophe is dropped without delimiting, giving "OBRIEN JR".
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (table.keep[b]) out.push_back(table.keep[b]);
        // Writing a blank only after a non-blank turns any run of delimiters into a single blank.
        if (table.delimits[b] && !out.empty() && out.back() != ' ') out.push_back(' ');
    }
    trimBlanks(out);
}

void cleanKeepingHyphens(const std::string& text, std::string& out) {
    // Hyphen handling is tested before the table, so the hyphen listed among the delimiters never
    // reaches the delimiter branch here.
    const CleanTable& table = cleanTable(2);
    out.clear();
    out.reserve(text.size());
    // A hyphen is written when the next kept character comes, and only when
    // nothing but hyphens stood between it and the last kept one.
    bool hyphen = false;
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (c == '-') {
            // A hyphen at the start or after a blank is dropped; "A--B" still gives one hyphen,
            // "A-B".
            hyphen = !out.empty() && out.back() != ' ';
            continue;
        }
        if (table.keep[b]) {
            if (hyphen) out.push_back('-');
            out.push_back(table.keep[b]);
            hyphen = false;
        }
        // A delimiter cancels a pending hyphen: "A-,B" gives "A B", and "AS - SALAM" gives "AS
        // SALAM".
        if (table.delimits[b]) {
            hyphen = false;
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        }
    }
    trimBlanks(out);
}

std::string clean(const std::string& text, NameCategory category) {
    std::string out;
    clean(text, category, out);
    return out;
}

// Example with ',': "a,,b" yields "a", "" and "b", then false; "a," yields only "a", since pos
// then equals the size.
bool getToken(const std::string& text, size_t& pos, std::string& token, char delim) {
    if (pos >= text.size()) {
        token.clear();
        return false;
    }
    size_t d = text.find(delim, pos);
    if (d == std::string::npos) {
        // The last field has no delimiter after it; pos goes to the end so that the next call
        // returns false.
        token.assign(text, pos, std::string::npos);
        pos = text.size();
    } else {
        token.assign(text, pos, d - pos);
        pos = d + 1;
    }
    return true;
}

// The flag is dropped, so an empty result cannot tell the end of the text from an empty field.
std::string getToken(const std::string& text, size_t& pos, char delim) {
    std::string token;
    getToken(text, pos, token, delim);
    return token;
}

void getRest(const std::string& text, size_t pos, std::string& rest) {
    // The guard keeps assign from throwing std::out_of_range when pos lies past the end.
    if (pos >= text.size())
        rest.clear();
    else
        rest.assign(text, pos, std::string::npos);
}

void allTrim(std::string& text) {
    size_t b = text.find_first_not_of(TrimSet);
    if (b == std::string::npos) {
        text.clear();
        return;
    }
    size_t e = text.find_last_not_of(TrimSet);
    // e is at least b, since a byte outside the set was found.
    text = text.substr(b, e - b + 1);
}

// No '+', exponent or surrounding white space is accepted: "-0.5" passes, "1e3" and " 1" do not,
// so callers trim first.
bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool isFactor(const std::string& text) {
    std::string t = trimmed(text);
    if (!isNumber(t)) return false;
    double v = io::natof(t.c_str());
    // "-0" passes, as its value is 0.
    return v >= 0.0 && v <= 1.0;
}

int decimalValue(const std::string& text) {
    // strtol stops at the first byte that is not a digit, so "12.7" gives 12; on overflow it
    // returns LONG_MAX or LONG_MIN, which the clamps turn into INT_MAX or INT_MIN, e.g.
    // "99999999999" becomes INT_MAX, not a valid culture.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

bool isCulture(const std::string& text) {
    std::string t = trimmed(text);
    if (t == AllCultures) return true;
    // decimalValue drops the fraction, so "12.9" counts as culture 12.
    return isNumber(t) && isValidCulture(decimalValue(t));
}

bool isTaqType(const std::string& text) {
    std::string t = trimmed(text);
    if (!isNumber(t)) return false;
    // 1 (the stem type), 2, 8, negatives and anything above 12 are refused.
    switch (decimalValue(t)) {
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

bool isTokenPosition(const std::string& text, TokenPosition& pos) {
    std::string t = trimmed(text);
    if (t == "E" || t == "F" || t == "L") {
        // pos takes the character code itself, as PositionAny, PositionFirst and PositionLast are.
        pos = t[0];
        return true;
    }
    return false;
}

// "[]" is refused, as the name between the brackets must not be empty.
bool isHeader(const std::string& text) { return text.size() > 2 && text.front() == '[' && text.back() == ']'; }

std::string fileExt(const std::string& path) {
    // Text after the last '.': "a.tar.gz" gives "gz"; no dot gives "".
    size_t p = path.rfind('.');
    return p == std::string::npos ? std::string() : path.substr(p + 1);
}

std::string slashPath(const std::string& path) {
    // An empty path stands for the current directory.
    if (path.empty()) return "./";
    if (path.back() == '/') return path;
    return path + "/";
}

char btoa(bool b) { return b ? 'T' : 'F'; }

std::string uintToString(std::uint32_t value) { return std::to_string(value); }

const std::vector<Culture>& validCultures() {
    // Never destroyed: calls still running while the process exits read it.
    static const std::vector<Culture>* cultures = [] {
        // The lambda runs once, on the first call; the 41 entries are 0-20 and 41-60 in ascending
        // order.
        std::vector<Culture>* v = new std::vector<Culture>;
        for (int c = 0; c <= 60; ++c)
            if (isValidCulture(c)) v->push_back(c);
        return v;
    }();
    return *cultures;
}

void parseCultureField(const std::string& field, const std::string& line, std::vector<Culture>& cultures) {
    cultures.clear();
    if (field == AllCultures) {
        // Only a field that is exactly "A" takes this branch; " A " reaches the loop, where
        // isCulture accepts it but the second test refuses it.
        cultures = validCultures();
        return;
    }
    size_t pos = 0;
    std::string piece;
    // An empty field gives no pieces, so cultures stays empty and nothing is thrown; an empty
    // piece, as in "12::14", fails isNumber and throws.
    while (getToken(field, pos, piece, ':')) {
        if (!isCulture(piece) || trimmed(piece) == AllCultures) throw Exception(CultureRefused, line);
        // The piece is read untrimmed; strtol skips leading white space, so " 12" gives 12.
        cultures.push_back(decimalValue(piece));
    }
}

double parseVariantLine(const std::string& line, std::vector<std::string>& words, std::string& cultureField) {
    std::string scoreField, wordsField, piece;
    size_t pos = 0;
    // A missing field comes back empty, since getToken clears the token; anything after the third
    // comma is ignored.
    getToken(line, pos, scoreField, ',');
    getToken(line, pos, wordsField, ',');
    getToken(line, pos, cultureField, ',');

    // The score is checked before the words, so a line bad in both reports the score; an empty
    // score field fails here too.
    if (!isFactor(scoreField)) throw Exception(ValueOutOfRange, line);
    const double score = io::natof(scoreField.c_str());

    words.clear();
    size_t wpos = 0;
    while (getToken(wordsField, wpos, piece, ':')) words.push_back(piece);
    if (words.size() < 2) throw Exception(VariantTooFewNames, line);
    return score;
}

}  // namespace questor
}  // namespace onomix
