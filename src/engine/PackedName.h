#ifndef ONOMIX_ENGINE_PACKEDNAME_H
#define ONOMIX_ENGINE_PACKEDNAME_H

// Packed byte records of the engine. The scorers read names only in packed
// form, and the list search keeps these records byte for byte in its arenas
// and attaches to them again, so the layouts are an interface:
//
// Packed name (every position and length a single byte, counted from the
// start of the record):
//   0        category (1 person, 2 organisation)
//   1        position of the name text, always 3
//   2        position just past the name text, where a 0 byte stands
//   3..      name text: given name, one blank when both fields have text,
//            surname; then the 0 byte
//   +10      given-name field record  (organisation: the organisation field)
//   +10      surname field record
//   +10      whole-name field record
//   5 each   given-name tokens, then surname tokens
// Field record: culture, state, has-TAQs, stems, tokens, text begin, text
// end, compressed-span begin and end, tokens in the compressed span.
// Token entry: text begin, text end, type, has-variants, is-term. The
// has-variants byte holds flags: bit 0 has variants, bit 1 (TokenLowered)
// the word was written with small letters in a text written in both cases
// (see TokenInfo::lowered). A record written before that bit existed has it
// clear, which reads as it read then.
//
// A name text may hold at most 252 bytes (the parser keeps 241 at most) and a
// field at most 16 tokens; a record is therefore at most 446 bytes long.
//
// Bytes handed in from outside are checked before anything is read from
// them: every position, span and token count must lie inside the record and
// the record inside the bytes given. A record that fails is refused with the
// engine error QLMH080E and the attaching object keeps its previous state.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "engine/EngineErrors.h"
#include "engine/NameInfo.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Abstract byte record: the list search stores and re-attaches every packed
// kind through this interface alone.
class ONOMIX_API PackedData {
public:
    PackedData() : bytes_(nullptr) {}
    virtual ~PackedData();

    // Attaches to a complete record that the library itself stored, without
    // copying it; the record's own header tells its length. The record is
    // checked against that length. Bytes of unknown origin or length go
    // through the sized form of the concrete class instead.
    virtual void pack(unsigned char* bytes) = 0;
    virtual size_t size() const = 0;
    virtual const unsigned char* store() const = 0;
    virtual void print(std::ostream& os) const = 0;
    virtual void printRaw(std::ostream& os) const = 0;

protected:
    PackedData(const PackedData&) = default;
    PackedData& operator=(const PackedData&) = default;

    const unsigned char* bytes_;
};

class ONOMIX_API PackedName : public PackedData {
public:
    // Byte offsets inside the header, a field record and a token entry.
    enum HeaderByte { category = 0, nameTextBeg = 1, nameTextEnd = 2 };
    enum FieldByte {
        fieldCulture = 0,
        fieldState = 1,
        fieldHasTaqs = 2,
        fieldNumStems = 3,
        fieldNumTokens = 4,
        fieldTextBeg = 5,
        fieldTextEnd = 6,
        fieldCompTextBeg = 7,
        fieldCompTextEnd = 8,
        fieldNumCompTokens = 9
    };
    enum TokenByte { tokenTextBeg = 0, tokenTextEnd = 1, tokenType = 2, tokenHasVars = 3, tokenIsTerm = 4 };
    // Bits of the has-variants byte.
    enum TokenFlag : unsigned char { TokenHasVariants = 1, TokenLowered = 2 };
    static bool hasVariants(const unsigned char* token) { return (token[tokenHasVars] & TokenHasVariants) != 0; }
    static bool lowered(const unsigned char* token) { return (token[tokenHasVars] & TokenLowered) != 0; }

    static constexpr size_t HeaderSize = 3;
    static constexpr size_t FieldRecordSize = 10;
    static constexpr size_t TokenEntrySize = 5;
    static constexpr size_t MaxNameText = 252;  // keeps the 0 byte's position within a byte
    static constexpr size_t MaxTokens = 16;     // per field
    static constexpr size_t MaxSize =
        HeaderSize + MaxNameText + 1 + 3 * FieldRecordSize + 2 * MaxTokens * TokenEntrySize;

