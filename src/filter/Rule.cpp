/*
 * Builds a rule's chain of matchers from its body tokens and decides whether a token range splits
 * into consecutive pieces that the chain accepts in order. Each token becomes a matcher through
 * createFromString. Named lists are looked up in, or added to, the shared catalogue.
 * calcCachedValues must run before matching a body-built rule, because matches and matchRemainder
 * prune the search with the length bounds and flags it fills in. deleteChildren releases the
 * matchers not marked shared.
 */
#include "filter/Rule.h"

#include <cstdint>
#include <sstream>

#include "filter/MatchCallback.h"
#include "filter/RuleList.h"
#include "filter/TokenSequence.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace sievra {

namespace {

// Adds in 64 bits so the sum cannot wrap, and clamps anything above NO_LIMIT to NO_LIMIT; for
// example, NO_LIMIT plus 3 gives NO_LIMIT.
int saturatedSum(int a, int b) {
    const std::int64_t s = static_cast<std::int64_t>(a) + b;
    return s > NO_LIMIT ? NO_LIMIT : static_cast<int>(s);
}

// Shared matchers are skipped and left to their other holders; owned ones free their children
// before themselves.
void releaseOwned(Matcher** matchers, int count) {
    for (int i = 0; i < count; ++i) {
        if (matchers[i] && !matchers[i]->isShared()) {
            matchers[i]->deleteChildren();
            delete matchers[i];
        }
    }
}

}  // namespace

Matcher* Matcher::createFromString(std::string token, MatcherMap& catalogue) {
    // "<name>" refers to a list. A trailing '+' repeats it, "*" alone is a wildcard, a token
    // without a star is literal, and one star splits the token, so "mac*son" gives prefix "mac"
    // and suffix "son".
    if (!token.empty() && token[0] == '<') {
        bool repeat = false;
        if (token.back() == '+') {
            token.pop_back();
            repeat = true;
        }
        // The key is taken after the '+' is dropped, so "<titles>+" and "<titles>" reach the same
        // list.
        Matcher*& entry = catalogue[token];
        // A list may be referred to before its header is read.
        if (!entry) entry = new RuleList(token);
        return repeat ? static_cast<Matcher*>(new RepeatingMatcher(entry)) : entry;
    }
    if (token == "*") return new WildcardMatcher;
    const std::size_t star = token.find('*');
    if (star == std::string::npos) return new StringMatcher(token);
    const std::string prefix = token.substr(0, star);
    const std::string suffix = token.substr(star + 1);
    // For example, "a*b*c" leaves suffix "b*c", which is rejected.
    if (suffix.find('*') != std::string::npos) throw Exception(1, 'S', 52, "two *s in same token: " + token);
    return new PrefixSuffixMatcher(prefix, suffix);
}

// ---------------------------------------------------------------------------

Rule::Rule(const TokenSequence& body, const RuleCatInfo& info, MatcherMap& catalogue) : catInfo_(info) {
    const int count = body.tokenCount();
    if (count > 0) {
        matchers_ = new Matcher*[count];
        int made = 0;
        try {
            // made counts the matchers already built, so the catch releases exactly those.
            for (; made < count; ++made) matchers_[made] = createFromString(body.getToken(made), catalogue);
        } catch (...) {
            releaseOwned(matchers_, made);
            delete[] matchers_;
            throw;
        }
    }
    // Set only once every token has succeeded; the lengths stay 0 until calcCachedValues.
    matcherCount_ = count;
}

Rule::Rule(Matcher* matcher) {
    matchers_ = new Matcher*[1];
    matchers_[0] = matcher;
    matcherCount_ = 1;
    minMatchLength_ = matcher->getMinMatchLength();
    maxMatchLength_ = matcher->getMaxMatchLength();
    caresAboutDelims_ = matcher->caresAboutDelimiters();
    dynamic_ = false;
}

Rule::~Rule() {}

int Rule::getMatcherTokenID(int i) const { return matchers_[i]->getTokenID(); }

std::string Rule::getBodyText() const {
    std::ostringstream out;
    for (int i = 0; i < matcherCount_; ++i) {
        if (i > 0) out << ' ';
        matchers_[i]->writeToOstream(out);
    }
    return out.str();
}

