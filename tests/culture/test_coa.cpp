// Countries of association: cleaning, segmentation over the name data, the
// folding of the name data's own country numbers, and the statistics of a
// phrase.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "coa_fixture.h"
#include "culture/COA.h"
#include "culture/COAImpl.h"
#include "culture/COATableData.h"
#include "runtime/version.h"
#include "support/scratch_files.h"

using namespace onomix;
using namespace onomix::coa;
using namespace coafixture;

namespace {

// Countries the corpus has no names for: their statistics are worked out by
// hand below (mean 0, deviation 1, every count ranks 99).
const int VA = 58, TM = 68, UZ = 70, YE = 118, QA = 120;

ImageBuilder namesBuilder() {
    ImageBuilder b;
    b.add("DE LA CRUZ", image("ES"), surname(50));
    b.add("DE", image("ES"), surname(10));
    b.add("CRUZ", image("ES"), surname(5));
    b.add("SMITH", image("GB"), surname(1200));
    b.add("SMITH", image("US"), surname(5000));
    b.add("MARY", image("GB"), given(100));
    b.add("MARY ANN", image("GB"), given(30));
    b.add("ANN", image("GB"), given(80));
    b.add("A", image("FR"), surname(2));
    b.add("A B C", image("FR"), surname(3));  // "A B" itself carries no data
    b.add("ONLYUS", image("US"), surname(10));
    // Significances n (ln n + 2): shares 0.6248, 0.3458, 0.0193, 0.0061, 0.0040.
    b.add("SHARE", VA, surname(361));
    b.add("SHARE", TM, surname(214));
    b.add("SHARE", UZ, surname(18));
    b.add("SHARE", YE, surname(7));
    b.add("SHARE", QA, surname(5));
    // The name data number Korea 117 (116 is North Korea there), keep the
    // Soviet Union and Czechoslovakia, and have the United States.
    b.add("KIM", image("KR"), surname(300));
    b.add("KIM", image("KP"), surname(5));
    b.add("IVANOVA", image("SU"), surname(40));
    b.add("IVANOVA", image("RU"), surname(10));
    b.add("NOVAK", image("CS"), surname(12));
    return b;
}

std::string describe(const std::vector<Segment>& segments) {
    std::string out;
    for (const Segment& s : segments) {
        if (!out.empty()) out += " | ";
        out += std::to_string(s.field) + ":" + s.text + (s.elements.empty() ? "" : "+");
    }
    return out;
}

std::string describe(const std::vector<Element>& elements) {
    std::string out;
    for (const Element& e : elements) {
        if (!out.empty()) out += " ";
        out += std::string(e.code) + "/" + std::to_string(e.percent) + "/" + std::to_string(e.frequency) + "/" +
               std::to_string(e.confidence);
    }
    return out;
}

class COATest : public ::testing::Test {
protected:
    // The image of the cases' own names: in a fresh process, where the
    // switch is read at the first reader.
    void SetUp() override {
        if (testsupport::ranInAFreshProcess()) return;
        for (int n : {VA, TM, UZ, YE, QA}) ASSERT_TRUE(withoutStatistics(n)) << n;
        useImage(files, namesBuilder());
    }
    scratch::Files files{"coa_", ".kdx"};
};

TEST(COACleaning, Examples) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Mr. John O'Neil", "JOHN ONEIL"},
        {"  dr  ", ""},
        {"Jean-Pierre", "JEAN PIERRE"},
        {"John 3rd", "JOHN RD"},
        {"Miss  Mary-Ann", "MARY ANN"},
        {"MRSMITH", "MRSMITH"},
        {"mr mrs smith jr", "SMITH"},
        {"Smith, Dr", "SMITH"},
        {"Mlle Anne MME", "ANNE"},
        {"sm~ith\t\n jones", "SMITH JONES"},
        {"", ""},
        {"...", ""},
        // Callers pass Latin ASCII: a byte of a multi-byte character breaks
        // the word like any other non-letter.
        {"M\xC3\x9CLLER", "M LLER"},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        COAImpl::cleanString(c.in, out);
        EXPECT_EQ(c.out, out) << c.in;
    }
}

