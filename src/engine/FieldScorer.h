#ifndef ONOMIX_ENGINE_FIELDSCORER_H
#define ONOMIX_ENGINE_FIELDSCORER_H

// Scoring of one name field (given names, surnames or an organisation name)
// of a query name against the same field of a data name, both in packed form.
// The score runs from 0 to 1 and is built from the states of the two fields,
// a matrix of stem-pair similarities aggregated by the score mode, factors
// for misplaced and missing stems, the titles, affixes and qualifiers (TAQs)
// of the two fields, a comparison of the fields with their blanks removed
// and the cap for regularized forms. Every step may explain itself in the
// shared score log.
//
// A scorer keeps its working storage (matrices, digraph positions, TAQ pair
// records, compressed-text buffers, the two Jaro objects) as members and
// reuses it on every call, so scoring allocates nothing of its own; it is
// used by one thread at a time.

#include <cstddef>
#include <cstdint>

#include "engine/BufString.h"
#include "engine/PackedName.h"
#include "engine/jaro.h"
#include "engine/jarowinkler.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {

class ustring;

namespace questor {

class CompParms;
class OrigVariants;
class Parser;
class QuestorImpl;
class ScoreLog;
class TaqFactors;
class Taqs;
class Terms;
class Variants;

class ONOMIX_API FieldScorer {
public:
    // Stems per field that take part in the pair matrix, and TAQs per field
    // that take part in the pairing of TAQs.
    static const unsigned MaxStems = 16;
    static const unsigned MaxTaqs = 16;
    // Digraph positions: the digraph measure reads at most this many bytes of
    // the data text.
    static const unsigned DigraphPositions = 128;
    // Texts up to this many bytes are matched digraph by digraph, without
    // the index (a bit for each data digraph used).
    static const unsigned SmallDigraphText = 16;
    // Longest compressed field text compared.
    static const size_t MaxCompressed = 255;

    // Pair of a query TAQ and a data TAQ.
    enum TaqPairKind : unsigned char {
        TaqPairWithdrawn = 0,
        TaqPairDifferentTypes = 1,
        TaqPairDifferentTexts = 2,
        TaqPairEqual = 3,
        TaqPairVariants = 4
    };
    struct TaqPair {
        int queryIndex;  // among all tokens of the query field
        int dataIndex;   // among all tokens of the data field
        unsigned char kind;
        double value;  // the factor of the pair
    };

    // Binds the scorer to the tables of the engine context, to the field's
    // parameters (read at every call, so changes take effect at the next) and
    // to the score log shared with the name scorer.
    FieldScorer(NameFieldType fieldType, const QuestorImpl& engine, const CompParms& parms, ScoreLog& log);
    FieldScorer(const FieldScorer&) = delete;
    FieldScorer& operator=(const FieldScorer&) = delete;

    NameFieldType fieldType() const { return fieldType_; }

    // Clears the pair-score and weight matrices.
    void initializeScores();

    // How many pairs the scorer has scored as variants of another culture
    // than its own: a field scored between two readings of it read none
    // where it stayed the same, and its pairs then scored as word pairs
    // (wordScore) score theirs.
    std::uint64_t otherCultureReads() const { return otherCultureReads_; }

