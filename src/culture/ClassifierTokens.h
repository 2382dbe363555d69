#ifndef ONOMIX_CULTURE_CLASSIFIERTOKENS_H
#define ONOMIX_CULTURE_CLASSIFIERTOKENS_H

// How the culture classifier cuts a text into tokens. The classifier's
// pipelines and the trainer (tools/classifier) both cut with these rules, so
// the model is trained on exactly the tokens it is later asked about.

#include <cstring>
#include <string>

namespace onomix {
namespace classifier {

// Letters beyond this many are not scored: a token's scoring work and the
// pair count n(n-1)/2 stay bounded whatever its length.
const int MAX_SCORED_LETTERS = 64;

// The upper-case letter of byte c, or 0 when c is no letter.
inline char tokenLetter(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return char(c);
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    return 0;
}

// Bytes dropped inside a token without ending it (O'BRIEN reads OBRIEN).
inline bool tokenIgnored(unsigned char c) { return c == '\'' || c == '~'; }

// Tokens that are never scored: too short, or a title or a placeholder word.
inline bool tokenSkipped(const char* letters, std::size_t n) {
    if (n < 2) return true;
    static const char* const words[] = {"ADM",  "FNU",  "LNU", "LTC", "MME", "MRS", "NFN", "NLN",
                                        "MISS", "MLLE", "DR",  "JR",  "SR",  "LT",  "MR",  "MS"};
    for (const char* w : words) {
        if (std::strlen(w) == n && std::memcmp(w, letters, n) == 0) return true;
    }
    return false;
}

// Calls token(word) for every token of text[0, size) that the pipelines
// score: upper-case letters, dropped bytes removed, skipped tokens left out.
template <typename Token>
void forEachToken(const char* text, std::size_t size, Token token) {
    std::string word;
    auto finish = [&]() {
        if (!tokenSkipped(word.data(), word.size())) token(word);
        word.clear();
    };
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (char l = tokenLetter(c)) {
            word += l;
        } else if (!tokenIgnored(c)) {
            finish();
        }
    }
    finish();
}

}  // namespace classifier
}  // namespace onomix

#endif
