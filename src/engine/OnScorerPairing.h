#ifndef ONOMIX_ENGINE_ONSCORERPAIRING_H
#define ONOMIX_ENGINE_ONSCORERPAIRING_H

// How the organisation scorer pairs the words of two names. Included by the
// scorer alone: its calls run for every candidate of a search, and kept in
// the scorer's unit they are inlined and specialised as they were when
// they were one file.

#include "engine/OnScorerWords.h"

#include <cmath>
#include <cstring>
#include <string>

#include "engine/ScoreLog.h"

namespace onomix {
namespace questor {
namespace orgwords {

inline unsigned joinableWords(const Word* words, unsigned n) {
    unsigned k = 0;
    for (unsigned i = 0; i < n; ++i) k += joinable(words[i]);
    return k;
}

// One word of `one` against runs of two to MaxJoined words of `other`
// written apart (BLUEHARBOR and BLUE HARBOR, KDM and K D M).
inline void joinedCandidates(FieldScorer& scorer, const Word* one, unsigned nOne, const Word* other, unsigned nOther,
                             bool swapped, Candidates& out) {
    char buf[FieldScorer::MaxCompressed];
    for (unsigned i = 0; i < nOne; ++i) {
        if (!joinable(one[i]) || one[i].text.empty()) continue;
        const char first = *one[i].text.begin();
        for (unsigned b = 0; b < nOther; ++b) {
            // A run starts as its first word does: one that starts with
            // another letter is not copied out run by run to be refused.
            const char* c0 = other[b].text.begin();
            while (c0 != other[b].text.end() && *c0 == ' ') ++c0;
            if (c0 != other[b].text.end() && *c0 != first) continue;
            size_t length = 0;
            WordSet run = 0;
            for (unsigned e = b; e < nOther && e < b + MaxJoined; ++e) {
                const Word& w = other[e];
                if (!joinable(w) || length + w.text.size() > sizeof buf) break;
                for (const char* c = w.text.begin(); c != w.text.end(); ++c)
                    if (*c != ' ') buf[length++] = *c;
                run |= bit(e);
                if (e == b) continue;
                // Joined words start as the word does and are about as long.
                if (*buf != *one[i].text.begin() || length * 4 < one[i].text.size() * 3) continue;
                if (length * 3 > one[i].text.size() * 4) break;
                const double s = scorer.textSimilarity(one[i].text, BufString(buf, buf + length));
                if (s >= JoinFloor) out.addFrom(std::sqrt(s), bit(i), run, swapped, 0);
            }
        }
    }
}

// Takes the candidates one by one, the best first (of equal ones, the one
// of more words, then the earlier), each where none of its words is taken;
// every word of a candidate taken gets its value and, as its partner, the
// first word of the other side's.
// Without `abbreviations`, candidates of abbreviations are passed over;
// without `log`, nothing is explained. Returns the letters of the shortest
// abbreviation taken, 0 for none.
inline unsigned pairWords(const Candidates& c, Word* qw, unsigned nq, Word* dw, unsigned nd, bool abbreviations,
                          ScoreLog* log) {
    for (unsigned k = 0; k < nq; ++k) {
        qw[k].partner = -1;
        qw[k].value = 0.0;
        qw[k].stripped = false;
    }
    for (unsigned k = 0; k < nd; ++k) {
        dw[k].partner = -1;
        dw[k].value = 0.0;
        dw[k].stripped = false;
    }
    unsigned abbreviated = 0;
    WordSet qTaken = 0, dTaken = 0;
    for (;;) {
        const Candidate* best = nullptr;
        for (unsigned k = 0; k < c.n; ++k) {
            const Candidate& a = c.items[k];
            if ((a.query & qTaken) || (a.data & dTaken) || (a.abbreviation && !abbreviations)) continue;
            if (!best || a.value > best->value ||
                (a.value == best->value && count(a.query) + count(a.data) > count(best->query) + count(best->data)))
                best = &a;
        }
        if (!best) break;
        const Candidate& m = *best;
        qTaken |= m.query;
        dTaken |= m.data;
        if (m.abbreviation && (!abbreviated || m.abbreviation < abbreviated)) abbreviated = m.abbreviation;
        const int qFirst = static_cast<int>(lowest(m.query));
        const int dFirst = static_cast<int>(lowest(m.data));
        std::string qText, dText;
        // The words of the candidate, a set bit each, in their order.
        const auto pair = [&](Word* words, WordSet set, int partner, std::string& text) {
            for (; set; set &= set - 1) {
                const unsigned k = lowest(set);
                words[k].partner = partner;
                words[k].value = m.value;
                words[k].stripped = m.stripped;
                if (log) text += (text.empty() ? "" : " ") + words[k].text.str();
            }
        };
        pair(qw, m.query, dFirst, qText);
        pair(dw, m.data, qFirst, dText);
        if (log && count(m.query) + count(m.data) > 2)
            log->log(WhyOrgWordsPairedId, LogPair(WhyQuery, qText), LogPair(WhyData, dText),
                     LogPair(WhyScore, m.value));
    }
    return abbreviated;
}

// Whether each name holds a word (distinctive or descriptive) that found no
// partner.
inline bool bothLackWords(const Word* qw, unsigned nq, const Word* dw, unsigned nd) {
    bool q = false, d = false;
    for (unsigned k = 0; k < nq; ++k) q |= joinable(qw[k]) && qw[k].partner < 0;
    for (unsigned k = 0; k < nd; ++k) d |= joinable(dw[k]) && dw[k].partner < 0;
    return q && d;
}

// Whether a distinctive word of either name found no partner.
inline bool distinctiveLeft(const Word* qw, unsigned nq, const Word* dw, unsigned nd) {
    for (unsigned k = 0; k < nq; ++k)
        if (qw[k].kind == Distinctive && qw[k].partner < 0) return true;
    for (unsigned k = 0; k < nd; ++k)
        if (dw[k].kind == Distinctive && dw[k].partner < 0) return true;
    return false;
}

// Whether the one distinctive word the two names pair, one word for one,
// is a personal name many people carry (see commonPersonalName) while a
// distinctive word of either name found no partner: CONG TY NGUYEN & TRAN
// and NGUYEN HOLDINGS share a surname, not a firm.
inline bool commonNameOnly(Word* qw, unsigned nq, Word* dw, unsigned nd) {
    int q = -1, d = -1;
    bool left = false;
    for (unsigned side = 0; side < 2; ++side) {
        const Word* words = side == 0 ? qw : dw;
        int& shared = side == 0 ? q : d;
        for (unsigned k = 0, n = side == 0 ? nq : nd; k < n; ++k) {
            const Word& w = words[k];
            if (w.kind != Distinctive) continue;
            // Words paired as leftovers are spellings of one another.
            if (w.leftover) return false;
            if (w.partner < 0) {
                left = true;
            } else {
                if (shared >= 0) return false;
                shared = static_cast<int>(k);
            }
        }
    }
    if (!left || q < 0 || d < 0 || qw[q].partner != d || dw[d].partner != q) return false;
    // Most such pairs share the word spelled alike: the query's answer
    // stands for both.
    Word& a = qw[q];
    Word& b = dw[d];
    if (a.common < 0) a.common = commonPersonalName(a.text);
    if (!a.common) return false;
    if (b.common < 0) b.common = a.text == b.text || commonPersonalName(b.text);
    return b.common != 0;
}

inline bool fullyPaired(const Word& w) { return w.partner >= 0 && w.value >= 1.0; }

// The distinctive words of a name joined, all of them or those not fully
// paired.
inline size_t joinedDistinctive(const Word* words, unsigned n, bool leftoverOnly, char* out) {
    size_t length = 0;
    for (unsigned k = 0; k < n; ++k) {
        const Word& w = words[k];
        if (w.kind != Distinctive || (leftoverOnly && fullyPaired(w))) continue;
        for (const char* c = w.text.begin(); c != w.text.end() && length < FieldScorer::MaxCompressed; ++c)
            out[length++] = *c;
    }
    return length;
}

// Distinctive words written apart in other ways than one word for several
// (SAINT MAURITZBURG and SANKT MAURIZBURG, each word too far from its
// partner to pair): where the distinctive words of the two names, joined,
// are at least LeftoverFloor alike, and those of them not fully paired are
// alike too (so that two names the same but for one different word, which
// are alike as wholes, stay apart), the words not fully paired count as
// paired at the root of the first similarity.
inline void leftoverWords(FieldScorer& scorer, Word* qw, unsigned nq, Word* dw, unsigned nd, ScoreLog& log) {
    char qa[FieldScorer::MaxCompressed + 1], da[FieldScorer::MaxCompressed + 1];
    const size_t qLeft = joinedDistinctive(qw, nq, true, qa), dLeft = joinedDistinctive(dw, nd, true, da);
    if (qLeft == 0 || dLeft == 0) return;
    const double left = scorer.textSimilarity(BufString(qa, qa + qLeft), BufString(da, da + dLeft));
    if (left < PairFloor) return;
    // Where no distinctive word of either name is fully paired, the words
    // left are all of them, compared already (unless each step is
    // explained).
    bool joinAll = log.enabled();
    for (unsigned k = 0; k < nq && !joinAll; ++k) joinAll = qw[k].kind == Distinctive && fullyPaired(qw[k]);
    for (unsigned k = 0; k < nd && !joinAll; ++k) joinAll = dw[k].kind == Distinctive && fullyPaired(dw[k]);
    size_t ql = qLeft, dl = dLeft;
    if (joinAll) {
        ql = joinedDistinctive(qw, nq, false, qa);
        dl = joinedDistinctive(dw, nd, false, da);
    }
    const double whole = joinAll ? scorer.textSimilarity(BufString(qa, qa + ql), BufString(da, da + dl)) : left;
    if (whole < LeftoverFloor) return;
    const double value = std::sqrt(whole);
    for (unsigned side = 0; side < 2; ++side) {
        Word* words = side == 0 ? qw : dw;
        const unsigned n = side == 0 ? nq : nd;
        for (unsigned k = 0; k < n; ++k) {
            Word& w = words[k];
            if (w.kind != Distinctive || fullyPaired(w) || (w.partner >= 0 && w.value >= value)) continue;
            w.value = value;
            if (w.partner < 0) w.leftover = true;
        }
    }
    if (log.enabled())
        log.log(WhyUseCompressedScoreId, LogPair(WhyQuery, std::string(qa, ql)), LogPair(WhyData, std::string(da, dl)),
                LogPair(WhyScore, whole));
}

}  // namespace orgwords
}  // namespace questor
}  // namespace onomix

#endif
