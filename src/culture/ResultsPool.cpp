/*
 * Hands out Results objects from lock-free places first, then from a locked vector, and otherwise
 * allocates one from the classifier. Objects given back go the same way in reverse. The destructor
 * releases only the free objects, not those still on loan.
 */
#include "culture/ResultsPool.h"

namespace onomix {
namespace classifier {

ResultsPool::ResultsPool(const Classifier& classifier) : classifier_(&classifier) {}

ResultsPool::~ResultsPool() {
    while (Results* r = places_.take()) classifier_->release(r);
    for (Results* r : free_) classifier_->release(r);
}

Results* ResultsPool::take() {
    if (Results* r = places_.take()) return r;
    {
        MutexGuard g(mutex_);
        if (!free_.empty()) {
            Results* r = free_.back();
            free_.pop_back();
            return r;
        }
    }
    return classifier_->allocate();
}

void ResultsPool::give(Results* results) {
    if (!results) return;
    // Resets kept token scores so the next borrower starts without them.
    results->keepTokenScores(false);
    if (places_.put(results)) return;
    try {
        MutexGuard g(mutex_);
        free_.push_back(results);
        return;
    } catch (...) {
    }
    // Reached only when locking or push_back throws; the object goes back to the classifier.
    classifier_->release(results);
}

}  // namespace classifier
}  // namespace onomix
