#ifndef ONOMIX_FILTER_MATCHER_H
#define ONOMIX_FILTER_MATCHER_H

// Matchers decide whether a range [from, to) of a token sequence matches one
// element of a rule pattern: a literal token, a wildcard, a prefix-and-suffix
// pattern, a named matcher (a built-in attribute test or a rule list) or a
// repetition of a named matcher. Besides the test, each matcher tells the
// rule search its least and greatest length in tokens, whether it must see
// delimiter tokens, and whether its match can be decided by literal token
// ids (not dynamic).
//
// Named matchers (the attribute tests and the rule lists) are shared: the
// filter's catalogue owns them. Every other matcher belongs to the rule whose
// body made it.

#include <climits>
#include <map>
#include <ostream>
#include <string>

#include "runtime/export.h"

namespace onomix {
namespace kdx {
class KDX;
}
namespace sievra {

class MatchCallback;
class TokenIndex;
class TokenSequence;

class Matcher;
// The catalogue of named matchers, by name with its angle brackets.
typedef std::map<std::string, Matcher*> MatcherMap;

// The greatest length: no limit.
const int NO_LIMIT = INT_MAX;

class ONOMIX_API Matcher {
public:
    virtual ~Matcher();
    virtual int getMinMatchLength() const = 0;
    virtual int getMaxMatchLength() const = 0;
    virtual bool caresAboutDelimiters() const = 0;
    virtual bool isDynamic() const { return true; }
    virtual bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const = 0;
    virtual bool isShared() const { return false; }
    // Deletes the non-shared matchers this one owns.
    virtual void deleteChildren() {}
    virtual bool isSortedPhraseList() const { return false; }
    virtual void doneAddingRules(const TokenIndex&) {}
    virtual void calcCachedValues(const TokenIndex&) {}
    virtual int getTokenID() const { return -1; }
    virtual std::ostream& writeToOstream(std::ostream& out) const = 0;
    virtual void dumpContents(std::ostream& out) const { writeToOstream(out); }

    // The matcher for one rule-body token: a named matcher of the catalogue
    // ("<name>", a new empty rule list entered under the name when there is
    // none yet), its repetition ("<name>+"), the wildcard "*", a
    // prefix-and-suffix pattern ("mc*", "*son", "ab*cd") or a literal. A
    // second '*' in a token raises QLMS052E.
    static Matcher* createFromString(std::string token, MatcherMap& catalogue);
};

// One-token attribute tests; all are named built-ins.
class ONOMIX_API AttributeMatcher : public Matcher {
public:
    int getMinMatchLength() const override { return 1; }
    int getMaxMatchLength() const override { return 1; }
    bool caresAboutDelimiters() const override { return false; }
    bool isShared() const override { return true; }
    void dumpContents(std::ostream& out) const override;
};

class ONOMIX_API InitialMatcher : public AttributeMatcher {
public:
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<initial>"; }
};

class ONOMIX_API DelimiterMatcher : public AttributeMatcher {
public:
    bool caresAboutDelimiters() const override { return true; }
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<delimiter>"; }
};

class ONOMIX_API PunctuationMatcher : public AttributeMatcher {
public:
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<punctuation>"; }
};

class ONOMIX_API NumberMatcher : public AttributeMatcher {
public:
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<number>"; }
};

class ONOMIX_API DigitsMatcher : public AttributeMatcher {
public:
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<has-digit>"; }
};

class ONOMIX_API WordMatcher : public AttributeMatcher {
public:
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<word>"; }
};

class ONOMIX_API ConsonantsMatcher : public AttributeMatcher {
public:
    explicit ConsonantsMatcher(int minLength) : minLength_(minLength) {}
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<all-consonants>"; }

private:
    int minLength_;
};

class ONOMIX_API SingleTokenMatcher : public AttributeMatcher {
public:
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<any>"; }
};

// A token whose given-name and/or surname counts in the name data lie above
// a threshold. Initials and punctuation never match, whatever their counts.
class ONOMIX_API KDXMatcher : public AttributeMatcher {
public:
    enum Mode { GIVEN_NAME = 0, SURNAME = 1, EITHER_NAME = 2, GIVEN_NAME_DOMINANT = 3, SURNAME_DOMINANT = 4 };

