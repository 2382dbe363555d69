/*
 * Splits NUL-terminated narrow or wide text into lower-cased 7-bit tokens with a table-driven
 * state machine, and answers per-token questions for the matchers. A BasicTokenSequence walks its
 * text twice. A counting pass sizes the storage, then a recording pass copies each token into one
 * buffer, looks up its id in an optional TokenIndex and marks its name-data counts as not fetched
 * yet. A TokenSubsequence maps its own positions onto a parent's, so texts, ids and cached counts
 * all come from the parent.
 */
#include "filter/TokenSequence.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>

#include "culture/KDX.h"
#include "filter/TokenIndex.h"

namespace onomix {
namespace sievra {

const char CONSONANTS[] = "bcdfghjklmnpqrstvwxz";

// clang-format off
const int ruleSetCharClasses[128] = {
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0,   // NUL, tab, LF, FF, CR blank
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 6, 0, 6, 6, 6, 6, 4, 6, 6, 7, 10, 5, 5, 5, 5,  // space ! " # $ % & ' ( ) * + , - . /
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 6, 6, 8, 6, 9, 6,   // 0-9 : ; < = > ?
    6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,   // @ A-O
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0,   // P-Z [ \ ] ^ _
    0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,   // ` a-o
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0,   // p-z { | } ~ DEL
};

// The attribute tests below always use this name-mode table, whatever mode built the tokens. '*',
// '<' and '>' are class 0 here, so inside a word they vanish without splitting it: "ab*c" gives
// the token "abc".
const int charClasses[128] = {
    1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 6, 0, 6, 6, 6, 6, 4, 6, 6, 0, 6, 5, 5, 5, 5,   // '*' ignored, '+' punctuation
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 6, 6, 0, 6, 0, 6,   // '<' and '>' ignored
    6, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0,
    0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0,
};

// Row 5 leaves only on '>', and blanks there are not copied, so in rule mode "< pn >" becomes the
// one token "<pn>". Row 6 then lets a single '+' join it, giving "<pn>+".
const int parseStateTable[7][11] = {
    // ign blank letter digit apos delim punct star  <   >   +
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // never entered
    {1, 2, 3, 3, 3, 4, 4, 3, 5, 1, 4},  // start
    {2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // blank run
    {3, 0, 3, 3, 3, 0, 0, 3, 0, 0, 0},  // word
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // single character
    {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 5},  // inside angle brackets
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4},  // after '>'
};
// clang-format on

namespace {

const int CLASS_DELIMITER = 5;

// Codes of 128 or more are class 0, so non-ASCII characters are dropped and, inside a word, do not
// split it.
inline int classOf(const int* table, unsigned code) { return code < 128 ? table[code] : 0; }
// Goes through unsigned char, so a byte above 127 becomes a code of 128 or more instead of a
// negative index.
inline unsigned codeOf(char c) { return static_cast<unsigned char>(c); }
// A negative wide character is no 7-bit code either.
inline unsigned codeOf(wchar_t c) { return c < 0 ? 128u : static_cast<unsigned>(c); }

std::size_t lengthOf(const char* s) { return std::strlen(s); }
std::size_t lengthOf(const wchar_t* s) { return std::wcslen(s); }

// The tokeniser's walk over a NUL-terminated text. At every consumed
// character of class 2 or more `sink.take(char)` is called, at every token
// end `sink.end()`; the sink tells whether a token was completed. Returns
// whether a delimiter character was met.
template <typename Char, typename Sink>
bool walk(const Char* text, const int* table, Sink& sink) {
    bool delimiters = false;
    bool pending = false;  // characters taken since the last token end
    int state = 1;
    std::size_t i = 0;
    for (;;) {
        const Char c = text[i];
        // The terminating NUL counts as a blank, which closes a token still open at the end of the
        // text.
        const int cls = c == 0 ? 1 : classOf(table, codeOf(c));
        if (cls == CLASS_DELIMITER) delimiters = true;
        const int next = parseStateTable[state][cls];
        // A 0 ends the token before this character. The continue does not advance, so the same
        // character is read again from state 1 and can start the next token. Row 1 holds no 0, so
        // no character is read more than twice.
        if (next == 0) {
            // end() runs only after a take, so every token holds at least one character, and runs
            // of blanks make no token.
            if (pending) sink.end();
            pending = false;
            state = 1;
            continue;
        }
        if (cls >= 2) {
            sink.take(static_cast<char>(codeOf(c)));
            pending = true;
        }
        state = next;
        // The NUL was classified above before this test; this is the loop's only exit.
        if (c == 0) break;
        ++i;
    }
    return delimiters;
}

// Counting pass: it uses the same walk and table as the recording pass, so it yields exactly the
// token count that pass will fill.
struct Counter {
    int count = 0;
    void take(char) {}
    void end() { ++count; }
};

// Recording pass: writes taken characters into one buffer with a NUL after each token, and fills
// the parallel arrays at the same position.
struct Recorder {
    char* text;
    const char** tokens;
    int* ids;
    int* gn;
    int* sn;
    const TokenIndex* index;
    std::size_t used = 0;
    std::size_t start = 0;
    int count = 0;

