#include "service/searcher.h"

namespace onomix {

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

void Searcher::markDone() {
    MutexGuard g(mutex);
    done = true;
    condition.signal();
}

void Searcher::waitUntilDone() {
    MutexGuard g(mutex);
    while (!done) condition.wait(mutex);
}

bool Searcher::isDone() {
    MutexGuard g(mutex);
    return done;
}

}  // namespace onomix
