#ifndef ONOMIX_ENGINE_PNSCORER_H
#define ONOMIX_ENGINE_PNSCORER_H

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ByteKeyIndex.h"
#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/NameScorer.h"
#include "engine/PackedName.h"
#include "engine/PnFields.h"
#include "engine/WordAlignment.h"
#include "engine/WordPairMemo.h"
#include "index/PnBitmapList.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;
class ScoreLog;

// Scorer of two personal names: the given names and the surnames are scored
// by a field scorer each and combined into a weighted whole-name score.
// Names written in Chinese script can be confirmed or told apart by their
// original-script texts (origScore).
//
// Two readings of a pair are scored: the straight one (given name against
// given name, surname against surname) and the crossed one, the query's
// given name and surname exchanged (PackedName::packCrossed), so that its
// surname meets the other name's given name and its given name the other
// name's surname; a name with only one of the two fields meets both fields
// of the other that way. Each field score of the crossed reading is
// multiplied by the crossFactor of its record and must reach the field's
// threshold; the crossed reading counts only where its whole-name score
// beats the straight one, so a straight score that is at least as good is
// kept exactly. When either name has neither a given name nor a surname,
// only the straight reading is scored.
//
// A reading that leaves a word of each name without a partner, the two in
// different fields (one name's middle word read into its surname, the
// other's kept among its given names), scores them as two differing words
// of one field, not as two missing ones (unless one name writes apart a
// word the other writes joined: KARIMI POUR and KARIMIPOUR are one word,
// and the word left over is none): the fields are scored again with
// one name's word moved into the field where the other name's word stands,
// at that word's place, and the better of the two ways counts
// (contradicts, contradictionFields).
//
// Where the straight and crossed readings both stay under the name
// threshold, or where the one that counts moved a word between the fields
// (a reading that contradicts: the word may stand paired elsewhere, a family
// word one name reads among its given names), a third one is tried: the
// aligned reading, which pairs the
// words of the two names whatever field they stand in (the stems of both
// fields of each name, each word at most once, the pairing whose scores add
// up to the most; WordAlignment). A pair is scored by the field scorer of
// the field the data word stands in, initials and variants as that field
// has them (as the crossed reading scores the query's words in the data's
// fields), and must reach that field's threshold, as each field of the
// straight reading must reach its own. The reading scores the weighted
// mean of its
// pairs, times each unpaired word's missingStemFactor (of the field it
// stands in) and the factors of the fields' titles, affixes and
// qualifiers, times the alignedFactor (the mean of the two records',
// weighted as the fields are); the regularized forms are read the same way
// and count where they score higher. It stands for the whole name and for
// both fields, and counts only where it beats the other readings. Both
// names need two words at least: a name of one word meets the other's
// fields through the crossed reading, and a pair sharing a single word is
// no aligned match.
//
// The parameter records and the log belong to the creator and are read at
// every call; the engine context, the records and the log must outlive the
// scorer.
class ONOMIX_API PnScorer : public NameScorer {
public:
    // Factor applied to a perfect Latin score when the original-script texts
    // match only as variants of each other.
    static const double NonExactScriptFactor;

    PnScorer(QuestorImpl& engine, CompParms& gn, CompParms& sn, ScoreLog& log);
    ~PnScorer() override;
    PnScorer(const PnScorer&) = delete;
    PnScorer& operator=(const PnScorer&) = delete;

