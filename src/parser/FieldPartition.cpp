// The field partition of one name: which phrases are titles, qualifiers,
// given names and surname.

#include <cstring>
#include <iterator>

#include "parser/ParseNameImpl.h"

namespace onomix {
namespace parser {

namespace {

const int64_t HISPANIC = 0x10;

bool stemIs(const NamephrasePtr& p, TokenType type) { return p->stemType() == type; }

bool inList(const std::string& text, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (text == list[i]) return true;
    return false;
}

// Title words that stay a name in a two-phrase name ("GEN SMITH").
const char* const titleLikeNames[] = {"BRIG",     "CARDINAL", "GEN", "GOV",      "LADY", "MAJ",
                                      "PRINCESS", "SAYED",    "SEN", "SERGEANT", "SIG"};
// First words that split a single multi-word phrase into given name and
// surname ("ABDUL RAHMAN").
const char* const givenNameWords[] = {"ABA",  "ABDUL", "ABDUR", "ABDUS", "ABED", "ABI", "ABOU", "ABOUL", "ABU",
                                      "ABUL", "AL",    "BEN",   "BIL",   "BIN",  "ED",  "LES",  "MAC",   "VAN"};

#define COUNT(list) (sizeof(list) / sizeof(list[0]))

// Endings of patronymics (Russian, Ukrainian and Belarusian -OVICH, -EVNA,
// -ICH; Kazakh -ULY, -KYZY; Kyrgyz -UULU; Azerbaijani -OGLU, -QIZI) and their
// usual romanizations.
const char* const patronymicEndings[] = {"OVICH",   "EVICH", "OVITCH", "EVITCH", "OVNA", "EVNA", "ICHNA",
                                         "INICHNA", "ICH",   "ULY",    "UULY",   "KYZY", "KIZI", "UULU",
                                         "OGLU",    "OGLY",  "OGHLU",  "QIZI",   "GIZI"};

}  // namespace

bool isPatronymic(const std::string& text) {
    if (text.size() < 6) return false;
    for (const char* e : patronymicEndings) {
        const size_t n = std::strlen(e);
        if (text.size() > n + 2 && text.compare(text.size() - n, n, e) == 0) return true;
    }
    return false;
}

namespace {

// A middle phrase of a name written given names first stays a given name
// unless the name data give strong evidence that it is a surname (ten times
// as often a surname as a given name): the written order stands. A word the
// data do not know is a middle name (NORA QUILLAN BRENNER), except in a Hispanic
// name, which carries two surnames; a particle group (DE LA CRUZ) opens the
// surname, and a title or qualifier is no given name.
bool staysMiddleName(const Namephrase& p, bool hispanic, bool unknownStays = true) {
    for (const NameTokenPtr& t : p.tokens)
        if (t->type == TT_PREFIX) return false;
    const TokenType stem = p.stem().type;
    if (stem == TT_TITLE || stem == TT_QUALIFIER) return false;
    if (isPatronymic(p.getTransformedText()) && p.gnCount >= p.snCount) return true;
    if (p.snCount < 0) return true;
    if (p.gnCount == 0 && p.snCount == 0) return unknownStays && !hispanic;
    return int64_t(p.snCount) < 10 * int64_t(p.gnCount);
}

int popcount(int64_t bits) { return __builtin_popcountll(static_cast<uint64_t>(bits)); }

// Given-name share of a phrase, per mille.
int64_t givenNameShare(const Namephrase& p) {
    if (p.snCount < 0) return 1000;
    const int64_t total = int64_t(p.gnCount) + p.snCount;
    // Both counts 0, or (only possible with custom counts) a sum of 0.
    if (total == 0) return 500;
    return int64_t(p.gnCount) * 1000 / total;
}

// The name's own fields go in (moved) before a closing qualifier.
void insertNameFields(std::vector<NameField>& fields, std::vector<NameField>& nameFields) {
    auto at = fields.end();
    if (!fields.empty() && fields.back().fieldType == FT_QUALIFIER) --at;
    fields.insert(at, std::make_move_iterator(nameFields.begin()), std::make_move_iterator(nameFields.end()));
}

}  // namespace

void ParseNameImpl::stripTitlesAndQualifiers(const NamephraseVector& phrases, std::vector<NameField>& fields,
                                             size_t& first, size_t& last) {
    const size_t n = phrases.size();
    const size_t before = fields.size();
    size_t q = 0;
    if (n > 0 && stemIs(phrases[0], TT_CONJUNCTION)) {
        fields.push_back(NameField(FT_LEADING_CONJUNCTION, phrases.begin(), phrases.begin() + 1));
        q = 1;
    }
    const bool titleIsName =
        n == 2 && q < n && inList(phrases[q]->getTransformedText(), titleLikeNames, COUNT(titleLikeNames));
    if (!titleIsName) {
        size_t t = q;
        while (t < n && stemIs(phrases[t], TT_TITLE)) ++t;
        if (t > q) fields.push_back(NameField(FT_TITLE, phrases.begin() + q, phrases.begin() + t));
        q = t;
    }
    size_t e = n;
    while (e > q && stemIs(phrases[e - 1], TT_QUALIFIER)) --e;
    if (e < n) fields.push_back(NameField(FT_QUALIFIER, phrases.begin() + e, phrases.end()));
    if (q == e) {
        // Only titles, qualifiers and a conjunction: they are read as names.
        fields.resize(before);
        first = 0;
        last = n;
        return;
    }
    first = q;
    last = e;
}

bool ParseNameImpl::partitionIntoFields(const NamephraseVector& phrases, std::vector<NameField>& fields,
                                        CultureSet cultures, bool gnFirst, bool noAsianRules) {
    size_t first = 0, last = 0;
    stripTitlesAndQualifiers(phrases, fields, first, last);
    const size_t n = last - first;
    if (n == 0) return false;

    std::vector<NameField> nameFields;
    auto begin = phrases.begin();
    const std::string firstText = phrases[first]->getTransformedText();
    if (firstText == "NFN" || firstText == "FNU") {
        // The given name is missing.
        nameFields.push_back(NameField(FT_GIVEN_NAMES, begin + first, begin + first + 1));
        nameFields.push_back(NameField(FT_SURNAME, begin + first + 1, begin + last));
        insertNameFields(fields, nameFields);
        return false;
    }
    const std::string lastText = n == 1 ? firstText : phrases[last - 1]->getTransformedText();
    if (lastText == "NLN" || lastText == "LNU") {
        // The surname is missing.
        nameFields.push_back(NameField(FT_GIVEN_NAMES, begin + first, begin + last - 1));
        nameFields.push_back(NameField(FT_SURNAME, begin + last - 1, begin + last));
        insertNameFields(fields, nameFields);
        return false;
    }

    // "SURNAME, Given Names": the writer said which words are the surname.
    // They stand at the end of the range once the comma is rotated; titles
    // and qualifiers written with them are in their own fields by now.
    size_t commaMid = last;
    while (commaMid > first && phrases[commaMid - 1]->beforeComma) --commaMid;
    bool byComma = commaMid < last;
    for (size_t i = first; byComma && i < commaMid; ++i) byComma = !phrases[i]->beforeComma;
    const bool eastAsian = !noAsianRules && withinEastAsianSet(cultures);
    const int64_t set = cultures;
    if (byComma)
        partitionNameRange(phrases, first, commaMid, last, true, nameFields);
    else if (eastAsian && n == 2)
        doParseAsianName2(phrases, nameFields, first, last, gnFirst);
    else if (eastAsian && n == 3)
        doParseAsianName3(phrases, nameFields, first, last, gnFirst);
    else if (n == 2)
        doParseName2(phrases, nameFields, first, last, gnFirst);
    else if (n == 3 && popcount(set & EuropeanGroupSet) > popcount(set & ~EuropeanGroupSet))
        doParseName3(phrases, nameFields, cultures, first, last, gnFirst);
    else if (n == 1)
        doParseName1(phrases, nameFields, first, last, cultures);
    else
        doParseNameGeneral(phrases, nameFields, cultures, first, last, gnFirst);

    // A hyphenated name word is segmented again as separate words, so that
    // JEAN-PIERRE reads as JEAN and PIERRE when both are known.
    for (NameField& f : nameFields) {
        if (f.fieldType != FT_GIVEN_NAMES && f.fieldType != FT_SURNAME) continue;
        NamephraseVector rebuilt;
        bool changed = false;
        for (const NamephrasePtr& p : f.phrases) {
            bool hasHyphen = false;
            for (const NameTokenPtr& t : p->tokens) hasHyphen = hasHyphen || t->type == TT_HYPHEN;
            if (!hasHyphen) {
                rebuilt.push_back(p);
                continue;
            }
            std::string text;
            for (const NameTokenPtr& t : p->tokens) {
                switch (t->type) {
                case TT_WHITESPACE:
                case TT_PUNCTUATION:
                case TT_HYPHEN:
                case TT_NUMBER:
                    break;
                case TT_COMMA:
                    text += ',';
                    break;
                default:
                    if (!text.empty()) text += ' ';
                    t->appendText(text, false);
                    break;
                }
            }
            NamephraseVector pieces;
            bool conjunction = false;
            CultureSet pieceCultures;
            segmenter_.segment(text, pieces, conjunction, pieceCultures, true);
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i + 1 < pieces.size() && !pieces[i]->hyphenated) {
                    pieces[i].makeUnique();
                    pieces[i]->hyphenated = true;
                }
                rebuilt.push_back(pieces[i]);
            }
            changed = true;
        }
        if (changed) f = NameField(f.fieldType, rebuilt.begin(), rebuilt.end());
    }
    insertNameFields(fields, nameFields);
    return byComma;
}

