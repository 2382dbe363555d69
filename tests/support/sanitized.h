#ifndef ONOMIX_TESTS_SUPPORT_SANITIZED_H
#define ONOMIX_TESTS_SUPPORT_SANITIZED_H

// Whether this build runs under AddressSanitizer or ThreadSanitizer: there
// the long tables and random runs take a smaller share, so that a CI run
// stays short.

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

}  // namespace testsupport

#endif
