#ifndef ONOMIX_PARSER_NODESTROY_H
#define ONOMIX_PARSER_NODESTROY_H

#include <new>
#include <utility>

namespace onomix {
namespace parser {

// Holds a process-wide object that is built during static initialisation and
// never destroyed: threads that still parse while the process exits keep
// reading it. Give the holder an early init_priority so that no other static
// object of the library can reach it unbuilt.
template <typename T>
union NoDestroy {
    template <typename... Args>
    explicit NoDestroy(Args&&... args) : value(std::forward<Args>(args)...) {}
    ~NoDestroy() {}
    T value;
};

}  // namespace parser
}  // namespace onomix

#endif
