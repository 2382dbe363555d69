#include "engine/OnScorerWords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/CommonWords.h"
#include "engine/Variants.h"

namespace onomix {
namespace questor {
namespace orgwords {

namespace {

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
        // A word of letters alone is one piece.
        if (word >= 0 && words[word].letters) {
            if (count < max) out[count++] = {words[word].text.begin(), words[word].text.end(), word, light};
            continue;
        }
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

// A letter's bit in a set of letters, none for another sign.
std::uint32_t letterBit(char c) { return c >= 'A' && c <= 'Z' ? std::uint32_t(1) << (c - 'A') : 0; }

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
// HANA are names before they are initials) nor the dictionary as a common
// word (SOLID, FARM); the organisation terms are descriptive words already.
// Where the caller wrote the name in both cases, only a word written in
// capitals (KVM in "KVM Nordhaven GmbH", not Ma in "Ma & Choe Co. Ltd"):
// the parser marks the others lowered, and they are passed over before
// their letters are read. A run of single letters (dotted letters: M.A.,
// m.a.) can always be one, whatever its case: a letter standing alone is
// an initial however it is written. The word is a distinctive word (see
// abbreviationCandidates).
bool mayAbbreviate(const Word& w, const Variants& names) {
    return !commonWord(w.text.begin(), w.text.size()) && !names.hasVariants(w.text, 1) &&
           !names.hasVariants(w.text, 2);
}

// The descriptive words of `other` among `used` that a word of `one` outside
// the abbreviation (`source`) pairs with one for one: the abbreviating name
// writes them out again (the T of BKT TRADING is the TRADING of BALVIN KORREL
// TRADING, which BKT TRADING repeats).
WordSet repeatedWords(const Word* other, WordSet used, WordSet source, bool swapped, const Candidates& out) {
    WordSet repeated = 0;
    for (unsigned k = 0; k < out.n; ++k) {
        const Candidate& c = out.items[k];
        const WordSet oneSide = swapped ? c.data : c.query;
        const WordSet otherSide = swapped ? c.query : c.data;
        if (c.abbreviation || count(oneSide) != 1 || count(otherSide) != 1 || (oneSide & source) ||
            !(otherSide & used) || other[lowest(otherSide)].kind != Descriptive)
            continue;
        repeated |= otherSide;
    }
    return repeated;
}

}  // namespace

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
    // The first letters of the pieces after each piece, a bit a letter.
    std::uint32_t later[2 * MaxWords];
    unsigned np = 0;
    bool cut = false;  // the pieces are cut out at the first word that may abbreviate
    char buf[MaxWords];
    const auto letter = [&](unsigned k) {
        return k < nOne && one[k].kind == Distinctive && one[k].text.size() == 1 && one[k].letters;
    };
    for (unsigned i = 0; i < nOne; ++i) {
        if (!joinable(one[i]) || !one[i].letters) continue;
        size_t length = 0;
        WordSet source = 0;
        // Whether the word may abbreviate at all is asked only once its
        // letters abbreviate words of the other name: the dictionaries cost
        // more than the walk over the letters, and most words abbreviate
        // nothing. A run of letters always may (1); -1 not asked yet.
        int may = 1;
        if (letter(i)) {
            // A run of single letters, from its first.
            if (i > 0 && letter(i - 1)) continue;
            for (unsigned e = i; letter(e) && length < sizeof buf; ++e) {
                buf[length++] = *one[e].text.begin();
                source |= bit(e);
            }
            if (length < 2) continue;
        } else {
            if (one[i].text.size() > sizeof buf || one[i].kind != Distinctive || one[i].lowered) continue;
            std::memcpy(buf, one[i].text.begin(), one[i].text.size());
            length = one[i].text.size();
            source = bit(i);
            may = -1;
        }
        if (!cut) {
            np = namePieces(otherName, other, nOther, pieces, 2 * MaxWords);
            std::uint32_t letters = 0;
            for (unsigned p = np; p-- > 0;) {
                later[p] = letters;
                letters |= letterBit(*pieces[p].begin);
            }
            cut = true;
        }
        for (unsigned start = 0; start < np && may != 0; ++start) {
            const Piece& first = pieces[start];
            if (first.light || *first.begin != buf[0]) continue;
            // Two words give letters at the least: the piece that gives the
            // next letters after the first piece's begins with one of the
            // letters that follow a beginning of the first piece (the
            // first letter alone as initials). Where none does, the letters
            // abbreviate one word at most, which is no abbreviation.
            size_t reach = 1;
            while (reach < length && !(later[start] & letterBit(buf[reach]))) {
                if (reach >= first.size() || first.begin[reach] != buf[reach]) break;
                ++reach;
            }
            if (reach >= length || !(later[start] & letterBit(buf[reach]))) continue;
            for (const bool syllables : {false, true}) {
                if (syllables && length < AbbreviationLength) continue;
                if (!syllables && reach > 1) continue;
                WordSet used = 0;
                if (!abbreviates(buf, buf + length, pieces, start, np, syllables, used) || count(used) < 2) continue;
                if (may < 0) may = mayAbbreviate(one[i], names) ? 1 : 0;
                if (may == 0) break;
                const double value = syllables ? SyllablesValue : InitialsValue;
                const WordSet repeated = repeatedWords(other, used, source, swapped, out);
                out.addFrom(value, source, used, swapped, static_cast<unsigned char>(length));
                // A name often writes out again a word its letters stand for
                // (BKT TRADING for BALVIN KORREL TRADING): the repeat takes
                // that word, the abbreviation the rest, where the rest is two
                // words or more. Both ways stay candidates: where the repeat
                // finds no better partner, the whole abbreviation is taken.
                if (repeated && count(used & ~repeated) >= 2)
                    out.addFrom(value, source, used & ~repeated, swapped, static_cast<unsigned char>(length));
                break;
            }
        }
    }
}

}  // namespace orgwords
}  // namespace questor
}  // namespace onomix
