#include "culture/CultureMapper.h"

#include "runtime/pxexcept.h"

namespace onomix {
namespace cc {

namespace {

enum : int {
    Anglo = 1,
    Arabic = 2,
    Chinese = 3,
    Hispanic = 4,
    Korean = 5,
    Russian = 6,
    French = 7,
    German = 8,
    Thai = 9,
    Indonesian = 10,
    Yoruban = 11,
    Farsi = 12,
    Pakistani = 13,
    Indian = 14,
    Japanese = 15,
    Afghani = 16,
    Vietnamese = 17,
};

constexpr std::int64_t bit(int culture) { return std::int64_t(1) << culture; }

struct Row {
    int country;
    std::int64_t primary;
    std::int64_t secondary;
};

// Grouped by identical entries; the codes of each group stand above it.
constexpr Row rows[] = {
    // AF
    {85, bit(Afghani), 0},
    // IE, GB, ZA, FJ, KI, TO, AU, NZ, WS, MH, FM, BM, BS, BB, JM, AG, KN, VG, KY, AI
    {34, bit(Anglo), 0},
    {75, bit(Anglo), 0},
    {160, bit(Anglo), 0},
    {187, bit(Anglo), 0},
    {188, bit(Anglo), 0},
    {190, bit(Anglo), 0},
    {192, bit(Anglo), 0},
    {194, bit(Anglo), 0},
    {195, bit(Anglo), 0},
    {201, bit(Anglo), 0},
    {202, bit(Anglo), 0},
    {210, bit(Anglo), 0},
    {212, bit(Anglo), 0},
    {213, bit(Anglo), 0},
    {214, bit(Anglo), 0},
    {216, bit(Anglo), 0},
    {220, bit(Anglo), 0},
    {223, bit(Anglo), 0},
    {224, bit(Anglo), 0},
    {226, bit(Anglo), 0},
    // GD, LC, VC
    {218, bit(Anglo), bit(French)},
    {221, bit(Anglo), bit(French)},
    {222, bit(Anglo), bit(French)},
    // TT
    {215, bit(Anglo), bit(Indian)},
    // DM, CA
    {217, bit(Anglo) | bit(French), 0},
    {228, bit(Anglo) | bit(French), 0},
    // GY
    {243, bit(Anglo) | bit(Indian), 0},
    // IQ, JO, OM, SA, SY, KW, YE, AE, QA, BH, EG, MR
    {94, bit(Arabic), 0},
    {97, bit(Arabic), 0},
    {100, bit(Arabic), 0},
    {104, bit(Arabic), 0},
    {105, bit(Arabic), 0},
    {113, bit(Arabic), 0},
    {118, bit(Arabic), 0},
    {119, bit(Arabic), 0},
    {120, bit(Arabic), 0},
    {121, bit(Arabic), 0},
    {155, bit(Arabic), 0},
    {172, bit(Arabic), 0},
    // DZ, TN, MA
    {127, bit(Arabic), bit(French)},
    {132, bit(Arabic), bit(French)},
    {161, bit(Arabic), bit(French)},
    // LB
    {99, bit(Arabic) | bit(French), 0},
    // HK, SG, MO, CN, TW
    {78, bit(Chinese), 0},
    {79, bit(Chinese), 0},
    {80, bit(Chinese), 0},
    {90, bit(Chinese), 0},
    {110, bit(Chinese), 0},
    // IR
    {93, bit(Farsi), 0},
    // FR, HT
    {29, bit(French), 0},
    {240, bit(French), 0},
    // BE, LU
    {23, bit(French) | bit(German), 0},
    {39, bit(French) | bit(German), 0},
    // MU
    {144, bit(French) | bit(Indian), 0},
    // AT, DE, LI, CH
    {22, bit(German), 0},
    {30, bit(German), 0},
    {37, bit(German), 0},
    {49, bit(German), 0},
    // ES, CR, SV, GT, HN, NI, PA, BZ, MX, CU, DO, AR, BO, CL, CO, EC, PY, PE, UY, VE
    {47, bit(Hispanic), 0},
    {229, bit(Hispanic), 0},
    {230, bit(Hispanic), 0},
    {231, bit(Hispanic), 0},
    {232, bit(Hispanic), 0},
    {233, bit(Hispanic), 0},
    {234, bit(Hispanic), 0},
    {235, bit(Hispanic), 0},
    {236, bit(Hispanic), 0},
    {238, bit(Hispanic), 0},
    {239, bit(Hispanic), 0},
    {245, bit(Hispanic), 0},
    {246, bit(Hispanic), 0},
    {248, bit(Hispanic), 0},
    {249, bit(Hispanic), 0},
    {250, bit(Hispanic), 0},
    {251, bit(Hispanic), 0},
    {252, bit(Hispanic), 0},
    {253, bit(Hispanic), 0},
    {254, bit(Hispanic), 0},
    // LK, IN, BD, SR
    {89, bit(Indian), 0},
    {91, bit(Indian), 0},
    {115, bit(Indian), 0},
    {242, bit(Indian), 0},
    // ID
    {92, bit(Indonesian), 0},
    // JP
    {96, bit(Japanese), 0},
    // KR
    {116, bit(Korean), 0},
    // PK
    {102, bit(Pakistani), 0},
    // EE, LV, LT, BY, GE, KZ, MD, RU, UA, UZ
    {27, bit(Russian), 0},
    {36, bit(Russian), 0},
    {38, bit(Russian), 0},
    {61, bit(Russian), 0},
    {62, bit(Russian), 0},
    {63, bit(Russian), 0},
    {65, bit(Russian), 0},
    {66, bit(Russian), 0},
    {69, bit(Russian), 0},
    {70, bit(Russian), 0},
    // TH
    {106, bit(Thai), 0},
    // VN
    {108, bit(Vietnamese), 0},
    // NG
    {145, bit(Yoruban), bit(Anglo)},
    // TG, BJ
    {124, bit(Yoruban), bit(French)},
    {169, bit(Yoruban), bit(French)},
    // MT, ZW, BW, GH, KE, ZM, SL, LR, PW
    {55, 0, bit(Anglo)},
    {126, 0, bit(Anglo)},
    {140, 0, bit(Anglo)},
    {142, 0, bit(Anglo)},
    {143, 0, bit(Anglo)},
    {146, 0, bit(Anglo)},
    {150, 0, bit(Anglo)},
    {157, 0, bit(Anglo)},
    {203, 0, bit(Anglo)},
    // GM, UG, TZ
    {141, 0, bit(Anglo) | bit(Arabic)},
    {153, 0, bit(Anglo) | bit(Arabic)},
    {154, 0, bit(Anglo) | bit(Arabic)},
    // CM, RW
    {125, 0, bit(Anglo) | bit(French)},
    {163, 0, bit(Anglo) | bit(French)},
    // PH
    {103, 0, bit(Anglo) | bit(Hispanic)},
    // SD, ET, SO
    {151, 0, bit(Arabic)},
    {156, 0, bit(Arabic)},
    {178, 0, bit(Arabic)},
    // GN, TD, SN
    {165, 0, bit(Arabic) | bit(French)},
    {167, 0, bit(Arabic) | bit(French)},
    {174, 0, bit(Arabic) | bit(French)},
    // CD, MG, GA, CI, ML
    {123, 0, bit(French)},
    {129, 0, bit(French)},
    {170, 0, bit(French)},
    {171, 0, bit(French)},
    {175, 0, bit(French)},
};

constexpr std::array<CountryCultures, coa::COUNTRY_COUNT> makeCocCults() {
    std::array<CountryCultures, coa::COUNTRY_COUNT> table{};
    for (const Row& row : rows) table[static_cast<std::size_t>(row.country)] = {row.primary, row.secondary};
    return table;
}

}  // namespace

constexpr std::array<CountryCultures, coa::COUNTRY_COUNT> cocCults = makeCocCults();

void CultureMapper::getBitmaps(int country, CultureSet& primary, CultureSet& secondary) {
    if (country < 0 || country >= coa::COUNTRY_COUNT) throw Exception(0, 'A', 3, "InvalidCountryIndex");
    const CountryCultures& entry = cocCults[static_cast<std::size_t>(country)];
    primary = CultureSet(entry.primary);
    secondary = CultureSet(entry.secondary);
}

}  // namespace cc
}  // namespace onomix
