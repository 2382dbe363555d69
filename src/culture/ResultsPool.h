#ifndef ONOMIX_CULTURE_RESULTSPOOL_H
#define ONOMIX_CULTURE_RESULTSPOOL_H

// Result objects of one classifier for callers on several threads. A result
// object is the classifier's only per-call state; each call borrows one that
// no other call holds and gives it back, so calls run side by side without a
// lock around the classifier, and no call builds one of its own. The pool
// grows to the number of calls that ever ran at once and keeps what it made
// until it goes.

#include <atomic>
#include <cstddef>
#include <vector>

#include "culture/Classifier.h"
#include "runtime/Thread.h"
#include "runtime/export.h"

namespace onomix {
namespace classifier {

class ONOMIX_API ResultsPool {
public:
    // The classifier must outlive the pool.
    explicit ResultsPool(const Classifier& classifier);
    ~ResultsPool();
    ResultsPool(const ResultsPool&) = delete;
    ResultsPool& operator=(const ResultsPool&) = delete;

    // A result object for the caller alone: a free one, else a new one.
    // QLML001E when the pool's lock fails.
    Results* take();
    // Back into the pool, its kept token scores dropped; null is ignored.
    // Never throws: when the lock fails the object is released instead.
    void give(Results* results);

    // Borrows one for the lifetime of the lease.
    class Lease {
    public:
        explicit Lease(ResultsPool& pool) : pool_(pool), results_(pool.take()) {}
        ~Lease() { pool_.give(results_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Results* get() const { return results_; }

    private:
        ResultsPool& pool_;
        Results* results_;
    };

    const Classifier& classifier() const { return *classifier_; }

private:
    // Free objects wait in lock-free places; more free objects than places
    // wait in `free_`, under the lock.
    const Classifier* classifier_;
    AtomicPlaces<Results, 32> places_;
    Mutex mutex_;
    std::vector<Results*> free_;
};

}  // namespace classifier
}  // namespace onomix

#endif
