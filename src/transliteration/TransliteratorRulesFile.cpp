/*
 * Reads a transliteration rules file into memory and splits it into a header and named sections.
 * The constructor opens the stream and reads "key: value" header lines up to the first blank line
 * that follows one. It then calls readRules repeatedly, each call adding one block of non-blank
 * lines to the current section. readLine counts file lines, so sectionLines can record where each
 * text line came from, and fail reports errors at that count. Lookup-list section texts are split
 * into key/value entries afterwards by the static parseLookupListDescription.
 */
#include "transliteration/TransliteratorRulesFile.h"

#include <cctype>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/zylio.h"

namespace onomix {
namespace xlit {

namespace {

// The C-locale white-space class, independent of the process locale.
bool isWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Example: "  ab \n" stops with b=2 and e=4, giving "ab"; an all-white string ends with b==e and
// becomes empty.
void trimWhite(std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && isWhite(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isWhite(static_cast<unsigned char>(s[e - 1]))) --e;
    s = s.substr(b, e - b);
}

// Header lines ("key: value") and section lines ("%%name: type") both split
// at their first colon, each side trimmed; false when there is no colon.
bool splitAtColon(const std::string& text, std::string& before, std::string& after) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    before = text.substr(0, colon);
    after = text.substr(colon + 1);
    trimWhite(before);
    trimWhite(after);
    return true;
}

// Every character of b must match and a must end exactly where b does, so "Auto" against
// "Auto-Detect" is false, and so is "Auto-Detects".
bool equalsNoCase(const std::string& a, const char* b) {
    size_t n = 0;
    for (; b[n] != '\0'; ++n) {
        if (n >= a.size()) return false;
        if (std::toupper(static_cast<unsigned char>(a[n])) != std::toupper(static_cast<unsigned char>(b[n])))
            return false;
    }
    return n == a.size();
}

[[noreturn]] void lookupError() { ZylThrowInput('T', 43, -1, ""); }

// Every run of consecutive quotes loses one quote.
std::string dropQuote(const std::string& s) {
    // Example: "it''s" gives "it's", "'''" gives "''", and a lone quote as in "a'b" vanishes to
    // give "ab".
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '\'') {
            size_t j = i;
            while (j < s.size() && s[j] == '\'') ++j;
            out.append(j - i - 1, '\'');
            i = j;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The outer pair is stripped before runs are collapsed, so "'a''b'" becomes "a''b" and then "a'b";
// a key that is a single quote ends up empty and is rejected by the caller.
void unquote(std::string& s) {
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') s = s.substr(1, s.size() - 2);
    s = dropQuote(s);
}

void parseLookupLine(const std::string& line, bool fuzzy, std::vector<std::pair<std::string, std::string>>& entries,
                     std::string& fallback) {
    if (line.empty()) lookupError();

    size_t sep = std::string::npos;
    bool quoted = false;
    // Quotes toggle, so in "'a>b'>c" the first '>' is quoted and the second one is the separator.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') {
            quoted = !quoted;
        } else if (line[i] == '>' && !quoted) {
            sep = i;
            break;
        }
    }
    if (sep == std::string::npos) lookupError();

    size_t kb = 0;
    size_t ke = sep;
    while (kb < ke && isWhite(static_cast<unsigned char>(line[kb]))) ++kb;
    while (ke > kb && isWhite(static_cast<unsigned char>(line[ke - 1]))) --ke;
    if (kb == ke) lookupError();

    // The value ends are the first and last characters that are neither
    // white space nor an unquoted '>'; quoting starts afresh after the
    // separator, which stands outside quotes.
    size_t vb = std::string::npos;
    size_t ve = std::string::npos;
    quoted = false;
    for (size_t i = sep + 1; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        // skip is decided before the quote toggles, so quote characters themselves stay in the
        // value; in "x > y >" the value is "y" because the trailing unquoted '>' is skipped.
        bool skip = isWhite(c) || (c == '>' && !quoted);
        if (c == '\'') quoted = !quoted;
        if (!skip) {
            if (vb == std::string::npos) vb = i;
            ve = i + 1;
        }
    }
    if (vb == std::string::npos) lookupError();

    std::string key = line.substr(kb, ke - kb);
    std::string value = line.substr(vb, ve - vb);
    unquote(key);
    unquote(value);
    if (key.empty() || value.empty()) lookupError();

    // The test runs on the unquoted key; a later "$$Fallback" line overwrites an earlier one, and
    // a fallback line never gets fuzzy variants.
    if (key == "$$Fallback") {
        fallback = value;
        return;
    }
    entries.emplace_back(key, value);
    if (!fuzzy) return;

    // Alif variants in Buckwalter notation; each change stays in the key for
    // the steps after it.
    if (key.size() > 1) {
        // Example: "Abc" adds ">bc" and then "<bc", and the key stays "<bc" for the "y " step;
        // ">bc" adds "Abc"; keys starting "Al" are left alone.
        if (key[0] == 'A' && key[1] != 'l') {
            key[0] = '>';
            entries.emplace_back(key, value);
            key[0] = '<';
            entries.emplace_back(key, value);
        } else if (key[0] == '>' || key[0] == '<') {
            key[0] = 'A';
            entries.emplace_back(key, value);
        }
    }
    if (key.find("y ") != std::string::npos) {
        // The search resumes two characters on, so every "y " becomes "Y " and one extra entry
        // carries all the changes: "ky zy x" adds "kY zY x".
        for (size_t p = key.find("y "); p != std::string::npos; p = key.find("y ", p + 2)) key[p] = 'Y';
        entries.emplace_back(key, value);
    }
}

}  // namespace

