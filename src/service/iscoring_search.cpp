// Searches: the strategy and override forms, the fan-out of one search into
// searchers (one per name list of an embedded datalist, one per server of a
// server-backed one), the process-wide worker threads that run them, and the
// merge of their matches.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <exception>
#include <memory>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/zylio.h"
#include "service/CompParmsEx.h"
#include "service/EmbeddedDatalist.h"
#include "service/ExternalDatalist.h"
#include "service/NameLayout.h"
#include "service/iscoring.h"

namespace onomix {

// Created at load time and never destroyed: the workers wait on the queue
// for the life of the process, past the destruction of static objects.
SearcherQueue& IScoring::searcherQueue = *new SearcherQueue;
std::vector<Thread*>& IScoring::threadPool = *new std::vector<Thread*>;

namespace {

Mutex& poolMutex() {
    static Mutex* m = new Mutex;
    return *m;
}

std::atomic<int> startedWorkers{0};

// Started workers that no living service holds: those of services already
// destroyed. The next service claims them before it starts threads of its
// own, so a process that builds one service after another keeps as many
// workers as its services hold at once. Guarded by poolMutex().
int spareWorkers = 0;

// Only the two category bits count; neither means both.
NameCategorySet searchCategories(NameCategorySet categories) {
    categories &= BOTHSET;
    return categories == 0 ? BOTHSET : categories;
}

void logSearch(const char* prefix, int queryId) {
    if (!ISShared::debugLog) return;
    ISShared::log(prefix + std::to_string(queryId));
}

}  // namespace

int IScoring::nextQueryId() {
    static Mutex* lock = new Mutex;
    static int next = 0;
    MutexGuard g(*lock);
    const int id = next;
    next = queryIdAfter(next);
    return id;
}

int IScoring::queryIdAfter(int id) { return id == INT_MAX || id < 0 ? 0 : id + 1; }

void IScoring::search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                      const std::wstring& strategy, NameCategorySet categories, int maxResults, int threshold,
                      SearchResults& results) {
    results.queryName = query;
    results.queryId = queryId;
    const Configuration::Strategy& s = findStrategy(strategy);
    if (categories == UNKNOWNSET) categories = s.searchOpt;
    categories = searchCategories(categories);
    if (maxResults <= 0) maxResults = s.maxReplies;
    // -1 takes the strategy's; below it is refused as without a strategy.
    if (threshold == -1) threshold = s.minScore;
    if (s.includeTAQs) addTaqs(results.queryName);
    searchCore(datalists, s.snCulture, s.gnCulture, s.overrides, s.altScoreFactor, categories, maxResults, threshold,
               s.includeTAQs, results);
}

void IScoring::search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                      const CompParmsOverrides& overrides, NameCategorySet categories, int maxResults, int threshold,
                      SearchResults& results) {
    results.queryName = query;
    results.queryId = queryId;
    addTaqs(results.queryName);
    searchCore(datalists, -1, -1, overrides, defaultAltScoreFactor, searchCategories(categories), maxResults, threshold,
               true, results);
}

