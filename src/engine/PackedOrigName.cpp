/*
 * Packs a name's two parts into a byte record with a 7-byte header of single-byte positions and
 * lengths, and reads such records back. The first pack overload builds a record from two strings
 * in the object's own buffer; the others attach to bytes held elsewhere once check has accepted
 * them. Either way bytes_ points at the record and size_ holds its length. partLengths decides how
 * many bytes of each part survive, cutLength keeps each cut on a UTF-8 boundary, and cutToRecord
 * applies the same cut to plain strings. Copying repoints bytes_ into the new buffer only when the
 * source pointed into its own.
 */
#include "engine/PackedOrigName.h"

#include <ostream>

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx, so for example 0xA9 is one and 0xC3 is
// not.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

void writeBytes(std::ostream& os, const unsigned char* beg, size_t n) {
    if (n) os.write(reinterpret_cast<const char*>(beg), static_cast<std::streamsize>(n));
}

}  // namespace

PackedOrigName::PackedOrigName() : size_(0) {}

PackedOrigName::PackedOrigName(const PackedOrigName& other) : PackedData(), size_(other.size_), buffer_(other.buffer_) {
    // A record built here points into its own buffer; an attached one keeps
    // pointing at the bytes it was attached to.
    if (other.bytes_ && !other.buffer_.empty() && other.bytes_ == other.buffer_.data())
        bytes_ = buffer_.data();
    else
        bytes_ = other.bytes_;
}

// Self-assignment returns early; the same ownership test as the copy constructor then decides
// whether bytes_ follows the copied buffer or stays on the attached bytes.
PackedOrigName& PackedOrigName::operator=(const PackedOrigName& other) {
    if (this == &other) return *this;
    buffer_ = other.buffer_;
    size_ = other.size_;
    if (other.bytes_ && !other.buffer_.empty() && other.bytes_ == other.buffer_.data())
        bytes_ = buffer_.data();
    else
        bytes_ = other.bytes_;
    return *this;
}

PackedOrigName::~PackedOrigName() {}

size_t PackedOrigName::cutLength(const std::string& text, size_t limit) {
    // When the text already fits, nothing is cut, even if it ends inside a sequence.
    if (text.size() <= limit) return text.size();
    // text[limit] is the first byte dropped; if it continues a character, that character would be
    // split. Example: bytes C3 A9 with limit 1 see A9 at text[1] and back off to 0.
    size_t n = limit;
    // A UTF-8 sequence is at most four bytes long, so at most three
    // continuation bytes separate the limit from the start of the character
    // it falls in.
    for (int back = 0; back < 3 && n > 0 && isContinuation(static_cast<unsigned char>(text[n])); ++back) --n;
    return n;
}

namespace {

// How many bytes of each part a record keeps; the same for (second, first).
void partLengths(const std::string& first, const std::string& second, size_t& n1, size_t& n2) {
    // The joining blank counts against the room only when both parts are present.
    const bool blank = !first.empty() && !second.empty();
    const size_t room = PackedOrigName::MaxTextBytes - (blank ? 1 : 0);
    n1 = PackedOrigName::cutLength(first, PackedOrigName::MaxPartBytes);
    n2 = PackedOrigName::cutLength(second, PackedOrigName::MaxPartBytes);
    // Example: with both parts present, room is 254 and half is 127. Parts of 100 and 200 bytes
    // make 300, so the 100 stay and the second is cut to 154; parts of 200 and 200 are both cut to
    // 127. Swapping the parts gives each one the same length.
    if (n1 + n2 <= room) return;
    const size_t half = room / 2;
    if (n1 <= half) {
        n2 = PackedOrigName::cutLength(second, room - n1);
    } else if (n2 <= half) {
        n1 = PackedOrigName::cutLength(first, room - n2);
    } else {
        n1 = PackedOrigName::cutLength(first, half);
        n2 = PackedOrigName::cutLength(second, half);
    }
}

}  // namespace

void PackedOrigName::cutToRecord(std::string& first, std::string& second) {
    size_t n1 = 0, n2 = 0;
    partLengths(first, second, n1, n2);
    first.resize(n1);
    second.resize(n2);
}

