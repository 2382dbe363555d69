/*
 * Runs one unit of search work and merges what all the units found. A searcher carries a query,
 * and its done flag is set under the searcher's mutex, so a thread blocked in waitUntilDone wakes
 * only after search() has filled results or error. InternalSearcher searches one list of an
 * embedded datalist and turns every exception into error text, keeping refusals of the caller's
 * input apart. SearcherQueue is a blocking first-in first-out hand-off of searcher pointers.
 * MatchedNameSet::merge keeps the highest-scoring match of each run of duplicates and puts the
 * survivors in their final order.
 */
#include "service/searcher.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"

namespace onomix {

// target stays null and indexOrType 0 until a subclass constructor sets them.
Searcher::Searcher(int queryId_, const ustring& datalistName_, const CompParmsOverrides& overrides_,
                   double altScoreFactor_, NameCategorySet categories_, int maxResults_, int threshold_,
                   NameCategorySet queryCategory_, const ustring& surname_, const ustring& givenName_,
                   const ustring& fullName_, Culture surnameCulture_, Culture givenNameCulture_, Culture orgCulture_,
                   const ustring& originalSurname_, const ustring& originalGivenName_, int scriptType_)
    : done(false), queryId(queryId_), datalistName(datalistName_), overrides(overrides_),
      altScoreFactor(altScoreFactor_), categories(categories_), maxResults(maxResults_), threshold(threshold_),
      queryCategory(queryCategory_), surname(surname_), givenName(givenName_), fullName(fullName_),
      surnameCulture(surnameCulture_), givenNameCulture(givenNameCulture_), orgCulture(orgCulture_),
      originalSurname(originalSurname_), originalGivenName(originalGivenName_), scriptType(scriptType_),
      target(nullptr), indexOrType(0) {}

Searcher::~Searcher() {}

// done is set under the same mutex the waiter tests it under, so a signal sent before the waiter
// reaches wait cannot be lost.
void Searcher::markDone() {
    MutexGuard g(mutex);
    done = true;
    condition.signal();
}

void Searcher::waitUntilDone() {
    // If done is already set, the loop never waits and the call returns at once.
    MutexGuard g(mutex);
    while (!done) condition.wait(mutex);
}

bool Searcher::isDone() {
    MutexGuard g(mutex);
    return done;
}

// ---- the internal searcher ----

InternalSearcher::InternalSearcher(EmbeddedDatalist* datalist, unsigned listIndex, int queryId_,
                                   const ustring& datalistName_, const CompParmsOverrides& overrides_,
                                   double altScoreFactor_, NameCategorySet categories_, int maxResults_, int threshold_,
                                   NameCategorySet queryCategory_, const ustring& surname_, const ustring& givenName_,
                                   const ustring& fullName_, Culture surnameCulture_, Culture givenNameCulture_,
                                   Culture orgCulture_, const ustring& originalSurname_,
                                   const ustring& originalGivenName_, int scriptType_)
    : Searcher(queryId_, datalistName_, overrides_, altScoreFactor_, categories_, maxResults_, threshold_,
               queryCategory_, surname_, givenName_, fullName_, surnameCulture_, givenNameCulture_, orgCulture_,
               originalSurname_, originalGivenName_, scriptType_) {
    // The base keeps the datalist and list index in its untyped fields; datalist() and listIndex()
    // cast them back.
    target = datalist;
    indexOrType = static_cast<int>(listIndex);
}

InternalSearcher::~InternalSearcher() {}

void InternalSearcher::search() {
    try {
        // Empty reverse readings are passed as null, so the datalist scores only the query as
        // given. Matches are written into results.
        datalist()->search(datalistName, listIndex(), overrides, altScoreFactor, categories, maxResults, threshold,
                           queryCategory, surname, givenName, fullName, surnameCulture, givenNameCulture, orgCulture,
                           originalSurname, originalGivenName, static_cast<unsigned char>(scriptType), results,
                           otherSurname.empty() ? nullptr : &otherSurname,
                           otherGivenName.empty() ? nullptr : &otherGivenName);
    } catch (const PxException& e) {
        // Only these three codes count as a refusal of the caller's input; any other PxException
        // shows up only in error. A refusal's text still goes to error as well, since error is
        // appended to in either case.
        if (e.code() == PX_INVALID_PARAMETER || e.code() == PX_OVERRIDE_REFUSED ||
            e.code() == PX_OVERRIDE_REFUSED_ENGINE) {
            refusal = e.code();
            refusalText = e.message();
        }
        error += e.what();
    } catch (const std::exception& e) {
        error += e.what();
    } catch (...) {
        // An exception of unknown type leaves a fixed marker, so error is never left empty after a
        // failure.
        error += "QSEMBED";
    }
}

// ---- the queue ----

SearcherQueue::SearcherQueue() {}

SearcherQueue::~SearcherQueue() {}

// Signalling under the lock wakes a thread blocked in take once the new entry is visible.
void SearcherQueue::push(Searcher* searcher) {
    MutexGuard g(mutex_);
    searchers_.push_back(searcher);
    condition_.signal();
}

// The loop re-tests after every wake-up, so a thread never pops from an empty deque.
Searcher* SearcherQueue::take() {
    MutexGuard g(mutex_);
    while (searchers_.empty()) condition_.wait(mutex_);
    Searcher* s = searchers_.front();
    searchers_.pop_front();
    return s;
}

size_t SearcherQueue::size() {
    MutexGuard g(mutex_);
    return searchers_.size();
}

// ---- the merge ----

namespace {

// strcmp compares as unsigned bytes and stops at the first NUL.
int compareText(const ustring& a, const ustring& b) { return std::strcmp(a.c_str(), b.c_str()); }

// Matches both cases: for 'P', the test also accepts 'P' + 32, which is 'p'. Codes longer than one
// byte never match.
bool isCode(const ustring& code, char upper) {
    return code.size() == 1 && (code[0] == upper || code[0] == upper + ('a' - 'A'));
}

}  // namespace

// The score comes last and descends, so in each run of duplicates the best-scoring match comes
// first. Categories other than P compare on full name.
bool MatchedNameSet::duplicateSort(const MatchedName& a, const MatchedName& b) {
    int c = compareText(a.nameId, b.nameId);
    if (c == 0) c = compareText(a.datalist, b.datalist);
    if (c == 0) c = compareText(a.category, b.category);
    if (c == 0) {
        if (isCode(a.category, 'P')) {
            c = compareText(a.surname, b.surname);
            if (c == 0) c = compareText(a.givenName, b.givenName);
        } else {
            c = compareText(a.fullName, b.fullName);
        }
    }
    if (c != 0) return c < 0;
    return a.score > b.score;
}

bool MatchedNameSet::isDuplicate(const MatchedName& a, const MatchedName& b) {
    if (compareText(a.nameId, b.nameId) != 0 || compareText(a.datalist, b.datalist) != 0 ||
        compareText(a.category, b.category) != 0)
        return false;
    // Both categories are already known to be equal here, so testing a's code is enough.
    if (isCode(a.category, 'P'))
        return compareText(a.surname, b.surname) == 0 && compareText(a.givenName, b.givenName) == 0;
    if (isCode(a.category, 'O')) return compareText(a.fullName, b.fullName) == 0;
    // A match whose code is neither P nor O is never a duplicate, so all such matches survive the
    // merge.
    return false;
}

// Matches equal on every key give false both ways, and stable_sort then keeps them in their
// earlier order.
bool MatchedNameSet::finalSort(const MatchedName& a, const MatchedName& b) {
    if (a.score != b.score) return a.score > b.score;
    int c = compareText(a.surname, b.surname);
    if (c == 0) c = compareText(a.givenName, b.givenName);
    if (c == 0) c = compareText(a.fullName, b.fullName);
    if (c == 0) c = compareText(a.datalist, b.datalist);
    if (c == 0) c = compareText(a.nameId, b.nameId);
    return c < 0;
}

// order points into matches, so matches must not be resized or reallocated until the final swap.
// Empty input ends as an empty vector.
void MatchedNameSet::merge(std::vector<MatchedName>& matches) {
    // The records are sorted by reference and moved once at the end.
    std::vector<MatchedName*> order;
    order.reserve(matches.size());
    for (MatchedName& m : matches) order.push_back(&m);
    std::stable_sort(order.begin(), order.end(),
                     [](const MatchedName* a, const MatchedName* b) { return duplicateSort(*a, *b); });
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        // Compares with the last kept match, not with the element before. For example, A at 90, A
        // at 70, then B keeps A at 90 and B.
        if (kept > 0 && isDuplicate(*order[kept - 1], *order[i])) continue;
        order[kept++] = order[i];
    }
    order.resize(kept);
    std::stable_sort(order.begin(), order.end(),
                     [](const MatchedName* a, const MatchedName* b) { return finalSort(*a, *b); });
    std::vector<MatchedName> merged;
    merged.reserve(kept);
    // Each surviving record is moved exactly once; the swap then drops the dropped duplicates
    // along with the moved-from shells.
    for (MatchedName* m : order) merged.push_back(std::move(*m));
    matches.swap(merged);
}

}  // namespace onomix
