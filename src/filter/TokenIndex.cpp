#include "filter/TokenIndex.h"

#include <cstring>

#include "filter/TokenSequence.h"

namespace onomix {
namespace sievra {

TokenIndex::~TokenIndex() { release(); }

void TokenIndex::release() {
    delete[] stringData_;
    delete[] strings_;
    stringData_ = nullptr;
    strings_ = nullptr;
    count_ = 0;
    ids_.clear();
    hashed_ = false;
}

void TokenIndex::initializeFromSet(const std::set<std::string>& tokens) {
    release();
    if (tokens.empty()) return;
    std::size_t bytes = 0;
    for (const std::string& t : tokens) bytes += t.size() + 1;
    char* data = new char[bytes];
    const char** strings;
    try {
        strings = new const char*[tokens.size()];
    } catch (...) {
        delete[] data;
        throw;
    }
    char* p = data;
    std::size_t k = 0;
    for (const std::string& t : tokens) {
        std::memcpy(p, t.c_str(), t.size() + 1);
        strings[k++] = p;
        p += t.size() + 1;
    }
    stringData_ = data;
    strings_ = strings;
    count_ = static_cast<std::int64_t>(tokens.size());
    // The set orders bytes as unsigned values, the search as signed ones:
    // the two agree unless a text holds a byte above 127 (a letter with a
    // mark). Where they agree, the search finds a text exactly when the
    // index holds it, and so does the table.
    hashed_ = true;
    for (std::int64_t k = 1; k < count_ && hashed_; ++k) hashed_ = stringLess(strings_[k - 1], strings_[k]);
    if (!hashed_) return;
    ids_.reserve(tokens.size());
    for (std::int64_t k = 0; k < count_; ++k) ids_.emplace(std::string_view(strings_[k]), static_cast<int>(k));
}

int TokenIndex::operator[](const char* text) const {
    if (hashed_) {
        const auto found = ids_.find(std::string_view(text));
        return found == ids_.end() ? -1 : found->second;
    }
    std::int64_t lo = 0;
    std::int64_t hi = count_;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (stringLess(strings_[mid], text)) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo < count_ && stringsEqual(strings_[lo], text)) return static_cast<int>(lo);
    return -1;
}

void TokenIndex::writeToOstream(std::ostream& out) const {
    out << "Token index:" << std::endl;
    for (std::int64_t k = 0; k < count_; ++k) out << "  " << strings_[k] << std::endl;
}

}  // namespace sievra
}  // namespace onomix
