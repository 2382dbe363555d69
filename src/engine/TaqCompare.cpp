// Comparison of the titles, affixes and qualifiers (TAQs) of two fields: each
// TAQ finds at most one partner of its own type on the other side, variant
// pairs first, then equal pairs, then pairs of differing texts; every pair
// and every TAQ left without partner multiplies the field score by its
// factor.

#include <cstring>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/ScoreLog.h"
#include "engine/TaqFactors.h"
#include "engine/Variants.h"

namespace onomix {
namespace questor {

// Side 1 is the query and side 2 the data in the log. When neither field has TAQs the score is
// left unchanged.
void FieldScorer::scoreTaqs(const PackedName& query, const PackedName& data, double& score) {
    const bool queryTaqs = fieldOf(query)[PackedName::fieldHasTaqs] == 1;
    const bool dataTaqs = fieldOf(data)[PackedName::fieldHasTaqs] == 1;
    if (queryTaqs && dataTaqs)
        compareBothTaqs(query, data, score);
    else if (queryTaqs)
        compareOneTaq(query, 1, score);
    else if (dataTaqs)
        compareOneTaq(data, 2, score);
}

void FieldScorer::compareOneTaq(const PackedName& name, int side, double& score) {
    // Without an availability array every token that is not of type 1 is charged as unpaired.
    chargeUnpairedTaqs(name, side, nullptr, score);
}

void FieldScorer::chargeUnpairedTaqs(const PackedName& name, int side, const unsigned char* available, double& score) {
    const unsigned char* f = fieldOf(name);
    const Culture culture = f[PackedName::fieldCulture];
    const unsigned count = f[PackedName::fieldNumTokens];
    for (unsigned t = 0; t < count; ++t) {
        const TokenType type = tokenOf(name, t)[PackedName::tokenType];
        // Type-1 tokens take no part in the TAQ comparison here or in compareBothTaqs; a zero in
        // available marks a token index that has already been paired.
        if (type == 1 || (available && !available[t])) continue;
        // The factor is looked up by the token's own type and the culture of the field being
        // charged.
        const double factor = taqFactors_.factor(type, TaqFactorUnpaired, culture);
        score *= factor;
        if (log_.enabled())
            log_.log(WhyMissingTaqId, LogPair(WhyField, side), LogPair(WhyText, tokenText(name, t).str()),
                     LogPair(WhyFactor, factor), LogPair(WhyScore, score));
    }
}

void FieldScorer::compareBothTaqs(const PackedName& query, const PackedName& data, double& score) {
    const unsigned char* qf = fieldOf(query);
    const unsigned char* df = fieldOf(data);
    const unsigned qCount = qf[PackedName::fieldNumTokens];
    const unsigned dCount = df[PackedName::fieldNumTokens];
    const Culture queryCulture = qf[PackedName::fieldCulture];

    // Pair records: row = query TAQ, column = data TAQ. TAQs past the
    // sixteenth of a field find no partner and take the missing factor.
    unsigned rows = 0, cols = 0;
    // rows and cols count only tokens that are not of type 1, so a record's position differs from
    // token positions; queryIndex and dataIndex map it back. cols restarts for each row and
    // reaches the same value on every row, because each row scans the same data tokens.
    for (unsigned qi = 0; qi < qCount && rows < MaxTaqs; ++qi) {
        const unsigned char* qt = tokenOf(query, qi);
        if (qt[PackedName::tokenType] == 1) continue;
        const BufString qText = tokenText(query, qi);
        cols = 0;
        for (unsigned di = 0; di < dCount && cols < MaxTaqs; ++di) {
            const unsigned char* dt = tokenOf(data, di);
            if (dt[PackedName::tokenType] == 1) continue;
            TaqPair& p = taqPairs_[rows][cols];
            p.queryIndex = static_cast<int>(qi);
            p.dataIndex = static_cast<int>(di);
            p.value = 0.0;
            // Records of differing types keep value 0 and are never claimed, because their kind is
            // not in the claiming order.
            if (qt[PackedName::tokenType] != dt[PackedName::tokenType]) {
                p.kind = TaqPairDifferentTypes;
            } else {
                const BufString dText = tokenText(data, di);
                double variant = 0.0;
                if (qText == dText) {
                    p.kind = TaqPairEqual;
                    p.value = 1.0;
                } else if (PackedName::hasVariants(qt) && PackedName::hasVariants(dt) &&
                           (variant = taqVariants_.score(qText, dText, 4, parms_.culture)) > 0.0) {
                    p.kind = TaqPairVariants;
                    p.value = variant;
                } else {
                    p.kind = TaqPairDifferentTexts;
                    // The factor for differing texts follows the query TAQ's type and the query
                    // field's culture.
                    p.value = taqFactors_.factor(qt[PackedName::tokenType], TaqFactorDiffer, queryCulture);
                }
            }
            ++cols;
        }
        ++rows;
    }

    // Both availability maps start fully available on every call and are indexed by token
    // position, not by record position.
    std::memset(queryTaqAvailable_, 1, sizeof queryTaqAvailable_);
    std::memset(dataTaqAvailable_, 1, sizeof dataTaqAvailable_);

    // Kinds are claimed in this order, and within one kind the scan runs row by row, so the first
    // matching record found takes both of its TAQs.
    static const unsigned char order[3] = {TaqPairVariants, TaqPairEqual, TaqPairDifferentTexts};
    for (unsigned char kind : order) {
        for (unsigned a = 0; a < rows; ++a) {
            for (unsigned b = 0; b < cols; ++b) {
                TaqPair& p = taqPairs_[a][b];
                if (p.kind != kind) continue;
                // The pair claims both TAQs: every other record of its row
                // (same query TAQ) and column (same data TAQ) is withdrawn.
                for (unsigned c = 0; c < cols; ++c) taqPairs_[a][c].kind = TaqPairWithdrawn;
                for (unsigned r = 0; r < rows; ++r) taqPairs_[r][b].kind = TaqPairWithdrawn;
                // The withdrawal loops also overwrote this record, so its kind is restored.
                // Example: with query TAQs A and B and one data TAQ X, where A–X and B–X are both
                // variants, A–X claims X, B–X is withdrawn and B later takes the unpaired factor.
                p.kind = kind;
                queryTaqAvailable_[p.queryIndex] = 0;
                dataTaqAvailable_[p.dataIndex] = 0;
                // An equal pair has value 1.0, so it is only logged and leaves the score as it is.
                if (kind == TaqPairEqual) {
                    if (log_.enabled())
                        log_.log(WhyTaqExactMatchId, LogPair(WhyData, tokenText(data, p.dataIndex).str()));
                } else {
                    score *= p.value;
                    if (log_.enabled())
                        log_.log(kind == TaqPairVariants ? WhyVariantTaqId : WhyDiffTaqFactorId,
                                 LogPair(WhyQuery, tokenText(query, p.queryIndex).str()),
                                 LogPair(WhyData, tokenText(data, p.dataIndex).str()), LogPair(WhyFactor, p.value),
                                 LogPair(WhyScore, score));
                }
            }
        }
    }

    // TAQs that stayed available, including any past the sixteenth, now take their unpaired
    // factor, query side first.
    chargeUnpairedTaqs(query, 1, queryTaqAvailable_, score);
    chargeUnpairedTaqs(data, 2, dataTaqAvailable_, score);
}

}  // namespace questor
}  // namespace onomix
