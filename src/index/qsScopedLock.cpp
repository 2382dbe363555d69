#include "index/qsScopedLock.h"

#include <unistd.h>

#include <algorithm>

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

qsLockQueue::qsLockQueue() {
    if (pthread_mutex_init(&mutex_, nullptr) != 0) ThreadingError();
}

qsLockQueue::~qsLockQueue() { pthread_mutex_destroy(&mutex_); }

void qsLockQueue::lock() {
    if (pthread_mutex_lock(&mutex_) != 0) ThreadingError();
}

void qsLockQueue::unlock() {
    if (pthread_mutex_unlock(&mutex_) != 0) ThreadingError();
}

size_t qsLockQueue::size() {
    lock();
    size_t n = queue_.size();
    unlock();
    return n;
}

}  // namespace questor
}  // namespace onomix

namespace {

const useconds_t POLL_MICROSECONDS = 1000;

// Whether the entry may start: a writer when it is first in the queue, a
// reader when no writer stands before it.
bool mayStart(const std::vector<qsScopedLock*>& queue, const qsScopedLock* self) {
    if (self->exclusive()) return !queue.empty() && queue.front() == self;
    for (const qsScopedLock* e : queue) {
        if (e == self) return true;
        if (e->exclusive()) return false;
    }
    return false;
}

}  // namespace

qsScopedLock::qsScopedLock(onomix::questor::qsLockQueue& queue, bool exclusive)
    : exclusive_(exclusive ? 1 : 0), queue_(queue), held_(false), queued_(false) {
    queue_.lock();
    try {
        queue_.queue_.push_back(this);
    } catch (...) {
        queue_.unlock();
        throw;
    }
    queued_ = true;
    while (!mayStart(queue_.queue_, this)) {
        queue_.unlock();
        usleep(POLL_MICROSECONDS);
        try {
            queue_.lock();
        } catch (...) {
            // The destructor does not run for a constructor that throws, so
            // the entry has to leave the queue here or it would block every
            // later operation.
            if (pthread_mutex_lock(&queue_.mutex_) == 0) {
                auto& q = queue_.queue_;
                q.erase(std::remove(q.begin(), q.end(), this), q.end());
                pthread_mutex_unlock(&queue_.mutex_);
            }
            queued_ = false;
            throw;
        }
    }
    queue_.unlock();
    held_ = true;
}

void qsScopedLock::release() {
    if (!queued_) return;
    queue_.lock();
    auto& q = queue_.queue_;
    auto it = std::find(q.begin(), q.end(), this);
    if (it != q.end()) q.erase(it);
    queued_ = false;
    queue_.unlock();
    held_ = false;
}

qsScopedLock::~qsScopedLock() {
    try {
        release();
    } catch (...) {
        // A destructor must not throw; the mutex failed, nothing can be done.
    }
}
