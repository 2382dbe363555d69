#include "culture/KDX.h"

namespace onomix {
namespace kdx {

// The image's own numbering of its records' countries.
const char countryCodeIndex[256][3] = {
    "!!", "!!", "!!", "!!", "!!", "!!", "!!", "!!", "!!", "!!",  // 0-9
    "!!", "!!", "!!", "!!", "!!", "!!", "!!", "!!", "!!", "!!",  // 10-19
    "AL", "AD", "AT", "BE", "BG", "CS", "DK", "EE", "FI", "FR",  // 20-29
    "DE", "GR", "HU", "IS", "IE", "IT", "LV", "LI", "LT", "LU",  // 30-39
    "MC", "NL", "NO", "PL", "PT", "RO", "SM", "ES", "SE", "CH",  // 40-49
    "SU", "YU", "CZ", "**", "GI", "MT", "**", "**", "VA", "AM",  // 50-59
    "AZ", "BY", "GE", "KZ", "KG", "MD", "RU", "TJ", "TM", "UA",  // 60-69
    "UZ", "BA", "HR", "SI", "MK", "GB", "KH", "LA", "HK", "SG",  // 70-79
    "MO", "**", "BN", "CY", "MV", "AF", "**", "BT", "BU", "LK",  // 80-89
    "CN", "IN", "ID", "IR", "IQ", "IL", "JP", "JO", "**", "LB",  // 90-99
    "OM", "NP", "PK", "PH", "SA", "SY", "TH", "TR", "VN", "**",  // 100-109
    "TW", "CX", "CC", "KW", "MY", "BD", "KP", "KR", "YE", "AE",  // 110-119
    "QA", "BH", "MN", "CD", "TG", "CM", "ZW", "DZ", "KM", "MG",  // 120-129
    "RE", "DJ", "TN", "AO", "CV", "GW", "MZ", "ST", "EH", "LS",  // 130-139
    "BW", "GM", "GH", "KE", "MU", "NG", "ZM", "MW", "SH", "SC",  // 140-149
    "SL", "SD", "SZ", "UG", "TZ", "EG", "ET", "LR", "NA", "ER",  // 150-159
    "ZA", "MA", "BI", "RW", "LY", "GN", "CF", "TD", "CG", "BJ",  // 160-169
    "GA", "CI", "MR", "NE", "SN", "ML", "BF", "TF", "SO", "GQ",  // 170-179
    "AS", "GU", "**", "NC", "VU", "PF", "SB", "FJ", "KI", "PN",  // 180-189
    "TO", "TV", "AU", "NR", "NZ", "WS", "PG", "CK", "WF", "NU",  // 190-199
    "MP", "MH", "FM", "PW", "GL", "PM", "PR", "VI", "GP", "AN",  // 200-209
    "BM", "MQ", "BS", "BB", "JM", "TT", "AG", "DM", "GD", "MS",  // 210-219
    "KN", "LC", "VC", "VG", "KY", "TC", "AI", "AW", "CA", "CR",  // 220-229
    "SV", "GT", "HN", "NI", "PA", "BZ", "MX", "US", "CU", "DO",  // 230-239
    "HT", "GF", "SR", "GY", "FK", "AR", "BO", "BR", "CL", "CO",  // 240-249
    "EC", "PY", "PE", "UY", "VE", "??",                          // 250-255
};

}  // namespace kdx
}  // namespace onomix