void IScoring::searchCore(const std::vector<std::wstring>& datalists, Culture surnameCulture, Culture givenNameCulture,
                          const CompParmsOverrides& overrides, double altScoreFactor, NameCategorySet categories,
                          int maxResults, int threshold, bool foldTaqs, SearchResults& results) {
    if (results.queryId == -1) results.queryId = nextQueryId();
    results.matches.clear();
    Name& query = results.queryName;
    validateName(query, surnameCulture, givenNameCulture);
    requireLetters(query);
    if (altScoreFactor < 0) altScoreFactor = defaultAltScoreFactor;  // a NaN is kept
    if (maxResults <= 0) maxResults = -1;
    if (threshold < -1 || threshold > 100) throw PxException(PX_INVALID_PARAMETER, nullptr);
    if (foldTaqs) addTaqs(query);

    // Every searcher is built before any runs, so that an unknown datalist
    // fails the search with nothing searched.
    const ustring surname(query.surname), givenName(query.givenName), fullName(query.fullName);
    const ustring originalSurname(query.originalSurname), originalGivenName(query.originalGivenName);
    // A person read from one text is also read the other way round: entries
    // whose culture decision read their text so are scored against it too.
    std::string otherGivenName, otherSurname;
    NameLayout layout, turned;
    if (NameLayout::of(query, layout) && layout.turned(turned)) turned.fields(otherGivenName, otherSurname);
    std::vector<std::unique_ptr<Searcher>> searchers;
    std::vector<EmbeddedDatalist*> embeddedSearched;
    // A datalist named more than once is searched once, under the name it
    // was first given: the seen ones are as many as the service has.
    std::vector<const Datalist*> seen;
    for (const std::wstring& name : datalists) {
        Datalist& datalist = catalog.find(name);
        if (std::find(seen.begin(), seen.end(), &datalist) != seen.end()) continue;
        seen.push_back(&datalist);
        const ustring datalistName(name);
        // The catalogue holds the two kinds only; anything else has nothing
        // to search.
        if (EmbeddedDatalist* e = dynamic_cast<EmbeddedDatalist*>(&datalist)) {
            EmbeddedDatalist& embedded = *e;
            embeddedSearched.push_back(e);
            for (size_t i = 0; i < embedded.listCount(); ++i)
                searchers.emplace_back(new InternalSearcher(&embedded, static_cast<unsigned>(i), results.queryId,
                                                            datalistName, overrides, altScoreFactor, categories,
                                                            maxResults, threshold, query.category, surname, givenName,
                                                            fullName, query.surnameCulture, query.givenNameCulture, 0,
                                                            originalSurname, originalGivenName, query.scriptType));
            for (size_t i = searchers.size() - embedded.listCount(); i < searchers.size(); ++i) {
                searchers[i]->otherSurname = otherSurname;
                searchers[i]->otherGivenName = otherGivenName;
            }
        } else if (ExternalDatalist* x = dynamic_cast<ExternalDatalist*>(&datalist)) {
            ExternalDatalist& external = *x;
            for (const std::unique_ptr<ExternalDatalist::Server>& server : external.servers)
                searchers.emplace_back(new ExternalSearcher(
                    server.get(), external.type, results.queryId, datalistName, overrides, altScoreFactor, categories,
                    maxResults, threshold, query.category, surname, givenName, fullName, query.surnameCulture,
                    query.givenNameCulture, 0, originalSurname, originalGivenName, query.scriptType));
        }
    }

    // Name servers are sent the overrides as they are: what a datalist in
    // memory would refuse as no text, they are not sent.
    CompParmsEx::requireTexts(overrides);

    // Replacements of the datalists' names wait until every list of the
    // search is searched, and the search waits for a running one: its lists
    // show each record in one form, before or after the replacement.
    std::unique_ptr<EmbeddedDatalist::SearchPass> pass;
    if (!embeddedSearched.empty()) pass.reset(new EmbeddedDatalist::SearchPass(std::move(embeddedSearched)));
    if (searchers.size() == 1) {
        logSearch("CT Search:", results.queryId);
        searchers[0]->search();
    } else if (searchers.size() > 1 && runningWorkers() > 0) {
        size_t queued = 0;
        try {
            for (; queued < searchers.size(); ++queued) searcherQueue.push(searchers[queued].get());
            // The searchers read the caller's overrides and are deleted
            // here: nothing leaves before every queued one is done.
            for (size_t i = 0; i < queued; ++i) searchers[i]->waitUntilDone();
        } catch (...) {
            // Only a failing lock gets here. A queued searcher may still
            // run: it is left alive rather than freed under a worker.
            for (size_t i = 0; i < queued; ++i)
                if (!searchers[i]->isDone()) searchers[i].release();
            throw;
        }
    } else {
        for (std::unique_ptr<Searcher>& s : searchers) {
            logSearch("SQ Search:", results.queryId);
            s->search();
        }
    }

    pass.reset();

    // The caller's input refused by a searcher fails the search as it fails
    // a comparison, not as a datalist that failed.
    for (const std::unique_ptr<Searcher>& s : searchers)
        if (s->refusal != 0) throw PxException(static_cast<PxErrorCode>(s->refusal), s->refusalText);

    ustring errors;
    std::vector<MatchedName> merged;
    for (std::unique_ptr<Searcher>& s : searchers) {
        if (!s->error.empty()) {
            errors += s->datalistName + "|" + s->error + ";";
        } else {
            for (MatchedName& m : s->results)
                if (m.score >= threshold) merged.push_back(std::move(m));
        }
        s.reset();
    }
    if (!errors.empty()) throw PxException(PX_SEARCH_FAILURE, std::string(errors));

    MatchedNameSet::merge(merged);
    if (maxResults > 0 && static_cast<size_t>(maxResults) < merged.size()) merged.resize(maxResults);

    results.matches.reserve(merged.size());
    for (const MatchedName& m : merged) {
        SearchMatch r;
        if (m.category != "O") {
            r.category = PERSONALSET;
            std::string full = m.givenName;
            if (!m.givenName.empty() && !m.surname.empty()) full += ' ';
            full += m.surname;
            r.fullName = toWstring(full);
            r.givenName = toWstring(m.givenName);
            r.surname = toWstring(m.surname);
            r.surnameCulture = m.surnameCulture;
            r.givenNameCulture = m.givenNameCulture;
        } else {
            r.category = ORGANIZATIONSET;
            r.fullName = toWstring(m.fullName);
            r.surnameCulture = r.givenNameCulture = 0;
        }
        r.nameId = toWstring(m.nameId);
        r.altParse = m.altParse;
        r.isReg = m.isReg;
        r.datalist = toWstring(m.datalist);
        r.nameScore = m.score;
        r.surnameScore = m.surnameScore;
        r.givenNameScore = m.givenNameScore;
        r.nameCount = m.nameCount;
        results.matches.push_back(r);
    }
}