bool Rule::matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const {
    callback.beginMatch(*this, tokens, from, to);
    bool result;
    // When the sequence has delimiters and no matcher cares about them, matching runs on a
    // subsequence view of the range, re-indexed from 0.
    if (!tokens.hasDelimiters() || caresAboutDelims_) {
        result = matchRemainder(0, matcherCount_, minMatchLength_, tokens, from, to, callback);
    } else {
        TokenSubsequence view(tokens, from, to, false);
        result = matchRemainder(0, matcherCount_, minMatchLength_, view, 0, view.tokenCount(), callback);
    }
    if (result) {
        callback.ruleMatched(*this, tokens, from, to);
    } else {
        callback.ruleDidntMatch(*this, tokens, from, to);
    }
    return result;
}

bool Rule::matchRemainder(int first, int last, int minRemaining, TokenSequence& tokens, int from, int to,
                          MatchCallback& callback) const {
    // An empty range succeeds only if every matcher left can match zero tokens.
    if (from == to) {
        for (int i = first; i < last; ++i) {
            if (matchers_[i]->getMinMatchLength() != 0) return false;
        }
        return true;
    }
    // No matcher is left for a non-empty range.
    if (first >= last) return false;
    // The last matcher must take the whole remaining range.
    if (last - first == 1) return matchers_[first]->matches(tokens, from, to, callback);

    const Matcher* m = matchers_[first];
    const int mMin = m->getMinMatchLength();
    const int restMin = minRemaining - mMin;
    // m's piece may also span the delimiter tokens of the range.
    const std::int64_t delimiterStart = static_cast<std::int64_t>(to) - tokens.matchLength(from, to, false);
    // The first piece ends no later than from plus the range's delimiter count plus m's maximum,
    // to minus the others' minimum, or to. For example, with from 0, to 5, no delimiters, a
    // maximum of 2 and restMin 1, ends run from 2 down to from + mMin.
    std::int64_t reach = delimiterStart + m->getMaxMatchLength();
    if (reach > NO_LIMIT) reach = NO_LIMIT;
    std::int64_t upper = static_cast<std::int64_t>(to) - restMin;
    if (reach < upper) upper = reach;
    if (upper > to) upper = to;
    const std::int64_t lower = static_cast<std::int64_t>(from) + mMin;
    // Longest piece first; a failed tail backtracks to a shorter piece.
    for (std::int64_t end = upper; end >= lower; --end) {
        const int e = static_cast<int>(end);
        if (m->matches(tokens, from, e, callback) &&
            matchRemainder(first + 1, last, restMin, tokens, e, to, callback)) {
            return true;
        }
    }
    return false;
}

void Rule::deleteChildren() {
    if (matchers_) {
        releaseOwned(matchers_, matcherCount_);
        delete[] matchers_;
    }
    // A second call finds the array null and does nothing.
    matchers_ = nullptr;
    matcherCount_ = 0;
}

void Rule::calcCachedValues(const TokenIndex& index) {
    // The sums are built apart: a list that reaches itself through this rule
    // computes this rule again before the outer computation is done.
    int minLength = 0;
    int maxLength = 0;
    for (int i = 0; i < matcherCount_; ++i) {
        Matcher* m = matchers_[i];
        m->calcCachedValues(index);
        minLength = saturatedSum(minLength, m->getMinMatchLength());
        maxLength = saturatedSum(maxLength, m->getMaxMatchLength());
        // These flags are only ever set, never cleared, so a later call cannot undo them.
        if (m->caresAboutDelimiters()) caresAboutDelims_ = true;
        if (m->isDynamic()) dynamic_ = true;
    }
    minMatchLength_ = minLength;
    maxMatchLength_ = maxLength;
}

std::ostream& Rule::writeToOstream(std::ostream& out) const {
    // The label appears only when present, as "label: ".
    if (!catInfo_.label.empty()) out << catInfo_.label << ": ";
    for (int i = 0; i < matcherCount_; ++i) {
        if (i > 0) out << ' ';
        matchers_[i]->writeToOstream(out);
    }
    writeCategoryAndScore(catInfo_, out);
    return out;
}

void Rule::dumpContents(std::ostream& out) const {
    out << "    ";
    writeToOstream(out);
    // A rule holding one phrase table prints the table's contents after its line; other rules just
    // end the line.
    if (matcherCount_ == 1 && matchers_[0]->isSortedPhraseList()) {
        matchers_[0]->dumpContents(out);
    } else {
        out << '\n';
    }
}

}  // namespace sievra
}  // namespace onomix
