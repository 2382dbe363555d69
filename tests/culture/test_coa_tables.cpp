// The country tables of the culture decision and the country-to-culture
// table.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "culture/COATableData.h"
#include "culture/CultureMapper.h"
#include "culture/KDX.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"
#include "support/error_text.h"

using namespace onomix;
using namespace onomix::coa;

namespace {

// Yields the text of the Exception that f throws, or "no error" when f throws none.
std::string errorText(const std::function<void()>& f) { return testsupport::errorText<Exception>(f, "no error"); }

TEST(CountryTables, CodesAndNumbers) {
    COATableData t;
    struct Case {
        const char* code;
        int number;
    } cases[] = {{"GB", 75}, {"KP", 117}, {"GI", 54}, {"KR", 116}, {"IS", 33},
                 {"AL", 20}, {"VE", 254}, {"MM", 88}, {"YU", 51}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.number, t.getCoaCode(c.code)) << c.code;
        EXPECT_STREQ(c.code, t.getName(static_cast<short>(c.number))) << c.code;
    }
    // Codes must be two upper-case letters known to the table; US has none even though the image
    // knows it.
    for (const char* bad : {"XX", "US", "gb", "Gb", "G", "GBR", "", "G1"}) {
        EXPECT_EQ(std::string("QLMA067E ") + bad, errorText([&] { t.getCoaCode(bad); })) << bad;
    }
    try {
        t.getCoaCode("ZZ");
        FAIL();
    } catch (const Exception& e) {
        // An unknown code is reported at level 2.
        EXPECT_EQ(2, e.level());
    }
    EXPECT_STREQ("", t.getName(237));
    EXPECT_STREQ("", t.getName(5));
    EXPECT_STREQ("", t.getName(25));
    // Number 53 names GI although getCoaCode("GI") returns 54, and 98 names KP while
    // getCoaCode("KP") returns 117: where a code appears twice, the code lookup returns the later
    // number.
    EXPECT_STREQ("GI", t.getName(53));
    EXPECT_STREQ("KP", t.getName(98));
    // 255 carries the code XX, which getCoaCode refuses.
    EXPECT_STREQ("XX", t.getName(255));
}

// alphaIndex is indexed by the code's two letters; 224 codes have an entry.
TEST(CountryTables, AlphaIndexHoldsTheLastNumberOfEveryCode) {
    int nonZero = 0;
    for (int entry : alphaIndex) nonZero += entry != 0;
    EXPECT_EQ(224, nonZero);
    for (int n = 0; n < COUNTRY_COUNT; ++n) {
        const char* code = isoIndex[n];
        ASSERT_NE(nullptr, code);
        // Empty codes and XX have no lookup entry.
        if (code[0] == '\0' || std::strcmp(code, "XX") == 0) continue;
        int last = n;
        for (int m = n + 1; m < COUNTRY_COUNT; ++m) {
            if (std::strcmp(isoIndex[m], code) == 0) last = m;
        }
        // The slot is 26 times the first letter plus the second: GB gives 26 × 6 + 1 = 157.
        EXPECT_EQ(last, alphaIndex[static_cast<std::size_t>(26 * (code[0] - 'A') + (code[1] - 'A'))]) << code;
    }
    // The reverse direction: every filled slot points at a number whose code spells that slot's
    // letters.
    for (std::size_t i = 0; i < alphaIndex.size(); ++i) {
        if (alphaIndex[i] == 0) continue;
        const char code[3] = {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26), 0};
        EXPECT_STREQ(code, isoIndex[alphaIndex[i]]);
    }
}

