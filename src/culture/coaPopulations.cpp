#include "culture/COATableData.h"

// Populations of the countries that the name corpus (data/names) has names
// for: United Nations, World Population Prospects 2022, estimates for 2022,
// rounded to 100,000 (to 10,000 below one million), written down from common
// knowledge (the import's tools/corpus/lists/populations.csv holds the same
// figures by code; see data/names/README.md). The culture decision scales a
// country's share of a name by its population, so only countries with names
// need one; every other number holds 0. A number stands for every country
// whose names the image files under it: Yugoslavia (51) for Serbia,
// Montenegro and Kosovo, the Czech Republic (52) for itself and Slovakia
// (the image's Czechoslovakia), Denmark with the Faroe Islands, Great Britain
// with the Crown Dependencies. The United States have names in the corpus
// but no number in the country tables (their counts are dropped), so no
// population. A test checks that every country with names has a population.

namespace onomix {
namespace coa {

// clang-format off
const std::int64_t popIndex[STATISTICS_COUNT] = {
    // 0-7
    0, 0, 0, 0, 0, 0, 0, 0,
    // 8-15
    0, 0, 0, 0, 0, 0, 0, 0,
    // 16-23: AL 2.8M, AD 0.08M, AT 8.9M, BE 11.7M
    0, 0, 0, 0, 2800000, 80000, 8900000, 11700000,
    // 24-31: BG 6.8M, DK 5.95M, EE 1.3M, FI 5.5M, FR 64.6M, DE 83.4M, GR 10.4M
    6800000, 0, 5950000, 1300000, 5500000, 64600000, 83400000, 10400000,
    // 32-39: HU 10M, IS 0.37M, IE 5M, IT 59M, LV 1.9M, LI 0.04M, LT 2.8M, LU 0.65M
    10000000, 370000, 5000000, 59000000, 1900000, 40000, 2800000, 650000,
    // 40-47: MC 0.04M, NL 17.6M, NO 5.4M, PL 39.9M, PT 10.3M, RO 19.7M, SM 0.03M, ES 47.6M
    40000, 17600000, 5400000, 39900000, 10300000, 19700000, 30000, 47600000,
    // 48-55: SE 10.5M, CH 8.7M, YU 9.53M, CZ 16.1M, GI 0.03M, MT 0.53M
    10500000, 8700000, 0, 9530000, 16100000, 0, 30000, 530000,
    // 56-63: AM 2.8M, AZ 10.4M, BY 9.5M, GE 3.7M, KZ 19.4M
    0, 0, 0, 2800000, 10400000, 9500000, 3700000, 19400000,
    // 64-71: KG 6.6M, MD 3.3M, RU 144.7M, TJ 9.9M, UA 39.7M, BA 3.2M
    6600000, 3300000, 144700000, 9900000, 0, 39700000, 0, 3200000,
    // 72-79: HR 4M, SI 2.1M, MK 2.1M, GB 67.74M, KH 16.8M, HK 7.5M, SG 5.6M
    4000000, 2100000, 2100000, 67740000, 16800000, 0, 7500000, 5600000,
    // 80-87: CY 1.3M, AF 41.1M
    0, 0, 0, 1300000, 0, 41100000, 0, 0,
    // 88-95: LK 21.8M, CN 1425.9M, IN 1417.2M, ID 275.5M, IR 88.6M, IQ 44.5M, IL 9M
    0, 21800000, 1425900000, 1417200000, 275500000, 88600000, 44500000, 9000000,
    // 96-103: JP 123.9M, JO 11.3M, LB 5.5M, NP 30.5M, PK 235.8M, PH 115.6M
    123900000, 11300000, 0, 5500000, 0, 30500000, 235800000, 115600000,
    // 104-111: SA 36.4M, TH 71.7M, TR 85.3M, VN 98.2M, TW 23.9M
    36400000, 0, 71700000, 85300000, 98200000, 0, 23900000, 0,
    // 112-119: KW 4.3M, MY 33.9M, BD 171.2M, KR 51.8M, AE 9.4M
    0, 4300000, 33900000, 171200000, 51800000, 0, 0, 9400000,
    // 120-127: MN 3.4M, DZ 44.9M
    0, 0, 3400000, 0, 0, 0, 0, 44900000,
    // 128-135: TN 12.4M
    0, 0, 0, 0, 12400000, 0, 0, 0,
    // 136-143
    0, 0, 0, 0, 0, 0, 0, 0,
    // 144-151: NG 218.5M
    0, 218500000, 0, 0, 0, 0, 0, 0,
    // 152-159: EG 111M
    0, 0, 0, 111000000, 0, 0, 0, 0,
    // 160-167: ZA 59.9M, MA 37.5M, LY 6.8M
    59900000, 37500000, 0, 0, 6800000, 0, 0, 0,
    // 168-175: BJ 13.4M, ML 22.6M
    0, 13400000, 0, 0, 0, 0, 0, 22600000,
    // 176-183: GQ 1.7M
    0, 0, 0, 1700000, 0, 0, 0, 0,
    // 184-191: PF 0.31M, FJ 0.9M
    0, 310000, 0, 900000, 0, 0, 0, 0,
    // 192-199: AU 26M, NZ 5.2M
    26000000, 0, 5200000, 0, 0, 0, 0, 0,
    // 200-207: GL 0.06M, PR 3.3M
    0, 0, 0, 0, 60000, 0, 3300000, 0,
    // 208-215: JM 2.8M
    0, 0, 0, 0, 0, 0, 2800000, 0,
    // 216-223
    0, 0, 0, 0, 0, 0, 0, 0,
    // 224-231: AW 0.11M, CA 38.5M, CR 5.2M, SV 6.3M, GT 17.4M
    0, 0, 0, 110000, 38500000, 5200000, 6300000, 17400000,
    // 232-239: PA 4.4M, MX 127.5M, CU 11.2M, DO 11.2M
    0, 0, 4400000, 0, 127500000, 0, 11200000, 11200000,
    // 240-247: HT 11.6M, SR 0.62M, AR 45.5M, BO 12.2M, BR 215.3M
    11600000, 0, 620000, 0, 0, 45500000, 12200000, 215300000,
    // 248-254: CL 19.6M, CO 51.9M, EC 18M, PY 6.8M, PE 34M, UY 3.4M, VE 28.3M
    19600000, 51900000, 18000000, 6800000, 34000000, 3400000, 28300000,
};
// clang-format on

}  // namespace coa
}  // namespace onomix
