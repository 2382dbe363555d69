#include "index/DigraphBitmapArray.h"

#include <memory>
#include <mutex>

#include "engine/ShortNames.h"
#include "index/IndexErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

#include "index/DigraphTables.inc"

const unsigned char Blank = ' ';

// Position of every byte in the organisation alphabet; the blank last.
struct CharIndex {
    int8_t pos[256];

    CharIndex() {
        for (int c = 0; c < 256; ++c) pos[c] = -1;
        int n = 0;
        for (const char* p = OnTokenCharSet; *p; ++p) pos[static_cast<unsigned char>(*p)] = static_cast<int8_t>(n++);
        pos[Blank] = static_cast<int8_t>(n);
    }
};

const int8_t* charIndexTable() {
    static const CharIndex index;
    return index.pos;
}

// The process-wide tables. Built completely before the pointer is
// published, under std::call_once, so a construction racing the first one
// waits for the build instead of seeing half-filled maps. They are never
// freed: worker threads may still be matching when the process exits.
struct Tables {
    uint8_t bitcounts[65536];
    double scores[65][130];
    DigraphMap gn;
    DigraphMap gnReg;
    DigraphMap sn;
    DigraphMap snReg;
    DigraphMap on;
    bool shortNames;
};

const Tables* gTables = nullptr;
std::once_flag gTablesOnce;

void buildTables() {
    std::unique_ptr<Tables> t(new Tables());
    t->shortNames = shortNamesEnabled();
    for (unsigned v = 0; v < 65536; ++v) {
        unsigned n = 0;
        for (unsigned x = v; x; x &= x - 1) ++n;
        t->bitcounts[v] = static_cast<uint8_t>(n);
    }
    for (int c = 0; c <= 64; ++c) {
        t->scores[c][0] = 0.0;
        for (int s = 1; s < 130; ++s) t->scores[c][s] = 2.0 * c / s;
    }
    DigraphBitmapArray::loadGn(t->gn);
    DigraphBitmapArray::loadGnReg(t->gnReg);
    DigraphBitmapArray::loadSn(t->sn);
    DigraphBitmapArray::loadSnReg(t->snReg);
    DigraphBitmapArray::loadOn(t->on);
    gTables = t.release();
}

const Tables& tables() {
    std::call_once(gTablesOnce, buildTables);
    return *gTables;
}

// Four lookups in the 16-bit table. Instance operations pass the tables
// directly: constructing the instance has built them.
inline int countBits(const Tables& t, uint64_t key) {
    return t.bitcounts[key & 0xffff] + t.bitcounts[(key >> 16) & 0xffff] + t.bitcounts[(key >> 32) & 0xffff] +
           t.bitcounts[(key >> 48) & 0xffff];
}

std::vector<std::string> rowsOf(const char* const (&rows)[64]) { return std::vector<std::string>(rows, rows + 64); }

[[noreturn]] void rowFailure(const char* what, size_t row, const std::string& piece, const std::string& line) {
    throw Exception(InvalidDigraph, std::string(what) + std::to_string(row) + ", val = " + piece + ", line = " + line);
}

// Any of the key records of a signature: the signature with its bit count.
// Only called on an array, whose construction built the tables.
template <typename Key>
Key keyRecord(uint64_t key) {
    return Key(key, countBits(*gTables, key));
}

}  // namespace

bool validDigraph(const Digraph& d) {
    return DigraphMap::charIndex(d.first) >= 0 && DigraphMap::charIndex(d.second) >= 0;
}

int DigraphMap::charIndex(unsigned char c) { return charIndexTable()[c]; }

bool DigraphMap::contains(const Digraph& d) const {
    int a = charIndex(d.first), b = charIndex(d.second);
    return a >= 0 && b >= 0 && cell(a, b) != 0;
}

bool DigraphMap::find(const Digraph& d, uint64_t& mask) const {
    int a = charIndex(d.first), b = charIndex(d.second);
    if (a < 0 || b < 0 || cell(a, b) == 0) return false;
    mask = uint64_t(1) << (cell(a, b) - 1);
    return true;
}

