#include "culture/ResultsPool.h"

#include <functional>
#include <thread>

namespace onomix {
namespace classifier {

namespace {

// Where a thread starts looking among the places: threads that call at once
// mostly meet different places.
std::size_t firstPlace(std::size_t places) {
    static thread_local const std::size_t start = std::hash<std::thread::id>()(std::this_thread::get_id());
    return start % places;
}

}  // namespace

ResultsPool::ResultsPool(const Classifier& classifier) : classifier_(&classifier) {
    for (std::atomic<Results*>& place : places_) place.store(nullptr, std::memory_order_relaxed);
}

ResultsPool::~ResultsPool() {
    for (std::atomic<Results*>& place : places_) classifier_->release(place.load(std::memory_order_acquire));
    for (Results* r : free_) classifier_->release(r);
}

Results* ResultsPool::take() {
    const std::size_t first = firstPlace(PLACES);
    for (std::size_t i = 0; i < PLACES; ++i) {
        std::atomic<Results*>& place = places_[(first + i) % PLACES];
        if (place.load(std::memory_order_relaxed) == nullptr) continue;
        if (Results* r = place.exchange(nullptr, std::memory_order_acq_rel)) return r;
    }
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
    results->keepTokenScores(false);
    const std::size_t first = firstPlace(PLACES);
    for (std::size_t i = 0; i < PLACES; ++i) {
        std::atomic<Results*>& place = places_[(first + i) % PLACES];
        Results* empty = nullptr;
        if (place.compare_exchange_strong(empty, results, std::memory_order_acq_rel)) return;
    }
    try {
        MutexGuard g(mutex_);
        free_.push_back(results);
        return;
    } catch (...) {
    }
    classifier_->release(results);
}

}  // namespace classifier
}  // namespace onomix
