// The crossed reading of a person pair: the query's given name and surname
// exchanged, each field score times its record's crossFactor, kept only where
// it beats the straight reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/PackedName.h"
#include "engine/PnScorer.h"
#include "pn_scorer_fixture.h"

using namespace onomix::questor;

namespace {

class CrossedReading : public pntest::PnScorerFixture {
protected:
    bool logged(const std::string& key) const { return entry(key) != nullptr; }
};

std::string bytes(const PackedName& p) { return std::string(reinterpret_cast<const char*>(p.store()), p.size()); }

}  // namespace

TEST_F(CrossedReading, PackCrossedExchangesTheFieldsAndKeepsTheText) {
    const PackedName straight = pack("JOHN PAUL", "SMITH", 7, 1);
    PackedName crossed;
    crossed.packCrossed(straight);
    ASSERT_FALSE(crossed.empty());
    EXPECT_EQ(crossed.nameText(), straight.nameText());
    EXPECT_EQ(crossed.fieldText(1), "SMITH");
    EXPECT_EQ(crossed.fieldText(2), "JOHN PAUL");
    EXPECT_EQ(crossed.fieldText(3), straight.fieldText(3));
    EXPECT_EQ(crossed.numTokens(1), straight.numTokens(2));
    EXPECT_EQ(crossed.numTokens(2), straight.numTokens(1));
    EXPECT_EQ(crossed.tokenText(2, 1), "PAUL");
    EXPECT_EQ(crossed.tokenText(1, 0), "SMITH");
    EXPECT_EQ(crossed.fieldByte(1, PackedName::fieldCulture), 1u);
    EXPECT_EQ(crossed.fieldByte(2, PackedName::fieldCulture), 7u);
    // A record the checks of outside bytes take, and crossed back it is the
    // original byte for byte.
    size_t size = 0;
    EXPECT_EQ(PackedName::check(crossed.store(), crossed.size(), &size), nullptr);
    EXPECT_EQ(size, crossed.size());
    PackedName back;
    back.packCrossed(crossed);
    EXPECT_EQ(bytes(back), bytes(straight));
    // An empty record crosses to an empty one, also over an owned store.
    back.packCrossed(PackedName());
    EXPECT_TRUE(back.empty());
}

TEST_F(CrossedReading, PairsScoreTheBetterReading) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        bool crossed;
        double nm, gnScore, snScore;  // nm < 0: only compared with the straight reading
    };
    const std::vector<Case> cases{
        // Straight pairs keep their score.
        {"JOHN", "SMITH", "JOHN", "SMITH", false, 1.0, 1.0, 1.0},
        // Words exchanged: the crossed reading is an exact match times the
        // factor of each field.
        {"KHEM", "WANNASIRIKUL", "WANNASIRIKUL", "KHEM", true, 0.9, 0.9, 0.9},
        {"GONZALEZ PEREZ", "MARIA", "MARIA", "GONZALEZ PEREZ", true, 0.9, 0.9, 0.9},
        // One-word names meet the other field: both lack the other field,
        // which scores 1 (none against none) times the factor.
        {"", "PETROV", "PETROV", "", true, 0.9, 0.9, 0.9},
        {"OKONKWO", "", "", "OKONKWO", true, 0.9, 0.9, 0.9},
        // Unrelated names: no reading reaches its field thresholds crossed.
        {"JOHN", "SMITH", "MARY", "JONES", false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        log.clear();
        log.enable();
        const ScoreInfo got = score(q, d);
        log.disable();
        EXPECT_EQ(logged(WhyCrossedFieldsId), c.crossed);
        // The same pair with crossing off: the straight reading alone.
        gn.crossFactor = sn.crossFactor = 0.0;
        const ScoreInfo straight = score(q, d);
        gn.crossFactor = sn.crossFactor = 0.9;
        if (c.crossed) {
            EXPECT_DOUBLE_EQ(got.nmScore, c.nm);
            EXPECT_DOUBLE_EQ(got.gnScore, c.gnScore);
            EXPECT_DOUBLE_EQ(got.snScore, c.snScore);
            EXPECT_LT(straight.nmScore, got.nmScore);
        } else {
            if (c.nm >= 0) {
                EXPECT_EQ(got.nmScore, c.nm);
            }
            // Bit for bit the straight scores.
            EXPECT_EQ(got.nmScore, straight.nmScore);
            EXPECT_EQ(got.gnScore, straight.gnScore);
            EXPECT_EQ(got.snScore, straight.snScore);
        }
    }
}