void ParseNameImpl::partitionNameRange(const NamephraseVector& phrases, size_t first, size_t mid, size_t last,
                                       bool gnFirst, std::vector<NameField>& fields) {
    std::vector<NameField> nameFields;
    auto begin = phrases.begin();
    if (mid > first) nameFields.push_back(NameField(gnFirst ? FT_GIVEN_NAMES : FT_SURNAME, begin + first, begin + mid));
    if (last > mid) nameFields.push_back(NameField(gnFirst ? FT_SURNAME : FT_GIVEN_NAMES, begin + mid, begin + last));
    insertNameFields(fields, nameFields);
}

void ParseNameImpl::doParseName1(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first, size_t,
                                 CultureSet cultures) {
    const Namephrase& p = *phrases[first];
    if (p.tokens.size() > 2 && p.tokens[1]->type == TT_WHITESPACE) {
        // A phrase of several words known as one (ABDUL RAHMAN): its first
        // word may still be a given name before a surname.
        const std::string t0 = p.tokens[0]->getTransformedText();
        NameTokenVector rest;
        for (size_t i = 2; i < p.tokens.size(); ++i)
            rest.push_back(NameTokenPtr(new NameToken(p.tokens[i]->text, p.tokens[i]->type)));
        int gn = 0, sn = 0;
        database_.lookUpTokenCounts(p.tokens[2]->getTransformedText(), cultures, gn, sn);
        NamephrasePtr y(new Namephrase(rest.begin(), rest.end(), rest.begin(), false, sn, gn));
        if (inList(t0, givenNameWords, COUNT(givenNameWords)) || y->snCount > 0) {
            NameTokenVector word;
            word.push_back(NameTokenPtr(new NameToken(p.tokens[0]->text, TT_NAME)));
            database_.lookUpTokenCounts(t0, cultures, gn, sn);
            NamephrasePtr x(new Namephrase(word.begin(), word.end(), word.begin(), false, sn, gn));
            NamephraseVector split{x, y};
            fields.push_back(NameField(FT_GIVEN_NAMES, split.begin(), split.begin() + 1));
            fields.push_back(NameField(FT_SURNAME, split.begin() + 1, split.end()));
            return;
        }
    }
    auto begin = phrases.begin();
    fields.push_back(NameField(p.gnCount > p.snCount ? FT_GIVEN_NAMES : FT_SURNAME, begin + first, begin + first + 1));
}