bool DigraphMap::insert(const Digraph& d, int bit) {
    int a = charIndex(d.first), b = charIndex(d.second);
    if (a < 0 || b < 0 || bit < 0 || bit > 63 || cell(a, b) != 0) return false;
    cells_[a * Alphabet + b] = static_cast<uint8_t>(bit + 1);
    ++size_;
    return true;
}

DigraphBitmapArray::DigraphBitmapArray(NameFieldType field, bool regularized) : fieldType_(field), map_(nullptr) {
    const Tables& t = tables();
    if (field == 1)
        map_ = regularized ? &t.gnReg : &t.gn;
    else if (field == 2)
        map_ = regularized ? &t.snReg : &t.sn;
    else
        map_ = &t.on;
}

void DigraphBitmapArray::invalidDigraph(unsigned char a, unsigned char b) {
    std::string text = "invalid digraph = ";
    text += static_cast<char>(a);
    text += static_cast<char>(b);
    throw Exception(InvalidDigraph, text);
}

uint64_t DigraphBitmapArray::bit(unsigned char a, unsigned char b) const {
    const int8_t* idx = charIndexTable();
    int ia = idx[a], ib = idx[b];
    unsigned v = (ia >= 0 && ib >= 0) ? map_->cell(ia, ib) : 0;
    if (v == 0) invalidDigraph(a, b);
    return uint64_t(1) << (v - 1);
}

uint64_t DigraphBitmapArray::bitmapForDigraph(const Digraph& d) const { return bit(d.first, d.second); }

uint64_t DigraphBitmapArray::termKey(const char* text, size_t n, bool compressed) const {
    if (n == 0) return 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    uint64_t key = bit(Blank, s[0]);
    if (n == 1) return key;
    if (!compressed) {
        for (size_t j = 0; j + 1 < n; ++j) key |= bit(s[j], s[j + 1]);
    } else {
        // Blanks between words are dropped: the last character of a word
        // joins the first character of the next.
        for (size_t j = 0; j + 1 < n; ++j) {
            if (s[j + 1] == Blank) {
                if (j + 2 >= n) break;
                key |= bit(s[j], s[j + 2]);
            } else if (s[j] != Blank) {
                key |= bit(s[j], s[j + 1]);
            }
        }
    }
    key |= bit(s[n - 1], Blank);
    if (n <= 5 && gTables->shortNames) {
        // A short text also carries each character's closing digraph. The
        // person maps have no blank-blank digraph, so a blank inside a text
        // of two or three short words adds nothing there.
        const bool blankPair = map_->cell(DigraphMap::BlankIndex, DigraphMap::BlankIndex) != 0;
        for (size_t j = 0; j < n; ++j) {
            if (s[j] == Blank && !blankPair) continue;
            key |= bit(s[j], Blank);
        }
    }
    return key;
}

int DigraphBitmapArray::bitCount(uint64_t key) { return countBits(tables(), key); }

double DigraphBitmapArray::score(int common, int sum) { return tables().scores[common][sum]; }

BitmapKeyInfo DigraphBitmapArray::keyInfo(const BufString& text, bool compressed) const {
    return keyRecord<BitmapKeyInfo>(termKey(text, compressed));
}

BitmapSimpleKey DigraphBitmapArray::simpleKey(const BufString& text, bool compressed) const {
    return keyRecord<BitmapSimpleKey>(termKey(text, compressed));
}

BitmapComplexKey DigraphBitmapArray::complexKey(const BufString& text, bool compressed) const {
    return keyRecord<BitmapComplexKey>(termKey(text, compressed));
}

BitmapQueryKey DigraphBitmapArray::queryKey(const BufString& text, bool compressed) const {
    return keyRecord<BitmapQueryKey>(termKey(text, compressed));
}

