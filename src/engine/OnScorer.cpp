#include "engine/OnScorer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/CompParms.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/Terms.h"
#include "engine/Variants.h"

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
// Arabic article hardly anything. Where each name holds a descriptive word
// the other lacks, the two differ rather than one being added: each counts
// its term weight (a kind of body little, a place as much as a name: the
// branch in IRAN and the branch in IRAQ are two bodies).
const double DistinctiveMass = 1.0;
const double DescriptiveMass = 0.3;
const double LightMass = 0.1;
// The weight of the better covered name in the score (see organisationScore).
const double BetterCoverWeight = 0.85;
// Term weights up to this are light words.
const double LightWeight = 0.25;
// Two words less alike than this are no pair: each is a word the other name
// lacks.
const double PairFloor = 0.55;
// Two words the same but for the spellings romanizations give one sound
// (QARVEN and GHARVEN, ZERVAIN and ZERVAYN; see folded) are alike as their
// folded forms are, a little less: the spellings differ.
const double FoldedFactor = 0.95;
// The shortest words compared folded: shorter ones are too alike folded.
const size_t FoldedLength = 4;
// A word written as several (BLUEHARBOR and BLUE HARBOR) pairs with them
// where it is at least this alike to them joined; a run of at most
// MaxJoined words.
const double JoinFloor = 0.85;
const unsigned MaxJoined = 4;
// An abbreviation against the words it is made of: their first letters
// (NRC: NORTH RIVER CARRIERS), or their first syllables (BRELCO: BRAMOR
// ELVINA COSTERA), which say a little less. Abbreviations of
// syllables are at least AbbreviationLength letters long.
const double InitialsValue = 0.9;
const double SyllablesValue = 0.85;
const size_t AbbreviationLength = 4;
// The distinctive words left unpaired or paired loosely, joined on each
// side, against each other (SAINT MAURITZBURG and SANKT MAURIZBURG): at least
// this alike, they are the same words written apart in other ways.
const double LeftoverFloor = 0.8;
// A word written with the Arabic article joined to it (ALNAHLA) against the
// word without it (NAHLA) where the other name has no article before it.
const double ArticleDroppedFactor = 0.95;
// An organisation's stand-alone word of one or two characters (a letter, a
// number, an abbreviation: PLAN B, FUND 2, US STEEL) tells which of several
// bodies is meant. Two names that each hold such a word the other lacks
// name two bodies, however much of the rest they share: their score is cut
// by this factor, after the leftover words had their say (PLANB and PLANC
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
    double weight;    // a term's weight, 1 for a distinctive word
    int partner;      // index of the word paired with it on the other side, -1 for none
    double value;     // similarity of the pair
    bool stripped;    // paired by its form without a joined article
    bool consumed;    // an article counted with the joined article of its partner's partner
    bool leftover;    // paired with the other name's leftover words (see leftoverWords)
    char folded[32];  // the word folded (see folded); none for a short word
    size_t foldedLength;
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

