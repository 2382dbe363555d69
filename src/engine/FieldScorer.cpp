#include "engine/FieldScorer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/CompParms.h"
#include "engine/NameScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/ShortNames.h"
#include "engine/Terms.h"
#include "engine/Variants.h"

namespace onomix {
namespace questor {

namespace {
const NameFieldType GN_FIELD = 1;
const NameFieldType SN_FIELD = 2;
const NameFieldType ON_FIELD = 3;
}  // namespace

namespace {

// Normaliser of the left-biased digraph score for a text of n bytes: the
// running sums of 1.0, 0.9, ..., 0.1, then 0.1 more for every further byte.
const double leftBiasTotals[10] = {1.0, 1.9, 2.7, 3.4, 4.0, 4.5, 4.9, 5.2, 5.4, 5.5};

double leftBiasTotal(int n) {
    if (n < 0) return 0.0;
    if (n <= 9) return leftBiasTotals[n];
    return 5.5 + 0.1 * (n - 9);
}

// Length without the blanks at the end; 0 for an all-blank text.
size_t trimmedLength(const char* text, size_t length) {
    while (length > 0 && text[length - 1] == ' ') --length;
    return length;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::uint16_t digraphOf(const char* p) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(p[0]) << 8) | static_cast<unsigned char>(p[1]));
}

}  // namespace

FieldScorer::FieldScorer(NameFieldType fieldType, const QuestorImpl& engine, const CompParms& parms, ScoreLog& log)
    : fieldType_(fieldType), variants_(engine.variants()), origVariants_(engine.origVariants()), taqs_(engine.taqs()),
      taqFactors_(engine.taqFactors()), taqVariants_(engine.taqVariants()), terms_(engine.terms()),
      parser_(engine.parser()), parms_(parms), log_(log), shortNames_(shortNamesEnabled()) {
    initializeScores();
    std::fill(positions_, positions_ + DigraphPositions, -1);
    digraphGeneration_ = 0;
    std::memset(slotGeneration_, 0, sizeof slotGeneration_);
    std::memset(slotDigraph_, 0, sizeof slotDigraph_);
    std::fill(slotFirstFree_, slotFirstFree_ + DigraphSlots, -1);
    std::fill(nextSameDigraph_, nextSameDigraph_ + DigraphPositions, -1);
    std::memset(taqPairs_, 0, sizeof taqPairs_);
    std::memset(queryTaqAvailable_, 0, sizeof queryTaqAvailable_);
    std::memset(dataTaqAvailable_, 0, sizeof dataTaqAvailable_);
    compQuery_[0] = compData_[0] = '\0';
}

void FieldScorer::initializeScores() {
    for (unsigned r = 0; r < MaxStems; ++r) {
        for (unsigned c = 0; c < MaxStems; ++c) {
            scores_[r][c] = 0.0;
            weights_[r][c] = 0.0;
        }
    }
}

void FieldScorer::loggingOn() { log_.enable(); }

void FieldScorer::loggingOff() { log_.disable(); }

// ---------------------------------------------------------------------------
// Packed-name access

BufString FieldScorer::compress(const PackedName& name, char* buf) const {
    const unsigned char* f = fieldOf(name);
    const char* p = name.text(f[PackedName::fieldCompTextBeg]);
    const char* end = name.text(f[PackedName::fieldCompTextEnd]);
    size_t n = 0;
    if (end - p <= static_cast<std::ptrdiff_t>(MaxCompressed)) {
        // The blank-free bytes cannot outnumber the bytes: every byte is
        // written and a blank's place taken by the next.
        for (; p < end; ++p) {
            buf[n] = *p;
            n += *p != ' ';
        }
    } else {
        for (; p < end && n < MaxCompressed; ++p) {
            if (*p != ' ') buf[n++] = *p;
        }
    }
    buf[n] = '\0';
    return BufString(buf, buf + n);
}

// ---------------------------------------------------------------------------
// Token similarity

double FieldScorer::similarity(const BufString& query, const BufString& data) {
    bool jaroWinkler = parms_.scoreType == ScoreTypeJW;
    // Under the short-names rule a short text is better served by the
    // character measure, whose digraphs are too few to tell much.
    if (shortNames_ && (query.size() <= 5 || data.size() <= 5)) jaroWinkler = true;
    return jaroWinkler ? jaroWinklerScore(query, data, parms_.leftBias) : digraphScore(query, data, parms_.leftBias);
}