    bool nameMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                   bool useFactor, double factor, bool hasReg, ScoreInfo& info, bool& usedReg) override;
    ScoreInfo nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                        bool hasReg) override;

    // The person scorer reads the creator's records directly, so there is
    // nothing to hand over.
    virtual void parmsGn(CompParms* parms);
    virtual void parmsSn(CompParms* parms);
    virtual void parmsOn(CompParms* parms);

    // Readings for personMatch: bits of Straight, Crossed and Aligned. A
    // caller that has found a reading's two names to contradict (contradicts
    // of q or qCrossed and d) adds StraightContradicts or CrossedContradicts:
    // the reading does not ask again (a list search asks before it scores a
    // candidate the aligned lookup alone found).
    enum Reading {
        Straight = 1,
        Crossed = 2,
        BothReadings = 3,
        Aligned = 4,
        AllReadings = 7,
        StraightContradicts = 8,
        CrossedContradicts = 16
    };

    // nameMatch with the crossed query (and its regularized form) made by
    // the caller, scoring only the readings asked for: the list search asks
    // for a reading only where its candidate index retrieved the entry for
    // it. The aligned reading is scored where the others asked for do not
    // match. `kept` is the reading whose score counts (0 when none matched).
    // A bounded call wants only the answer and, where the pair matches, its
    // score: a reading that cannot reach the name threshold may be given up
    // early, so that where it returns false `info` and `kept` tell nothing.
    bool personMatch(const PackedName& q, const PackedName& qCrossed, const PackedName& d, const PackedName& qReg,
                     const PackedName& qCrossedReg, const PackedName& dReg, bool useFactor, double factor, bool hasReg,
                     int readings, ScoreInfo& info, bool& usedReg, int& kept, bool bounded = false);
    // Whether a crossed reading is scored for the pair: both names have a
    // given name or a surname that is known.
    static bool crossable(const PackedName& q, const PackedName& d);
    static bool hasKnownField(const PackedName& name);
    // Whether a crossed reading can reach a name threshold at all: the most
    // it scores (the weighted mean of the two crossFactors) is not below the
    // lower of the two. When it cannot, no entry is accepted or scored
    // higher for it, and the list search spares its lookup.
    bool crossedCanMatch() const;

    // The words the aligned reading pairs: the stems of the known fields.
    static unsigned wordCount(const PackedName& name);
    // Whether an aligned reading is scored for the pair: both names have
    // two words at least.
    static bool alignable(const PackedName& q, const PackedName& d);
    // Whether an aligned reading can reach a name threshold at all: its
    // factor (the weighted mean of the two alignedFactors) is not below the
    // lower of the two. When it cannot, the list search spares its lookup.
    bool alignedCanMatch() const;
    // The least the best pair of an aligned reading scores where the reading
    // reaches the lower name threshold: the mean of its pairs must, and
    // nothing but its factor (and factors under 1) comes after it. The
    // second best pair then scores at least twice that less 1 (with pairs
    // that weigh alike: the others score no more than it).
    double alignedPairThreshold() const;
    double alignedSecondPairThreshold() const;
    // Bits of the aligned reading's `failing`, each shifted by a field of
    // the data (GivenName, Surname): that field's straight score, or its
    // crossed score against the query's other field, plain and regularized
    // forms, stayed under the field's threshold (before the crossed
    // reading's factor), a threshold the regularized cap does not exceed.
    // A kind's bit times OwnVariants says more: the field read no variant
    // of another culture (FieldScorer::otherCultureReads), so that its pair
    // fails even where both words carry variants.
    enum FailingField : unsigned { FailingStraight = 1, FailingCrossed = 8, OwnVariants = 64 };
    // A straight bit for a failing field (before its shift by the field),
    // with its OwnVariants bit where the field read no variant of another
    // culture.
    static unsigned failingStraight(bool own) { return own ? FailingStraight * (1u + OwnVariants) : FailingStraight; }
    // The aligned reading of the pair (plain and, with hasReg, regularized
    // forms): nmScore, gnScore and snScore all take its score. False when
    // the pair is not alignable. A form that cannot reach `target` may be
    // given up early and score 0 (target 0: every form is scored whole).
    // `failing` as for alignedWords: fields whose straight or crossed score,
    // plain and regularized, stayed under their thresholds.
    // Word pairs of a compare found to fail their gates: pairs a
    // contradiction's search for its weakest words scored (plain forms),
    // each under the threshold of its data word's field, as the aligned
    // reading scores and gates that pair. rows[r] holds a bit c for the
    // query's word r and the data's word c, both in the aligned reading's
    // order (the stems of the given names, then of the surname).
    struct FailingPairs {
        std::uint32_t rows[WordAlignment::MaxWords];
        bool any = false;
    };
    bool alignedReading(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                        bool hasReg, ScoreInfo& info, bool& usedReg, double target = 0.0, unsigned failing = 0,
                        const FailingPairs* pairs = nullptr);

    // Sets info.nmScore from info.gnScore and info.snScore.
    void scoreFullName(const PackedName& q, const PackedName& d, ScoreInfo& info);
    // Checks the whole-name score of two Chinese-script names against their
    // original-script texts (UTF-8) and may rewrite info.nmScore; false when
    // the texts rule the pair out. Never changes gnScore or snScore.
    bool origScore(const std::string& qGn, const std::string& qSn, const std::string& dGn, const std::string& dSn,
                   ScoreInfo& info);
    // Whether the list search's candidate index would retrieve d for q.
    bool bitmapMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                     bool hasReg);

    // True when all four fields are known, the surnames and the given names
    // are equal byte for byte, and none of the texts holds an initial: the
    // field scores are then 1 without scoring.
    static bool exactMatch(const PackedName& q, const PackedName& d);
    // Whether all the two names share is what namesakes share
    // (PnNamesakes.cpp): only titles and particles, words of which neither
    // name's own given name (its first given name) is one, or a single word
    // that stands among others in its field on either side (other than that
    // field written as one word). Names that share no word are left to the
    // field scorer, which may still find them one (written together, or
    // variants).
    // Words are shared where their pair, scored as the aligned reading
    // scores it, reaches the threshold of the data word's field. The aligned
    // reading of such a pair counts for no more than the straight and
    // crossed readings.
    bool namesakesOnly(const PackedName& q, const PackedName& d);

    // Whether each name has more words than the other in one field, the two
    // fields differing: all four fields known with words, the query ahead in
    // one field and the data in the other, and no two neighbouring words of
    // either name (in one field, or where its fields meet) written together
    // a word of the other.
    static bool contradicts(const PackedName& q, const PackedName& d);
    // The count rule of contradicts: one name ahead in one field (gn, sn:
    // its stems less the other's) and behind in the other.
    static bool aheadInDifferentFields(int gn, int sn) { return (gn > 0 && sn < 0) || (gn < 0 && sn > 0); }

    // From now until the next call, word pairs scored to find a
    // contradiction's weakest words and the aligned reading's pairs are
    // kept and read again (WordPairMemo): a list search calls it as it
    // starts, its parameters and the engine's tables then fixed until it
    // ends. Scores are those the field scorers give; a scorer that is
    // never told keeps nothing.
    void rememberWordPairs() { wordPairs_.clear(); }

