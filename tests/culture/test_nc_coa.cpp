// The culture decision: the steps of one phrase (classifier status, country
// shares, partitions, the table that weighs them) and whole decisions over a
// name-data fixture with overrides and rules.
//
// The classifier is the compiled-in one; where a test relies on its verdict
// on a name, it checks that verdict first.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "coa_fixture.h"
#include "culture/COATableData.h"
#include "culture/Classifier.h"
#include "culture/NC_COA.h"
#include "culture/NC_COAImpl.h"
#include "runtime/pxexcept.h"
#include "runtime/version.h"
#include "support/error_text.h"
#include "support/scratch_files.h"

using namespace onomix;
using namespace onomix::cc;
using namespace coafixture;
using onomix::coa::RawCOAStat;
using onomix::coa::RawSegment;

namespace {

const int VA = 58, TM = 68, UZ = 70, YE = 118, QA = 120;
const int GB = 75, FR = 29, GD = 218;

std::string errorText(const std::function<void()>& f) { return testsupport::errorText<Exception>(f, "no error"); }

// The voted cultures of a rollup, "xN" after a culture with N votes.
std::string votes(const CultureRollup& r) {
    std::string out;
    for (int i = 0; i < ROLLUP_CULTURES; ++i) {
        if (r.unionCults[i] == 0) continue;
        out += (out.empty() ? "" : " ") + std::to_string(i);
        if (r.unionCults[i] > 1) out += "x" + std::to_string(r.unionCults[i]);
    }
    return out;
}

std::string list(const std::vector<Culture>& cultures) {
    std::string out;
    for (Culture c : cultures) out += (out.empty() ? "" : " ") + std::to_string(c);
    return out;
}

// What the classifier makes of a phrase: its decision code and the cultures
// or groups it marked.
std::string verdict(const char* text, NameFieldType field) {
    const classifier::Classifier* c = classifier::Classifier::instance();
    classifier::Results* r = c->allocate();
    c->associate(text, r, false, field == 2, field == 1, true, false);
    std::string out = std::to_string(r->decision(false)) + ":";
    for (int i = 1; i <= 20; ++i) {
        if (r->marked(i)) out += " " + std::to_string(i);
    }
    c->release(r);
    return out;
}

// ---------------------------------------------------------------- partitions

// A percentified phrase of the given countries and shares, sorted as the
// decision sorts it.
RawSegment shares(std::initializer_list<std::pair<int, int>> countries, std::initializer_list<int> rawCounts = {}) {
    RawSegment s(2, "NAME");
    auto raw = rawCounts.begin();
    for (const auto& c : countries) {
        s.stats[c.first].coaCode = c.first;
        s.stats[c.first].percent = c.second;
        s.stats[c.first].rawCnt = raw != rawCounts.end() ? *raw++ : 10;
    }
    s.percentified = true;
    std::sort(s.stats.begin(), s.stats.end());
    return s;
}

std::string partitions(const int* sums, const int* order) {
    std::string out;
    for (int i = 0; i < PARTITIONS && order[i] != -1; ++i) {
        out += (out.empty() ? "" : " ") + std::to_string(order[i]) + "=" + std::to_string(sums[order[i]]);
    }
    return out;
}

TEST(NC_COAPartitions, SumsOrderAndStatus) {
    struct Case {
        RawSegment segment;
        int status;
        const char* order;
    } cases[] = {
        // Sums start at -1.
        {shares({{GB, 50000}}), COA_PARTITION, "1=49999"},
        {shares({{GB, 60000}, {FR, 40000}}), COA_PARTITIONS, "1=59999 7=39999"},
        // A secondary culture gets half the share.
        {shares({{GD, 40000}}), COA_PARTITIONS, "1=39999 7=19999"},
        // Equal sums: the lower partition first. A share of 1 leaves a sum of
        // 0, which takes no place.
        {shares({{FR, 30000}, {GB, 30000}, {116, 1}}), COA_PARTITIONS, "1=29999 7=29999"},
        // Countries without a culture lead with 31000 over 6 bearers.
        {shares({{VA, 40001}, {GB, 30000}}, {6, 10}), COA_NO_CULTURE, "0=40000"},
        {shares({{VA, 31001}, {GB, 30000}}, {6, 10}), COA_NO_CULTURE, "0=31000"},
        {shares({{VA, 31000}, {GB, 30000}}, {6, 10}), COA_PARTITION, "1=29999"},
        {shares({{VA, 40001}, {GB, 30000}}, {5, 10}), COA_PARTITION, "1=29999"},
        // Only while they lead: behind a country with a culture they do not
        // count at all.
        {shares({{GB, 45000}, {VA, 40000}, {TM, 5000}}, {10, 50, 50}), COA_PARTITION, "1=44999"},
        // Nothing left after the shares: no culture.
        {shares({}), COA_NO_CULTURE, ""},
    };
    for (const Case& c : cases) {
        int sums[PARTITIONS], order[PARTITIONS];
        EXPECT_EQ(c.status, NC_COAImpl::getCOAStatus(c.segment, sums, order)) << c.order;
        EXPECT_EQ(c.order, partitions(sums, order));
        for (int i = 0; i < PARTITIONS; ++i) {
            if (order[i] == -1) {
                for (int j = i; j < PARTITIONS; ++j) EXPECT_EQ(-1, order[j]) << c.order;
                break;
            }
        }
    }
    int sums[PARTITIONS], order[PARTITIONS];
    RawSegment raw = shares({{GB, 50000}});
    raw.percentified = false;
    EXPECT_EQ(COA_NONE, NC_COAImpl::getCOAStatus(raw, sums, order));
}

// ---------------------------------------------------------------- the table

struct Weighing {
    int ncStatus;
    Culture k;                // the classifier's culture (status 2)
    Culture classifierGroup;  // the classifier's group (status 3)
    int coaStatus;
    std::vector<std::pair<int, int>> partitions;  // in order
    const char* votes;
};

std::string weigh(const Weighing& w) {
    int sums[PARTITIONS], order[PARTITIONS];
    std::fill(sums, sums + PARTITIONS, -1);
    std::fill(order, order + PARTITIONS, -1);
    for (std::size_t i = 0; i < w.partitions.size(); ++i) {
        order[i] = w.partitions[i].first;
        sums[w.partitions[i].first] = w.partitions[i].second;
    }
    CultureRollup classifier;
    if (w.ncStatus == NC_CULTURE) classifier.addCulture(w.k);
    if (w.ncStatus == NC_GROUP) classifier.addGroup(w.classifierGroup);
    CultureRollup rollup;
    NC_COAImpl::weigh(w.ncStatus, w.k, w.coaStatus, sums, order, classifier, rollup);
    return votes(rollup);
}

// The statistics as the decision sorts them and as a sort of all 255 would:
// the same, field by field, whichever countries hold shares or counts.
TEST(NC_COAPartitions, SortOfTheFewCountriesWithShares) {
    struct Stat {
        int country, percent, rawCnt, frequency;
    };
    struct Case {
        const char* what;
        std::vector<Stat> stats;
        // Countries whose number the statistic does not carry (left at 0,
        // as for a country the name data never named).
        std::vector<int> unnamed;
    } cases[] = {
        {"no country", {}, {}},
        {"one country", {{GB, 100000, 4, 30}}, {}},
        {"shares out of country order", {{GD, 20000, 2, 10}, {FR, 50000, 7, 50}, {GB, 30000, 9, 70}}, {}},
        {"equal shares by count, then by country",
         {{QA, 30000, 5, 10}, {YE, 30000, 5, 10}, {UZ, 30000, 9, 10}, {TM, 10000, 1, 10}},
         {}},
        {"a count without a share behind every share, before the empty",
         {{VA, 0, 3, 0}, {GB, 70000, 3, 10}, {FR, 0, 8, 0}},
         {}},
        {"a share without a count", {{GB, 0, 0, 0}, {FR, 40000, 0, 0}}, {}},
        {"empty countries that keep their number among those that do not",
         {{GB, 60000, 2, 10}, {FR, 0, 0, 0}, {TM, 0, 0, 0}, {UZ, 40000, 1, 10}},
         {30, 31, 200}},
        {"a negative share (sorted in full)", {{GB, -5, 2, 10}, {FR, 40000, 2, 10}}, {}},
        {"a negative count (sorted in full)", {{GB, 0, -1, 10}, {FR, 40000, 2, 10}}, {}},
    };
    for (const Case& c : cases) {
        RawSegment s(2, "NAME");
        // Every named country carries its number, as the lookup writes it.
        for (int n = 20; n < coa::COA_STAT_COUNT; ++n) s.stats[n].coaCode = n;
        for (int n : c.unnamed) s.stats[n].coaCode = 0;
        for (const Stat& x : c.stats) {
            s.stats[x.country].percent = x.percent;
            s.stats[x.country].rawCnt = x.rawCnt;
            s.stats[x.country].frequency = x.frequency;
        }
        std::array<RawCOAStat, coa::COA_STAT_COUNT> expected = s.stats, sorted = s.stats;
        std::sort(expected.begin(), expected.end());
        NC_COAImpl::sortStats(sorted);
        for (int i = 0; i < coa::COA_STAT_COUNT; ++i) {
            SCOPED_TRACE(std::string(c.what) + ", place " + std::to_string(i));
            EXPECT_EQ(expected[i].coaCode, sorted[i].coaCode);
            EXPECT_EQ(expected[i].percent, sorted[i].percent);
            EXPECT_EQ(expected[i].rawCnt, sorted[i].rawCnt);
            EXPECT_EQ(expected[i].frequency, sorted[i].frequency);
        }
    }
}

TEST(NC_COAWeighing, ClassifierAgainstPartitions) {
    const Weighing cases[] = {
        // No culture from the countries: Ambiguous whatever the classifier says.
        {NC_NONE, 0, 0, COA_NO_CULTURE, {}, "0"},
        {NC_CULTURE, 3, 0, COA_NO_CULTURE, {}, "0"},
        {NC_GROUP, 0, 19, COA_NO_CULTURE, {}, "0"},
        {NC_CULTURES, 0, 0, COA_NO_CULTURE, {}, "0"},
        // No culture from the classifier: a strong top partition, or every
        // partition within 90 % of it.
        {NC_NONE, 0, 0, COA_PARTITION, {{6, 30000}}, "0"},
        {NC_NONE, 0, 0, COA_PARTITION, {{6, 30001}}, "6"},
        {NC_NONE, 0, 0, COA_PARTITION, {{16, 90000}}, "2 12 13 16"},  // Afghani stands for its group
        {NC_NONE, 0, 0, COA_PARTITIONS, {{1, 50000}, {7, 45001}, {8, 45000}}, "1 7"},
        {NC_NONE, 0, 0, COA_PARTITIONS, {{1, 30000}, {7, 29000}}, "0"},
        // One culture k from the classifier, one partition: it must be k.
        {NC_CULTURE, 3, 0, COA_PARTITION, {{3, 30000}}, "0"},
        {NC_CULTURE, 3, 0, COA_PARTITION, {{3, 30001}}, "3"},
        {NC_CULTURE, 3, 0, COA_PARTITION, {{5, 90000}}, "0"},
        // ... several partitions, the second far behind: the first when it is
        // k or strong.
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{4, 50000}, {7, 44999}}, "4"},
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{4, 30000}, {7, 10000}}, "0"},
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{1, 20000}, {7, 10000}}, "1"},
        // ... close behind: one group of them, or all of them.
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{16, 50000}, {2, 46000}, {3, 45500}}, "2x2 3 12 13 16"},
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{16, 50000}, {12, 46000}, {3, 10000}}, "2 12 13 16"},
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{1, 50000}, {7, 46000}}, "1 4 7 8"},
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{6, 50000}, {9, 46000}}, "6 9"},
        {NC_CULTURE, 1, 0, COA_PARTITIONS, {{6, 50000}, {1, 45000}}, "6"},  // 45000 is not above 0.9 x 50000
        // One group from the classifier, one partition: its member, or a
        // strong top.
        {NC_GROUP, 0, 19, COA_PARTITION, {{7, 20000}}, "7"},
        {NC_GROUP, 0, 19, COA_PARTITION, {{3, 50000}}, "3"},
        {NC_GROUP, 0, 19, COA_PARTITION, {{3, 20000}}, "0"},
        {NC_GROUP, 0, 18, COA_PARTITION, {{16, 20000}}, "16"},
        {NC_GROUP, 0, 20, COA_PARTITION, {{17, 20000}}, "17"},
        // ... several: two of the first three in its group give the group.
        {NC_GROUP, 0, 19, COA_PARTITIONS, {{1, 50000}, {3, 20000}, {7, 10000}}, "1 4 7 8"},
        {NC_GROUP, 0, 19, COA_PARTITIONS, {{1, 50000}, {7, 20000}}, "1 4 7 8"},
        {NC_GROUP, 0, 19, COA_PARTITIONS, {{1, 50000}, {3, 46000}, {6, 45500}, {7, 45400}}, "1 3 6 7"},
        {NC_GROUP, 0, 20, COA_PARTITIONS, {{1, 50000}, {7, 46000}}, "1 7"},
        // Several cultures from the classifier: the countries decide.
        {NC_CULTURES, 0, 0, COA_PARTITION, {{8, 30001}}, "8"},
        {NC_CULTURES, 0, 0, COA_PARTITIONS, {{8, 60000}, {1, 54001}}, "1 8"},
        {NC_CULTURES, 0, 0, COA_PARTITIONS, {{8, 60000}, {1, 54000}}, "8"},
    };
    for (const Weighing& w : cases) {
        std::string in = std::to_string(w.ncStatus) + "/" + std::to_string(w.coaStatus) + ":";
        for (const auto& p : w.partitions) in += " " + std::to_string(p.first) + "=" + std::to_string(p.second);
        EXPECT_EQ(w.votes, weigh(w)) << in;
    }
}