    void take(char c) { text[used++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
    void end() {
        text[used++] = '\0';
        const char* token = text + start;
        start = used;
        tokens[count] = token;
        // Without an index every id is 0; with one, a token the index does not hold gets -1.
        ids[count] = index ? (*index)[token] : 0;
        // -1 means not fetched yet; getGnCount and getSnCount fill both caches on first use.
        gn[count] = -1;
        sn[count] = -1;
        ++count;
    }
};

template <typename Char>
int countTokens(const Char* text, bool ruleMode) {
    Counter counter;
    walk(text, ruleMode ? ruleSetCharClasses : charClasses, counter);
    return counter.count;
}

inline int nameClass(char c) { return classOf(charClasses, codeOf(c)); }

}  // namespace

// ---------------------------------------------------------------------------

TokenSequence::~TokenSequence() {}

// True only for a one-letter token, e.g. "j" but not "jo" or "7".
bool TokenSequence::isInitial(int pos) const {
    const char* t = getToken(pos);
    return t[0] != '\0' && t[1] == '\0' && nameClass(t[0]) == 2;
}

// 'y' is not listed, so "sky" fails. "str" passes with leastLength 3 and fails with 4.
bool TokenSequence::isAllConsonants(int pos, std::uint64_t leastLength) const {
    const char* t = getToken(pos);
    std::uint64_t n = 0;
    for (; t[n] != '\0'; ++n) {
        if (!std::strchr(CONSONANTS, t[n])) return false;
    }
    return n >= leastLength;
}

bool TokenSequence::containsDigit(int pos) const {
    for (const char* t = getToken(pos); *t; ++t) {
        if (nameClass(*t) == 3) return true;
    }
    return false;
}

bool TokenSequence::isAllDigits(int pos) const {
    for (const char* t = getToken(pos); *t; ++t) {
        if (nameClass(*t) != 3) return false;
    }
    return true;
}

bool TokenSequence::isDelimiter(int pos) const { return nameClass(getToken(pos)[0]) == CLASS_DELIMITER; }

bool TokenSequence::isPunctuation(int pos) const { return nameClass(getToken(pos)[0]) == 6; }

int TokenSequence::matchLength(int from, int to, bool caresAboutDelimiters) const {
    int n = to - from;
    // Without delimiters no delimiter token exists, so the plain span is the answer. Example:
    // "smith , john" over [0,3) gives 2 when delimiters are not cared about, and 3 otherwise.
    if (caresAboutDelimiters || !hasDelimiters_) return n;
    for (int i = from; i < to; ++i) {
        if (isDelimiter(i)) --n;
    }
    return n;
}

void TokenSequence::writeSubseq(std::ostream& out, int from, int to) const {
    for (int i = from; i < to; ++i) {
        if (i > from) out << ' ';
        out << getToken(i);
    }
}

void TokenSequence::writeToOstream(std::ostream& out) const { writeSubseq(out, 0, tokenCount_); }

// ---------------------------------------------------------------------------

BasicTokenSequence::BasicTokenSequence(const wchar_t* text, bool ruleMode, const TokenIndex* index)
    : TokenSequence(countTokens(text, ruleMode), false) {
    build(text, lengthOf(text), ruleMode, index);
}

BasicTokenSequence::BasicTokenSequence(const char* text, bool ruleMode, const TokenIndex* index)
    : TokenSequence(countTokens(text, ruleMode), false) {
    build(text, lengthOf(text), ruleMode, index);
}

template <typename Char>
void BasicTokenSequence::build(const Char* text, std::size_t length, bool ruleMode, const TokenIndex* index) {
    // Every token's text is at most its characters plus a NUL, and every
    // character is copied as one byte.
    const std::size_t textSize = length + static_cast<std::size_t>(tokenCount_);
    // Example: "Ann Lee" has length 7 and 2 tokens, so 9 bytes are reserved and "ann\0lee\0" uses
    // 8. More than 100 bytes go to the heap.
    textBuffer_ = textSize > INLINE_TEXT ? new char[textSize] : inlineText_;
    // The four arrays go to the heap together or not at all, so the destructor tests tokens_
    // alone.
    if (tokenCount_ > INLINE_TOKENS) {
        try {
            tokens_ = new const char*[tokenCount_];
            tokenIds_ = new int[tokenCount_];
            gnCounts_ = new int[tokenCount_];
            snCounts_ = new int[tokenCount_];
        } catch (...) {
            if (textBuffer_ != inlineText_) delete[] textBuffer_;
            delete[] tokens_;
            delete[] tokenIds_;
            delete[] gnCounts_;
            throw;
        }
    } else {
        tokens_ = inlineTokens_;
        tokenIds_ = inlineIds_;
        gnCounts_ = inlineGn_;
        snCounts_ = inlineSn_;
    }
    Recorder recorder{textBuffer_, tokens_, tokenIds_, gnCounts_, snCounts_, index};
    // Set by any delimiter character met, even one inside angle brackets, so it may be true
    // without a delimiter token.
    hasDelimiters_ = walk(text, ruleMode ? ruleSetCharClasses : charClasses, recorder);
}

BasicTokenSequence::~BasicTokenSequence() {
    if (textBuffer_ != inlineText_) delete[] textBuffer_;
    if (tokens_ != inlineTokens_) {
        delete[] tokens_;
        delete[] tokenIds_;
        delete[] gnCounts_;
        delete[] snCounts_;
    }
}

int BasicTokenSequence::getGnCount(int pos, const kdx::KDX& nameData) {
    if (gnCounts_[pos] == -1) fillInCounts(pos, nameData);
    return gnCounts_[pos];
}

int BasicTokenSequence::getSnCount(int pos, const kdx::KDX& nameData) {
    if (snCounts_[pos] == -1) fillInCounts(pos, nameData);
    return snCounts_[pos];
}

void BasicTokenSequence::fillInCounts(int pos, const kdx::KDX& nameData) {
    kdx::FieldCounts counts;
    if (nameData.containsKey(tokens_[pos], counts)) {
        gnCounts_[pos] = counts.gnCount;
        snCounts_[pos] = counts.snCount;
    } else {
        gnCounts_[pos] = 0;
        snCounts_[pos] = 0;
    }
}

// ---------------------------------------------------------------------------

TokenSubsequence::TokenSubsequence(TokenSequence& parent, int from, int to, bool keepDelimiters)
    : TokenSequence(0, parent.hasDelimiters() && keepDelimiters), parent_(parent), indexMap_(inlineMap_) {
    const int span = to - from;
    if (span > BasicTokenSequence::INLINE_TOKENS) indexMap_ = new int[span];
    int n = 0;
    for (int p = from; p < to; ++p) {
        if (keepDelimiters || !parent.isDelimiter(p)) indexMap_[n++] = p;
    }
    // Example: parent "smith , john" over [0,3) without delimiters maps to {0, 2}, giving 2
    // tokens. Spans over 10 put the map on the heap.
    tokenCount_ = n;
}

TokenSubsequence::~TokenSubsequence() {
    if (indexMap_ != inlineMap_) delete[] indexMap_;
}

// ---------------------------------------------------------------------------

bool isDelimiter(const char* s) { return s[0] != '\0' && s[1] == '\0' && nameClass(s[0]) == CLASS_DELIMITER; }

bool stringsEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// Strict order on signed bytes, unlike strcmp: a byte of 128 or more is negative here and sorts
// before every 7-bit character. Equal texts give false.
bool stringLess(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const signed char x = static_cast<signed char>(*a);
        const signed char y = static_cast<signed char>(*b);
        if (x == y) {
            if (x == 0) return false;
            continue;
        }
        // A proper prefix comes first even before a byte that is negative
        // as a signed value.
        if (x == 0) return true;
        if (y == 0) return false;
        return x < y;
    }
}

bool stringStartsWith(const char* s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return std::strncmp(s, prefix, n) == 0;
}

bool stringEndsWith(const char* s, const char* suffix) {
    const std::size_t n = std::strlen(s);
    const std::size_t m = std::strlen(suffix);
    // m <= n is tested first, so s + n - m never points before s.
    return m <= n && std::memcmp(s + n - m, suffix, m) == 0;
}

// Trims in place and returns the same string; an all-blank string becomes empty because e stops at
// b.
std::string& trimString(std::string& s) {
    std::size_t b = 0;
    while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    std::size_t e = s.size();
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    s = s.substr(b, e - b);
    return s;
}

}  // namespace sievra
}  // namespace onomix