private:
    // One word of q against one of d as `scorer` scores the pair
    // (FieldScorer::wordScore), read from the memo where it is kept. A
    // compare, which keeps no pairs, pays one test for it.
    double pairScore(FieldScorer& scorer, const PackedName& q, NameFieldType qField, unsigned qi,
                     const PackedName& d, NameFieldType dField, unsigned di, double& weight) {
        if (!wordPairs_.enabled()) return scorer.wordScore(q, qField, qi, d, dField, di, weight);
        return keptPairScore(scorer, q, qField, qi, d, dField, di, weight);
    }
    double keptPairScore(FieldScorer& scorer, const PackedName& q, NameFieldType qField, unsigned qi,
                         const PackedName& d, NameFieldType dField, unsigned di, double& weight);
    // Whether the token is a title or a particle in the TAQ table of any
    // culture and stands among other words of its field.
    bool titleLike(const PackedName& name, NameFieldType field, unsigned token) const;
    // Field scores of a pair that contradicts (see above), each times its
    // factor, with the whole-name score; no threshold is tested. With
    // matchOnly the caller wants them only where both fields reach their
    // thresholds and (with a threshold above 0) only where the whole-name
    // score times nameFactor reaches `threshold`: where the surname of
    // neither moved reading reaches its field's threshold, or (with a
    // threshold above 0) every side fails a field's threshold or cannot
    // reach the name threshold, the reading is given up (false) and the
    // scores are not the reading's. Without matchOnly, a threshold above 0
    // asks for them only where the whole-name score reaches it, whatever
    // the fields score: where no side can, the reading is given up. With a
    // threshold above 0 each side's field of fewer word pairs is scored
    // first.
    bool contradictionFields(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                             bool hasReg, double gnFactor, double snFactor, ScoreInfo& info, bool& usedReg,
                             bool matchOnly = false, double threshold = 0.0, double nameFactor = 1.0);
    // The whole-name score of two known fields' scores, weighted as
    // scoreFullName weighs them.
    double weightedName(double gn, double sn) const;
    // The `count` stems (indexes among the field's stems, ascending) of
    // `from`'s field that find the weakest partners among `to`'s stems of
    // the same field; their number. `keptBest` gets the mean of the best
    // partners' scores of the stems left in the field (0 where none is).
    unsigned weakestStems(const PackedName& from, bool fromIsQuery, const PackedName& to, NameFieldType type,
                          unsigned count, unsigned* chosen, double& keptBest);
    // A name with its words moved (see movedTexts), packed once for the
    // name it came from: a list search moves the words of one query again
    // and again, and a name compared with many others meets the same
    // contradiction again.
    struct MovedName {
        NameFieldType from;
        uint32_t moving;  // the stems moved, one bit each
        uint64_t places;  // their places, one digit each
        PackedName name, reg;
        bool hasReg;
        // Whether the regularized form was made (a pair that reads no
        // regularized forms needs none).
        bool regMade;
        // The fields made (MovedGiven, MovedSurname): a field is parsed
        // from its own text alone, and one field's score reads that field
        // alone (a given name's variants read the surname's culture, which
        // a field left unmade keeps).
        unsigned fields;
    };
    enum MovedFields : unsigned { MovedGiven = 1, MovedSurname = 2, MovedWhole = 3 };
    const MovedName& movedName(const PackedName& name, NameFieldType from, const unsigned* moving,
                               const unsigned* places, unsigned count, bool needReg, unsigned needFields = MovedWhole);
    // The two field texts of the name with the stems `moving` of field
    // `from` moved into the other field, the i-th to stand as its stem
    // number places[i].
    void movedTexts(const PackedName& name, NameFieldType from, const unsigned* moving, const unsigned* places,
                    unsigned count, std::string& gn, std::string& sn) const;

    // Field scores of one reading, each times its factor, stopping at the
    // first that fails its threshold (false). With a threshold above 0 a
    // reading that cannot reach it (its whole-name score times nameFactor)
    // may fail as well.
    // With `failing`, a bit (1 << field) is added for each field scored
    // whose score before its factor fails as alignedWords reads `failing`,
    // and (OwnVariants << field) where it read no variant of another
    // culture.
    bool readingFields(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                       bool hasReg, double gnFactor, double snFactor, ScoreInfo& info, bool& usedReg,
                       double threshold = 0.0, double nameFactor = 1.0, unsigned* failing = nullptr);
    // The crossed reading of a compare, quiet (nameScore): true where both
    // its fields reach their thresholds and its whole-name score reaches
    // `beat` (the scores in x are then its own, whole-name score included);
    // `failing` gets its crossed bits, `moved` whether it moved a word
    // between the fields.
    bool crossedReading(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                        bool hasReg, double beat, ScoreInfo& x, unsigned& failing, bool& moved, bool record);
    // readingFields of a pair known to contradict (no exact match then).
    bool contradictingReading(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg, double gnFactor, double snFactor, ScoreInfo& info, bool& usedReg,
                              double threshold, double nameFactor);
    // The most a crossed reading can score: the weighted mean of the two
    // factors.
    double crossedBound() const;
    // The crossed forms of q and qReg, made again only when q changed.
    void makeCrossed(const PackedName& q, const PackedName& qReg, bool hasReg);
    // The factor of the aligned reading: the weighted mean of the two
    // alignedFactors.
    double alignedFactor() const;
    // The factor of an aligned reading that reads one word in the other
    // field and pairs every other where it stands: halfway between the
    // aligned factor and 1. The highest an aligned reading takes.
    double movedWordFactor() const;
    // The most the aligned reading of names of nq and nd words can score:
    // its factor times the missing-word factors the difference in words
    // costs at the least.
    double alignedBound(unsigned nq, unsigned nd) const;
    // The most the aligned reading of the pair can score, either form.
    double alignedReach(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                        bool hasReg) const;
    // The aligned score of one form of the pair before its factor (the
    // regularized flag caps it as the fields cap theirs); 0 when either has
    // fewer than two words, when a pair fails its gate, or when it is clear
    // early that the score stays under `target` (above 0).
    // With `unpaired`, the index among the shorter name's words of one that
    // found no partner passing its gate (-1 when none did). A `first` word
    // of the shorter name (such an index) is scored before the others: a
    // word the plain forms left alone mostly finds no partner in the
    // regularized forms either.
    // `failing` holds a bit (FailingStraight << field) for each field whose
    // straight score, plain and regularized, stayed under its threshold:
    // where that field holds one word on both sides, that pair fails its
    // gate here too. A bit (FailingCrossed << field) says the same of the
    // data's field met by the query's other field, each of one word.
    // `pairs`, where given, tells more pairs of these two forms known to
    // fail (FailingPairs).
    double alignedWords(const PackedName& q, const PackedName& d, bool regularized, double target,
                        int* unpaired = nullptr, int first = -1, unsigned failing = 0,
                        const FailingPairs* pairs = nullptr);
    // Whether alignedWords of the form, told `failing`, scores 0 before it
    // scores a pair, read from the field records alone: each name holds one
    // word a field, and the pairs of a word of either are all known to fail.
    bool alignedGivesUp(const PackedName& q, const PackedName& d, unsigned failing) const;
    // Whether `failing` tells that the pair of q's single word of field qf
    // and d's of field f fails its gate (a straight bit where qf is f, a
    // crossed one where it is not): not where both words carry variants,
    // which the field read and the pair does not.
    // Kept inline: asked of a handful of pairs in every aligned reading.
    bool singlePairFails(const PackedName& q, NameFieldType qf, const PackedName& d, NameFieldType f,
                         unsigned failing) const {
        const unsigned kind = qf == f ? FailingStraight : FailingCrossed;
        if (!(failing & (kind << f))) return false;
        if (failing & ((kind * OwnVariants) << f)) return true;
        // The field's matrix reads variants of other cultures as well, which
        // may score a pair under the measure of letters the word pair takes.
        const CompParms& parms = *(f == pnfields::GivenName ? gnParms_ : snParms_);
        return !(parms.matchVariants && PackedName::hasVariants(q.token(qf, 0)) &&
                 PackedName::hasVariants(d.token(f, 0)));
    }
    // One word of q against one of d, as the field d's word stands in
    // scores it; gate is that field's threshold.
    // Kept inline: a reading that gives up after a pair or two would pay as
    // much again for the call.
    double alignedPair(const PackedName& q, NameFieldType qField, unsigned qi, const PackedName& d,
                       NameFieldType dField, unsigned di, double& weight, double& gate) {
        // A pair is scored in the field the data word stands in, as the
        // crossed reading scores the query's words in the data's fields and
        // as the candidate index looks a query word up in each field list
        // with that field's parameters: an initial matches where that field
        // takes initials, variants are those of that field.
        const bool given = dField == pnfields::GivenName;
        gate = (given ? gnParms_ : snParms_)->threshold;
        return pairScore(given ? gnScorer_ : snScorer_, q, qField, qi, d, dField, di, weight);
    }
    // Appends the aligned reading's event to the log: the pairs of the form
    // that won (alignedWords is run again on it).
    void explainAligned(const PackedName& q, const PackedName& d, bool regularized, const ScoreInfo& info);

    // Set by readingFields where the pair read contradicts (a word moved
    // between the fields); the aligned reading is then also tried.
    bool contradicted_ = false;
    // Where a compare keeps the pairs weakestStems finds to fail: the forms
    // it takes for query and data, and whether the query is the compare's
    // query read crossed (its given names are the query's surname, whose
    // words come after its given names in the aligned order). Inactive
    // (pairs null) outside a quiet compare.
    struct PairRecorder {
        FailingPairs* pairs = nullptr;
        const PackedName* query = nullptr;
        const PackedName* data = nullptr;
        const PackedName* original = nullptr;
        bool crossed = false;
    };
    PairRecorder recorder_;
    FailingPairs failingPairs_;
    // Starts keeping the pairs of `query` and d: the compare's query
    // `original`, or (crossed) its crossed form.
    void recordPairs(const PackedName& query, bool crossed, const PackedName& original, const PackedName& d) {
        recorder_ = PairRecorder{&failingPairs_, &query, &d, &original, crossed};
    }
    // The pairs of `pairs` (of q and d) of one word (of the query's words
    // or the data's, by its place) whose two words the regularized forms
    // hold unchanged at the same places: they fail there as well.
    static void carryPairs(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                           const FailingPairs& pairs, bool queryWord, unsigned word, FailingPairs& out);
    QuestorImpl* engine_;
    CompParms* gnParms_;
    CompParms* snParms_;
    ScoreLog* scoreLog_;
    FieldScorer gnScorer_;
    FieldScorer snScorer_;
    StorageStats storageStats_;
    PnBitmapList bitmapList_;
    // The query the crossed forms were made from, byte for byte, in arrays
    // of their own (a string's assign costs more than the copy).
    struct CrossedFrom {
        unsigned char bytes[PackedName::MaxSize];
        size_t size = 0;
    };
    CrossedFrom crossedFrom_, crossedRegFrom_;
    PackedName crossedQuery_, crossedReg_;
    // The moved names of movedName by the bytes of the name they came from,
    // the most recently asked for first; past MovedNamesKept names the one
    // asked for longest ago makes room, so that a query's own moved names
    // stay while a search meets thousands of entries once each. A moved
    // name is parsed with the engine's tables: it is made again once they
    // change (movedTables_, the engine's count of changes then).
    // An entry that makes room keeps its storage: its key's text, its
    // slot and its forms' records are written again (a search meets
    // thousands of entries once each, and would otherwise allocate for
    // every one of them).
    static constexpr size_t MovedNamesKept = 2048;
    struct MovedForms {
        std::string from;
        // packedTextHash of `from`, by which movedNames_ finds it.
        std::uint64_t hash = 0;
        // The first `used` are this name's; the rest lend their records'
        // storage to the next forms made.
        std::vector<MovedName> forms;
        size_t used = 0;
        // Its own place in movedOrder_.
        std::list<MovedForms>::iterator self;
    };
    std::list<MovedForms> movedOrder_;
    // The entries of movedOrder_ by the bytes they came from: every compare
    // of a pair that contradicts looks its two names up.
    ByteKeyIndex<MovedForms> movedNames_{MovedNamesKept};
    std::uint64_t movedTables_ = 0;
    // Counts the forms movedName made (and the times it dropped them all):
    // a form it handed out stays where it is while the count stands.
    std::uint64_t movedMade_ = 0;
    // The two entries asked for last: a search asks for its query's entry
    // between every two candidates', which they spare a hash of the name.
    MovedForms* movedRecent_[2] = {nullptr, nullptr};
    // The texts movedTexts writes, kept for their storage.
    std::string movedGn_, movedSn_;
    // The aligned reading's words (field and token index) and matrix.
    struct Word {
        NameFieldType field;
        unsigned index;
    };
    Word queryWords_[2 * PackedName::MaxTokens];
    Word dataWords_[2 * PackedName::MaxTokens];
    WordAlignment alignment_;
    WordAlignment namesakeAlignment_;
    WordPairMemo wordPairs_;
    double gates_[WordAlignment::MaxWords][WordAlignment::MaxWords];
};

}  // namespace questor
}  // namespace onomix

#endif
