#ifndef ONOMIX_FILTER_TOKENINDEX_H
#define ONOMIX_FILTER_TOKENINDEX_H

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/export.h"

namespace onomix {
namespace sievra {

// Every distinct literal token of the rules, sorted; a token's id is its
// position. Names get their tokens' ids while they are tokenised, so phrase
// tables compare integers instead of texts.
class ONOMIX_API TokenIndex {
public:
    TokenIndex() {}
    ~TokenIndex();
    TokenIndex(const TokenIndex&) = delete;
    TokenIndex& operator=(const TokenIndex&) = delete;

    // Replaces the content by the set's texts, in the set's (byte) order.
    void initializeFromSet(const std::set<std::string>& tokens);

    // Id of the text, -1 when the index does not hold it.
    int operator[](const char* text) const;
    // Text of an id of this index; not range-checked.
    const char* operator[](int id) const { return strings_[id]; }

    std::int64_t size() const { return count_; }
    void writeToOstream(std::ostream& out) const;

private:
    void release();

    char* stringData_ = nullptr;
    std::int64_t count_ = 0;
    const char** strings_ = nullptr;
    // The ids by text.
    std::unordered_map<std::string_view, int> ids_;
};

}  // namespace sievra
}  // namespace onomix

#endif
