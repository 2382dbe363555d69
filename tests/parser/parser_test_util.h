#ifndef ONOMIX_TESTS_PARSER_TEST_UTIL_H
#define ONOMIX_TESTS_PARSER_TEST_UTIL_H

// Hand-built tokens, phrases and fields for the parser tests.

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "parser/ParseTree.h"

namespace parsertest {

using namespace onomix::parser;

// Points the name-data library at the parser's fixture image (built from
// tests/data/parser/names.csv). The library reads the variable once, at its
// first use in the process, so every test that builds a token database calls
// this first.
inline void useFixtureNameData() { setenv("ONOMIX_KDX_IMAGE", PARSER_FIXTURE_IMAGE, 1); }

inline NameTokenVector tokens(std::initializer_list<std::pair<const char*, TokenType>> list) {
    NameTokenVector v;
    for (const auto& t : list) v.push_back(NameTokenPtr(new NameToken(t.first, t.second)));
    return v;
}

// A phrase over the given tokens with its stem at `stem`.
inline NamephrasePtr phrase(std::initializer_list<std::pair<const char*, TokenType>> list, size_t stem = 0,
                            int gnCount = 0, int snCount = 0, bool hyphenated = false) {
    NameTokenVector v = tokens(list);
    return NamephrasePtr(new Namephrase(v.begin(), v.end(), v.begin() + stem, hyphenated, snCount, gnCount));
}

// A one-word phrase followed by a blank.
inline NamephrasePtr word(const char* text, TokenType type = TT_NAME, int gnCount = 0, int snCount = 0) {
    return phrase({{text, type}, {" ", TT_WHITESPACE}}, 0, gnCount, snCount);
}

inline NameField field(FieldType type, std::initializer_list<NamephrasePtr> phrases) {
    NamephraseVector v(phrases);
    return NameField(type, v.begin(), v.end());
}

inline std::string plain(const ParsedNameUnit& unit, bool notLast = false) {
    std::string s;
    unit.appendText(s, notLast);
    return s;
}

inline std::string folded(const ParsedNameUnit& unit, bool notLast = false) {
    std::string s;
    unit.appendTransformedText(s, notLast);
    return s;
}

// The folded texts of a phrase list joined by " | ".
inline std::string texts(const NamephraseVector& phrases) {
    std::string s;
    for (size_t i = 0; i < phrases.size(); ++i) {
        if (i) s += " | ";
        s += phrases[i]->getTransformedText();
    }
    return s;
}

}  // namespace parsertest

#endif
