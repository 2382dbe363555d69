#include "engine/OnScorer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/CompParms.h"
#include "engine/OnScorerPairing.h"
#include "engine/OnScorerWords.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/Terms.h"
#include "engine/Variants.h"

namespace onomix {
namespace questor {

using namespace orgwords;

// A search scores one query against thousands of candidates: the query's
// words, their kinds and term weights are collected once, for the name's
// bytes, the culture, whether the pair is read as Arabic and the term lists
// as they stood.
struct OnScorer::QueryWords {
    std::string bytes;
    Culture culture = 0;
    unsigned reading = 0;
    std::uint64_t termChanges = 0;
    bool made = false;
    unsigned n = 0;
    Word words[MaxWords];

    unsigned collect(const PackedName& q, const Terms& terms, const TermList* termList, Culture c, unsigned a,
                     Word* out) {
        const char* store = reinterpret_cast<const char*>(q.store());
        if (!made || c != culture || a != reading || terms.changes() != termChanges || bytes.size() != q.size() ||
            std::memcmp(bytes.data(), store, q.size()) != 0) {
            made = false;
            n = collectWords(q, termList, a, words);
            bytes.assign(store, q.size());
            culture = c;
            reading = a;
            termChanges = terms.changes();
            made = true;
        }
        // The texts read the name at hand, which may be another copy of
        // the same bytes.
        for (unsigned k = 0; k < n; ++k) {
            out[k] = words[k];
            out[k].text = tokenText(q, words[k].token);
        }
        return n;
    }

    // The folded forms made while the query was scored against a candidate
    // stay for the next one.
    void keepFolds(const Word* scored) {
        for (unsigned k = 0; k < n; ++k) {
            if (!scored[k].foldedMade || words[k].foldedMade) continue;
            std::memcpy(words[k].folded, scored[k].folded, scored[k].foldedLength);
            words[k].foldedLength = scored[k].foldedLength;
            words[k].foldedMade = true;
        }
    }