    // The field score of the query against the data. `regularized` tells
    // that both are regularized forms: it selects the log keys and the cap.
    double fieldScore(const PackedName& query, const PackedName& data, bool regularized);
    // score = fieldScore; true unless it lies below the field threshold.
    bool fieldMatch(const PackedName& query, const PackedName& data, double& score, bool regularized);
    // True when the two field states (0 unknown, 1 known, 2 none) decide the
    // score on their own.
    bool unknownScore(int queryState, int dataState, double& score);
    // Aggregates the pair matrix of nq query stems and nd data stems by the
    // score mode.
    double bestScore(int nq, int nd);
    // May raise the score from the similarity of the compressed field texts;
    // for persons it reads the pair matrix the last fieldScore filled.
    void compressedScore(const PackedName& query, const PackedName& data, double& score, bool regularized);
    // Whether a stem of either side (nq query stems, nd data stems) meets
    // no stem of the other at the field threshold in the pair matrix the
    // last fieldScore filled.
    bool unmatchedStem(int nq, int nd) const;
    // Whether the regularized forms could score above `score`: they score
    // at most their cap. With the log on they are scored all the same, as
    // their steps are explained.
    bool regularizedMayExceed(double score) const;
    // The same for a pair whose regularized forms are at hand: where each
    // name's regularized field reads as its plain field does (readsAlike),
    // the regularized pair scores what the plain pair scored, capped, and
    // cannot exceed it either.
    bool regularizedMayExceed(double score, const PackedName& query, const PackedName& data, const PackedName& queryReg,
                              const PackedName& dataReg) const;
    // Whether fieldScore reads this scorer's field of the two names alike:
    // the same field record but for its positions, the same field text,
    // compressed span and token entries (their texts, types and flags), and
    // for given names the same surname culture (the variant groups of other
    // cultures look it up). A name's regularized form often leaves a field
    // as it was.
    bool readsAlike(const PackedName& a, const PackedName& b) const;
    // The part of readsAlike the field records tell.
    bool recordsAlike(const PackedName& a, const PackedName& b) const;
    // The cap of a score computed from regularized forms.
    double finalScore(const PackedName& query, const PackedName& data, double score, bool regularized);
    // True when the text is one byte long or holds a blank-separated run of
    // exactly one byte; false for an empty text.
    static bool containsInitial(const BufString& text);

    void loggingOn();
    void loggingOff();

    // Token similarity. Tokens are views into packed names or into the
    // scorer's compressed-text buffers.
    double jaroWinklerScore(const BufString& query, const BufString& data, bool leftBias);
    double digraphScore(const BufString& query, const BufString& data, bool leftBias);
    // The left-biased digraph score from the positions the last digraphScore
    // recorded; lengths without trailing blanks.
    double digraphLeftBias(const char* query, const char* data, int queryLength, int dataLength);
    // The similarity measure the score type, the short-names switch and the
    // text lengths select, for two texts of any origin.
    double textSimilarity(const BufString& query, const BufString& data) { return similarity(query, data); }
    bool initialScore(const BufString& query, const BufString& data, double& score);
    // Token indexes count every token of the field, stems and TAQs alike.
    bool variantScore(const PackedName& query, const PackedName& data, int queryIndex, int dataIndex, double& score);
    // The best variant score under the cultures the two names give this field
    // (and, for given names, their surnames) other than the comparison's.
    double otherCulturesVariantScore(const PackedName& query, const PackedName& data, const BufString& q,
                                     const BufString& d) const;
    void applyTermWeight(const PackedName& query, const PackedName& data, int queryIndex, int dataIndex, double& score,
                         double& weight);

    // Score of one word of the query against one word of the data, each
    // read from the field it stands in (1 given name, 2 surname; indexes
    // count every token of that field), under this scorer's parameters as
    // if both stood in its field: initials, equality, variants, then the
    // similarity measure, times the pair's term weight (weight out, 1
    // without one). The variant groups and term weights looked up are this
    // field's, for words whose flags say they have variants or are terms
    // in their own fields. No factor for the words' positions: the aligned
    // reading of the person scorer pairs words whatever their places.
    double wordScore(const PackedName& query, NameFieldType queryField, unsigned queryIndex, const PackedName& data,
                     NameFieldType dataField, unsigned dataIndex, double& weight);
    // The same without the term weight.
    double wordSimilarity(const PackedName& query, NameFieldType queryField, unsigned queryIndex,
                          const PackedName& data, NameFieldType dataField, unsigned dataIndex);

    // TAQ comparison: multiplies the score by the factors of the two fields'
    // TAQs. compareOneTaq takes side 1 for the query, 2 for the data.
    void scoreTaqs(const PackedName& query, const PackedName& data, double& score);
    void compareOneTaq(const PackedName& name, int side, double& score);
    void compareBothTaqs(const PackedName& query, const PackedName& data, double& score);

