#include "index/OnBitmapListInitials.h"

#include <algorithm>
#include <cstring>

#include "index/BitmapSimpleFieldList.h"

namespace onomix {
namespace questor {

namespace {

bool letter(char c) { return c >= 'A' && c <= 'Z'; }

unsigned shiftOf(size_t at) { return static_cast<unsigned>(LetterCode::Bits - 5 - 5 * at); }

}  // namespace

uint64_t LetterCode::of(const char* begin, const char* end) {
    const size_t n = static_cast<size_t>(end - begin);
    if (n == 0 || n > MaxLetters) return 0;
    uint64_t code = 0;
    for (size_t i = 0; i < n; ++i) {
        code = append(code, i, begin[i]);
        if (code == 0) return 0;
    }
    return code;
}

uint64_t LetterCode::append(uint64_t code, size_t at, char c) {
    if (at >= MaxLetters || !letter(c)) return 0;
    return code | (static_cast<uint64_t>(c - 'A' + 1) << shiftOf(at));
}

uint64_t LetterCode::rangeEnd(uint64_t code, size_t letters) {
    if (letters >= MaxLetters) return code;
    return code | ((uint64_t(1) << (Bits - 5 * letters)) - 1);
}

LetterCodeList::LetterCodeList(StorageStats& stats, StorageType keyType, StorageType idType)
    : stats_(stats), keyType_(keyType), idType_(idType) {}

LetterCodeList::~LetterCodeList() {}

const std::vector<LetterCodeList::Entry>* LetterCodeList::bucket(uint64_t code) const {
    const auto it = buckets_.find(static_cast<uint32_t>(bucketOf(code)));
    return it == buckets_.end() ? nullptr : &it->second;
}

void LetterCodeList::add(uint64_t code, uint32_t id) {
    if (code == 0) return;
    const size_t tableBefore = buckets_.bucket_count();
    auto made = buckets_.emplace(static_cast<uint32_t>(bucketOf(code)), std::vector<Entry>());
    if (made.second) {
        // The map's node: the bucket's vector, its key, a link and the hash.
        stats_.allocate(keyType_, sizeof(std::vector<Entry>) + 4 * sizeof(void*));
        if (buckets_.bucket_count() > tableBefore)
            stats_.allocate(keyType_, sizeof(void*) * (buckets_.bucket_count() - tableBefore));
    }
    std::vector<Entry>& b = made.first->second;
    const Entry e = entry(code, id);
    auto at = std::lower_bound(b.begin(), b.end(), e);
    if (at != b.end() && *at == e) return;
    const size_t before = b.capacity();
    b.insert(at, e);
    ++size_;
    stats_.add(idType_, sizeof(Entry));
    if (b.capacity() > before) stats_.allocate(idType_, sizeof(Entry) * (b.capacity() - before));
}

void LetterCodeList::remove(uint32_t id) {
    for (auto& kb : buckets_) {
        std::vector<Entry>& b = kb.second;
        if (b.empty()) continue;
        const auto end = std::remove_if(b.begin(), b.end(), [id](Entry e) { return static_cast<uint32_t>(e) == id; });
        const size_t gone = static_cast<size_t>(b.end() - end);
        b.erase(end, b.end());
        size_ -= gone;
        for (size_t i = 0; i < gone; ++i) stats_.remove(idType_, sizeof(Entry));
    }
}

void LetterCodeList::clear() {
    std::unordered_map<uint32_t, std::vector<Entry>>().swap(buckets_);
    size_ = 0;
}

void LetterCodeList::find(uint64_t code, std::vector<unsigned>& out) const {
    if (code == 0) return;
    const std::vector<Entry>* b = bucket(code);
    if (!b) return;
    const Entry first = entry(code, 0);
    for (auto it = std::lower_bound(b->begin(), b->end(), first); it != b->end() && (*it >> 32) == (first >> 32); ++it)
        out.push_back(static_cast<uint32_t>(*it));
}

bool LetterCodeList::anyWithPrefix(uint64_t code, size_t letters) const {
    if (buckets_.empty()) return false;
    if (letters < 3) return true;
    const std::vector<Entry>* b = bucket(code);
    if (!b) return false;
    auto it = std::lower_bound(b->begin(), b->end(), entry(code, 0));
    return it != b->end() && *it <= (entry(LetterCode::rangeEnd(code, letters), 0) | 0xffffffffu);
}

namespace {

// A word of a name as abbreviations see it: a token's text holds several
// where a term or a legal form is written in more than one word.
struct Piece {
    const char* begin;
    const char* end;
    bool stem;
    // A word an abbreviation may take a letter of or leave out: a light
    // word (see lightWord); a sign (&) is always left out.
    bool optional;
    size_t size() const { return static_cast<size_t>(end - begin); }
};

const unsigned MaxPieces = 2 * PackedName::MaxTokens;
// Abbreviations of first syllables (two letters or more of one word) are at
// least this long; shorter ones are initials.
const size_t SyllablesLength = 4;
// Bounds on the ways walked for one name: a name of many short words has
// many ways to take or leave them.
const unsigned MaxWays = 4096;

// Whether a word may be a light word, which an abbreviation may leave out:
// a term of three letters or fewer (OF, THE, DE: the light terms are short,
// and the index does not weigh terms), a conjunction (AND, ET, UND; Y, E, I)
// or an article (AL, EL, AS, ASH: a vowel and one to three letters).
bool lightWord(const char* b, size_t size, bool term) {
    if (size > 3) return false;
    if (term) return true;
    if (size == 1) return *b == 'Y' || *b == 'E' || *b == 'I';
    if ((size == 3 && std::memcmp(b, "AND", 3) == 0) || (size == 2 && std::memcmp(b, "ET", 2) == 0) ||
        (size == 3 && std::memcmp(b, "UND", 3) == 0))
        return true;
    return *b == 'A' || *b == 'E' || *b == 'U';
}

bool isTerm(const PackedName& name, unsigned i) {
    return name.tokens(1)[i * PackedName::TokenEntrySize + PackedName::tokenIsTerm] == 1;
}

unsigned piecesOf(const PackedName& name, Piece* out) {
    PackedField field(name, 3);
    if (!field.known()) return 0;
    unsigned n = 0;
    const unsigned tokens = field.numTokens();
    for (unsigned t = 0; t < tokens; ++t) {
        const BufString text = field.token(t);
        const bool stem = field.isStem(t);
        const bool term = isTerm(name, t);
        const char* p = text.begin();
        while (p < text.end() && n < MaxPieces) {
            while (p < text.end() && *p == ' ') ++p;
            const char* b = p;
            while (p < text.end() && *p != ' ') ++p;
            if (p == b) continue;
            const size_t size = static_cast<size_t>(p - b);
            out[n++] = {b, p, stem, !letter(*b) || (stem && lightWord(b, size, term))};
        }
    }
    return n;
}

struct InitialsWalk {
    const Piece* pieces;
    unsigned n;
    std::vector<uint64_t>& out;
    unsigned ways = 0;

