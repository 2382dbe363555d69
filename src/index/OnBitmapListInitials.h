#ifndef ONOMIX_INDEX_ONBITMAPLISTINITIALS_H
#define ONOMIX_INDEX_ONBITMAPLISTINITIALS_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/PackedName.h"
#include "engine/Variants.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// A text of up to nine letters A to Z, five bits a letter from the top of
// 45 bits (A is 1), so that codes order as their texts and a prefix is a
// range. 0 for a text that is no such word. Longer abbreviations are rare
// enough to be left out.
class ONOMIX_API LetterCode {
public:
    static const size_t MaxLetters = 9;
    static const unsigned Bits = 45;
    static uint64_t of(const char* begin, const char* end);
    // The code with one more letter at position `at` (from 0); 0 when the
    // letter is no A to Z or the code is full.
    static uint64_t append(uint64_t code, size_t at, char letter);
    // The last code that starts with the first `letters` letters of `code`.
    static uint64_t rangeEnd(uint64_t code, size_t letters);
};

// Locations filed under letter codes: per bucket of the first three
// letters, (rest of the code, location) pairs in order, eight bytes each.
// A prefix of three letters or more is one bucket's range. Only the buckets
// in use are held: a datalist's lists file few names, and a table of every
// bucket would cost each of them most of a megabyte.
class ONOMIX_API LetterCodeList {
public:
    LetterCodeList(StorageStats& stats, StorageType keyType, StorageType idType);
    ~LetterCodeList();
    LetterCodeList(const LetterCodeList&) = delete;
    LetterCodeList& operator=(const LetterCodeList&) = delete;

    // Files the location once under the code (a repeat is not filed).
    void add(uint64_t code, uint32_t id);
    void remove(uint32_t id);
    void clear();
    // Appends the locations filed under exactly this code.
    void find(uint64_t code, std::vector<unsigned>& out) const;
    // Whether any code starts with the first `letters` letters of `code`;
    // true for fewer than three letters (no bucket holds them alone).
    bool anyWithPrefix(uint64_t code, size_t letters) const;
    size_t size() const { return size_; }

private:
    // The rest of the code above the location.
    typedef uint64_t Entry;
    static const unsigned BucketBits = 15;
    static const unsigned RestBits = LetterCode::Bits - BucketBits;
    static size_t bucketOf(uint64_t code) { return static_cast<size_t>(code >> RestBits); }
    static Entry entry(uint64_t code, uint32_t id) { return ((code & ((uint64_t(1) << RestBits) - 1)) << 32) | id; }

    const std::vector<Entry>* bucket(uint64_t code) const;

    std::unordered_map<uint32_t, std::vector<Entry>> buckets_;
    size_t size_ = 0;
    StorageStats& stats_;
    StorageType keyType_;
    StorageType idType_;
};

// The organisation index's initials: an abbreviation written as one word
// (or as letters written apart) pairs with the words it is made of, and
// their signatures share nothing. Two lists bridge that:
// - every name of two words or more is filed under the initials of each run
//   of its words that holds two stems or more (short and term words taken or
//   left out, as an abbreviation may take or leave a light word), so that an
//   abbreviation query finds the names it stands for;
// - every stored word that may be an abbreviation (letters only, known
//   neither as a name nor as a term) is filed under its letters, so that a
//   long query finds it by walking its words' first letters, or first
//   syllables, through the list.
// Person names (the pn-as-on index) are no long names here: an abbreviation
// never stands for a person's given name and surname.
class ONOMIX_API OnBitmapListInitials {
public:
    OnBitmapListInitials(const Variants* variants, StorageStats& stats, StorageType keyType, StorageType idType);

    void add(const PackedName& name, uint32_t id);
    void remove(uint32_t id);
    void clear();
    // Appends the locations of the names the query may abbreviate and of
    // the stored abbreviations the query may stand for; repeats possible.
    void search(const PackedName& query, std::vector<unsigned>& out) const;

    const LetterCodeList& initials() const { return initials_; }
    const LetterCodeList& abbreviations() const { return abbreviations_; }

    // The initials codes a name is filed under, and the codes of its words
    // that may be abbreviations (for tests and diagnostics).
    void initialsCodes(const PackedName& name, std::vector<uint64_t>& out) const;
    void abbreviationCodes(const PackedName& name, std::vector<uint64_t>& out) const;

private:
    const Variants* variants_;
    LetterCodeList initials_;
    LetterCodeList abbreviations_;
};

}  // namespace questor
}  // namespace onomix

#endif