// The name-data image numbers its records its own way; where the two tables
// part is fixed, because the country statistics fold the image's numbers.
TEST(CountryTables, TheImageNumberingDiffersOnlyWhereItShould) {
    // Numbers below 20 are compared separately, since the image marks them all with "!!".
    std::vector<std::string> differences;
    for (int n = 20; n < COUNTRY_COUNT; ++n) {
        if (std::strcmp(kdx::countryCodeIndex[n], isoIndex[n]) != 0) {
            differences.push_back(std::to_string(n) + ":" + kdx::countryCodeIndex[n] + "|" + isoIndex[n]);
        }
    }
    // Each entry reads number, image code, table code; most differences are image placeholders or
    // codes the table leaves empty, plus the KR/KP swap at 116 and 117 and BU against MM at 88.
    EXPECT_EQ(
        (std::vector<std::string>{"25:CS|", "50:SU|", "53:**|GI", "56:**|", "57:**|", "81:**|", "86:**|", "88:BU|MM",
                                  "98:**|KP", "109:**|", "116:KP|KR", "117:KR|KP", "182:**|", "237:US|", "255:??|XX"}),
        differences);
    for (int n = 0; n < 20; ++n) {
        EXPECT_STREQ("!!", kdx::countryCodeIndex[n]);
        EXPECT_STREQ("", isoIndex[n]);
    }
}

// Countries without names in the corpus hold no statistics; whatever the
// histograms hold, the whole-name column has no mean or deviation.
TEST(CountryTables, CountriesWithoutStatistics) {
    // For these numbers every field has total 0, rank 99 for any count and confidence 0; surname
    // and given means are 0 with deviation 1.
    COATableData t;
    for (short n : {short(0), short(19), short(53), short(117), short(237), short(244)}) {
        EXPECT_EQ(0, t.getPopulation(n)) << n;
        for (int field : {1, 2, 3}) {
            EXPECT_EQ(0u, t.getTotalCOACount(n, field)) << n;
            EXPECT_EQ(99, t.getRank(n, field, 0)) << n;
            EXPECT_EQ(99, t.getRank(n, field, 123456)) << n;
            EXPECT_EQ(0, t.getConfidence(n, field)) << n;
        }
        EXPECT_EQ(0.0, t.getAvg(n, 1));
        EXPECT_EQ(0.0, t.getAvg(n, 2));
        EXPECT_EQ(1.0, t.getStdDev(n, 1));
        EXPECT_EQ(1.0, t.getStdDev(n, 2));
        EXPECT_EQ(static_cast<double>(n), statIndex[n][4]);
    }
    // Even AT and KR, which have names, report mean and deviation 0 for field 3.
    for (short n : {short(22), short(116)}) {
        EXPECT_EQ(0.0, t.getStdDev(n, 3));
        EXPECT_EQ(0.0, t.getAvg(n, 3));
    }
}

// A rankings block with the histograms of the examples: AT (22) surnames, 718
// values from 1 to 6694; 237 surnames, 8 values; and small given-name and
// whole-name histograms for AT, so the choice of the field shows.
struct Rankings {
    // 1 to 717 plus a lone 6694, 718 values in all.
    std::vector<std::uint64_t> atSurnames;
    std::vector<std::uint64_t> atGiven{10, 20};
    std::vector<std::uint64_t> atWhole{100};
    std::vector<std::uint64_t> usSurnames{1, 2, 5, 10, 50, 100, 500, 1000};
    std::vector<CountryRanking> countries = std::vector<CountryRanking>(COUNTRY_COUNT);
    // The block points into this object's vectors, so a table built from it is valid only while
    // this object lives.
    RankingsStaticData block{};
    Rankings() {
        for (std::uint64_t v = 1; v <= 717; ++v) atSurnames.push_back(v);
        atSurnames.push_back(6694);
        // Each histogram is given as total, number of values and pointer to the values.
        countries[22].surname = {1938463, atSurnames.size(), atSurnames.data()};
        countries[22].given = {5, atGiven.size(), atGiven.data()};
        countries[22].whole = {7, atWhole.size(), atWhole.data()};
        countries[237].surname = {2000, usSurnames.size(), usSurnames.data()};
        block = {COUNTRY_COUNT, countries.data()};
    }
};

