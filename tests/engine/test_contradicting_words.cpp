// A word of each person's name without a partner, the two in different
// fields: one name read a middle word into its surname, the other kept its
// own among its given names. The two words contradict each other wherever
// the parse put them, so the pair is scored as two differing words of one
// field (one name's word moved to the other's place), not as two missing
// words, in the straight and the crossed readings, in nameScore and in
// nameMatch alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ByteKeyIndex.h"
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
    ContradictingWords() : plain(engine, gn, sn, plainLog), explained(engine, gn, sn, explainedLog) {
        explainedLog.enable();
    }

    // The names, packed in their order.
    std::vector<PackedName> packAll(const std::vector<std::pair<std::string, std::string>>& names) {
        std::vector<PackedName> packed;
        for (const auto& n : names) packed.push_back(pack(n.first, n.second));
        return packed;
    }

    ScoreLog plainLog;
    // A second scorer for the pairs read with the word moved by hand, whose
    // fields hold as many words on both sides.
    PnScorer plain;
    // A scorer that explains every step, and so reads each reading whole.
    ScoreLog explainedLog;
    PnScorer explained;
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
    // Words whose lengths side by side come to 63 letters and more, where
    // only their texts tell a joined word from another of such a length.
    const std::string longA(31, 'K'), longB(34, 'M');
    const std::string apart = longA + " " + longB, joined = longA + longB;
    const std::string sameLength = longA + std::string(34, 'R'), longer = joined + "AB";
    const std::vector<Case> cases{
        {apart.c_str(), "HAMIDI", joined.c_str(), "FARUQ HAMIDI", false},
        {apart.c_str(), "HAMIDI", sameLength.c_str(), "FARUQ HAMIDI", true},
        {apart.c_str(), "HAMIDI", longer.c_str(), "FARUQ HAMIDI", true},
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

namespace {

// Names of our own making, spelt alike in places, in fields of one to three
// words, so that their pairs contradict and score on both sides of a
// threshold. Among them a word that stands in both fields (NADIR KARIM /
// AL NADIR against NADIR TALIB / OSMANI): a side whose words left behind
// meet their partners while the words moved meet none, and one whose words
// left behind meet none, whichever field it reads first.
std::vector<std::pair<std::string, std::string>> boundedCaseNames() {
    const std::vector<std::string> given{"OMAR",       "OMAR SAMI",   "OMER SAMI ADEL", "SAMI",
                                         "FARUQ OMAR", "ADEL NABIL",  "NADIR KARIM",    "NADIR TALIB"};
    const std::vector<std::string> surnames{"HAMIDI", "FARUQ HAMIDI", "SAMI HAMEDI", "NABIL HAMIDI ZOREH",
                                            "HAMADI", "AL NADIR",     "KARIM OSMANI"};
    std::vector<std::pair<std::string, std::string>> names;
    for (const std::string& g : given)
        for (const std::string& s : surnames) names.emplace_back(g, s);
    return names;
}

// One match's result against another's: the reading kept, whether the
// regularized forms won, and the three scores.
void expectSameMatch(const ScoreInfo& got, bool gotReg, int gotKept, const ScoreInfo& want, bool wantReg,
                     int wantKept) {
    EXPECT_EQ(gotKept, wantKept);
    EXPECT_EQ(gotReg, wantReg);
    EXPECT_DOUBLE_EQ(got.nmScore, want.nmScore);
    EXPECT_DOUBLE_EQ(got.gnScore, want.gnScore);
    EXPECT_DOUBLE_EQ(got.snScore, want.snScore);
}

}  // namespace

TEST_F(ContradictingWords, ABoundedMatchAnswersAsTheFullReadings) {
    // A list search wants only whether a pair reaches the name threshold
    // and, where it does, its score: a contradicting reading that cannot
    // reach the threshold is given up early. Every pair answers as the
    // readings scored in full, at each threshold, with and without the
    // factor of an alternative parse.
    const auto names = boundedCaseNames();
    const std::vector<PackedName> packed = packAll(names);
    struct Setting {
        double threshold;
        bool useFactor;
        double factor;
    };
    const std::vector<Setting> settings{
        {0.6, false, 1.0}, {0.7, false, 1.0}, {0.8, false, 1.0}, {0.9, false, 1.0}, {0.8, true, 0.9}, {0.7, true, 0.95},
    };
    for (const Setting& s : settings) {
        gn.nameThreshold = sn.nameThreshold = s.threshold;
        int contradicting = 0, matched = 0, contradictingUnder = 0;
        for (size_t i = 0; i < packed.size(); ++i) {
            PackedName crossed;
            crossed.packCrossed(packed[i]);
            for (size_t j = 0; j < packed.size(); ++j) {
                SCOPED_TRACE(names[i].first + "/" + names[i].second + " against " + names[j].first + "/" +
                             names[j].second + " at " + std::to_string(s.threshold));
                const PackedName& q = packed[i];
                const PackedName& d = packed[j];
                ScoreInfo full, bounded;
                bool fullReg = true, boundedReg = true;
                int fullKept = -1, boundedKept = -1;
                const bool fullMatch = scorer.personMatch(q, crossed, d, q, crossed, d, s.useFactor, s.factor, false,
                                                          PnScorer::AllReadings, full, fullReg, fullKept);
                const bool boundedMatch =
                    plain.personMatch(q, crossed, d, q, crossed, d, s.useFactor, s.factor, false, PnScorer::AllReadings,
                                      bounded, boundedReg, boundedKept, true);
                ASSERT_EQ(boundedMatch, fullMatch);
                const bool contradiction = PnScorer::contradicts(q, d) || PnScorer::contradicts(crossed, d);
                contradicting += contradiction;
                matched += fullMatch;
                contradictingUnder += contradiction && !fullMatch;
                if (!fullMatch) continue;
                expectSameMatch(bounded, boundedReg, boundedKept, full, fullReg, fullKept);
            }
        }
        // The table holds pairs of each kind at every threshold.
        EXPECT_GT(contradicting, 100);
        EXPECT_GT(matched, 30);
        EXPECT_GT(contradictingUnder, 30);
    }
}

TEST_F(ContradictingWords, ReadingsToldTheyContradictAnswerAsReadingsThatAsk) {
    // A list search asks whether a candidate's names contradict before it
    // scores them and tells each reading it asked for: the answers are
    // those of the readings that ask for themselves, the hint reaching only
    // the reading it was given for (pairs where one reading contradicts and
    // the other does not are among them).
    const auto names = boundedCaseNames();
    const std::vector<PackedName> packed = packAll(names);
    for (const double threshold : {0.7, 0.8}) {
        gn.nameThreshold = sn.nameThreshold = threshold;
        int straightOnly = 0, crossedOnly = 0;
        for (size_t i = 0; i < packed.size(); ++i) {
            PackedName crossed;
            crossed.packCrossed(packed[i]);
            for (size_t j = 0; j < packed.size(); ++j) {
                SCOPED_TRACE(names[i].first + "/" + names[i].second + " against " + names[j].first + "/" +
                             names[j].second + " at " + std::to_string(threshold));
                const PackedName& q = packed[i];
                const PackedName& d = packed[j];
                const bool straight = PnScorer::contradicts(q, d), cross = PnScorer::contradicts(crossed, d);
                if (!straight && !cross) continue;
                straightOnly += straight && !cross;
                crossedOnly += cross && !straight;
                const int told =
                    (straight ? PnScorer::StraightContradicts : 0) | (cross ? PnScorer::CrossedContradicts : 0);
                for (const int readings : {int(PnScorer::Straight), int(PnScorer::Crossed), int(PnScorer::AllReadings)}) {
                    for (const bool bounded : {false, true}) {
                        ScoreInfo asked, toldInfo;
                        bool askedReg = true, toldReg = true;
                        int askedKept = -1, toldKept = -1;
                        const bool askedMatch = scorer.personMatch(q, crossed, d, q, crossed, d, false, 1.0, false,
                                                                   readings, asked, askedReg, askedKept, bounded);
                        const bool toldMatch = plain.personMatch(q, crossed, d, q, crossed, d, false, 1.0, false,
                                                                 readings | told, toldInfo, toldReg, toldKept, bounded);
                        ASSERT_EQ(toldMatch, askedMatch) << readings << (bounded ? " bounded" : "");
                        if (!askedMatch) continue;
                        expectSameMatch(toldInfo, toldReg, toldKept, asked, askedReg, askedKept);
                    }
                }
            }
        }
        EXPECT_GT(straightOnly, 10);
        EXPECT_GT(crossedOnly, 10);
    }
}

TEST_F(ContradictingWords, MovedNamesScoreAlikeWhateverTheScorerKeptBefore) {
    // One query meets more data names than the scorer keeps moved names
    // for: the names asked for longest ago give their place to new ones.
    // A name scored again after that, and the same pairs scored by another
    // scorer in the other order, score alike.
    const char* syllables[] = {"BA", "DU", "KE", "LO", "MI", "NA", "RO", "SU", "TI", "ZE"};
    std::vector<PackedName> data;
    for (int n = 0; n < 2600; ++n) {
        std::string word;
        for (int k = n, i = 0; i < 4; ++i, k /= 10) word += syllables[k % 10];
        data.push_back(pack("OMAR", word + " HAMIDI"));
    }
    const PackedName q = pack("OMAR SAMI", "HAMIDI");
    ASSERT_TRUE(PnScorer::contradicts(q, data.front()));
    std::vector<double> first;
    for (const PackedName& d : data) first.push_back(score(q, d).nmScore);
    // The first names again, long since made room for.
    for (size_t i = 0; i < 50; ++i) EXPECT_DOUBLE_EQ(score(q, data[i]).nmScore, first[i]) << i;
    for (size_t i = data.size(); i-- > 0;) {
        const ScoreInfo other = plain.nameScore(q, data[i], q, data[i], false);
        ASSERT_DOUBLE_EQ(other.nmScore, first[i]) << i;
    }
    // The data names scored as queries (their own moved names made anew).
    for (size_t i = 0; i < 50; ++i) {
        const ScoreInfo back = score(data[i], q);
        EXPECT_DOUBLE_EQ(back.nmScore, plain.nameScore(data[i], q, data[i], q, false).nmScore) << i;
    }
    // Moved, the names differ in one word of four syllables: they are not
    // all one score.
    EXPECT_NE(*std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()));
}

