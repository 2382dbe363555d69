/*
 * Reads a configuration file into one owned buffer, cuts it in place into NUL-terminated lines and
 * gives each bracketed section the range of its lines in a shared table. load must run before any
 * lookup, and every stored line, section name and rawValue result points into that buffer until
 * the next clear or load. Problems found while reading become remarks sorted by line, and
 * faultText reports the first of them. validInt, validDouble and validBool check a value and raise
 * PX_INVALID_PARAMETER on text they refuse.
 */
#include "runtime/ZylCfgReader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"

namespace onomix {

namespace {

inline bool isLineWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Why a file cannot be read, in words that do not depend on the process's
// locale.
std::string systemReason(int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case ENOTDIR:
        return "a folder on its path is not a folder";
    case EACCES:
    case EPERM:
        return "no permission to read it";
    case EISDIR:
        return "a folder, not a file";
    case ENAMETOOLONG:
        return "the path is too long";
    case ELOOP:
        return "too many symbolic links on its path";
    default:
        return "system error " + std::to_string(error);
    }
}

// Reads the whole file; false, with the reason, when it cannot be opened or
// read, is a directory, or is too large to be a configuration file.
bool readWholeFile(const char* path, std::string& data, std::string& why) {
    if (!path) {
        why = "no path";
        return false;
    }
    int fd;
    // Retried while a signal interrupts it; O_CLOEXEC keeps the descriptor out of programs started
    // by exec.
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = systemReason(errno);
        return false;
    }
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    // Opening a directory read-only can succeed, so one is caught here and named with EISDIR.
    if (!known || S_ISDIR(st.st_mode)) {
        why = systemReason(known ? EISDIR : errno);
        ::close(fd);
        return false;
    }
    // The limit in whole megabytes, rounded down: a limit of 1572864 bytes would read "larger than
    // 1 MB".
    const std::string tooLarge = "larger than " + std::to_string(CfgReader::MAX_FILE_SIZE >> 20) + " MB";
    if (S_ISREG(st.st_mode)) {
        if (static_cast<unsigned long long>(st.st_size) > CfgReader::MAX_FILE_SIZE) {
            why = tooLarge;
            ::close(fd);
            return false;
        }
        data.reserve(static_cast<size_t>(st.st_size) + 1);
    }
    char chunk[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = systemReason(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so data never exceeds MAX_FILE_SIZE, also for a pipe or for a
        // file that grew after fstat.
        if (data.size() + static_cast<size_t>(n) > CfgReader::MAX_FILE_SIZE) {
            why = tooLarge;
            ok = false;
            break;
        }
        data.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// The length of the well-formed UTF-8 sequence at p (before end), 0 when
// none starts there.
size_t utf8Sequence(const unsigned char* p, const unsigned char* end) {
    // Refuses overlong forms (C0, C1, E0 followed by 80 to 9F, F0 followed by 80 to 8F),
    // surrogates written in UTF-8 and anything beyond U+10FFFF: ED A0 80, the form of U+D800,
    // gives 0.
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    size_t n;
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) < n || p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

// Control characters other than tab, line feed and carriage return.
bool isControl(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F; }

PxException invalidValue(const char* key, const std::string& value) {
    return PxException(PX_INVALID_PARAMETER, std::string(key ? key : "") + "=" + shownText(value));
}

// Digits with an optional leading sign, accumulated without wrapping.
// Returns false when the value does not fit into an int.
bool toInt(const char* s, int& out) {
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long long v = 0;
    // A negative value may reach 2147483648: "-2147483648" fits, "2147483648" does not. v never
    // exceeds limit, so v * 10 cannot overflow.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > limit) return false;
    }
    out = static_cast<int>(negative ? -v : v);
    return true;
}

}  // namespace

// A file that cannot be read leaves loaded false with the reason in unreadable_ rather than
// raising.
CfgReader::CfgReader(const char* path) : loaded(false) { load(path); }

void CfgReader::clear() {
    unreadable_.clear();
    lines.clear();
    lineNumbers.clear();
    sections.clear();
    remarks_.clear();
    buffer.reset();
}

void CfgReader::load(const char* path) {
    clear();
    loaded = false;
    std::string data;
    if (!readWholeFile(path, data, unreadable_)) return;
    loaded = true;
    if (data.empty()) return;

    // Lines are cut by writing NULs into this copy; every stored line and section name points into
    // it.
    buffer.reset(new char[data.size() + 1]);
    std::memcpy(buffer.get(), data.data(), data.size());
    buffer[data.size()] = 0;

    // A NUL byte inside the file ends the text there.
    char* const end = buffer.get() + std::strlen(buffer.get());
    // A 10-byte file with a NUL at offset 4 is read as its first 4 bytes.
    const bool cutAtNul = static_cast<size_t>(end - buffer.get()) < data.size();
    // Runs before the loop writes its NULs, which the scan would otherwise report as control
    // bytes; its line count comes from newlines alone, matching the parse's.
    findBytesNotText(buffer.get(), end);
    char* p = buffer.get();
    // Skips a UTF-8 byte order mark so that a header on the first line still begins with '['.
    if (end - p >= 3 && static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;

    unsigned lineNumber = 1;  // of the text at p
    while (p < end) {
        for (; p < end && isLineWhite(*p); ++p)
            if (*p == '\n') ++lineNumber;
        if (p >= end) break;
        char* start = p;
        char* lineEnd = static_cast<char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
        if (!lineEnd) lineEnd = end;
        *lineEnd = 0;
        p = lineEnd < end ? lineEnd + 1 : end;
        // The number is taken before this line's own newline is counted.
        const unsigned number = lineNumber;
        if (lineEnd < end) ++lineNumber;

        // A '#' anywhere starts a comment, also inside a value: "Key=a#b" is read as "Key=a".
        char* hash = std::strchr(start, '#');
        char* last = hash ? hash : lineEnd;
        *last = 0;
        while (last > start && isLineWhite(last[-1])) *--last = 0;
        if (last == start) continue;

        size_t len = static_cast<size_t>(last - start);
        // "[Main" is remarked and, under a section, kept as one of its lines.
        if (start[0] == '[' && (start[len - 1] != ']' || len < 2)) {
            remarks_.push_back(Remark{number, start, "a section header without its closing ']'"});
            // Read as the entry line it would otherwise be.
            if (!sections.empty()) {
                lines.push_back(start);
                lineNumbers.push_back(number);
                ++sections.back().end;
            }
        } else if (start[0] == '[') {
            // The ']' is overwritten so the name is the text between the brackets, inner spaces
            // kept: "[ Main ]" is named " Main ".
            start[len - 1] = 0;
            Section s;
            s.line = number;
            s.name = start + 1;
            // Lines are only ever added to the last section, so each section's range in the line
            // table is contiguous.
            s.first = s.end = static_cast<unsigned>(lines.size());
            sections.push_back(s);
        } else if (!sections.empty()) {
            lines.push_back(start);
            lineNumbers.push_back(number);
            ++sections.back().end;
            // A line without '=' stays in the section, so entries still returns it, but it is
            // remarked.
            if (!std::strchr(start, '='))
                remarks_.push_back(Remark{number, start, "neither a section header, a key line nor a comment"});
        } else {
            remarks_.push_back(Remark{number, start, "stands above every section header and is not read"});
        }
    }
    if (cutAtNul)
        remarks_.push_back(Remark{lineNumber, std::string(), "a NUL byte ends the text here; the rest is not read"});
    // Byte-scan remarks were added first; a stable sort by line puts the file's first problem
    // first for faultText and keeps a byte remark ahead on a shared line.
    std::stable_sort(remarks_.begin(), remarks_.end(),
                     [](const Remark& a, const Remark& b) { return a.line < b.line; });
}

void CfgReader::findBytesNotText(const char* text, const char* end) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const stop = reinterpret_cast<const unsigned char*>(end);
    // remarked is the last line given a remark, so a line gets at most one here.
    unsigned line = 1, remarked = 0;
    while (p < stop) {
        // Control bytes other than tab, CR and LF count as not text.
        size_t n = isControl(*p) ? 0 : utf8Sequence(p, stop);
        if (n == 0) {
            if (remarked != line) {
                char byte[16];
                std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(*p));
                remarks_.push_back(Remark{line, byte, "a byte that is not text"});
                remarked = line;
            }
            n = 1;
        } else if (n >= 3 && remarked != line) {
            // A non-character is well-formed UTF-8, but the library's texts
            // cannot hold one: it would come back as '?', so that a name
            // written with it turns into another name (or into a second
            // spelling of one already there).
            char32_t c = n == 3 ? (p[0] & 0x0Fu) : (p[0] & 0x07u);
            // Surrogates and values beyond U+10FFFF were refused by utf8Sequence, so only a
            // non-character fails here: EF B7 90 builds 0x0F, 0x3F7 and then U+FDD0.
            for (size_t i = 1; i < n; ++i) c = (c << 6) | (p[i] & 0x3Fu);
            if (!isTextCharacter(c)) {
                char code[16];
                std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
                remarks_.push_back(Remark{line, code, "a non-character, which no text may hold"});
                remarked = line;
            }
        }
        if (*p == '\n') ++line;
        p += n;
    }
}

