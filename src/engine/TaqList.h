#ifndef ONOMIX_ENGINE_TAQLIST_H
#define ONOMIX_ENGINE_TAQLIST_H

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <unordered_map>

#include "engine/BufString.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// One title, affix or qualifier: its cleaned text, TAQ type and the position
// in a field at which it counts.
struct ONOMIX_API TaqInfo {
    TaqInfo() : type(0), position(common::PositionAny) {}
    TaqInfo(const std::string& t, TokenType ty, TokenPosition p) : text(t), type(ty), position(p) {}

    std::string text;
    TokenType type;
    TokenPosition position;
};

// The TAQs of one name category and culture, by cleaned text.
class ONOMIX_API TaqList {
public:
    TaqList() : culture_(0) {}
    // Throws QLMH015E (detail: the culture) outside 0-20 and 41-60.
    explicit TaqList(Culture culture);

    // Inserts or overwrites; always true.
    bool add(const std::string& cleanedText, TokenType type, TokenPosition position);
    void remove(const std::string& cleanedText);
    // Found when stored for any position ('E') or for the asked one; the
    // outputs then receive the stored position and type.
    // The shape test is made here, in the caller: most texts asked are no
    // TAQ, and a refusal then costs no call.
    bool isTaq(const BufString& text, TokenPosition& position, TokenType& type) const {
        return mayHold(text) && findTaq(text, position, type);
    }
    bool isTaq(const std::string& text, TokenPosition& position, TokenType& type) const;
    // Found whatever the position; outputs untouched when absent.
    bool isTaqAnyPos(const BufString& text, TokenPosition& position, TokenType& type) const {
        return mayHold(text) && findTaqAnyPos(text, position, type);
    }
    bool isTaqAnyPos(const std::string& text, TokenPosition& position, TokenType& type) const;

    // False only when no stored text can equal this one: its first and last
    // bytes and its length were never stored together. Most texts a name is
    // split into are no TAQ; this turns them down before the hashing.
    bool mayHold(const BufString& text) const {
        const std::uint32_t bit = shapeBit(text);
        return (shapes_[bit >> 6] >> (bit & 63)) & 1;
    }

    // "text,type,position,culture" per entry, position as a number.
    void dump(std::ostream& out) const;

    Culture culture() const { return culture_; }
    size_t size() const { return taqs_.size(); }
    // Whether the two lists hold the same texts with the same types and
    // positions, whatever their cultures.
    bool sameEntries(const TaqList& other) const;

private:
    // The lookups behind the shape test.
    bool findTaq(const BufString& text, TokenPosition& position, TokenType& type) const;
    bool findTaqAnyPos(const BufString& text, TokenPosition& position, TokenType& type) const;

    static constexpr std::uint32_t SHAPE_BITS = 11;
    static std::uint32_t shapeBit(const BufString& text) {
        const std::size_t n = text.size();
        const std::uint32_t first = n ? static_cast<unsigned char>(text.begin()[0]) : 0;
        const std::uint32_t last = n ? static_cast<unsigned char>(text.begin()[n - 1]) : 0;
        const std::uint32_t length = n < 255 ? static_cast<std::uint32_t>(n) : 255;
        return ((first | last << 8 | length << 16) * 0x9E3779B1u) >> (32 - SHAPE_BITS);
    }

    Culture culture_;
    std::unordered_map<BufString, TaqInfo, BufStringHash> taqs_;
    // One bit per shape of the stored texts (see mayHold); a removed text
    // keeps its bit, which costs a lookup and never a wrong answer.
    std::array<std::uint64_t, (1u << SHAPE_BITS) / 64> shapes_{};
};

}  // namespace questor
}  // namespace onomix

#endif
