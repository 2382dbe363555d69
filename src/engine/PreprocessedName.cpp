/*
 * Builds and reads the byte blob of a preprocessed name. write emits the version, the category and
 * both cultures, then the packed name, the optional regularized name and the optional original
 * record, each behind a length or flag byte. check and attach both run locate over the whole blob
 * first. check returns locate's reason, while attach throws it and touches the records only after
 * every span has passed.
 */
#include "engine/PreprocessedName.h"

#include <cstring>
#include <string>
#include <utility>

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

const size_t LengthByteMax = 255;

[[noreturn]] void refuseBlob(const std::string& why) {
    throw Exception(PackedRecordRefused, "bad preprocessed name: " + why);
}

// Accepts -1 to 255 so that a culture of -1 becomes 255 through the unsigned cast. Any value
// outside that range throws before a byte is pushed.
void putSmall(PreprocessedName& out, int value, const char* what) {
    if (value < -1 || value > 255)
        throw Exception(PackedRecordRefused,
                        std::string("cannot write preprocessed name: ") + what + " does not fit a byte", value);
    out.push_back(static_cast<unsigned char>(value));
}

// Where the parts of a blob lie, once checked.
struct Layout {
    size_t packedAt = 0, packedSize = 0;
    size_t regAt = 0, regSize = 0;
    size_t origAt = 0, origSize = 0;
    bool hasOrig = false;
};

// Whether the blob holds well-formed parts; where it does not, `why` tells
// what is wrong (a blob that passes builds no text at all: every compare of
// preprocessed names locates two).
bool locate(const unsigned char* b, size_t length, Layout& at, std::string& why) {
    // Stores the reason and returns false, so each failed rule is a single return.
    const auto wrong = [&why](std::string reason) {
        why = std::move(reason);
        return false;
    };
    if (!b || length == 0) return wrong("empty");
    if (b[0] != PreprocessedName::version()) return wrong("unknown version " + std::to_string(b[0]));
    // The four header bytes must be present before b[4] is read, so a one-byte blob with the right
    // version stops here.
    if (length < 5) return wrong("header cut off");
    const size_t l1 = b[4];
    at.packedAt = 5;
    // The +1 keeps the L2 byte in range for the read below. Example: L1 = 10 needs at least 5 + 10
    // + 1 = 16 bytes.
    if (at.packedAt + l1 + 1 > length) return wrong("packed name cut off");
    size_t recordSize = 0;
    if (const char* bad = PackedName::check(b + at.packedAt, l1, &recordSize))
        return wrong(std::string("packed name: ") + bad);
    // The record must fill exactly L1 bytes, so that the L2 byte lies where the record ends.
    if (recordSize != l1) return wrong("packed name length differs from its record");
    at.packedSize = l1;

    const size_t l2 = b[at.packedAt + l1];
    at.regAt = at.packedAt + l1 + 1;
    // The +1 keeps the flag byte at regAt + L2 in range.
    if (at.regAt + l2 + 1 > length) return wrong("regularized packed name cut off");
    // A regularized form that is the name as written, byte for byte (as
    // most are), passes as the packed name did.
    if (l2 > 0 && !(l2 == l1 && std::memcmp(b + at.regAt, b + at.packedAt, l1) == 0)) {
        if (const char* bad = PackedName::check(b + at.regAt, l2, &recordSize))
            return wrong(std::string("regularized packed name: ") + bad);
        if (recordSize != l2) return wrong("regularized packed name length differs from its record");
    }
    at.regSize = l2;

    const size_t flagAt = at.regAt + l2;
    const unsigned char flag = b[flagAt];
    if (flag > 1) return wrong("original-name flag neither 0 nor 1");
    size_t end = flagAt + 1;
    if (flag == 1) {
        at.hasOrig = true;
        at.origAt = end;
        // The blob holds no length for the original record, so check gets every remaining byte and
        // reports how many the record takes.
        if (const char* bad = PackedOrigName::check(b + at.origAt, length - at.origAt, &recordSize))
            return wrong(std::string("original name: ") + bad);
        at.origSize = recordSize;
        end = at.origAt + recordSize;
    }
    // Trailing bytes are refused, so a valid blob ends exactly at its last record.
    if (end != length) return wrong("bytes after its end");
    return true;
}

}  // namespace

PreprocessedName PreprocessedName::write(NameCategory category, Culture snCulture, Culture gnCulture,
                                         const PackedName& packed, const PackedName* regularized,
                                         const PackedOrigName* original) {
    if (packed.empty()) throw Exception(PackedRecordRefused, "cannot write preprocessed name: no packed name");
    if (packed.size() > LengthByteMax)
        throw Exception(NameTooLongForBlob, "name too long for a preprocessed name: packed name exceeds 255 bytes",
                        static_cast<int>(packed.size()));
    const bool hasReg = regularized && !regularized->empty();
    if (hasReg && regularized->size() > LengthByteMax)
        throw Exception(NameTooLongForBlob,
                        "name too long for a preprocessed name: regularized packed name exceeds 255 bytes",
                        static_cast<int>(regularized->size()));
    const bool hasOrig = original && !original->empty();

    PreprocessedName out;
    out.reserve(1024);
    out.push_back(static_cast<unsigned char>(version()));
    putSmall(out, category, "category");
    putSmall(out, snCulture, "surname culture");
    putSmall(out, gnCulture, "given-name culture");
    // This fits a byte because sizes above 255 were refused above.
    out.push_back(static_cast<unsigned char>(packed.size()));
    out.insert(out.end(), packed.store(), packed.store() + packed.size());
    // A null or empty regularized form writes L2 = 0, which locate and attach read back as no
    // regularized form.
    if (hasReg) {
        out.push_back(static_cast<unsigned char>(regularized->size()));
        out.insert(out.end(), regularized->store(), regularized->store() + regularized->size());
    } else {
        out.push_back(0);
    }
    // The original record needs no length byte, because locate learns its size from the record
    // itself.
    if (hasOrig) {
        out.push_back(1);
        out.insert(out.end(), original->store(), original->store() + original->size());
    } else {
        out.push_back(0);
    }
    return out;
}

std::string PreprocessedName::check(const unsigned char* bytes, size_t length) {
    Layout at;
    std::string why;
    // The result is ignored because every failing path sets why, so an empty string means the blob
    // passed.
    locate(bytes, length, at, why);
    return why;
}

void PreprocessedName::attach(const unsigned char* bytes, size_t length, PackedName& packed, PackedName& regularized,
                              bool& hasReg, PackedOrigName& original, bool& hasOrig) {
    Layout at;
    std::string why;
    if (!locate(bytes, length, at, why)) refuseBlob(why);
    // Everything is checked, so the attaches below cannot fail half-way;
    // the packed records and the original name were checked against their
    // lengths by locate and are not checked again.
    packed.packStored(bytes + at.packedAt);
    // A regularized form is present exactly when L2 is nonzero. When it is absent, regularized is
    // left untouched.
    hasReg = at.regSize > 0;
    if (hasReg) regularized.packStored(bytes + at.regAt);
    hasOrig = at.hasOrig;
    if (hasOrig) original.packStored(bytes + at.origAt, at.origSize);
}

}  // namespace questor
}  // namespace onomix