std::string CfgReader::faultText(const std::string& path) const {
    if (remarks_.empty()) return std::string();
    const Remark& r = remarks_.front();
    std::string text = path + ": line " + std::to_string(r.line) + ": " + r.what;
    if (!r.text.empty()) text += ": " + shownText(r.text);
    return text;
}

const CfgReader::Section* CfgReader::findSection(const char* section) const {
    if (!section) return nullptr;
    // Of two sections with one name, only the first is ever found.
    for (const Section& s : sections)
        if (equalsAsciiNocase(s.name, section)) return &s;
    return nullptr;
}

const char* CfgReader::findLine(const Section& s, const char* key) const {
    if (!key) key = "";
    size_t n = std::strlen(key);
    for (unsigned i = s.first; i < s.end; ++i) {
        const char* line = lines[i];
        // The key must be followed directly by '=', so "Key = 1" is not found under "Key"; the
        // first matching line wins.
        if (prefixEqualsAsciiNocase(line, key, n) && line[n] == '=') return line + n + 1;
    }
    return nullptr;
}

const char* CfgReader::rawValue(const char* section, const char* key) const {
    const Section* s = findSection(section);
    return s ? findLine(*s, key) : nullptr;
}

ustring CfgReader::value(const char* section, const char* key, const char* def) const {
    const char* v = rawValue(section, key);
    return ustring(v ? v : def);
}

