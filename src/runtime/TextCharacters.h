#ifndef ONOMIX_RUNTIME_TEXTCHARACTERS_H
#define ONOMIX_RUNTIME_TEXTCHARACTERS_H

// The characters a text from outside may hold, and texts from outside as an
// error message shows them.
//
// A text the library takes (a name, an id, a datalist or strategy name, a
// date, a field of a list record) holds characters only: no NUL, no
// surrogate standing alone (a wide text carries a character above U+FFFF
// as a pair, high then low), no non-character (U+FDD0 to U+FDEF and the
// last two code points of every plane) and nothing beyond U+10FFFF. Such a
// value cannot be kept as it came: a NUL cuts the text wherever it is held
// as bytes, a lone surrogate has no UTF-8 form and vanishes on the way (two
// ids, or the two words around it, become one), and a non-character comes
// back from UTF-8 as '?'. Texts holding one are refused, never changed.

#include <cstddef>
#include <string>

#include "runtime/export.h"

namespace onomix {

// Whether a code point may stand in a text.
ONOMIX_API bool isTextCharacter(char32_t c);

// The first value of a wide text that is not a character of a text (a
// surrogate pair counts as the one character it stands for): its index,
// with the value in `value` (a lone surrogate stands for itself); npos when
// there is none.
ONOMIX_API size_t findInvalidCharacter(const std::wstring& text, char32_t& value);

// What is wrong with UTF-8 bytes as a text, "" when nothing: "invalid
// character U+FFFE" for a code point that is not a character of a text
// (surrogates written in UTF-8 included), "not UTF-8 text: byte 0xC3" for
// bytes that are no UTF-8 form at all.
ONOMIX_API std::string textFault(const std::string& utf8);

// "invalid character in name: U+0000"; a value beyond U+10FFFF (a negative
// or too large wchar_t) is written "0x80000041".
ONOMIX_API std::string invalidCharacterText(char32_t c);

// Raises PxException 31 with invalidCharacterText for the first value of the
// text that is not a character of a text.
ONOMIX_API void requireTextCharacters(const std::wstring& text);

// The UTF-8 form of a wide text that loses nothing a reader must refuse: a
// NUL stays a 0 byte, a lone surrogate is written as the three bytes of its
// value (which no UTF-8 reader takes), a value beyond U+10FFFF as the byte
// 0xFF. The string class's conversion drops lone surrogates instead; this
// one is for texts checked after conversion (override keys and values), so
// that "0.5" followed by a lone surrogate is not read as 0.5.
ONOMIX_API std::string keptUtf8(const std::wstring& text);

// Error texts quote a refused value or line in at most this many bytes.
constexpr size_t SHOWN_BYTES = 200;

// The text as an error message quotes it: a control character (U+0000 to
// U+001F, U+007F to U+009F), a surrogate, a non-character or a value beyond
// U+10FFFF is written "<U+0000>" ("<0x80000041>" beyond), a byte that is no
// part of UTF-8 text "<0xC3>"; everything else as it is. The quote keeps to
// `limit` bytes, whole characters only, and a text cut short ends in
// "...(cut)" after them. Nothing is read past the limit: a megabyte costs no
// more than a line.
ONOMIX_API std::string shownText(const std::string& utf8, size_t limit = SHOWN_BYTES);
ONOMIX_API std::string shownText(const std::wstring& text, size_t limit = SHOWN_BYTES);

// A message that quotes a name or key beside a value keeps the name or key
// to this many bytes and the value to the rest of SHOWN_BYTES, so that the
// whole stays within about 300 bytes.
constexpr size_t SHOWN_NAME_BYTES = 40;
constexpr size_t SHOWN_VALUE_BYTES = SHOWN_BYTES - SHOWN_NAME_BYTES;
// "key=value", each quoted so.
ONOMIX_API std::string shownKeyValue(const std::string& key, const std::string& value);
ONOMIX_API std::string shownKeyValue(const std::wstring& key, const std::wstring& value);

}  // namespace onomix

#endif
