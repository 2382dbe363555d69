#ifndef ONOMIX_TESTS_FILTER_FILTER_TEST_UTIL_H
#define ONOMIX_TESTS_FILTER_FILTER_TEST_UTIL_H

// Pieces the filter tests share: token texts of a sequence, a catalogue of
// rule lists built in code (as the filter builds it from rule files), a
// matcher that records what it is asked, and a callback that records events.

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "filter/MatchCallback.h"
#include "filter/Matcher.h"
#include "filter/Rule.h"
#include "filter/RuleList.h"
#include "filter/TokenIndex.h"
#include "filter/TokenSequence.h"

namespace filtertest {

using namespace onomix::sievra;

inline std::vector<std::string> texts(const TokenSequence& s) {
    std::vector<std::string> out;
    for (int i = 0; i < s.tokenCount(); ++i) out.push_back(s.getToken(i));
    return out;
}

// Named matchers and rule lists built in code. Owns everything it holds.
class Catalogue {
public:
    Catalogue() {
        map["<initial>"] = new InitialMatcher;
        map["<delimiter>"] = new DelimiterMatcher;
        map["<punctuation>"] = new PunctuationMatcher;
        map["<number>"] = new NumberMatcher;
        map["<word>"] = new WordMatcher;
        map["<any>"] = new SingleTokenMatcher;
    }
    ~Catalogue() {
        for (auto& e : map) {
            if (e.second) e.second->deleteChildren();
        }
        for (auto& e : map) delete e.second;
    }
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    RuleList& list(const std::string& name) {
        Matcher*& m = map[name];
        if (!m) m = new RuleList(name);
        return *static_cast<RuleList*>(m);
    }
    // Adds a rule written as in a rule file ("label: body == CAT,score" is
    // given in parts here).
    void add(const std::string& name, const std::string& body, const RuleCatInfo& info = RuleCatInfo()) {
        RuleList& l = list(name);
        BasicTokenSequence tokens(body.c_str(), true, nullptr);
        Rule rule(tokens, info, map);
        l.addRule(rule);
        for (int i = 0; i < tokens.tokenCount(); ++i) {
            const std::string t = tokens.getToken(i);
            if (t[0] != '<' && t.find('*') == std::string::npos) literals.insert(t);
        }
    }
    // Fills the index and finishes every named matcher, in name order.
    void finish() {
        index.initializeFromSet(literals);
        for (auto& e : map) e.second->doneAddingRules(index);
    }
    Matcher& operator[](const std::string& name) { return *map.at(name); }

    MatcherMap map;
    TokenIndex index;
    std::set<std::string> literals;
};

// Records every event as text: "begin <rule> [from,to)", "match ...",
// "fail ...", "phrase <phrase> [from,to)".
class Recorder : public MatchCallback {
public:
    void reset() override { events.clear(); }
    void beginMatch(const Rule& r, TokenSequence& s, int from, int to) override { add("begin", r, s, from, to); }
    void ruleMatched(const Rule& r, TokenSequence& s, int from, int to) override { add("match", r, s, from, to); }
    void ruleMatched(const std::string& phrase, const RuleCatInfo&, TokenSequence&, int from, int to) override {
        events.push_back("phrase " + phrase + " " + range(from, to));
    }
    void ruleDidntMatch(const Rule& r, TokenSequence& s, int from, int to) override { add("fail", r, s, from, to); }

    std::vector<std::string> events;

private:
    static std::string range(int from, int to) { return "[" + std::to_string(from) + "," + std::to_string(to) + ")"; }
    void add(const char* what, const Rule& r, TokenSequence&, int from, int to) {
        std::ostringstream out;
        r.writeToOstream(out);
        events.push_back(std::string(what) + " " + out.str() + " " + range(from, to));
    }
};

// A matcher of chosen lengths that accepts the listed ranges and records
// every range it is asked about.
class Probe : public Matcher {
public:
    Probe(int minLength, int maxLength, std::vector<std::pair<int, int>> accepted)
        : min_(minLength), max_(maxLength), accepted_(std::move(accepted)) {}
    int getMinMatchLength() const override { return min_; }
    int getMaxMatchLength() const override { return max_; }
    bool caresAboutDelimiters() const override { return false; }
    bool matches(TokenSequence&, int from, int to, MatchCallback&) const override {
        asked.emplace_back(from, to);
        for (const auto& a : accepted_) {
            if (a.first == from && a.second == to) return true;
        }
        return false;
    }
    bool isShared() const override { return true; }  // the test owns it
    std::ostream& writeToOstream(std::ostream& out) const override { return out << "<probe>"; }

    mutable std::vector<std::pair<int, int>> asked;

private:
    int min_;
    int max_;
    std::vector<std::pair<int, int>> accepted_;
};

}  // namespace filtertest

#endif