int CfgReader::value(const char* section, const char* key, int def) const {
    const char* v = rawValue(section, key);
    // Leading white is skipped and reading stops at the first non-digit, so "12abc" gives 12 and
    // no digits give 0.
    if (!v) return def;
    while (isLineWhite(*v)) ++v;
    bool negative = false;
    if (*v == '+' || *v == '-') negative = *v++ == '-';
    long long n = 0;
    for (; *v >= '0' && *v <= '9'; ++v) {
        n = n * 10 + (*v - '0');
        // The magnitude saturates at INT_MAX + 1, so "-99999999999" gives INT_MIN and a large
        // positive value is clamped to INT_MAX below.
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

bool CfgReader::exists(const char* section, const char* key) const {
    if (!section || !*section) return false;
    const Section* s = findSection(section);
    if (!s) return false;
    if (!key || !*key) return true;
    return findLine(*s, key) != nullptr;
}

void CfgReader::entries(const char* section, Entries& out) const {
    out.clear();
    const Section* s = findSection(section);
    if (!s) return;
    out.reserve(s->end - s->first);
    for (unsigned i = s->first; i < s->end; ++i) {
        const char* line = lines[i];
        // Split at the first '=', untrimmed; a line without '=' becomes a name with an empty
        // value.
        const char* eq = std::strchr(line, '=');
        Entry e;
        if (eq) {
            e.name = ustring(line, static_cast<size_t>(eq - line));
            e.value = ustring(eq + 1);
        } else {
            e.name = ustring(line);
        }
        e.line = lineNumbers[i];
        out.push_back(e);
    }
}

void CfgReader::values(const char* section, const char* key, std::vector<ustring>& out) const {
    out.clear();
    Entries all;
    entries(section, all);
    const char* k = key ? key : "";
    // Unlike findLine, the whole name is compared and every match is kept in file order.
    for (const Entry& e : all)
        if (equalsAsciiNocase(e.name.c_str(), k)) out.push_back(e.value);
}

void CfgReader::sectionNames(std::vector<ustring>& out) const {
    out.clear();
    out.reserve(sections.size());
    for (const Section& s : sections) out.push_back(ustring(s.name));
}

unsigned CfgReader::sectionLine(size_t index) const { return index < sections.size() ? sections[index].line : 0; }

int validInt(const CfgReader& reader, const ustring& section, const char* key, int def) {
    ustring text;
    // The default goes in as text, so it passes the same checks as a value from the file.
    text.format("%d", def);
    ustring v = reader.value(section.c_str(), key, text.c_str());
    v.trim(white);
    // After trimming, only an optional leading sign and digits are accepted: " 42 " gives 42,
    // while "4 2" and "12.0" are refused.
    if (v.empty()) throw invalidValue(key, v);
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && (c == '+' || c == '-')) continue;
        throw invalidValue(key, v);
    }
    int result = 0;
    if (!toInt(v.c_str(), result)) throw invalidValue(key, v);
    return result;
}

double validDouble(const CfgReader& reader, const ustring& section, const char* key, double def) {
    const char* raw = reader.rawValue(section.c_str(), key);
    if (!raw) {
        // The default goes through its six-digit text like file text would,
        // but its printed form (which may carry an exponent) is not judged.
        if (!std::isfinite(def)) return def;
        ustring text;
        // %lg keeps six significant digits: a default of 0.1234567 comes back as 0.123457.
        text.format("%lg", def);
        return text.dValue();
    }
    ustring v(raw);
    v.trim(white);
    if (v.empty()) throw invalidValue(key, v);
    // Only digits, one leading sign and at most one point are accepted, so an exponent such as
    // "1e3" is refused.
    bool point = false;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && (c == '+' || c == '-')) continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        throw invalidValue(key, v);
    }
    double d = v.dValue();
    if (!std::isfinite(d)) throw invalidValue(key, v);
    return d;
}

bool validBool(const CfgReader& reader, const ustring& section, const char* key, bool def) {
    // The value is not trimmed, so "Flag= yes" is refused while "Flag=yes" is true; words compare
    // by equalsAsciiNocase, "1" and "0" exactly.
    ustring v = reader.value(section.c_str(), key, def ? "1" : "0");
    const char* s = v.c_str();
    if (v == "1" || equalsAsciiNocase(s, "true") || equalsAsciiNocase(s, "yes") || equalsAsciiNocase(s, "t") ||
        equalsAsciiNocase(s, "y"))
        return true;
    if (v == "0" || equalsAsciiNocase(s, "false") || equalsAsciiNocase(s, "no") || equalsAsciiNocase(s, "f") ||
        equalsAsciiNocase(s, "n"))
        return false;
    throw invalidValue(key, v);
}

}  // namespace onomix
