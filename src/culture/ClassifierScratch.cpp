/*
 * Scores one name token against the trained model. Its letters become gram ids; the first gram and
 * every third one after it walk the dictionary nodes to presence codes, which set per-row surname
 * and given-name flags. Every pair of an earlier and a later gram adds the counts of its list to
 * per-row scores, which are then normalised. processToken drives these steps and appends one
 * TokenRecord per token; with remembering on, TokenMemo keeps flags and scores by letters, so a
 * repeated token skips the lookup and the pair scoring.
 */
#include "culture/ClassifierScratch.h"

#include <algorithm>
#include <cstring>

#include "culture/ClassifierTokens.h"
#include "runtime/fnv1a.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace classifier {
namespace data {

namespace {

// Position of key among the n sorted keys, or -1.
inline int findKey(const std::uint16_t* keys, int n, int key) {
    // Binary search over ascending keys: keys {4, 9, 12} give 1 for key 9 and -1 for key 10.
    const std::uint16_t* it = std::lower_bound(keys, keys + n, std::uint16_t(key));
    return (it != keys + n && *it == key) ? int(it - keys) : -1;
}

// The set length comes from the range the value falls in: 1000 is not below 912 but is below 2250,
// so 3 codes; any value from 3398 has 8.
inline int setLength(int value) {
    for (int k = 2; k < MAX_SET_CODES; ++k) {
        if (value < FIRST_SET_VALUE[k + 1]) return k;
    }
    return MAX_SET_CODES;
}

}  // namespace

std::size_t TokenMemo::slotOf(const std::string& letters) const {
    // The table is a power of two.
    return fnv1a(letters) & (slots_.size() - 1);
}

const TokenScores* TokenMemo::find(const std::string& letters) const {
    // This also covers a memo never added to, whose slot table is still empty and cannot be
    // indexed.
    if (used_ == 0) return nullptr;
    // Linear probing ends at the first slot of another generation; a free slot always exists
    // because add keeps at least half the slots free.
    for (std::size_t i = slotOf(letters);; i = (i + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[i];
        if (slot.generation != generation_) return nullptr;
        const Entry& e = entries_[slot.entry];
        if (e.letters == letters) return &e.scores;
    }
}

void TokenMemo::add(const std::string& letters, const TokenScores& scores) {
    if (slots_.empty()) {
        std::size_t n = 2;
        while (n < 2 * room_) n *= 2;
        slots_.assign(n, Slot{0, 0});
    }
    // A full memo keeps what it has: the first words of a long list are
    // mostly its common ones.
    if (used_ == room_) return;
    // Entries are reused across clears, so the vector grows only when the used count reaches its
    // size.
    if (used_ == entries_.size()) entries_.emplace_back();
    Entry& e = entries_[used_];
    e.letters = letters;
    e.scores = scores;
    // At most half the slots are taken: a free one is always found.
    std::size_t i = slotOf(letters);
    while (slots_[i].generation == generation_) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{generation_, static_cast<std::uint32_t>(used_)};
    ++used_;
}

void TokenMemo::clear() {
    used_ = 0;
    // Bumping the generation frees every slot at once without walking the table.
    if (++generation_ == 0) {
        // Every slot would look current again: they are all marked free.
        for (Slot& slot : slots_) slot.generation = 0;
        generation_ = 1;
    }
}

void TokenMemo::setRoom(std::size_t entries) {
    if (entries == 0) entries = DEFAULT_ROOM;
    if (entries == room_) return;
    // A new room empties the memo and drops the slots so the next add sizes them again; entry
    // storage is given back only when the room shrinks.
    clear();
    if (entries < room_) std::vector<Entry>().swap(entries_);
    std::vector<Slot>().swap(slots_);
    room_ = entries;
}

Scratch::Scratch(const ModelView& model, bool remember) : model_(&model), remember_(remember) {
    std::uint32_t minSurname = 0, minGiven = 0;
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        // These are the smallest surname and given-name totals over all culture rows, which
        // scorePairs uses to scale each row's score against the row's own total.
        std::uint32_t s = std::uint32_t(model.CI[r].surnameTotal), g = std::uint32_t(model.CI[r].givenTotal);
        if (r == 0 || s < minSurname) minSurname = s;
        if (r == 0 || g < minGiven) minGiven = g;
    }
    minSurnameTotal = minSurname;
    minGivenTotal = minGiven;
}

void Scratch::buildGrams() {
    const int n = length;
    grams.clear();
    grams.reserve(n + 1);
    // Letters are taken to be A to Z, each as its offset from 'A'.
    auto c = [this](int i) { return int(text[i] - 'A'); };
    if (n == 1) {
        grams.push_back(SINGLE_LETTER_BASE + c(0));
        return;
    }
    // An empty token gets no grams, so the lookup leaves every flag clear and the pair scores stay
    // 0.
    if (n < 2) return;
    // For n of 2 or more there are n + 1 grams: the start bigram, n - 2 trigrams, the end bigram
    // and the last letter; "ABC" gives 27, 730, 18306, 18956.
    grams.push_back(START_BIGRAM_BASE + 26 * c(0) + c(1));
    for (int i = 2; i < n; ++i) grams.push_back(TRIGRAM_BASE + 676 * c(i - 2) + 26 * c(i - 1) + c(i));
    grams.push_back(END_BIGRAM_BASE + 26 * c(n - 2) + c(n - 1));
    grams.push_back(LAST_LETTER_BASE + c(n - 1));
}

void Scratch::lookupToken() {
    std::memset(surnameFound, 0, sizeof surnameFound);
    std::memset(givenFound, 0, sizeof givenFound);
    if (grams.empty()) return;
    const ModelView& m = *model_;
    const int n = length;
    std::uint64_t node = m.VP[m.VT[grams[0]]];
    // The walk keys each step on grams[3 * s] and stops once 3 * (s + 1) exceeds n: for n = 7 it
    // keys on grams 3 and 6. A key missing from a node, or a child at position 0, leaves the token
    // without flags.
    if (node != 0 && n > 2) {
        for (int s = 1;; ++s) {
            // Node layout in VN: the dictionary value, the key count k, k sorted keys, then k
            // child node numbers that VP turns into positions.
            const int k = m.VN[node + 1];
            const std::uint16_t* keys = m.VN + node + 2;
            const int at = k == 0 ? -1 : findKey(keys, k, grams[3 * s]);
            if (at < 0) return;  // unknown token
            node = m.VP[keys[k + at]];
            if (node == 0) return;
            if (n < 3 * (s + 1)) break;
        }
    }
    const int value = m.VN[node];
    auto mark = [this](int code) {
        if (code <= 0 || code >= PL) return;
        const PresenceInfo& p = PI[code];
        if (p.surname) surnameFound[p.row] = 1;
        if (p.given) givenFound[p.row] = 1;
    };
    // Values below PL are one presence code; larger ones are an offset into VF. Code 0 and codes
    // of PL or more set nothing.
    if (value < PL) {
        mark(value);
    } else {
        const std::uint8_t* set = m.VF + (value - PL);
        for (int i = 0, len = setLength(value); i < len; ++i) mark(set[i]);
    }
}

void Scratch::addPair(const std::uint16_t* list) {
    // Lists are short (one entry per culture and field at most): sum into
    // the rows the list names and visit only those.
    std::int64_t E[CULTURE_ROWS], G[CULTURE_ROWS];
    std::uint32_t surnameRows = 0, givenRows = 0;
    std::int64_t D = 0, d = 0;
    // The header word holds the number of long entries in its high byte and of short entries in
    // its low byte.
    const int L = list[0] >> 8, S = list[0] & 0xff;
    const std::uint16_t* p = list + 1;
    auto add = [&](int code, std::int64_t count) {
        // Code 0 adds nothing, since PI[0] has neither field flag.
        if (code >= PL) throw Exception(0, 'C', 1, "( 0 <= part ) && ( Data::PL > part )");
        const PresenceInfo& info = PI[code];
        const std::uint32_t bit = 1u << info.row;
        if (info.surname) {
            if (!(surnameRows & bit)) E[info.row] = 0;
            surnameRows |= bit;
            E[info.row] += count;
            D += count;
        }
        if (info.given) {
            if (!(givenRows & bit)) G[info.row] = 0;
            givenRows |= bit;
            G[info.row] += count;
            d += count;
        }
    };
    // A long entry carries a 24-bit count, its first word's low byte above the second word:
    // 0x0301, 0x0004 give code 3 and count 65540. A short entry's count is its low byte.
    for (int e = 0; e < L; ++e, p += 2) add(p[0] >> 8, (std::int64_t(p[0] & 0xff) << 16) | p[1]);
    for (int e = 0; e < S; ++e, ++p) add(p[0] >> 8, p[0] & 0xff);
    if (D <= 0 && d <= 0) return;
    // Products in 64 bits: the format allows counts up to 2^24.
    const CultureInfo* ci = model_->CI;
    // Only rows the list touched are visited, lowest bit first; E and G of other rows were never
    // set.
    for (std::uint32_t rows = surnameRows; rows; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        if (E[r] <= 0) continue;
        const std::int64_t max = ci[r].surnameMax;
        // With E = 10, max = 100 and D = 20 the row gains 10 * 110 / 4000 = 0.275.
        surnameScore[r] += double(E[r] * (E[r] + max)) / double(2 * max * D);
    }
    for (std::uint32_t rows = givenRows; rows; rows &= rows - 1) {
        const int r = __builtin_ctz(rows);
        if (G[r] <= 0) continue;
        const std::int64_t max = ci[r].givenMax;
        givenScore[r] += double(G[r] * (G[r] + max)) / double(2 * max * d);
    }
}

void Scratch::scorePairs() {
    std::memset(surnameScore, 0, sizeof surnameScore);
    std::memset(givenScore, 0, sizeof givenScore);
    const ModelView& m = *model_;
    const int n = length;
    // Pair arrays exist for start bigrams and trigrams, at indices 0 to n - 2, each paired with
    // every later gram up to the end bigram at n - 1. That makes n(n - 1) / 2 pairs, and a
    // one-letter token has none.
    for (int j = n - 2; j >= 0; --j) {
        const std::uint16_t* array = m.ST[grams[j] - START_BIGRAM_BASE];
        if (!array) continue;
        const int v = array[0];
        const std::uint16_t* keys = array + 1;
        const std::uint16_t* refs = keys + v;
        const std::uint16_t* inlineLists = refs + v;
        for (int i = n - 1; i > j; --i) {
            const int at = findKey(keys, v, grams[i]);
            if (at < 0) continue;
            const int ref = refs[at];
            // A reference below SHARED_LISTS names a shared list through SP; a larger one is an
            // offset into the lists stored after this array's references.
            addPair(ref < SHARED_LISTS ? m.SC + m.SP[ref] : inlineLists + (ref - SHARED_LISTS));
        }
    }
    const CultureInfo* ci = m.CI;
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        // Raw score 2.0, minimum total 1000, row total 4000 and 6 pairs give 1000 * 2 / 4000 / 6 =
        // 0.083.
        surnameScore[r] = (ci[r].surnameTotal == 0 || pairs == 0)
                              ? 0.0
                              : double(minSurnameTotal) * surnameScore[r] / ci[r].surnameTotal / pairs;
        givenScore[r] = (ci[r].givenTotal == 0 || pairs == 0)
                            ? 0.0
                            : double(minGivenTotal) * givenScore[r] / ci[r].givenTotal / pairs;
    }
}

