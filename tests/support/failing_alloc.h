#ifndef ONOMIX_TESTS_SUPPORT_FAILING_ALLOC_H
#define ONOMIX_TESTS_SUPPORT_FAILING_ALLOC_H

// Makes an allocation through the global operator new fail on purpose, so
// that tests can check what code does when memory runs out halfway (frees
// what it owns, keeps its state). ICU objects allocate through ICU's own
// allocator and are not affected.
//
// The header replaces the program's global allocation functions: include it
// in exactly one source file of a test program. Nothing fails unless a test
// arms it, and only on the thread that armed it.

#include <cstdlib>
#include <new>

// GCC sees operator delete call free() on what operator new returned and
// warns; here that pairing is the point.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace failalloc {

// Allocations left before one fails; negative: none fails.
inline thread_local long countdown = -1;

// Lets `after` allocations of this thread succeed and makes the next one
// throw std::bad_alloc (once); disarmed again when it goes out of scope.
class FailAfter {
public:
    explicit FailAfter(long after) { countdown = after; }
    ~FailAfter() { countdown = -1; }
    FailAfter(const FailAfter&) = delete;
    FailAfter& operator=(const FailAfter&) = delete;
    // Whether the armed failure has happened.
    static bool fired() { return countdown == -2; }
};

inline void* allocate(std::size_t n) {
    if (countdown == 0) {
        countdown = -2;
        return nullptr;
    }
    if (countdown > 0) --countdown;
    return std::malloc(n ? n : 1);
}

}  // namespace failalloc

void* operator new(std::size_t n) {
    void* p = failalloc::allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) {
    void* p = failalloc::allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return failalloc::allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return failalloc::allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif
