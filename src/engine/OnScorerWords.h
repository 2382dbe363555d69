#ifndef ONOMIX_ENGINE_ONSCORERWORDS_H
#define ONOMIX_ENGINE_ONSCORERWORDS_H

// The words of organisation names as the organisation scorer reads and
// pairs them; shared by the scorer's files only.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/BufString.h"
#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/PackedName.h"

namespace onomix {
namespace questor {

class ScoreLog;
class TermList;
class Terms;
class Variants;

namespace orgwords {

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
// Abbreviations of up to this many letters stand for some words of a great
// many names by chance (see organisationScore).
const unsigned ShortAbbreviation = 2;
// A word of the kind of body or trade, or a place, cut short (ENG for
// ENGINEERING, ZIM for ZIMBABWE): a word of CutShortLength letters or more
// that a descriptive word of the other name begins with, at least two
// letters shorter, pairs with it as initials do.
const double CutShortValue = 0.9;
const size_t CutShortLength = 3;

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

// A personal name this many people or more carry, by the name data's counts
// (given names and surnames, summed over the countries): NGUYEN, GARCIA,
// MOHAMMED. A firm two names share only through such a name is weak
// evidence of one firm (see commonNameOnly).
const long long CommonNameCount = 1000000;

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
    bool link;        // the link between two words of a Persian or Urdu name (see linkWord)
    bool lowered;     // written with small letters in a text written in both cases (TokenInfo::lowered)
    bool joined;      // written with the Arabic article joined to it (see joinedArticle)
    bool letters;     // letters A to Z alone, one at the least
    // Whether the word is a personal name many people carry (see
    // commonPersonalName): -1 until a pair asks, the name data's answer
    // kept for the query's later candidates.
    signed char common;
    // The word folded (see folded) is made only once a pair needs it: only
    // words whose folded forms start alike are compared folded, and most
    // pairs of words do not. Its first letter is kept from the start, 0
    // where the word is not compared folded (a short word, no letter, no
    // distinctive or descriptive word).
    char foldedFirst;
    bool foldedMade;
    char folded[32];
    size_t foldedLength;
};

typedef std::uint32_t WordSet;
inline WordSet bit(unsigned k) { return WordSet(1) << k; }

inline unsigned count(WordSet s) { return static_cast<unsigned>(__builtin_popcount(s)); }

// The lowest word of a set that holds one at the least.
inline unsigned lowest(WordSet s) { return static_cast<unsigned>(__builtin_ctz(s)); }

// A way words of the query and words of the data stand for one another,
// and how well (0 to 1; for two words, the root of their similarity).
struct Candidate {
    double value;
    WordSet query, data;
    bool stripped;               // one word for one, paired by its form without a joined article
    unsigned char abbreviation;  // for an abbreviation of the words it is made of, its letters; else 0
};

// Every pair of words, and for each word (or run of single letters) runs
// of words joined and abbreviations: a few per word.
struct Candidates {
    static const unsigned Max = MaxWords * MaxWords + 16 * MaxWords;
    Candidate items[Max];
    unsigned n = 0;
    void add(double value, WordSet query, WordSet data, bool stripped = false, unsigned char abbreviation = 0) {
        if (n < Max) items[n++] = {value, query, data, stripped, abbreviation};
    }
    // With the words of `one` on the query side unless `swapped`.
    void addFrom(double value, WordSet one, WordSet other, bool swapped, unsigned char abbreviation) {
        if (swapped)
            add(value, other, one, false, abbreviation);
        else
            add(value, one, other, false, abbreviation);
    }
};

// A word that may stand in a run joined or be joined itself: no article or
// conjunction.
inline bool joinable(const Word& w) { return w.kind == Distinctive || w.kind == Descriptive; }

bool equals(const BufString& text, const char* word);
// AND, and the word for it in French and German: one conjunction whatever
// the language. Written as a word, it stands for any conjunction of the
// other name.
bool conjunctionWord(const BufString& text);
// The letters that are the conjunction in a language of the sample (Spanish
// Y; Italian and Portuguese E; the Slavic languages' I, which the Cyrillic
// module writes for И), and the Persian and Urdu link between two words that
// the organisation rules write E (one link with I and YE where the culture
// makes the name Persian or Urdu: see linkWord).
bool conjunctionLetter(const BufString& text);
// The Arabic article as Latin lists write it standing alone before its word:
// EL, UL, and the forms that take on the word's first sound (AD DAWA, AS
// SALAM, ASH SHAMS, ED DIN, UN NUR). Read so only in a pair whose names show
// the article (see articleShown); EL only with `elArticle`, where the
// culture decision makes the name Arabic (EL is the Spanish article too).
bool articleBefore(const BufString& word, const BufString& next, bool elArticle);
inline BufString tokenText(const PackedName& name, unsigned index) {
    const unsigned char* t = name.token(WholeName, index);
    return BufString(name.text(t[PackedName::tokenTextBeg]), name.text(t[PackedName::tokenTextEnd]));
}
// The organisation rules write the Arabic article of a name as the word AL
// (AL-NAHLA, AN-NAHLA, AL NAHLA are AL NAHLA); a name holding it is Arabic.
bool articleShown(const PackedName& name);
// A word with the article joined to it (ALNAHLA, and ANNAHLA, ASSALAM,
// ESSALAM where it took on the word's first sound), and the word without it.
bool joinedArticle(const BufString& text, BufString& rest);
// The text after the article joined to a word (see joinedArticle): the
// article is always two letters.
inline BufString joinedRest(const Word& w) { return BufString(w.text.begin() + 2, w.text.end()); }
// The word folded, made on the first call (see folded).
BufString foldedText(Word& w);
// Two spellings of one word fold alike throughout. A folded word that
// begins a longer one and lacks two letters or more of it (TARVEL,
// TARVELINO) is alike to it only in its first letters, which the
// similarity measure lifts: it is another word, as a distinctive word cut
// short is.
inline bool foldedCutShort(const BufString& a, const BufString& b) {
    return a.size() + 2 <= b.size() && std::memcmp(a.begin(), b.begin(), a.size()) == 0;
}
// The words of a name's whole-name field, their kinds and term weights.
// How a pair is read, as bits: ArticleShown where a name shows the Arabic
// article (see articleShown); SouthwestAsian where the culture decision of
// a name makes it Arabic, Persian, Urdu or Pashto (see southwestAsian).
const unsigned ArticleShown = 1;
const unsigned SouthwestAsian = 2;
// `termList` is the organisation term list of the comparison's culture
// (null for none).
unsigned collectWords(const PackedName& name, const TermList* termList, unsigned reading, Word* words);
// Whether the culture decision of a name makes it Arabic, Persian, Urdu or
// Pashto.
bool southwestAsian(const PackedName& name);
bool southwestAsian(Culture culture);
// The link between two words of a Persian or Urdu name as lists write it:
// E, I or YE (BAZM E ADAB, BAZM I ADAB, BAZM YE ADAB; BAZM-E ADAB is split
// before). It links words, not letters: J E K stays three letters.
bool linkWord(const BufString& text);
// Two descriptive words that tell much where they differ (places: IRAN and
// IRAQ, AUSTRIA and AUSTRALIA) are two words however alike their
// spellings, unless one is the other with an ending (KOREA and KOREAN).
bool differentPlaces(const Word& a, const Word& b);
// Whether `a`, a distinctive word, is the descriptive word `b` cut short.
inline bool cutShort(const Word& a, const Word& b) {
    return a.kind == Distinctive && b.kind == Descriptive && a.text.size() >= CutShortLength &&
           a.text.size() + 2 <= b.text.size() && std::memcmp(a.text.begin(), b.text.begin(), a.text.size()) == 0;
}
// The short words a name holds that found no partner, joined in their order.
size_t lackedShortWords(const Word* words, unsigned n, char* out);
// Whether the name data counts CommonNameCount people or more under the
// word, as given name or surname; false where the name data are missing.
bool commonPersonalName(const BufString& text);

// An abbreviation in `one` against the words of `other` it is made of (see
// the definition).
void abbreviationCandidates(const Word* one, unsigned nOne, const PackedName& otherName, const Word* other,
                            unsigned nOther, bool swapped, const Variants& names, Candidates& out);

}  // namespace orgwords
}  // namespace questor
}  // namespace onomix

#endif
