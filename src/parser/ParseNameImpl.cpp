#include "parser/ParseNameImpl.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

namespace onomix {
namespace parser {

namespace {

bool stemIs(const NamephrasePtr& p, TokenType type) { return p->stemType() == type; }

// A word of a name, known to the name data or not.
bool isNameWord(const NamephrasePtr& p) { return stemIs(p, TT_NAME) || stemIs(p, TT_UNKNOWN); }

// A title that can be nothing but a title: no vowel (DR, MR, MRS), or MME and
// MLLE. One with a vowel (SAYED, SHEIKH) is a surname in "SAYED, Nasrullah".
bool onlyTitle(const NamephrasePtr& p) {
    if (!stemIs(p, TT_TITLE)) return false;
    const std::string text = p->getTransformedText();
    return text == "MME" || text == "MLLE" || text.find_first_of("AEIOUY") == std::string::npos;
}

// Particles that open an Arabic given name ("father of", "servant of",
// "mother of"): at the end of "HALIMA, Abu" they are the given name the
// writer put after the comma, not a particle of the surname.
const char* const givenNameOpeners[] = {"AABD",  "ABA",   "ABBD",  "ABD",   "ABDAL", "ABDAN", "ABDAR", "ABDAS", "ABDEL",
                                        "ABDEN", "ABDER", "ABDES", "ABDUL", "ABDUN", "ABDUR", "ABDUS", "ABED",  "ABI",
                                        "ABO",   "ABOU",  "ABOUL", "ABU",   "ABUL",  "OUM",   "OUMM",  "UM",    "UMM"};

bool opensGivenName(const NamephrasePtr& p) {
    const std::string text = p->getTransformedText();
    for (const char* w : givenNameOpeners)
        if (text == w) return true;
    return false;
}

// A phrase made of particles only (no name word of its own).
bool onlyParticles(const NamephrasePtr& p) {
    for (const NameTokenPtr& t : p->tokens)
        if (!t->isWhitespaceOrPunctuation() && t->type != TT_PREFIX && t->type != TT_SUFFIX) return false;
    return true;
}

// A qualifier written where no qualifier stands that is also a word of
// names (DO in "SEO, Do Yun", the numeral V of "Walter V. Brandt") is that
// word: a single letter an initial, another word a name word. A qualifier
// the name data do not know (PHD) stays a qualifier wherever it stands.
void readAsNameWord(NamephrasePtr& p) {
    const bool initial = p->wordTokenCount == 1 && p->getTransformedText().size() == 1;
    const bool nameWord = p->wordTokenCount == 1 && (p->gnCount > 0 || p->snCount > 0);
    if (!initial && !nameWord) return;
    p.makeUnique();
    p->setTokenTypes(initial ? TT_INITIAL : TT_NAME);
    if (initial) {
        p->gnCount = 0;
        p->snCount = -1;
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of a quoted or bracketed nickname that opens at `from`: the
// position after its closing mark, or npos when it does not close.
size_t nicknameEnd(const std::string& text, size_t from, const std::string& close, bool apostrophe) {
    for (size_t at = text.find(close, from); at != std::string::npos; at = text.find(close, at + 1)) {
        if (at == from) continue;
        if (!apostrophe) return at + close.size();
        // A single quote closes only after a word and before a break: the
        // one inside O'HALLORAN or MA'MUN does not.
        const size_t after = at + close.size();
        const bool wordBefore = !isBlank(text[at - 1]);
        const bool breakAfter = after == text.size() || isBlank(text[after]) || text[after] == ',' ||
                                text[after] == '.' || text[after] == ')';
        if (wordBefore && breakAfter) return after;
    }
    return std::string::npos;
}

// Opening and closing marks of a nickname; the single quotes need a word
// break outside them. Two single quotes written for a double one close as
// they open.
struct NicknameMark {
    const char* open;
    const char* close;
    bool apostrophe;
};
const NicknameMark marks[] = {{"(", ")", false},
                              {"[", "]", false},
                              {"\"", "\"", false},
                              {"''", "''", false},
                              {"\xE2\x80\x9C", "\xE2\x80\x9D", false},
                              {"\xC2\xAB", "\xC2\xBB", false},
                              {"'", "'", true},
                              {"\xE2\x80\x98", "\xE2\x80\x99", true}};

// Whether a mark opens with the byte.
bool opensMark(unsigned char c) {
    static const std::array<bool, 256> first = [] {
        std::array<bool, 256> t{};
        for (const NicknameMark& m : marks) t[static_cast<unsigned char>(m.open[0])] = true;
        return t;
    }();
    return first[c];
}

}  // namespace

bool mayHoldNickname(const std::string& text) {
    for (const char c : text)
        if (opensMark(static_cast<unsigned char>(c))) return true;
    return false;
}

std::string withoutNicknames(const std::string& text) {
    // Every name passes here, two or three times on its way through
    // createName, and few hold a mark.
    if (!mayHoldNickname(text)) return text;
    std::string out;
    out.reserve(text.size());
    bool removed = false;
    for (size_t i = 0; i < text.size();) {
        size_t end = std::string::npos;
        for (const NicknameMark& m : marks) {
            if (text[i] != m.open[0]) continue;
            const size_t n = std::strlen(m.open);
            if (text.compare(i, n, m.open) != 0) continue;
            if (m.apostrophe && i > 0 && !isBlank(text[i - 1])) break;
            end = nicknameEnd(text, i + n, m.close, m.apostrophe);
            break;
        }
        if (end == std::string::npos) {
            out += text[i++];
            continue;
        }
        out += ' ';
        i = end;
        removed = true;
    }
    if (!removed) return text;
    // A text that is nothing but a nickname keeps it.
    for (const char c : out)
        if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) return out;
    return text;
}

ParseNameImpl::ParseNameImpl(TokenDatabase& database, const classifier::Classifier* classifier,
                             classifier::Results* results)
    : database_(database), segmenter_(database, classifier, results), divisions_(0) {}

std::unique_ptr<ParsedNames> ParseNameImpl::doParseName(const std::string& text, bool givenNameFirst, bool noAsianRules,
                                                        bool singleName) {
    NamephraseVector phrases;
    bool hasConjunction = false;
    CultureSet cultures;
    // A nickname in quotes or brackets ("DANIEL 'DANNY' WHITCOMBE") is
    // neither a given name nor the surname.
    segmenter_.segment(withoutNicknames(text), phrases, hasConjunction, cultures, false);

    PhraseGroups groups;
    if (hasConjunction && !singleName)
        groupIntoNames(phrases, groups);
    else
        groups.push_back(std::move(phrases));

    std::vector<ParsedName> names;
    names.reserve(groups.size());
    for (NamephraseVector& group : groups) {
        placeQualifiers(group);
        const bool rotated = handleCommas(group, true);
        if (rotated || !givenNameFirst) moveTitlesAndQualifiers(group);
        std::vector<NameField> fields;
        fields.reserve(FIELD_TYPE_COUNT);
        // Every name of the text is read with the cultures of the whole text.
        const bool commaOrder = partitionIntoFields(group, fields, cultures, rotated || givenNameFirst, noAsianRules);
        names.push_back(ParsedName(std::move(fields)));
        names.back().commaOrder = commaOrder;
    }
    return std::unique_ptr<ParsedNames>(new ParsedNames(text, std::move(names)));
}

std::unique_ptr<NameStats> ParseNameImpl::doGetNameStats(const std::string& text) {
    NamephraseVector phrases;
    bool hasConjunction = false;
    CultureSet cultures;
    // The words of the parse: without its nicknames, as doParseName reads it
    // (so a text the parse takes is one the statistics take).
    segmenter_.segment(withoutNicknames(text), phrases, hasConjunction, cultures, false);
    handleCommas(phrases, false);
    return std::unique_ptr<NameStats>(new NameStats(text, phrases));
}

void ParseNameImpl::placeQualifiers(NamephraseVector& phrases) {
    const size_t n = phrases.size();
    size_t qualifiers = 0;
    for (const NamephrasePtr& p : phrases) qualifiers += stemIs(p, TT_QUALIFIER);
    if (qualifiers == 0) return;
    // Qualifiers stand at the end of the name, in a run that commas may part
    // ("BRENNER, NORA, MBA, CFA"), and after the surname before the comma of
    // "SURNAME III, Given Names".
    size_t closing = n;
    while (closing > 0 && (stemIs(phrases[closing - 1], TT_QUALIFIER) || stemIs(phrases[closing - 1], TT_COMMA)))
        --closing;
    size_t comma = 0;
    while (comma < closing && !stemIs(phrases[comma], TT_COMMA)) ++comma;
    size_t afterSurname = comma;
    while (afterSurname > 1 && stemIs(phrases[afterSurname - 1], TT_QUALIFIER)) --afterSurname;
    for (size_t i = 0; i < n; ++i) {
        if (!stemIs(phrases[i], TT_QUALIFIER)) continue;
        if (i >= afterSurname && i < comma) continue;
        if (i >= closing) {
            // A closing single letter after the given names of
            // "SURNAME, Given V" is their initial; after the surname, or
            // parted from the name by a comma of its own, a numeral.
            const bool letter = phrases[i]->getTransformedText().size() == 1;
            if (!letter || comma >= closing || i != closing || (i > 0 && stemIs(phrases[i - 1], TT_COMMA))) continue;
        }
        readAsNameWord(phrases[i]);
    }
}

bool ParseNameImpl::handleCommas(NamephraseVector& phrases, bool rotate) {
    bool rotated = false;
    if (rotate && !phrases.empty()) {
        const size_t n = phrases.size();
        const size_t start = stemIs(phrases[0], TT_CONJUNCTION) ? 1 : 0;
        // The comma between a surname and the given names: not after a title
        // that can be nothing else ("DR, JOHN SMITH"), not last, not before
        // a qualifier ("SMITH, PHD"), and not a slip after a middle initial
        // with one word after it ("GRETA M, VOSS": a surname as written does
        // not end in an initial).
        size_t p = n;
        for (size_t i = start + 1; i + 1 < n; ++i) {
            const bool afterMiddleInitial = i >= start + 2 && i + 2 == n && stemIs(phrases[i - 1], TT_INITIAL) &&
                                            isNameWord(phrases[i - 2]) && isNameWord(phrases[i + 1]);
            if (stemIs(phrases[i], TT_COMMA) && !onlyTitle(phrases[i - 1]) && !stemIs(phrases[i + 1], TT_QUALIFIER) &&
                !afterMiddleInitial) {
                p = i;
                break;
            }
        }
        if (p < n) {
            // The words before the comma are the surname as written.
            for (size_t i = start; i < p; ++i) {
                phrases[i].makeUnique();
                phrases[i]->beforeComma = true;
            }
            // A suffix particle that opens the text, or a prefix that ends it
            // (SMITH, JOHN VAN), belongs to the surname that moves to the end;
            // a compound such as KAMAL-AL-DIN is a surname of its own, and ABU
            // or ABDUL after the comma open the given name.
            const bool absorb = (stemIs(phrases[start], TT_SUFFIX) && onlyParticles(phrases[start])) ||
                                (stemIs(phrases.back(), TT_PREFIX) && !opensGivenName(phrases.back()));
            if (absorb) {
                phrases.back().makeUnique();
                phrases.back()->mergeWith(*phrases[start]);
                phrases.back()->beforeComma = true;
            }
            std::rotate(phrases.begin() + start, phrases.begin() + p + 1, phrases.end());
            if (absorb) phrases.erase(phrases.end() - (p + 1 - start));
            rotated = true;
        }
    }
    // Every comma now only separates: it joins the phrase before it, and one
    // at the front is dropped.
    NamephraseVector kept;
    kept.reserve(phrases.size());
    for (NamephrasePtr& p : phrases) {
        if (!stemIs(p, TT_COMMA)) {
            kept.push_back(p);
            continue;
        }
        if (kept.empty()) continue;
        NamephrasePtr comma = p;
        comma.makeUnique();
        NameTokenPtr& stem = comma->tokens[comma->stemIndex];
        stem.makeUnique();
        stem->type = TT_PUNCTUATION;
        kept.back().makeUnique();
        kept.back()->mergeWith(*comma);
    }
    phrases.swap(kept);
    return rotated;
}

void ParseNameImpl::moveTitlesAndQualifiers(NamephraseVector& phrases) {
    if (phrases.empty()) return;
    auto startOf = [&phrases]() -> size_t { return phrases.size() >= 2 && stemIs(phrases[0], TT_CONJUNCTION) ? 1 : 0; };
    size_t start = startOf();
    const size_t n = phrases.size();

    // The first run of qualifiers moves to the end when anything follows it.
    size_t q = start;
    while (q < n && !stemIs(phrases[q], TT_QUALIFIER)) ++q;
    if (q < n) {
        size_t e = q;
        while (e < n && stemIs(phrases[e], TT_QUALIFIER)) ++e;
        if (e < n) {
            std::rotate(phrases.begin() + q, phrases.begin() + e, phrases.end());
            start = startOf();
        }
    }

    // The last run of titles moves to the front; a surname written before a
    // comma that is nothing but titles (SAYED, Nasrullah) stays the surname.
    bool titlesOnlyBeforeComma = false;
    for (size_t i = start; i < n; ++i) {
        if (!phrases[i]->beforeComma) continue;
        titlesOnlyBeforeComma = stemIs(phrases[i], TT_TITLE);
        if (!titlesOnlyBeforeComma) break;
    }
    size_t t = n;
    for (size_t i = n - 1; i > start; --i) {
        if (titlesOnlyBeforeComma && phrases[i]->beforeComma) continue;
        // A title word inside the surname the comma states is a word of it
        // (CORONEL BASTIDAS, Ignacio); only one that can be nothing but a
        // title (MR SMITH, JOHN) leaves it.
        if (phrases[i]->beforeComma && !onlyTitle(phrases[i])) continue;
        if (stemIs(phrases[i], TT_TITLE)) {
            t = i;
            break;
        }
    }
    if (t == n) return;
    size_t k = t;
    while (k > start && stemIs(phrases[k - 1], TT_TITLE)) --k;
    if (k != start) std::rotate(phrases.begin() + start, phrases.begin() + k, phrases.begin() + t + 1);
}

}  // namespace parser
}  // namespace onomix
