// A word of each person's name without a partner, the two in different
// fields: one name read a middle word into its surname, the other kept its
// own among its given names. The two words contradict each other wherever
// the parse put them, so the pair is scored as two differing words of one
// field (one name's word moved to the other's place), not as two missing
// words, in the straight and the crossed readings, in nameScore and in
// nameMatch alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/PackedName.h"
#include "engine/PnScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "pn_scorer_fixture.h"

using namespace onomix::questor;

namespace {

class ContradictingWords : public pntest::PnScorerFixture {
protected:
    ContradictingWords() : plain(engine, gn, sn, plainLog) {}

    ScoreLog plainLog;
    // A second scorer for the pairs read with the word moved by hand, whose
    // fields hold as many words on both sides.
    PnScorer plain;
};

}  // namespace

TEST(ContradictingWordsRule, EachNameAheadInAnotherField) {
    QuestorImpl engine;
    const auto pack = [&](const std::string& given, const std::string& surname) {
        return pntest::packPerson(engine, given, surname);
    };
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        bool contradicts;
    };
    const std::vector<Case> cases{
        {"OMAR", "FARUQ HAMIDI", "OMAR SAMI", "HAMIDI", true},
        {"OMAR SAMI", "HAMIDI", "OMAR", "FARUQ HAMIDI", true},
        {"OMAR SAMI ADEL", "HAMIDI", "OMAR", "FARUQ NABIL HAMIDI", true},
        // One name ahead in one field only: a word left out, no contradiction.
        {"OMAR SAMI", "HAMIDI", "OMAR", "HAMIDI", false},
        {"OMAR", "FARUQ HAMIDI", "OMAR", "HAMIDI", false},
        // Ahead in both fields on one side.
        {"OMAR SAMI", "FARUQ HAMIDI", "OMAR", "HAMIDI", false},
        {"OMAR", "HAMIDI", "SAMI", "FARUQ", false},
        // A field without a word takes no part.
        {"", "FARUQ HAMIDI", "OMAR SAMI", "HAMIDI", false},
        // One name writes apart a word the other writes joined: in its
        // surname and in the other's given name, in one field only, or
        // where its fields meet (the surname's last word and the first
        // given name).
        {"MOHSENALI", "KORAMI ZADEH", "MOHSEN ALI", "KORAMIZADEH", false},
        {"MOHSEN ALI", "KORAMIZADEH", "MOHSENALI", "KORAMI ZADEH", false},
        {"OMAR SAMI", "HAMIDI", "OMARSAMI", "FARUQ HAMIDI", false},
        {"OMAR", "FARUQ HAMIDI", "OMAR SAMI", "FARUQHAMIDI", false},
        {"OMAR SAMI", "FARUQ", "OMAR", "FARUQOMAR HAMIDI", false},
        {"OMAR SAMI", "FARUQ", "OMAR", "SAMIFARUQ HAMIDI", false},
        // Joined words that are not the two words side by side.
        {"MOHSENALI", "KORAMI ZADEH", "MOHSEN TAQI", "ZADEHKORAMI", true},
        {"MOHSEN", "KORAMI ZADEH", "MOHSEN ALI", "KORAMIZADE", true},
        {"OMAR SAMI", "", "OMAR", "HAMIDI", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        EXPECT_EQ(PnScorer::contradicts(pack(c.qGn, c.qSn), pack(c.dGn, c.dSn)), c.contradicts);
    }
    EXPECT_FALSE(PnScorer::contradicts(PackedName(), pack("OMAR", "HAMIDI")));
}

TEST_F(ContradictingWords, TwoWordsWithoutPartnersScoreAsTwoDifferingWordsOfOneField) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        // The pair read with one name's word moved to the other's place,
        // each way.
        const char *movedQGn, *movedQSn, *movedDGn, *movedDSn;
    };
    const std::vector<Case> cases{
        // The query's middle word read into its surname.
        {"OMAR", "FARUQ HAMIDI", "OMAR SAMI", "HAMIDI", "OMAR FARUQ", "HAMIDI", "OMAR", "SAMI HAMIDI"},
        // The data's.
        {"OMAR SAMI", "HAMIDI", "OMAR", "FARUQ HAMIDI", "OMAR", "SAMI HAMIDI", "OMAR FARUQ", "HAMIDI"},
        // Two words each way: each moved word stands where the other name's
        // unpartnered word stands.
        {"OMAR SAMI ADEL", "HAMIDI", "OMAR", "FARUQ NABIL HAMIDI", "OMAR", "SAMI ADEL HAMIDI", "OMAR FARUQ NABIL",
         "HAMIDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        const PackedName mq = pack(c.movedQGn, c.movedQSn), md = pack(c.movedDGn, c.movedDSn);
        ASSERT_FALSE(PnScorer::contradicts(mq, d));
        ASSERT_FALSE(PnScorer::contradicts(q, md));
        const ScoreInfo a = plain.nameScore(mq, d, mq, d, false);
        const ScoreInfo b = plain.nameScore(q, md, q, md, false);
        const ScoreInfo& best = a.nmScore >= b.nmScore ? a : b;
        const ScoreInfo got = score(q, d);
        EXPECT_DOUBLE_EQ(got.nmScore, best.nmScore);
        EXPECT_DOUBLE_EQ(got.gnScore, best.gnScore);
        EXPECT_DOUBLE_EQ(got.snScore, best.snScore);
        // Two missing words would cost only the missing-stem factors.
        EXPECT_LT(got.nmScore, 0.9);
        // The list search's test reads the pair the same way: it matches
        // where the moved fields pass their thresholds, at the same score.
        ScoreInfo m;
        bool usedReg = true;
        const bool passes = !(got.gnScore < gn.threshold) && !(got.snScore < sn.threshold) &&
                            (got.nmScore >= gn.nameThreshold || got.nmScore >= sn.nameThreshold);
        EXPECT_EQ(scorer.nameMatch(q, d, q, d, false, 1.0, false, m, usedReg), passes);
        if (passes) {
            EXPECT_DOUBLE_EQ(m.nmScore, got.nmScore);
        }
        EXPECT_FALSE(usedReg);
    }
}