TEST_F(ContradictingWords, MovedNamesOfOneTextAreKeptApart) {
    // Records of one text hash alike in the scorer's cache of moved names
    // where the text fills whole words of eight bytes (packedTextHash reads
    // the text, and the record's bytes after it only to fill its last
    // word): one text parsed with a word in the given names or in the
    // surname, and the first under other cultures (the record of a name
    // compared under another name's cultures). Each is found by its own
    // bytes, through more names than the cache keeps (those asked for
    // longest ago making room among names of one hash), and scores as a
    // scorer that met no other name scores it.
    const char* syllables[] = {"BA", "DU", "KE", "LO", "MI", "NA", "RO", "SU", "TI", "ZE"};
    std::vector<PackedName> data;
    for (int n = 0; n < 600; ++n) {
        std::string word;
        for (int k = n, i = 0; i < 3; ++i, k /= 10) word += syllables[k % 10];
        data.push_back(pack("OMAR", word + " NOOR"));
        ASSERT_EQ(data.back().nameText().size(), 16u);
        const PackedName base = data.back();
        data.push_back(pack("OMAR " + word, "NOOR"));
        data.emplace_back();
        data.back().packRecultured(base, 4, 4);
    }
    const auto bytes = [](const PackedName& p) {
        return std::string(reinterpret_cast<const char*>(p.store()), p.size());
    };
    for (size_t i = 0; i < data.size(); i += 3) {
        const std::uint64_t h = onomix::questor::packedTextHash(data[i].store(), data[i].size());
        for (size_t k = 1; k < 3; ++k) {
            ASSERT_EQ(onomix::questor::packedTextHash(data[i + k].store(), data[i + k].size()), h) << i;
            ASSERT_NE(bytes(data[i + k]), bytes(data[i])) << i;
        }
    }
    // Each shape of the text contradicts one of the queries: its moved
    // names are made and kept.
    const PackedName queries[] = {pack("OMAR SAMI", "NOOR"), pack("OMAR", "SAMI KARIM NOOR")};
    ASSERT_TRUE(PnScorer::contradicts(queries[0], data[0]));
    ASSERT_TRUE(PnScorer::contradicts(queries[1], data[1]));
    ASSERT_TRUE(PnScorer::contradicts(queries[0], data[2]));
    const auto expectSame = [](const ScoreInfo& got, const ScoreInfo& want) {
        EXPECT_EQ(got.nmScore, want.nmScore);
        EXPECT_EQ(got.gnScore, want.gnScore);
        EXPECT_EQ(got.snScore, want.snScore);
    };
    std::vector<ScoreInfo> first[2];
    for (const PackedName& d : data)
        for (int k = 0; k < 2; ++k) first[k].push_back(score(queries[k], d));
    for (size_t i = 0; i < data.size(); ++i) {
        // Every pair of the first 60, long since made room for, and every
        // seventh: against a scorer of its own, and again.
        if (i >= 60 && i % 7 != 0) continue;
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(std::to_string(i) + " query " + std::to_string(k));
            const PackedName& q = queries[k];
            ScoreLog freshLog;
            PnScorer fresh(engine, gn, sn, freshLog);
            expectSame(first[k][i], fresh.nameScore(q, data[i], q, data[i], false));
            expectSame(score(q, data[i]), first[k][i]);
            // The data name as the query: its own moved names under one hash.
            PnScorer freshBack(engine, gn, sn, freshLog);
            expectSame(score(data[i], q), freshBack.nameScore(data[i], q, data[i], q, false));
        }
    }
}