double FieldScorer::jaroWinklerScore(const BufString& query, const BufString& data, bool leftBias) {
    double score;
    if (leftBias) {
        score = jaroWinkler_.diff(query.begin(), query.size(), data.begin(), data.size()) / 1000.0;
        if (log_.enabled()) log_.log(WhyScoreJaroWinklerId, LogPair(WhyScore, score));
    } else {
        score = jaro_.diff(query.begin(), query.size(), data.begin(), data.size()) / 1000.0;
        if (log_.enabled()) log_.log(WhyScoreJaroId, LogPair(WhyScore, score));
    }
    return score;
}

double FieldScorer::digraphScore(const BufString& query, const BufString& data, bool leftBias) {
    if (query.empty() || data.empty()) return 0.0;

    const char* a = query.begin();
    const char* b = data.begin();
    const size_t na = trimmedLength(a, query.size());
    const size_t nb = trimmedLength(b, std::min<size_t>(data.size(), DigraphPositions));
    if (na == 0 || nb == 0) return 0.0;
    // Only the data's positions are written, and read by the left bias
    // alone.
    if (leftBias) std::fill(positions_, positions_ + nb, -1);

    // Each digraph of the data is matched at most once, by the first query
    // digraph that finds it free, and always at its first free position.
    int sum = 0;
    if (na <= SmallDigraphText && nb <= SmallDigraphText) {
        // Words are mostly this short: each query digraph is compared with
        // all of the data's few digraphs at once (a bit for each position),
        // which costs less than filling the index.
        std::uint16_t dataDigraphs[SmallDigraphText] = {};
        for (size_t l = 0; l + 1 < nb; ++l) dataDigraphs[l] = digraphOf(b + l);
        // Positions past the data's last digraph never match.
        std::uint32_t unmatched = (1u << (nb - 1)) - 1u;
#if defined(__SSE2__)
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dataDigraphs));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dataDigraphs + 8));
#endif
        for (size_t j = 0; j + 1 < na && unmatched != 0; ++j) {
            const std::uint16_t digraph = digraphOf(a + j);
#if defined(__SSE2__)
            const __m128i probe = _mm_set1_epi16(static_cast<short>(digraph));
            const __m128i equal = _mm_packs_epi16(_mm_cmpeq_epi16(low, probe), _mm_cmpeq_epi16(high, probe));
            const std::uint32_t same = static_cast<std::uint32_t>(_mm_movemask_epi8(equal)) & unmatched;
#else
            std::uint32_t same = 0;
            for (unsigned l = 0; l < SmallDigraphText; ++l)
                same |= static_cast<std::uint32_t>(dataDigraphs[l] == digraph) << l;
            same &= unmatched;
#endif
            if (same == 0) continue;
            const unsigned l = static_cast<unsigned>(__builtin_ctz(same));
            unmatched &= ~(1u << l);
            if (leftBias) positions_[l] = static_cast<int>(j + l);
            sum += 2;
        }
    } else {
        // The used positions of a digraph are a prefix of its chain in the
        // index, so the chain's first free entry is the leftmost free
        // match. Linear in the two lengths.
        if (++digraphGeneration_ == 0) {
            std::memset(slotGeneration_, 0, sizeof slotGeneration_);
            digraphGeneration_ = 1;
        }
        for (size_t l = nb - 1; l-- > 0;) {
            const int slot = digraphSlot(digraphOf(b + l), true);
            nextSameDigraph_[l] = slotFirstFree_[slot];
            slotFirstFree_[slot] = static_cast<int>(l);
        }
        for (size_t j = 0; j + 1 < na; ++j) {
            const int slot = digraphSlot(digraphOf(a + j), false);
            if (slot < 0) continue;
            const int l = slotFirstFree_[slot];
            if (l < 0) continue;
            if (leftBias) positions_[l] = static_cast<int>(j) + l;
            slotFirstFree_[slot] = nextSameDigraph_[l];
            sum += 2;
        }
    }

    double score;
    if (!leftBias) {
        if (a[0] == b[0]) sum += 2;
        if (a[na - 1] == b[nb - 1]) sum += 2;
        score = static_cast<double>(sum) / static_cast<double>(na + nb + 2);
        if (log_.enabled()) log_.log(WhyDigraphNoLbId, LogPair(WhyScore, score));
    } else {
        score = digraphLeftBias(a, b, static_cast<int>(na), static_cast<int>(nb));
        if (log_.enabled()) log_.log(WhyDigraphLbId, LogPair(WhyScore, score));
    }
    return score;
}

