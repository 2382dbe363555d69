// The UTF-8 form of one code point, shared by the string class and the
// quoting of texts in error messages.
#ifndef ONOMIX_RUNTIME_UTF8_H
#define ONOMIX_RUNTIME_UTF8_H

#include <string>

namespace onomix {

// Appends the UTF-8 bytes of c (at most U+10FFFF; callers deal with larger
// values before). A surrogate is written as the three bytes of its value.
inline void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace onomix

#endif
