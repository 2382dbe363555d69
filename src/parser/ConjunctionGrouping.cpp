// Division of a text's phrases into names at conjunctions: between two
// complete names (JOHN SMITH AND MARY JONES), between titles (MR AND MRS JOHN
// SMITH) and between given names that share a surname (JOHN AND MARY SMITH).

#include "parser/ParseNameImpl.h"

namespace onomix {
namespace parser {

namespace {

const size_t NONE = static_cast<size_t>(-1);

TokenType stemOf(const NamephraseVector& p, size_t i) { return p[i]->stemType(); }

bool isConjunction(const NamephraseVector& p, size_t i) { return stemOf(p, i) == TT_CONJUNCTION; }

bool isComma(const NamephraseVector& p, size_t i) { return stemOf(p, i) == TT_COMMA; }

bool isTitle(const NamephraseVector& p, size_t i) { return stemOf(p, i) == TT_TITLE; }

bool isNamePhrase(const NamephraseVector& p, size_t i) {
    TokenType t = stemOf(p, i);
    return t == TT_UNKNOWN || t == TT_NAME || t == TT_INITIAL;
}

bool isNameOrTitle(const NamephraseVector& p, size_t i) {
    TokenType t = stemOf(p, i);
    return isNamePhrase(p, i) || t == TT_TITLE || t == TT_QUALIFIER;
}

NamephraseVector slice(const NamephraseVector& p, size_t from, size_t to) {
    return NamephraseVector(p.begin() + from, p.begin() + to);
}

}  // namespace

bool isSnDominant(const Namephrase& phrase) {
    switch (phrase.stemType()) {
    case TT_INITIAL:
    case TT_TITLE:
    case TT_CONJUNCTION:
        return false;
    case TT_UNKNOWN:
    case TT_QUALIFIER:
        return true;
    default:
        return phrase.snCount >= phrase.gnCount;
    }
}

void ParseNameImpl::groupIntoNames(const NamephraseVector& phrases, PhraseGroups& groups) {
    divisions_ = 0;
    splitAtConjunction(phrases, groups, false);
}

bool ParseNameImpl::splitAtConjunction(const NamephraseVector& phrases, PhraseGroups& groups, bool leadingConjunction) {
    // Past the bound the rules are not tried again: the recursion stays
    // shallow whatever the number of conjunctions in the text.
    if (divisions_ < MAX_DIVISIONS) {
        if (splitAtNameDividingConjunction(phrases, groups, leadingConjunction)) return true;
        if (handleTitleJoiningConjunction(phrases, groups, leadingConjunction)) return true;
        if (handleGnJoiningConjunction(phrases, groups, leadingConjunction)) return true;
    }
    // A conjunction that divides nothing is an ordinary word of the name.
    NamephraseVector group(phrases);
    for (size_t i = leadingConjunction ? 1 : 0; i < group.size(); ++i) {
        if (!isConjunction(group, i)) continue;
        group[i].makeUnique();
        NameTokenPtr& stem = group[i]->tokens[group[i]->stemIndex];
        stem.makeUnique();
        stem->type = TT_NAME;
    }
    groups.push_back(group);
    return false;
}

bool ParseNameImpl::splitAtNameDividingConjunction(const NamephraseVector& phrases, PhraseGroups& groups,
                                                   bool leadingConjunction) {
    const size_t n = phrases.size();
    size_t from = 0;
    for (;;) {
        // Before the conjunction: back to the previous one examined.
        size_t j = 0, last = NONE;
        bool commaBefore = false;
        size_t c = from;
        for (; c < n && !isConjunction(phrases, c); ++c) {
            if (isNamePhrase(phrases, c)) ++j;
            if (isNameOrTitle(phrases, c)) last = c;
            if (isComma(phrases, c)) commaBefore = true;
        }
        if (c == n) return false;
        from = c + 1;
        if (j <= 1) {
            if (c == n - 1) return false;
            continue;
        }
        // After it: up to the next conjunction or the end.
        size_t k = 0, first = NONE;
        bool commaAfter = false;
        size_t l = c + 1;
        for (; l < n && !isConjunction(phrases, l); ++l) {
            if (isNamePhrase(phrases, l)) ++k;
            if (isNameOrTitle(phrases, l) && first == NONE) first = l;
            if (isComma(phrases, l)) commaAfter = true;
        }
        bool divide = false;
        if (k >= 2) {
            divide = (commaBefore && commaAfter) || isSnDominant(*phrases[last]) || isSnDominant(*phrases[first]);
        } else if (k == 1) {
            // A one-word name after it only when another conjunction with a
            // phrase after it follows.
            divide = (commaBefore || isSnDominant(*phrases[last])) && n - l > 1;
        }
        if (!divide) continue;
        ++divisions_;
        splitAtConjunction(slice(phrases, 0, c), groups, leadingConjunction);
        splitAtConjunction(slice(phrases, c, n), groups, true);
        return true;
    }
}

bool ParseNameImpl::handleTitleJoiningConjunction(const NamephraseVector& phrases, PhraseGroups& groups,
                                                  bool leadingConjunction) {
    const size_t n = phrases.size();
    size_t a = 0;
    while (a < n && !isTitle(phrases, a)) ++a;
    if (a == n) return false;
    size_t t = a, m = 0, conjunctions = 0;
    for (size_t i = a; i < n && (isTitle(phrases, i) || isConjunction(phrases, i)); ++i) {
        if (isTitle(phrases, i)) {
            t = i;
            m = conjunctions;
        } else {
            ++conjunctions;
        }
    }
    if (m == 0) return false;
    ++divisions_;
    if (!handleParallelConstruction(phrases, groups, a, t + 1))
        generateNames(phrases, groups, a, t + 1, leadingConjunction);
    return true;
}

bool ParseNameImpl::handleParallelConstruction(const NamephraseVector& phrases, PhraseGroups& groups, size_t a,
                                               size_t b) {
    const size_t n = phrases.size();
    bool later = false;
    for (size_t i = b + 1; i < n && !later; ++i) later = isConjunction(phrases, i);
    if (!later) return false;

    // Pair the title chunks (MR | AND MRS) with the name chunks after them
    // (JOHN | MARY SMITH).
    NamephraseVector v = slice(phrases, 0, a);
    size_t name = b;
    size_t chunk = a;
    while (chunk < b) {
        size_t chunkEnd = chunk + 1;
        while (chunkEnd < b && !isConjunction(phrases, chunkEnd)) ++chunkEnd;
        if (name >= n) {
            v.insert(v.end(), phrases.begin() + chunk, phrases.begin() + b);
            break;
        }
        v.insert(v.end(), phrases.begin() + chunk, phrases.begin() + chunkEnd);
        size_t nameEnd = name;
        while (nameEnd < n && !isConjunction(phrases, nameEnd)) ++nameEnd;
        v.insert(v.end(), phrases.begin() + name, phrases.begin() + nameEnd);
        name = nameEnd < n ? nameEnd + 1 : n;
        chunk = chunkEnd;
    }
    if (name < n) v.insert(v.end(), phrases.begin() + name, phrases.end());
    splitAtConjunction(v, groups, true);
    return true;
}

bool ParseNameImpl::handleGnJoiningConjunction(const NamephraseVector& phrases, PhraseGroups& groups,
                                               bool leadingConjunction) {
    const size_t n = phrases.size();
    if (n < 3) return false;
    size_t r = 0;
    while (r < n - 1 && isTitle(phrases, r)) ++r;
    size_t c = NONE;
    for (size_t i = r + 1; i < n - 1; ++i) {
        if (isConjunction(phrases, i)) {
            c = i;
            break;
        }
    }
    if (c == NONE) return false;
    size_t c2 = c;
    for (size_t i = c; i <= n - 2; ++i)
        if (isConjunction(phrases, i)) c2 = i;

    // The given names joined by the conjunctions, between the surname-like
    // phrases around them.
    size_t start = 0;
    for (size_t i = c - 1; i-- > 0;) {
        if (isComma(phrases, i) || isSnDominant(*phrases[i])) {
            start = i + 1;
            break;
        }
    }
    size_t end = c2 + 2;
    for (size_t i = n; i-- > c2 + 2;) {
        if (!isSnDominant(*phrases[i]) && !isComma(phrases, i)) {
            end = i + 1;
            break;
        }
    }
    if (start > 0 || end != n) {
        ++divisions_;
        generateNames(phrases, groups, start, end, leadingConjunction);
        return true;
    }
    if (isConjunction(phrases, n - 1)) return false;
    for (size_t i = 0; i < n; ++i)
        if (isSnDominant(*phrases[i])) return false;
    ++divisions_;
    generateNames(phrases, groups, 0, n, leadingConjunction);
    return true;
}

void ParseNameImpl::generateNames(const NamephraseVector& phrases, PhraseGroups& groups, size_t a, size_t b,
                                  bool leadingConjunction) {
    const size_t n = phrases.size();
    size_t q = a;
    bool firstChunk = true;
    while (q < b) {
        // The chunk ends at the next conjunction; of several in a row the
        // last one opens the next chunk.
        size_t r = b;
        for (size_t i = q + 1; i < b; ++i) {
            if (isConjunction(phrases, i)) {
                r = i;
                while (r + 1 < b && isConjunction(phrases, r + 1)) ++r;
                break;
            }
        }
        size_t from = q;
        NamephraseVector w;
        w.reserve(n - (b - a) + (r - q));
        if (isConjunction(phrases, q)) {
            w.push_back(phrases[q]);
            ++from;
        }
        // The shared prefix, the chunk, the shared suffix.
        w.insert(w.end(), phrases.begin(), phrases.begin() + a);
        w.insert(w.end(), phrases.begin() + from, phrases.begin() + r);
        w.insert(w.end(), phrases.begin() + b, phrases.end());
        splitAtConjunction(w, groups, firstChunk ? leadingConjunction : true);
        firstChunk = false;
        q = r;
    }
}

}  // namespace parser
}  // namespace onomix