bool vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// A word with the spellings romanizations give one sound brought to one, as
// lists write Arabic, Persian, Urdu and Pashto names (and French and
// English spellings of them): E is I and O is U; OU and OO are U, EE and IE
// are I, AI, AY, EI and EY are AI, a Y between consonants is I; Q and GH
// are K (the Persian letters of both sound alike), C before A, O or U is
// K, DJ is J, PH is F and DH is D; a final H after a vowel goes; a doubled
// letter is single. Signs other than letters go.
size_t folded(const BufString& text, char* out, size_t max) {
    char letters[64];
    size_t n = 0;
    for (const char* c = text.begin(); c != text.end() && n < sizeof letters; ++c)
        if (*c >= 'A' && *c <= 'Z') letters[n++] = *c;
    size_t k = 0;
    const auto put = [&](char c) {
        if (k < max && (k == 0 || out[k - 1] != c)) out[k++] = c;
    };
    for (size_t i = 0; i < n; ++i) {
        const char c = letters[i];
        // The letter after this one, none at the end.
        const char next = i + 1 < n ? letters[i + 1] : '\0';
        if (c == 'O' && (next == 'U' || next == 'O')) {
            put('U');
            ++i;
        } else if ((c == 'E' || c == 'I') && next == 'E') {
            put('I');
            ++i;
        } else if ((c == 'A' || c == 'E') && (next == 'I' || next == 'Y')) {
            put('A');
            put('I');
            ++i;
        } else if (c == 'D' && (next == 'J' || next == 'H')) {
            put(next == 'J' ? 'J' : 'D');
            ++i;
        } else if (c == 'P' && next == 'H') {
            put('F');
            ++i;
        } else if (c == 'G' && next == 'H') {
            put('K');
            ++i;
        } else if (c == 'Q' || (c == 'C' && (next == 'A' || next == 'O' || next == 'U'))) {
            put('K');
        } else if (c == 'E') {
            put('I');
        } else if (c == 'O') {
            put('U');
        } else if (c == 'Y' && i > 0 && !vowel(letters[i - 1]) && !vowel(next)) {
            put('I');
        } else if (c == 'H' && i + 1 == n && i > 0 && vowel(letters[i - 1])) {
            // a final H after a vowel
        } else {
            put(c);
        }
    }
    return k;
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
    const TermList* termList = terms.list(WholeName, culture);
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
        w.leftover = false;
        w.foldedLength = w.text.size() >= FoldedLength ? folded(w.text, w.folded, sizeof w.folded) : 0;
        double weight = 1.0;
        // A word that is a TAQ elsewhere (THE) is no term to the parser;
        // as a word it is looked up all the same.
        if (termList && termList->weight(w.text, weight))
            w.kind = weight <= LightWeight ? Light : Descriptive;
        else
            w.kind = Distinctive;
        w.weight = weight;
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
        if (w.kind != Distinctive && w.kind != Descriptive) w.foldedLength = 0;
    }
    return n;
}

// Two descriptive words that tell much where they differ (places: IRAN and
// IRAQ, AUSTRIA and AUSTRALIA) are two words however alike their
// spellings, unless one is the other with an ending (KOREA and KOREAN).
bool differentPlaces(const Word& a, const Word& b) {
    if (a.kind != Descriptive || b.kind != Descriptive || a.weight <= DescriptiveMass || b.weight <= DescriptiveMass)
        return false;
    const size_t n = std::min(a.text.size(), b.text.size());
    return std::memcmp(a.text.begin(), b.text.begin(), n) != 0;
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
        if (w.partner >= 0 || w.leftover || w.consumed || !shortWord(w)) continue;
        std::memcpy(out + length, w.text.begin(), w.text.size());
        length += w.text.size();
    }
    return length;
}

typedef std::uint32_t WordSet;
WordSet bit(unsigned k) { return WordSet(1) << k; }

unsigned count(WordSet s) {
    unsigned n = 0;
    for (; s; s &= s - 1) ++n;
    return n;
}

unsigned lowest(WordSet s) {
    unsigned k = 0;
    while (!(s & bit(k))) ++k;
    return k;
}

// A way words of the query and words of the data stand for one another,
// and how well (0 to 1; for two words, the root of their similarity).
struct Candidate {
    double value;
    WordSet query, data;
    bool stripped;      // one word for one, paired by its form without a joined article
    bool abbreviation;  // an abbreviation for the words it is made of
};

// Every pair of words, and for each word (or run of single letters) runs
// of words joined and abbreviations: a few per word.
struct Candidates {
    static const unsigned Max = MaxWords * MaxWords + 16 * MaxWords;
    Candidate items[Max];
    unsigned n = 0;
    void add(double value, WordSet query, WordSet data, bool stripped = false, bool abbreviation = false) {
        if (n < Max) items[n++] = {value, query, data, stripped, abbreviation};
    }
    // With the words of `one` on the query side unless `swapped`.
    void addFrom(double value, WordSet one, WordSet other, bool swapped, bool abbreviation) {
        if (swapped)
            add(value, other, one, false, abbreviation);
        else
            add(value, one, other, false, abbreviation);
    }
};

// A word that may stand in a run joined or be joined itself: no article or
// conjunction.
bool joinable(const Word& w) { return w.kind == Distinctive || w.kind == Descriptive; }

unsigned joinableWords(const Word* words, unsigned n) {
    unsigned k = 0;
    for (unsigned i = 0; i < n; ++i) k += joinable(words[i]);
    return k;
}