double FieldScorer::digraphLeftBias(const char* query, const char* data, int queryLength, int dataLength) {
    if (query == nullptr || data == nullptr || queryLength <= 0 || dataLength <= 0) return 0.0;
    if (dataLength > static_cast<int>(DigraphPositions)) dataLength = static_cast<int>(DigraphPositions);

    double sum = query[0] == data[0] ? 2.0 : 0.0;
    // The last bytes take the one position no digraph of the data occupies.
    if (query[queryLength - 1] == data[dataLength - 1]) positions_[dataLength - 1] = queryLength + dataLength - 2;
    for (int i = 0; i < dataLength; ++i) {
        const int record = positions_[i];
        if (record == -1) continue;
        if (i <= 16)
            sum += std::max(0.2, 1.8 - 0.1 * record);
        else
            sum += 0.2;
    }
    return sum / (leftBiasTotal(queryLength) + leftBiasTotal(dataLength));
}

bool FieldScorer::initialScore(const BufString& query, const BufString& data, double& score) {
    if (!parms_.matchInitials) return false;
    if (query.size() != 1 && data.size() != 1) return false;
    if (query.empty() || data.empty()) return false;
    const char a = *query.begin(), b = *data.begin();
    if (isDigit(a) || isDigit(b) || a != b) return false;
    if (query.size() == 1 && data.size() == 1) {
        score = parms_.initialOnInitialScore;
        if (log_.enabled()) log_.log(WhyInitInitId, LogPair(WhyScore, score));
    } else {
        score = parms_.initialOnTokenScore;
        if (log_.enabled()) log_.log(WhyInitTokenId, LogPair(WhyScore, score));
    }
    return true;
}

bool FieldScorer::variantScore(const PackedName& query, const PackedName& data, int queryIndex, int dataIndex,
                               double& score) {
    if (!parms_.matchVariants) return false;
    const unsigned char* qt = tokenOf(query, static_cast<unsigned>(queryIndex));
    const unsigned char* dt = tokenOf(data, static_cast<unsigned>(dataIndex));
    if (!PackedName::hasVariants(qt) || !PackedName::hasVariants(dt)) return false;
    const BufString q = tokenText(query, static_cast<unsigned>(queryIndex));
    const BufString d = tokenText(data, static_cast<unsigned>(dataIndex));
    score = variants_.score(q, d, fieldType_, parms_.culture);
    if (score <= 0.0 && fieldType_ != ON_FIELD) {
        score = otherCulturesVariantScore(query, data, q, d);
        if (score > 0.0) ++otherCultureReads_;
    }
    if (score > 0.0) {
        if (log_.enabled())
            log_.log(WhyVariantId, LogPair(WhyQuery, q.str()), LogPair(WhyData, d.str()), LogPair(WhyScore, score));
        return true;
    }
    return false;
}

double FieldScorer::otherCulturesVariantScore(const PackedName& query, const PackedName& data, const BufString& q,
                                              const BufString& d) const {
    // The comparison's culture is one side's decision, which can be unsure:
    // THOMAS read German beside the Anglo BROWN misses the Anglo THOMAS:TOM.
    // A group of the culture either side gives this field applies, and for
    // given names a group of either side's surname culture too.
    const Culture cultures[] = {packedCulture(query, fieldType_), packedCulture(data, fieldType_),
                                fieldType_ == GN_FIELD ? packedCulture(query, SN_FIELD) : Culture(-1),
                                fieldType_ == GN_FIELD ? packedCulture(data, SN_FIELD) : Culture(-1)};
    double best = 0.0;
    for (size_t i = 0; i < sizeof(cultures) / sizeof(cultures[0]); ++i) {
        const Culture c = cultures[i];
        if (c <= 0 || c == parms_.culture) continue;
        bool seen = false;
        for (size_t k = 0; k < i; ++k) seen = seen || cultures[k] == c;
        if (!seen) best = std::max(best, variants_.score(q, d, fieldType_, c));
    }
    return best;
}

void FieldScorer::applyTermWeight(const PackedName& query, const PackedName& data, int queryIndex, int dataIndex,
                                  double& score, double& weight) {
    double queryWeight = 1.0, dataWeight = 1.0;
    bool found = false;
    if (tokenOf(query, static_cast<unsigned>(queryIndex))[PackedName::tokenIsTerm] == 1)
        found = terms_.weight(tokenText(query, static_cast<unsigned>(queryIndex)), fieldType_, parms_.culture,
                              queryWeight) ||
                found;
    if (tokenOf(data, static_cast<unsigned>(dataIndex))[PackedName::tokenIsTerm] == 1)
        found =
            terms_.weight(tokenText(data, static_cast<unsigned>(dataIndex)), fieldType_, parms_.culture, dataWeight) ||
            found;
    if (!found) return;
    const double w = std::min(queryWeight, dataWeight);
    score *= w;
    weight = w;
    if (log_.enabled()) log_.log(WhyTermWeightId, LogPair(WhyTermWeight, w), LogPair(WhyScore, score));
}

