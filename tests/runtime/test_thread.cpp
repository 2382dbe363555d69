#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "runtime/Thread.h"
#include "support/failing_alloc.h"

using namespace onomix;

namespace {

struct Recorder : Runnable {
    pthread_t* ranOn;
    std::atomic<int>* finished;
    int delayMs;
    bool fail;
    int* destroyed;
    Recorder(pthread_t* t, std::atomic<int>* f, int delay, bool failing = false, int* d = nullptr)
        : ranOn(t), finished(f), delayMs(delay), fail(failing), destroyed(d) {}
    ~Recorder() override {
        if (destroyed) ++*destroyed;
    }
    int run() override {
        *ranOn = pthread_self();
        usleep(delayMs * 1000);
        ++*finished;
        if (fail) throw Exception(2, 'N', 9, "bad list file");
        return 0;
    }
};

}  // namespace

TEST(RunnableGroup, EmptyAndSingle) {
    RunnableGroup empty;
    EXPECT_NO_THROW(empty.run());

    pthread_t t{};
    std::atomic<int> finished{0};
    RunnableGroup one(1);
    one.append(new Recorder(&t, &finished, 0, true));
    EXPECT_THROW(one.run(), Exception);
    EXPECT_TRUE(pthread_equal(t, pthread_self()));
    EXPECT_EQ(1, finished.load());
}

TEST(RunnableGroup, TwoRunOnOwnThreadsAndAreJoined) {
    pthread_t a{}, b{};
    std::atomic<int> finished{0};
    RunnableGroup group(2);
    group.append(new Recorder(&a, &finished, 30));
    group.append(new Recorder(&b, &finished, 10));
    group.run();
    EXPECT_EQ(2, finished.load());
    EXPECT_FALSE(pthread_equal(a, pthread_self()));
    EXPECT_FALSE(pthread_equal(b, pthread_self()));
    EXPECT_FALSE(pthread_equal(a, b));
}

TEST(RunnableGroup, ExceptionInThreadReachesCallerAfterAllJoined) {
    pthread_t a{}, b{};
    std::atomic<int> finished{0};
    RunnableGroup group(2);
    group.append(new Recorder(&a, &finished, 0, true));
    group.append(new Recorder(&b, &finished, 40));
    try {
        group.run();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ("QLMN009E bad list file", e.what());
    }
    EXPECT_EQ(2, finished.load());
}

TEST(RunnableGroup, DeletesRunnablesEvenWhenNotRun) {
    int destroyed = 0;
    pthread_t t{};
    std::atomic<int> finished{0};
    {
        RunnableGroup group(2);
        group.append(new Recorder(&t, &finished, 0, false, &destroyed));
        group.append(new Recorder(&t, &finished, 0, false, &destroyed));
    }
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(0, finished.load());
}