TEST_F(COATest, LongestKnownPhraseFromTheLeft) {
    IN_A_FRESH_PROCESS();
    COA coa;
    struct Case {
        const char* surname;
        const char* given;
        const char* segments;
        bool found;
    } cases[] = {
        {"de la Cruz", "", "2:DE LA CRUZ+", true},
        {"Smith de la Cruz", "", "2:SMITH+ | 2:DE LA CRUZ+", true},
        {"de Cruz", "", "2:DE+ | 2:CRUZ+", true},
        // The walk goes on past a phrase without data of its own.
        {"a b c", "", "2:A B C+", true},
        {"a b x", "", "2:A+ | 2:B | 2:X", true},
        // A phrase counts only where it has counts in the field.
        {"Mary Ann", "", "2:MARY | 2:ANN", false},
        {"", "Mary Ann", "1:MARY ANN+", true},
        {"", "Ann Mary", "1:ANN+ | 1:MARY+", true},
        {"Zzz Yyy", "Dr", "2:ZZZ | 2:YYY", false},
    };
    for (const Case& c : cases) {
        std::vector<Segment> surnames, givenNames;
        EXPECT_EQ(c.found, coa.getCountryData(c.surname, c.given, surnames, givenNames, -1)) << c.surname;
        std::vector<Segment> all = surnames;
        all.insert(all.end(), givenNames.begin(), givenNames.end());
        EXPECT_EQ(c.segments, describe(all)) << c.surname << "," << c.given;
    }
}

TEST_F(COATest, SharesFrequencyAndOrder) {
    IN_A_FRESH_PROCESS();
    COA coa;
    std::vector<Segment> surnames, givenNames;
    ASSERT_TRUE(coa.getCountryData("Share", "", surnames, givenNames, -1));
    ASSERT_EQ(1u, surnames.size());
    // 0.6248 -> 62, 0.3458 -> 34, 0.0193 -> 1, 0.0061 + 0.005 -> 1, and
    // 0.0040 + 0.005 stays below one percent. Empty histograms rank every
    // count 99 (class 90); countries without names have confidence 0. UZ
    // and YE tie on everything but the code.
    EXPECT_EQ("VA/62/90/0 TM/34/90/0 UZ/1/90/0 YE/1/90/0", describe(surnames[0].elements));
    EXPECT_TRUE(givenNames.empty());

    struct Cut {
        int maxElements;
        const char* elements;
    } cuts[] = {{0, ""}, {2, "VA/62/90/0 TM/34/90/0"}, {4, "VA/62/90/0 TM/34/90/0 UZ/1/90/0 YE/1/90/0"}};
    for (const Cut& cut : cuts) {
        ASSERT_TRUE(coa.getCountryData("Share", "", surnames, givenNames, cut.maxElements));
        EXPECT_EQ(cut.elements, describe(surnames[0].elements)) << cut.maxElements;
    }
}

TEST_F(COATest, TheNameDataNumbersAreFoldedIntoTheTables) {
    IN_A_FRESH_PROCESS();
    COAImpl impl;
    std::vector<RawSegment> surnames, givenNames;
    ASSERT_TRUE(impl.getRawCountryData("Kim Ivanova Novak Smith Onlyus", "", surnames, givenNames, -1));
    ASSERT_EQ(5u, surnames.size());
    auto counts = [](const RawSegment& s) {
        std::string out;
        for (int n = 0; n < COA_STAT_COUNT; ++n) {
            const RawCOAStat& st = s.stats[n];
            if (st.rawCnt == 0 && st.coaCode == 0) continue;
            EXPECT_EQ(n, st.coaCode);
            EXPECT_EQ(0, st.percent);
            EXPECT_EQ(0, st.frequency);
            EXPECT_EQ(0, st.significance);
            out += (out.empty() ? "" : " ") + std::to_string(n) + "=" + std::to_string(st.rawCnt);
        }
        return out;
    };
    EXPECT_EQ("116=305", counts(surnames[0]));  // Korea with North Korea's records of the name data
    EXPECT_EQ("66=50", counts(surnames[1]));    // the Soviet Union's into Russia
    EXPECT_EQ("52=12", counts(surnames[2]));    // Czechoslovakia's into the Czech Republic
    EXPECT_EQ("75=1200", counts(surnames[3]));  // the United States dropped
    EXPECT_EQ("", counts(surnames[4]));         // found, but only there
    for (const RawSegment& s : surnames) {
        EXPECT_EQ(2, s.field);
        EXPECT_FALSE(s.percentified);
        EXPECT_EQ(0, s.overrides.value());
    }

    COA coa;
    std::vector<Segment> cooked, none;
    ASSERT_TRUE(coa.getCountryData("Kim Ivanova Novak Smith Onlyus", "", cooked, none, -1));
    ASSERT_EQ("2:KIM+ | 2:IVANOVA+ | 2:NOVAK+ | 2:SMITH+ | 2:ONLYUS", describe(cooked));
    EXPECT_STREQ("KR", cooked[0].elements.at(0).code);
    EXPECT_STREQ("RU", cooked[1].elements.at(0).code);
    EXPECT_STREQ("CZ", cooked[2].elements.at(0).code);
    EXPECT_STREQ("GB", cooked[3].elements.at(0).code);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(1u, cooked[i].elements.size()) << i;
        EXPECT_EQ(100, cooked[i].elements[0].percent) << i;
    }
}