    // Native-script score of two original-script full names (defined in
    // OrigFullnameScore.cpp); oops tells that the characters match only in
    // another order.
    double origFullnameScore(const ustring& query, const ustring& data, bool& oops);

private:
    // Jaro-Winkler or digraph measure, as the score type, the short-names
    // switch and the text lengths select.
    double similarity(const BufString& query, const BufString& data);
    // wordSimilarity of two tokens found already: their entries and texts.
    double tokenSimilarity(const unsigned char* qt, const BufString& q, const unsigned char* dt, const BufString& d);
    // Field record and token entry of a packed name for this scorer's field
    // (read for every word pair: inline).
    const unsigned char* fieldOf(const PackedName& name) const { return name.field(fieldType_); }
    const unsigned char* tokenOf(const PackedName& name, unsigned index) const {
        return name.token(fieldType_, index);
    }
    BufString tokenText(const PackedName& name, unsigned index) const {
        const unsigned char* t = tokenOf(name, index);
        return BufString(name.text(t[PackedName::tokenTextBeg]), name.text(t[PackedName::tokenTextEnd]));
    }
    BufString fieldText(const PackedName& name) const {
        const unsigned char* f = fieldOf(name);
        return BufString(name.text(f[PackedName::fieldTextBeg]), name.text(f[PackedName::fieldTextEnd]));
    }
    // Multiplies the score by the unpaired factor of every TAQ of the field
    // that is still available (all of them without an availability array).
    void chargeUnpairedTaqs(const PackedName& name, int side, const unsigned char* available, double& score);
    // The compressed span of the field without blanks, into buf (at most
    // MaxCompressed bytes).
    BufString compress(const PackedName& name, char* buf) const;
    // Slot of a digraph in the digraph index; with insert, an empty slot is
    // claimed for it. -1 when it is absent and not inserted.
    int digraphSlot(std::uint16_t digraph, bool insert) {
        // At most 127 digraphs go into 256 slots, so a free slot always ends
        // the probe.
        unsigned slot = (static_cast<std::uint32_t>(digraph) * 2654435761u) >> 24;
        for (;;) {
            if (slotGeneration_[slot] != digraphGeneration_) {
                if (!insert) return -1;
                slotGeneration_[slot] = digraphGeneration_;
                slotDigraph_[slot] = digraph;
                slotFirstFree_[slot] = -1;
                return static_cast<int>(slot);
            }
            if (slotDigraph_[slot] == digraph) return static_cast<int>(slot);
            slot = (slot + 1) % DigraphSlots;
        }
    }

    NameFieldType fieldType_;
    const Variants& variants_;
    const OrigVariants& origVariants_;
    const Taqs& taqs_;
    const TaqFactors& taqFactors_;
    const Variants& taqVariants_;
    const Terms& terms_;
    const Parser& parser_;
    const CompParms& parms_;
    ScoreLog& log_;

    // Row = data stem, column = query stem.
    double scores_[MaxStems][MaxStems];
    double weights_[MaxStems][MaxStems];
    int positions_[DigraphPositions];
    // Index of the data's digraphs, so that each query digraph finds its
    // first free partner in constant time: a small open-addressing table
    // from digraph to the first free position holding it, and for each
    // position the next one holding the same digraph. Slots of an older
    // generation count as empty, so the table is never cleared per call.
    static const unsigned DigraphSlots = 256;
    std::uint32_t digraphGeneration_;
    std::uint64_t otherCultureReads_ = 0;
    std::uint32_t slotGeneration_[DigraphSlots];
    std::uint16_t slotDigraph_[DigraphSlots];
    int slotFirstFree_[DigraphSlots];
    int nextSameDigraph_[DigraphPositions];
    // Row = query TAQ, column = data TAQ.
    TaqPair taqPairs_[MaxTaqs][MaxTaqs];
    // Indexed by token index. A whole-name field of a person reaches over
    // both token arrays, so it can hold twice the tokens of one field.
    unsigned char queryTaqAvailable_[2 * PackedName::MaxTokens];
    unsigned char dataTaqAvailable_[2 * PackedName::MaxTokens];
    Jaro jaro_;
    JaroWinkler jaroWinkler_;

    bool shortNames_;
    char compQuery_[MaxCompressed + 1];
    char compData_[MaxCompressed + 1];
};

}  // namespace questor
}  // namespace onomix

#endif
