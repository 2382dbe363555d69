/*
 * Maps country numbers 0 to 255 to two-letter codes, where an empty code marks an unused number.
 * At compile time it builds the reverse table alphaIndex, which finds a number from a code's two
 * letters.
 */
#include "culture/COATableData.h"

namespace onomix {
namespace coa {

// Some codes stand at two numbers: "GI" at 53 and 54, and "KP" at 98 and 117.
constexpr const char* const isoIndex[COUNTRY_COUNT] = {
    "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",    // 0-15
    "",   "",   "",   "",   "AL", "AD", "AT", "BE", "BG", "",   "DK", "EE", "FI", "FR", "DE", "GR",  // 16-31
    "HU", "IS", "IE", "IT", "LV", "LI", "LT", "LU", "MC", "NL", "NO", "PL", "PT", "RO", "SM", "ES",  // 32-47
    "SE", "CH", "",   "YU", "CZ", "GI", "GI", "MT", "",   "",   "VA", "AM", "AZ", "BY", "GE", "KZ",  // 48-63
    "KG", "MD", "RU", "TJ", "TM", "UA", "UZ", "BA", "HR", "SI", "MK", "GB", "KH", "LA", "HK", "SG",  // 64-79
    "MO", "",   "BN", "CY", "MV", "AF", "",   "BT", "MM", "LK", "CN", "IN", "ID", "IR", "IQ", "IL",  // 80-95
    "JP", "JO", "KP", "LB", "OM", "NP", "PK", "PH", "SA", "SY", "TH", "TR", "VN", "",   "TW", "CX",  // 96-111
    "CC", "KW", "MY", "BD", "KR", "KP", "YE", "AE", "QA", "BH", "MN", "CD", "TG", "CM", "ZW", "DZ",  // 112-127
    "KM", "MG", "RE", "DJ", "TN", "AO", "CV", "GW", "MZ", "ST", "EH", "LS", "BW", "GM", "GH", "KE",  // 128-143
    "MU", "NG", "ZM", "MW", "SH", "SC", "SL", "SD", "SZ", "UG", "TZ", "EG", "ET", "LR", "NA", "ER",  // 144-159
    "ZA", "MA", "BI", "RW", "LY", "GN", "CF", "TD", "CG", "BJ", "GA", "CI", "MR", "NE", "SN", "ML",  // 160-175
    "BF", "TF", "SO", "GQ", "AS", "GU", "",   "NC", "VU", "PF", "SB", "FJ", "KI", "PN", "TO", "TV",  // 176-191
    "AU", "NR", "NZ", "WS", "PG", "CK", "WF", "NU", "MP", "MH", "FM", "PW", "GL", "PM", "PR", "VI",  // 192-207
    "GP", "AN", "BM", "MQ", "BS", "BB", "JM", "TT", "AG", "DM", "GD", "MS", "KN", "LC", "VC", "VG",  // 208-223
    "KY", "TC", "AI", "AW", "CA", "CR", "SV", "GT", "HN", "NI", "PA", "BZ", "MX", "",   "CU", "DO",  // 224-239
    "HT", "GF", "SR", "GY", "FK", "AR", "BO", "BR", "CL", "CO", "EC", "PY", "PE", "UY", "VE", "XX",  // 240-255
};

namespace {

// Every code of isoIndex but "XX", each at its last number.
constexpr std::array<std::int32_t, 26 * 26> makeAlphaIndex() {
    // Value-initialised, so a letter pair with no code yields 0, the same as number 0, whose code
    // is empty.
    std::array<std::int32_t, 26 * 26> index{};
    for (int n = 0; n < COUNTRY_COUNT; ++n) {
        const char* code = isoIndex[n];
        // Empty codes and "XX" are skipped, so neither gets a slot.
        if (code[0] == '\0' || (code[0] == 'X' && code[1] == 'X')) continue;
        // The slot is 26 times the first letter's offset from 'A' plus the second letter's offset.
        // For "FR" that is 26·5+17 = 147, which holds 29. A later duplicate overwrites an earlier
        // one, so "GI" ends at 54. Each code is expected to be two letters from A to Z.
        index[static_cast<std::size_t>(26 * (code[0] - 'A') + (code[1] - 'A'))] = n;
    }
    return index;
}

}  // namespace

// Being constexpr, the table is complete before any code reads it.
constexpr std::array<std::int32_t, 26 * 26> alphaIndex = makeAlphaIndex();

}  // namespace coa
}  // namespace onomix
