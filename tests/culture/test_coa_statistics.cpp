// The name statistics of the country tables: how coastats computes them from
// what a name-data image holds, and that the compiled-in tables are its
// output over the name corpus.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "culture/COATableData.h"
#include "culture/KDX.h"
#include "kordex/CountryStatistics.h"
#include "kordex/ImageBuilder.h"

using namespace onomix;
using namespace onomix::kordex;

namespace {

// Fills a Counts record; the tests below treat sn as the surname count and f, m and un together as
// the given-name count, so counts(0, 1, 1, 3) is a given name counted 5.
Counts counts(std::uint64_t sn, std::uint64_t f, std::uint64_t m, std::uint64_t un) {
    Counts c;
    c.sn = sn;
    c.f = f;
    c.m = m;
    c.un = un;
    return c;
}

// Copies the histogram out so a whole vector can be compared in one expectation.
std::vector<std::uint64_t> values(const FieldStatistics& s) { return s.values; }

TEST(CountryStatistics, FoldsTheNameDataNumbersPerName) {
    ImageBuilder b;
    // countryNumber gives the image's own numbering, in which KR is 117 and KP is 116; the table
    // numbering puts KR at 116, so both records below land in table country 116.
    const int korea = countryNumber("KR"), northKorea = countryNumber("KP");
    ASSERT_EQ(117, korea);
    ASSERT_EQ(116, northKorea);
    b.add("KIM", korea, counts(300, 0, 0, 0));
    b.add("KIM", northKorea, counts(5, 0, 0, 0));  // one name: 305, not 300 and 5
    b.add("PARK", korea, counts(40, 0, 0, 0));
    // SU and RU fold into the same table country (66), so IVANOVA is one name counted 10 there.
    b.add("IVANOVA", countryNumber("SU"), counts(7, 0, 0, 0));
    b.add("IVANOVA", countryNumber("RU"), counts(3, 0, 0, 0));
    // The expectations put NOVAK under table country 52, not under the image number of CS.
    b.add("NOVAK", countryNumber("CS"), counts(12, 0, 0, 0));
    b.add("SMITH", countryNumber("US"), counts(5000, 0, 0, 0));
    b.add("ODD", 53, counts(4, 0, 0, 0));  // numbers without statistics
    b.add("ODD", 5, counts(4, 0, 0, 0));
    b.add("ODD", 255, counts(4, 0, 0, 0));
    // One entry for every number 0 to 255, whether or not the number carries statistics.
    const std::vector<CountryStatistics> s = countryStatistics(b);
    ASSERT_EQ(256u, s.size());

    // The histogram holds the per-name totals in ascending order: PARK 40 before KIM 305.
    EXPECT_EQ((std::vector<std::uint64_t>{40, 305}), values(s[116].surname));
    EXPECT_EQ(345u, s[116].surname.total);
    EXPECT_EQ((std::vector<std::uint64_t>{10}), values(s[66].surname));
    EXPECT_EQ((std::vector<std::uint64_t>{12}), values(s[52].surname));
    // Only three countries end up with names: SMITH under US and all three ODD records fall on
    // numbers without statistics and are dropped.
    std::set<int> withNames;
    for (int n = 0; n < 256; ++n) {
        if (s[n].surname.names || s[n].given.names || s[n].both.names) withNames.insert(n);
    }
    EXPECT_EQ((std::set<int>{52, 66, 116}), withNames);
    // Numbers with empty or placeholder codes, the second slot of a doubled code (117, 98) and US
    // (237) carry no statistics.
    for (int n : {0, 5, 19, 25, 50, 53, 56, 57, 81, 86, 98, 109, 117, 182, 237, 255}) {
        EXPECT_FALSE(carriesStatistics(n)) << n;
    }
    for (int n : {20, 22, 52, 66, 75, 116, 236, 254}) EXPECT_TRUE(carriesStatistics(n)) << n;
}

TEST(CountryStatistics, HistogramsTotalsAndLogarithms) {
    ImageBuilder b;
    const int gb = countryNumber("GB");
    // Surnames 2 and 8: the logarithms ln 2 and ln 8 have mean ln 4 and
    // deviation ln 2. Given names 5, 5 and 5: one distinct count, so the
    // deviation is 1. A name in both fields counts its two counts together.
    b.add("ALPHA", gb, counts(2, 0, 0, 0));
    b.add("BETA", gb, counts(8, 0, 0, 0));
    // Given count 1 + 1 + 3 = 5; its surname count is 0, so it adds nothing to the surname field.
    b.add("GAMMA", gb, counts(0, 1, 1, 3));
    b.add("DELTA", gb, counts(0, 0, 0, 5));
    b.add("EPSILON", gb, counts(0, 5, 0, 0));
    b.add("ZETA", gb, counts(0, 0, 0, 0));                          // a record without counts is no name
    b.add("HUGE", countryNumber("FR"), counts(20000000, 0, 0, 0));  // clipped as the image clips it
    const std::vector<CountryStatistics> s = countryStatistics(b);

    // Table country 75 is GB.
    const FieldStatistics& sur = s[75].surname;
    EXPECT_EQ((std::vector<std::uint64_t>{2, 8}), sur.values);
    EXPECT_EQ(10u, sur.total);
    EXPECT_EQ(2u, sur.names);
    EXPECT_NEAR(std::log(4.0), sur.mean, 1e-12);
    // A population deviation: both logarithms lie ln 2 from the mean, while dividing by one less
    // than the number of names would give ln 2 times the square root of 2.
    EXPECT_NEAR(std::log(2.0), sur.deviation, 1e-12);

    const FieldStatistics& giv = s[75].given;
    // Three names share the count 5, yet the histogram holds it once: values are the distinct
    // counts, while names and total still count every name.
    EXPECT_EQ((std::vector<std::uint64_t>{5}), giv.values);
    EXPECT_EQ(15u, giv.total);
    EXPECT_EQ(3u, giv.names);
    EXPECT_NEAR(std::log(5.0), giv.mean, 1e-12);
    EXPECT_EQ(1.0, giv.deviation);

    // The whole-name field takes each name's surname and given counts together: ALPHA 2, BETA 8,
    // and GAMMA, DELTA and EPSILON 5 each, so distinct {2, 5, 8}, total 25, five names.
    EXPECT_EQ((std::vector<std::uint64_t>{2, 5, 8}), s[75].both.values);
    EXPECT_EQ(25u, s[75].both.total);
    EXPECT_EQ(5u, s[75].both.names);

    // Entry 29 is FR: the count of 20000000 comes back as 16777215.
    EXPECT_EQ((std::vector<std::uint64_t>{16777215}), s[29].surname.values);
    // No names: mean 0, deviation 1, nothing in the histogram.
    EXPECT_EQ(0u, s[29].given.total);
    EXPECT_EQ(0.0, s[29].given.mean);
    EXPECT_EQ(1.0, s[29].given.deviation);
    EXPECT_TRUE(s[29].given.values.empty());
}

// Confidence rises in steps with the number of names: 0 for none, then 10, 30, 50, 70 and 90 from
// 1, 100, 250, 500 and 1000 names.
TEST(CountryStatistics, ConfidenceByNumberOfNames) {
    struct Case {
        std::uint64_t names;
        int confidence;
    } cases[] = {{0, 0},    {1, 10},   {99, 10},  {100, 30},  {249, 30},    {250, 50},
                 {499, 50}, {500, 70}, {999, 70}, {1000, 90}, {1000000, 90}};
    for (const Case& c : cases) EXPECT_EQ(c.confidence, coverageConfidence(c.names)) << c.names;

    // 100 surnames, 10 of them also given names: confidences 30 and 10.
    ImageBuilder b;
    for (int i = 0; i < 100; ++i) {
        // N plus two letters from i / 26 and i % 26 gives 100 distinct keys, NAA to NDV, so every
        // record is its own name.
        const std::string key = std::string("N") + char('A' + i / 26) + char('A' + i % 26);
        // Image number 20; every name is a surname counted 1, and the first ten are also given
        // names, so the whole-name field still has 100 names and confidence 30.
        b.add(key, 20, counts(1, 0, 0, i < 10 ? 1 : 0));
    }
    const std::vector<CountryStatistics> s = countryStatistics(b);
    EXPECT_EQ(100u, s[20].surname.names);
    EXPECT_EQ(30, s[20].surname.confidence);
    EXPECT_EQ(10u, s[20].given.names);
    EXPECT_EQ(10, s[20].given.confidence);
    EXPECT_EQ(30, s[20].both.confidence);
    // A neighbouring country with no records gets confidence 0.
    EXPECT_EQ(0, s[21].surname.confidence);
}

// Built once on the first call from both corpus files and shared by the tests that compare against
// the corpus.
const std::vector<CountryStatistics>& corpusStatistics() {
    static const std::vector<CountryStatistics> s = [] {
        ImageBuilder b;
        b.addCsv(ONOMIX_NAME_CORPUS);
        b.addCsv(ONOMIX_OTHER_NAMES);
        return countryStatistics(b);
    }();
    return s;
}

// An ASSERT here only leaves this helper, so a mismatch in one field still lets the other fields
// and countries be checked.
void expectField(const FieldStatistics& expected, const coa::FieldHistogram& h, int n, const char* field) {
    EXPECT_EQ(expected.total, h.total) << n << field;
    ASSERT_EQ(expected.values.size(), h.count) << n << field;
    // An empty histogram must be stored with a null values pointer, a non-empty one with a
    // pointer.
    EXPECT_EQ(expected.values.empty(), h.values == nullptr) << n << field;
    for (std::size_t i = 0; i < expected.values.size(); ++i) {
        ASSERT_EQ(expected.values[i], h.values[i]) << n << field << " " << i;
    }
}

// Each table country must hold exactly the corpus statistics: the three histograms, the four means
// and deviations, and the three confidences.
TEST(CountryStatistics, TheCompiledInTablesAreTheCorpusStatistics) {
    const std::vector<CountryStatistics>& s = corpusStatistics();
    for (int n = 0; n < coa::COUNTRY_COUNT; ++n) {
        const coa::CountryRanking& r = coa::RANK_BY_COUNTRY_DATA[n];
        expectField(s[n].surname, r.surname, n, " surname");
        expectField(s[n].given, r.given, n, " given");
        expectField(s[n].both, r.whole, n, " both");
        // Written with 17 digits, the doubles come back exactly.
        EXPECT_EQ(s[n].surname.mean, coa::statIndex[n][0]) << n;
        EXPECT_EQ(s[n].surname.deviation, coa::statIndex[n][1]) << n;
        EXPECT_EQ(s[n].given.mean, coa::statIndex[n][2]) << n;
        EXPECT_EQ(s[n].given.deviation, coa::statIndex[n][3]) << n;
        // Column 4 of statIndex holds the country's own number.
        EXPECT_EQ(static_cast<double>(n), coa::statIndex[n][4]);
        // confIndex covers only the first STATISTICS_COUNT countries.
        if (n < coa::STATISTICS_COUNT) {
            EXPECT_EQ(s[n].surname.confidence, coa::confIndex[n][0]) << n;
            EXPECT_EQ(s[n].given.confidence, coa::confIndex[n][1]) << n;
            EXPECT_EQ(s[n].both.confidence, coa::confIndex[n][2]) << n;
        }
    }
    EXPECT_EQ(coa::COUNTRY_COUNT, static_cast<int>(coa::EMBEDDED_RANKINGS.countryCount));
    // The embedded rankings block points at the same country array, not at a copy.
    EXPECT_EQ(coa::RANK_BY_COUNTRY_DATA, coa::EMBEDDED_RANKINGS.countries);
}

// Every country the corpus has names for, as the country tables number it:
// Korea under 116, the United States nowhere.
TEST(CountryStatistics, CorpusCountriesHaveStatisticsAndPopulations) {
    // Collects every table country that any corpus record maps to; tableCountry returns a negative
    // number for image numbers without statistics.
    std::set<int> expected;
    {
        ImageBuilder b;
        b.addCsv(ONOMIX_NAME_CORPUS);
        b.addCsv(ONOMIX_OTHER_NAMES);
        for (const auto& entry : b.entries()) {
            for (const auto& record : entry.second) {
                const int n = tableCountry(record.first);
                if (n >= 0) expected.insert(n);
            }
        }
    }
    ASSERT_TRUE(expected.count(116));
    EXPECT_FALSE(expected.count(117));
    EXPECT_FALSE(expected.count(237));

    coa::COATableData t;
    for (int n = 0; n < coa::STATISTICS_COUNT; ++n) {
        const short c = static_cast<short>(n);
        // Fields 1 and 2 are the given-name and surname totals, as the ranking expectations below
        // show.
        const bool names = t.getTotalCOACount(c, 1) + t.getTotalCOACount(c, 2) > 0;
        EXPECT_EQ(expected.count(n) == 1, names) << n;
        // Shares are scaled by population: a country with names needs one.
        EXPECT_EQ(names, t.getPopulation(c) > 0) << n << " " << t.getName(c);
        if (names) {
            EXPECT_GT(t.getConfidence(c, 3), 0) << n;
            EXPECT_GT(t.getStdDev(c, 2), 0) << n;
            EXPECT_GT(t.getStdDev(c, 1), 0) << n;
        }
    }
    // KP, at 117 in the table numbering, has no surnames, while KR, at 116, has some.
    EXPECT_EQ(0u, t.getTotalCOACount(117, 2));
    EXPECT_GT(t.getTotalCOACount(116, 2), 0u);
    EXPECT_STREQ("KR", t.getName(116));
}

}  // namespace
