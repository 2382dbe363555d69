#ifndef ONOMIX_ENGINE_BUFSTRING_H
#define ONOMIX_ENGINE_BUFSTRING_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runtime/export.h"

namespace onomix {
namespace questor {

// A byte range [begin, end). As a lookup argument it is a view into bytes the
// caller owns (a token inside a packed name), so a lookup copies nothing; as
// the key of a reference table it owns a private copy of its bytes.
// Ordering is byte-wise on unsigned bytes, a proper prefix first.
class ONOMIX_API BufString {
public:
    BufString() : beg_(nullptr), end_(nullptr), owns_(false) {}
    // View over caller-owned bytes.
    BufString(const char* beg, const char* end) : beg_(beg), end_(end), owns_(false) {}
    // View over a string's bytes up to its first NUL (texts hold none by
    // convention, but a NUL must not reach the comparison).
    explicit BufString(const std::string& s) : beg_(s.data()), end_(s.data() + prefixLength(s)), owns_(false) {}

    // Key that owns a copy of the bytes.
    static BufString copyOf(const char* beg, const char* end) {
        BufString b;
        b.assignCopy(beg, static_cast<size_t>(end - beg));
        return b;
    }
    static BufString copyOf(const std::string& s) { return copyOf(s.data(), s.data() + prefixLength(s)); }

    BufString(const BufString& o) : beg_(o.beg_), end_(o.end_), owns_(false) {
        if (o.owns_) assignCopy(o.beg_, o.size());
    }
    BufString(BufString&& o) noexcept : beg_(o.beg_), end_(o.end_), owns_(o.owns_) {
        o.beg_ = o.end_ = nullptr;
        o.owns_ = false;
    }
    BufString& operator=(const BufString& o) {
        if (this == &o) return *this;
        BufString tmp(o);
        swap(tmp);
        return *this;
    }
    BufString& operator=(BufString&& o) noexcept {
        if (this == &o) return *this;
        release();
        beg_ = o.beg_;
        end_ = o.end_;
        owns_ = o.owns_;
        o.beg_ = o.end_ = nullptr;
        o.owns_ = false;
        return *this;
    }
    ~BufString() { release(); }

    const char* begin() const { return beg_; }
    const char* end() const { return end_; }
    size_t size() const { return static_cast<size_t>(end_ - beg_); }
    bool empty() const { return beg_ == end_; }
    bool owns() const { return owns_; }
    std::string str() const { return empty() ? std::string() : std::string(beg_, size()); }

    int compare(const BufString& o) const {
        size_t a = size(), b = o.size();
        size_t n = a < b ? a : b;
        int c = n ? std::memcmp(beg_, o.beg_, n) : 0;  // memcmp compares as unsigned char
        if (c != 0) return c;
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    bool operator<(const BufString& o) const { return compare(o) < 0; }
    bool operator==(const BufString& o) const { return size() == o.size() && compare(o) == 0; }
    bool operator!=(const BufString& o) const { return !(*this == o); }

    void swap(BufString& o) noexcept {
        std::swap(beg_, o.beg_);
        std::swap(end_, o.end_);
        std::swap(owns_, o.owns_);
    }

    static size_t prefixLength(const std::string& s) {
        const void* nul = s.empty() ? nullptr : std::memchr(s.data(), 0, s.size());
        return nul ? static_cast<size_t>(static_cast<const char*>(nul) - s.data()) : s.size();
    }

private:
    void assignCopy(const char* beg, size_t n) {
        release();
        char* p = new char[n ? n : 1];
        if (n) std::memcpy(p, beg, n);
        beg_ = p;
        end_ = p + n;
        owns_ = true;
    }
    void release() {
        if (owns_) delete[] beg_;
        beg_ = end_ = nullptr;
        owns_ = false;
    }

    const char* beg_;
    const char* end_;
    bool owns_;
};

// Hash of the bytes (FNV-1a), for hashed tables keyed by BufString; equal
// ranges hash alike whether they own their bytes or not.
struct BufStringHash {
    size_t operator()(const BufString& b) const {
        std::uint64_t h = 14695981039346656037ULL;
        for (const char* p = b.begin(); p != b.end(); ++p) {
            h ^= static_cast<unsigned char>(*p);
            h *= 1099511628211ULL;
        }
        return static_cast<size_t>(h);
    }
};

// The entries of a hashed table in key order (for dumps that list them in
// a stable order).
template <typename Table>
std::vector<const typename Table::value_type*> inKeyOrder(const Table& table) {
    std::vector<const typename Table::value_type*> entries;
    entries.reserve(table.size());
    for (const auto& e : table) entries.push_back(&e);
    std::sort(
        entries.begin(), entries.end(),
        [](const typename Table::value_type* a, const typename Table::value_type* b) { return a->first < b->first; });
    return entries;
}

}  // namespace questor
}  // namespace onomix

#endif
