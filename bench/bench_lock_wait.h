#ifndef ONOMIX_BENCH_BENCH_LOCK_WAIT_H
#define ONOMIX_BENCH_BENCH_LOCK_WAIT_H

// How long threads wait for mutexes, counted in a benchmark program built
// with -DONOMIX_BENCH_LOCKWAIT=ON: the program then defines
// pthread_mutex_lock itself, so every lock of the library, of ICU and of the
// C++ runtime goes through it. A lock taken at once costs one trylock more;
// a lock that has to wait is timed, and the first wait on each mutex keeps
// the call stack that waited, to tell the mutexes apart in the report.
//
//   lockwait::reset();   // before the part to measure
//   ...
//   lockwait::report(std::cerr, 8);  // the 8 mutexes waited for longest
//   lockwait::totalSeconds();
//
// Without the option the functions do nothing and report says so.

#include <ostream>

#ifdef ONOMIX_BENCH_LOCKWAIT

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace lockwait {

const size_t Slots = 8192;
const int Frames = 12;

struct Slot {
    std::atomic<const void*> mutex{nullptr};
    std::atomic<uint64_t> waits{0};
    std::atomic<uint64_t> nanoseconds{0};
    std::atomic<bool> stackTaken{false};
    void* stack[Frames];
    int depth = 0;
};

inline Slot* slots() {
    static Slot table[Slots];
    return table;
}

inline std::atomic<bool>& enabled() {
    static std::atomic<bool> on{false};
    return on;
}

inline Slot* slotOf(const void* m) {
    size_t h = (reinterpret_cast<uintptr_t>(m) >> 4) * 0x9E3779B97F4A7C15ULL;
    for (size_t probe = 0; probe < Slots; ++probe) {
        Slot& s = slots()[(h + probe) % Slots];
        const void* current = s.mutex.load(std::memory_order_acquire);
        if (current == m) return &s;
        if (current == nullptr) {
            const void* expected = nullptr;
            if (s.mutex.compare_exchange_strong(expected, m)) return &s;
            if (expected == m) return &s;
        }
    }
    return nullptr;
}

inline void record(const void* m, uint64_t ns) {
    Slot* s = slotOf(m);
    if (!s) return;
    s->waits.fetch_add(1, std::memory_order_relaxed);
    s->nanoseconds.fetch_add(ns, std::memory_order_relaxed);
    bool expected = false;
    if (s->stackTaken.compare_exchange_strong(expected, true)) s->depth = backtrace(s->stack, Frames);
}

inline void reset() {
    for (size_t i = 0; i < Slots; ++i) {
        slots()[i].waits = 0;
        slots()[i].nanoseconds = 0;
    }
    enabled() = true;
}

inline double totalSeconds() {
    uint64_t ns = 0;
    for (size_t i = 0; i < Slots; ++i) ns += slots()[i].nanoseconds.load();
    return double(ns) / 1e9;
}

// A frame as "function+offset" with the function's name demangled.
inline std::string frameText(void* address) {
    char** symbols = backtrace_symbols(&address, 1);
    std::string text = symbols ? symbols[0] : "?";
    std::free(symbols);
    const size_t open = text.find('('), plus = text.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    const std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    if (status == 0 && plain) {
        std::string name(plain);
        if (name.size() > 110) name = name.substr(0, 110) + "...";
        text = name;
    }
    std::free(plain);
    return text;
}

inline void report(std::ostream& out, size_t top) {
    std::vector<Slot*> used;
    for (size_t i = 0; i < Slots; ++i)
        if (slots()[i].waits.load() > 0) used.push_back(&slots()[i]);
    std::sort(used.begin(), used.end(),
              [](const Slot* a, const Slot* b) { return a->nanoseconds.load() > b->nanoseconds.load(); });
    out << "lock waits: " << totalSeconds() << " thread-seconds in all, " << used.size() << " mutexes\n";
    for (size_t i = 0; i < used.size() && i < top; ++i) {
        const Slot& s = *used[i];
        out << "  " << double(s.nanoseconds.load()) / 1e9 << " s in " << s.waits.load() << " waits, mutex "
            << s.mutex.load() << ", first waited for from:\n";
        // Frames 0 and 1 are record() and the wrapper.
        for (int f = 2; f < s.depth && f < 9; ++f) out << "      " << frameText(s.stack[f]) << "\n";
    }
}

}  // namespace lockwait

extern "C" int pthread_mutex_lock(pthread_mutex_t* m) {
    typedef int (*Lock)(pthread_mutex_t*);
    static Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (pthread_mutex_trylock(m) == 0) return 0;
    if (!lockwait::enabled().load(std::memory_order_relaxed)) return real(m);
    const auto t0 = std::chrono::steady_clock::now();
    const int rc = real(m);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0);
    lockwait::record(m, static_cast<uint64_t>(ns.count()));
    return rc;
}

#else

namespace lockwait {
inline void reset() {}
inline double totalSeconds() { return 0; }
inline void report(std::ostream& out, size_t) {
    out << "lock waits: not counted (build with -DONOMIX_BENCH_LOCKWAIT=ON)\n";
}
}  // namespace lockwait

#endif

#endif
