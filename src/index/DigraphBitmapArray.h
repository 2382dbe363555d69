#ifndef ONOMIX_INDEX_DIGRAPHBITMAPARRAY_H
#define ONOMIX_INDEX_DIGRAPHBITMAPARRAY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/BufString.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Two 8-bit characters, ordered by the first, then by the second.
struct Digraph {
    unsigned char first;
    unsigned char second;

    Digraph() : first(0), second(0) {}
    Digraph(char a, char b) : first(static_cast<unsigned char>(a)), second(static_cast<unsigned char>(b)) {}

    bool operator<(const Digraph& o) const { return first != o.first ? first < o.first : second < o.second; }
    bool operator==(const Digraph& o) const { return first == o.first && second == o.second; }
};

// Each character of the digraph is an organisation token character or a blank.
ONOMIX_API bool validDigraph(const Digraph& d);

// Map from digraph to its group mask (a value with exactly the group's bit
// set), over the organisation alphabet and the blank. Kept as a dense grid of
// 46 x 46 cells so that a lookup on the search path is one index operation.
class ONOMIX_API DigraphMap {
public:
    static const int Alphabet = 46;  // OnTokenCharSet plus the blank
    static const int BlankIndex = 45;

    constexpr DigraphMap() : cells_(), size_(0) {}

    // Position of a character in the organisation alphabet (blank 45), -1
    // for any other byte.
    static int charIndex(unsigned char c);

    bool contains(const Digraph& d) const;
    // The digraph's mask; false (mask untouched) when the map does not hold it.
    bool find(const Digraph& d, uint64_t& mask) const;
    // Enters a valid digraph with group bit 0 to 63; false when the digraph
    // is not valid, the bit is out of range or the digraph is held already.
    bool insert(const Digraph& d, int bit);
    size_t size() const { return size_; }

    // Group bit + 1 of the digraph of two alphabet indexes, 0 when unmapped.
    unsigned cell(int a, int b) const { return cells_[a * Alphabet + b]; }

private:
    uint8_t cells_[Alphabet * Alphabet];
    size_t size_;
};

// Match record of the organisation field list: the entry's location, the
// stem count of its field and the position of the token that was filed.
struct BitmapIdInfo {
    uint32_t id;
    uint8_t stems;
    uint8_t ordinal;
};

// Key records: a signature with its bit count (always the number of 1 bits
// of the signature). Plain values; no heap memory until ids are added.
struct BitmapKeyInfo {
    uint64_t signature;
    int bitCount;

    BitmapKeyInfo() : signature(0), bitCount(0) {}
    BitmapKeyInfo(uint64_t s, int c) : signature(s), bitCount(c) {}
};

// Ids a search put in its `ids` from one word of the query (`from` to
// `to`): a stored word key or a variant group the word matched at the
// aligned reading's second threshold, or at its first (`close`). The empty
// key (a field that is not known, which every query key matches) holds no
// word and is never one.
struct AlignedHits {
    size_t from, to;
    uint8_t word;
    bool close;
};

// Key of a query term or query field.
struct BitmapQueryKey : BitmapKeyInfo {
    BitmapQueryKey() {}
    BitmapQueryKey(uint64_t s, int c) : BitmapKeyInfo(s, c) {}
};

// Stored key of a simple field list with the locations filed under it.
struct BitmapSimpleKey : BitmapKeyInfo {
    std::vector<uint32_t> ids;

    BitmapSimpleKey() {}
    BitmapSimpleKey(uint64_t s, int c) : BitmapKeyInfo(s, c) {}
};

// Stored key of the complex (whole-name) field list with its match records.
struct BitmapComplexKey : BitmapKeyInfo {
    std::vector<BitmapIdInfo> ids;

    BitmapComplexKey() {}
    BitmapComplexKey(uint64_t s, int c) : BitmapKeyInfo(s, c) {}
};

// State of one field of one candidate search. The list search prepares the
// parameters; the field lists fill the query side and append their finds.
struct BitmapFieldSearch {
    NameFieldType fieldType;
    std::vector<BitmapKeyInfo> queryKeys;
    std::vector<uint32_t> ids;
    std::vector<BitmapIdInfo> idInfos;
    double threshold;
    uint8_t stems;
    bool initialOnInitial;
    bool initialOnToken;
    bool doCompressedScore;
    BitmapQueryKey compressedKey;
    // Above 0: the search also notes where in `ids` it put the word hits of
    // the query that an aligned reading can use (see AlignedHits): those at
    // alignedSecondThreshold (not above alignedThreshold) or closer, of the
    // walk of two searches at once and of the variant groups.
    double alignedThreshold = 0.0;
    double alignedSecondThreshold = 0.0;
    // The number of the search's first query word among all the query's
    // words (each word of a field is numbered in order after those of the
    // field numbered before it).
    uint8_t alignedFirstWord = 0;
    std::vector<AlignedHits> alignedHits;