// Inlined in both callers: a call of its own would cost the organisation
// scorer's word pairs more than the tokens found twice did.
[[gnu::always_inline]] inline double FieldScorer::tokenSimilarity(const unsigned char* qt, const BufString& q,
                                                                const unsigned char* dt, const BufString& d) {
    if (log_.enabled()) log_.log(WhyComparingTokensId, LogPair(WhyQuery, q.str()), LogPair(WhyData, d.str()));

    double score = 0.0;
    // The same order as a pair of the field's matrix: an initial first, so
    // that two equal initials score as initials.
    const bool initial = (q.size() == 1 || d.size() == 1) && initialScore(q, d, score);
    if (!initial) {
        if (q == d) {
            score = 1.0;
        } else {
            score = 0.0;
            // A word's flags tell whether it has variants or is a term in its
            // own field; the groups and weights are this field's.
            if (parms_.matchVariants && PackedName::hasVariants(qt) && PackedName::hasVariants(dt))
                score = variants_.score(q, d, fieldType_, parms_.culture);
            if (score > 0.0) {
                if (log_.enabled())
                    log_.log(WhyVariantId, LogPair(WhyQuery, q.str()), LogPair(WhyData, d.str()),
                             LogPair(WhyScore, score));
            } else {
                score = similarity(q, d);
            }
        }
    }

    return score;
}

double FieldScorer::wordScore(const PackedName& query, NameFieldType queryField, unsigned queryIndex,
                              const PackedName& data, NameFieldType dataField, unsigned dataIndex, double& weight) {
    // The tokens are found once for the similarity and the term weights.
    const unsigned char* qt = query.token(queryField, queryIndex);
    const unsigned char* dt = data.token(dataField, dataIndex);
    const BufString q(query.text(qt[PackedName::tokenTextBeg]), query.text(qt[PackedName::tokenTextEnd]));
    const BufString d(data.text(dt[PackedName::tokenTextBeg]), data.text(dt[PackedName::tokenTextEnd]));
    double score = tokenSimilarity(qt, q, dt, d);
    weight = 1.0;
    // Only a term weighs: its flag is read before its text is looked up.
    if (qt[PackedName::tokenIsTerm] != 1 && dt[PackedName::tokenIsTerm] != 1) return score;
    double queryWeight = 1.0, dataWeight = 1.0;
    const bool queryTerm =
        qt[PackedName::tokenIsTerm] == 1 && terms_.weight(q, fieldType_, parms_.culture, queryWeight);
    const bool dataTerm = dt[PackedName::tokenIsTerm] == 1 && terms_.weight(d, fieldType_, parms_.culture, dataWeight);
    if (queryTerm || dataTerm) {
        weight = std::min(queryWeight, dataWeight);
        score *= weight;
        if (log_.enabled()) log_.log(WhyTermWeightId, LogPair(WhyTermWeight, weight), LogPair(WhyScore, score));
    }
    return score;
}

double FieldScorer::wordSimilarity(const PackedName& query, NameFieldType queryField, unsigned queryIndex,
                                   const PackedName& data, NameFieldType dataField, unsigned dataIndex) {
    const unsigned char* qt = query.token(queryField, queryIndex);
    const unsigned char* dt = data.token(dataField, dataIndex);
    const BufString q(query.text(qt[PackedName::tokenTextBeg]), query.text(qt[PackedName::tokenTextEnd]));
    const BufString d(data.text(dt[PackedName::tokenTextBeg]), data.text(dt[PackedName::tokenTextEnd]));
    return tokenSimilarity(qt, q, dt, d);
}

// ---------------------------------------------------------------------------
// Field score

bool FieldScorer::containsInitial(const BufString& text) {
    const char* p = text.begin();
    const char* end = text.end();
    if (p == end) return false;
    if (end - p == 1) return true;
    while (p < end) {
        while (p < end && *p == ' ') ++p;
        const char* start = p;
        while (p < end && *p != ' ') ++p;
        if (p - start == 1) return true;
    }
    return false;
}

