#ifndef ONOMIX_PARSER_PARSETREE_H
#define ONOMIX_PARSER_PARSETREE_H

// The parse tree: a ParsedNames holds ParsedName objects, a name holds
// NameFields, a field holds Namephrases and a phrase holds NameTokens.
// Tokens and phrases are shared between the many intermediate lists of a
// parse through intrusive, non-atomic reference counts; a tree belongs to one
// thread at a time.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/export.h"

namespace onomix {
namespace parser {

// Stored and compared as numbers.
enum TokenType : int {
    TT_UNKNOWN = 0,      // a word before lookup, or a name word found nowhere
    TT_NAME = 1,         // a word the token database does not classify otherwise
    TT_INITIAL = 2,      // a single letter
    TT_PREFIX = 3,       // particle joining the following word ("VAN")
    TT_SUFFIX = 4,       // particle joining the preceding word ("UDDIN")
    TT_TITLE = 5,        // "MR", "DR"
    TT_QUALIFIER = 6,    // "JR", "PHD"
    TT_CONJUNCTION = 7,  // "&", "AND", "OR"
    TT_WHITESPACE = 8,   // a run of blanks, tabs, line breaks, no-break spaces
    TT_PUNCTUATION = 9,  // one punctuation character
    TT_COMMA = 10,
    TT_HYPHEN = 11,
    TT_NUMBER = 12  // a word made of digits
};

enum FieldType : int {
    FT_NONE = 0,
    FT_GIVEN_NAMES = 1,
    FT_SURNAME = 2,
    FT_TITLE = 3,
    FT_QUALIFIER = 4,
    FT_LEADING_CONJUNCTION = 5
};

const int FIELD_TYPE_COUNT = 6;

// Any node of a parse tree, rendered back to text plainly or folded to the
// parser alphabet. `notLast` tells a node that more text follows it, so it
// keeps or supplies the separator after it.
class ONOMIX_API ParsedNameUnit {
public:
    virtual ~ParsedNameUnit();
    virtual void appendText(std::string& text, bool notLast) const;
    virtual void appendTransformedText(std::string& text, bool notLast) const;
    virtual int getNumChildren() const = 0;
    // A non-owning pointer; std::out_of_range for an index outside the children.
    virtual const ParsedNameUnit* getChild(int index) const = 0;

    // appendTransformedText of the node with notLast false.
    std::string getTransformedText() const;

protected:
    ParsedNameUnit() = default;
    ParsedNameUnit(const ParsedNameUnit&) = default;
    ParsedNameUnit& operator=(const ParsedNameUnit&) = default;

