#ifndef ONOMIX_ENGINE_QSMISC_H
#define ONOMIX_ENGINE_QSMISC_H

// The engine's common header: shared number types, culture sets, token
// character sets, reference-file section headers and the small text helpers
// every engine unit uses. The constants have internal linkage, so each unit
// holds its own copy, initialised before any engine code runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace common {

using onomix::Culture;              // 0 to 60; -1 not given
using onomix::NameFieldType;        // 1 given name, 2 surname, 3 organisation; 4 TAQ variants
typedef int NameCategory;           // 0 not specified, 1 personal, 2 organisation
typedef int TokenType;              // 1 stem, 3-6 personal TAQs, 7 and 9-12 organisation TAQs
typedef int TokenPosition;          // the character 'E' (anywhere), 'F' (first) or 'L' (last)
typedef std::uint64_t CultureBits;  // bit n stands for culture n

// STANDARD, CUSTOM, VALID, ALL and the group member sets come with
// runtime/zylculture.h.

const TokenPosition PositionAny = 'E';
const TokenPosition PositionFirst = 'F';
const TokenPosition PositionLast = 'L';

}  // namespace common

namespace questor {

using common::Culture;
using common::CultureBits;
using common::NameCategory;
using common::NameFieldType;
using common::TokenPosition;
using common::TokenType;

const char PnTokenDelimiters[] = " ,.-\n\t\r";
const char OnTokenDelimiters[] = " ,.-\n\t\r";
const char PnTokenCharSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char OnTokenCharSet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789&@%+$#=/'";

const CultureBits SouthwestAsianGroup = 0x40000ULL;
const CultureBits EuropeanGroup = 0x80000ULL;
const CultureBits HanGroup = 0x100000ULL;
const CultureBits SouthwestAsianCultures = 0x13004ULL;
const CultureBits EuropeanCultures = 0x192ULL;
const CultureBits HanCultures = 0x20028ULL;

const char BlankNameCode[] = "zylqs-001";
const char VersionHeader[] = "[version]";
const char TaqsHeader[] = "[taqs]";
const char TaqFactorsHeader[] = "[taqFactors]";
const char VariantsHeader[] = "[variants]";
const char ExpandVariantsHeader[] = "[expand variants]";
const char TermsHeader[] = "[terms]";
const char AllCultures[] = "A";

// Upper case, only the category's characters (organisation: letters, digits
// and a few symbols; otherwise letters), one blank for each run of
// delimiters, no blank at either end. Bytes above 127 are dropped.
ONOMIX_API std::string clean(const std::string& text, NameCategory category);
// The same into out (not text itself), whose storage is reused.
ONOMIX_API void clean(const std::string& text, NameCategory category, std::string& out);
// clean for category 2, but a hyphen that joins two kept characters stays
// (AS-SALAM), so that organisation rules can tell a hyphenated word from two
// words; any other hyphen delimits as clean's do.
ONOMIX_API void cleanKeepingHyphens(const std::string& text, std::string& out);

// Token from pos up to the next delim (or the end); pos moves past the
// delimiter. At or past the end: empty token, false, pos unchanged.
ONOMIX_API bool getToken(const std::string& text, size_t& pos, std::string& token, char delim);
ONOMIX_API std::string getToken(const std::string& text, size_t& pos, char delim);
// The bytes from pos to the end (empty at or past the end); pos stays.
ONOMIX_API void getRest(const std::string& text, size_t pos, std::string& rest);
// Removes blanks, tabs, line feeds, vertical tabs, form feeds and carriage
// returns at both ends.
ONOMIX_API void allTrim(std::string& text);

// Optional leading '-', then only digits and at most one '.'; not empty.
ONOMIX_API bool isNumber(const std::string& text);
// A number (after trimming) from 0 to 1.
ONOMIX_API bool isFactor(const std::string& text);
// "A", or a number (after trimming) whose integer value is 0-20 or 41-60.
ONOMIX_API bool isCulture(const std::string& text);
// A number (after trimming) whose integer value is 0, 3-7 or 9-12.
ONOMIX_API bool isTaqType(const std::string& text);
// "E", "F" or "L" (after trimming) into pos; otherwise false, pos untouched.
ONOMIX_API bool isTokenPosition(const std::string& text, TokenPosition& pos);
// Longer than two bytes, '[' first and ']' last.
ONOMIX_API bool isHeader(const std::string& text);

ONOMIX_API std::string fileExt(const std::string& path);
ONOMIX_API std::string slashPath(const std::string& path);
ONOMIX_API char btoa(bool b);
ONOMIX_API std::string uintToString(std::uint32_t value);

// Integer value of a decimal text as the C library's integer reader takes
// it, clamped to the int range so that an oversized number cannot wrap into
// a valid one.
ONOMIX_API int decimalValue(const std::string& text);

// A culture that a reference table may hold: 0-20 or 41-60.
inline bool isValidCulture(int culture) { return (culture >= 0 && culture <= 20) || (culture >= 41 && culture <= 60); }
// Bit of a culture 0-63; no bit for any other number.
inline CultureBits cultureBit(int culture) { return (culture >= 0 && culture < 64) ? (CultureBits(1) << culture) : 0; }

// Cultures of the culture field of a reference-file line. A field that is
// exactly "A" gives every valid culture in ascending order; otherwise the
// pieces between ':' are checked with isCulture and read as decimal numbers.
// A piece reading "A" inside a list is refused, since it is not the
// all-cultures field. A refused piece throws QLMH015E with the line.
ONOMIX_API void parseCultureField(const std::string& field, const std::string& line, std::vector<Culture>& cultures);

// Score and words of a line of a variants file, "score,word:word...,cultures"
// (name variants and native-script variants alike). The culture field is
// handed back as text, since the two files read it differently. Throws
// QLMH012E for a score outside 0-1 and QLMH064E for fewer than two words,
// both with the line.
ONOMIX_API double parseVariantLine(const std::string& line, std::vector<std::string>& words, std::string& cultureField);

// The valid cultures in ascending order: 0-20, then 41-60.
ONOMIX_API const std::vector<Culture>& validCultures();

}  // namespace questor
}  // namespace onomix

#endif
