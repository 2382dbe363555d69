/*
 * Implements the parse-tree units: tokens, phrases, fields, names, name lists and statistics. Each
 * unit builds its text by asking its children in order, passing down whether more text follows so
 * that only the very last unit drops its trailing blanks and punctuation. Phrases and tokens are
 * shared through reference-counted pointers: code that changes one calls makeUnique first, and a
 * copy starts with a count of 0. A name finds its fields by type through fieldIndex; an absent
 * type yields one shared empty field.
 */
#include "parser/ParseTree.h"

#include <utility>

#include "parser/CharMapper.h"
#include "parser/NoDestroy.h"

namespace onomix {
namespace parser {

namespace {
// Held in NoDestroy with the earliest priority so that field() can return it during static
// initialisation and while the process exits.
NoDestroy<NameField> emptyField __attribute__((init_priority(101)));

bool endsWithPeriod(const std::string& text) { return !text.empty() && text.back() == '.'; }
}  // namespace

// Binding a reference to a static object is constant initialisation, so the
// reference is usable whatever order the other units are initialised in.
const NameField& EMPTY_FIELD = emptyField.value;

// ---- ParsedNameUnit ----

ParsedNameUnit::~ParsedNameUnit() {}

// Every child but the last is told that text follows; the last child inherits the caller's
// notLast.
void ParsedNameUnit::appendText(std::string& text, bool notLast) const {
    int n = getNumChildren();
    for (int i = 0; i < n; ++i) getChild(i)->appendText(text, notLast || i + 1 < n);
}

// The plain text is built first and folded as a whole by CharMapper, then appended.
void ParsedNameUnit::appendTransformedText(std::string& text, bool notLast) const {
    std::string plain;
    appendText(plain, notLast);
    std::string folded;
    CharMapper::mapString(plain, folded);
    text += folded;
}

std::string ParsedNameUnit::getTransformedText() const {
    std::string text;
    appendTransformedText(text, false);
    return text;
}

// Rejects a negative index and one at or past count with std::out_of_range, so getChild never
// reads outside its vector.
void ParsedNameUnit::checkIndex(int index, size_t count) {
    if (index < 0 || static_cast<size_t>(index) >= count) throw std::out_of_range("Out of range");
}

// ---- NameToken ----

NameToken::NameToken(const std::string& text, TokenType type) : type(type), text(text), refCount(0) {}

// The copy has no owners yet, so its count starts at 0 rather than the original's.
NameToken::NameToken(const NameToken& other) : ParsedNameUnit(), type(other.type), text(other.text), refCount(0) {}

NameToken::~NameToken() {}

void NameToken::appendText(std::string& out, bool) const { out += text; }

// A token is a leaf: every index throws.
const ParsedNameUnit* NameToken::getChild(int) const { throw std::out_of_range("Out of range"); }

// ---- Namephrase ----

Namephrase::Namephrase(iterator first, iterator last, iterator stem, bool hyphenated, int snCount, int gnCount)
    : tokens(first, last), stemIndex(static_cast<uint64_t>(stem - first)), trimmedTokenCount(0), wordTokenCount(0),
      gnCount(gnCount), snCount(snCount), hyphenated(hyphenated), beforeComma(false), refCount(0) {
    countTokens();
}

Namephrase::Namephrase(const Namephrase& other)
    : ParsedNameUnit(), tokens(other.tokens), stemIndex(other.stemIndex), trimmedTokenCount(other.trimmedTokenCount),
      wordTokenCount(other.wordTokenCount), gnCount(other.gnCount), snCount(other.snCount),
      hyphenated(other.hyphenated), beforeComma(other.beforeComma), refCount(0) {}

Namephrase::~Namephrase() {}

// trimmedTokenCount ends up as the index where the final run of blanks and punctuation starts. For
// example, with the tokens VAN, blank, DER and a comma token, it falls to 1 at the blank, returns
// to 4 at DER and ends at 3; wordTokenCount ends at 2.
void Namephrase::countTokens() {
    const uint64_t n = tokens.size();
    trimmedTokenCount = n;
    wordTokenCount = n;
    for (uint64_t i = 0; i < n; ++i) {
        if (tokens[i]->isWhitespaceOrPunctuation()) {
            --wordTokenCount;
            if (trimmedTokenCount == n) trimmedTokenCount = i;
        } else {
            trimmedTokenCount = n;
        }
    }
}

const NameToken& Namephrase::stem() const {
    if (stemIndex >= tokens.size()) throw std::out_of_range("Out of range");
    return *tokens[stemIndex];
}

// A phrase that ends the text stops at trimmedTokenCount, which drops its trailing separators.
// Between two adjacent word tokens a blank is inserted, unless the text so far ends with a period.
void Namephrase::appendText(std::string& text, bool notLast) const {
    const uint64_t k = notLast ? tokens.size() : trimmedTokenCount;
    for (uint64_t i = 0; i < k; ++i) {
        text += tokens[i]->text;
        if (i + 1 < k && !tokens[i]->isWhitespaceOrPunctuation() && !tokens[i + 1]->isWhitespaceOrPunctuation() &&
            !endsWithPeriod(text))
            text += ' ';
    }
    // A phrase followed by more text always ends with some separator, except
    // after a period ("J." stays "J.").
    if (notLast && trimmedTokenCount == tokens.size() && !endsWithPeriod(text)) text += ' ';
}

const ParsedNameUnit* Namephrase::getChild(int index) const {
    checkIndex(index, tokens.size());
    return tokens[index].get();
}

// Separators and tokens that already have the type are left alone. Each other token is copied
// before it changes, so other phrases that share it keep the old type.
void Namephrase::setTokenTypes(TokenType type) {
    for (NameTokenPtr& token : tokens) {
        if (token->isWhitespaceOrPunctuation() || token->type == type) continue;
        token.makeUnique();
        token->type = type;
    }
}

// A name stem with neither a given-name count nor a surname count is one the name data do not
// hold, so it is typed as unknown.
void Namephrase::fixStemType() {
    if (stemIndex >= tokens.size()) return;
    NameTokenPtr& s = tokens[stemIndex];
    if (s->type == TT_NAME && gnCount == 0 && snCount == 0) {
        s.makeUnique();
        s->type = TT_UNKNOWN;
    }
}

// Punctuation leaves trimmedTokenCount unchanged, so a merged comma becomes a trailing separator.
// For example, SMITH merged with a comma has 1 trimmed token of 2: it reads SMITH at the end of
// the text and SMITH, before more text. A prefix or suffix keeps this phrase's stem and counts,
// while any other word moves the stem to its own.
void Namephrase::mergeWith(const Namephrase& other) {
    const NameToken& otherStem = other.stem();
    if (otherStem.type != TT_PUNCTUATION) {
        const uint64_t n = tokens.size();
        trimmedTokenCount = n + other.trimmedTokenCount;
        wordTokenCount += other.wordTokenCount;
        if (otherStem.type != TT_PREFIX && otherStem.type != TT_SUFFIX) {
            stemIndex = n + other.stemIndex;
            gnCount = other.gnCount;
            snCount = other.snCount;
            hyphenated = other.hyphenated;
        }
    }
    // `other` may be this very phrase: take the count first.
    const size_t count = other.tokens.size();
    tokens.reserve(tokens.size() + count);
    for (size_t i = 0; i < count; ++i) tokens.push_back(*other.tokens[i]);
}

// ---- NameField ----

NameField::NameField() : fieldType(FT_NONE) {}

NameField::NameField(FieldType type, iterator first, iterator last) : fieldType(type), phrases(first, last) {}

NameField::~NameField() {}

const ParsedNameUnit* NameField::getChild(int index) const {
    checkIndex(index, phrases.size());
    return phrases[index].get();
}

// ---- ParsedName ----

const double ParsedName::SCORE_NOT_AVAILABLE = -1.0;

// Copies the vector, then builds through the moving constructor so that both share one indexing
// step.
ParsedName::ParsedName(const std::vector<NameField>& fields) : ParsedName(std::vector<NameField>(fields)) {}

ParsedName::ParsedName(std::vector<NameField>&& fields)
    : fields(std::move(fields)), validity(SCORE_NOT_AVAILABLE), commaOrder(false), alternative(false) {
    // Every type starts as absent; the loop then records each field's position under its type.
    for (uint64_t& slot : fieldIndex) slot = FIELD_NOT_AVAILABLE;
    // Of two fields of one type the later one is named.
    for (size_t i = 0; i < this->fields.size(); ++i) fieldIndex[this->fields[i].fieldType] = i;
}

ParsedName::ParsedName(const ParsedName& other)
    : ParsedNameUnit(), fields(other.fields), validity(other.validity), commaOrder(other.commaOrder),
      alternative(other.alternative) {
    // The fields keep their order in the copy, so the positions stay valid.
    for (int i = 0; i < FIELD_TYPE_COUNT; ++i) fieldIndex[i] = other.fieldIndex[i];
}

ParsedName::ParsedName(ParsedName&& other) noexcept
    : ParsedNameUnit(), fields(std::move(other.fields)), validity(other.validity), commaOrder(other.commaOrder),
      alternative(other.alternative) {
    for (int i = 0; i < FIELD_TYPE_COUNT; ++i) fieldIndex[i] = other.fieldIndex[i];
}

ParsedName::~ParsedName() {}

const NameField& ParsedName::field(FieldType type) const {
    uint64_t i = fieldIndex[type];
    return i == FIELD_NOT_AVAILABLE ? EMPTY_FIELD : fields[i];
}

// When text follows, every field is written with its separators, the leading conjunction included.
// When the name is last, the leading conjunction is skipped.
void ParsedName::appendText(std::string& text, bool notLast) const {
    const size_t n = fields.size();
    for (size_t i = 0; i < n; ++i) {
        if (notLast) {
            fields[i].appendText(text, true);
        } else if (i != fieldIndex[FT_LEADING_CONJUNCTION]) {
            // The leading conjunction is no part of the name proper.
            fields[i].appendText(text, i + 1 < n);
        }
    }
}

const ParsedNameUnit* ParsedName::getChild(int index) const {
    checkIndex(index, fields.size());
    return &fields[index];
}

// ---- ParsedNames ----

ParsedNames::ParsedNames(const std::string& text, const std::vector<ParsedName>& names) : text(text), names(names) {}

ParsedNames::ParsedNames(const std::string& text, std::vector<ParsedName>&& names)
    : text(text), names(std::move(names)) {}

ParsedNames::~ParsedNames() {}

// Gives the text the names were parsed from, not the text rebuilt from its fields.
void ParsedNames::appendText(std::string& out, bool) const { out += text; }

const ParsedNameUnit* ParsedNames::getChild(int index) const {
    checkIndex(index, names.size());
    return &names[index];
}

// ---- NameStats ----

NameStats::NameStats(const std::string& text, const NamephraseVector& phrases) : text(text), phrases(phrases) {}

NameStats::~NameStats() {}

// Like ParsedNames, gives back the text as passed in.
void NameStats::appendText(std::string& out, bool) const { out += text; }

const ParsedNameUnit* NameStats::getChild(int index) const {
    checkIndex(index, phrases.size());
    return phrases[index].get();
}

}  // namespace parser
}  // namespace onomix