TEST_F(ContradictingWords, AMatchScoresAsTheExplainedReadings) {
    // A match that may give up on the surnames makes its moved names without
    // their given names until a side is read further; an explained one
    // makes them whole from the start. Both answer alike, each pair asked
    // twice (the second time from the names the first kept), with and
    // without regularized forms asked for, bounded or not.
    const auto names = boundedCaseNames();
    const std::vector<PackedName> packed = packAll(names);
    gn.nameThreshold = sn.nameThreshold = 0.7;
    int contradictingMatched = 0;
    for (const bool hasReg : {false, true}) {
        for (const bool bounded : {false, true}) {
            for (int round = 0; round < 2; ++round) {
                for (size_t i = 0; i < packed.size(); ++i) {
                    PackedName crossed;
                    crossed.packCrossed(packed[i]);
                    for (size_t j = 0; j < packed.size(); ++j) {
                        SCOPED_TRACE(names[i].first + "/" + names[i].second + " against " + names[j].first + "/" +
                                     names[j].second + (hasReg ? " reg" : "") + (bounded ? " bounded" : "") +
                                     " round " + std::to_string(round));
                        const PackedName& q = packed[i];
                        const PackedName& d = packed[j];
                        ScoreInfo got, want;
                        bool gotReg = true, wantReg = true;
                        int gotKept = -1, wantKept = -1;
                        const bool gotMatch = plain.personMatch(q, crossed, d, q, crossed, d, false, 1.0, hasReg,
                                                                PnScorer::AllReadings, got, gotReg, gotKept, bounded);
                        const bool wantMatch =
                            explained.personMatch(q, crossed, d, q, crossed, d, false, 1.0, hasReg,
                                                  PnScorer::AllReadings, want, wantReg, wantKept, bounded);
                        ASSERT_EQ(gotMatch, wantMatch);
                        if (!wantMatch) continue;
                        expectSameMatch(got, gotReg, gotKept, want, wantReg, wantKept);
                        contradictingMatched += PnScorer::contradicts(q, d) || PnScorer::contradicts(crossed, d);
                    }
                }
            }
        }
    }
    // Pairs whose moved names were read past their surnames are among them.
    EXPECT_GT(contradictingMatched, 30);
}

