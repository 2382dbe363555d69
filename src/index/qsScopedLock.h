#ifndef ONOMIX_INDEX_QSSCOPEDLOCK_H
#define ONOMIX_INDEX_QSSCOPEDLOCK_H

#include <pthread.h>

#include <vector>

#include "runtime/export.h"

class qsScopedLock;

namespace onomix {
namespace questor {

// The first-in-first-out reader/writer lock of one candidate index: a plain
// mutex guarding a queue of waiting and working operations in order of
// arrival. The mutex is held only while the queue is read or changed.
class ONOMIX_API qsLockQueue {
public:
    qsLockQueue();
    ~qsLockQueue();
    qsLockQueue(const qsLockQueue&) = delete;
    qsLockQueue& operator=(const qsLockQueue&) = delete;

    // Number of entries waiting or working (for tests and diagnostics).
    size_t size();

private:
    friend class ::qsScopedLock;
    void lock();
    void unlock();

    pthread_mutex_t mutex_;
    std::vector<qsScopedLock*> queue_;
};

}  // namespace questor
}  // namespace onomix

// One entry of an index's lock queue, living on the stack of the operation
// that waits for it. A writer (exclusive) works alone once every entry that
// arrived before it has left; a reader works together with other readers once
// no writer is queued ahead of it. Waiters poll every millisecond. The entry
// leaves the queue when it is destroyed, so an exception thrown by the work
// never leaves a stale entry behind. Every failing pthread call raises
// QLML001E.
class ONOMIX_API qsScopedLock {
public:
    qsScopedLock(onomix::questor::qsLockQueue& queue, bool exclusive);
    ~qsScopedLock();
    qsScopedLock(const qsScopedLock&) = delete;
    qsScopedLock& operator=(const qsScopedLock&) = delete;

    bool exclusive() const { return exclusive_ != 0; }
    bool held() const { return held_; }
    // Leaves the queue before the scope ends (the destructor then does nothing).
    void release();

private:
    unsigned char exclusive_;
    onomix::questor::qsLockQueue& queue_;
    bool held_;
    bool queued_;
};

#endif