void PackedOrigName::pack(const std::string& first, const std::string& second, NameCategory nameCategory) {
    const bool blank = !first.empty() && !second.empty();
    size_t n1 = 0, n2 = 0;
    partLengths(first, second, n1, n2);

    std::vector<unsigned char> buf;
    buf.reserve(1024);
    buf.resize(HeaderSize);
    buf[category] = static_cast<unsigned char>(nameCategory);
    // Both positions are fixed at the header size; check refuses a record whose positions differ
    // from it.
    buf[textPos] = HeaderSize;
    buf[firstPos] = HeaderSize;
    buf.insert(buf.end(), first.begin(), first.begin() + n1);
    buf[firstLen] = static_cast<unsigned char>(n1);
    if (blank) buf.push_back(' ');
    // The second part starts after the first part and the optional blank, so its position is at
    // most 7 + 240 + 1 and fits in a byte.
    buf[secondPos] = static_cast<unsigned char>(buf.size());
    buf.insert(buf.end(), second.begin(), second.begin() + n2);
    buf[secondLen] = static_cast<unsigned char>(n2);
    // The text length is n1, plus the blank, plus n2, and partLengths keeps that at 255 or less.
    buf[textLen] = static_cast<unsigned char>(buf.size() - HeaderSize);
    // The trailing 0 makes the record t + 8 bytes long; check looks for it.
    buf.push_back(0);

    // The swap moves the new record into buffer_ and frees the previous one only when buf goes out
    // of scope. bytes_ is then repointed, so an earlier attachment is dropped.
    buffer_.swap(buf);
    bytes_ = buffer_.data();
    size_ = buffer_.size();
}

const char* PackedOrigName::check(const unsigned char* b, size_t available, size_t* recordSize) {
    if (!b) return "no bytes";
    if (available < HeaderSize) return "shorter than its header";
    if (b[textPos] != HeaderSize || b[firstPos] != HeaderSize) return "text not at position 7";
    // end is where the 0 byte must sit; it and the record's length come only from the header's
    // text length.
    const size_t end = HeaderSize + b[textLen];
    if (end + 1 > available) return "text cut off";
    if (b[end] != 0) return "text without its 0 byte";
    if (HeaderSize + b[firstLen] > end) return "first part outside the text";
    // The second part may not start before the first part ends, and may not run past the text.
    if (b[secondPos] < HeaderSize + b[firstLen] || size_t(b[secondPos]) + b[secondLen] > end)
        return "second part outside the text";
    if (recordSize) *recordSize = end + 1;
    return nullptr;
}

void PackedOrigName::pack(unsigned char* bytes) {
    size_t recordSize = 0;
    // MaxSize, the largest possible record, stands in for the available length, so the header
    // alone bounds what is read.
    if (const char* why = check(bytes, MaxSize, &recordSize))
        throw Exception(PackedRecordRefused, std::string("bad packed original name: ") + why);
    bytes_ = bytes;
    size_ = recordSize;
}

void PackedOrigName::pack(const unsigned char* bytes, size_t available) {
    size_t recordSize = 0;
    if (const char* why = check(bytes, available, &recordSize))
        throw Exception(PackedRecordRefused, std::string("bad packed original name: ") + why);
    bytes_ = bytes;
    size_ = recordSize;
}

std::string PackedOrigName::text() const {
    if (!bytes_) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes_) + bytes_[textPos], bytes_[textLen]);
}

std::string PackedOrigName::first() const {
    if (!bytes_) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes_) + bytes_[firstPos], bytes_[firstLen]);
}

std::string PackedOrigName::second() const {
    if (!bytes_) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes_) + bytes_[secondPos], bytes_[secondLen]);
}

void PackedOrigName::print(std::ostream& os) const {
    if (!bytes_) return;
    os << "name          = ";
    writeBytes(os, bytes_ + bytes_[textPos], bytes_[textLen]);
    os << '\n';
    os << "category      = " << unsigned(bytes_[category]) << '\n';
    os << "nameTextBeg   = " << unsigned(bytes_[textPos]) << '\n';
    // The end is one past the last text byte, the position of the 0 byte.
    os << "nameTextEnd   = " << unsigned(bytes_[textPos]) + bytes_[textLen] << '\n';
    printField(os, 1);
    printField(os, 2);
}

void PackedOrigName::printField(std::ostream& os, NameFieldType type) const {
    if (!bytes_ || (type != 1 && type != 2)) return;
    // Types other than 1 and 2 print nothing.
    const unsigned pos = type == 1 ? bytes_[firstPos] : bytes_[secondPos];
    const unsigned len = type == 1 ? bytes_[firstLen] : bytes_[secondLen];
    os << "  field          = ";
    writeBytes(os, bytes_ + pos, len);
    os << '\n';
    os << "  fieldTextBeg   = " << pos << '\n';
    os << "  fieldTextEnd   = " << pos + len << '\n';
}

void PackedOrigName::printRaw(std::ostream& os) const {
    // Each byte is printed in decimal followed by '-'; a record not yet packed has size_ 0 and
    // prints an empty line.
    for (size_t i = 0; i < size_; ++i) os << unsigned(bytes_[i]) << '-';
    os << '\n';
}

}  // namespace questor
}  // namespace onomix