TEST_F(CrossedReading, EachFieldTakesTheFactorOfItsRecordAndMustReachItsThreshold) {
    const PackedName q = pack("KHEM", "WANNASIRIKUL"), d = pack("WANNASIRIKUL", "KHEM");
    gn.crossFactor = 0.8;
    sn.crossFactor = 0.7;
    ScoreInfo s = score(q, d);
    EXPECT_DOUBLE_EQ(s.gnScore, 0.8);
    EXPECT_DOUBLE_EQ(s.snScore, 0.7);
    EXPECT_DOUBLE_EQ(s.nmScore, (0.8 * 0.8 + 1.0 * 0.7) / 1.8);
    // A factored field under its threshold: the straight reading stays
    // (with the aligned reading off, which would pair the words anyway).
    sn.threshold = 0.75;
    gn.alignedFactor = sn.alignedFactor = 0.0;
    s = score(q, d);
    EXPECT_LT(s.nmScore, 0.3);
    bool usedReg = true;
    EXPECT_FALSE(scorer.nameMatch(q, d, q, d, false, 1.0, false, s, usedReg));
}

TEST_F(CrossedReading, ANameWithoutGivenNameAndSurnameKeepsTodaysRules) {
    const PackedName blank = pack("", ""), d = pack("JOHN", "SMITH");
    EXPECT_FALSE(PnScorer::crossable(blank, d));
    EXPECT_FALSE(PnScorer::crossable(d, blank));
    EXPECT_TRUE(PnScorer::crossable(pack("", "SMITH"), pack("JOHN", "")));
    gn.crossFactor = sn.crossFactor = 0.0;
    const ScoreInfo before = score(blank, d);
    gn.crossFactor = sn.crossFactor = 0.9;
    const ScoreInfo after = score(blank, d);
    EXPECT_EQ(after.nmScore, before.nmScore);
    EXPECT_EQ(after.gnScore, before.gnScore);
    EXPECT_EQ(after.snScore, before.snScore);
}

TEST_F(CrossedReading, TheExplanationSaysWhatTheCrossedReadingScored) {
    const PackedName q = pack("KHEM", "WANNASIRIKUL"), d = pack("WANNASIRIKUL", "KHEM");
    log.enable();
    score(q, d);
    const ScoreLog::Entry* crossed = nullptr;
    for (const ScoreLog::Entry& e : log.entries())
        if (e.key() == WhyCrossedFieldsId) crossed = &e;
    ASSERT_NE(crossed, nullptr);
    const auto& v = crossed->values();
    EXPECT_EQ(v.at(WhyQuerySn).textValue(), "WANNASIRIKUL");
    EXPECT_EQ(v.at(WhyDataGn).textValue(), "WANNASIRIKUL");
    EXPECT_EQ(v.at(WhyQueryGn).textValue(), "KHEM");
    EXPECT_EQ(v.at(WhyDataSn).textValue(), "KHEM");
    EXPECT_DOUBLE_EQ(v.at(WhyFactorGn).doubleValue(), 0.9);
    EXPECT_DOUBLE_EQ(v.at(WhyScoreNm).doubleValue(), 0.9);
    // The last event gives the scores kept.
    EXPECT_EQ(log.entries().back().key(), WhyScoresId);
    EXPECT_DOUBLE_EQ(log.entries().back().values().at(WhyScoreNm).doubleValue(), 0.9);

    // Where the straight reading wins, the explanation is the one of the
    // straight reading alone, event for event.
    const PackedName q2 = pack("JOHN", "SMITH"), d2 = pack("JON", "SMITH");
    log.clear();
    score(q2, d2);
    const std::string withCrossing = log.json();
    gn.crossFactor = sn.crossFactor = 0.0;
    log.clear();
    score(q2, d2);
    EXPECT_EQ(log.json(), withCrossing);
}