// ---------------------------------------------------------------- shares

TEST(NC_COAShares, PopulationOverTotalOfNames) {
    NC_COAImpl impl;
    coa::COATableData t;
    ASSERT_TRUE(withoutStatistics(VA));
    RawSegment s(2, "NAME");
    for (int n : {GB, FR, VA}) s.stats[n].coaCode = n;
    s.stats[GB].rawCnt = 10;
    s.stats[FR].rawCnt = 20;
    s.stats[VA].rawCnt = 5;  // no names there: no share
    s.stats[VA].frequency = 90;
    impl.percentify(s);
    EXPECT_TRUE(s.percentified);
    const double gb = double(t.getPopulation(GB)) * 10 / double(t.getTotalCOACount(GB, 2));
    const double fr = double(t.getPopulation(FR)) * 20 / double(t.getTotalCOACount(FR, 2));
    EXPECT_EQ(static_cast<int>(gb / (gb + fr) * 100000), s.stats[GB].percent);
    EXPECT_EQ(static_cast<int>(fr / (gb + fr) * 100000), s.stats[FR].percent);
    EXPECT_NEAR(100000, s.stats[GB].percent + s.stats[FR].percent, 1);
    EXPECT_EQ(10, s.stats[GB].rawCnt);
    const RawCOAStat& al = s.stats[VA];
    EXPECT_EQ(0, al.rawCnt + al.percent + al.frequency);
    EXPECT_EQ(VA, al.coaCode);

    RawSegment none(1, "NAME");
    impl.percentify(none);
    EXPECT_FALSE(none.percentified);
    RawSegment nowhere(1, "NAME");
    nowhere.stats[VA] = {0, VA, 30, 4, 2.0};
    impl.percentify(nowhere);
    EXPECT_TRUE(nowhere.percentified);
    EXPECT_EQ(0, nowhere.stats[VA].rawCnt);
    EXPECT_EQ(0, nowhere.stats[VA].significance);
}

