#include "culture/COATableData.h"

// Populations of the countries that the name corpus (data/names) has names
// for, rounded to 100,000: United Nations, World Population Prospects 2022,
// estimates for 2022, written down from common knowledge (see
// data/names/README.md). The culture decision scales a country's share of a
// name by its population, so only countries with names need one; every
// other number holds 0. The United States have names in the corpus but no
// number in the country tables (their counts are dropped), so no population.
// A test checks that every country with names has a population.

namespace onomix {
namespace coa {

// clang-format off
const std::int64_t popIndex[STATISTICS_COUNT] = {
    // 0-7
    0, 0, 0, 0, 0, 0, 0, 0,
    // 8-15
    0, 0, 0, 0, 0, 0, 0, 0,
    // 16-23: AT 8.9M, BE 11.7M
    0, 0, 0, 0, 0, 0, 8900000, 11700000,
    // 24-31: FR 64.6M, DE 83.4M
    0, 0, 0, 0, 0, 64600000, 83400000, 0,
    // 32-39: IE 5M
    0, 0, 5000000, 0, 0, 0, 0, 0,
    // 40-47: ES 47.6M
    0, 0, 0, 0, 0, 0, 0, 47600000,
    // 48-55: CH 8.7M
    0, 8700000, 0, 0, 0, 0, 0, 0,
    // 56-63: BY 9.5M, KZ 19.4M
    0, 0, 0, 0, 0, 9500000, 0, 19400000,
    // 64-71: RU 144.7M, UA 39.7M
    0, 0, 144700000, 0, 0, 39700000, 0, 0,
    // 72-79: GB 67.5M, HK 7.5M, SG 5.6M
    0, 0, 0, 67500000, 0, 0, 7500000, 5600000,
    // 80-87: AF 41.1M
    0, 0, 0, 0, 0, 41100000, 0, 0,
    // 88-95: CN 1425.9M, IN 1417.2M, ID 275.5M, IR 88.6M, IQ 44.5M
    0, 0, 1425900000, 1417200000, 275500000, 88600000, 44500000, 0,
    // 96-103: JP 123.9M, JO 11.3M, LB 5.5M, PK 235.8M
    123900000, 11300000, 0, 5500000, 0, 0, 235800000, 0,
    // 104-111: SA 36.4M, TH 71.7M, VN 98.2M, TW 23.9M
    36400000, 0, 71700000, 0, 98200000, 0, 23900000, 0,
    // 112-119: KR 51.8M, AE 9.4M
    0, 0, 0, 0, 51800000, 0, 0, 9400000,
    // 120-127
    0, 0, 0, 0, 0, 0, 0, 0,
    // 128-135
    0, 0, 0, 0, 0, 0, 0, 0,
    // 136-143
    0, 0, 0, 0, 0, 0, 0, 0,
    // 144-151: NG 218.5M
    0, 218500000, 0, 0, 0, 0, 0, 0,
    // 152-159: EG 111M
    0, 0, 0, 111000000, 0, 0, 0, 0,
    // 160-167: MA 37.5M
    0, 37500000, 0, 0, 0, 0, 0, 0,
    // 168-175: BJ 13.4M
    0, 13400000, 0, 0, 0, 0, 0, 0,
    // 176-183
    0, 0, 0, 0, 0, 0, 0, 0,
    // 184-191
    0, 0, 0, 0, 0, 0, 0, 0,
    // 192-199: AU 26M, NZ 5.2M
    26000000, 0, 5200000, 0, 0, 0, 0, 0,
    // 200-207
    0, 0, 0, 0, 0, 0, 0, 0,
    // 208-215
    0, 0, 0, 0, 0, 0, 0, 0,
    // 216-223
    0, 0, 0, 0, 0, 0, 0, 0,
    // 224-231: CA 38.5M
    0, 0, 0, 0, 38500000, 0, 0, 0,
    // 232-239: MX 127.5M
    0, 0, 0, 0, 127500000, 0, 0, 0,
    // 240-247: AR 45.5M
    0, 0, 0, 0, 0, 45500000, 0, 0,
    // 248-254: CL 19.6M, CO 51.9M, PE 34M
    19600000, 51900000, 0, 0, 34000000, 0, 0,
};
// clang-format on

}  // namespace coa
}  // namespace onomix