// The rank falls with the number of histogram values strictly above the count: with 718 values it
// is 99 minus 98 × above / 718, with the eight US values one less per value above.
TEST(CountryTables, RankOfACount) {
    Rankings r;
    COATableData t(r.block);
    struct Case {
        short country;
        int field;
        unsigned long count;
        int rank;
    } cases[] = {
        {22, 2, 6694, 99},  {22, 2, 1000000, 99}, {22, 2, 0, 1},      {22, 2, 717, 99},  // one value above: 99 - 98 / 718
        {22, 2, 359, 50},  // 359 above: 99 - 98 x 359 / 718
        {237, 2, 0, 91},   // short histogram: 99 - 8
        {237, 2, 1, 92},    {237, 2, 999, 98},    {237, 2, 1000, 99}, {22, 1, 15, 98},  {22, 1, 20, 99},
        {22, 3, 50, 98},    {22, 0, 50, 98},  // any other field is the whole name
        {22, 7, 100, 99},   {53, 1, 0, 99},   // empty histogram
        {53, 2, 99999, 99},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rank, t.getRank(c.country, c.field, c.count)) << c.country << " " << c.field << " " << c.count;
    }
    // Totals are read from the block, not recomputed from the values: field 2 surname, 1 given, 3
    // whole.
    EXPECT_EQ(1938463u, t.getTotalCOACount(22, 2));
    EXPECT_EQ(5u, t.getTotalCOACount(22, 1));
    EXPECT_EQ(7u, t.getTotalCOACount(22, 3));
    EXPECT_EQ(0u, t.getTotalCOACount(53, 1));

    // The bound is the block's own country count.
    Rankings small;
    // Only the count changes; the array still has COUNTRY_COUNT entries.
    small.block.countryCount = 100;
    COATableData s(small.block);
    EXPECT_EQ(99, s.getRank(99, 2, 0));
    EXPECT_EQ("QLMA003E InvalidCountryIndex", errorText([&] { s.getRank(100, 2, 0); }));
}

// Every accessor refuses numbers outside its own range with the same error text.
TEST(CountryTables, EveryAccessorRefusesNumbersOutsideItsTable) {
    COATableData t;
    CultureSet p, s;
    struct Case {
        const char* what;
        std::function<void(short)> call;
        std::vector<short> accepted;
        std::vector<short> refused;
    } cases[] = {
        {"getPopulation", [&](short n) { t.getPopulation(n); }, {0, 254}, {-1, 255, 256, 300}},
        {"getConfidence", [&](short n) { t.getConfidence(n, 1); }, {0, 254}, {-1, 255, 300}},
        {"getName", [&](short n) { t.getName(n); }, {0, 255}, {-1, 256, 32767}},
        {"getStdDev", [&](short n) { t.getStdDev(n, 1); }, {0, 255}, {-1, 256}},
        {"getAvg", [&](short n) { t.getAvg(n, 2); }, {0, 255}, {-32768, 256}},
        {"getTotalCOACount", [&](short n) { t.getTotalCOACount(n, 1); }, {0, 255}, {-1, 256, 300}},
        {"getRank", [&](short n) { t.getRank(n, 2, 5); }, {0, 255}, {-1, 256}},
        {"getBitmaps", [&](short n) { cc::CultureMapper::getBitmaps(n, p, s); }, {0, 255}, {-1, 256}},
    };
    for (const Case& c : cases) {
        for (short n : c.accepted) EXPECT_EQ("no error", errorText([&] { c.call(n); })) << c.what << " " << n;
        for (short n : c.refused) {
            EXPECT_EQ("QLMA003E InvalidCountryIndex", errorText([&] { c.call(n); })) << c.what << " " << n;
        }
    }
    try {
        t.getPopulation(255);
        FAIL();
    } catch (const Exception& e) {
        // An out-of-range number is reported at level 0, unlike the level 2 of an unknown code.
        EXPECT_EQ(0, e.level());
    }
}

