#ifndef ONOMIX_INDEX_PACKEDID_H
#define ONOMIX_INDEX_PACKEDID_H

#include <cstddef>
#include <iosfwd>
#include <string>

#include "engine/PackedName.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// The id text of a stored entry as a packed record: the text with its
// terminating NUL, which is part of the record. An id is a C string: it ends
// at its first NUL byte.
class ONOMIX_API PackedId : public PackedData {
public:
    PackedId() : owned_(false), size_(0) {}
    ~PackedId() override;

    PackedId(const PackedId&) = delete;
    PackedId& operator=(const PackedId&) = delete;

    // Attaches to NUL-terminated bytes without copying them.
    void pack(unsigned char* bytes) override;
    // Copies the id (up to its first NUL) into bytes of its own.
    void pack(const std::string& id);

    size_t size() const override { return size_; }
    const unsigned char* store() const override { return bytes_; }
    const char* text() const { return reinterpret_cast<const char*>(bytes_); }

    // "idText = " and the text, then the end of the line.
    void print(std::ostream& os) const override;
    // Every byte, the NUL included, in decimal followed by "-"; then the end
    // of the line.
    void printRaw(std::ostream& os) const override;

    // Frees owned bytes; the record becomes empty.
    void freeStore();

private:
    bool owned_;
    size_t size_;
};

}  // namespace questor
}  // namespace onomix

#endif
