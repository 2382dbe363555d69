#include "parser/ParseNameImpl.h"

#include <algorithm>
#include <utility>

namespace onomix {
namespace parser {

namespace {

bool stemIs(const NamephrasePtr& p, TokenType type) { return p->stemType() == type; }

}  // namespace

ParseNameImpl::ParseNameImpl(TokenDatabase& database, const classifier::Classifier* classifier,
                             classifier::Results* results)
    : database_(database), segmenter_(database, classifier, results), divisions_(0) {}

std::unique_ptr<ParsedNames> ParseNameImpl::doParseName(const std::string& text, bool givenNameFirst, bool noAsianRules,
                                                        bool singleName) {
    NamephraseVector phrases;
    bool hasConjunction = false;
    CultureSet cultures;
    segmenter_.segment(text, phrases, hasConjunction, cultures, false);

    PhraseGroups groups;
    if (hasConjunction && !singleName)
        groupIntoNames(phrases, groups);
    else
        groups.push_back(std::move(phrases));

    std::vector<ParsedName> names;
    names.reserve(groups.size());
    for (NamephraseVector& group : groups) {
        const bool rotated = handleCommas(group, true);
        if (rotated || !givenNameFirst) moveTitlesAndQualifiers(group);
        std::vector<NameField> fields;
        fields.reserve(FIELD_TYPE_COUNT);
        // Every name of the text is read with the cultures of the whole text.
        partitionIntoFields(group, fields, cultures, rotated || givenNameFirst, noAsianRules);
        names.push_back(ParsedName(std::move(fields)));
    }
    return std::unique_ptr<ParsedNames>(new ParsedNames(text, std::move(names)));
}

std::unique_ptr<NameStats> ParseNameImpl::doGetNameStats(const std::string& text) {
    NamephraseVector phrases;
    bool hasConjunction = false;
    CultureSet cultures;
    segmenter_.segment(text, phrases, hasConjunction, cultures, false);
    handleCommas(phrases, false);
    return std::unique_ptr<NameStats>(new NameStats(text, phrases));
}

bool ParseNameImpl::handleCommas(NamephraseVector& phrases, bool rotate) {
    bool rotated = false;
    if (rotate && !phrases.empty()) {
        const size_t n = phrases.size();
        const size_t start = stemIs(phrases[0], TT_CONJUNCTION) ? 1 : 0;
        // The comma between a surname and the given names: not after a title
        // ("DR, JOHN SMITH"), not last and not before a qualifier ("SMITH, PHD").
        size_t p = n;
        for (size_t i = start + 1; i + 1 < n; ++i) {
            if (stemIs(phrases[i], TT_COMMA) && !stemIs(phrases[i - 1], TT_TITLE) &&
                !stemIs(phrases[i + 1], TT_QUALIFIER)) {
                p = i;
                break;
            }
        }
        if (p < n) {
            // A suffix that opens the text, or a prefix that ends it, belongs
            // to the surname that moves to the end.
            const bool absorb = stemIs(phrases[start], TT_SUFFIX) || stemIs(phrases.back(), TT_PREFIX);
            if (absorb) {
                phrases.back().makeUnique();
                phrases.back()->mergeWith(*phrases[start]);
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

    // The last run of titles moves to the front.
    size_t t = n;
    for (size_t i = n - 1; i > start; --i) {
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