// One word of `one` against runs of two to MaxJoined words of `other`
// written apart (BLUEHARBOR and BLUE HARBOR, KDM and K D M).
void joinedCandidates(FieldScorer& scorer, const Word* one, unsigned nOne, const Word* other, unsigned nOther,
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
                if (s >= JoinFloor) out.addFrom(std::sqrt(s), bit(i), run, swapped, false);
            }
        }
    }
}

// A piece of a name for abbreviations: a word of a token (a term or a
// legal form may hold several), the word it belongs to (-1 for a legal form
// or other TAQ), and whether an abbreviation may leave it out (a light
// word, a conjunction, the article). Its text is a plain view rather than a
// BufString, so that the array a call holds for every piece a name may have
// costs nothing to make and drop where it is used for a few.
struct Piece {
    const char* begin;
    const char* end;
    int word;
    bool light;
    size_t size() const { return static_cast<size_t>(end - begin); }
};

unsigned namePieces(const PackedName& name, const Word* words, unsigned n, Piece* out, unsigned max) {
    const unsigned tokens = std::min<unsigned>(name.field(WholeName)[PackedName::fieldNumTokens], MaxWords);
    unsigned count = 0, k = 0;
    for (unsigned t = 0; t < tokens; ++t) {
        while (k < n && words[k].token < t) ++k;
        const int word = k < n && words[k].token == t ? static_cast<int>(k) : -1;
        const bool light = word >= 0 && !joinable(words[word]);
        const BufString text = tokenText(name, t);
        const char* p = text.begin();
        while (p < text.end() && count < max) {
            while (p < text.end() && *p == ' ') ++p;
            const char* b = p;
            while (p < text.end() && *p != ' ') ++p;
            if (p > b) out[count++] = {b, p, word, light};
        }
    }
    return count;
}

bool allLetters(const BufString& text) {
    for (const char* c = text.begin(); c != text.end(); ++c)
        if (*c < 'A' || *c > 'Z') return false;
    return !text.empty();
}

// Whether the abbreviation from `at` to `end` is made of the pieces from
// `p` on: each piece it takes gives its first letter (with `syllables`, its
// first letters, as many as can be), and a light piece may be left out.
// `used` collects the words that are no light words.
bool abbreviates(const char* at, const char* end, const Piece* pieces, unsigned p, unsigned n, bool syllables,
                 WordSet& used) {
    if (at == end) return true;
    if (p == n) return false;
    const Piece& piece = pieces[p];
    const size_t most = syllables ? std::min<size_t>(piece.size(), static_cast<size_t>(end - at)) : 1;
    for (size_t k = most; k >= 1; --k) {
        if (std::memcmp(piece.begin, at, k) != 0) continue;
        WordSet u = used;
        if (piece.word >= 0 && !piece.light) u |= bit(static_cast<unsigned>(piece.word));
        if (abbreviates(at + k, end, pieces, p + 1, n, syllables, u)) {
            used = u;
            return true;
        }
    }
    return piece.light && abbreviates(at, end, pieces, p + 1, n, syllables, used);
}

// Whether a word can be an abbreviation: a word of two letters or more that
// the name data does not know as a given name or a surname (MA, LEE and
// HANA are names before they are initials); the organisation terms are
// descriptive words already. A run of single letters (dotted letters: M.A.)
// can always be one.
bool mayAbbreviate(const Word& w, const Variants& names) {
    return w.kind == Distinctive && !names.hasVariants(w.text, 1) && !names.hasVariants(w.text, 2);
}

