#include "engine/OnScorer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/CompParms.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/Terms.h"

namespace onomix {
namespace questor {

namespace {

const NameFieldType WholeName = 3;

// What a word of an organisation name tells of which body is meant, as the
// share of the name it counts for: a distinctive word (a name, a made-up
// word) all of it; a descriptive word (a term of the organisation term
// files above the light weight: GROUP, BANK, TELEVISION, a country) little,
// so that one added or dropped costs less than a differing distinctive word;
// a light word (a term of light weight: OF, DE, THE), a conjunction or the
// Arabic article hardly anything.
const double DistinctiveMass = 1.0;
const double DescriptiveMass = 0.3;
const double LightMass = 0.1;
// Descriptive words that each name holds and the other lacks differ rather
// than one being added (TELEVISION against RADIO, two countries): they count
// nearly as much as distinctive words.
const double DescriptiveClashMass = 0.7;
// The weight of the better covered name in the score (see organisationScore).
const double BetterCoverWeight = 0.85;
// Term weights up to this are light words.
const double LightWeight = 0.3;
// Two words less alike than this are no pair: each is a word the other name
// lacks.
const double PairFloor = 0.55;
// A word written with the Arabic article joined to it (ALNAHLA) against the
// word without it (NAHLA) where the other name has no article before it.
const double ArticleDroppedFactor = 0.95;
// An organisation's stand-alone word of one or two characters (a letter, a
// number, an abbreviation: PLAN B, FUND 2, US STEEL) tells which of several
// bodies is meant. Two names that each hold such a word the other lacks
// name two bodies, however much of the rest they share: their score is cut
// by this factor, after the compressed texts had their say (PLANB and PLANC
// are close as texts). A conjunction counts as such a word where it stands
// for none of the other name's: Y and I are two letters, PLAN Y CAPITAL and
// PLAN I CAPITAL two bodies.
const double ShortWordClashFactor = 0.6;

const unsigned MaxWords = 2 * PackedName::MaxTokens;

enum Kind : unsigned char { Distinctive, Descriptive, Light, Conjunction, Article };

struct Word {
    BufString text;
    unsigned token;  // index among the field's tokens
    Kind kind;
    double mass;
    int partner;    // index of the word paired with it on the other side, -1 for none
    double value;   // similarity of the pair
    bool stripped;  // paired by its form without a joined article
    bool consumed;  // an article counted with the joined article of its partner's partner
};

bool equals(const BufString& text, const char* word) {
    const size_t n = std::strlen(word);
    return text.size() == n && std::memcmp(text.begin(), word, n) == 0;
}

// AND, and the word for it in French and German: one conjunction whatever
// the language. Written as a word, it stands for any conjunction of the
// other name.
bool conjunctionWord(const BufString& text) { return equals(text, "AND") || equals(text, "ET") || equals(text, "UND"); }

// The letters that are the conjunction in a language of the sample (Spanish
// Y; Italian and Portuguese E; the Slavic languages' I, which the Cyrillic
// module writes for И), and the Persian and Urdu link between two words that
// the organisation rules write E.
bool conjunctionLetter(const BufString& text) {
    return text.size() == 1 && (*text.begin() == 'Y' || *text.begin() == 'E' || *text.begin() == 'I');
}

// The Arabic article as Latin lists write it standing alone before its word:
// EL, UL, and the forms that take on the word's first sound (AD DAWA, AS
// SALAM, ASH SHAMS, ED DIN, UN NUR). Read so only in a pair whose names show
// the article (see articleShown).
bool articleBefore(const BufString& word, const BufString& next) {
    if (equals(word, "EL") || equals(word, "UL")) return true;
    const size_t n = word.size();
    if (n < 2 || n > 3) return false;
    const char v = *word.begin();
    if (v != 'A' && v != 'E' && v != 'U') return false;
    const BufString sound(word.begin() + 1, word.end());
    static const char* const Sounds[] = {"D", "N", "R", "S", "T", "Z", "SH", "TH", "DH"};
    for (const char* s : Sounds) {
        const size_t k = std::strlen(s);
        if (sound.size() == k && std::memcmp(sound.begin(), s, k) == 0 && next.size() > k &&
            std::memcmp(next.begin(), s, k) == 0)
            return true;
    }
    return false;
}

BufString tokenText(const PackedName& name, unsigned index) {
    const unsigned char* t = name.token(WholeName, index);
    return BufString(name.text(t[PackedName::tokenTextBeg]), name.text(t[PackedName::tokenTextEnd]));
}

// The organisation rules write the Arabic article of a name as the word AL
// (AL-NAHLA, AN-NAHLA, AL NAHLA are AL NAHLA); a name holding it is Arabic.
bool articleShown(const PackedName& name) {
    const unsigned n = std::min<unsigned>(name.field(WholeName)[PackedName::fieldNumTokens], MaxWords);
    for (unsigned t = 0; t + 1 < n; ++t)
        if (name.token(WholeName, t)[PackedName::tokenType] == 1 && equals(tokenText(name, t), "AL")) return true;
    return false;
}

// A word with the article joined to it (ALNAHLA, and ANNAHLA, ASSALAM,
// ESSALAM where it took on the word's first sound), and the word without it.
bool joinedArticle(const BufString& text, BufString& rest) {
    if (text.size() < 5) return false;
    const char* t = text.begin();
    if (t[0] == 'A' && t[1] == 'L') {
        rest = BufString(t + 2, text.end());
        return true;
    }
    if ((t[0] == 'A' || t[0] == 'E') && t[1] == t[2] && std::strchr("DNRSTZ", t[1]) != nullptr) {
        rest = BufString(t + 2, text.end());
        return true;
    }
    return false;
}

unsigned collectWords(const PackedName& name, const Terms& terms, Culture culture, bool arabic, Word* words) {
    const unsigned tokens = std::min<unsigned>(name.field(WholeName)[PackedName::fieldNumTokens], MaxWords);
    unsigned n = 0;
    for (unsigned t = 0; t < tokens; ++t) {
        if (name.token(WholeName, t)[PackedName::tokenType] != 1) continue;
        Word& w = words[n++];
        w.text = tokenText(name, t);
        w.token = t;
        w.partner = -1;
        w.value = 0.0;
        w.stripped = false;
        w.consumed = false;
        double weight = 1.0;
        if (name.token(WholeName, t)[PackedName::tokenIsTerm] == 1 && terms.weight(w.text, WholeName, culture, weight))
            w.kind = weight <= LightWeight ? Light : Descriptive;
        else
            w.kind = Distinctive;
    }
    // Conjunctions and the article depend on the words around them.
    for (unsigned k = 0; k < n; ++k) {
        Word& w = words[k];
        const bool inside = k > 0 && k + 1 < n;
        if (equals(w.text, "AL") && k + 1 < n) {
            w.kind = Article;
        } else if (arabic && k + 1 < n && articleBefore(w.text, words[k + 1].text)) {
            w.kind = Article;
        } else if (conjunctionWord(w.text)) {
            w.kind = Conjunction;
        } else if (inside && conjunctionLetter(w.text) && !conjunctionWord(words[k - 1].text) &&
                   !conjunctionWord(words[k + 1].text)) {
            w.kind = Conjunction;
        }
        w.mass = w.kind == Distinctive ? DistinctiveMass : w.kind == Descriptive ? DescriptiveMass : LightMass;
    }
    return n;
}

bool shortWord(const Word& w) {
    if (w.kind == Conjunction) return true;
    return w.kind == Distinctive && w.text.size() <= 2;
}

// The short words a name holds that found no partner, joined in their order.
size_t lackedShortWords(const Word* words, unsigned n, char* out) {
    size_t length = 0;
    for (unsigned k = 0; k < n; ++k) {
        const Word& w = words[k];
        if (w.partner >= 0 || w.consumed || !shortWord(w)) continue;
        std::memcpy(out + length, w.text.begin(), w.text.size());
        length += w.text.size();
    }
    return length;
}

}  // namespace

OnScorer::OnScorer(QuestorImpl& engine, CompParms& on, ScoreLog& log)
    : onParms_(&on), onScorer_(WholeName, engine, on, log), scoreLog_(&log), storageStats_(),
      bitmapList_(&engine.variants(), engine.compressedBitsig(), storageStats_, onIndexKey, onIndexId),
      terms_(engine.terms()) {}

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
    if (!FieldScorer::containsInitial(qText) && !FieldScorer::containsInitial(dText) && qText == dText) {
        score = 1.0;
        if (log.enabled()) log.log(WhyExactMatchId, LogPair(WhyScore, score));
        return onScorer_.finalScore(q, d, score, regularized);
    }

