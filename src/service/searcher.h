#ifndef ONOMIX_SERVICE_SEARCHER_H
#define ONOMIX_SERVICE_SEARCHER_H

// The units of work of one search: one searcher per name list of an embedded
// datalist and one per server of a server-backed datalist. A search creates
// them, runs each one exactly once (on the calling thread or on a worker of
// the process-wide pool), reads what it found and deletes it.
//
// Every searcher delivers raw matches in one form, MatchedName, whatever
// produced them; the search merges them into the public SearchMatch values.

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "runtime/Configuration.h"
#include "runtime/Thread.h"
#include "runtime/export.h"
#include "runtime/ustring.h"
#include "runtime/zylculture.h"

namespace onomix {

class EmbeddedDatalist;

// One raw match; texts UTF-8, scores 0-100.
struct ONOMIX_API MatchedName {
    ustring givenName;  // empty for an organisation
    ustring surname;    // empty for an organisation
    int givenNameCulture = 0;
    int surnameCulture = 0;
    ustring fullName;  // as stored, or rebuilt from the parts
    ustring category;  // "P" personal, "O" organisation
    ustring nameId;
    ustring datalist;   // the datalist searched
    int nameCount = 0;  // a name server's count; 0 from embedded datalists
    int score = 0;
    int givenNameScore = 0;
    int surnameScore = 0;
    bool altParse = false;  // the stored entry is an alternative reading
    bool isReg = false;     // the score came from the regularised forms
};

// The abstract unit of search work. Everything but the done flag is written
// before the searcher is handed to a worker, or by search() before done is
// set, and read by the searching thread only after it has seen done under
// the searcher's mutex; so only the flag needs the lock.
class ONOMIX_API Searcher {
public:
    // A failing mutex or condition raises QLML001E. The overrides are the
    // search call's own and must outlive the searcher.
    Searcher(int queryId, const ustring& datalistName, const CompParmsOverrides& overrides, double altScoreFactor,
             NameCategorySet categories, int maxResults, int threshold, NameCategorySet queryCategory,
             const ustring& surname, const ustring& givenName, const ustring& fullName, Culture surnameCulture,
             Culture givenNameCulture, Culture orgCulture, const ustring& originalSurname,
             const ustring& originalGivenName, int scriptType);
    virtual ~Searcher();
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Runs the search once: matches go to `results`, a failure to `error`.
    virtual void search() = 0;

    // Sets done under the mutex and wakes the thread waiting for it.
    void markDone();
    // Blocks until done is set (re-testing after every wake-up).
    void waitUntilDone();
    // done, read under the mutex.
    bool isDone();

    bool done;
    Mutex mutex;          // guards done
    Condition condition;  // signalled when done is set
    int queryId;
    ustring datalistName;
    const CompParmsOverrides& overrides;
    double altScoreFactor;
    NameCategorySet categories;  // 1 persons, 2 organisations, 3 both
    int maxResults;              // -1: no limit asked for
    int threshold;               // -1..100
    NameCategorySet queryCategory;
    ustring surname;
    ustring givenName;
    ustring fullName;
    Culture surnameCulture;
    Culture givenNameCulture;
    Culture orgCulture;  // always 0
    ustring error;       // empty, or why this searcher failed
    // A refusal of the caller's input before anything was searched (a bad
    // override or culture: PxException 31, 37 or 38), which the search
    // reports as such, as a comparison does; 0 for none.
    int refusal = 0;
    std::string refusalText;
    ustring originalSurname;
    ustring originalGivenName;
    int scriptType;
    // The query read the other way round (surname first for a name read
    // given names first, and the other way), when it was read from one
    // text; both empty otherwise. Embedded datalists score their entries
    // decided otherwise against it too.
    ustring otherSurname;
    ustring otherGivenName;
    std::vector<MatchedName> results;
    // The embedded datalist (internal searchers) or the name server
    // (external searchers) searched; not owned.
    void* target;
    // The list index of an internal searcher, the datalist type (1 or 2) of
    // an external one.
    int indexOrType;
};

// One name list of an embedded datalist.
class ONOMIX_API InternalSearcher : public Searcher {
public:
    InternalSearcher(EmbeddedDatalist* datalist, unsigned listIndex, int queryId, const ustring& datalistName,
                     const CompParmsOverrides& overrides, double altScoreFactor, NameCategorySet categories,
                     int maxResults, int threshold, NameCategorySet queryCategory, const ustring& surname,
                     const ustring& givenName, const ustring& fullName, Culture surnameCulture,
                     Culture givenNameCulture, Culture orgCulture, const ustring& originalSurname,
                     const ustring& originalGivenName, int scriptType);
    ~InternalSearcher() override;