TEST_F(ContradictingWords, ACompareScoresAsTheExplainedCompare) {
    // An explained compare reads both sides of a contradiction whole; a
    // plain compare may take its moved names from the ones an earlier pair
    // kept, and any shortcut it takes must leave its scores as they are.
    // Each pair asked twice (the second time from the moved names the first
    // kept), with and without regularized forms.
    const auto names = boundedCaseNames();
    const std::vector<PackedName> packed = packAll(names);
    int contradicting = 0;
    for (const bool hasReg : {false, true}) {
        for (int round = 0; round < 2; ++round) {
            for (size_t i = 0; i < packed.size(); ++i) {
                for (size_t j = 0; j < packed.size(); ++j) {
                    SCOPED_TRACE(names[i].first + "/" + names[i].second + " against " + names[j].first + "/" +
                                 names[j].second + (hasReg ? " reg" : "") + " round " + std::to_string(round));
                    const PackedName& q = packed[i];
                    const PackedName& d = packed[j];
                    const ScoreInfo got = plain.nameScore(q, d, q, d, hasReg);
                    const ScoreInfo want = explained.nameScore(q, d, q, d, hasReg);
                    EXPECT_EQ(got.nmScore, want.nmScore);
                    EXPECT_EQ(got.gnScore, want.gnScore);
                    EXPECT_EQ(got.snScore, want.snScore);
                    contradicting += PnScorer::contradicts(q, d);
                    explainedLog.clear();
                }
            }
        }
    }
    EXPECT_GT(contradicting, 100);
}

