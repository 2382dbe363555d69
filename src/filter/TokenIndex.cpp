#include "filter/TokenIndex.h"

#include <cstring>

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
    // Looked up by hash, not by a search over the sorted texts: the set
    // orders bytes as unsigned values and the filter's string order reads
    // them as signed ones, so a search missed texts with a byte above 127.
    ids_.reserve(tokens.size());
    for (std::int64_t k = 0; k < count_; ++k) ids_.emplace(std::string_view(strings_[k]), static_cast<int>(k));
}

int TokenIndex::operator[](const char* text) const {
    const auto found = ids_.find(std::string_view(text));
    return found == ids_.end() ? -1 : found->second;
}

void TokenIndex::writeToOstream(std::ostream& out) const {
    out << "Token index:" << std::endl;
    for (std::int64_t k = 0; k < count_; ++k) out << "  " << strings_[k] << std::endl;
}

}  // namespace sievra
}  // namespace onomix