bool FieldScorer::unknownScore(int queryState, int dataState, double& score) {
    const char* key = nullptr;
    const double unknown = parms_.nameUnknownScore;
    const double halfway = (1.0 + unknown) * 0.5;
    switch (queryState) {
    case FIELD_UNKNOWN:
        if (dataState == FIELD_UNKNOWN) {
            score = halfway;
            key = WhyUnknownUnknownId;
        } else if (dataState == FIELD_KNOWN) {
            score = unknown;
            key = WhyUnknownKnownId;
        } else if (dataState == FIELD_NONE) {
            score = halfway;
            key = WhyUnknownNoneId;
        }
        break;
    case FIELD_KNOWN:
        if (dataState == FIELD_UNKNOWN) {
            score = unknown;
            key = WhyKnownUnknownId;
        } else if (dataState == FIELD_NONE) {
            score = parms_.noNameScore;
            key = WhyKnownNoneId;
        }
        break;
    case FIELD_NONE:
        if (dataState == FIELD_UNKNOWN) {
            score = halfway;
            key = WhyNoneUnknownId;
        } else if (dataState == FIELD_KNOWN) {
            score = parms_.noNameScore;
            key = WhyNoneKnownId;
        } else if (dataState == FIELD_NONE) {
            score = 1.0;
            key = WhyNoneNoneId;
        }
        break;
    default:
        break;
    }
    if (key == nullptr) return false;
    if (log_.enabled()) log_.log(key, LogPair(WhyScore, score));
    return true;
}

double FieldScorer::fieldScore(const PackedName& query, const PackedName& data, bool regularized) {
    const unsigned char* qf = fieldOf(query);
    const unsigned char* df = fieldOf(data);
    const BufString qText = fieldText(query);
    const BufString dText = fieldText(data);
    const char* tokensKey = regularized ? WhyComparingRegTokensId : WhyComparingTokensId;

    if (log_.enabled())
        log_.log(regularized ? WhyComparingRegFieldsId : WhyComparingFieldsId, LogPair(WhyQuery, qText.str()),
                 LogPair(WhyData, dText.str()));

    double score = 0.0;
    if (unknownScore(qf[PackedName::fieldState], df[PackedName::fieldState], score))
        return finalScore(query, data, score, regularized);

    // Equal texts are a match unless an initial hides in them: J SMITH and
    // J SMITH must still pay for the initial.
    if (qText == dText && !containsInitial(qText)) {
        score = 1.0;
        if (log_.enabled()) log_.log(WhyExactMatchId, LogPair(WhyScore, score));
        return finalScore(query, data, score, regularized);
    }

    const int nq = qf[PackedName::fieldNumStems];
    const int nd = df[PackedName::fieldNumStems];
    const unsigned qTokens = qf[PackedName::fieldNumTokens];
    const unsigned dTokens = df[PackedName::fieldNumTokens];

    double max = 0.0;
    unsigned i = 0;      // query stem index
    unsigned found = 0;  // data stems the tokens hold, as each row counts them
    for (unsigned qi = 0; qi < qTokens && i < MaxStems; ++qi) {
        const unsigned char* qt = tokenOf(query, qi);
        if (qt[PackedName::tokenType] != 1) continue;
        const BufString qTok = tokenText(query, qi);
        unsigned k = 0;  // data stem index
        for (unsigned di = 0; di < dTokens && k < MaxStems; ++di) {
            const unsigned char* dt = tokenOf(data, di);
            if (dt[PackedName::tokenType] != 1) continue;
            const BufString dTok = tokenText(data, di);
            if (log_.enabled()) log_.log(tokensKey, LogPair(WhyQuery, qTok.str()), LogPair(WhyData, dTok.str()));

            double pair = 0.0;
            // An initial is tried before equality, so two equal initials
            // score as initials.
            const bool initial = (qTok.size() == 1 || dTok.size() == 1) && initialScore(qTok, dTok, pair);
            if (!initial) {
                // The flags variantScore reads first are read here: most
                // pairs have no variants to look up.
                if (qTok == dTok) {
                    pair = 1.0;
                    if (log_.enabled()) log_.log(WhyExactMatchId, LogPair(WhyScore, pair));
                } else if (!(parms_.matchVariants && PackedName::hasVariants(qt) && PackedName::hasVariants(dt)) ||
                           !variantScore(query, data, static_cast<int>(qi), static_cast<int>(di), pair)) {
                    pair = similarity(qTok, dTok);
                }
            }

            if (i != k) {
                pair *= parms_.oopsFactor;
                if (log_.enabled())
                    log_.log(WhyOopsFactorId, LogPair(WhyFactor, parms_.oopsFactor), LogPair(WhyScore, pair));
            }
            if (parms_.anchorType == AnchorFirst && !(i == 0 && k == 0)) {
                pair *= parms_.anchorFactor;
                if (log_.enabled())
                    log_.log(WhyAnchorFirstId, LogPair(WhyFactor, parms_.anchorFactor), LogPair(WhyScore, pair));
            } else if (parms_.anchorType == AnchorLast &&
                       !(static_cast<int>(i) == nq - 1 && static_cast<int>(k) == nd - 1)) {
                pair *= parms_.anchorFactor;
                if (log_.enabled())
                    log_.log(WhyAnchorLastId, LogPair(WhyFactor, parms_.anchorFactor), LogPair(WhyScore, pair));
            }

            double weight = 1.0;
            // Only a term weighs: the flags applyTermWeight reads first.
            if (qt[PackedName::tokenIsTerm] == 1 || dt[PackedName::tokenIsTerm] == 1)
                applyTermWeight(query, data, static_cast<int>(qi), static_cast<int>(di), pair, weight);

            scores_[k][i] = pair;
            weights_[k][i] = weight;
            if (pair > max) max = pair;
            ++k;
        }
        found = k;
        ++i;
    }
    // Every cell the aggregation reads must come from this call, also when
    // a record counts more stems than its tokens hold: the cells no pair
    // wrote are cleared (most fields' pairs write them all).
    const unsigned cols = static_cast<unsigned>(std::min<int>(std::max(nq, 0), MaxStems));
    const unsigned rows = static_cast<unsigned>(std::min<int>(std::max(nd, 0), MaxStems));
    if (i < cols || found < rows) {
        for (unsigned r = 0; r < rows; ++r) {
            for (unsigned c = r < found ? i : 0; c < cols; ++c) {
                scores_[r][c] = 0.0;
                weights_[r][c] = 0.0;
            }
        }
    }

    double total = (nq > 1 && nd > 1) ? bestScore(nq, nd) : max;

    for (int n = std::abs(nq - nd); n > 0; --n) {
        total *= parms_.missingStemFactor;
        if (log_.enabled())
            log_.log(WhyMissingStemId, LogPair(WhyFactor, parms_.missingStemFactor), LogPair(WhyScore, total));
    }

    scoreTaqs(query, data, total);
    compressedScore(query, data, total, regularized);
    return finalScore(query, data, total, regularized);
}