namespace {

// A syllable name as another source spells it (the regularized forms of
// the tables below).
std::string respelled(std::string text) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"ZH", "J"}, {"X", "S"}, {"EI", "AY"}})
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(ContradictingWords, ACrossedReadingThatContradictsAnswersAsReadInFull) {
    // Syllable names (given names of one to three syllables, a surname of
    // one or two) read the other way round mostly contradict: the crossed
    // reading moves words on both sides and reads each side's field of
    // fewest pairs first, giving up where every side fails a field or stays
    // under the score to beat. A compare keeps the crossed reading read in
    // full wherever it scores above the straight one, and a bounded match
    // answers as the full readings, with and without regularized forms of
    // other spellings, under the parameters of two cultures.
    const std::vector<std::string> given{"XIAO", "XIAO MING", "MING HUA", "XIAO MING HUA", "WEI", "OMAR SAMI"};
    const std::vector<std::string> surnames{"WANG", "WANG XIAO", "LI MING", "ZHANG", "HUA WEI", "HAMIDI"};
    int crossedContradicting = 0, crossedCounted = 0, boundedMatched = 0;
    for (const Culture culture : {Culture(0), Culture(20)}) {
        gn = CompParms(culture, 1);
        sn = CompParms(culture, 2);
        std::vector<std::string> texts;
        std::vector<PackedName> names, regs;
        for (const std::string& g : given)
            for (const std::string& s : surnames) {
                texts.push_back(g + "/" + s);
                names.push_back(pack(g, s, culture, culture));
                regs.push_back(pack(respelled(g), respelled(s), culture, culture));
            }
        for (const bool hasReg : {false, true}) {
            for (size_t i = 0; i < names.size(); ++i) {
                const PackedName& q = names[i];
                const PackedName& qReg = hasReg ? regs[i] : names[i];
                PackedName crossed, crossedReg;
                crossed.packCrossed(q);
                crossedReg.packCrossed(qReg);
                for (size_t j = 0; j < names.size(); ++j) {
                    SCOPED_TRACE(texts[i] + " against " + texts[j] + (hasReg ? " reg" : "") + " culture " +
                                 std::to_string(culture));
                    const PackedName& d = names[j];
                    const PackedName& dReg = hasReg ? regs[j] : names[j];
                    if (!PnScorer::contradicts(crossed, d)) continue;
                    ++crossedContradicting;
                    // The crossed reading alone, read in full (no threshold).
                    ScoreInfo full;
                    bool fullReg = false;
                    int fullKept = -1;
                    scorer.personMatch(q, crossed, d, qReg, crossedReg, dReg, false, 1.0, hasReg, PnScorer::Crossed,
                                       full, fullReg, fullKept);
                    const ScoreInfo got = plain.nameScore(q, d, qReg, dReg, hasReg);
                    const ScoreInfo want = explained.nameScore(q, d, qReg, dReg, hasReg);
                    explainedLog.clear();
                    EXPECT_EQ(got.nmScore, want.nmScore);
                    EXPECT_EQ(got.gnScore, want.gnScore);
                    EXPECT_EQ(got.snScore, want.snScore);
                    if (fullKept == PnScorer::Crossed) {
                        // Kept wherever it beats the straight reading; the
                        // aligned reading only raises the score kept.
                        EXPECT_GE(got.nmScore, full.nmScore);
                        crossedCounted += got.nmScore == full.nmScore;
                    }
                    for (const double threshold : {0.6, 0.75, 0.85}) {
                        gn.nameThreshold = sn.nameThreshold = threshold;
                        ScoreInfo all, bounded;
                        bool allReg = true, boundedReg = true;
                        int allKept = -1, boundedKept = -1;
                        const bool allMatch = scorer.personMatch(q, crossed, d, qReg, crossedReg, dReg, false, 1.0,
                                                                 hasReg, PnScorer::AllReadings, all, allReg, allKept);
                        const bool boundedMatch =
                            plain.personMatch(q, crossed, d, qReg, crossedReg, dReg, false, 1.0, hasReg,
                                              PnScorer::AllReadings, bounded, boundedReg, boundedKept, true);
                        ASSERT_EQ(boundedMatch, allMatch) << threshold;
                        boundedMatched += boundedMatch;
                        if (allMatch) expectSameMatch(bounded, boundedReg, boundedKept, all, allReg, allKept);
                    }
                    gn = CompParms(culture, 1);
                    sn = CompParms(culture, 2);
                }
            }
        }
    }
    // Pairs of each kind: the crossed reading contradicting, counted where
    // it scores highest, and matches.
    EXPECT_GT(crossedContradicting, 500);
    EXPECT_GT(crossedCounted, 5);
    EXPECT_GT(boundedMatched, 200);
}

