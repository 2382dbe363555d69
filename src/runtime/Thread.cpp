#include "runtime/Thread.h"

#include <exception>
#include <memory>
#include <utility>

namespace onomix {

Mutex::Mutex() : owner_(std::thread::id()), depth_(0) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) ThreadingError();
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) != 0) {
        pthread_mutexattr_destroy(&attr);
        ThreadingError();
    }
    int rc = pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) ThreadingError();
}

Mutex::~Mutex() {
    // A mutex still held by the destroying thread is released first, every
    // level of it, so that it is never destroyed locked. One nobody holds is
    // not unlocked: that unlock would fail, and thread checkers report it.
    if (heldByThisThread()) {
        const int levels = depth_;
        depth_ = 0;
        owner_.store(std::thread::id(), std::memory_order_relaxed);
        for (int i = 0; i < levels; ++i) pthread_mutex_unlock(&mutex_);
    }
    pthread_mutex_destroy(&mutex_);
}

bool Mutex::heldByThisThread() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

void Mutex::lock() {
    if (pthread_mutex_lock(&mutex_) != 0) ThreadingError();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

void Mutex::unlock() {
    // Only the holder's unlock changes the count; anyone else's fails in
    // pthread_mutex_unlock as before.
    if (heldByThisThread() && --depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex_);
}

Condition::Condition() {
    if (pthread_cond_init(&cond_, nullptr) != 0) ThreadingError();
}

Condition::~Condition() { pthread_cond_destroy(&cond_); }

void Condition::wait(Mutex& m) {
    // The wait hands the mutex to other threads and takes it back: the
    // holder's record follows.
    const bool held = m.heldByThisThread();
    const int depth = held ? m.depth_ : 0;
    if (held) {
        m.depth_ = 0;
        m.owner_.store(std::thread::id(), std::memory_order_relaxed);
    }
    const int rc = pthread_cond_wait(&cond_, m.native());
    if (held) {
        m.depth_ = depth;
        m.owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    if (rc != 0) ThreadingError();
}

void Condition::signal() {
    if (pthread_cond_signal(&cond_) != 0) ThreadingError();
}

void Condition::broadcast() {
    if (pthread_cond_broadcast(&cond_) != 0) ThreadingError();
}

Runnable::~Runnable() = default;

Thread::ThreadController::ThreadController(Callback cb, void* u) : callback(cb), user(u), started(false), thread() {}

Thread::ThreadController::~ThreadController() = default;

void* Thread::ThreadController::thunk(void* controller) {
    auto* c = static_cast<ThreadController*>(controller);
    long rc = c->callback(c->user);
    return reinterpret_cast<void*>(rc);
}

int Thread::ThreadController::runner(void* runnable) { return static_cast<Runnable*>(runnable)->run(); }

Thread::Thread(Callback cb, void* user) : controller_(new ThreadController(cb, user)) {
    controller_->started =
        pthread_create(&controller_->thread, nullptr, &ThreadController::thunk, controller_.get()) == 0;
}

Thread::Thread(Thread& other) noexcept : controller_(std::move(other.controller_)) {}

Thread::Thread(Thread&& other) noexcept : controller_(std::move(other.controller_)) {}

Thread& Thread::operator=(Thread& other) noexcept {
    if (this != &other) controller_ = std::move(other.controller_);
    return *this;
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) controller_ = std::move(other.controller_);
    return *this;
}

Thread::~Thread() = default;

bool Thread::join() {
    if (!started()) return false;
    pthread_join(controller_->thread, nullptr);
    controller_->started = false;
    return true;
}

namespace {
// Runs one runnable of a group on its own thread and keeps what it threw, so
// that the failure reaches the group's caller instead of ending the process.
struct GroupSlot {
    Runnable* runnable;
    std::exception_ptr error;

    static int entry(void* p) {
        auto* slot = static_cast<GroupSlot*>(p);
        try {
            return slot->runnable->run();
        } catch (...) {
            slot->error = std::current_exception();
            return -1;
        }
    }
};
}  // namespace

RunnableGroup::RunnableGroup(size_t reserve) { runnables_.reserve(reserve); }

RunnableGroup::~RunnableGroup() = default;

void RunnableGroup::append(Runnable* r) {
    // Owned before the vector may grow, so a failed growth frees it.
    std::unique_ptr<Runnable> owned(r);
    runnables_.push_back(std::move(owned));
}

void RunnableGroup::run() {
    if (runnables_.empty()) return;
    if (runnables_.size() == 1) {
        runnables_[0]->run();
        return;
    }
    std::vector<GroupSlot> slots(runnables_.size());
    std::vector<std::unique_ptr<Thread>> threads;
    threads.reserve(runnables_.size());
    bool createFailed = false;
    for (size_t i = 0; i < runnables_.size() && !createFailed; ++i) {
        slots[i].runnable = runnables_[i].get();
        threads.emplace_back(new Thread(&GroupSlot::entry, &slots[i]));
        if (!threads.back()->started()) createFailed = true;
    }
    for (auto& t : threads) t->join();
    if (createFailed) ThreadingError();
    for (const GroupSlot& s : slots) {
        if (s.error) std::rethrow_exception(s.error);
    }
}

}  // namespace onomix