void ParseNameImpl::doParseName2(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first,
                                 size_t last, bool gnFirst) {
    partitionNameRange(phrases, first, first + 1, last, gnFirst, fields);
}

void ParseNameImpl::doParseName3(const NamephraseVector& phrases, std::vector<NameField>& fields, CultureSet cultures,
                                 size_t first, size_t last, bool gnFirst) {
    if (!gnFirst) {
        doParseNameGeneral(phrases, fields, cultures, first, last, false);
        return;
    }
    const Namephrase& middle = *phrases[first + 1];
    const int64_t g1 = middle.gnCount, s1 = middle.snCount;
    size_t mid;
    if ((int64_t(cultures) & HISPANIC) && g1 < 10 * s1) {
        mid = first + 1;  // Hispanic names carry two surnames
    } else if (!staysMiddleName(middle, int64_t(cultures) & HISPANIC)) {
        // A middle word the name data know only as a surname, or a particle
        // group, opens the surname; LEE is common as a middle name.
        mid = middle.getTransformedText() == "LEE" ? first + 2 : first + 1;
    } else {
        mid = first + 2;
    }
    partitionNameRange(phrases, first, mid, last, true, fields);
}

void ParseNameImpl::doParseNameGeneral(const NamephraseVector& phrases, std::vector<NameField>& fields,
                                       CultureSet cultures, size_t first, size_t last, bool gnFirst) {
    const size_t m = last - first;
    auto at = [&](size_t k) -> const Namephrase& { return *phrases[first + k]; };
    if (!gnFirst) {
        // Surname first: the given names start at the first inner phrase
        // that is more a given name than a surname.
        size_t mid = m - 1;
        for (size_t k = 1; k + 2 <= m; ++k) {
            if (at(k).gnCount > at(k).snCount) {
                mid = k;
                break;
            }
        }
        partitionNameRange(phrases, first, first + mid, last, false, fields);
        return;
    }
    if (int64_t(cultures) & HISPANIC) {
        const Namephrase& p1 = at(1);
        if (p1.getTransformedText().size() > 1 && int64_t(p1.snCount) < 10 * int64_t(p1.gnCount)) {
            partitionNameRange(phrases, first, first + 2, last, true, fields);
            return;
        }
    }
    // Given names first: the surname starts after the last inner phrase that
    // is more a given name than a surname.
    size_t mid = 1;
    const bool hispanic = int64_t(cultures) & HISPANIC;
    for (size_t k = m >= 2 ? m - 2 : 0; k >= 1; --k) {
        if (staysMiddleName(at(k), hispanic, m <= 3)) {
            mid = k + 1;
            break;
        }
    }
    partitionNameRange(phrases, first, first + mid, last, true, fields);
}

