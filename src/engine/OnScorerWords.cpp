#include "engine/OnScorerWords.h"

#include <algorithm>
#include <cstring>

#include "culture/KDX.h"
#include "engine/NameScorer.h"
#include "engine/Terms.h"
#include "engine/qsMisc.h"

namespace onomix {
namespace questor {
namespace orgwords {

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
// the organisation rules write E (one link with I and YE where the culture
// makes the name Persian or Urdu: see linkWord).
bool conjunctionLetter(const BufString& text) {
    return text.size() == 1 && (*text.begin() == 'Y' || *text.begin() == 'E' || *text.begin() == 'I');
}

// The Arabic article as Latin lists write it standing alone before its word:
// EL, UL, and the forms that take on the word's first sound (AD DAWA, AS
// SALAM, ASH SHAMS, ED DIN, UN NUR). Read so only in a pair whose names show
// the article (see articleShown); EL only with `elArticle`, where the
// culture decision makes the name Arabic (EL is the Spanish article too).
bool articleBefore(const BufString& word, const BufString& next, bool elArticle) {
    if (equals(word, "EL")) return elArticle;
    if (equals(word, "UL")) return true;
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

namespace {

bool vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// A word with the spellings romanizations give one sound brought to one, as
// lists write Arabic, Persian, Urdu and Pashto names (and French and
// English spellings of them): E is I and O is U; OU and OO are U, EE and IE
// are I, AI, AY, EI and EY are AI, a Y between consonants is I; Q and GH
// are K (the Persian letters of both sound alike), C before A, O or U is
// K, DJ is J, PH is F and DH is D; a final H after a vowel goes; a doubled
// letter is single. Signs other than letters go.
//
// One step at the letter i of the n letters: puts what it brings, returns
// how many letters it read. The first step reads the first two letters
// only, so that the first letter of the folded word is found without the
// rest (see foldedFirst).
template <typename Put>
size_t foldStep(const char* letters, size_t i, size_t n, Put put) {
    const char c = letters[i];
    // The letter after this one, none at the end.
    const char next = i + 1 < n ? letters[i + 1] : '\0';
    switch (c) {
        case 'O':
            put('U');
            return next == 'U' || next == 'O' ? 2 : 1;
        case 'E':
        case 'I':
            if (next == 'E') {
                put('I');
                return 2;
            }
            if (c == 'E' && (next == 'I' || next == 'Y')) {
                put('A');
                put('I');
                return 2;
            }
            put('I');
            return 1;
        case 'A':
            put('A');
            if (next != 'I' && next != 'Y') return 1;
            put('I');
            return 2;
        case 'D':
            if (next == 'J' || next == 'H') {
                put(next == 'J' ? 'J' : 'D');
                return 2;
            }
            break;
        case 'P':
            if (next == 'H') {
                put('F');
                return 2;
            }
            break;
        case 'G':
            if (next == 'H') {
                put('K');
                return 2;
            }
            break;
        case 'Q':
            put('K');
            return 1;
        case 'C':
            if (next == 'A' || next == 'O' || next == 'U') {
                put('K');
                return 1;
            }
            break;
        case 'Y':
            if (i > 0 && !vowel(letters[i - 1]) && !vowel(next)) {
                put('I');
                return 1;
            }
            break;
        case 'H':
            // a final H after a vowel goes
            if (i + 1 == n && i > 0 && vowel(letters[i - 1])) return 1;
            break;
        default:
            break;
    }
    put(c);
    return 1;
}

size_t folded(const BufString& text, char* out, size_t max) {
    char letters[64];
    size_t n = 0;
    for (const char* c = text.begin(); c != text.end() && n < sizeof letters; ++c)
        if (*c >= 'A' && *c <= 'Z') letters[n++] = *c;
    size_t k = 0;
    const auto put = [&](char c) {
        if (k < max && (k == 0 || out[k - 1] != c)) out[k++] = c;
    };
    for (size_t i = 0; i < n;) i += foldStep(letters, i, n, put);
    return k;
}

// The first letter of the word folded, 0 for a word without letters: the
// first step of folded, which puts a letter whatever it reads.
char foldedFirst(const BufString& text) {
    char letters[2];
    size_t n = 0;
    for (const char* c = text.begin(); c != text.end() && n < sizeof letters; ++c)
        if (*c >= 'A' && *c <= 'Z') letters[n++] = *c;
    if (n == 0) return '\0';
    char first = '\0';
    foldStep(letters, 0, n, [&](char c) {
        if (first == '\0') first = c;
    });
    return first;
}

}  // namespace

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

BufString foldedText(Word& w) {
    if (!w.foldedMade) {
        w.foldedLength = folded(w.text, w.folded, sizeof w.folded);
        w.foldedMade = true;
    }
    return BufString(w.folded, w.folded + w.foldedLength);
}

bool southwestAsian(Culture c) { return c >= 0 && c < 64 && (SouthwestAsianCultures & (CultureBits(1) << c)) != 0; }

bool southwestAsian(const PackedName& name) {
    // The whole-name field is made under culture 0; the organisation's own
    // field, packed first, keeps the culture the name was created under.
    return southwestAsian(packedCulture(name, 1));
}

bool linkWord(const BufString& text) { return equals(text, "E") || equals(text, "I") || equals(text, "YE"); }

unsigned collectWords(const PackedName& name, const TermList* termList, unsigned reading, Word* words) {
    const bool arabic = (reading & ArticleShown) != 0;
    const bool southwest = (reading & SouthwestAsian) != 0;
    const unsigned tokens = std::min<unsigned>(name.field(WholeName)[PackedName::fieldNumTokens], MaxWords);
    unsigned n = 0;
    for (unsigned t = 0; t < tokens; ++t) {
        const unsigned char* token = name.token(WholeName, t);
        if (token[PackedName::tokenType] != 1) continue;
        Word& w = words[n++];
        w.text = tokenText(name, t);
        w.token = t;
        w.partner = -1;
        w.value = 0.0;
        w.stripped = false;
        w.consumed = false;
        w.leftover = false;
        w.link = false;
        w.lowered = PackedName::lowered(token);
        BufString rest;
        w.joined = joinedArticle(w.text, rest);
        bool letters = !w.text.empty();
        for (const char* c = w.text.begin(); c != w.text.end() && letters; ++c) letters = *c >= 'A' && *c <= 'Z';
        w.letters = letters;
        w.foldedFirst = w.text.size() >= FoldedLength ? foldedFirst(w.text) : '\0';
        w.foldedMade = false;
        w.foldedLength = 0;
        w.common = -1;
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
        } else if (arabic && k + 1 < n && articleBefore(w.text, words[k + 1].text, southwest)) {
            w.kind = Article;
        } else if (southwest && inside && linkWord(w.text) && words[k - 1].text.size() > 1 &&
                   words[k + 1].text.size() > 1) {
            w.kind = Conjunction;
            w.link = true;
        } else if (conjunctionWord(w.text)) {
            w.kind = Conjunction;
        } else if (inside && conjunctionLetter(w.text) && !conjunctionWord(words[k - 1].text) &&
                   !conjunctionWord(words[k + 1].text)) {
            w.kind = Conjunction;
        }
        w.mass = w.kind == Distinctive ? DistinctiveMass : w.kind == Descriptive ? DescriptiveMass : LightMass;
        if (w.kind != Distinctive && w.kind != Descriptive) w.foldedFirst = '\0';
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

namespace {

// The name data, read in place once; null where the library has none.
const kdx::KDX* nameData() {
    static const kdx::KDX* const data = []() -> const kdx::KDX* {
        try {
            return new kdx::KDX();
        } catch (...) {
            return nullptr;
        }
    }();
    return data;
}

}  // namespace

bool commonPersonalName(const BufString& text) {
    const kdx::KDX* data = nameData();
    if (data == nullptr || text.empty()) return false;
    kdx::FieldCounts counts;
    if (!data->containsKey(text.str(), counts)) return false;
    return static_cast<long long>(counts.gnCount) + counts.snCount >= CommonNameCount;
}

}  // namespace orgwords
}  // namespace questor
}  // namespace onomix