// Everything from the first '#' onward is dropped, whatever stands before it on the line.
void trimString(std::string& line) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    trimWhite(line);
}

bool TransliteratorRulesFile::isType(const std::string& type, const char* name) { return equalsNoCase(type, name); }

TransliteratorRulesFile::TransliteratorRulesFile(const std::string& path, bool moduleNameRequired)
    : autoDetect(false), lineNumber(0) {
    io::xifstream in(path.c_str());
    if (in.fail()) ZylThrowInput('T', 31, -1, path.c_str());

    readFileHeader(in);
    if (moduleNameRequired && moduleName.empty()) fail(32);

    // Defaults apply only with auto-detect, and charsTolerated is built after charsHandled has its
    // default, e.g. "[[a-zA-Z][:common:][:inherited:]]".
    if (autoDetect) {
        if (charsHandled.empty()) charsHandled = "[a-zA-Z]";
        if (charsTolerated.empty()) charsTolerated = "[" + charsHandled + "[:common:][:inherited:]]";
    }

    // A header that runs up to the very end (its last line ending in LF)
    // leaves no body at all.
    if (in.fail()) fail(33);

    while (in.good()) readRules(in);

    if (sectionNames.empty()) fail(34);
    // With no Transliterator-ID in the header the last section's name is used; an explicit ID must
    // name the last section, otherwise code 35.
    if (transliteratorId.empty()) transliteratorId = sectionNames.back();
    if (transliteratorId != sectionNames.back()) fail(35);
}

TransliteratorRulesFile::~TransliteratorRulesFile() {}

void TransliteratorRulesFile::fail(int code) const { ZylThrowInput('T', code, lineNumber, ""); }

void TransliteratorRulesFile::readLine(std::istream& in, std::string& line) {
    line.clear();
    if (!in.good()) return;
    // Lines are counted only when a read is attempted, so at the end of the stream lineNumber
    // keeps the last real line for error details.
    ++lineNumber;
    std::string raw;
    std::getline(in, raw);
    trimString(raw);
    line = ustring(raw).uhex();
}

void TransliteratorRulesFile::readFileHeader(std::istream& in) {
    bool sawHeaderLine = false;
    std::string line;
    while (in.good()) {
        readLine(in, line);
        if (line.empty()) {
            // Blank or comment-only lines before the first header line are skipped; the first
            // blank line after a header line ends the header.
            if (sawHeaderLine) break;
            continue;
        }
        std::string key, value;
        if (!splitAtColon(line, key, value)) fail(36);
        if (key.empty()) fail(37);
        if (value.empty()) fail(38);
        if (equalsNoCase(key, "Module-Name")) {
            moduleName = value;
        } else if (equalsNoCase(key, "Transliterator-ID")) {
            transliteratorId = value;
        } else if (equalsNoCase(key, "Auto-Detect")) {
            if (equalsNoCase(value, "true"))
                autoDetect = true;
            else if (equalsNoCase(value, "false"))
                autoDetect = false;
            else
                fail(39);
        } else if (equalsNoCase(key, "Chars-Handled")) {
            charsHandled = value;
        } else if (equalsNoCase(key, "Chars-Tolerated")) {
            charsTolerated = value;
        } else {
            fail(40);
        }
        sawHeaderLine = true;
    }
}

void TransliteratorRulesFile::readRules(std::istream& in) {
    std::string line;
    do {
        if (!in.good()) return;
        readLine(in, line);
    } while (line.empty());

    // A "%%name: type" line opens a new section and keeps the type in its original case; an empty
    // type means Rules. The following readLine moves on to the section's first text line, which
    // may be blank and leave the text empty.
    if (line.compare(0, 2, "%%") == 0) {
        std::string name, type;
        if (!splitAtColon(line.substr(2), name, type)) fail(36);
        if (type.empty()) {
            type = "Rules";
        } else if (!isType(type, "Rules") && !isType(type, "Lookup") && !isType(type, "Fuzzy-Buckwalter-Lookup") &&
                   !isType(type, "Alias")) {
            fail(41);
        }
        sectionNames.push_back(name);
        sectionTypes.push_back(type);
        sectionTexts.push_back(std::string());
        sectionLines.emplace_back();
        readLine(in, line);
    } else if (sectionNames.empty()) {
        if (transliteratorId.empty()) fail(42);
        sectionNames.push_back(transliteratorId);
        sectionTypes.push_back("Rules");
        sectionTexts.push_back(std::string());
        sectionLines.emplace_back();
    }

    std::string& text = sectionTexts.back();
    // The block ends at the first empty prepared line, so each appended text line has exactly one
    // matching entry in sectionLines.
    while (!line.empty()) {
        text += line;
        text += '\n';
        sectionLines.back().push_back(lineNumber);
        // At end of file the last line has already been taken, and reading again would only return
        // an empty line.
        if (in.eof() || in.fail()) break;
        readLine(in, line);
    }
}

void TransliteratorRulesFile::parseLookupListDescription(const std::string& text, bool fuzzy,
                                                         std::vector<std::pair<std::string, std::string>>& entries,
                                                         std::string& fallback) {
    // Each call starts from the "Null" fallback; readRules ends every line with '\n', so the last
    // '\n' produces no empty final line, but a blank line inside the text is rejected by
    // parseLookupLine.
    fallback = "Null";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        if (lf == std::string::npos) lf = text.size();
        parseLookupLine(text.substr(pos, lf - pos), fuzzy, entries, fallback);
        pos = lf + 1;
    }
}

}  // namespace xlit
}  // namespace onomix
