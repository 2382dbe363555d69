#ifndef ONOMIX_RUNTIME_THREAD_H
#define ONOMIX_RUNTIME_THREAD_H

#include <pthread.h>

#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/export.h"
#include "runtime/pxexcept.h"

namespace onomix {

// Recursive POSIX mutex: the holder may lock again and unlocks as often.
// Destroying a mutex that the destroying thread still holds releases it
// first; a mutex held by nobody (or by another thread) is left alone.
class ONOMIX_API Mutex {
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock();
    void unlock();
    pthread_mutex_t* native() { return &mutex_; }

private:
    friend class Condition;

    bool heldByThisThread() const;

    pthread_mutex_t mutex_;
    // The holder (no thread when free) and its number of levels, written
    // only by the holder while it holds the mutex. Other threads read the
    // holder to learn that it is not them, hence the atomic.
    std::atomic<std::thread::id> owner_;
    int depth_;
};

// Locks a mutex for the lifetime of the guard, also when an exception leaves.
class ONOMIX_API MutexGuard {
public:
    explicit MutexGuard(Mutex& m) : mutex_(m) { mutex_.lock(); }
    ~MutexGuard() { mutex_.unlock(); }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;

private:
    Mutex& mutex_;
};

class ONOMIX_API Condition {
public:
    Condition();
    virtual ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void wait(Mutex& m);
    void signal();
    void broadcast();

private:
    pthread_cond_t cond_;
};

class ONOMIX_API Runnable {
public:
    virtual ~Runnable();
    virtual int run() = 0;
};

// A started thread. Copying (from a non-const handle) moves ownership of the
// controller and empties the source, as moving does; neither the copy nor the
// destructor joins or detaches the thread.
class ONOMIX_API Thread {
public:
    typedef int (*Callback)(void*);

    class ThreadController {
    public:
        ThreadController(Callback cb, void* user);
        virtual ~ThreadController();

        static void* thunk(void* controller);
        static int runner(void* runnable);

        Callback callback;
        void* user;
        bool started;
        pthread_t thread;
    };

    Thread(Callback cb, void* user);
    Thread(Thread& other) noexcept;
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    ~Thread();

    bool started() const { return controller_ && controller_->started; }
    // Waits for the thread to end; false when it never started.
    bool join();

private:
    std::unique_ptr<ThreadController> controller_;
};

// Owns its runnables. One runnable runs on the calling thread; two or more
// run on a thread each and are joined. The first exception thrown inside any
// runnable reaches the caller of run() after every thread has ended, and a
// thread that cannot be created raises QLML001E.
class ONOMIX_API RunnableGroup {
public:
    explicit RunnableGroup(size_t reserve = 0);
    virtual ~RunnableGroup();
    RunnableGroup(const RunnableGroup&) = delete;
    RunnableGroup& operator=(const RunnableGroup&) = delete;

    // Takes ownership of r, also when appending fails.
    void append(Runnable* r);
    size_t size() const { return runnables_.size(); }
    void run();

private:
    std::vector<std::unique_ptr<Runnable>> runnables_;
};

// A few places where objects wait to be taken again, each taken and filled
// by one atomic exchange: callers on many threads pass objects along without
// a lock. Each thread starts at a place of its own, so that threads calling
// at once mostly meet different places; a place takes a cache line, so that
// neighbouring places do not slow each other down. The places own nothing:
// whoever empties the pool releases what it still holds.
template <typename T, size_t Places>
class AtomicPlaces {
public:
    AtomicPlaces() {
        for (Place& p : places_) p.object.store(nullptr, std::memory_order_relaxed);
    }
    AtomicPlaces(const AtomicPlaces&) = delete;
    AtomicPlaces& operator=(const AtomicPlaces&) = delete;

    // A waiting object, or null.
    T* take() {
        const size_t first = threadPlace();
        for (size_t i = 0; i < Places; ++i) {
            std::atomic<T*>& place = places_[(first + i) % Places].object;
            if (place.load(std::memory_order_relaxed) == nullptr) continue;
            if (T* kept = place.exchange(nullptr, std::memory_order_acq_rel)) return kept;
        }
        return nullptr;
    }

    // False when every place is full: the object stays the caller's.
    bool put(T* object) {
        const size_t first = threadPlace();
        for (size_t i = 0; i < Places; ++i) {
            T* empty = nullptr;
            if (places_[(first + i) % Places].object.compare_exchange_strong(empty, object,
                                                                              std::memory_order_acq_rel))
                return true;
        }
        return false;
    }

private:
    struct alignas(64) Place {
        std::atomic<T*> object;
    };

    static size_t threadPlace() {
        static std::atomic<size_t> threads(0);
        thread_local const size_t place = threads.fetch_add(1, std::memory_order_relaxed) % Places;
        return place;
    }

    Place places_[Places];
};

// Blocking first-in-first-out queue. Items are not deleted by the queue.
template <typename T>
class SafeQueue {
public:
    SafeQueue() {}
    ~SafeQueue() {}

    void put(T item) {
        MutexGuard g(mutex_);
        items_.push_back(item);
        cond_.signal();
    }

    T take() {
        MutexGuard g(mutex_);
        while (items_.empty()) cond_.wait(mutex_);
        T item = items_.front();
        items_.pop_front();
        return item;
    }

    // The first item, if there is one, without waiting for it.
    bool tryTake(T& item) {
        MutexGuard g(mutex_);
        if (items_.empty()) return false;
        item = items_.front();
        items_.pop_front();
        return true;
    }

    bool isEmpty() {
        MutexGuard g(mutex_);
        return items_.empty();
    }

    size_t size() {
        MutexGuard g(mutex_);
        return items_.size();
    }

private:
    std::deque<T> items_;
    Mutex mutex_;
    Condition cond_;
};

}  // namespace onomix

#endif
