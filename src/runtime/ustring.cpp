/*
 * Implements ustring, a std::string that holds UTF-8 text, with conversions to and from wide
 * strings, searching, trimming, case mapping, XML escaping, splitting and number parsing.
 * Conversions to wide text go through decodeUtf8, which yields UTF-16 units ('?' for anything it
 * refuses); unitsToWide then widens them one by one. Assigning from wide text goes the other way,
 * through appendUtf8. Most operations stop at the first NUL even when the string holds more bytes.
 * formatv prints under a per-thread "C" numeric locale, so decimal points come out as '.' whatever
 * the process locale is.
 */
#include "runtime/ustring.h"

#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <locale.h>
#include <strings.h>

#include "runtime/utf8.h"
#include "runtime/zylio.h"

namespace onomix {

const char white[5] = " \t\r\n";

namespace {

// strchr would find the terminator when c is '\0', so NUL is excluded explicitly; otherwise the
// end of every text would count as a delimiter or blank.
bool inSet(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// Decodes UTF-8 up to the first NUL into UTF-16 units; malformed input gives
// '?' (see the class comment for the convention).
void decodeUtf8(const char* s, size_t size, std::u16string& out) {
    out.clear();
    size_t i = 0;
    while (i < size) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == 0) break;
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        int follow;
        unsigned long v;
        // The lead byte announces the number of continuation bytes and supplies the value's high
        // bits: 0xC3 gives follow 1 and v = 3.
        if ((b & 0xE0) == 0xC0) {
            follow = 1;
            v = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            follow = 2;
            v = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            follow = 3;
            v = b & 0x07;
        } else if ((b & 0xFC) == 0xF8 || (b & 0xFE) == 0xFC) {
            // Five- and six-byte forms are never valid: skip what follows.
            follow = (b & 0xFC) == 0xF8 ? 4 : 5;
            // The lead byte and up to four or five continuation bytes are consumed, and the whole
            // sequence becomes a single '?'.
            ++i;
            for (int k = 0; k < follow && i < size; ++k, ++i) {
                unsigned char c = static_cast<unsigned char>(s[i]);
                if (c < 0x80 || c > 0xBF) break;
            }
            out += u'?';
            continue;
        } else {
            out += u'?';
            ++i;
            continue;
        }
        ++i;
        // The value is assembled when every announced byte has its high bit
        // set; only bytes 0x80-0xBF are consumed, so a lead byte standing
        // where a continuation was expected starts the next character.
        bool ok = true;
        for (int k = 0; k < follow; ++k) {
            if (i + k >= size || !(static_cast<unsigned char>(s[i + k]) & 0x80)) {
                ok = false;
                break;
            }
            v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Consuming is kept apart from assembling. For "\xC3A" the assembly fails at 'A', nothing
        // past the lead is consumed, and 'A' is decoded next as itself.
        for (int k = 0; k < follow && i < size; ++k) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x80 || c > 0xBF) break;
            ++i;
        }
        if (!ok) {
            out += u'?';
            continue;
        }
        // The lower bounds refuse overlong forms: "\xC0\x80" assembles to 0, which is below 0x80,
        // and gives '?'.
        bool accepted = (follow == 1 && v >= 0x80 && v <= 0x7FF) || (follow == 2 && v >= 0x800 && v <= 0xFFFF) ||
                        (follow == 3 && v >= 0x10000 && v <= 0x3FFFF);
        if (!accepted) {
            out += u'?';
        } else if (v >= 0x10000) {
            // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
            // which gives 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        } else if (v >= 0xFFFD) {
            out += u'?';
        } else {
            out += static_cast<char16_t>(v);
        }
    }
}

std::wstring unitsToWide(const std::u16string& units) {
    std::wstring w;
    w.reserve(units.size());
    // Each UTF-16 unit becomes one wchar_t, so a surrogate pair stays two wide characters even
    // where wchar_t is 32 bits wide.
    for (char16_t u : units) w += static_cast<wchar_t>(u);
    return w;
}

// "C" numeric locale for the calling thread only; the process locale stays.
locale_t cNumericLocale() {
    // Created once, on first use, and shared by every thread. A null result makes formatv print
    // under the thread's current locale.
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

}  // namespace

