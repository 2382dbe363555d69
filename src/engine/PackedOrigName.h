#ifndef ONOMIX_ENGINE_PACKEDORIGNAME_H
#define ONOMIX_ENGINE_PACKEDORIGNAME_H

// Packed original-script name: a name's text in its own script, for the
// native-script score. Layout (single-byte positions and lengths):
//   0   category
//   1   position of the text, always 7
//   2   text length t: first part, joining blank when present, second part
//   3   position of the first part, always 7
//   4   length of the first part
//   5   position of the second part
//   6   length of the second part
//   7   the text (t bytes), then a 0 byte; the record is t + 8 bytes long.
//
// Lengths are single bytes, so the text never exceeds 255 bytes: each part
// keeps at most 240 bytes, and when the two (with the blank) still exceed
// 255, the shorter part keeps up to half of the room (127 bytes) and the
// longer one takes what is left (both parts over half: 127 bytes each). The
// cut does not depend on which part comes first, so the records of the same
// two texts hold the same bytes of each part whichever part they put first
// (the preprocessed-name blob puts the surname first, the list's name store
// the given name). Every part is cut at a UTF-8 character boundary, never
// inside a sequence; the bytes are not otherwise checked, so text that is not
// UTF-8 is stored as it is (its cut backs off at most three continuation
// bytes).
//
// A record may thus hold less than the name did. The engine compares
// original-script texts as a record holds them on every path (two names, two
// blobs, a list search), so that the paths score a pair alike: cutToRecord.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/PackedName.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class ONOMIX_API PackedOrigName : public PackedData {
public:
    enum Byte { category = 0, textPos = 1, textLen = 2, firstPos = 3, firstLen = 4, secondPos = 5, secondLen = 6 };
    static constexpr size_t HeaderSize = 7;
    static constexpr size_t MaxPartBytes = 240;
    static constexpr size_t MaxTextBytes = 255;
    static constexpr size_t MaxSize = HeaderSize + MaxTextBytes + 1;

    PackedOrigName();
    PackedOrigName(const PackedOrigName& other);
    PackedOrigName& operator=(const PackedOrigName& other);
    ~PackedOrigName() override;

    // Builds the record in the object's own buffer from two UTF-8 texts.
    void pack(const std::string& first, const std::string& second, NameCategory nameCategory);
    // Attaches to a record stored by the library (see PackedData::pack).
    void pack(unsigned char* bytes) override;
    // Attaches to a record that must lie within the first `available` bytes;
    // a record that does not is refused with QLMH080E and the object keeps
    // its previous state.
    void pack(const unsigned char* bytes, size_t available);
    // Attaches to a record of `recordSize` bytes that its caller has just
    // checked (check) within the bytes it lies in, without checking it
    // again. Nothing else may come this way.
    void packStored(const unsigned char* bytes, size_t recordSize) {
        bytes_ = bytes;
        size_ = recordSize;
    }

    size_t size() const override { return size_; }
    const unsigned char* store() const override { return bytes_; }
    bool empty() const { return bytes_ == nullptr; }

    int nameCategory() const { return bytes_ ? bytes_[category] : 0; }
    std::string text() const;
    std::string first() const;
    std::string second() const;

    void print(std::ostream& os) const override;
    // Field type 1 is the first part, 2 the second.
    void printField(std::ostream& os, NameFieldType type) const;
    void printRaw(std::ostream& os) const override;

    // Null when the bytes hold a well-formed record within `available` bytes
    // (its length then goes to *recordSize), otherwise what is wrong.
    static const char* check(const unsigned char* bytes, size_t available, size_t* recordSize);
    // Length of the longest beginning of `text` of at most `limit` bytes that
    // does not end inside a UTF-8 sequence.
    static size_t cutLength(const std::string& text, size_t limit);
    // Cuts two parts in place to what a record packed from them holds (in
    // either order).
    static void cutToRecord(std::string& first, std::string& second);

private:
    size_t size_;
    std::vector<unsigned char> buffer_;
};

}  // namespace questor
}  // namespace onomix

#endif