    const bool arabic = articleShown(q) || articleShown(d);
    Word qw[MaxWords], dw[MaxWords];
    const unsigned nq = collectWords(q, terms_, parms.culture, arabic, qw);
    const unsigned nd = collectWords(d, terms_, parms.culture, arabic, dw);

    // Similarity of every pair; articles pair with articles, a conjunction
    // with a conjunction it can stand for.
    double sims[MaxWords][MaxWords];
    bool stripped[MaxWords][MaxWords];
    for (unsigned i = 0; i < nq; ++i) {
        for (unsigned j = 0; j < nd; ++j) {
            const Word& a = qw[i];
            const Word& b = dw[j];
            double s = 0.0;
            bool strip = false;
            if (a.kind == Article || b.kind == Article) {
                s = a.kind == b.kind ? 1.0 : 0.0;
            } else if (a.kind == Conjunction && b.kind == Conjunction) {
                s = conjunctionWord(a.text) || conjunctionWord(b.text) || a.text == b.text ? 1.0 : 0.0;
            } else if (a.kind == Conjunction || b.kind == Conjunction) {
                s = a.text == b.text ? 1.0 : 0.0;
            } else {
                double weight = 1.0;
                s = onScorer_.wordScore(q, WholeName, a.token, d, WholeName, b.token, weight);
                if (weight > 0.0) s /= weight;
                BufString rest;
                if (joinedArticle(a.text, rest) && !joinedArticle(b.text, rest)) {
                    joinedArticle(a.text, rest);
                    const double alone = onScorer_.textSimilarity(rest, b.text);
                    if (alone > s) {
                        s = alone;
                        strip = true;
                    }
                } else if (joinedArticle(b.text, rest) && !joinedArticle(a.text, rest)) {
                    joinedArticle(b.text, rest);
                    const double alone = onScorer_.textSimilarity(a.text, rest);
                    if (alone > s) {
                        s = alone;
                        strip = true;
                    }
                }
            }
            sims[i][j] = s;
            stripped[i][j] = strip;
        }
    }