ustring& ustring::assign(const wchar_t* s, int n) {
    clear();
    if (!s) return *this;
    // A negative n means the text runs to its terminating zero.
    if (n < 0) {
        n = 0;
        while (s[n] != 0) ++n;
    }
    reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        int32_t v = static_cast<int32_t>(s[i]);
        if (v <= 0x7F) {
            push_back(static_cast<char>(v & 0xFF));
        } else if (v >= 0xD800 && v <= 0xDBFF) {
            // A high surrogate pairs with a following low one: 0xD83D and 0xDE00 combine into
            // U+1F600, which is appended as that one code point.
            if (i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                char32_t c =
                    0x10000 + ((static_cast<char32_t>(v) - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
                appendUtf8(*this, c);
                ++i;
            }
            // an unpaired high surrogate is dropped; the next unit converts normally
        } else if (v >= 0xDC00 && v <= 0xDFFF) {
            // an unpaired low surrogate is dropped
        } else if (v <= 0x10FFFF) {
            appendUtf8(*this, static_cast<char32_t>(v));
        } else {
            // Values beyond U+10FFFF become '?'.
            push_back('?');
        }
    }
    return *this;
}

ustring::operator std::wstring() const { return toWstring(); }

std::wstring ustring::toWstring() const {
    std::u16string units;
    decodeUtf8(data(), size(), units);
    return unitsToWide(units);
}

std::wstring toWstring(const std::string& s) {
    // ASCII up to the first NUL, the usual text, unit for unit.
    size_t n = 0;
    while (n < s.size() && s[n] != '\0' && static_cast<unsigned char>(s[n]) < 0x80) ++n;
    // Pure ASCII up to the end or the first NUL is copied unit for unit without decoding. Any
    // other byte sends the whole string through decodeUtf8, which also stops at the first NUL.
    if (n == s.size() || s[n] == '\0') return std::wstring(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    std::u16string units;
    decodeUtf8(s.data(), s.size(), units);
    return unitsToWide(units);
}

void appendUhexUnit(std::string& out, char16_t unit) {
    if (unit & 0xFF00) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit));
        out += buf;
    } else {
        out += static_cast<char>(unit & 0xFF);
    }
}

std::string ustring::uhex() const {
    std::u16string units;
    decodeUtf8(data(), size(), units);
    std::string out;
    out.reserve(units.size());
    for (char16_t u : units) appendUhexUnit(out, u);
    return out;
}

int ustring::find(char c, int start) const {
    // NUL is never found, and a start at or past the end gives -1 before std::string::find is
    // called.
    if (c == '\0') return -1;
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) >= size()) return -1;
    size_t p = std::string::find(c, static_cast<size_t>(start));
    return p == npos ? -1 : static_cast<int>(p);
}

int ustring::find(const char* s, int start, int n) const {
    if (!s) return -1;
    if (start < 0) start = 0;
    long len = n < 0 ? static_cast<long>(std::strlen(s)) : n;
    // Gives -1 when the text after start is shorter than the pattern length.
    if (static_cast<long>(start) + len > static_cast<long>(size())) return -1;
    size_t p = std::string::find(s, static_cast<size_t>(start));
    return p == npos ? -1 : static_cast<int>(p);
}

int ustring::reverseFind(char c) const {
    // For NUL the result is the length, the place where the terminator stands.
    if (c == '\0') return static_cast<int>(size());
    size_t p = std::string::rfind(c);
    return p == npos ? -1 : static_cast<int>(p);
}

int ustring::reverseFind(const char* s, int n) const {
    if (!s) return -1;
    size_t len = n < 0 ? std::strlen(s) : static_cast<size_t>(n);
    if (len > size()) return -1;
    // Scans backward from the last start position that fits, so searching "abab" for "ab" gives 2.
    for (size_t pos = size() - len + 1; pos-- > 0;) {
        if (std::memcmp(data() + pos, s, len) == 0) return static_cast<int>(pos);
    }
    return -1;
}

