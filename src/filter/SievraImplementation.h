#ifndef ONOMIX_FILTER_SIEVRAIMPLEMENTATION_H
#define ONOMIX_FILTER_SIEVRAIMPLEMENTATION_H

// The filter behind the Sievra facade: the catalogue of named matchers (the
// built-in attribute and name-data tests and every rule list read from the
// rule files), the main list, the token index of all literal rule tokens and
// the filter's own name-data reader.

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "culture/KDX.h"
#include "filter/Matcher.h"
#include "filter/RuleCatInfo.h"
#include "filter/TokenIndex.h"
#include "runtime/export.h"

namespace onomix {
namespace sievra {

class MatchCallback;
class ScoringCallback;
class TokenSequence;

// The text of the answer when the main list does not match.
extern ONOMIX_API const char NO_MATCHING_RULES[];
// {UNKNOWN, "no match", 0}.
extern ONOMIX_API const CategoryData NOT_FOUND;

class ONOMIX_API SievraImplementation {
public:
    // Both build the filter: name data, built-in matchers, rule files, token
    // index, finished lists, main list. The text form also checks that the
    // main list always answers with a category, a label and a score. Any
    // failure leaves nothing behind.
    SievraImplementation(const std::vector<std::string>& ruleFiles, const std::string& mainName);
    SievraImplementation(const char* ruleFiles, const char* mainName);
    ~SievraImplementation();
    SievraImplementation(const SievraImplementation&) = delete;
    SievraImplementation& operator=(const SievraImplementation&) = delete;

    void categorize(const char* name, CategoryData& result) const;
    void categorize(const wchar_t* name, CategoryData& result) const;
    // The same answer; every matching event also goes to the observer.
    void categorize(const char* name, CategoryData& result, MatchCallback& observer) const;
    void categorize(const wchar_t* name, CategoryData& result, MatchCallback& observer) const;

    void doCategorize(TokenSequence& tokens, MatchCallback& events, ScoringCallback& scoring,
                      CategoryData& result) const;

    // The catalogue, list by list, for inspection.
    void dumpMatchers(std::ostream& out) const;

    const TokenIndex& tokenIndex() const { return tokenIndex_; }
    const Matcher* mainMatcher() const { return mainMatcher_; }

private:
    // Owns the named matchers: at its end every one releases what belongs to
    // it alone and is then deleted, also when construction stops part-way.
    struct Catalogue {
        Catalogue() {}
        ~Catalogue() { release(); }
        Catalogue(const Catalogue&) = delete;
        Catalogue& operator=(const Catalogue&) = delete;
        void release();
        MatcherMap map;
    };

    // Finds the main list and, when asked, checks it.
    void setMainMatcher(const std::string& mainName, bool checkMain);
    void initializeNamedMatchers();
    void initializeFromFiles(const char* ruleFiles);
    void initializeFromFiles(const std::vector<std::string>& ruleFiles);
    static void addTokensToTokenIndex(const TokenSequence& body, std::set<std::string>& tokens);
    void checkMainMatcher() const;

    Catalogue namedMatchers_;
    Matcher* mainMatcher_ = nullptr;
    TokenIndex tokenIndex_;
    kdx::KDX nameData_;
};

}  // namespace sievra
}  // namespace onomix

#endif