// An abbreviation in `one` (a word of letters, or a run of single letters
// written apart: C A D) against the words of `other` it is made of: their
// first letters (NRC: NORTH RIVER CARRIERS, where a legal form may give a
// letter too: VTC, VELMORA TANKERS COMPANY) or their first syllables
// (BRELCO: BRAMOR ELVINA COSTERA), light words left out
// where the abbreviation leaves them out. It stands for two words or more
// that are no light words, never for a person's given name and surname.
void abbreviationCandidates(const Word* one, unsigned nOne, const PackedName& otherName, const Word* other,
                            unsigned nOther, bool swapped, const Variants& names, Candidates& out) {
    if (otherName.nameCategory() == 1) return;
    // Only the pieces of words that are no light words count towards the
    // two an abbreviation stands for: a name with fewer such words has
    // none, and its pieces are not worth cutting out (most candidates of a
    // search are met that way, in both directions).
    unsigned words = 0;
    for (unsigned k = 0; k < nOther && words < 2; ++k) words += joinable(other[k]);
    if (words < 2) return;
    Piece pieces[2 * MaxWords];
    unsigned np = 0;
    bool cut = false;  // the pieces are cut out at the first word that may abbreviate
    char buf[MaxWords];
    const auto letter = [&](unsigned k) {
        return k < nOne && one[k].kind == Distinctive && one[k].text.size() == 1 && allLetters(one[k].text);
    };
    for (unsigned i = 0; i < nOne; ++i) {
        if (!joinable(one[i]) || !allLetters(one[i].text)) continue;
        size_t length = 0;
        WordSet source = 0;
        if (letter(i)) {
            // A run of single letters, from its first.
            if (i > 0 && letter(i - 1)) continue;
            for (unsigned e = i; letter(e) && length < sizeof buf; ++e) {
                buf[length++] = *one[e].text.begin();
                source |= bit(e);
            }
            if (length < 2) continue;
        } else {
            if (one[i].text.size() > sizeof buf || !mayAbbreviate(one[i], names)) continue;
            std::memcpy(buf, one[i].text.begin(), one[i].text.size());
            length = one[i].text.size();
            source = bit(i);
        }
        if (!cut) {
            np = namePieces(otherName, other, nOther, pieces, 2 * MaxWords);
            cut = true;
        }
        for (unsigned start = 0; start < np; ++start) {
            if (pieces[start].light || *pieces[start].begin != buf[0]) continue;
            for (const bool syllables : {false, true}) {
                if (syllables && length < AbbreviationLength) continue;
                WordSet used = 0;
                if (!abbreviates(buf, buf + length, pieces, start, np, syllables, used) || count(used) < 2) continue;
                out.addFrom(syllables ? SyllablesValue : InitialsValue, source, used, swapped, true);
                break;
            }
        }
    }
}

// Takes the candidates one by one, the best first (of equal ones, the one
// of more words, then the earlier), each where none of its words is taken;
// every word of a candidate taken gets its value and, as its partner, the
// first word of the other side's.
// Without `abbreviations`, candidates of abbreviations are passed over;
// without `log`, nothing is explained. Returns whether an abbreviation was
// taken.
bool pairWords(const Candidates& c, Word* qw, unsigned nq, Word* dw, unsigned nd, bool abbreviations, ScoreLog* log) {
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
    bool abbreviated = false;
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
        abbreviated |= m.abbreviation;
        const int qFirst = static_cast<int>(lowest(m.query));
        const int dFirst = static_cast<int>(lowest(m.data));
        std::string qText, dText;
        for (unsigned k = 0; k < MaxWords; ++k) {
            if (m.query & bit(k)) {
                qw[k].partner = dFirst;
                qw[k].value = m.value;
                qw[k].stripped = m.stripped;
                if (log) qText += (qText.empty() ? "" : " ") + qw[k].text.str();
            }
            if (m.data & bit(k)) {
                dw[k].partner = qFirst;
                dw[k].value = m.value;
                dw[k].stripped = m.stripped;
                if (log) dText += (dText.empty() ? "" : " ") + dw[k].text.str();
            }
        }
        if (log && count(m.query) + count(m.data) > 2)
            log->log(WhyOrgWordsPairedId, LogPair(WhyQuery, qText), LogPair(WhyData, dText),
                     LogPair(WhyScore, m.value));
    }
    return abbreviated;
}

// Whether a distinctive word of either name found no partner.
bool distinctiveLeft(const Word* qw, unsigned nq, const Word* dw, unsigned nd) {
    for (unsigned k = 0; k < nq; ++k)
        if (qw[k].kind == Distinctive && qw[k].partner < 0) return true;
    for (unsigned k = 0; k < nd; ++k)
        if (dw[k].kind == Distinctive && dw[k].partner < 0) return true;
    return false;
}

bool fullyPaired(const Word& w) { return w.partner >= 0 && w.value >= 1.0; }