int ustring::findOne(const char* set, int start) const {
    if (!set || !*set) return -1;
    // A start outside the text is clipped rather than trusted.
    if (start < 0) start = 0;
    if (static_cast<size_t>(start) > size()) return -1;
    for (const char* c = set; *c; ++c) {
        size_t p = std::string::find(*c, static_cast<size_t>(start));
        if (p != npos) return static_cast<int>(p);
    }
    return -1;
}

int ustring::compare(const char* s) const {
    if (!s) return 1;
    // Compares bytes up to the first NUL of either side. A null argument counts as smaller, so the
    // result is 1.
    return std::strcmp(c_str(), s);
}

int ustring::compareNocase(const char* s) const {
    if (!s) return 1;
    return strcasecmp(c_str(), s);
}

// A null set means white. Trimming stops at the first byte outside the set, or at a NUL, which
// inSet never matches.
ustring& ustring::trimLeading(const char* set) {
    if (!set) set = white;
    size_t i = 0;
    while (i < size() && inSet((*this)[i], set)) ++i;
    erase(0, i);
    return *this;
}

ustring& ustring::trimTrailing(const char* set) {
    if (!set) set = white;
    size_t n = size();
    while (n > 0 && inSet((*this)[n - 1], set)) --n;
    resize(n);
    return *this;
}

namespace {
// Clips the start and the count to the text: size 5, start 2 and n 10 give the range 2 to 5. A
// negative start counts as 0, and a negative n means to the end.
void clipRange(size_t size, int start, int n, size_t& from, size_t& to) {
    from = start < 0 ? 0 : static_cast<size_t>(start);
    if (from > size) from = size;
    to = n < 0 ? size : from + static_cast<size_t>(n);
    if (to > size) to = size;
}
}  // namespace

ustring& ustring::toUpper(int start, int n) {
    size_t from, to;
    clipRange(size(), start, n, from, to);
    // Each byte is passed to std::toupper through unsigned char, so bytes above 0x7F are never
    // negative arguments.
    for (size_t i = from; i < to; ++i)
        (*this)[i] = static_cast<char>(std::toupper(static_cast<unsigned char>((*this)[i])));
    return *this;
}

ustring& ustring::toLower(int start, int n) {
    size_t from, to;
    clipRange(size(), start, n, from, to);
    for (size_t i = from; i < to; ++i)
        (*this)[i] = static_cast<char>(std::tolower(static_cast<unsigned char>((*this)[i])));
    return *this;
}

// Escapes the five XML special characters in one pass into a new string: a<b & "c" becomes a&lt;b
// &amp; &quot;c&quot;.
ustring& ustring::toXml() {
    std::string out;
    out.reserve(size());
    for (char c : *this) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    std::string::assign(out);
    return *this;
}