namespace {

// The decisions of the two key tests from the bit counts of the keys and
// their common bits; both only pass more often as `common` grows.
bool termDecision(const Tables& t, int ca, int cb, int common, const BitmapFieldSearch& search) {
    if (ca == 0 || cb == 0) return true;
    if (ca == 1 && cb == 1) {
        if (search.initialOnInitial || search.initialOnToken) return common > 0;
    } else if (ca == 1 || cb == 1) {
        if (search.initialOnToken) return common > 0;
    }
    return t.scores[common][ca + cb] >= search.threshold;
}

bool compressedDecision(const Tables& t, int ca, int cb, int common, const BitmapFieldSearch& search) {
    return t.scores[common][ca + cb] >= search.threshold;
}

// Two keys share at most as many bits as the smaller one has: a bit count
// that no such number of common bits satisfies is marked 65.
template <typename Decision>
KeyMatchBound keyBound(const BitmapKeyInfo& query, const BitmapFieldSearch& search, Decision decision) {
    KeyMatchBound bound;
    bound.signature = query.signature;
    const int ca = query.bitCount;
    for (int cb = 0; cb <= 64; ++cb) {
        const int most = ca < cb ? ca : cb;
        int c = 0;
        while (c <= most && !decision(*gTables, ca, cb, c, search)) ++c;
        bound.need[cb] = static_cast<uint8_t>(c <= most ? c : 65);
    }
    return bound;
}

}  // namespace

bool DigraphBitmapArray::termKeyMatch(const BitmapKeyInfo& a, const BitmapKeyInfo& b,
                                      const BitmapFieldSearch& search) const {
    const int ca = a.bitCount, cb = b.bitCount;
    if (ca == 0 || cb == 0) return true;
    return termDecision(*gTables, ca, cb, countBits(*gTables, a.signature & b.signature), search);
}

bool DigraphBitmapArray::compressedKeyMatch(const BitmapQueryKey& query, const BitmapSimpleKey& stored,
                                            const BitmapFieldSearch& search) const {
    const int common = countBits(*gTables, query.signature & stored.signature);
    return compressedDecision(*gTables, query.bitCount, stored.bitCount, common, search);
}

KeyMatchBound DigraphBitmapArray::termKeyBound(const BitmapKeyInfo& query, const BitmapFieldSearch& search) const {
    return keyBound(query, search, termDecision);
}

KeyMatchBound DigraphBitmapArray::compressedKeyBound(const BitmapQueryKey& query,
                                                     const BitmapFieldSearch& search) const {
    return keyBound(query, search, compressedDecision);
}

std::string DigraphBitmapArray::prettyKey(unsigned long key) {
    std::string text(64, '0');
    for (int i = 0; i < 64; ++i)
        if (key & (1UL << i)) text[i] = '1';
    return text;
}

void DigraphBitmapArray::addDigraphs(const std::vector<std::string>& rows, DigraphMap& map) {
    // A row index is a bit number: more than 64 rows cannot be masks.
    if (rows.size() > 64) throw Exception(InvalidDigraph, "invalid digraph row count = " + std::to_string(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = rows[i];
        size_t pos = 0;
        std::string piece;
        while (getToken(line, pos, piece, ':')) {
            if (piece.size() != 2) rowFailure("invalid digraph size at line, ", i, piece, line);
            Digraph d(piece[0], piece[1]);
            if (!validDigraph(d)) rowFailure("invalid digraph at line, ", i, piece, line);
            if (map.contains(d)) rowFailure("duplicate digraph at line, ", i, piece, line);
            map.insert(d, static_cast<int>(i));
        }
    }
}

void DigraphBitmapArray::loadGn(DigraphMap& map) { addDigraphs(rowsOf(GnRows), map); }

void DigraphBitmapArray::loadGnReg(DigraphMap& map) { addDigraphs(rowsOf(GnRegRows), map); }

void DigraphBitmapArray::loadSn(DigraphMap& map) { addDigraphs(rowsOf(SnRows), map); }

void DigraphBitmapArray::loadSnReg(DigraphMap& map) { addDigraphs(rowsOf(SnRegRows), map); }

void DigraphBitmapArray::loadOn(DigraphMap& map) {
    // The organisation map follows a rule instead of a table: with the
    // blank at index 45, digraph (x, y) belongs to group (47 x + y) mod 64.
    std::string alphabet = OnTokenCharSet;
    alphabet += static_cast<char>(Blank);
    std::vector<std::string> rows(64);
    for (size_t x = 0; x < alphabet.size(); ++x) {
        for (size_t y = 0; y < alphabet.size(); ++y) {
            std::string& row = rows[(47 * x + y) % 64];
            if (!row.empty()) row += ':';
            row += alphabet[x];
            row += alphabet[y];
        }
    }
    addDigraphs(rows, map);
}

}  // namespace questor
}  // namespace onomix