    // Throws std::out_of_range unless 0 <= index < count.
    static void checkIndex(int index, size_t count);
};

// One pointer to a token or phrase whose refCount counts the holders.
template <typename T>
class RefCountedPtr {
public:
    RefCountedPtr() : p_(nullptr) {}
    // Shares an existing object (a new one starts with refCount 0).
    explicit RefCountedPtr(T* p) : p_(p) {
        if (p_) ++p_->refCount;
    }
    // A new object copied from `object` (tokens and phrases copy as their
    // copy constructors say: a phrase shares its tokens).
    explicit RefCountedPtr(const T& object) : p_(new T(object)) { p_->refCount = 1; }
    RefCountedPtr(const RefCountedPtr& other) : p_(other.p_) {
        if (p_) ++p_->refCount;
    }
    RefCountedPtr(RefCountedPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~RefCountedPtr() { release(); }

    RefCountedPtr& operator=(const RefCountedPtr& other) {
        if (other.p_) ++other.p_->refCount;
        release();
        p_ = other.p_;
        return *this;
    }
    RefCountedPtr& operator=(RefCountedPtr&& other) noexcept {
        if (this != &other) {
            release();
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }

    // Copy on write: a shared object is replaced by a private copy.
    void makeUnique() {
        if (p_ && p_->refCount > 1) {
            T* copy = new T(*p_);
            copy->refCount = 1;
            --p_->refCount;
            p_ = copy;
        }
    }

    T* get() const { return p_; }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    void release() {
        if (p_ && --p_->refCount == 0) delete p_;
        p_ = nullptr;
    }

    T* p_;
};

template <typename T>
class RefCountedPtrVector : public std::vector<RefCountedPtr<T>> {
public:
    typedef std::vector<RefCountedPtr<T>> Base;
    using Base::Base;
    using Base::push_back;

    // Appends a holder of a new copy of `object`, never the object itself.
    void push_back(const T& object) { Base::push_back(RefCountedPtr<T>(object)); }
};

class ONOMIX_API NameToken : public ParsedNameUnit {
public:
    NameToken(const std::string& text, TokenType type);
    // A new token with the same type and text and no holders.
    NameToken(const NameToken& other);
    NameToken& operator=(const NameToken&) = delete;
    ~NameToken() override;

    void appendText(std::string& text, bool notLast) const override;
    int getNumChildren() const override { return 0; }
    const ParsedNameUnit* getChild(int index) const override;

    // Types 0, 1, 2, 5 and 6 can carry a phrase's meaning.
    bool isNameStem() const {
        return type == TT_UNKNOWN || type == TT_NAME || type == TT_INITIAL || type == TT_TITLE || type == TT_QUALIFIER;
    }
    // Whitespace, punctuation and hyphen: the separator tokens. A comma or a
    // number is not one.
    bool isWhitespaceOrPunctuation() const {
        return type == TT_WHITESPACE || type == TT_PUNCTUATION || type == TT_HYPHEN;
    }

    TokenType type;
    std::string text;  // the input's own characters
    int refCount;
};

typedef RefCountedPtr<NameToken> NameTokenPtr;
typedef RefCountedPtrVector<NameToken> NameTokenVector;

class ONOMIX_API Namephrase : public ParsedNameUnit {
public:
    typedef NameTokenVector::const_iterator iterator;

    // Shares the tokens of [first, last); the stem must lie inside. Note the
    // surname count comes before the given-name count.
    Namephrase(iterator first, iterator last, iterator stem, bool hyphenated, int snCount, int gnCount);
    // A new phrase sharing the same tokens, with the same counts and flags and
    // no holders.
    Namephrase(const Namephrase& other);
    Namephrase& operator=(const Namephrase&) = delete;
    ~Namephrase() override;

    void appendText(std::string& text, bool notLast) const override;
    int getNumChildren() const override { return static_cast<int>(tokens.size()); }
    const ParsedNameUnit* getChild(int index) const override;

    // Sets every non-separator token to `type` (copying shared tokens first).
    void setTokenTypes(TokenType type);
    // A name-word stem without any counts becomes an unknown word.
    void fixStemType();
    // Appends copies of the other phrase's tokens; takes over its stem and
    // counts unless its stem is a particle (or punctuation, which only lends
    // its tokens).
    void mergeWith(const Namephrase& other);

    // The stem token; std::out_of_range when stemIndex lies outside the tokens.
    const NameToken& stem() const;
    TokenType stemType() const { return stem().type; }

    NameTokenVector tokens;
    uint64_t stemIndex;
    uint64_t trimmedTokenCount;  // tokens up to the last non-separator one
    uint64_t wordTokenCount;     // non-separator tokens
    int gnCount;
    int snCount;  // gnCount + snCount below 0 marks an initial
    bool hyphenated;
    // The phrase stood before the comma of "SURNAME, Given Names": the writer
    // made it (part of) the surname.
    bool beforeComma;
    int refCount;

private:
    void countTokens();
};

typedef RefCountedPtr<Namephrase> NamephrasePtr;
typedef RefCountedPtrVector<Namephrase> NamephraseVector;

class ONOMIX_API NameField : public ParsedNameUnit {
public:
    typedef NamephraseVector::const_iterator iterator;

    NameField();
    NameField(FieldType type, iterator first, iterator last);
    NameField(const NameField& other) = default;
    NameField& operator=(const NameField& other) = default;
    // Moving hands the phrases over without touching their counts.
    NameField(NameField&& other) noexcept = default;
    NameField& operator=(NameField&& other) noexcept = default;
    ~NameField() override;

    int getNumChildren() const override { return static_cast<int>(phrases.size()); }
    const ParsedNameUnit* getChild(int index) const override;

    FieldType fieldType;
    NamephraseVector phrases;
};

class ONOMIX_API ParsedName : public ParsedNameUnit {
public:
    static const double SCORE_NOT_AVAILABLE;
    static constexpr uint64_t FIELD_NOT_AVAILABLE = 0xFFFFFFFFu;

    explicit ParsedName(const std::vector<NameField>& fields);
    explicit ParsedName(std::vector<NameField>&& fields);
    ParsedName(const ParsedName& other);
    ParsedName(ParsedName&& other) noexcept;
    ParsedName& operator=(const ParsedName& other) = default;
    ParsedName& operator=(ParsedName&& other) noexcept = default;
    ~ParsedName() override;

    void appendText(std::string& text, bool notLast) const override;
    int getNumChildren() const override { return static_cast<int>(fields.size()); }
    const ParsedNameUnit* getChild(int index) const override;

    // True when the given-name field stands before the surname field (a name
    // with given names and no surname included).
    bool gnComesFirst() const { return fieldIndex[FT_GIVEN_NAMES] < fieldIndex[FT_SURNAME]; }
    bool hasField(FieldType type) const { return fieldIndex[type] != FIELD_NOT_AVAILABLE; }
    // The field of that type, or EMPTY_FIELD when the name lacks it.
    const NameField& field(FieldType type) const;

    std::vector<NameField> fields;
    uint64_t fieldIndex[FIELD_TYPE_COUNT];
    double validity;
    // A comma between surname and given names decided the fields: no second
    // reading may move words across it.
    bool commaOrder;
    // A second reading offered only beside the written order, which stands
    // (one word alone spoke for it): searches try it too, a name created
    // from the text keeps the written order.
    bool alternative;
};

class ONOMIX_API ParsedNames : public ParsedNameUnit {
public:
    ParsedNames(const std::string& text, const std::vector<ParsedName>& names);
    ParsedNames(const std::string& text, std::vector<ParsedName>&& names);
    ~ParsedNames() override;

    void appendText(std::string& text, bool notLast) const override;
    int getNumChildren() const override { return static_cast<int>(names.size()); }
    const ParsedNameUnit* getChild(int index) const override;

    std::string text;
    std::vector<ParsedName> names;
};

class ONOMIX_API NameStats : public ParsedNameUnit {
public:
    NameStats(const std::string& text, const NamephraseVector& phrases);
    ~NameStats() override;

    void appendText(std::string& text, bool notLast) const override;
    int getNumChildren() const override { return static_cast<int>(phrases.size()); }
    const ParsedNameUnit* getChild(int index) const override;

    std::string text;
    NamephraseVector phrases;
};

// The field used in place of one a name lacks: type 0, no phrases, renders as
// the empty string. It is built before any other static object of the library
// and never destroyed, so threads still parsing at exit may read it.
extern ONOMIX_API const NameField& EMPTY_FIELD;

}  // namespace parser
}  // namespace onomix

#endif