    // One to one, the most alike pair first; ties keep the earlier words.
    for (;;) {
        int bi = -1, bj = -1;
        double best = PairFloor;
        for (unsigned i = 0; i < nq; ++i) {
            if (qw[i].partner >= 0) continue;
            for (unsigned j = 0; j < nd; ++j) {
                if (dw[j].partner >= 0) continue;
                if (sims[i][j] > best || (bi < 0 && sims[i][j] >= best)) {
                    best = sims[i][j];
                    bi = static_cast<int>(i);
                    bj = static_cast<int>(j);
                }
            }
        }
        if (bi < 0) break;
        qw[bi].partner = bj;
        dw[bj].partner = bi;
        // Two words alike enough to pair are one word spelled two ways:
        // how far apart the spellings are counts for less than the
        // similarity says.
        qw[bi].value = dw[bj].value = std::sqrt(best);
        qw[bi].stripped = dw[bj].stripped = stripped[bi][bj];
    }

    // A joined article (ALNAHLA) is the article the other name writes apart
    // (AL NAHLA): the two count as one article written another way. Where
    // the other name has none, the article was dropped.
    for (unsigned i = 0; i < nq; ++i) {
        Word& a = qw[i];
        if (!a.stripped) continue;
        Word& b = dw[a.partner];
        // The side whose word carries the joined article.
        BufString rest;
        const bool inQuery = joinedArticle(a.text, rest) && !joinedArticle(b.text, rest);
        Word* other = inQuery ? dw : qw;
        const unsigned at = inQuery ? static_cast<unsigned>(a.partner) : i;
        if (at > 0 && other[at - 1].kind == Article && other[at - 1].partner < 0 && !other[at - 1].consumed) {
            other[at - 1].consumed = true;
        } else {
            a.value *= ArticleDroppedFactor;
            b.value = a.value;
        }
    }

    // Descriptive words lacked on both sides differ rather than one being
    // added.
    bool qLacksDescriptive = false, dLacksDescriptive = false;
    for (unsigned i = 0; i < nq; ++i) qLacksDescriptive |= qw[i].kind == Descriptive && qw[i].partner < 0;
    for (unsigned j = 0; j < nd; ++j) dLacksDescriptive |= dw[j].kind == Descriptive && dw[j].partner < 0;
    const bool descriptiveClash = qLacksDescriptive && dLacksDescriptive;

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
            if (w.partner >= 0) {
                total[side] += w.mass;
                matched[side] += w.mass * w.value;
            } else if (w.consumed) {
                total[side] += w.mass;
                matched[side] += w.mass;
            } else {
                total[side] += w.kind == Descriptive && descriptiveClash ? DescriptiveClashMass : w.mass;
            }
        }
    }
    const double qCover = total[0] > 0.0 ? matched[0] / total[0] : 1.0;
    const double dCover = total[1] > 0.0 ? matched[1] / total[1] : 1.0;
    score = nq == 0 && nd == 0
                ? 1.0
                : BetterCoverWeight * std::max(qCover, dCover) + (1.0 - BetterCoverWeight) * std::min(qCover, dCover);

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
    onScorer_.compressedScore(q, d, score, regularized);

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
