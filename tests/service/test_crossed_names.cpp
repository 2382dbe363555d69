// Persons whose words stand in the other field, through the public Scoring
// class over the sample configuration: surname first against given name
// first, and names of one word, in compare and in search.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::compared;
using svcfix::narrow;
using svcfix::sampleService;

}  // namespace

TEST(CrossedNames, PairsScoreInTheirBands) {
    struct Case {
        const wchar_t *a, *b;
        int least, most;
        bool crossed;
    };
    const std::vector<Case> cases{
        // Straight pairs.
        {L"John Smith", L"Jon Smith", 95, 100, false},
        {L"Maria Gonzalez", L"GONZALEZ, Maria", 100, 100, false},
        // The same words in the other fields: one listed person written two
        // ways.
        {L"WANNASIRIKUL, Khem", L"KHEM, Wannasirikul", 85, 95, true},
        {L"Khem Wannasirikul", L"Wannasirikul Khem", 85, 95, true},
        {L"Chinedu Okonkwo", L"OKONKWO Chinedu", 85, 95, true},
        // One word against both fields of the other name, or against one
        // word read in the other field.
        {L"Okonkwo", L"Chinedu Okonkwo", 75, 90, false},
        {L"Levi", L"Levy", 60, 79, true},
        // Other persons stay apart.
        {L"John Smith", L"Smith Jones", 0, 49, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.a) + " / " + narrow(c.b));
        const CompareData d = compared(c.a, c.b, true);
        EXPECT_GE(d.nameScore, c.least);
        EXPECT_LE(d.nameScore, c.most);
        const std::string log = narrow(d.log);
        EXPECT_EQ(log.find("using_crossed_fields") != std::string::npos, c.crossed) << log;
    }
}

TEST(CrossedNames, TheFactorIsAnOverrideOfEachField) {
    Scoring& s = sampleService();
    const Name a = s.createName(PERSONALSET, L"Khem Wannasirikul"), b = s.createName(PERSONALSET, L"Wannasirikul Khem");
    struct Case {
        const wchar_t *gnKey, *gnValue, *snKey, *snValue;
        int score;
    };
    const std::vector<Case> cases{
        {L"CROSS_FACTOR", L"0.8", L"crossFactor", L"0.8", 80},
        {L"CROSS_FACTOR_ADJ", L"0.6", L"CROSS_FACTOR_ADJ", L"0.6", 54},
        // Under a field threshold (0.4899) no crossed reading counts.
        {L"CROSS_FACTOR_ADJ", L"0.5", L"CROSS_FACTOR_ADJ", L"0.5", 0},
        // Given name at 1, surname at 0.5: the weighted mean of the two.
        {L"CROSS_FACTOR", L"1", L"CROSS_FACTOR", L"0.5", 72},
        // No crossed reading reaches the field thresholds at 0.
        {L"CROSS_FACTOR", L"0", L"CROSS_FACTOR", L"0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.gnKey) + "=" + narrow(c.gnValue));
        CompParmsOverrides o;
        o.gnOverrides[c.gnKey] = c.gnValue;
        o.snOverrides[c.snKey] = c.snValue;
        // The crossed reading alone: the aligned one would pair the same
        // words whatever their fields.
        o.gnOverrides[L"ALIGNED_FACTOR"] = o.snOverrides[L"ALIGNED_FACTOR"] = L"0";
        CompareData d;
        s.compare(a, b, o, false, d);
        EXPECT_EQ(d.nameScore, c.score);
    }
    // A value out of range is refused as every factor is.
    CompParmsOverrides bad;
    bad.snOverrides[L"CROSS_FACTOR"] = L"1.5";
    CompareData d;
    EXPECT_THROW(s.compare(a, b, bad, false, d), PxException);
}

TEST(CrossedNames, SearchFindsAnEntryStoredTheOtherWayRoundOnce) {
    Scoring& s = sampleService();
    s.addName(L"sample", s.createName(L"WANNASIRIKUL", L"KHEM", -1, -1), L"X49", false);
    struct Case {
        const wchar_t* text;
        int least;
        // Known limit: the search reads a query the other way round for every
        // entry whose culture decision differs from the query's, since the
        // list keeps no record of how an entry's text was laid out; compare
        // sees both layouts (here both given names first) and leaves the
        // pair to the crossed reading (90), while the search finds it at 100.
        bool scoredAsCompare;
    };
    const std::vector<Case> cases{
        {L"Khem Wannasirikul", 100, true},
        {L"Wannasirikul Khem", 85, false},
        {L"WANNASIRIKUL, Khem", 100, true},
        {L"KHEM, Wannasirikul", 85, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        SearchResults found;
        s.search(-1, s.createName(PERSONALSET, c.text), {L"sample"}, L"", UNKNOWNSET, 10, -1, found);
        const auto [hits, score] = svcfix::hitsOf(found, L"X49");
        EXPECT_EQ(hits, 1);
        EXPECT_GE(score, c.least);
        // The search scores as compare does.
        CompareData d;
        s.compare(s.createName(PERSONALSET, c.text), s.createName(L"WANNASIRIKUL", L"KHEM", -1, -1), L"", false, d);
        if (c.scoredAsCompare)
            EXPECT_EQ(score, d.nameScore);
        else
            EXPECT_GT(score, d.nameScore);
    }
    s.deleteName(L"sample", L"X49");
}