    // So does what the name data said of a word (see commonNameOnly).
    void keepCommon(const Word* scored) {
        for (unsigned k = 0; k < n; ++k)
            if (words[k].common < 0) words[k].common = scored[k].common;
    }
};

// Each name may have MaxWords words, and most have a few: arrays made and
// dropped by every call cost more, word by word, than filling the few.
// Only the words a call collects are read.
struct OnScorer::PairWords {
    Word query[MaxWords], data[MaxWords];
};

OnScorer::OnScorer(QuestorImpl& engine, CompParms& on, ScoreLog& log)
    : onParms_(&on), onScorer_(WholeName, engine, on, log), scoreLog_(&log), storageStats_(),
      bitmapList_(&engine.variants(), engine.compressedBitsig(), storageStats_, onIndexKey, onIndexId),
      terms_(engine.terms()), names_(engine.variants()), queryWords_(new QueryWords), pairWords_(new PairWords) {}

OnScorer::~OnScorer() {}

void OnScorer::parmsGn(CompParms*) {}
void OnScorer::parmsSn(CompParms*) {}

void OnScorer::parmsOn(CompParms* parms) {
    if (parms && parms != onParms_) *onParms_ = *parms;
}

bool OnScorer::nameMatch(const PackedName& q, const PackedName& d, const PackedName&, const PackedName&, bool, double,
                         bool, ScoreInfo& info, bool& usedReg) {
    info.nmScore = organisationScore(q, d, false);
    usedReg = true;
    return info.nmScore >= onParms_->nameThreshold;
}

ScoreInfo OnScorer::nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                              bool hasReg) {
    ScoreLog& log = *scoreLog_;
    if (log.enabled()) {
        log.log(WhyComparingOrgNamesId, LogPair(WhyQuery, q.fieldText(WholeName)),
                LogPair(WhyData, d.fieldText(WholeName)));
        const bool found = bitmapMatch(q, d, qReg, dReg, hasReg);
        log.log(WhyBitmapKeysId, LogPair(WhyMatch, found));
    }
    ScoreInfo info;
    info.nmScore = organisationScore(q, d, hasReg);
    if (log.enabled()) log.log(WhyScoreOrgId, LogPair(WhyScore, info.nmScore));
    return info;
}

double OnScorer::organisationScore(const PackedName& q, const PackedName& d, bool regularized) {
    ScoreLog& log = *scoreLog_;
    const CompParms& parms = *onParms_;
    const unsigned char* qf = q.field(WholeName);
    const unsigned char* df = d.field(WholeName);
    const BufString qText(q.text(qf[PackedName::fieldTextBeg]), q.text(qf[PackedName::fieldTextEnd]));
    const BufString dText(d.text(df[PackedName::fieldTextBeg]), d.text(df[PackedName::fieldTextEnd]));
    if (log.enabled())
        log.log(regularized ? WhyComparingRegFieldsId : WhyComparingFieldsId, LogPair(WhyQuery, qText.str()),
                LogPair(WhyData, dText.str()));

    double score = 0.0;
    if (onScorer_.unknownScore(qf[PackedName::fieldState], df[PackedName::fieldState], score))
        return onScorer_.finalScore(q, d, score, regularized);
    // Equal texts are a match unless an initial hides in them.
    if (qText == dText && !FieldScorer::containsInitial(qText)) {
        score = 1.0;
        if (log.enabled()) log.log(WhyExactMatchId, LogPair(WhyScore, score));
        return onScorer_.finalScore(q, d, score, regularized);
    }

    // EL is the article, and E, I and YE between two words one link, only
    // where the culture decision makes a name Arabic, Persian, Urdu or
    // Pashto, or the comparison runs under such a culture: elsewhere EL is
    // the Spanish article (EL PASO is no AL PASO) and E and I two letters or
    // conjunctions of their own.
    const bool southwest = southwestAsian(q) || southwestAsian(d) || southwestAsian(parms.culture);
    const unsigned reading =
        (articleShown(q) || articleShown(d) ? ArticleShown : 0u) | (southwest ? SouthwestAsian : 0u);
    Word* qw = pairWords_->query;
    Word* dw = pairWords_->data;
    const TermList* termList = terms_.list(WholeName, parms.culture);
    const unsigned nq = queryWords_->collect(q, terms_, termList, parms.culture, reading, qw);
    const unsigned nd = collectWords(d, termList, reading, dw);

    // Every way a word or a run of words of one name can stand for words of
    // the other: one word for one (articles with articles, a conjunction
    // with a conjunction it can stand for), one word for several written
    // apart (BLUEHARBOR, BLUE HARBOR; KDM, K D M), and an abbreviation for
    // the words it is made of (NRC, NORTH RIVER CARRIERS).
    const bool oneWord = joinableWords(qw, nq) == 1 && joinableWords(dw, nd) == 1;
    // A place and its adjective (FRANCE, FRENCH) are one place: the
    // organisation variants say so.
    const auto onePlace = [&](const Word& a, const Word& b) {
        return names_.score(a.text, b.text, WholeName, parms.culture) > 0.0;
    };
    Candidates candidates;
    for (unsigned i = 0; i < nq; ++i) {
        for (unsigned j = 0; j < nd; ++j) {
            Word& a = qw[i];
            Word& b = dw[j];
            double s = 0.0;
            bool strip = false;
            if (a.kind == Article || b.kind == Article) {
                s = a.kind == b.kind ? 1.0 : 0.0;
            } else if (a.kind == Conjunction && b.kind == Conjunction) {
                s = conjunctionWord(a.text) || conjunctionWord(b.text) || a.text == b.text || (a.link && b.link) ? 1.0
                                                                                                                 : 0.0;
            } else if (a.kind == Conjunction || b.kind == Conjunction) {
                s = a.text == b.text ? 1.0 : 0.0;
            } else if (differentPlaces(a, b) && !onePlace(a, b)) {
                s = 0.0;
            } else {
                s = onScorer_.wordSimilarity(q, WholeName, a.token, d, WholeName, b.token);
                if (a.joined && !b.joined) {
                    const double alone = onScorer_.textSimilarity(joinedRest(a), b.text);
                    if (alone > s) {
                        s = alone;
                        strip = true;
                    }
                } else if (b.joined && !a.joined) {
                    const double alone = onScorer_.textSimilarity(a.text, joinedRest(b));
                    if (alone > s) {
                        s = alone;
                        strip = true;
                    }
                }
            }
            if (s < 1.0 && a.foldedFirst != '\0' && a.foldedFirst == b.foldedFirst &&
                (!differentPlaces(a, b) || onePlace(a, b))) {
                const BufString fa = foldedText(a), fb = foldedText(b);
                if (!foldedCutShort(fa, fb) && !foldedCutShort(fb, fa)) {
                    const double f = FoldedFactor * onScorer_.textSimilarity(fa, fb);
                    if (f > s) s = f;
                }
            }
            // Two words alike enough to pair are one word spelled two ways:
            // how far apart the spellings are counts for less than the
            // similarity says. Not where each name is that one word: then
            // nothing else tells the two bodies apart, and the word counts
            // as a surname alone does.
            if (s >= PairFloor)
                candidates.add(oneWord ? s : std::sqrt(s), bit(i), bit(j), strip);
            else if (cutShort(a, b) || cutShort(b, a))
                candidates.add(CutShortValue, bit(i), bit(j));
        }
    }
    queryWords_->keepFolds(qw);
    joinedCandidates(onScorer_, qw, nq, dw, nd, false, candidates);
    joinedCandidates(onScorer_, dw, nd, qw, nq, true, candidates);
    abbreviationCandidates(qw, nq, d, dw, nd, false, names_, candidates);
    abbreviationCandidates(dw, nd, q, qw, nq, true, names_, candidates);
    // A few letters stand for some words of almost any name: an
    // abbreviation counts only where, with all else the names pair, no
    // distinctive word of either name is left without a partner (MA & CHOE
    // is not MILAD AKBARI).
    ScoreLog* explain = log.enabled() ? &log : nullptr;
    // Two letters stand for some two words of a great many names (A A
    // TRADING and ALVORA ARDENT SUPPLY): an abbreviation of two letters
    // counts only where the names do not each hold a word the other lacks.
    const unsigned abbreviated = pairWords(candidates, qw, nq, dw, nd, true, nullptr);
    const bool refused = abbreviated > 0 && (distinctiveLeft(qw, nq, dw, nd) ||
                                             (abbreviated <= ShortAbbreviation && bothLackWords(qw, nq, dw, nd)));
    // The first pairing stands where it took every candidate it may take
    // and nothing is explained.
    if (refused || explain) pairWords(candidates, qw, nq, dw, nd, !refused, explain);

    leftoverWords(onScorer_, qw, nq, dw, nd, log);

    // A joined article (ALNAHLA) is the article the other name writes apart
    // (AL NAHLA): the two count as one article written another way. Where
    // the other name has none, the article was dropped.
    for (unsigned i = 0; i < nq; ++i) {
        Word& a = qw[i];
        if (!a.stripped) continue;
        Word& b = dw[a.partner];
        // The side whose word carries the joined article.
        const bool inQuery = a.joined && !b.joined;
        Word* other = inQuery ? dw : qw;
        const unsigned at = inQuery ? static_cast<unsigned>(a.partner) : i;
        if (at > 0 && other[at - 1].kind == Article && other[at - 1].partner < 0 && !other[at - 1].consumed) {
            other[at - 1].consumed = true;
        } else {
            a.value *= ArticleDroppedFactor;
            b.value = a.value;
        }
    }

    // A descriptive word one name lacks where the other lacks a word of its
    // own too differs rather than being added: it counts its term weight.
    bool qLacks[2] = {false, false}, dLacks[2] = {false, false};  // descriptive, any
    for (unsigned side = 0; side < 2; ++side) {
        const Word* words = side == 0 ? qw : dw;
        bool* lacks = side == 0 ? qLacks : dLacks;
        for (unsigned k = 0, n = side == 0 ? nq : nd; k < n; ++k) {
            const Word& w = words[k];
            if (!joinable(w) || w.partner >= 0 || w.leftover) continue;
            lacks[1] = true;
            lacks[0] |= w.kind == Descriptive;
        }
    }
    const bool differs[2] = {qLacks[0] && dLacks[1], dLacks[0] && qLacks[1]};

    // The share of each name's words that the other name holds; the score
    // leans on the better covered name, so that a name written short (the
    // words of the one all in the other) scores near its long form, and an
    // extra word still costs something.
    double total[2] = {0.0, 0.0}, matched[2] = {0.0, 0.0};
    for (unsigned side = 0; side < 2; ++side) {
        const Word* words = side == 0 ? qw : dw;
        const unsigned n = side == 0 ? nq : nd;
        for (unsigned k = 0; k < n; ++k) {
            const Word& w = words[k];
            if (w.partner >= 0 || w.leftover) {
                total[side] += w.mass;
                matched[side] += w.mass * w.value;
            } else if (w.consumed) {
                total[side] += w.mass;
                matched[side] += w.mass;
            } else {
                total[side] += w.kind == Descriptive && differs[side] ? std::max(w.weight, DescriptiveMass) : w.mass;
            }
        }
    }
    const double qCover = total[0] > 0.0 ? matched[0] / total[0] : 1.0;
    const double dCover = total[1] > 0.0 ? matched[1] / total[1] : 1.0;
    // A firm the two names share only through a personal name many people
    // carry is no more than namesakes: the name's word left without a
    // partner costs in full, whichever name is better covered.
    const bool namesakes = qCover != dCover && commonNameOnly(qw, nq, dw, nd);
    if (qCover != dCover) queryWords_->keepCommon(qw);
    if (nq == 0 && nd == 0)
        score = 1.0;
    else if (namesakes)
        score = std::min(qCover, dCover);
    else
        score = BetterCoverWeight * std::max(qCover, dCover) + (1.0 - BetterCoverWeight) * std::min(qCover, dCover);

    // Distinctive words in another order.
    int lastPartner = -1;
    bool reordered = false;
    for (unsigned i = 0; i < nq; ++i) {
        if (qw[i].partner < 0 || qw[i].kind != Distinctive || dw[qw[i].partner].kind != Distinctive) continue;
        if (qw[i].partner < lastPartner) reordered = true;
        lastPartner = qw[i].partner;
    }
    if (reordered) score *= parms.oopsFactor;
    if (log.enabled())
        log.log(WhyOrgWordsId, LogPair("query_cover", qCover), LogPair("data_cover", dCover), LogPair(WhyScore, score));

    onScorer_.scoreTaqs(q, d, score);

    // F R and FR are one abbreviation written two ways: the short words each
    // name lacks are compared joined.
    char qShort[3 * MaxWords], dShort[3 * MaxWords];
    const size_t qs = lackedShortWords(qw, nq, qShort);
    const size_t ds = lackedShortWords(dw, nd, dShort);
    if (qs > 0 && ds > 0 && !(qs == ds && std::memcmp(qShort, dShort, qs) == 0)) {
        score *= ShortWordClashFactor;
        if (log.enabled())
            log.log(WhyShortWordClashId, LogPair(WhyFactor, ShortWordClashFactor), LogPair(WhyScore, score));
    }
    return onScorer_.finalScore(q, d, score, regularized);
}

bool OnScorer::bitmapMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                           bool hasReg) {
    BitmapSearch search;
    prepareOrganisationSearch(search, *onParms_);
    return retrievedAlone(bitmapList_, search, q, d, qReg, dReg, hasReg);
}

}  // namespace questor
}  // namespace onomix