TEST_F(COATest, NullAndEmptyTexts) {
    IN_A_FRESH_PROCESS();
    COA coa;
    std::vector<Segment> surnames(1), givenNames(2);
    EXPECT_FALSE(coa.getCountryData(nullptr, nullptr, surnames, givenNames, -1));
    EXPECT_EQ(1u, surnames.size());
    EXPECT_EQ(2u, givenNames.size());

    EXPECT_TRUE(coa.getCountryData(nullptr, "Mary", surnames, givenNames, -1));
    EXPECT_EQ("", describe(surnames));
    EXPECT_EQ("1:MARY+", describe(givenNames));
    EXPECT_TRUE(coa.getCountryData("Smith", nullptr, surnames, givenNames, -1));
    EXPECT_EQ("2:SMITH+", describe(surnames));
    EXPECT_EQ("", describe(givenNames));

    EXPECT_FALSE(coa.getCountryData(std::string(), std::string(), surnames, givenNames, -1));
    EXPECT_TRUE(surnames.empty());
    EXPECT_TRUE(givenNames.empty());
    EXPECT_EQ(versionText(), COA::version());
    EXPECT_EQ("5.0.0.1-KQ-VRX-uPak005", COA::version());
}

TEST_F(COATest, RawDataIsAppended) {
    IN_A_FRESH_PROCESS();
    COAImpl impl;
    std::vector<RawSegment> surnames(1), givenNames;
    surnames[0].text = "EARLIER";
    EXPECT_TRUE(impl.getRawCountryData("Smith Zzz", "Mary", surnames, givenNames, -1));
    EXPECT_TRUE(impl.getRawCountryData("", "Qqq", surnames, givenNames, -1) == false);
    ASSERT_EQ(3u, surnames.size());
    EXPECT_EQ("EARLIER", surnames[0].text);
    EXPECT_EQ("SMITH", surnames[1].text);
    EXPECT_EQ(1200, surnames[1].stats[75].rawCnt);
    EXPECT_EQ("ZZZ", surnames[2].text);
    ASSERT_EQ(2u, givenNames.size());
    EXPECT_EQ("MARY", givenNames[0].text);
    EXPECT_EQ(1, givenNames[0].field);
    EXPECT_EQ(100, givenNames[0].stats[75].rawCnt);
    EXPECT_EQ("QQQ", givenNames[1].text);
    for (const RawSegment* s : {&surnames[2], &givenNames[1]}) {
        for (const RawCOAStat& st : s->stats) EXPECT_EQ(0, st.rawCnt + st.coaCode);
    }
}

TEST(COALookupCallback, KeepsTheCountOfItsField) {
    COALookupCallback c;
    c.setFieldMode(1);
    c.reset();
    c.content(75, 9, 1, 2, 3);
    c.content(255, 0, 7, 0, 0);  // outside the statistics
    c.content(-1, 0, 7, 0, 0);
    EXPECT_EQ(6, c.stats[75].rawCnt);
    EXPECT_TRUE(c.hasGiven);
    EXPECT_FALSE(c.hasSurname);

    c.setFieldMode(2);
    c.reset();
    EXPECT_EQ(0, c.stats[75].rawCnt);
    EXPECT_FALSE(c.hasGiven);
    c.content(75, 0, 4, 0, 0);
    EXPECT_FALSE(c.hasSurname);
    c.content(76, 9, 0, 0, 0);
    EXPECT_EQ(0, c.stats[75].rawCnt);
    EXPECT_EQ(9, c.stats[76].rawCnt);
    EXPECT_TRUE(c.hasSurname);
    EXPECT_FALSE(c.hasGiven);
}