void ParseNameImpl::doParseAsianName2(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first,
                                      size_t last, bool gnFirst) {
    const int64_t a = phrases[first]->gnCount, b = phrases[first]->snCount;
    const int64_t d = phrases[first + 1]->gnCount, e = phrases[first + 1]->snCount;
    const bool empty0 = a == 0 && b <= 0;
    const bool empty1 = d == 0 && e <= 0;
    bool order = gnFirst;
    if (empty0 && !empty1)
        order = e >= d;
    else if (empty0 && empty1)
        order = gnFirst;
    else if (empty1)
        order = a > b;
    else if (a == 0 && (d > 0 || e == 0))
        order = false;
    else if (a != 0 && e == 0 && b > 0)
        order = false;
    else if (d == 0 && (a > 0 || b == 0))
        order = true;
    else if (d != 0 && b == 0 && e > 0)
        order = true;
    else if (2 * a * e < b * d)
        order = false;
    else if (2 * b * d < a * e)
        order = true;
    partitionNameRange(phrases, first, first + 1, last, order, fields);
}

void ParseNameImpl::doParseAsianName3(const NamephraseVector& phrases, std::vector<NameField>& fields, size_t first,
                                      size_t last, bool) {
    const Namephrase& p0 = *phrases[first];
    const Namephrase& p1 = *phrases[first + 1];
    const Namephrase& p2 = *phrases[first + 2];
    const int64_t sh0 = givenNameShare(p0), sh1 = givenNameShare(p1), sh2 = givenNameShare(p2);
    if (p0.wordTokenCount + p1.wordTokenCount + p2.wordTokenCount == 3) {
        // Three single words: a two-word given name on the side that looks
        // more like one.
        if (sh0 >= sh2)
            partitionNameRange(phrases, first, first + 2, last, true, fields);
        else
            partitionNameRange(phrases, first, first + 1, last, false, fields);
    } else if (sh0 > sh2) {
        partitionNameRange(phrases, first, sh1 <= 500 ? first + 1 : first + 2, last, true, fields);
    } else {
        partitionNameRange(phrases, first, sh1 > 500 ? first + 1 : first + 2, last, false, fields);
    }
}

}  // namespace parser
}  // namespace onomix