TEST_F(CrossedReading, PersonMatchScoresOnlyTheReadingsAsked) {
    const PackedName q = pack("KHEM", "WANNASIRIKUL"), d = pack("WANNASIRIKUL", "KHEM");
    PackedName qx;
    qx.packCrossed(q);
    struct Case {
        int readings;
        bool useFactor;
        bool match, crossed;
        double nm;
    };
    const std::vector<Case> cases{
        {PnScorer::Straight, false, false, false, 0},
        {PnScorer::Crossed, false, true, true, 0.9},
        {PnScorer::BothReadings, false, true, true, 0.9},
        // The factor of an alternative parse applies to the crossed score.
        {PnScorer::BothReadings, true, true, true, 0.9 * 0.97},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        ScoreInfo info;
        bool usedReg = true;
        int kept = -1;
        EXPECT_EQ(scorer.personMatch(q, qx, d, q, qx, d, c.useFactor, 0.97, false, c.readings, info, usedReg, kept),
                  c.match);
        EXPECT_EQ(kept == PnScorer::Crossed, c.crossed);
        EXPECT_EQ(kept == 0, !c.match);
        EXPECT_FALSE(usedReg);
        if (c.match) {
            EXPECT_DOUBLE_EQ(info.nmScore, c.nm);
        }
    }
    // nameMatch makes the crossed query itself and tries both readings.
    ScoreInfo info;
    bool usedReg = true;
    EXPECT_TRUE(scorer.nameMatch(q, d, q, d, false, 1.0, false, info, usedReg));
    EXPECT_DOUBLE_EQ(info.nmScore, 0.9);
    // Another query in the same buffer is crossed anew.
    const PackedName q2 = pack("ANNA", "KOWALSKA"), d2 = pack("KOWALSKA", "ANNA");
    EXPECT_TRUE(scorer.nameMatch(q2, d2, q2, d2, false, 1.0, false, info, usedReg));
    EXPECT_DOUBLE_EQ(info.nmScore, 0.9);
    EXPECT_FALSE(scorer.nameMatch(q2, d, q2, d, false, 1.0, false, info, usedReg));
}

TEST_F(CrossedReading, AQueryRewrittenInItsBufferIsCrossedAnew) {
    // A caller may score one query after another out of one buffer: the
    // crossed forms kept for the first must not stand for the second.
    const PackedName first = pack("KHEM", "WANNASIRIKUL"), second = pack("KHEM", "WANNASIRIKUX");
    ASSERT_EQ(first.size(), second.size());
    const PackedName d = pack("WANNASIRIKUL", "KHEM");
    std::vector<unsigned char> buffer(first.store(), first.store() + first.size());
    PackedName q;
    q.pack(buffer.data());
    const ScoreInfo before = score(q, d);
    EXPECT_DOUBLE_EQ(before.nmScore, 0.9);

    std::copy(second.store(), second.store() + second.size(), buffer.begin());
    q.pack(buffer.data());
    const ScoreInfo after = score(q, d);
    PnScorer fresh(engine, gn, sn, log);
    const ScoreInfo expected = fresh.nameScore(second, d, second, d, false);
    EXPECT_LT(after.nmScore, before.nmScore);
    EXPECT_DOUBLE_EQ(after.nmScore, expected.nmScore);
    EXPECT_DOUBLE_EQ(after.gnScore, expected.gnScore);
    EXPECT_DOUBLE_EQ(after.snScore, expected.snScore);
}