bool FieldScorer::unmatchedStem(int nq, int nd) const {
    const int cols = std::min<int>(nq, MaxStems), rows = std::min<int>(nd, MaxStems);
    if (cols <= 0 || rows <= 0) return false;
    for (int c = 0; c < cols; ++c) {
        bool met = false;
        for (int r = 0; r < rows && !met; ++r) met = !(scores_[r][c] < parms_.threshold);
        if (!met) return true;
    }
    for (int r = 0; r < rows; ++r) {
        bool met = false;
        for (int c = 0; c < cols && !met; ++c) met = !(scores_[r][c] < parms_.threshold);
        if (!met) return true;
    }
    return false;
}

bool FieldScorer::fieldMatch(const PackedName& query, const PackedName& data, double& score, bool regularized) {
    score = fieldScore(query, data, regularized);
    return !(score < parms_.threshold);
}

double FieldScorer::bestScore(int nq, int nd) {
    const int x = std::max(0, std::min<int>(nq, MaxStems));
    const int y = std::max(0, std::min<int>(nd, MaxStems));
    if (log_.enabled()) log_.log(WhyBestScoreId, LogPair("x", x), LogPair("y", y));

    if (parms_.scoreMode == ScoreModeHighest) {
        double best = 0.0;
        for (int r = 0; r < y; ++r)
            for (int c = 0; c < x; ++c)
                if (scores_[r][c] > best) best = scores_[r][c];
        if (log_.enabled()) log_.log(WhyScoreModeHighId, LogPair(WhyScore, best));
        return best;
    }

    // Greedy one-to-one assignment: the best free pair first, then its row
    // and column leave the game.
    const int pairs = std::min(x, y);
    double total = 0.0, weightSum = 0.0, lowest = 1.0;
    if (x == 2 && y == 2) {
        // Two words against two, the commonest: the best of the four cells
        // (the first in the matrix's order where several are), then the one
        // cell its row and column leave free, as the loop below takes them.
        int br = 0, bc = 0;
        double best = scores_[0][0];
        if (scores_[0][1] > best) {
            best = scores_[0][1];
            bc = 1;
        }
        if (scores_[1][0] > best) {
            best = scores_[1][0];
            br = 1;
            bc = 0;
        }
        if (scores_[1][1] > best) {
            best = scores_[1][1];
            br = 1;
            bc = 1;
        }
        const double other = scores_[1 - br][1 - bc];
        total += best;
        weightSum += weights_[br][bc];
        lowest = std::min(lowest, best);
        total += other;
        weightSum += weights_[1 - br][1 - bc];
        lowest = std::min(lowest, other);
    } else {
        bool rowFree[MaxStems], colFree[MaxStems];
        std::fill(rowFree, rowFree + MaxStems, true);
        std::fill(colFree, colFree + MaxStems, true);
        for (int n = 0; n < pairs; ++n) {
            // When no free cell scores above 0, the first free cell is the
            // pair that scores 0: its weight counts, not that of a cell
            // already taken (a light word such as AL matched at the start
            // would otherwise lend its small weight to every unmatched pair
            // and lift the score).
            int br = -1, bc = -1;
            double best = 0.0;
            for (int r = 0; r < y; ++r) {
                if (!rowFree[r]) continue;
                for (int c = 0; c < x; ++c) {
                    if (!colFree[c]) continue;
                    if (br < 0 || scores_[r][c] > best) {
                        best = scores_[r][c];
                        br = r;
                        bc = c;
                    }
                }
            }
            total += best;
            weightSum += weights_[br][bc];
            lowest = std::min(lowest, best);
            rowFree[br] = false;
            colFree[bc] = false;
        }
    }

    if (parms_.scoreMode == ScoreModeLowest) {
        if (log_.enabled()) log_.log(WhyScoreModeLowId, LogPair(WhyScore, lowest));
        return lowest;
    }

    if (parms_.anchorType == AnchorFirst || parms_.anchorType == AnchorLast)
        weightSum -= (pairs - 1) * (1.0 - parms_.anchorFactor);
    if (total > weightSum) weightSum = pairs;
    const double score = weightSum > 0.0 ? total / weightSum : 0.0;
    if (log_.enabled())
        log_.log(WhyScoreModeAvgId, LogPair(WhyTotal, total), LogPair(WhyMaximum, weightSum), LogPair(WhyScore, score));
    return score;
}

