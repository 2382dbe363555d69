/*
 * Tests for single elements of a rule pattern. The one-token matchers accept only a range of
 * exactly one token and ask the token sequence about the token at from. RepeatingMatcher and
 * OptionalMatcher wrap a child and hand it the same callback, so events of rules matched inside
 * the child reach the caller. deleteChildren frees a child only when it is not shared, leaving
 * catalogue matchers to the catalogue; calcCachedValues passes down to StringMatcher, which looks
 * up the id of its literal in the token index.
 */
#include "filter/Matcher.h"

#include <cstdint>

#include "filter/TokenIndex.h"
#include "filter/TokenSequence.h"

namespace onomix {
namespace sievra {

Matcher::~Matcher() {}

void AttributeMatcher::dumpContents(std::ostream& out) const { out << "    AttributeMatcher"; }

bool InitialMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    // Every one-token test first refuses a range of any other length, including an empty one.
    return to - from == 1 && tokens.isInitial(from);
}

bool DelimiterMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    return to - from == 1 && tokens.isDelimiter(from);
}

bool PunctuationMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    return to - from == 1 && tokens.isPunctuation(from);
}

bool NumberMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    return to - from == 1 && tokens.isAllDigits(from);
}

bool DigitsMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    return to - from == 1 && tokens.containsDigit(from);
}

bool WordMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    // Numbers and tokens with digits count as words here.
    return to - from == 1 && !tokens.isInitial(from) && !tokens.isPunctuation(from);
}

bool ConsonantsMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    // The sign is checked before the cast, so a negative minimum never matches instead of turning
    // into a huge unsigned length.
    return to - from == 1 && minLength_ >= 0 && tokens.isAllConsonants(from, static_cast<std::uint64_t>(minLength_));
}

bool SingleTokenMatcher::matches(TokenSequence&, int from, int to, MatchCallback&) const { return to - from == 1; }

// ---------------------------------------------------------------------------

bool KDXMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    if (to - from != 1) return false;
    if (tokens.isInitial(from) || tokens.isPunctuation(from)) return false;
    // A mode outside the enumeration is refused before the counts are fetched.
    if (mode_ < GIVEN_NAME || mode_ > SURNAME_DOMINANT) return false;
    // The sum of two large counts would not fit an int.
    const std::int64_t gn = tokens.getGnCount(from, nameData_);
    const std::int64_t sn = tokens.getSnCount(from, nameData_);
    const std::int64_t n = threshold_;
    switch (mode_) {
    case GIVEN_NAME:
        // The counts must lie strictly above the threshold: with 10, a count of 10 fails.
        return gn > n;
    case SURNAME:
        return sn > n;
    case EITHER_NAME:
        return gn > n || sn > n;
    case GIVEN_NAME_DOMINANT:
        // Example with threshold 10: gn 8 and sn 5 sum to 13 and gn leads, so it matches; gn 6 and
        // sn 6 fail, as neither leads.
        return gn + sn > n && gn > sn;
    case SURNAME_DOMINANT:
        return gn + sn > n && sn > gn;
    }
    return false;
}

std::ostream& KDXMatcher::writeToOstream(std::ostream& out) const {
    switch (mode_) {
    case GIVEN_NAME:
    case GIVEN_NAME_DOMINANT:
        out << "<gn";
        break;
    case SURNAME:
    case SURNAME_DOMINANT:
        out << "<sn";
        break;
    case EITHER_NAME:
        out << "<pn";
        break;
    default:
        out << "<??KDXMatcher??";
        break;
    }
    // The threshold 10 is not written, so "<gn>" stands for 10 and "<sn500!>" for surname-dominant
    // with 500.
    if (threshold_ != 10) out << threshold_;
    if (mode_ == GIVEN_NAME_DOMINANT || mode_ == SURNAME_DOMINANT) out << '!';
    return out << '>';
}

// ---------------------------------------------------------------------------

StringMatcher::StringMatcher(const std::string& text) : text_(text), isDelimiterToken_(isDelimiter(text.c_str())) {}

bool StringMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    // The test compares token text; the cached id is not used here.
    return to - from == 1 && stringsEqual(tokens.getToken(from), text_.c_str());
}

// tokenId_ stays -1 until this runs.
void StringMatcher::calcCachedValues(const TokenIndex& index) { tokenId_ = index[text_.c_str()]; }

bool PrefixSuffixMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback&) const {
    if (to - from != 1) return false;
    const char* token = tokens.getToken(from);
    return stringStartsWith(token, prefix_.c_str()) && stringEndsWith(token, suffix_.c_str());
}

// ---------------------------------------------------------------------------

int RepeatingMatcher::getMinMatchLength() const { return child_->getMinMatchLength(); }

bool RepeatingMatcher::caresAboutDelimiters() const { return child_->caresAboutDelimiters(); }

bool RepeatingMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const {
    // A child of one token at most is tested token by token, with no backtracking.
    if (child_->getMaxMatchLength() == 1) {
        for (int p = from; p < to; ++p) {
            if (!child_->matches(tokens, p, p + 1, callback)) return false;
        }
        return true;
    }
    return recursiveMatch(tokens, from, to, callback);
}

bool RepeatingMatcher::recursiveMatch(TokenSequence& tokens, int from, int to, MatchCallback& callback) const {
    if (from == to) return true;
    // 64-bit arithmetic, because the child's greatest length may be NO_LIMIT and from + INT_MAX
    // would overflow an int. Example: from 3, greatest length 2, to 10 gives hi 5.
    const std::int64_t reach = static_cast<std::int64_t>(from) + child_->getMaxMatchLength();
    const int hi = reach < to ? static_cast<int>(reach) : to;
    // Longest piece first; when the rest of the range fails, the next shorter piece is tried.
    for (int end = hi; end > from; --end) {
        if (child_->matches(tokens, from, end, callback) && recursiveMatch(tokens, end, to, callback)) return true;
    }
    return false;
}

void RepeatingMatcher::deleteChildren() {
    // A shared child stays set; an owned one is freed with its own children and child_ cleared.
    if (!child_->isShared()) {
        child_->deleteChildren();
        delete child_;
        child_ = nullptr;
    }
}

void RepeatingMatcher::calcCachedValues(const TokenIndex& index) { child_->calcCachedValues(index); }

std::ostream& RepeatingMatcher::writeToOstream(std::ostream& out) const {
    // Written as the child followed by '+', e.g. "<gn>+".
    child_->writeToOstream(out);
    return out << '+';
}

// ---------------------------------------------------------------------------

int OptionalMatcher::getMaxMatchLength() const { return child_->getMaxMatchLength(); }

bool OptionalMatcher::caresAboutDelimiters() const { return child_->caresAboutDelimiters(); }

bool OptionalMatcher::matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const {
    // An empty range matches without consulting the child, so no callback events come from it.
    return from == to || child_->matches(tokens, from, to, callback);
}

void OptionalMatcher::deleteChildren() {
    if (!child_->isShared()) {
        child_->deleteChildren();
        delete child_;
        child_ = nullptr;
    }
}

void OptionalMatcher::calcCachedValues(const TokenIndex& index) { child_->calcCachedValues(index); }

std::ostream& OptionalMatcher::writeToOstream(std::ostream& out) const {
    // Written in brackets, e.g. "[<gn>]".
    out << '[';
    child_->writeToOstream(out);
    return out << ']';
}

}  // namespace sievra
}  // namespace onomix
