/*
 * Checks the queue-ordered reader/writer lock: readers that arrive together hold it at once, a
 * writer waits for the readers queued before it, and anyone queued after a writer waits for it,
 * with writers served one at a time in arrival order. Each test fixes the arrival order by waiting
 * for the queue's size, which counts holders as well as waiters, before it starts the next thread.
 * Start and end events go into a journal whose positions give their order. A scoped lock leaves
 * the queue when it is destroyed, also by an exception, or when it is released early.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "index/qsScopedLock.h"

using onomix::questor::qsLockQueue;

namespace {

// Records the order in which operations start and end their work.
struct Journal {
    std::mutex m;
    std::vector<std::string> events;
    void add(const std::string& e) {
        std::lock_guard<std::mutex> g(m);
        events.push_back(e);
    }
    // Returns the position of the first event equal to e, or -1 while it has not happened;
    // comparing two positions tells which came first.
    int indexOf(const std::string& e) {
        std::lock_guard<std::mutex> g(m);
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return static_cast<int>(i);
        return -1;
    }
};

// Spins until n locks are held or queued, so the caller knows every earlier thread has taken its
// place.
void waitForQueue(qsLockQueue& q, size_t n) {
    while (q.size() < n) usleep(200);
}

}  // namespace

TEST(qsScopedLock, WriterWaitsForEarlierReadersAndLaterReaderWaitsForWriter) {
    qsLockQueue q;
    Journal j;
    std::atomic<bool> releaseReaders{false};
    std::thread r1([&] {
        qsScopedLock l(q, false);
        j.add("r1 start");
        while (!releaseReaders) usleep(200);
        j.add("r1 end");
    });
    std::thread r2([&] {
        waitForQueue(q, 1);
        qsScopedLock l(q, false);
        j.add("r2 start");
        while (!releaseReaders) usleep(200);
        j.add("r2 end");
    });
    while (j.indexOf("r1 start") < 0 || j.indexOf("r2 start") < 0) usleep(200);  // two searches work together
    std::thread w([&] {
        qsScopedLock l(q, true);
        j.add("w start");
        usleep(5000);
        j.add("w end");
    });
    // Two readers plus the writer make three, so the writer is queued before r3 is created and r3
    // arrives behind it.
    waitForQueue(q, 3);
    std::thread r3([&] {
        qsScopedLock l(q, false);
        j.add("r3 start");
    });
    waitForQueue(q, 4);
    usleep(5000);
    EXPECT_EQ(-1, j.indexOf("w start"));
    EXPECT_EQ(-1, j.indexOf("r3 start"));  // waits for the writer queued ahead of it
    releaseReaders = true;
    r1.join();
    r2.join();
    w.join();
    r3.join();
    EXPECT_LT(j.indexOf("r1 end"), j.indexOf("w start"));
    EXPECT_LT(j.indexOf("r2 end"), j.indexOf("w start"));
    EXPECT_LT(j.indexOf("w end"), j.indexOf("r3 start"));
    EXPECT_EQ(0u, q.size());
}

TEST(qsScopedLock, WritersAreServedInArrivalOrder) {
    qsLockQueue q;
    Journal j;
    std::vector<std::thread> writers;
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    auto blocker = std::make_unique<qsScopedLock>(q, true);  // keeps the writers queued until all arrived
    for (int i = 0; i < 4; ++i) {
        writers.emplace_back([&, i] {
            qsScopedLock l(q, true);
            int now = ++inside;
            if (now > maxInside) maxInside = now;
            j.add("w" + std::to_string(i));
            usleep(2000);
            --inside;
        });
        // Writer i is queued once the blocker and i + 1 writers are (3 for i = 1), so writer i + 1
        // is created only after writer i has arrived.
        waitForQueue(q, static_cast<size_t>(i + 2));
    }
    blocker.reset();
    for (auto& t : writers) t.join();
    EXPECT_EQ(1, maxInside.load());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(i, j.indexOf("w" + std::to_string(i)));
}

TEST(qsScopedLock, ExceptionLeavesTheQueueEmpty) {
    qsLockQueue q;
    try {
        qsScopedLock l(q, false);
        EXPECT_TRUE(l.held());
        EXPECT_EQ(1u, q.size());
        throw std::runtime_error("field list failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(0u, q.size());
    qsScopedLock w(q, true);  // a later writer proceeds at once
    EXPECT_TRUE(w.held());
    w.release();
    EXPECT_FALSE(w.held());
    EXPECT_EQ(0u, q.size());
}