TEST(RunnableGroup, AppendFreesTheRunnableWhenTheGroupCannotGrow) {
    int destroyed = 0;
    pthread_t t{};
    std::atomic<int> finished{0};
    RunnableGroup group;
    Recorder* r = new Recorder(&t, &finished, 0, false, &destroyed);
    bool threw = false;
    {
        failalloc::FailAfter fail(0);  // the group's first growth
        try {
            group.append(r);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        EXPECT_TRUE(failalloc::FailAfter::fired());
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(0u, group.size());
    EXPECT_EQ(1, destroyed) << "the group took the runnable and must free it";
}

TEST(Mutex, RecursiveAndExclusive) {
    Mutex m;
    m.lock();
    m.lock();  // recursive: must not deadlock
    std::atomic<bool> acquired{false};
    struct Arg {
        Mutex* m;
        std::atomic<bool>* acquired;
    } arg{&m, &acquired};
    Thread other(
        [](void* p) -> int {
            auto* a = static_cast<Arg*>(p);
            a->m->lock();
            *a->acquired = true;
            a->m->unlock();
            return 0;
        },
        &arg);
    ASSERT_TRUE(other.started());
    usleep(30000);
    EXPECT_FALSE(acquired.load());
    m.unlock();
    usleep(30000);
    EXPECT_FALSE(acquired.load());  // one level still held
    m.unlock();
    other.join();
    EXPECT_TRUE(acquired.load());
}

namespace {

// A Mutex in storage of the test's own, so that its POSIX mutex can still be
// looked at once the destructor has run.
struct MutexStorage {
    alignas(Mutex) unsigned char bytes[sizeof(Mutex)];
    Mutex* make() { return new (bytes) Mutex; }
};

// glibc's lock word: zero while no thread holds the mutex.
int lockWord(const pthread_mutex_t* m) { return m->__data.__lock; }

}  // namespace

// The destructor releases every level the destroying thread holds, and
// unlocks nothing when that thread holds none (ThreadSanitizer, which runs
// this test, reports any unlock of a mutex nobody holds).
TEST(Mutex, DestroyingReleasesWhatTheDestroyingThreadHolds) {
    for (int levels : {0, 1, 2, 3}) {
        MutexStorage storage;
        Mutex* m = storage.make();
        const pthread_mutex_t* raw = m->native();
        for (int i = 0; i < levels; ++i) m->lock();
        if (levels > 1) m->unlock();  // the count follows unlocks too
        m->~Mutex();
        EXPECT_EQ(0, lockWord(raw)) << levels << " levels";
    }
    // Locked and unlocked again before: nothing left to release.
    MutexStorage storage;
    Mutex* m = storage.make();
    m->lock();
    m->lock();
    m->unlock();
    m->unlock();
    m->~Mutex();
}

// A condition wait lends the mutex to other threads; the waiter holds it
// again afterwards: destroying it then releases it, and after the waiter's
// own unlock there is nothing left to release.
TEST(Mutex, HolderIsTrackedAcrossConditionWaits) {
    for (bool unlockFirst : {false, true}) {
        MutexStorage storage;
        Mutex* m = storage.make();
        const pthread_mutex_t* raw = m->native();
        Condition ready;
        struct Arg {
            Mutex* m;
            Condition* ready;
            bool signalled;
        } arg{m, &ready, false};
        m->lock();
        Thread other(
            [](void* p) -> int {
                auto* a = static_cast<Arg*>(p);
                MutexGuard g(*a->m);
                a->signalled = true;
                a->ready->signal();
                return 0;
            },
            &arg);
        ASSERT_TRUE(other.started());
        while (!arg.signalled) ready.wait(*m);
        other.join();
        if (unlockFirst) m->unlock();
        m->~Mutex();
        EXPECT_EQ(0, lockWord(raw)) << unlockFirst;
    }
}

TEST(SafeQueue, BlocksUntilPutAndKeepsOrder) {
    SafeQueue<int> q;
    EXPECT_TRUE(q.isEmpty());
    struct Arg {
        SafeQueue<int>* q;
        int got[2];
    } arg{&q, {0, 0}};
    Thread consumer(
        [](void* p) -> int {
            auto* a = static_cast<Arg*>(p);
            a->got[0] = a->q->take();
            a->got[1] = a->q->take();
            return 0;
        },
        &arg);
    usleep(20000);
    q.put(7);
    q.put(9);
    consumer.join();
    EXPECT_EQ(7, arg.got[0]);
    EXPECT_EQ(9, arg.got[1]);
    EXPECT_TRUE(q.isEmpty());
}

// tryTake hands out what take would, in the same order, and on an empty
// queue returns at once, leaving the caller's item alone.
TEST(SafeQueue, TryTakeNeverWaits) {
    SafeQueue<int> q;
    int item = -1;
    EXPECT_FALSE(q.tryTake(item));
    EXPECT_EQ(-1, item);
    q.put(7);
    q.put(9);
    EXPECT_TRUE(q.tryTake(item));
    EXPECT_EQ(7, item);
    EXPECT_TRUE(q.tryTake(item));
    EXPECT_EQ(9, item);
    EXPECT_FALSE(q.tryTake(item));
    EXPECT_EQ(9, item);
    EXPECT_TRUE(q.isEmpty());
}

TEST(Thread, CopyMovesOwnership) {
    std::atomic<int> ran{0};
    Thread a([](void* p) -> int { return ++*static_cast<std::atomic<int>*>(p); }, &ran);
    Thread b(a);
    EXPECT_FALSE(a.started());
    EXPECT_TRUE(b.started());
    EXPECT_TRUE(b.join());
    EXPECT_FALSE(a.join());
    EXPECT_EQ(1, ran.load());

    // Handles also move, so they can live in a vector.
    std::vector<Thread> handles;
    handles.push_back(Thread([](void* p) -> int { return ++*static_cast<std::atomic<int>*>(p); }, &ran));
    Thread moved(std::move(handles[0]));
    EXPECT_FALSE(handles[0].started());
    Thread assigned([](void*) -> int { return 0; }, nullptr);
    EXPECT_TRUE(assigned.join());
    assigned = std::move(moved);
    EXPECT_FALSE(moved.started());
    EXPECT_TRUE(assigned.join());
    EXPECT_EQ(2, ran.load());
}