TEST_F(ContradictingWords, OneWordReadIntoTheOtherFieldByOneNameMeetsItself) {
    // The same person, one name reading PAUL as a given name and the other
    // as part of the surname: moved, the words meet and the names are equal.
    const PackedName q = pack("JOHN PAUL", "SMITH"), d = pack("JOHN", "PAUL SMITH");
    const ScoreInfo got = score(q, d);
    EXPECT_DOUBLE_EQ(got.nmScore, 1.0);
    // A word left out by one name only still costs the missing-stem factor.
    const ScoreInfo left = score(pack("JOHN PAUL", "SMITH"), pack("JOHN", "SMITH"));
    EXPECT_DOUBLE_EQ(left.gnScore, gn.missingStemFactor);
    EXPECT_DOUBLE_EQ(left.snScore, 1.0);
}

TEST_F(ContradictingWords, TheCrossedReadingIsMovedAsTheStraightOne) {
    // Written the other way round: the crossed reading of the query holds
    // AHMED SAMI / KHALIL against AHMED / SAMI KHALIL.
    const PackedName q = pack("KHALIL", "AHMED SAMI"), d = pack("AHMED", "SAMI KHALIL");
    const ScoreInfo got = score(q, d);
    const double crossed = (gn.weight * gn.crossFactor + sn.weight * sn.crossFactor) / (gn.weight + sn.weight);
    EXPECT_DOUBLE_EQ(got.nmScore, crossed);
    ScoreInfo m;
    bool usedReg = false;
    EXPECT_TRUE(scorer.nameMatch(q, d, q, d, false, 1.0, false, m, usedReg));
    EXPECT_DOUBLE_EQ(m.nmScore, crossed);
}

TEST_F(ContradictingWords, TheExplanationNamesTheWordsAndTheFieldTheyWereScoredIn) {
    const PackedName q = pack("OMAR", "FARUQ HAMIDI"), d = pack("OMAR SAMI", "HAMIDI");
    log.clear();
    log.enable();
    const ScoreInfo got = score(q, d);
    log.disable();
    const ScoreLog::Entry* e = entry(WhyContradictingWordsId);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->values().at(WhyQuery).textValue(), "FARUQ");
    EXPECT_EQ(e->values().at(WhyData).textValue(), "SAMI");
    const int field = e->values().at(WhyField).intValue();
    EXPECT_TRUE(field == 1 || field == 2);
    EXPECT_DOUBLE_EQ(e->values().at(WhyScoreGn).doubleValue(), got.gnScore);
    EXPECT_DOUBLE_EQ(e->values().at(WhyScoreSn).doubleValue(), got.snScore);
    // The fields as they stood are explained before it.
    size_t comparing = 0;
    for (const ScoreLog::Entry& x : log.entries()) comparing += x.key() == WhyComparingFieldsId;
    EXPECT_GE(comparing, 2u);
}

TEST_F(ContradictingWords, AWordWrittenJoinedAndApartScoresAsTheFieldsStand) {
    // Each name has a word more in another field, but the words are one
    // name's joined words written apart: no word is moved, and the fields
    // score as they stand (the field scorer reads the words written
    // together), well above two differing words.
    const PackedName q = pack("MOHSENALI", "KORAMI ZADEH"), d = pack("MOHSEN ALI", "KORAMIZADEH");
    ASSERT_FALSE(PnScorer::contradicts(q, d));
    log.clear();
    log.enable();
    const ScoreInfo got = score(q, d);
    log.disable();
    EXPECT_EQ(entry(WhyContradictingWordsId), nullptr);
    const ScoreInfo gnAlone = plain.nameScore(pack("MOHSENALI", "KORAMIZADEH"), d, q, d, false);
    const ScoreInfo snAlone = plain.nameScore(pack("MOHSEN ALI", "KORAMI ZADEH"), d, q, d, false);
    EXPECT_DOUBLE_EQ(got.gnScore, gnAlone.gnScore);
    EXPECT_DOUBLE_EQ(got.snScore, snAlone.snScore);
    EXPECT_GE(got.nmScore, 0.9);
}

TEST_F(ContradictingWords, TheAlignedReadingStillCountsWhereTheMovedWordMeetsItsPartner) {
    // KHAN stands among the query's given names and as the data's surname:
    // read with words moved the pair is two differing surnames, but paired
    // wherever they stand every word of the data meets its own.
    const PackedName q = pack("NABIL ZAHIR WALI KHAN", "DORANI"), d = pack("NABIL ZAHIR WALI", "KHAN");
    const ScoreInfo got = score(q, d);
    ScoreInfo aligned;
    bool usedReg = false;
    ASSERT_TRUE(plain.alignedReading(q, d, q, d, false, aligned, usedReg));
    EXPECT_GE(got.nmScore, aligned.nmScore);
    EXPECT_GE(got.nmScore, 0.8);
    ScoreInfo m;
    EXPECT_TRUE(scorer.nameMatch(q, d, q, d, false, 1.0, false, m, usedReg));
    EXPECT_DOUBLE_EQ(m.nmScore, got.nmScore);
    // Another word where the partner stood stays apart: the aligned reading
    // finds no partner for it and the score stays that of the other
    // readings.
    const PackedName other = pack("NABIL ZAHIR WALI", "SAMADI");
    EXPECT_LT(score(q, other).nmScore, 0.7);
}