    void walk(unsigned i, uint64_t code, size_t length, unsigned stems) {
        if (++ways > MaxWays) return;
        if (length >= 2 && stems >= 2) out.push_back(code);
        if (i == n || length == LetterCode::MaxLetters) return;
        const Piece& p = pieces[i];
        if (letter(*p.begin)) walk(i + 1, LetterCode::append(code, length, *p.begin), length + 1, stems + p.stem);
        if (p.optional) walk(i + 1, code, length, stems);
    }
};

struct AbbreviationWalk {
    const Piece* pieces;
    unsigned n;
    const LetterCodeList& list;
    std::vector<unsigned>& out;
    unsigned ways = 0;

    // Each word taken gives its first letter, or its first letters where
    // the abbreviation is of syllables; an optional word may give none.
    void walk(unsigned i, uint64_t code, size_t length, unsigned stems, bool syllables, bool mayLeave) {
        if (++ways > MaxWays) return;
        if (length >= 2 && stems >= 2 && (!syllables || length >= SyllablesLength)) list.find(code, out);
        if (i == n) return;
        const Piece& p = pieces[i];
        uint64_t c = code;
        for (size_t k = 1; k <= p.size() && length + k <= LetterCode::MaxLetters; ++k) {
            c = LetterCode::append(c, length + k - 1, p.begin[k - 1]);
            if (c == 0 || !list.anyWithPrefix(c, length + k)) break;
            walk(i + 1, c, length + k, stems + p.stem, syllables || k > 1, true);
        }
        if (mayLeave && p.optional) walk(i + 1, code, length, stems, syllables, true);
    }
};

bool mayAbbreviate(const PackedName& name, unsigned t, const Variants& variants) {
    PackedField field(name, 3);
    if (!field.isStem(t) || isTerm(name, t)) return false;
    const BufString text = field.token(t);
    if (text.size() < 2 || LetterCode::of(text.begin(), text.end()) == 0) return false;
    return !variants.hasVariants(text, 1) && !variants.hasVariants(text, 2);
}

// The words of a name that may be abbreviations, and its runs of single
// letters written apart (C A D), as codes.
void wordCodes(const PackedName& name, const Variants& variants, std::vector<uint64_t>& out) {
    PackedField field(name, 3);
    if (!field.known()) return;
    const unsigned tokens = field.numTokens();
    uint64_t run = 0;
    size_t runLength = 0;
    for (unsigned t = 0; t <= tokens; ++t) {
        const BufString text = t < tokens ? field.token(t) : BufString();
        if (t < tokens && field.isStem(t) && text.size() == 1 && letter(*text.begin()) &&
            runLength < LetterCode::MaxLetters) {
            run = LetterCode::append(run, runLength++, *text.begin());
            continue;
        }
        if (runLength >= 2) out.push_back(run);
        run = 0;
        runLength = 0;
        if (t < tokens && mayAbbreviate(name, t, variants)) out.push_back(LetterCode::of(text.begin(), text.end()));
    }
}

void sortUnique(std::vector<uint64_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

OnBitmapListInitials::OnBitmapListInitials(const Variants* variants, StorageStats& stats, StorageType keyType,
                                           StorageType idType)
    : variants_(variants), initials_(stats, keyType, idType), abbreviations_(stats, keyType, idType) {}

void OnBitmapListInitials::initialsCodes(const PackedName& name, std::vector<uint64_t>& out) const {
    out.clear();
    if (name.empty() || name.nameCategory() == 1) return;
    Piece pieces[MaxPieces];
    const unsigned n = piecesOf(name, pieces);
    InitialsWalk walk{pieces, n, out};
    for (unsigned s = 0; s < n; ++s) {
        if (!letter(*pieces[s].begin)) continue;
        walk.ways = 0;
        walk.walk(s + 1, LetterCode::append(0, 0, *pieces[s].begin), 1, pieces[s].stem);
    }
    sortUnique(out);
}

void OnBitmapListInitials::abbreviationCodes(const PackedName& name, std::vector<uint64_t>& out) const {
    out.clear();
    if (name.empty()) return;
    wordCodes(name, *variants_, out);
    sortUnique(out);
}

void OnBitmapListInitials::add(const PackedName& name, uint32_t id) {
    std::vector<uint64_t> codes;
    initialsCodes(name, codes);
    for (uint64_t c : codes) initials_.add(c, id);
    abbreviationCodes(name, codes);
    for (uint64_t c : codes) abbreviations_.add(c, id);
}

void OnBitmapListInitials::remove(uint32_t id) {
    initials_.remove(id);
    abbreviations_.remove(id);
}

void OnBitmapListInitials::clear() {
    initials_.clear();
    abbreviations_.clear();
}

void OnBitmapListInitials::search(const PackedName& query, std::vector<unsigned>& out) const {
    if (query.empty()) return;
    // The query's own words as abbreviations of stored names.
    if (initials_.size() > 0) {
        std::vector<uint64_t> codes;
        abbreviationCodes(query, codes);
        for (uint64_t c : codes) initials_.find(c, out);
    }
    // The query as the long name of a stored abbreviation; never a person's
    // given name and surname.
    if (abbreviations_.size() == 0 || query.nameCategory() == 1) return;
    Piece pieces[MaxPieces];
    const unsigned n = piecesOf(query, pieces);
    AbbreviationWalk walk{pieces, n, abbreviations_, out};
    for (unsigned s = 0; s < n; ++s) {
        if (!letter(*pieces[s].begin)) continue;
        walk.ways = 0;
        walk.walk(s, 0, 0, 0, false, false);
    }
}

}  // namespace questor
}  // namespace onomix
