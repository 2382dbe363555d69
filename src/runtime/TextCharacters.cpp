#include "runtime/TextCharacters.h"

#include <cstdio>

#include "runtime/pxexcept.h"
#include "runtime/utf8.h"

namespace onomix {

namespace {

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Shown as an escape rather than as itself: besides what a text may not
// hold, the control characters, which would break or hide the message's
// line wherever it is printed.
bool isShownEscaped(char32_t c) { return !isTextCharacter(c) || c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The character of a wide text at index i: a high surrogate followed by a
// low one is read as the character the pair stands for, and i then moves to
// the low one; any other value stands for itself.
char32_t characterAt(const std::wstring& text, size_t& i) {
    const char32_t c = static_cast<char32_t>(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
        const char32_t low = static_cast<char32_t>(text[i + 1]);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

std::string escaped(char32_t c) {
    char text[24];
    std::snprintf(text, sizeof text, c <= 0x10FFFF ? "<U+%04X>" : "<0x%X>", static_cast<unsigned>(c));
    return text;
}

bool continuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return b >= low && b <= high;
}

// The length of the UTF-8 form at p (at most `left` bytes) and its code
// point, 0 for bytes that are no UTF-8 form. A surrogate written in three
// bytes is read as the surrogate it stands for, so that it can be named.
size_t decode(const unsigned char* p, size_t left, char32_t& c) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) {
        if (left < 2 || !continuation(p[1])) return 0;
        c = (static_cast<char32_t>(b & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        if (left < 3 || !continuation(p[1], b == 0xE0 ? 0xA0 : 0x80) || !continuation(p[2])) return 0;
        c = (static_cast<char32_t>(b & 0x0F) << 12) | (static_cast<char32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (left < 4 || !continuation(p[1], b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) || !continuation(p[2]) ||
            !continuation(p[3]))
            return 0;
        c = (static_cast<char32_t>(b & 0x07) << 18) | (static_cast<char32_t>(p[1] & 0x3F) << 12) |
            (static_cast<char32_t>(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

// Appends piece unless that would pass the limit; false (with the mark of a
// cut text) when it would.
bool appendWithin(std::string& out, const std::string& piece, size_t limit) {
    if (out.size() + piece.size() > limit) {
        out += "...(cut)";
        return false;
    }
    out += piece;
    return true;
}

}  // namespace

bool isTextCharacter(char32_t c) {
    return c != 0 && c <= 0x10FFFF && !isSurrogate(c) && !(c >= 0xFDD0 && c <= 0xFDEF) && (c & 0xFFFE) != 0xFFFE;
}

size_t findInvalidCharacter(const std::wstring& text, char32_t& value) {
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t start = i;
        const char32_t c = characterAt(text, i);
        if (!isTextCharacter(c)) {
            value = c;
            return start;
        }
    }
    return std::wstring::npos;
}

std::string textFault(const std::string& utf8) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        char32_t c = 0;
        const size_t n = decode(p + i, size - i, c);
        char text[48];
        if (n == 0) {
            std::snprintf(text, sizeof text, "not UTF-8 text: byte 0x%02X", static_cast<unsigned>(p[i]));
            return text;
        }
        if (!isTextCharacter(c)) {
            std::snprintf(text, sizeof text, "invalid character U+%04X", static_cast<unsigned>(c));
            return text;
        }
        i += n;
    }
    return std::string();
}

std::string invalidCharacterText(char32_t c) {
    char text[64];
    std::snprintf(text, sizeof text,
                  c <= 0x10FFFF ? "invalid character in name: U+%04X" : "invalid character in name: 0x%X",
                  static_cast<unsigned>(c));
    return text;
}

void requireTextCharacters(const std::wstring& text) {
    char32_t c = 0;
    if (findInvalidCharacter(text, c) != std::wstring::npos)
        throw PxException(PX_INVALID_PARAMETER, invalidCharacterText(c));
}

std::string keptUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = characterAt(text, i);
        if (c > 0x10FFFF)
            out += '\xFF';
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string shownText(const std::string& utf8, size_t limit) {
    std::string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t size = utf8.size();
    for (size_t i = 0; i < size;) {
        char32_t c = 0;
        size_t n = decode(p + i, size - i, c);
        std::string piece;
        if (n == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "<0x%02X>", static_cast<unsigned>(p[i]));
            piece = byte;
            n = 1;
        } else if (isShownEscaped(c)) {
            piece = escaped(c);
        } else {
            piece.assign(utf8, i, n);
        }
        if (!appendWithin(out, piece, limit)) break;
        i += n;
    }
    return out;
}

std::string shownKeyValue(const std::string& key, const std::string& value) {
    return shownText(key, SHOWN_NAME_BYTES) + "=" + shownText(value, SHOWN_VALUE_BYTES);
}

std::string shownKeyValue(const std::wstring& key, const std::wstring& value) {
    return shownText(key, SHOWN_NAME_BYTES) + "=" + shownText(value, SHOWN_VALUE_BYTES);
}

std::string shownText(const std::wstring& text, size_t limit) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = characterAt(text, i);
        std::string piece;
        if (isShownEscaped(c))
            piece = escaped(c);
        else
            appendUtf8(piece, c);
        if (!appendWithin(out, piece, limit)) break;
    }
    return out;
}

}  // namespace onomix
