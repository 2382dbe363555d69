#ifndef ONOMIX_INDEX_SEARCHERIMPL_H
#define ONOMIX_INDEX_SEARCHERIMPL_H

#include <cstddef>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/NameInfo.h"
#include "engine/NameScorer.h"
#include "engine/OnScorer.h"
#include "engine/PackedName.h"
#include "engine/Parser.h"
#include "engine/PnScorer.h"
#include "engine/ScoreLog.h"
#include "index/BitmapNameList.h"
#include "index/IndexErrors.h"
#include "index/NameList.h"
#include "index/Searcher.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;
class SearchListImpl;

// The work of a Searcher: packs the query, collects candidate locations from
// the list's indexes, scores each live candidate once, then merges
// duplicates, orders and cuts the matches.
//
// A person query is also looked up with its given name and surname
// exchanged (the person scorer's crossed reading): the person index is asked
// a second time with the crossed query, and a candidate it returns only then
// is scored for that reading alone, one returned only for the straight query
// for the straight reading alone. A query of two words or more is also
// looked up for the aligned reading (its words matched across the fields),
// from what the same walk through the index found: the entries that two
// word hits of the query find, one of them close enough for the reading to
// reach the threshold (PnBitmapList::searchReadings). Each candidate is
// scored for the readings that retrieved it, the aligned one where the
// others do not match, and each stored entry once, with the best of its
// readings.
class ONOMIX_API SearcherImpl {
public:
    static constexpr unsigned long DefaultMaxResults = 100;
    static constexpr double DefaultAltScoreFactor = 0.97;
    // Room reserved in the match list before the scan.
    static constexpr size_t ReservedMatches = 10000;

    explicit SearcherImpl(QuestorImpl& engine);
    ~SearcherImpl();
    SearcherImpl(const SearcherImpl&) = delete;
    SearcherImpl& operator=(const SearcherImpl&) = delete;

    void compParmsGn(const CompParms* parms);
    void compParmsSn(const CompParms* parms);
    void compParmsOn(const CompParms* parms);
    CompParms* compParmsGn() { return &gnParms_; }
    CompParms* compParmsSn() { return &snParms_; }
    CompParms* compParmsOn() { return &onParms_; }

    void maxResults(unsigned long count) { maxResults_ = count; }
    unsigned long maxResults() const { return maxResults_; }
    void altScoreFactor(double factor);
    double altScoreFactor() const { return altScoreFactor_; }
    // See Searcher::otherReading.
    void otherReading(const Name* reading);

    // Packs the query and searches. A query of script type 1 brings its
    // original texts for the Chinese-script check.
    void search(SearchListImpl* list, SearchMatchList& matches, const Name& query, int categoryMask,
                SearchStats* stats);
    void searchCommon(SearchListImpl* list, SearchMatchList& matches, const PackedName& query,
                      const PackedName& regQuery, bool hasReg, int categoryMask, const std::string& origGn,
                      const std::string& origSn, bool queryChinese, SearchStats* stats);
    // Prepares the field searches for the query's category and lets the
    // index append its candidates.
    void getCandidates(const PackedName& query, const PackedName& regQuery, bool hasReg, BitmapNameList* index);
    // Scores the candidates of the straight query (bitmapSearch().ids), of
    // the crossed one (crossedIds()) and of the aligned lookup
    // (alignedIds()), all sorted, each location once.
    void scanCandidates(SearchListImpl* list, SearchMatchList& matches, const PackedName& query,
                        const PackedName& regQuery, bool hasReg, const std::string& origGn, const std::string& origSn,
                        bool queryChinese, SearchStats* stats);
    // Scores one candidate for the readings asked (PnScorer::Reading bits;
    // organisations are scored straight) and appends it when it matches.
    void compare(const PackedName& query, const PackedName& entry, const PackedName& regQuery,
                 const PackedName& regEntry, NameList& names, SearchMatchList& matches, NameScorer* scorer,
                 unsigned long location, bool useOriginal, bool altParse, bool hasReg, const std::string& origGn,
                 const std::string& origSn, bool queryChinese, int readings = PnScorer::Straight);
    bool origScore(const std::string& queryGn, const std::string& querySn, const std::string& entryGn,
                   const std::string& entrySn, ScoreInfo& info);

    // Same id, given name and surname.
    static bool isDuplicate(const SearchMatch& a, const SearchMatch& b);
    // By id, surname, given name (bytewise, ascending), then score descending.
    static bool duplicateSort(const SearchMatch& a, const SearchMatch& b);
    // By score descending, then id ascending (bytewise).
    static bool descendingScore(const SearchMatch& a, const SearchMatch& b);

    int validQueryName(const std::string& gn, const std::string& sn, NameCategory category) const;

    // The candidate state of the last search (for diagnostics and tests).
    const BitmapSearch& bitmapSearch() const { return bitmapSearch_; }
    // The person index's candidates for the crossed query of the last search
    // (empty when it had none to look up).
    const std::vector<unsigned>& crossedIds() const { return crossedSearch_.ids; }
    // The person index's candidates for the aligned reading of the last
    // search (empty when it had none to look up).
    const std::vector<unsigned>& alignedIds() const { return alignedIds_; }
    // Whether the last search looked the aligned reading up.
    bool alignedLookup() const { return alignedLookup_; }

private:
    CompParms gnParms_;
    CompParms snParms_;
    CompParms onParms_;
    Parser parser_;
    ScoreLog scoreLog_;
    PnScorer pnScorer_;
    OnScorer onScorer_;
    BitmapSearch bitmapSearch_;
    // The crossed query's field searches and ids; its working storage stays
    // empty (the index borrows bitmapSearch_'s).
    BitmapSearch crossedSearch_;
    PackedName crossedQuery_, crossedReg_;
    // The query's other reading as given, and packed for the search under
    // way (otherReady_ when the query is a person and there is one).
    bool hasOther_ = false;
    Name other_;
    PackedName otherQuery_, otherReg_;
    bool otherHasReg_ = false, otherReady_ = false;
    std::vector<unsigned> alignedIds_;
    // The fields of the entry each aligned candidate was found in
    // (PnBitmapList::AlignedSides), in the order of alignedIds_; empty
    // where the lookup did not tell them.
    std::vector<uint8_t> alignedSides_;
    // The locations one search scores, each with the readings that found it
    // and, from bit SidesShift on, the sides the aligned lookup found it on.
    struct Candidate {
        unsigned location;
        int readings;
    };
    static constexpr int SidesShift = 8;
    std::vector<Candidate> candidates_;
    // How far ahead of the one scored a candidate's location record, and
    // its name records, are asked for.
    static constexpr size_t InfoAhead = 16;
    static constexpr size_t RecordsAhead = 8;
    bool alignedLookup_;
    unsigned long maxResults_;
    double altScoreFactor_;
    bool keepOrig_;
};

// True when the text of the chosen field (1 given name, 2 surname, 3 whole
// name, anything else the given name) is exactly one byte: an initial.
ONOMIX_API bool fieldIsInit(const PackedName& name, NameFieldType field);

}  // namespace questor
}  // namespace onomix

#endif