// ---- the workers ----

int IScoring::runSearches(void* arg) {
    const long index = static_cast<long>(reinterpret_cast<intptr_t>(arg));
    for (;;) {
        try {
            Searcher* s = searcherQueue.take();
            if (ISShared::debugLog) {
                ustring line;
                ISShared::log(line.format("TS:%ld ID:%d", index, s->queryId));
            }
            // Nothing may leave this thread: the process (a Java VM) would
            // end, and the caller would wait for ever.
            try {
                s->search();
            } catch (const std::exception& e) {
                s->error = e.what();
            } catch (...) {
                s->error = "QLMW000E: [unknown C++ exception]";
            }
            if (ISShared::debugLog) {
                ustring line;
                ISShared::log(line.format("TE:%ld ID:%d", index, s->queryId));
            }
            s->markDone();
        } catch (const std::exception& e) {
            // A failing lock of the queue or the searcher.
            ISShared::log("Worker error: ", e.what());
        } catch (...) {
        }
    }
    return 0;
}

int IScoring::startWorkers(int count) {
    int started = 0;
    for (int i = 0; i < count; ++i) {
        Thread* t = new Thread(runSearches, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        {
            MutexGuard g(poolMutex());
            threadPool.push_back(t);
        }
        if (t->started()) {
            ++started;
            ++startedWorkers;
        } else if (ISShared::debugLog) {
            ISShared::log("Worker not started: ", std::to_string(i));
        }
    }
    return started;
}

int IScoring::runningWorkers() { return startedWorkers.load(); }

int IScoring::claimWorkers(int count) {
    if (count <= 0) return 0;
    MutexGuard g(poolMutex());
    const int reused = std::min(spareWorkers, count);
    spareWorkers -= reused;
    return reused + startWorkers(count - reused);
}

void IScoring::releaseWorkers(int count) {
    if (count <= 0) return;
    MutexGuard g(poolMutex());
    spareWorkers += count;
}

int IScoring::idleWorkers() {
    MutexGuard g(poolMutex());
    return spareWorkers;
}

}  // namespace onomix
