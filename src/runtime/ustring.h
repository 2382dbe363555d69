#ifndef ONOMIX_RUNTIME_USTRING_H
#define ONOMIX_RUNTIME_USTRING_H

#include <cstdarg>
#include <string>
#include <vector>

#include "runtime/export.h"

namespace onomix {

// Default set of trimming, splitting and number reading: blank, tab, CR, LF.
extern const char white[5];

// UTF-8 text. Wide strings at the public interface hold one UTF-16 code unit
// per wide character; characters above U+FFFF travel as surrogate pairs.
// Positions are byte offsets, -1 means not found.
class ONOMIX_API ustring : public std::string {
public:
    ustring() {}
    ustring(const char* s) : std::string(s ? s : "") {}
    ustring(const char* s, size_t n) : std::string(s, n) {}
    ustring(const std::string& s) : std::string(s) {}
    ustring(const std::wstring& w) { assign(w.c_str(), static_cast<int>(w.size())); }

    using std::string::assign;
    // UTF-8 form of n wide characters (n < 0: up to the terminating 0).
    // Values above 0xFFFF (outside the convention) are written in their
    // four-byte form.
    ustring& assign(const wchar_t* s, int n);

    operator std::wstring() const;
    std::wstring toWstring() const;
    // UTF-16 units as bytes: units above 0xFF as "\uXXXX" (lower-case hex).
    std::string uhex() const;

    int find(char c, int start = 0) const;
    int find(const char* s, int start = 0, int n = -1) const;
    int reverseFind(char c) const;
    int reverseFind(const char* s, int n = -1) const;
    // The first character of set (in set order) found at or after start decides.
    int findOne(const char* set, int start = 0) const;
    int compare(const char* s) const;
    int compareNocase(const char* s) const;

    ustring& trimLeading(const char* set = nullptr);
    ustring& trimTrailing(const char* set = nullptr);
    ustring& trim(const char* set = nullptr) { return trimTrailing(set).trimLeading(set); }
    // Byte-wise case mapping of n bytes from start (n < 0: to the end); bytes
    // outside the range are kept.
    ustring& toUpper(int start = 0, int n = -1);
    ustring& toLower(int start = 0, int n = -1);
    ustring& toXml();
    ustring& fromXml();
    // printf-style formatting in the "C" numeric locale (for the calling
    // thread only); at most 32,767 bytes are kept.
    ustring& format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    ustring& formatv(const char* fmt, va_list args);

    ustring mid(int start, int n) const;
    int split(std::vector<ustring>& out, const char* delims = nullptr, bool merge = false,
              bool skipLeading = false) const;
    static int wsplit(const std::wstring& text, std::vector<std::wstring>& out, const wchar_t* delims = nullptr,
                      bool merge = false, bool skipLeading = false);
    ustring xmlAttributeValue(const char* name, int pos = 0) const;

    int iValue() const;
    unsigned uValue() const;
    unsigned xValue() const;
    double dValue() const;

    bool isValidUnsigned() const;
    bool isValidInt() const;
    bool isValidHex() const;
    bool isValidDouble() const;
};

ONOMIX_API std::wstring toWstring(const std::string& s);
// Appends one UTF-16 unit in the form uhex writes it, for callers that escape
// text piece by piece and must produce exactly what uhex gives for the whole.
ONOMIX_API void appendUhexUnit(std::string& out, char16_t unit);

// Case-insensitive comparison folding ASCII letters only: configuration words
// are ASCII, and the caller's locale must not change what a word means.
ONOMIX_API bool equalsAsciiNocase(const char* a, const char* b);
// The same for a byte string, all of whose bytes take part.
ONOMIX_API bool equalsAsciiNocase(const std::string& a, const char* b);
// Whether the first n bytes of text equal those of prefix, ASCII case folded.
ONOMIX_API bool prefixEqualsAsciiNocase(const char* text, const char* prefix, size_t n);
ONOMIX_API ustring operator+(const ustring& a, const char* b);
ONOMIX_API ustring operator+(const ustring& a, const ustring& b);

}  // namespace onomix

#endif
