#ifndef ONOMIX_INDEX_SEARCHER_H
#define ONOMIX_INDEX_SEARCHER_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/NameInfo.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class Questor;
class SearchList;
class SearcherImpl;

// One match of a list search. `name` is the stored name as returned: its
// original-script text when the list kept one (scriptType then 1), else the
// engine's cleaned given name and surname (or organisation text); origGn,
// origSn and name.scriptType stay empty and 0. Scores run from 0 to 1; the
// field scores stay 0 when the organisation scorer decided the match.
struct SearchMatch {
    Name name;
    std::string id;
    double score = 0.0;
    double gnScore = 0.0;
    double snScore = 0.0;
    int scriptType = 0;
    bool altParse = false;
    bool regUsed = false;
};

// The caller's result container; a search empties it before it fills it.
struct SearchMatchList {
    std::vector<SearchMatch> matches;

    size_t size() const { return matches.size(); }
    bool empty() const { return matches.empty(); }
    const SearchMatch& operator[](size_t i) const { return matches[i]; }
    std::vector<SearchMatch>::const_iterator begin() const { return matches.begin(); }
    std::vector<SearchMatch>::const_iterator end() const { return matches.end(); }
};

// Counters of searches, added to (never reset) by every search given them.
struct SearchStats {
    int candidates = 0;  // distinct live candidates scored for the straight reading
    // Distinct live candidates the crossed reading of a person query alone
    // retrieved (scored for that reading only).
    int crossedCandidates = 0;
    // Distinct live candidates only the aligned lookup of a person query
    // retrieved (the entries whose fields each match some word of the
    // query, in whichever field of the query it stands).
    int alignedCandidates = 0;
    int matched = 0;   // candidates the scorer accepted
    int returned = 0;  // matches returned after de-duplication and the cut
};

// Searches one SearchList for the stored names that match a query: the
// list's candidate indexes propose, the engine's person or organisation
// scorer decides under the searcher's own comparison parameters, duplicates
// (same id and name) are merged and the best maxResults are returned, best
// first, equal scores by id.
//
// One search at a time per searcher; several searchers may search the same
// list at once while nothing changes it.
class ONOMIX_API Searcher {
public:
    // Parameters start as the culture-0 defaults of each field type,
    // maxResults as 100 and altScoreFactor as 0.97.
    explicit Searcher(Questor* engine);
    virtual ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Copy the record whole into the searcher (a null pointer changes
    // nothing); no value is checked.
    void compParmsGn(CompParms* parms);
    void compParmsSn(CompParms* parms);
    void compParmsOn(CompParms* parms);
    // The searcher's own records.
    CompParms* compParmsGn() const;
    CompParms* compParmsSn() const;
    CompParms* compParmsOn() const;

    // Any count, 0 included (no matches).
    void maxResults(unsigned long count);
    unsigned long maxResults() const;
    // Factor of the whole-name score of personal entries stored as an
    // alternative parse. A value outside 0-1, or not a finite number, raises
    // QLMH012E and the factor keeps its value.
    void altScoreFactor(double factor);
    double altScoreFactor() const;

    // Another reading of the person queries searched next: the query's words
    // divided between given name and surname another way, as a culture
    // decision other than the query's reads its text (null: none). A stored
    // person whose field cultures differ from the query's, decided otherwise,
    // is also scored against it field by field, and the better score counts;
    // the other reading retrieves no entries of its own (its words are the
    // query's, which the crossed and aligned lookups take from either field).
    void otherReading(const Name* reading);
    // categoryMask: 1 personal entries, 2 organisation entries, 3 both;
    // other bits are ignored.
    void search(SearchList& list, SearchMatchList& matches, const Name& query, int categoryMask);

private:
    std::unique_ptr<SearcherImpl> impl_;
};

}  // namespace questor
}  // namespace onomix

#endif