// A set from culture names as the configuration writes them ("none": empty).
std::int64_t setOf(const std::string& names) {
    std::int64_t bits = 0;
    if (names == "none") return bits;
    std::stringstream in(names);
    for (std::string name; std::getline(in, name, ',');) {
        while (!name.empty() && name[0] == ' ') name.erase(0, 1);
        const Culture c = info::Culture::cultureFromName(name);
        EXPECT_GE(c, 1) << name;
        bits |= std::int64_t(1) << c;
    }
    return bits;
}

// Each group lists the countries sharing a primary and a secondary culture set, written as the
// configuration writes them.
TEST(CultureMapper, CulturesOfEveryCountry) {
    struct Group {
        const char* primary;
        const char* secondary;
        const char* codes;
    } groups[] = {
        {"Afghani", "none", "AF"},
        {"Anglo", "none", "IE GB ZA FJ KI TO AU NZ WS MH FM BM BS BB JM AG KN VG KY AI"},
        {"Anglo", "French", "GD LC VC"},
        {"Anglo", "Indian", "TT"},
        {"Anglo, French", "none", "DM CA"},
        {"Anglo, Indian", "none", "GY"},
        {"Arabic", "none", "IQ JO OM SA SY KW YE AE QA BH EG MR"},
        {"Arabic", "French", "DZ TN MA"},
        {"Arabic, French", "none", "LB"},
        {"Chinese", "none", "HK SG MO CN TW"},
        {"Farsi", "none", "IR"},
        {"French", "none", "FR HT"},
        {"French, German", "none", "BE LU"},
        {"French, Indian", "none", "MU"},
        {"German", "none", "AT DE LI CH"},
        {"Hispanic", "none", "ES CR SV GT HN NI PA BZ MX CU DO AR BO CL CO EC PY PE UY VE"},
        {"Indian", "none", "LK IN BD SR"},
        {"Indonesian", "none", "ID"},
        {"Japanese", "none", "JP"},
        {"Korean", "none", "KR"},
        {"Pakistani", "none", "PK"},
        {"Russian", "none", "EE LV LT BY GE KZ MD RU UA UZ"},
        {"Thai", "none", "TH"},
        {"Vietnamese", "none", "VN"},
        {"Yoruban", "Anglo", "NG"},
        {"Yoruban", "French", "TG BJ"},
        {"none", "Anglo", "MT ZW BW GH KE ZM SL LR PW"},
        {"none", "Anglo, Arabic", "GM UG TZ"},
        {"none", "Anglo, French", "CM RW"},
        {"none", "Anglo, Hispanic", "PH"},
        {"none", "Arabic", "SD ET SO"},
        {"none", "Arabic, French", "GN TD SN"},
        {"none", "French", "CD MG GA CI ML"},
    };
    COATableData t;
    std::set<int> listed;
    int sets = 0;
    for (const Group& g : groups) {
        std::stringstream codes(g.codes);
        for (std::string code; codes >> code;) {
            const int n = t.getCoaCode(code);
            listed.insert(n);
            CultureSet p, s;
            cc::CultureMapper::getBitmaps(n, p, s);
            EXPECT_EQ(setOf(g.primary), p.value()) << code;
            EXPECT_EQ(setOf(g.secondary), s.value()) << code;
            sets += (p.value() != 0) + (s.value() != 0);
        }
    }
    // 128 countries are listed and 138 of their sets are non-empty; all other numbers must clear
    // both sets.
    EXPECT_EQ(128u, listed.size());
    EXPECT_EQ(138, sets);
    for (int n = 0; n < COUNTRY_COUNT; ++n) {
        if (listed.count(n)) continue;
        // The sets start non-empty so the expectations show getBitmaps clears them for unlisted
        // numbers.
        CultureSet p(2), s(2);
        cc::CultureMapper::getBitmaps(n, p, s);
        EXPECT_EQ(0, p.value()) << n;
        EXPECT_EQ(0, s.value()) << n;
    }

    CultureSet p, s;
    cc::CultureMapper::getBitmaps(116, p, s);
    EXPECT_EQ(std::int64_t(1) << 5, p.value());  // Korean
    EXPECT_EQ(0, s.value());
}

}  // namespace
