#ifndef ONOMIX_FILTER_SIEVRA_H
#define ONOMIX_FILTER_SIEVRA_H

// The rule-based name filter: tells a personal name from an organisation
// name by rule files of token patterns and built-in matchers over the name
// data.
//
//   onomix::sievra::Sievra filter("rules/common.rules:rules/main.rules");
//   onomix::sievra::CategoryData answer;
//   filter.categorize("ACME TRADING LTD", answer);
//   // answer.category ORGANIZATION (2), answer.label and answer.score from
//   // the deciding rule; a text no rule covers gives UNKNOWN, "no match", 0
//
// Building reads the rule files (paths separated by ':' or ';'), every one
// plain or scrambled, and fails with QLMS051E (a file that cannot be read),
// QLMS052E (a malformed rule file), QLMS053E (no main list) or the name-data
// reader's error. A built filter never changes: any number of threads may
// categorise through it at once, without a lock.

#include <string>
#include <vector>

#include "filter/RuleCatInfo.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class SievraImplementation;

class ONOMIX_API Sievra {
public:
    // Rule files as one path text, main list "<main>" or the one named; the
    // main list must answer every match with a category, a label and a
    // score. No argument may be null.
    explicit Sievra(const char* ruleFiles);
    Sievra(const char* ruleFiles, const char* mainName);
    // Rule files as a list of paths; the main list is not checked.
    explicit Sievra(const std::vector<std::string>& ruleFiles);
    Sievra(const std::vector<std::string>& ruleFiles, const std::string& mainName);
    ~Sievra();
    Sievra(const Sievra&) = delete;
    Sievra& operator=(const Sievra&) = delete;

    // The name (UTF-8, or wide with one UTF-16 unit per character) must not
    // be null. The label of the answer lives as long as the filter.
    void categorize(const char* name, CategoryData& result) const;
    void categorize(const wchar_t* name, CategoryData& result) const;
    int categorize(const char* name) const;
    int categorize(const wchar_t* name) const;

    static const char* version();

    // The filter itself, for categorisations with an observer of the match.
    const SievraImplementation& implementation() const { return *impl_; }

private:
    SievraImplementation* impl_;
};

}  // namespace sievra
}  // namespace onomix

#endif