TEST(NC_COAShares, SignificanceForTheRules) {
    NC_COAImpl impl;
    for (int n : {VA, TM, UZ, YE, QA}) ASSERT_TRUE(withoutStatistics(n)) << n;
    RawSegment s(2, "NAME");
    // Significances n (ln n + 2): shares 0.6248, 0.3458, 0.0193, 0.0061, 0.0040.
    const int counts[][2] = {{VA, 361}, {TM, 214}, {UZ, 18}, {YE, 7}, {QA, 5}};
    for (const auto& c : counts) {
        s.stats[c[0]].coaCode = c[0];
        s.stats[c[0]].rawCnt = c[1];
    }
    impl.signify(s);
    const int expected[][2] = {{VA, 62}, {TM, 34}, {UZ, 1}, {YE, 1}, {QA, 0}};
    for (const auto& e : expected) {
        EXPECT_EQ(e[1], s.stats[e[0]].significance) << e[0];
        EXPECT_EQ(90, s.stats[e[0]].frequency) << e[0];  // empty histograms rank every count 99
    }
    EXPECT_EQ(0, s.stats[GB].significance);
}

// A segment as the segmentation lends it marks only the countries it wrote;
// shares, significances and the sort read only those. Each step gives what
// it gives a segment whose every entry may hold something, entry for entry
// and field for field, and the marks cover every entry left non-zero.
TEST(NC_COAShares, MarkedCountriesReadAsAllOfThem) {
    NC_COAImpl impl;
    struct Stat {
        int country, percent, rawCnt, frequency;
        double significance;
        int coaCode;  // -1: the country's own number
    };
    const struct Case {
        const char* what;
        std::vector<Stat> stats;
    } cases[] = {
        {"no country", {}},
        {"one country", {{GB, 0, 10, 0, 0, -1}}},
        {"countries out of order", {{GD, 0, 3, 0, 0, -1}, {FR, 0, 20, 0, 0, -1}, {GB, 0, 10, 0, 0, -1}}},
        {"a country without names among others", {{GB, 0, 10, 0, 0, -1}, {VA, 0, 5, 0, 0, -1}}},
        {"only countries without names", {{VA, 0, 5, 0, 0, -1}, {TM, 0, 3, 0, 0, -1}, {QA, 0, 7, 0, 0, -1}}},
        {"countries at the edges of the marks",
         {{63, 0, 4, 0, 0, -1},
          {64, 0, 4, 0, 0, -1},
          {127, 0, 9, 0, 0, -1},
          {128, 0, 2, 0, 0, -1},
          {191, 0, 6, 0, 0, -1},
          {192, 0, 6, 0, 0, -1},
          {254, 0, 8, 0, 0, -1}}},
        {"below the first country", {{3, 0, 12, 0, 0, -1}, {GB, 0, 10, 0, 0, -1}}},
        {"only below the first country", {{3, 0, 12, 0, 0, -1}}},
        {"empty entries carrying each other's numbers",
         {{FR, 0, 0, 0, 3.0, GD}, {GD, 0, 0, 0, 2.0, FR}, {GB, 0, 10, 0, 0, -1}}},
        {"shares already given, equal ones by count", {{QA, 300, 5, 10, 0, -1}, {YE, 300, 9, 10, 0, -1}, {UZ, 300, 5, 10, 0, -1}}},
        {"an empty entry keeping its number and significance", {{FR, 0, 0, 0, 3.0, -1}, {GB, 0, 10, 0, 0, -1}}},
        {"an empty entry of country 0 that is not all zero", {{FR, 0, 0, 30, 0, 0}, {GB, 0, 10, 0, 0, -1}}},
        {"an empty entry numbered below 0", {{FR, 0, 0, 0, 0, -4}, {GB, 0, 10, 0, 0, -1}}},
        {"a negative share", {{GB, -5, 2, 10, 0, -1}, {FR, 400, 2, 10, 0, -1}}},
        {"a negative count", {{GB, 0, -1, 10, 0, -1}, {FR, 400, 2, 10, 0, -1}}},
    };
    // The steps in the orders the decision takes them.
    const std::vector<std::function<void(RawSegment&)>> steps[] = {
        {[](RawSegment& s) { NC_COAImpl::sortStats(s); }},
        {[&](RawSegment& s) { impl.percentify(s); }, [](RawSegment& s) { NC_COAImpl::sortStats(s); }},
        {[&](RawSegment& s) { impl.signify(s); }, [&](RawSegment& s) { impl.percentify(s); },
         [](RawSegment& s) { NC_COAImpl::sortStats(s); }},
        {[&](RawSegment& s) { impl.signify(s); }},
    };
    for (const Case& c : cases) {
        for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
            RawSegment marked(2, "NAME");
            marked.written.fill(0);
            for (const Stat& x : c.stats) {
                marked.stats[x.country] = {x.percent, x.coaCode < 0 ? x.country : x.coaCode, x.frequency, x.rawCnt,
                                           x.significance};
                marked.markWritten(x.country);
            }
            RawSegment whole(marked);
            whole.written.fill(~std::uint64_t(0));
            for (const auto& step : steps[k]) step(marked);
            // The whole segment takes the sort of all 255 entries.
            for (size_t i = 0; i < steps[k].size(); ++i) {
                if (i + 1 == steps[k].size() && k < 3)
                    NC_COAImpl::sortStats(whole.stats);
                else
                    steps[k][i](whole);
            }
            EXPECT_EQ(whole.percentified, marked.percentified) << c.what << ", steps " << k;
            for (int n = 0; n < coa::COA_STAT_COUNT; ++n) {
                SCOPED_TRACE(std::string(c.what) + ", steps " + std::to_string(k) + ", entry " + std::to_string(n));
                const RawCOAStat& a = whole.stats[n];
                const RawCOAStat& b = marked.stats[n];
                EXPECT_EQ(a.coaCode, b.coaCode);
                EXPECT_EQ(a.percent, b.percent);
                EXPECT_EQ(a.rawCnt, b.rawCnt);
                EXPECT_EQ(a.frequency, b.frequency);
                EXPECT_EQ(a.significance, b.significance);
                if (!marked.mayHold(n)) {
                    EXPECT_TRUE(b.coaCode == 0 && b.percent == 0 && b.rawCnt == 0 && b.frequency == 0 &&
                                b.significance == 0);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- whole decisions

ImageBuilder decisionBuilder() {
    ImageBuilder b;
    b.add("SMITH", image("CN"), surname(500));  // the dictionary knows better
    b.add("HOOVIN", image("RU"), surname(40));
    b.add("ZHANGWEI", image("CN"), surname(40));
    b.add("ZHANGWEI", image("KR"), given(40));
    b.add("FERNERS", image("DE"), surname(30));
    b.add("FERNERS", image("CN"), given(30));
    b.add("BRANDBERG", image("CN"), surname(30));
    b.add("SCHSON", image("GB"), surname(20));
    // Clipped, still above every count of the country: frequency class 90.
    b.add("QXZQ", image("FR"), surname(100000000));
    b.add("QXZQ", image("GB"), given(100000000));
    b.add("JEAN", image("CN"), given(30));
    b.add("JEAN", image("CN"), surname(30));
    b.add("HOOVER", image("CN"), surname(30));
    b.add("VAN DER BERG", image("DE"), surname(30));
    b.add("VAN", image("DE"), surname(30));
    b.add("DER BERG", image("CN"), surname(30));
    return b;
}

class NC_COATest : public ::testing::Test {
protected:
    // The image of the cases' own names: in a fresh process, where the
    // switch is read at the first reader.
    void SetUp() override {
        if (!testsupport::ranInAFreshProcess()) useImage(files, decisionBuilder());
    }
    scratch::Files files{"nc_coa_", ".kdx"};
};

std::string decided(const NC_COA& d, const char* surname, const char* given) {
    Decision one;
    one.givenName = one.surname = one.wholeName = 99;
    d.decide(surname, given, one);
    DecisionVector lists;
    lists.givenName = lists.surname = lists.wholeName = {99};
    d.decide(surname, given, lists);
    return std::to_string(one.givenName) + " " + std::to_string(one.surname) + " " + std::to_string(one.wholeName) +
           " | " + list(lists.givenName) + " / " + list(lists.surname) + " / " + list(lists.wholeName);
}

TEST_F(NC_COATest, SourcesOfEachPhrase) {
    IN_A_FRESH_PROCESS();
    // What the classifier says of the fixture's names, from their letters.
    ASSERT_EQ("1: 1", verdict("SMITH", 2));     // a dictionary hit: certain
    ASSERT_EQ("0:", verdict("HOOVIN", 2));      // no culture clear enough: nothing marked
    ASSERT_EQ("1: 3", verdict("ZHANGWEI", 2));  // the letters only
    ASSERT_EQ("1: 3", verdict("ZHANGWEI", 1));
    ASSERT_EQ("2: 19", verdict("FERNERS", 2));
    ASSERT_EQ("5: 1 8", verdict("FERNERS", 1));
    ASSERT_EQ("2: 19", verdict("BRANDBERG", 2));
    ASSERT_EQ("5: 1 8", verdict("SCHSON", 2));
    ASSERT_EQ("0:", verdict("QXZQ", 2));
    ASSERT_EQ("0:", verdict("QXZQ", 1));
    ASSERT_EQ("0:", verdict("QXZQX", 2));
    ASSERT_EQ("1: 3", verdict("ZHANGWEIX", 2));

    NC_COA d;
    struct Case {
        const char* surname;
        const char* given;
        const char* decision;  // given, surname, whole | their lists
    } cases[] = {
        {"Smith", "", "0 1 1 | 0 / 1 / 1"},      // the dictionary, whatever the countries
        {"Hoovin", "", "0 6 6 | 0 / 6 / 6"},     // no verdict: the countries (Russia)
        {"Zhangwei", "", "0 3 3 | 0 / 3 / 3"},   // China agrees
        {"", "Zhangwei", "0 0 0 | 0 / 0 / 0"},   // Korea does not
        {"Ferners", "", "0 8 8 | 0 / 8 / 8"},    // Germany, within the group
        {"", "Ferners", "3 0 3 | 3 / 0 / 3"},    // several cultures: the countries choose (China)
        {"Brandberg", "", "0 3 3 | 0 / 3 / 3"},  // the European group against China alone
        {"Schson", "", "0 1 1 | 0 / 1 / 1"},     // several: the countries choose
        {"Qxzq", "", "0 7 7 | 0 / 7 / 7"},
        {"Qxzqx", "", "0 0 0 | 0 / 0 / 0"},           // nothing anywhere
        {"Zhangwei", "Qxzq", "1 3 0 | 1 / 3 / 1 3"},  // two groups: no one culture for the whole name
        {"Smith", "Ferners", "3 1 0 | 3 / 1 / 1 3"},
        {"Zhangweix", "", "0 3 3 | 0 / 3 / 3"},  // unknown to the name data: the classifier
    };
    for (const Case& c : cases) EXPECT_EQ(c.decision, decided(d, c.surname, c.given)) << c.surname << "," << c.given;
}

TEST_F(NC_COATest, ClassifierStatus) {
    IN_A_FRESH_PROCESS();
    NC_COAImpl impl;
    const classifier::Classifier* c = classifier::Classifier::instance();
    classifier::Results* results = c->allocate();
    struct Case {
        const char* text;
        NameFieldType field;
        int status;
        const char* votes;
    } cases[] = {
        {"SMITH", 2, NC_CERTAIN, "1"},     {"HOOVIN", 2, NC_NONE, "0"},  // the classifier finds no culture clear enough
        {"QXZQ", 2, NC_NONE, "0"},         {"ZHANGWEI", 2, NC_CULTURE, "3"}, {"FERNERS", 2, NC_GROUP, "1 4 7 8"},
        {"SCHSON", 2, NC_CULTURES, "1 8"}, {"KIM", 2, NC_CERTAIN, "5 17"},  // several cultures, each a dictionary hit
    };
    for (const Case& k : cases) {
        CultureRollup rollup;
        EXPECT_EQ(k.status, impl.getNCStatus(RawSegment(k.field, k.text), results, rollup)) << k.text;
        EXPECT_EQ(k.votes, votes(rollup)) << k.text;
    }
    c->release(results);
}

TEST_F(NC_COATest, BuiltInNamesNullsAndInitials) {
    IN_A_FRESH_PROCESS();
    NC_COA d;
    // JEAN is Anglo and French, HOOVER Anglo, whatever the statistics (China)
    // and the classifier (French for JEAN) say.
    EXPECT_EQ("19 1 1 | 1 7 / 1 / 1", decided(d, "Hoover", "Jean"));  // Anglo is shared
    EXPECT_EQ("0 19 19 | 0 / 1 7 / 1 7", decided(d, "Jean", ""));
    EXPECT_EQ("0 0 0 | 0 / 0 / 0", decided(d, nullptr, nullptr));
    EXPECT_EQ("0 0 0 | 0 / 0 / 0", decided(d, "", ""));
    EXPECT_EQ("0 1 1 | 0 / 1 / 1", decided(d, "Hoover", nullptr));
    EXPECT_EQ("19 0 19 | 1 7 / 0 / 1 7", decided(d, nullptr, "Jean"));
    // Initials say nothing.
    EXPECT_EQ("0 1 1 | 0 / 1 / 1", decided(d, "Hoover", "J. K."));
    EXPECT_EQ("0 1 1 | 0 / 1 / 1", decided(d, "Mr. Hoover", "Dr"));

    Decision strings;
    d.decide(std::string("Zhangwei"), std::string("Jean"), strings);
    EXPECT_EQ(19, strings.givenName);
    EXPECT_EQ(3, strings.surname);
    EXPECT_EQ(0, strings.wholeName);
    EXPECT_EQ("5.0.0.1-KQ-VRX-uPak005", NC_COA::version());
    EXPECT_EQ(versionText(), NC_COA::version());
}

TEST_F(NC_COATest, OverridesSplitTheField) {
    IN_A_FRESH_PROCESS();
    NC_COAImpl impl;
    auto segments = [&](const char* text) {
        std::vector<RawSegment> out;
        impl.parseField(text, out, 2);
        std::string s;
        for (const RawSegment& r : out) {
            s += (s.empty() ? "" : " | ") + r.text;
            if (r.overrides.value()) s += "=" + std::to_string(r.overrides.value());
            bool counts = false;
            for (const RawCOAStat& st : r.stats) counts = counts || st.rawCnt > 0;
            if (counts) s += "+";
        }
        return s;
    };
    EXPECT_EQ("VAN DER BERG+", segments("van der Berg"));
    impl.setOverride("Der Berg", 2, CultureSet(1LL << 41));
    impl.setOverride("  mr. Qxzq  ", 2, CultureSet(1LL << 42));
    impl.setOverride("Hoover", 1, CultureSet(1LL << 43));  // a given name only
    EXPECT_EQ("VAN+ | DER BERG=2199023255552", segments("van der Berg"));
    EXPECT_EQ("SMITH+ | QXZQ=4398046511104 | VAN+ | DER BERG=2199023255552 | HOOVER+",
              segments("Smith Qxzq van der Berg Hoover"));
    EXPECT_EQ("HOOVER+ | VAN+ | ZZZ", segments("Hoover Van Zzz"));
    EXPECT_EQ("", segments("Dr."));

    std::vector<ParseInfo> pieces;
    impl.parseOverrides("A DER BERG DER BERG B", pieces, 2);
    std::string p;
    for (const ParseInfo& i : pieces) p += "[" + i.text + (i.overrides.value() ? "*" : "") + "]";
    EXPECT_EQ("[A][DER BERG*][DER BERG*][B]", p);

    Decision one;
    impl.decide("van der Berg", "Hoover", one);
    EXPECT_EQ(43, one.givenName);
    EXPECT_EQ(0, one.surname);  // VAN German and Vietnamese by the dictionary, DER BERG Custom1
    DecisionVector lists;
    impl.decide("van der Berg", "Hoover", lists);
    EXPECT_EQ("43", list(lists.givenName));
    EXPECT_EQ("8 17 41", list(lists.surname));
    EXPECT_EQ("8 17 41 43", list(lists.wholeName));
    impl.decide("Hoover", "", one);
    EXPECT_EQ(1, one.surname) << "a given-name override is no surname override";
    EXPECT_EQ(STANDARD | (1LL << 41) | (1LL << 42) | (1LL << 43), impl.getDefinedCultures().value());
}

TEST_F(NC_COATest, RulesComeBeforeTheClassifier) {
    IN_A_FRESH_PROCESS();
    NC_COA d;
    // A surname found only in GB, and only there: 100 percent, class 90.
    d.setRule({"GB"}, CultureSet(1LL << 44), 1, 50, 50, -1);
    EXPECT_EQ("44 7 0 | 44 / 7 / 7 44", decided(d, "Qxzq", "Qxzq"));
    d.setRule({"FR", "DE"}, CultureSet(1LL << 45), 2, 90, 90, 0);
    EXPECT_EQ("44 45 0 | 44 / 45 / 44 45", decided(d, "Qxzq", "Qxzq"));
    // Where no rule fires the other sources decide as before: SMITH in China
    // fires nothing, and the dictionary still knows it.
    EXPECT_EQ("0 1 1 | 0 / 1 / 1", decided(d, "Smith", ""));
    d.setRule({"CN"}, CultureSet(1LL << 46), 2, 100, 10, -1);
    EXPECT_EQ("0 46 46 | 0 / 46 / 46", decided(d, "Smith", ""));
    EXPECT_EQ(STANDARD | (7LL << 44), d.getDefinedCultures().value());
}

TEST_F(NC_COATest, RefusedEntriesChangeNothing) {
    IN_A_FRESH_PROCESS();
    NC_COA d;
    EXPECT_EQ(STANDARD, d.getDefinedCultures().value());
    const CultureSet custom1(1LL << 41);
    struct Case {
        std::function<void()> call;
        const char* error;
    } cases[] = {
        {[&] { d.setOverride("Qxzq", 3, custom1); }, "QLMN067E 3:Invalid NameFieldType value."},
        {[&] { d.setRule({"XX"}, custom1, 2, 50, 50, -1); }, "QLMA067E XX"},
        {[&] {
             d.setRule({"GB", "gb"}, custom1, 2, 50, 50, -1);
         },
         "QLMA067E gb"},
        {[&] { d.setRule({"FR"}, custom1, 2, 0, 50, -1); }, "QLMN067E 0:Invalid significance value."},
        {[&] { d.setRule({"FR"}, custom1, 2, 50, 50, 10001); }, "QLMN067E 10001:Invalid marginalPercent value."},
        {[&] { d.setRule({"FR"}, custom1, 3, 50, 50, -1); }, "QLMN067E 3:Invalid rule NameFieldType."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, errorText(c.call));
        EXPECT_EQ(STANDARD, d.getDefinedCultures().value()) << c.error;
    }
    // None of them was stored.
    EXPECT_EQ("0 7 7 | 0 / 7 / 7", decided(d, "Qxzq", ""));

    d.setOverride("Qxzq", 2, custom1);
    EXPECT_EQ(STANDARD | custom1, d.getDefinedCultures().value());
    EXPECT_EQ("0 41 41 | 0 / 41 / 41", decided(d, "Qxzq", ""));
}

}  // namespace