void FieldScorer::compressedScore(const PackedName& query, const PackedName& data, double& score, bool regularized) {
    if (!parms_.doCompressedScore) return;
    const unsigned qComp = fieldOf(query)[PackedName::fieldNumCompTokens];
    const unsigned dComp = fieldOf(data)[PackedName::fieldNumCompTokens];
    if (qComp < 2 && dComp < 2) return;
    if (!(score < parms_.compressedScoreFactor)) return;
    // The joined texts raise the score to compressedScoreMax at most: a
    // score that high is kept unless their steps are to be explained.
    if (!(score < parms_.compressedScoreMax) && !log_.enabled()) return;
    // The texts written together find words that one name joins and the
    // other writes apart, or a letter apart in a field of short words. A
    // person's two fields of as many words, three or more, set their blanks
    // alike; where a word of either meets no word of the other (another own
    // name), joining the words cannot make it meet: the joined texts would
    // share runs of letters only because the other words meet. Under the
    // lowest pair's mode the joined texts are the field's only measure of
    // the words that do meet, and stay.
    if (fieldType_ != ON_FIELD && parms_.scoreMode != ScoreModeLowest && qComp >= 3 && qComp == dComp &&
        !containsInitial(fieldText(query)) && !containsInitial(fieldText(data)) &&
        unmatchedStem(fieldOf(query)[PackedName::fieldNumStems], fieldOf(data)[PackedName::fieldNumStems]))
        return;

    const BufString q = compress(query, compQuery_);
    const BufString d = compress(data, compData_);
    if (log_.enabled())
        log_.log(regularized ? WhyComparingRegTokensId : WhyComparingTokensId, LogPair(WhyQuery, q.str()),
                 LogPair(WhyData, d.str()));

    const double c = similarity(q, d);
    if (c > score) {
        const double candidate = std::min(parms_.compressedScoreMax, c * parms_.compressedScoreFactor);
        if (candidate > score) {
            score = candidate;
            if (log_.enabled())
                log_.log(WhyUseCompressedScoreId, LogPair(WhyFactor, parms_.compressedScoreFactor),
                         LogPair(WhyMaximum, parms_.compressedScoreMax), LogPair(WhyScore, score));
        }
    }
}