TEST_F(ContradictingWords, GivenNamesMovedAloneReadTheSurnameCultureOfTheirName) {
    // A bounded reading may make a moved name's given names without its
    // surname; their variants still read the culture of the name's surname.
    // ZORAN and AURELIO are variants in culture 3 only, which the query's
    // surname alone gives: the query read with SAMI moved among its given
    // names meets the data through the variant, and scores as the readings
    // made whole do (bounded or not, each pair asked twice).
    ASSERT_TRUE(engine.addVariant("ZORAN", "AURELIO", 1, 3, 0.95));
    struct Case {
        const char *qGn, *qSn;
        Culture qSnCulture;
        const char *dGn, *dSn;
    };
    const std::vector<Case> cases{
        {"ZORAN", "SAMI HAMIDI", 3, "AURELIO SAMI", "HAMIDI"},
        {"ZORAN", "SAMI HAMIDI", 0, "AURELIO SAMI", "HAMIDI"},
        {"ZORAN NABIL", "SAMI HAMIDI", 3, "AURELIO NABIL SAMI", "HAMIDI"},
        {"ZORAN", "FARUQ HAMIDI", 3, "AURELIO SAMI", "HAMIDI"},
    };
    gn.nameThreshold = sn.nameThreshold = 0.8;
    int variantMatched = 0;
    for (const Case& c : cases) {
        const PackedName q = pack(c.qGn, c.qSn, 0, c.qSnCulture), d = pack(c.dGn, c.dSn, 0, 0);
        PackedName crossed;
        crossed.packCrossed(q);
        ASSERT_TRUE(PnScorer::contradicts(q, d));
        for (const bool bounded : {true, false}) {
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " culture " + std::to_string(c.qSnCulture) +
                             " against " + c.dGn + "/" + c.dSn + (bounded ? " bounded" : "") + " round " +
                             std::to_string(round));
                ScoreInfo got, want;
                bool gotReg = true, wantReg = true;
                int gotKept = -1, wantKept = -1;
                const bool gotMatch = plain.personMatch(q, crossed, d, q, crossed, d, false, 1.0, false,
                                                        PnScorer::AllReadings, got, gotReg, gotKept, bounded);
                const bool wantMatch = explained.personMatch(q, crossed, d, q, crossed, d, false, 1.0, false,
                                                             PnScorer::AllReadings, want, wantReg, wantKept, bounded);
                explainedLog.clear();
                ASSERT_EQ(gotMatch, wantMatch);
                if (!wantMatch) continue;
                expectSameMatch(got, gotReg, gotKept, want, wantReg, wantKept);
                variantMatched += c.qSnCulture == 3;
            }
        }
    }
    // The variant makes matches of the pairs whose query surname is of
    // culture 3, and of none of culture 0.
    EXPECT_GE(variantMatched, 4);
    ScoreInfo m;
    bool usedReg = false;
    EXPECT_TRUE(scorer.nameMatch(pack("ZORAN", "SAMI HAMIDI", 0, 3), pack("AURELIO SAMI", "HAMIDI"), PackedName(),
                                 PackedName(), false, 1.0, false, m, usedReg));
    EXPECT_FALSE(scorer.nameMatch(pack("ZORAN", "SAMI HAMIDI"), pack("AURELIO SAMI", "HAMIDI"), PackedName(),
                                  PackedName(), false, 1.0, false, m, usedReg));
}

