/*
 * Forwards each Searcher call to the SearcherImpl it owns, which is built on the engine's internal
 * QuestorImpl. The parameter setters hand the caller's record to the impl, which copies it whole.
 * The getters return the impl's own records, so a change made through them reaches later searches.
 */
#include "index/Searcher.h"

#include "engine/Questor.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/SearcherImpl.h"

namespace onomix {
namespace questor {

Searcher::Searcher(Questor* engine) : impl_(new SearcherImpl(engine->engine())) {}

Searcher::~Searcher() = default;

void Searcher::compParmsGn(CompParms* parms) { impl_->compParmsGn(parms); }

void Searcher::compParmsSn(CompParms* parms) { impl_->compParmsSn(parms); }

void Searcher::compParmsOn(CompParms* parms) { impl_->compParmsOn(parms); }

CompParms* Searcher::compParmsGn() const { return impl_->compParmsGn(); }

CompParms* Searcher::compParmsSn() const { return impl_->compParmsSn(); }

CompParms* Searcher::compParmsOn() const { return impl_->compParmsOn(); }

void Searcher::maxResults(unsigned long count) { impl_->maxResults(count); }

unsigned long Searcher::maxResults() const { return impl_->maxResults(); }

void Searcher::altScoreFactor(double factor) { impl_->altScoreFactor(factor); }

double Searcher::altScoreFactor() const { return impl_->altScoreFactor(); }

void Searcher::otherReading(const Name* reading) { impl_->otherReading(reading); }

void Searcher::search(SearchList& list, SearchMatchList& matches, const Name& query, int categoryMask) {
    // No SearchStats record is passed, so this interface never gathers the impl's search counters.
    impl_->search(list.impl(), matches, query, categoryMask, nullptr);
}

}  // namespace questor
}  // namespace onomix