bool FieldScorer::regularizedMayExceed(double score) const {
    return log_.enabled() || score < parms_.regularizeScoreMax;
}

bool FieldScorer::regularizedMayExceed(double score, const PackedName& query, const PackedName& data,
                                       const PackedName& queryReg, const PackedName& dataReg) const {
    if (log_.enabled()) return true;
    if (!(score < parms_.regularizeScoreMax)) return false;
    if (query.empty() || data.empty() || queryReg.empty() || dataReg.empty()) return true;
    // Both field texts first: most fields the regularized forms change
    // differ in them already.
    return !(fieldText(query) == fieldText(queryReg) && fieldText(data) == fieldText(dataReg) &&
             readsAlike(query, queryReg) && readsAlike(data, dataReg));
}

bool FieldScorer::recordsAlike(const PackedName& a, const PackedName& b) const {
    const unsigned char* fa = fieldOf(a);
    const unsigned char* fb = fieldOf(b);
    // The field may stand elsewhere in the other name's text (the surname
    // follows a given name that may differ): its positions are compared
    // relative to its text.
    const int shift = static_cast<int>(fb[PackedName::fieldTextBeg]) - static_cast<int>(fa[PackedName::fieldTextBeg]);
    return fa[PackedName::fieldCulture] == fb[PackedName::fieldCulture] &&
           fa[PackedName::fieldState] == fb[PackedName::fieldState] &&
           fa[PackedName::fieldHasTaqs] == fb[PackedName::fieldHasTaqs] &&
           fa[PackedName::fieldNumStems] == fb[PackedName::fieldNumStems] &&
           fa[PackedName::fieldNumTokens] == fb[PackedName::fieldNumTokens] &&
           fa[PackedName::fieldNumCompTokens] == fb[PackedName::fieldNumCompTokens] &&
           fb[PackedName::fieldTextEnd] - fa[PackedName::fieldTextEnd] == shift &&
           fb[PackedName::fieldCompTextBeg] - fa[PackedName::fieldCompTextBeg] == shift &&
           fb[PackedName::fieldCompTextEnd] - fa[PackedName::fieldCompTextEnd] == shift &&
           (fieldType_ != GN_FIELD ||
            a.fieldByte(SN_FIELD, PackedName::fieldCulture) == b.fieldByte(SN_FIELD, PackedName::fieldCulture));
}

bool FieldScorer::readsAlike(const PackedName& a, const PackedName& b) const {
    if (a.store() == b.store()) return true;
    if (!recordsAlike(a, b)) return false;
    const unsigned char* fa = fieldOf(a);
    const unsigned char* fb = fieldOf(b);
    // The token entries' positions relative to the field's text as well;
    // then the bytes between the first and the last position any of them
    // names, once.
    const int shift = static_cast<int>(fb[PackedName::fieldTextBeg]) - static_cast<int>(fa[PackedName::fieldTextBeg]);
    unsigned low = std::min(fa[PackedName::fieldTextBeg], fa[PackedName::fieldCompTextBeg]);
    unsigned high = std::max(fa[PackedName::fieldTextEnd], fa[PackedName::fieldCompTextEnd]);
    const unsigned tokens = fa[PackedName::fieldNumTokens];
    for (unsigned t = 0; t < tokens; ++t) {
        const unsigned char* ta = tokenOf(a, t);
        const unsigned char* tb = tokenOf(b, t);
        if (ta[PackedName::tokenType] != tb[PackedName::tokenType] ||
            ta[PackedName::tokenHasVars] != tb[PackedName::tokenHasVars] ||
            ta[PackedName::tokenIsTerm] != tb[PackedName::tokenIsTerm] ||
            tb[PackedName::tokenTextBeg] - ta[PackedName::tokenTextBeg] != shift ||
            tb[PackedName::tokenTextEnd] - ta[PackedName::tokenTextEnd] != shift)
            return false;
        low = std::min<unsigned>(low, ta[PackedName::tokenTextBeg]);
        high = std::max<unsigned>(high, ta[PackedName::tokenTextEnd]);
    }
    return high <= low || std::memcmp(a.text(low), b.text(low + shift), high - low) == 0;
}

double FieldScorer::finalScore(const PackedName&, const PackedName&, double score, bool regularized) {
    if (regularized && score > parms_.regularizeScoreMax) {
        score = parms_.regularizeScoreMax;
        if (log_.enabled()) log_.log(WhyRegScoreMaxId, LogPair(WhyScore, score));
    }
    return score;
}

}  // namespace questor
}  // namespace onomix