    // Searches the list with the datalist's engine and defaults; every
    // failure becomes the error text (never thrown).
    void search() override;

    EmbeddedDatalist* datalist() const { return static_cast<EmbeddedDatalist*>(target); }
    unsigned listIndex() const { return static_cast<unsigned>(indexOrType); }
};

// One server of a server-backed datalist: `server` is that datalist's server
// record, `datalistType` its type.
class ONOMIX_API ExternalSearcher : public Searcher {
public:
    ExternalSearcher(void* server, int datalistType, int queryId, const ustring& datalistName,
                     const CompParmsOverrides& overrides, double altScoreFactor, NameCategorySet categories,
                     int maxResults, int threshold, NameCategorySet queryCategory, const ustring& surname,
                     const ustring& givenName, const ustring& fullName, Culture surnameCulture,
                     Culture givenNameCulture, Culture orgCulture, const ustring& originalSurname,
                     const ustring& originalGivenName, int scriptType)
        : Searcher(queryId, datalistName, overrides, altScoreFactor, categories, maxResults, threshold, queryCategory,
                   surname, givenName, fullName, surnameCulture, givenNameCulture, orgCulture, originalSurname,
                   originalGivenName, scriptType) {
        target = server;
        indexOrType = datalistType;
    }
    // Inline, so that the class's virtual table lives with search(), written
    // together with the name-server protocol.
    ~ExternalSearcher() override {}

    // One search request to the server; a failed request leaves its error
    // text here.
    void search() override;

    int datalistType() const { return indexOrType; }
};

// The process-wide queue of searchers waiting for a worker, first in first
// out. The queue only holds them: whoever queued a searcher deletes it.
class ONOMIX_API SearcherQueue {
public:
    SearcherQueue();
    ~SearcherQueue();
    SearcherQueue(const SearcherQueue&) = delete;
    SearcherQueue& operator=(const SearcherQueue&) = delete;

    // Appends at the back and wakes one waiting worker.
    void push(Searcher* searcher);
    // The searcher at the front; blocks while the queue is empty.
    Searcher* take();
    size_t size();

private:
    std::deque<Searcher*> searchers_;
    Mutex mutex_;
    Condition condition_;
};

// The order of the merge of a search's raw matches. Texts compare as
// unsigned bytes up to their first NUL; category codes P and O in either
// case.
struct ONOMIX_API MatchedNameSet {
    // Groups duplicates together, the highest score first in each group:
    // name id, datalist, category code, then the surname and given name of a
    // person ("P") or the full name of anything else, then score descending.
    static bool duplicateSort(const MatchedName& a, const MatchedName& b);
    // Same name id, datalist and category code, and the same surname and
    // given name ("P") or full name ("O"). Other codes are never duplicates.
    static bool isDuplicate(const MatchedName& a, const MatchedName& b);
    // Score descending, then surname, given name, full name, datalist and
    // name id ascending.
    static bool finalSort(const MatchedName& a, const MatchedName& b);

    // Sorts with duplicateSort, keeps the first of each run of duplicates,
    // then sorts with finalSort. Both sorts are stable, so matches equal
    // under them keep their order and a search gives the same order every
    // time.
    static void merge(std::vector<MatchedName>& matches);
};

}  // namespace onomix

#endif
