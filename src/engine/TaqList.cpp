/*
 * Maps cleaned text to TaqInfo for one culture, and keeps a 2048-bit set of text shapes so that a
 * lookup can refuse most texts before hashing. add sets the shape bit of each new text, and remove
 * erases the entry but never clears a bit. The two lookups differ only in whether the stored
 * position must match.
 */
#include "engine/TaqList.h"

#include "engine/EngineErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

TaqList::TaqList(Culture culture) : culture_(culture) {
    if (!isValidCulture(culture)) throw Exception(CultureRefused, "", culture);
}

bool TaqList::add(const std::string& cleanedText, TokenType type, TokenPosition position) {
    BufString key(cleanedText);
    auto it = taqs_.find(key);
    if (it == taqs_.end()) {
        it = taqs_.emplace(BufString::copyOf(cleanedText), TaqInfo(key.str(), type, position)).first;
        const std::uint32_t bit = shapeBit(it->first);
        // bit >> 6 picks one of the 32 words and bit & 63 the bit inside it: bit 130 sets bit 2 of
        // word 2.
        shapes_[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    } else {
        it->second = TaqInfo(key.str(), type, position);
    }
    return true;
}

void TaqList::remove(const std::string& cleanedText) { taqs_.erase(BufString(cleanedText)); }

bool TaqList::findTaq(const BufString& text, TokenPosition& position, TokenType& type) const {
    auto it = taqs_.find(text);
    if (it == taqs_.end()) return false;
    const TaqInfo& info = it->second;
    // A stored PositionAny matches every asked position. The outputs are written only on success,
    // and position may come back as PositionAny.
    if (info.position != common::PositionAny && info.position != position) return false;
    position = info.position;
    type = info.type;
    return true;
}

bool TaqList::isTaq(const std::string& text, TokenPosition& position, TokenType& type) const {
    return isTaq(BufString(text), position, type);
}

bool TaqList::findTaqAnyPos(const BufString& text, TokenPosition& position, TokenType& type) const {
    auto it = taqs_.find(text);
    if (it == taqs_.end()) return false;
    position = it->second.position;
    type = it->second.type;
    return true;
}

bool TaqList::isTaqAnyPos(const std::string& text, TokenPosition& position, TokenType& type) const {
    return isTaqAnyPos(BufString(text), position, type);
}

// Neither the culture nor the stored text field is compared; the key lookup already matches the
// text.
bool TaqList::sameEntries(const TaqList& other) const {
    if (taqs_.size() != other.taqs_.size()) return false;
    for (const auto& e : taqs_) {
        const auto it = other.taqs_.find(e.first);
        if (it == other.taqs_.end() || it->second.type != e.second.type || it->second.position != e.second.position)
            return false;
    }
    return true;
}

void TaqList::dump(std::ostream& out) const {
    // inKeyOrder gives a key-sorted order, so the dump does not depend on the hash map's order.
    for (const auto* e : inKeyOrder(taqs_))
        out << e->second.text << "," << e->second.type << "," << e->second.position << "," << culture_ << "\n";
}

}  // namespace questor
}  // namespace onomix
