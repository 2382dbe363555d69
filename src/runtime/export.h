#ifndef ONOMIX_RUNTIME_EXPORT_H
#define ONOMIX_RUNTIME_EXPORT_H

// The library is built with hidden visibility; classes and functions that
// callers of the shared object use (and every exception type thrown across
// it) are marked with ONOMIX_API so their symbols and type information stay
// visible.
#define ONOMIX_API __attribute__((visibility("default")))

#endif