// The distinctive words of a name joined, all of them or those not fully
// paired.
size_t joinedDistinctive(const Word* words, unsigned n, bool leftoverOnly, char* out) {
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
void leftoverWords(FieldScorer& scorer, Word* qw, unsigned nq, Word* dw, unsigned nd, ScoreLog& log) {
    char qa[FieldScorer::MaxCompressed + 1], da[FieldScorer::MaxCompressed + 1];
    const size_t qLeft = joinedDistinctive(qw, nq, true, qa), dLeft = joinedDistinctive(dw, nd, true, da);
    if (qLeft == 0 || dLeft == 0) return;
    if (scorer.textSimilarity(BufString(qa, qa + qLeft), BufString(da, da + dLeft)) < PairFloor) return;
    const size_t ql = joinedDistinctive(qw, nq, false, qa), dl = joinedDistinctive(dw, nd, false, da);
    const double whole = scorer.textSimilarity(BufString(qa, qa + ql), BufString(da, da + dl));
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

}  // namespace

// A search scores one query against thousands of candidates: the query's
// words, their kinds and term weights are collected once, for the name's
// bytes, the culture, whether the pair is read as Arabic and the term lists
// as they stood.
struct OnScorer::QueryWords {
    std::string bytes;
    Culture culture = 0;
    bool arabic = false;
    std::uint64_t termChanges = 0;
    bool made = false;
    unsigned n = 0;
    Word words[MaxWords];

    unsigned collect(const PackedName& q, const Terms& terms, Culture c, bool a, Word* out) {
        const char* store = reinterpret_cast<const char*>(q.store());
        if (!made || c != culture || a != arabic || terms.changes() != termChanges || bytes.size() != q.size() ||
            std::memcmp(bytes.data(), store, q.size()) != 0) {
            made = false;
            n = collectWords(q, terms, c, a, words);
            bytes.assign(store, q.size());
            culture = c;
            arabic = a;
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

    const bool arabic = articleShown(q) || articleShown(d);
    Word* qw = pairWords_->query;
    Word* dw = pairWords_->data;
    const unsigned nq = queryWords_->collect(q, terms_, parms.culture, arabic, qw);
    const unsigned nd = collectWords(d, terms_, parms.culture, arabic, dw);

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
            } else if (differentPlaces(a, b) && !onePlace(a, b)) {
                s = 0.0;
            } else {
                s = onScorer_.wordSimilarity(q, WholeName, a.token, d, WholeName, b.token);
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
            if (s < 1.0 && (!differentPlaces(a, b) || onePlace(a, b)) && a.foldedLength > 0 && b.foldedLength > 0 &&
                a.folded[0] == b.folded[0]) {
                const double f =
                    FoldedFactor * onScorer_.textSimilarity(BufString(a.folded, a.folded + a.foldedLength),
                                                            BufString(b.folded, b.folded + b.foldedLength));
                if (f > s) s = f;
            }
            // Two words alike enough to pair are one word spelled two ways:
            // how far apart the spellings are counts for less than the
            // similarity says. Not where each name is that one word: then
            // nothing else tells the two bodies apart, and the word counts
            // as a surname alone does.
            if (s >= PairFloor) candidates.add(oneWord ? s : std::sqrt(s), bit(i), bit(j), strip);
        }
    }
    joinedCandidates(onScorer_, qw, nq, dw, nd, false, candidates);
    joinedCandidates(onScorer_, dw, nd, qw, nq, true, candidates);
    abbreviationCandidates(qw, nq, d, dw, nd, false, names_, candidates);
    abbreviationCandidates(dw, nd, q, qw, nq, true, names_, candidates);
    // A few letters stand for some words of almost any name: an
    // abbreviation counts only where, with all else the names pair, no
    // distinctive word of either name is left without a partner (MA & CHOE
    // is not MILAD AKBARI).
    ScoreLog* explain = log.enabled() ? &log : nullptr;
    const bool abbreviated = pairWords(candidates, qw, nq, dw, nd, true, nullptr);
    pairWords(candidates, qw, nq, dw, nd, !abbreviated || !distinctiveLeft(qw, nq, dw, nd), explain);

    leftoverWords(onScorer_, qw, nq, dw, nd, log);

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
