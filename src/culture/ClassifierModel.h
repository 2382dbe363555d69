#ifndef ONOMIX_CULTURE_CLASSIFIERMODEL_H
#define ONOMIX_CULTURE_CLASSIFIERMODEL_H

// The culture classifier's model: the small fixed tables that describe the
// 17 culture rows, the 4 group rows and the presence codes, the layout
// constants of the trained tables, and ModelView, the set of trained tables
// one classifier reads. The trained tables of the library are generated at
// build time by tools/classifier from data/names/names.csv and compiled in
// (compiledModel()); tests and the trainer hand other views to a classifier.
//
// This header is also read by the trainer, which does not link the library:
// everything here apart from the declarations of the compiled-in tables is
// defined inline.

#include <cstddef>
#include <cstdint>

#include "runtime/zylculture.h"

namespace onomix {
namespace classifier {
namespace data {

const int CULTURE_ROWS = 17;
const int GROUP_ROWS = 4;  // 0 SouthwestAsian, 1 Han, 2 European, 3 none
const int NO_GROUP = 3;

// Number of presence codes.
const int PL = 52;

// Gram ids of a token of letters c(0) .. c(n-1).
const int SINGLE_LETTER_BASE = 0;   // n = 1: c(0)
const int START_BIGRAM_BASE = 26;   // 26 + 26 c(0) + c(1)
const int TRIGRAM_BASE = 702;       // 702 + 676 c(i-2) + 26 c(i-1) + c(i)
const int END_BIGRAM_BASE = 18278;  // 18278 + 26 c(n-2) + c(n-1)
const int LAST_LETTER_BASE = 18954;
const int GRAM_LIMIT = 18980;

// Entries of VT (first grams: single letters and start bigrams) and of ST
// (earlier grams of a pair: start bigrams and trigrams).
const int VT_SIZE = TRIGRAM_BASE;
const int ST_SIZE = END_BIGRAM_BASE - START_BIGRAM_BASE;

// Dictionary values: 1 to 51 one presence code, from 52 a code set in VF at
// byte (value - 52) whose length the value's range gives. FIRST_SET_VALUE[k]
// is the first value of sets of k codes (k = 2 to 8); sets of 8 run to the
// largest 16-bit value.
const int FIRST_SET_VALUE[9] = {0, 0, 52, 912, 2250, 3082, 3322, 3370, 3398};
const int MAX_SET_CODES = 8;
const int MAX_DICTIONARY_VALUE = 0xffff;

// Count-list references of a pair array: up to SHARED_LISTS - 1 a shared list
// (SP index), from SHARED_LISTS an inline list (reference - SHARED_LISTS words
// after the array's last reference word).
const int SHARED_LISTS = 22024;
const int MAX_INLINE_OFFSET = 0xffff - SHARED_LISTS;
const std::uint32_t COUNT_LIMIT = 1u << 24;  // counts of a list entry stay below

// One culture row. The classifier reads name, group, culture and the four
// counts; code, modelIndex and the two sums are carried unread.
struct CultureInfo {
    const char* code;
    const char* name;
    std::int32_t group;
    std::int32_t modelIndex;
    Culture culture;
    std::int32_t surnameMax;
    std::int32_t surnameTotal;
    std::int32_t givenMax;
    std::int32_t givenTotal;
    std::int32_t maxSum;
    std::int32_t totalSum;
};

struct GroupInfo {
    const char* code;
    const char* name;
    Culture culture;
};

struct PresenceInfo {
    std::int32_t row;
    std::uint8_t surname;
    std::uint8_t given;
};

// Culture number 0 to 20 to culture row (1 to 17) or group row (18 to 20).
inline constexpr std::int32_t CN[21] = {-1, 0, 2, 3, 1, 7, 6, 4, 5, 8, 13, 14, 9, 12, 11, 10, 16, 15, 0, 2, 1};

inline constexpr GroupInfo GI[GROUP_ROWS] = {
    {"SWAsian", "Southwest Asian", 18},
    {"Han", "Han", 20},
    {"European", "European", 19},
    {"", "(none)", 0},
};

// The columns of the culture rows that do not come from training; a model's
// CI holds them with its own counts.
inline constexpr CultureInfo CULTURE_COLUMNS[CULTURE_ROWS] = {
    {"eng", "Anglo", 2, 0, 1, 0, 0, 0, 0, 0, 0},       {"spa", "Hispanic", 2, 1, 4, 0, 0, 0, 0, 0, 0},
    {"ara", "Arabic", 0, 2, 2, 0, 0, 0, 0, 0, 0},      {"chi", "Chinese", 1, 3, 3, 0, 0, 0, 0, 0, 0},
    {"fre", "French", 2, 4, 7, 0, 0, 0, 0, 0, 0},      {"ger", "German", 2, 5, 8, 0, 0, 0, 0, 0, 0},
    {"rus", "Russian", 3, 6, 6, 0, 0, 0, 0, 0, 0},     {"kor", "Korean", 1, 7, 5, 0, 0, 0, 0, 0, 0},
    {"tha", "Thai", 3, 8, 9, 0, 0, 0, 0, 0, 0},        {"per", "Farsi", 0, 9, 12, 0, 0, 0, 0, 0, 0},
    {"jpn", "Japanese", 3, 10, 15, 0, 0, 0, 0, 0, 0},  {"_in", "Indian", 3, 11, 14, 0, 0, 0, 0, 0, 0},
    {"_pk", "Pakistani", 0, 12, 13, 0, 0, 0, 0, 0, 0}, {"_id", "Indonesian", 3, 13, 10, 0, 0, 0, 0, 0, 0},
    {"yor", "Yoruban", 3, 14, 11, 0, 0, 0, 0, 0, 0},   {"_vn", "Vietnamese", 3, -1, 17, 0, 0, 0, 0, 0, 0},
    {"_af", "Afghani", 0, -1, 16, 0, 0, 0, 0, 0, 0},
};

// Presence code of culture row r: 1 + 3r surname only, 2 + 3r given name
// only, 3 + 3r both; 0 nothing.
inline constexpr int presenceCode(int row, bool surname, bool given) {
    return (surname || given) ? 3 * row + (surname ? 1 : 0) + (given ? 2 : 0) : 0;
}

struct PresenceTable {
    PresenceInfo codes[PL];
};

inline constexpr PresenceTable makePresenceTable() {
    PresenceTable t{};
    for (int code = 1; code < PL; ++code) {
        int row = (code - 1) / 3;
        int kind = (code - 1) % 3;  // 0 surname, 1 given name, 2 both
        t.codes[code] = {row, std::uint8_t(kind != 1), std::uint8_t(kind != 0)};
    }
    return t;
}

inline constexpr PresenceTable PRESENCE = makePresenceTable();
inline constexpr const PresenceInfo (&PI)[PL] = PRESENCE.codes;

// The trained tables one classifier reads. The sizes are informational
// (the trainer's bounds guarantee every index the scorer forms).
struct ModelView {
    const CultureInfo* CI;    // CULTURE_ROWS culture rows with the model's counts
    const std::uint16_t* VT;  // VT_SIZE first-gram node numbers
    const std::uint64_t* VP;  // VN positions by node number
    std::size_t vpSize;
    const std::uint16_t* VN;  // dictionary nodes
    std::size_t vnSize;
    const std::uint8_t* VF;  // presence-code sets
    std::size_t vfSize;
    const std::uint16_t* const* ST;  // ST_SIZE pair arrays (null: none)
    const std::uint64_t* SP;         // SC positions of the shared count lists
    std::size_t spSize;
    const std::uint16_t* SC;  // shared count lists
    std::size_t scSize;
};

// The tables trained from data/names/names.csv when the library was built.
extern const CultureInfo CI[CULTURE_ROWS];
extern const std::uint16_t VT[VT_SIZE];
extern const std::uint64_t VP[];
extern const std::uint16_t VN[];
extern const std::uint8_t VF[];
extern const std::uint16_t* const ST[ST_SIZE];
extern const std::uint64_t SP[];
extern const std::uint16_t SC[];

// A view of the compiled-in tables above. The object is constant-initialised,
// so its address may be taken during any static initialisation.
extern const ModelView COMPILED_MODEL;
inline const ModelView& compiledModel() { return COMPILED_MODEL; }

}  // namespace data
}  // namespace classifier
}  // namespace onomix

#endif
