#include "index/PackedId.h"

#include <cstring>
#include <ostream>

namespace onomix {
namespace questor {

PackedId::~PackedId() { freeStore(); }

void PackedId::freeStore() {
    if (owned_) delete[] bytes_;
    bytes_ = nullptr;
    owned_ = false;
    size_ = 0;
}

void PackedId::pack(unsigned char* bytes) {
    freeStore();
    bytes_ = bytes;
    size_ = std::strlen(reinterpret_cast<const char*>(bytes)) + 1;
}

void PackedId::pack(const std::string& id) {
    freeStore();
    // Cut at an embedded NUL: the record's size is always what attaching to
    // it later measures, so the arena accounting and reuse stay consistent.
    const size_t n = std::strlen(id.c_str());
    unsigned char* copy = new unsigned char[n + 1]();
    std::memcpy(copy, id.data(), n);
    bytes_ = copy;
    owned_ = true;
    size_ = n + 1;
}

void PackedId::print(std::ostream& os) const { os << "idText = " << (bytes_ ? text() : "") << std::endl; }

void PackedId::printRaw(std::ostream& os) const {
    for (size_t i = 0; i < size_; ++i) os << static_cast<unsigned>(bytes_[i]) << '-';
    os << std::endl;
}

}  // namespace questor
}  // namespace onomix