ustring& ustring::fromXml() {
    static const struct {
        const char* entity;
        char c;
    } entities[] = {{"&apos;", '\''}, {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    out.reserve(size());
    size_t i = 0;
    while (i < size()) {
        bool replaced = false;
        if ((*this)[i] == '&') {
            // Works in one pass without rescanning its output, so "&amp;lt;" becomes "&lt;", not
            // "<". An '&' that starts none of the listed entities is copied as it is.
            for (const auto& e : entities) {
                size_t len = std::strlen(e.entity);
                if (std::string::compare(i, len, e.entity) == 0) {
                    out += e.c;
                    i += len;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += (*this)[i++];
    }
    std::string::assign(out);
    return *this;
}

ustring& ustring::format(const char* fmt, ...) {
    if (!fmt) return *this;
    va_list args;
    va_start(args, fmt);
    formatv(fmt, args);
    va_end(args);
    return *this;
}

ustring& ustring::formatv(const char* fmt, va_list args) {
    if (!fmt) return *this;
    static const size_t BUFFER = 32768;
    std::vector<char> buf(BUFFER);
    locale_t c = cNumericLocale();
    // uselocale changes only this thread, and the previous locale is restored right after
    // printing. Without it, a locale with a decimal comma would print 1.5 as 1,5.
    locale_t previous = c ? uselocale(c) : static_cast<locale_t>(0);
    va_list copy;
    // vsnprintf consumes the argument list, so it works on a copy and the caller's args stay
    // usable.
    va_copy(copy, args);
    int n = std::vsnprintf(buf.data(), BUFFER, fmt, copy);
    va_end(copy);
    if (previous) uselocale(previous);
    if (n < 0) n = 0;
    // The text is taken up to the first NUL in the buffer; vsnprintf writes at most BUFFER - 1
    // characters and then a NUL.
    std::string::assign(buf.data());
    return *this;
}

ustring ustring::mid(int start, int n) const {
    // A negative count yields an empty string, unlike the clipping done by toUpper.
    if (n < 0) return ustring();
    size_t from = start < 0 ? 0 : static_cast<size_t>(start);
    if (from > size()) from = size();
    size_t to = from + static_cast<size_t>(n);
    if (to > size()) to = size();
    size_t nul = std::string::find('\0', from);
    // The piece also ends at an embedded NUL: on "ab\0cd", mid(0, 5) gives "ab".
    if (nul != npos && nul < to) to = nul;
    return ustring(std::string(data() + from, to - from));
}

int ustring::split(std::vector<ustring>& out, const char* delims, bool merge, bool skipLeading) const {
    if (!delims || !*delims) delims = white;
    out.clear();
    // Only the text up to the first NUL is split; an empty text still gives one empty piece.
    size_t len = std::strlen(c_str());
    if (len == 0) {
        out.push_back(ustring());
        return 0;
    }
    const char* s = c_str();
    size_t i = 0;
    // skipLeading drops the delimiters before the first piece, so " a" split on blanks gives just
    // "a" instead of "" and "a".
    if (skipLeading)
        while (i < len && inSet(s[i], delims)) ++i;
    size_t pieceStart = i;
    while (i < len) {
        // Each delimiter closes a piece: "a,,b" split on ',' gives "a", "" and "b", or "a" and "b"
        // with merge. A trailing delimiter leaves a final empty piece.
        if (inSet(s[i], delims)) {
            out.push_back(ustring(std::string(s + pieceStart, i - pieceStart)));
            ++i;
            if (merge)
                while (i < len && inSet(s[i], delims)) ++i;
            pieceStart = i;
        } else {
            ++i;
        }
    }
    out.push_back(ustring(std::string(s + pieceStart, len - pieceStart)));
    return static_cast<int>(out.size());
}

int ustring::wsplit(const std::wstring& text, std::vector<std::wstring>& out, const wchar_t* delims, bool merge,
                    bool skipLeading) {
    static const wchar_t wwhite[] = L" \t\r\n";
    if (!delims || !*delims) delims = wwhite;
    out.clear();
    size_t len = 0;
    while (len < text.size() && text[len] != 0) ++len;
    // Unlike split, an empty text gives no pieces at all.
    if (len == 0) return 0;
    auto isDelim = [delims](wchar_t c) { return c != 0 && std::wcschr(delims, c) != nullptr; };
    size_t i = 0;
    if (skipLeading)
        while (i < len && isDelim(text[i])) ++i;
    size_t pieceStart = i;
    while (i < len) {
        if (isDelim(text[i])) {
            out.push_back(text.substr(pieceStart, i - pieceStart));
            ++i;
            if (merge)
                while (i < len && isDelim(text[i])) ++i;
            pieceStart = i;
        } else {
            ++i;
        }
    }
    out.push_back(text.substr(pieceStart, len - pieceStart));
    return static_cast<int>(out.size());
}

ustring ustring::xmlAttributeValue(const char* name, int pos) const {
    std::string pattern = name ? name : "";
    pattern += '=';
    // Looks for the name directly followed by '=', from pos on, so a blank before the '=' does not
    // match.
    int at = find(pattern.c_str(), pos);
    if (at < 0) return ustring();
    size_t v = static_cast<size_t>(at) + pattern.size();
    // A quoted value runs to the same quote or, if that quote never comes, to the end. An unquoted
    // value stops at '<', '>' or '/'. In <a href="x y">, the name href gives x y.
    if (v < size() && ((*this)[v] == '\'' || (*this)[v] == '"')) {
        char quote = (*this)[v];
        size_t end = std::string::find(quote, v + 1);
        if (end == npos) end = size();
        return ustring(std::string(data() + v + 1, end - v - 1));
    }
    size_t end = std::string::find_first_of("<>/", v);
    if (end == npos) end = size();
    return ustring(std::string(data() + v, end - v));
}

namespace {
const char* skipWhite(const char* s) {
    while (*s && inSet(*s, white)) ++s;
    return s;
}

// Trims a copy so that the validators check only the text between the blanks. Returns false when
// nothing remains, so a blank value is never valid.
bool trimmedCopy(const std::string& in, std::string& out) {
    ustring t(in.c_str());
    t.trim();
    out = t;
    return !out.empty();
}
}  // namespace

int ustring::iValue() const {
    const char* s = skipWhite(c_str());
    bool negative = false;
    // The value accumulates as an unsigned, and a '-' negates it there before the conversion:
    // "-42" gives 0u - 42, which reads back as -42.
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    unsigned v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10u + static_cast<unsigned>(*s++ - '0');
    return static_cast<int>(negative ? 0u - v : v);
}

unsigned ustring::uValue() const {
    const char* s = skipWhite(c_str());
    unsigned v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10u + static_cast<unsigned>(*s++ - '0');
    return v;
}

// Reads hex digits of either case after leading blanks, with no 0x prefix: "ff" gives 255, and
// "0x10" gives 0 because reading stops at 'x'.
unsigned ustring::xValue() const {
    const char* s = skipWhite(c_str());
    unsigned v = 0;
    for (;; ++s) {
        char c = *s;
        unsigned d;
        if (c >= '0' && c <= '9')
            d = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        v = v * 16u + d;
    }
    return v;
}

// io::natof parses the number; only leading blanks are skipped here.
double ustring::dValue() const { return io::natof(skipWhite(c_str())); }

bool ustring::isValidUnsigned() const {
    std::string t;
    if (!trimmedCopy(*this, t)) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

bool ustring::isValidInt() const {
    std::string t;
    if (!trimmedCopy(*this, t)) return false;
    // One leading sign is allowed before the digits.
    size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

bool ustring::isValidHex() const {
    std::string t;
    if (!trimmedCopy(*this, t)) return false;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool ustring::isValidDouble() const {
    std::string t;
    if (!trimmedCopy(*this, t)) return false;
    bool point = false, exponent = false;
    for (size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.') {
            // A point after another point, or after the exponent, is refused: "1.5e3" passes,
            // while "1e3.5" and "1.2.3" do not.
            if (point || exponent) return false;
            point = true;
        } else if (c == 'e' || c == 'E') {
            // An exponent must be followed by something, so "1e" is refused; a sign right after
            // the 'e' is skipped over.
            if (i + 1 == t.size()) return false;
            exponent = true;
            if (t[i + 1] == '+' || t[i + 1] == '-') ++i;
        } else {
            return false;
        }
    }
    return true;
}

namespace {
// Folds only A to Z, so bytes above 0x7F compare exactly and the result does not depend on the
// locale.
inline unsigned char foldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
}  // namespace

bool equalsAsciiNocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = foldAscii(static_cast<unsigned char>(*a));
        unsigned char y = foldAscii(static_cast<unsigned char>(*b));
        if (x != y) return false;
        // Reaching here means x equals y, so a single zero check shows that both texts ended
        // together.
        if (x == 0) return true;
    }
}

bool equalsAsciiNocase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (foldAscii(static_cast<unsigned char>(a[i])) != foldAscii(static_cast<unsigned char>(b[i]))) return false;
    }
    // Equal only when a is used up exactly where b ends.
    return i == a.size() && b[i] == 0;
}

bool prefixEqualsAsciiNocase(const char* text, const char* prefix, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = foldAscii(static_cast<unsigned char>(text[i]));
        // A text that ends before n bytes never matches. A prefix shorter than n fails at its NUL,
        // which differs from the text's byte there.
        if (x == 0) return false;
        if (x != foldAscii(static_cast<unsigned char>(prefix[i]))) return false;
    }
    return true;
}

ustring operator+(const ustring& a, const char* b) {
    ustring r(a);
    // A null b leaves a plain copy of a.
    if (b) r.append(b);
    return r;
}

ustring operator+(const ustring& a, const ustring& b) {
    ustring r(a);
    // b is appended up to its first NUL.
    r.append(b.c_str());
    return r;
}

}  // namespace onomix