    BitmapFieldSearch()
        : fieldType(0), threshold(0.0), stems(1), initialOnInitial(false), initialOnToken(false),
          doCompressedScore(false) {}
};

// One query key made ready for a walk through many stored keys: for every
// bit count a stored key can have (0 to 64), the fewest bits it must share
// with the query key to match (65: none will do). A match test is then a
// count of common bits and a comparison, with the decisions of the test the
// bound was made for (termKeyMatch or compressedKeyMatch) unchanged: their
// threshold tests can only pass more often as the common bits grow.
struct KeyMatchBound {
    uint64_t signature;
    uint8_t need[65];

    bool matches(const BitmapKeyInfo& stored) const {
        return commonBits(signature, stored.signature) >= need[stored.bitCount];
    }

    // Bits set in both; by shifts and adds, as the portable build has no
    // bit-count instruction to spare its table lookups.
    static int commonBits(uint64_t a, uint64_t b) {
        uint64_t x = a & b;
        x = x - ((x >> 1) & 0x5555555555555555ULL);
        x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
        x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
        return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
    }
};

// Signature maker of one field: selects one of the five process-wide
// digraph maps and turns term text into 64-bit digraph-group signatures.
// The maps and lookup tables are built once per process by the first
// construction; afterwards every operation is a read of immutable tables
// and may run on any number of threads.
class ONOMIX_API DigraphBitmapArray {
public:
    // Field 1 given name, 2 surname, anything else the organisation map.
    DigraphBitmapArray(NameFieldType field, bool regularized);

    uint64_t termKey(const std::string& text, bool compressed) const {
        return termKey(text.data(), text.size(), compressed);
    }
    uint64_t termKey(const BufString& text, bool compressed) const {
        return termKey(text.begin(), text.size(), compressed);
    }
    uint64_t termKey(const char* text, size_t n, bool compressed) const;

    BitmapKeyInfo keyInfo(const BufString& text, bool compressed) const;
    BitmapSimpleKey simpleKey(const BufString& text, bool compressed) const;
    BitmapComplexKey complexKey(const BufString& text, bool compressed) const;
    BitmapQueryKey queryKey(const BufString& text, bool compressed) const;

    // Two term keys: an empty key matches everything, one-bit keys (initials)
    // follow the search's initial flags, everything else the Dice threshold.
    bool termKeyMatch(const BitmapKeyInfo& a, const BitmapKeyInfo& b, const BitmapFieldSearch& search) const;
    // Two whole-field keys: the Dice threshold alone.
    bool compressedKeyMatch(const BitmapQueryKey& query, const BitmapSimpleKey& stored,
                            const BitmapFieldSearch& search) const;
    // The same tests made ready for one query key against many stored keys.
    KeyMatchBound termKeyBound(const BitmapKeyInfo& query, const BitmapFieldSearch& search) const;
    KeyMatchBound compressedKeyBound(const BitmapQueryKey& query, const BitmapFieldSearch& search) const;

    // Mask of the digraph in the selected map; QLMH066E when it holds none.
    uint64_t bitmapForDigraph(const Digraph& d) const;

    NameFieldType fieldType() const { return fieldType_; }

    // "1" for a set bit, "0" for a clear one, bit 0 first (diagnostics).
    static std::string prettyKey(unsigned long key);

    // Number of 1 bits, summed over the signature's four 16-bit quarters.
    static int bitCount(uint64_t key);
    // Dice coefficient 2c/s of c common bits among s bits in all (0 for s 0).
    static double score(int common, int sum);

    // Enters row texts into a map: row i holds, separated by ':', the
    // digraphs of group bit i. A piece that is not two characters, holds a
    // character outside the alphabet or repeats a digraph raises QLMH066E.
    static void addDigraphs(const std::vector<std::string>& rows, DigraphMap& map);

    // Builders of the five maps (row texts in bit order, then addDigraphs).
    static void loadGn(DigraphMap& map);
    static void loadGnReg(DigraphMap& map);
    static void loadSn(DigraphMap& map);
    static void loadSnReg(DigraphMap& map);
    static void loadOn(DigraphMap& map);

private:
    [[noreturn]] static void invalidDigraph(unsigned char a, unsigned char b);
    uint64_t bit(unsigned char a, unsigned char b) const;

    NameFieldType fieldType_;
    const DigraphMap* map_;
};

}  // namespace questor
}  // namespace onomix

#endif