// The folded countries are counted too: the next phrase starts clear of
// them, and the raw statistics carry them.
TEST(COALookupCallback, ResetClearsWhatTheFoldingCounted) {
    struct Case {
        int inData, folded;
    } cases[] = {{117, 116}, {50, 66}, {25, 52}};
    for (const Case& c : cases) {
        COALookupCallback cb;
        cb.setFieldMode(2);
        cb.reset();
        cb.content(c.inData, 7, 0, 0, 0);
        cb.combineCOARecs();
        EXPECT_EQ(7, cb.stats[c.folded].rawCnt) << c.inData;
        RawSegment raw(2, "NAME");
        cb.getNCCOAStats(raw, -1);
        EXPECT_EQ(7, raw.stats[c.folded].rawCnt) << c.inData;
        EXPECT_EQ(c.folded, raw.stats[c.folded].coaCode) << c.inData;
        EXPECT_EQ(0, raw.stats[c.inData].rawCnt) << c.inData;
        cb.reset();
        for (const RawCOAStat& st : cb.stats) EXPECT_EQ(0, st.rawCnt + st.coaCode) << c.inData;
        cb.content(75, 3, 0, 0, 0);
        RawSegment next(2, "NEXT");
        cb.getNCCOAStats(next, -1);
        EXPECT_EQ(0, next.stats[c.folded].rawCnt) << c.inData;
        EXPECT_EQ(3, next.stats[75].rawCnt) << c.inData;
    }
}

// With 98 values 1 to 98 a count c has 98 - c values above it: rank c + 1.
TEST(COALookupCallback, FrequencyClassOfTheRank) {
    std::vector<std::uint64_t> values;
    for (std::uint64_t v = 1; v <= 98; ++v) values.push_back(v);
    std::vector<CountryRanking> countries(COUNTRY_COUNT);
    countries[VA].surname = {1000, values.size(), values.data()};
    const RankingsStaticData block{COUNTRY_COUNT, countries.data()};

    struct Case {
        int rank;
        int frequency;
    } cases[] = {{2, 10}, {20, 10}, {21, 30}, {40, 30}, {41, 50}, {60, 50}, {61, 70}, {80, 70}, {81, 90}, {99, 90}};
    for (const Case& c : cases) {
        COALookupCallback cb;
        cb.tables = COATableData(block);
        cb.setFieldMode(2);
        cb.stats[VA].rawCnt = c.rank - 1;
        cb.stats[5].rawCnt = 3;  // never a country of the name data
        ASSERT_EQ(c.rank, cb.tables.getRank(VA, 2, static_cast<unsigned long>(cb.stats[VA].rawCnt)));
        cb.fillFreqInfo();
        EXPECT_EQ(c.frequency, cb.stats[VA].frequency) << c.rank;
        EXPECT_EQ(0, cb.stats[5].frequency);
    }
}

// A count far below a country's usual counts (z at most -1) weighs |1/z|, a
// count near the mean z + 2.
TEST(COALookupCallback, SignificanceOfRareCounts) {
    COALookupCallback cb;
    cb.setFieldMode(2);
    const short korea = 116;
    const double avg = cb.tables.getAvg(korea, 2), dev = cb.tables.getStdDev(korea, 2);
    ASSERT_GT(avg, dev);  // a count of 1 lies more than one deviation below
    cb.stats[korea].rawCnt = 1;
    cb.stats[VA].rawCnt = 1;  // z = 0: weight 2
    std::vector<Element> out;
    cb.fillCOAStats(out, -1);
    const double rare = std::fabs(dev / (0 - avg));
    EXPECT_DOUBLE_EQ(rare, cb.stats[korea].significance);
    EXPECT_DOUBLE_EQ(2, cb.stats[VA].significance);
    ASSERT_EQ(2u, out.size());
    EXPECT_STREQ("VA", out[0].code);
    EXPECT_EQ(static_cast<int>(2 / (2 + rare) * 100), out[0].percent);
    EXPECT_STREQ("KR", out[1].code);
    EXPECT_EQ(static_cast<int>(rare / (2 + rare) * 100), out[1].percent);
    EXPECT_EQ(cb.tables.getConfidence(korea, 2), out[1].confidence);
}

}  // namespace