    PackedName();
    PackedName(const PackedName& other);
    PackedName(PackedName&& other) noexcept;
    PackedName& operator=(const PackedName& other);
    PackedName& operator=(PackedName&& other) noexcept;
    ~PackedName() override;

    // Builds the record of a parse result into a store of its own. A parse
    // result that does not fit the layout (text too long, more than 16
    // tokens a field, a token count that differs from the token list, an
    // offset outside its field's text) is refused with QLMH080E and the
    // record keeps its previous state.
    void pack(const NameInfo& info);
    // Copies a record into a store of its own with its given-name and
    // surname fields exchanged (field records and token entries; the text
    // and the whole-name field stay): the name read with its words in the
    // other fields. An empty record makes an empty one. `from` must not be
    // this record.
    void packCrossed(const PackedName& from);
    // Copies a record into a store of its own with the cultures of its
    // given-name and surname field records replaced (-1, not given, stored
    // as 255, as pack stores it): the record of the same parse under those
    // cultures. A culture that does not fit a byte is refused as pack
    // refuses it, the record keeping its previous state. An empty record
    // makes an empty one. `from` must not be this record.
    void packRecultured(const PackedName& from, Culture gnCulture, Culture snCulture);
    // Attaches to a record stored by the library (see PackedData::pack).
    void pack(unsigned char* bytes) override;
    // Attaches to a record that must lie within the first `available` bytes.
    void pack(const unsigned char* bytes, size_t available);
    // Attaches to a record the list search checked when it stored it in its
    // arenas, or that its caller has just checked (check) within the bytes
    // it lies in, without checking it again: its length is read from its
    // header. Nothing else may come this way.
    void packStored(const unsigned char* bytes);

    size_t size() const override { return size_; }
    const unsigned char* store() const override { return bytes_; }
    bool empty() const { return bytes_ == nullptr; }
    bool owns() const { return owns_; }

    // Releases an owned store; the record becomes empty and not owning.
    void freeStore();

    // Readers of a non-empty record. Field types: 1 given name, 2 surname,
    // 3 whole name. The whole name has no token array of its own: its
    // tokens are the given-name tokens followed by the surname tokens.
    int nameCategory() const { return bytes_[category]; }
    // Read for every word of every pair scored: kept inline.
    const unsigned char* field(NameFieldType type) const {
        if (!bytes_) return nullptr;
        switch (type) {
        case 1:
            return bytes_ + gnField_;
        case 2:
            return bytes_ + snField_;
        case 3:
            return bytes_ + nameField_;
        default:
            return nullptr;
        }
    }
    const unsigned char* tokens(NameFieldType type) const {
        if (!bytes_) return nullptr;
        switch (type) {
        case 1:
        case 3:
            return bytes_ + gnTokens_;
        case 2:
            return bytes_ + snTokens_;
        default:
            return nullptr;
        }
    }
    unsigned fieldByte(NameFieldType type, FieldByte which) const { return field(type)[which]; }
    unsigned numTokens(NameFieldType type) const { return fieldByte(type, fieldNumTokens); }
    const unsigned char* token(NameFieldType type, unsigned index) const {
        return tokens(type) + index * TokenEntrySize;
    }
    // Text of the record from one position to another.
    const char* text(unsigned position) const { return reinterpret_cast<const char*>(bytes_) + position; }
    std::string nameText() const;
    std::string fieldText(NameFieldType type) const;
    std::string compText(NameFieldType type) const;
    std::string tokenText(NameFieldType type, unsigned index) const;

    void print(std::ostream& os) const override;
    void printField(std::ostream& os, NameFieldType type) const;
    void printTokens(std::ostream& os, NameFieldType type) const;
    void printRaw(std::ostream& os) const override;

    // Null when the bytes hold a well-formed record within `available` bytes
    // (its length then goes to *recordSize), otherwise what is wrong.
    static const char* check(const unsigned char* bytes, size_t available, size_t* recordSize);

private:
    void attach(const unsigned char* bytes, size_t recordSize, bool owned);
    void release();

    bool owns_;
    size_t size_;
    size_t gnField_;
    size_t snField_;
    size_t nameField_;
    size_t gnTokens_;
    size_t snTokens_;
    // Bytes of the owned store; packing a record that fits writes it there.
    size_t capacity_;
};

}  // namespace questor
}  // namespace onomix

#endif
