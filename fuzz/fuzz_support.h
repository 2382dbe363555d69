#ifndef ONOMIX_FUZZ_FUZZ_SUPPORT_H
#define ONOMIX_FUZZ_FUZZ_SUPPORT_H

// Shared pieces of the libFuzzer harnesses.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A file in memory whose path the readers of the library can open: each
// input is written to it whole, so readers see exactly the fuzzer's bytes.
class MemFile {
public:
    explicit MemFile(const char* name) : fd_(memfd_create(name, 0)) {
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~MemFile() { close(fd_); }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;

    const std::string& write(const uint8_t* data, size_t size) {
        if (ftruncate(fd_, 0) != 0) std::abort();
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
        return path_;
    }
    const std::string& write(const std::string& bytes) {
        return write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

// Takes the input apart: single bytes and length-prefixed texts, zeros and
// empty texts once the input runs out.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    std::string text(size_t max = 255) {
        size_t n = byte();
        if (n > max) n = max;
        if (n > static_cast<size_t>(end_ - p_)) n = static_cast<size_t>(end_ - p_);
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }
    std::string rest() {
        std::string s(reinterpret_cast<const char*>(p_), static_cast<size_t>(end_ - p_));
        p_ = end_;
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// A broken promise of the code under test: libFuzzer reports the abort with
// the input that caused it.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "FUZZ_CHECK failed: %s at %s:%d\n", #cond, __FILE__, __LINE__);                            \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

// The same for a caught error whose kind the harness expects; prints its text.
#define FUZZ_CHECK_ERROR(cond, error)                                                                                  \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "FUZZ_CHECK failed: %s for \"%s\" at %s:%d\n", #cond, (error).what(), __FILE__, __LINE__); \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

}  // namespace fuzz

#endif