TEST_F(ContradictingWords, NamesWrittenInTheOtherOrderScoreAsReadInFull) {
    // A name of several given names against one written the other way round
    // (its surname where the given names stand): the straight reading moves
    // words on both sides, the crossed one moves none. A quiet compare reads
    // the crossed one first and the straight one only as far as it may still
    // reach the crossed score; its scores are the explained compare's,
    // whichever reading counts, with and without regularized forms of other
    // spellings, under the parameters of two cultures. Among the pairs the
    // crossed reading counts (the straight one cut short or read whole and
    // lower), the straight one counts over a crossed reading that matched,
    // and the crossed one matches nothing.
    const std::vector<std::string> given{"XIAO MING", "MING HUA", "XIAO MING HUA", "MEI LING", "OMAR SAMI", "LING"};
    const std::vector<std::string> surnames{"WANG", "ZHANG", "MING", "HAMIDI", "WANG LI"};
    int otherOrder = 0, crossedCounted = 0, straightOverCrossed = 0, crossedUnmatched = 0;
    for (const Culture culture : {Culture(0), Culture(20)}) {
        gn = CompParms(culture, 1);
        sn = CompParms(culture, 2);
        // Each name as written, and the names written the other way round
        // (as read, the surname holding the given names), some respelled.
        std::vector<std::string> texts;
        std::vector<PackedName> names, regs;
        const auto add = [&](const std::string& g, const std::string& s) {
            texts.push_back(g + "/" + s);
            names.push_back(pack(g, s, culture, culture));
            regs.push_back(pack(respelled(g), respelled(s), culture, culture));
        };
        for (const std::string& g : given)
            for (const std::string& s : surnames) {
                add(g, s);
                add(s, g);
                add(respelled(s), g);
            }
        for (const bool hasReg : {false, true}) {
            for (size_t i = 0; i < names.size(); ++i) {
                const PackedName& q = names[i];
                const PackedName& qReg = hasReg ? regs[i] : names[i];
                PackedName crossed, crossedReg;
                crossed.packCrossed(q);
                crossedReg.packCrossed(qReg);
                for (size_t j = 0; j < names.size(); ++j) {
                    const PackedName& d = names[j];
                    if (!PnScorer::contradicts(q, d) || PnScorer::contradicts(crossed, d)) continue;
                    SCOPED_TRACE(texts[i] + " against " + texts[j] + (hasReg ? " reg" : "") + " culture " +
                                 std::to_string(culture));
                    ++otherOrder;
                    const PackedName& dReg = hasReg ? regs[j] : names[j];
                    const ScoreInfo got = plain.nameScore(q, d, qReg, dReg, hasReg);
                    const ScoreInfo want = explained.nameScore(q, d, qReg, dReg, hasReg);
                    explainedLog.clear();
                    EXPECT_EQ(got.nmScore, want.nmScore);
                    EXPECT_EQ(got.gnScore, want.gnScore);
                    EXPECT_EQ(got.snScore, want.snScore);
                    // The crossed reading alone, read in full.
                    ScoreInfo alone;
                    bool aloneReg = false;
                    int aloneKept = -1;
                    scorer.personMatch(q, crossed, d, qReg, crossedReg, dReg, false, 1.0, hasReg, PnScorer::Crossed,
                                       alone, aloneReg, aloneKept);
                    if (aloneKept != PnScorer::Crossed) {
                        ++crossedUnmatched;
                    } else if (got.nmScore == alone.nmScore && got.gnScore == alone.gnScore &&
                               got.snScore == alone.snScore) {
                        ++crossedCounted;
                    } else if (got.nmScore >= alone.nmScore) {
                        ++straightOverCrossed;
                    }
                }
            }
        }
    }
    EXPECT_GT(otherOrder, 500);
    EXPECT_GT(crossedCounted, 50);
    EXPECT_GT(straightOverCrossed, 10);
    EXPECT_GT(crossedUnmatched, 100);
}