void Scratch::processToken(const char* src, int begin, int end, NameFieldType field) {
    // Only the first MAX_SCORED_LETTERS letters are scored, and a reversed range counts as empty;
    // the record keeps the caller's offsets.
    const int n = std::max(0, std::min(end - begin, MAX_SCORED_LETTERS));
    text.assign(src + begin, std::size_t(n));
    length = n;
    pairs = n >= 2 ? n * (n - 1) / 2 : 0;
    const TokenScores* known = remember_ ? memo.find(text) : nullptr;
    // The grams serve the lookup and the pair scores alone.
    if (!known) buildGrams();

    const std::size_t at = tokenRecords.size();
    tokenRecords.emplace_back();
    TokenRecord& fresh = tokenRecords.back();
    std::memset(&fresh, 0, sizeof fresh);
    fresh.field = field;
    fresh.begin = begin;
    fresh.end = end;

    if (known) {
        std::memcpy(surnameFound, known->surnameFound, sizeof surnameFound);
        std::memcpy(givenFound, known->givenFound, sizeof givenFound);
        std::memcpy(surnameScore, known->surnameScore, sizeof surnameScore);
        std::memcpy(givenScore, known->givenScore, sizeof givenScore);
    } else {
        lookupToken();
        // These flags are set by hand after the lookup and before storing, so memo hits carry them
        // too; CN maps culture numbers 1, 4 and 8 to their rows.
        if (text == "SIEW") {
            givenFound[CN[1]] = 0;
        } else if (text == "CHEMA") {
            givenFound[CN[4]] = 1;
        } else if (text == "SHULTZ") {
            surnameFound[CN[8]] = 1;
            givenFound[CN[8]] = 1;
        }
        scorePairs();
        if (remember_) {
            TokenScores scores;
            std::memcpy(scores.surnameFound, surnameFound, sizeof surnameFound);
            std::memcpy(scores.givenFound, givenFound, sizeof givenFound);
            std::memcpy(scores.surnameScore, surnameScore, sizeof surnameScore);
            std::memcpy(scores.givenScore, givenScore, sizeof givenScore);
            memo.add(text, scores);
        }
    }

    // The record is fetched again by index rather than through the earlier reference to back().
    TokenRecord& record = tokenRecords[at];
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        if (field == 1) {
            record.lookup[r] = givenFound[r];
            record.score[r] = givenScore[r];
        } else if (field == 2) {
            record.lookup[r] = surnameFound[r];
            record.score[r] = surnameScore[r];
        } else {
            // Without a field the token takes either field's flag and the larger of its two
            // scores.
            record.lookup[r] = surnameFound[r] | givenFound[r];
            record.score[r] = std::max(surnameScore[r], givenScore[r]);
        }
    }
}

}  // namespace data
}  // namespace classifier
}  // namespace onomix
