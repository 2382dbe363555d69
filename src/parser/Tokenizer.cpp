#include "parser/Tokenizer.h"

#include <algorithm>

#include "parser/CharMapper.h"

namespace onomix {
namespace parser {

namespace {

void emit(const char* base, size_t begin, size_t end, TokenType type, NameTokenVector& tokens) {
    tokens.push_back(NameTokenPtr(new NameToken(std::string(base + begin, end - begin), type)));
}

}  // namespace

void Tokenizer::tokenize(const std::string& text, NameTokenVector& tokens) {
    // A name's words and the blanks between them fit at once; every token
    // takes a byte at least.
    tokens.reserve(tokens.size() + std::min<size_t>(text.size(), 16));
    const char* base = text.c_str();
    UTF8Converter converter(base);
    // `at` is where the code point h starts; the NUL (h = 0) ends the text
    // and is never consumed by any of the loops below.
    size_t at = converter.offset();
    int h = converter.getNextUChar();
    while (h != 0) {
        int cls = getCharClass(h);
        size_t begin = at;
        if (cls == CC_PUNCTUATION) {
            at = converter.offset();
            emit(base, begin, at, TT_PUNCTUATION, tokens);
            h = converter.getNextUChar();
        } else if (cls == CC_SPACE) {
            do {
                at = converter.offset();
                h = converter.getNextUChar();
            } while (h != 0 && getCharClass(h) == CC_SPACE);
            emit(base, begin, at, TT_WHITESPACE, tokens);
        } else if (cls == CC_LETTER || cls == CC_DIGIT) {
            TokenType type = TT_NUMBER;
            while (h != 0 && (cls == CC_OTHER || cls == CC_LETTER || cls == CC_DIGIT)) {
                if (cls == CC_LETTER) type = TT_UNKNOWN;
                at = converter.offset();
                h = converter.getNextUChar();
                cls = getCharClass(h);
            }
            while (h != 0 && (cls == CC_PERIOD || cls == CC_OTHER)) {
                at = converter.offset();
                h = converter.getNextUChar();
                cls = getCharClass(h);
            }
            emit(base, begin, at, type, tokens);
        } else {
            // A stray period, control character or symbol outside a word.
            at = converter.offset();
            h = converter.getNextUChar();
        }
    }
}

}  // namespace parser
}  // namespace onomix