    KDXMatcher(const kdx::KDX& nameData, Mode mode, int threshold)
        : nameData_(nameData), mode_(mode), threshold_(threshold) {}
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    // "<gn>", "<sn500!>", "<pn100>", ...
    std::ostream& writeToOstream(std::ostream& out) const override;

private:
    const kdx::KDX& nameData_;
    Mode mode_;
    int threshold_;
};

// A literal token.
class ONOMIX_API StringMatcher : public Matcher {
public:
    explicit StringMatcher(const std::string& text);
    int getMinMatchLength() const override { return 1; }
    int getMaxMatchLength() const override { return 1; }
    bool caresAboutDelimiters() const override { return isDelimiterToken_; }
    bool isDynamic() const override { return false; }
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    void calcCachedValues(const TokenIndex& index) override;
    int getTokenID() const override { return tokenId_; }
    std::ostream& writeToOstream(std::ostream& out) const override { return out << text_; }

private:
    std::string text_;
    bool isDelimiterToken_;
    int tokenId_ = -1;
};

// "*": any range, also an empty one.
class ONOMIX_API WildcardMatcher : public Matcher {
public:
    int getMinMatchLength() const override { return 0; }
    int getMaxMatchLength() const override { return NO_LIMIT; }
    bool caresAboutDelimiters() const override { return false; }
    bool matches(TokenSequence&, int, int, MatchCallback&) const override { return true; }
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "*"; }
};

// One token that begins with the prefix and ends with the suffix; the two may
// overlap ('ab*ba' matches 'aba').
class ONOMIX_API PrefixSuffixMatcher : public Matcher {
public:
    PrefixSuffixMatcher(const std::string& prefix, const std::string& suffix) : prefix_(prefix), suffix_(suffix) {}
    int getMinMatchLength() const override { return 1; }
    int getMaxMatchLength() const override { return 1; }
    bool caresAboutDelimiters() const override { return false; }
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    std::ostream& writeToOstream(std::ostream& out) const override { return out << prefix_ << '*' << suffix_; }

private:
    std::string prefix_;
    std::string suffix_;
};

// One or more consecutive non-empty matches of the child covering the whole
// range, longest first. The child is owned only when it is not shared.
class ONOMIX_API RepeatingMatcher : public Matcher {
public:
    explicit RepeatingMatcher(Matcher* child) : child_(child) {}
    int getMinMatchLength() const override;
    int getMaxMatchLength() const override { return NO_LIMIT; }
    bool caresAboutDelimiters() const override;
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    void deleteChildren() override;
    void calcCachedValues(const TokenIndex& index) override;
    std::ostream& writeToOstream(std::ostream& out) const override;

    Matcher* child() const { return child_; }

private:
    bool recursiveMatch(TokenSequence& tokens, int from, int to, MatchCallback& callback) const;

    Matcher* child_;
};

// An empty range, or what the child matches. No rule-file syntax makes it;
// C++ callers building rules of their own may use it.
class ONOMIX_API OptionalMatcher : public Matcher {
public:
    explicit OptionalMatcher(Matcher* child) : child_(child) {}
    int getMinMatchLength() const override { return 0; }
    int getMaxMatchLength() const override;
    bool caresAboutDelimiters() const override;
    bool matches(TokenSequence& tokens, int from, int to, MatchCallback& callback) const override;
    void deleteChildren() override;
    void calcCachedValues(const TokenIndex& index) override;
    std::ostream& writeToOstream(std::ostream& out) const override;

private:
    Matcher* child_;
};

}  // namespace sievra
}  // namespace onomix

#endif
