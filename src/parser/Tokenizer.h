#ifndef ONOMIX_PARSER_TOKENIZER_H
#define ONOMIX_PARSER_TOKENIZER_H

#include <string>

#include "parser/ParseTree.h"
#include "runtime/export.h"

namespace onomix {
namespace parser {

// Cuts unfolded UTF-8 text into word (0), number (12), punctuation (9) and
// whitespace (8) tokens holding the input's own bytes. A word keeps the
// periods that follow it ("J.", "DR."); a letter or digit after a period
// starts a new word. Malformed UTF-8 raises QLMP026E.
class ONOMIX_API Tokenizer {
public:
    // Appends the tokens of `text` (up to its first NUL) to `tokens`.
    static void tokenize(const std::string& text, NameTokenVector& tokens);
};

}  // namespace parser
}  // namespace onomix

#endif
