#include "engine/PackedName.h"

#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

PackedData::~PackedData() {}

namespace {

[[noreturn]] void refuse(const std::string& what) { throw Exception(PackedRecordRefused, what); }

// The refusals of the writers below, kept out of line: every name compared
// for the first time is packed several times over, and the messages built
// in line kept the compiler from inlining the byte writers.
[[noreturn]] [[gnu::noinline]] [[gnu::cold]] void refuseTooLong() {
    refuse("cannot pack name: record longer than its largest size");
}

[[noreturn]] [[gnu::noinline]] [[gnu::cold]] void refuseByte(const char* what, std::uint64_t value) {
    refuse(std::string("cannot pack name: ") + what + " " + std::to_string(value) + " does not fit a byte");
}

// A record being written, in place: the checks before writing bound it to
// MaxSize bytes, and a write beyond them is refused all the same.
class RecordBuffer {
public:
    RecordBuffer() : size_(0) {}
    void push_back(unsigned char b) {
        if (size_ == PackedName::MaxSize) refuseTooLong();
        bytes_[size_++] = b;
    }
    // A text that would not fit is refused before any of it is written;
    // the record is dropped on a refusal, so that is all a caller sees.
    void append(const std::string& text) {
        if (text.size() > PackedName::MaxSize - size_) refuseTooLong();
        std::memcpy(bytes_ + size_, text.data(), text.size());
        size_ += text.size();
    }
    unsigned char& operator[](size_t i) { return bytes_[i]; }
    const unsigned char* data() const { return bytes_; }
    size_t size() const { return size_; }

private:
    unsigned char bytes_[PackedName::MaxSize];
    size_t size_;
};

// Appends one byte of a record being written. A value that does not fit is
// refused rather than wrapped: a wrapped position would send a reader to the
// wrong bytes.
void putByte(RecordBuffer& buf, std::uint64_t value, const char* what) {
    if (value > 255) refuseByte(what, value);
    buf.push_back(static_cast<unsigned char>(value));
}

// Cultures travel as one byte; -1 (not given) is stored as 255.
[[noreturn]] [[gnu::noinline]] [[gnu::cold]] void refuseCulture(Culture culture) {
    refuse("cannot pack name: culture " + std::to_string(culture) + " does not fit a byte");
}

unsigned char cultureByte(Culture culture) {
    if (culture < -1 || culture > 255) refuseCulture(culture);
    return static_cast<unsigned char>(culture);
}

void putCulture(RecordBuffer& buf, Culture culture) { buf.push_back(cultureByte(culture)); }

void checkParsedField(const NameFieldInfo& f, const char* which) {
    if (f.tokens.size() != f.numTokens)
        refuse(std::string("cannot pack name: ") + which + " has " + std::to_string(f.tokens.size()) +
               " tokens but a token count of " + std::to_string(f.numTokens));
    if (f.numTokens > PackedName::MaxTokens)
        refuse(std::string("cannot pack name: ") + which + " has " + std::to_string(f.numTokens) + " tokens");
    const std::uint64_t len = f.text.size();
    for (const TokenInfo& t : f.tokens) {
        if (t.textBeg > t.textEnd || t.textEnd > len)
            refuse(std::string("cannot pack name: a token of the ") + which + " lies outside its text");
    }
    if (f.compTextBeg > f.compTextEnd || f.compTextEnd > len)
        refuse(std::string("cannot pack name: the compressed span of the ") + which + " lies outside its text");
}

void putField(RecordBuffer& buf, const NameFieldInfo& f, std::uint64_t textBeg, std::uint64_t textEnd,
              std::uint64_t compBeg, std::uint64_t compEnd) {
    putCulture(buf, f.culture);
    putByte(buf, static_cast<std::uint64_t>(static_cast<std::uint32_t>(f.state)), "field state");
    buf.push_back(f.hasTaqs ? 1 : 0);
    putByte(buf, f.numStems, "stem count");
    putByte(buf, f.numTokens, "token count");
    putByte(buf, textBeg, "text position");
    putByte(buf, textEnd, "text position");
    putByte(buf, compBeg, "compressed-span position");
    putByte(buf, compEnd, "compressed-span position");
    putByte(buf, f.numCompTokens, "compressed token count");
}

void putTokens(RecordBuffer& buf, const NameFieldInfo& f, std::uint64_t base) {
    for (const TokenInfo& t : f.tokens) {
        putByte(buf, base + t.textBeg, "token position");
        putByte(buf, base + t.textEnd, "token position");
        putByte(buf, static_cast<std::uint64_t>(static_cast<std::uint32_t>(t.type)), "token type");
        buf.push_back(static_cast<unsigned char>((t.hasVars ? PackedName::TokenHasVariants : 0) |
                                                 (t.lowered ? PackedName::TokenLowered : 0)));
        buf.push_back(t.isTerm ? 1 : 0);
    }
}

void writeBytes(std::ostream& os, const unsigned char* beg, const unsigned char* end) {
    if (end > beg) os.write(reinterpret_cast<const char*>(beg), end - beg);
}

}  // namespace

PackedName::PackedName()
    : owns_(false), size_(0), gnField_(0), snField_(0), nameField_(0), gnTokens_(0), snTokens_(0), capacity_(0) {}

PackedName::PackedName(const PackedName& other) : PackedName() {
    if (!other.bytes_) return;
    unsigned char* copy = new unsigned char[other.size_];
    std::memcpy(copy, other.bytes_, other.size_);
    attach(copy, other.size_, true);
    capacity_ = other.size_;
}

PackedName::PackedName(PackedName&& other) noexcept
    : PackedData(other), owns_(other.owns_), size_(other.size_), gnField_(other.gnField_), snField_(other.snField_),
      nameField_(other.nameField_), gnTokens_(other.gnTokens_), snTokens_(other.snTokens_), capacity_(other.capacity_) {
    other.bytes_ = nullptr;
    other.owns_ = false;
    other.size_ = other.gnField_ = other.snField_ = other.nameField_ = other.gnTokens_ = other.snTokens_ = 0;
    other.capacity_ = 0;
}

PackedName& PackedName::operator=(const PackedName& other) {
    if (this == &other) return *this;
    if (other.bytes_ && owns_ && capacity_ >= other.size_) {
        // A store of our own that holds the record is written again, as
        // pack writes it: a record copied into the same one over and over
        // allocates nothing.
        unsigned char* store = const_cast<unsigned char*>(bytes_);
        const size_t capacity = capacity_;
        std::memmove(store, other.bytes_, other.size_);
        owns_ = false;  // so that attach does not free it
        attach(store, other.size_, true);
        capacity_ = capacity;
        return *this;
    }
    PackedName copy(other);
    *this = std::move(copy);
    return *this;
}

PackedName& PackedName::operator=(PackedName&& other) noexcept {
    if (this == &other) return *this;
    release();
    bytes_ = other.bytes_;
    owns_ = other.owns_;
    size_ = other.size_;
    gnField_ = other.gnField_;
    snField_ = other.snField_;
    nameField_ = other.nameField_;
    gnTokens_ = other.gnTokens_;
    snTokens_ = other.snTokens_;
    capacity_ = other.capacity_;
    other.bytes_ = nullptr;
    other.owns_ = false;
    other.size_ = other.gnField_ = other.snField_ = other.nameField_ = other.gnTokens_ = other.snTokens_ = 0;
    other.capacity_ = 0;
    return *this;
}

PackedName::~PackedName() { release(); }

void PackedName::release() {
    if (owns_) delete[] bytes_;
    bytes_ = nullptr;
    owns_ = false;
    size_ = gnField_ = snField_ = nameField_ = gnTokens_ = snTokens_ = 0;
    capacity_ = 0;
}

void PackedName::freeStore() { release(); }

void PackedName::attach(const unsigned char* bytes, size_t recordSize, bool owned) {
    // Every field is written below: only a store of our own is let go of
    // first (a preprocessed compare attaches four records a pair).
    if (owns_) delete[] bytes_;
    capacity_ = 0;
    bytes_ = bytes;
    owns_ = owned;
    size_ = recordSize;
    gnField_ = static_cast<size_t>(bytes[nameTextEnd]) - bytes[nameTextBeg] + 4;
    snField_ = gnField_ + FieldRecordSize;
    nameField_ = snField_ + FieldRecordSize;
    gnTokens_ = nameField_ + FieldRecordSize;
    snTokens_ = gnTokens_ + TokenEntrySize * bytes[gnField_ + fieldNumTokens];
}

const char* PackedName::check(const unsigned char* b, size_t available, size_t* recordSize) {
    if (!b) return "no bytes";
    if (available < HeaderSize) return "shorter than its header";
    if (b[nameTextBeg] != HeaderSize) return "name text not at position 3";
    const size_t end = b[nameTextEnd];
    if (end < HeaderSize) return "name text ends before it begins";
    const size_t fields = end + 1;
    if (fields + 3 * FieldRecordSize > available) return "field records cut off";
    if (b[end] != 0) return "name text without its 0 byte";
    const unsigned char* gn = b + fields;
    const unsigned char* sn = gn + FieldRecordSize;
    const unsigned char* nm = sn + FieldRecordSize;
    const size_t gnCount = gn[fieldNumTokens];
    const size_t snCount = sn[fieldNumTokens];
    if (gnCount > MaxTokens || snCount > MaxTokens) return "more than 16 tokens in a field";
    if (nm[fieldNumTokens] > gnCount + snCount) return "whole-name token count beyond the token arrays";
    const size_t total = fields + 3 * FieldRecordSize + TokenEntrySize * (gnCount + snCount);
    if (total > available) return "token array cut off";
    // Every blob of a preprocessed compare passes here: the three fields
    // and the two token arrays are checked in straight lines, not through a
    // list or a test of the field on every token.
    const auto fieldWrong = [end](const unsigned char* f) -> const char* {
        if (f[fieldTextBeg] < HeaderSize || f[fieldTextBeg] > f[fieldTextEnd] || f[fieldTextEnd] > end)
            return "field text outside the name text";
        if (f[fieldCompTextBeg] < f[fieldTextBeg] || f[fieldCompTextBeg] > f[fieldCompTextEnd] ||
            f[fieldCompTextEnd] > f[fieldTextEnd])
            return "compressed span outside its field text";
        return nullptr;
    };
    if (const char* why = fieldWrong(gn)) return why;
    if (const char* why = fieldWrong(sn)) return why;
    if (const char* why = fieldWrong(nm)) return why;
    const auto tokensOutside = [](const unsigned char* t, size_t count, const unsigned char* f) {
        const unsigned beg = f[fieldTextBeg], fieldEnd = f[fieldTextEnd];
        for (size_t i = 0; i < count; ++i, t += TokenEntrySize)
            if (t[tokenTextBeg] < beg || t[tokenTextBeg] > t[tokenTextEnd] || t[tokenTextEnd] > fieldEnd) return true;
        return false;
    };
    const unsigned char* tokens = nm + FieldRecordSize;
    if (tokensOutside(tokens, gnCount, gn) || tokensOutside(tokens + TokenEntrySize * gnCount, snCount, sn))
        return "token outside its field text";
    if (recordSize) *recordSize = total;
    return nullptr;
}

void PackedName::pack(const NameInfo& info) {
    const NameFieldInfo& gn = info.gn;
    const NameFieldInfo& sn = info.sn;
    const NameFieldInfo& nm = info.name;
    const std::uint64_t g = gn.text.size();
    const std::uint64_t s = sn.text.size();
    const bool blank = g > 0 && s > 0;
    const std::uint64_t n = g + (blank ? 1 : 0) + s;
    if (n > MaxNameText) refuse("cannot pack name: name text of " + std::to_string(n) + " bytes");
    checkParsedField(gn, "given name");
    checkParsedField(sn, "surname");
    if (nm.numTokens > std::uint64_t(gn.numTokens) + sn.numTokens)
        refuse("cannot pack name: whole-name token count beyond the two token lists");

    const std::uint64_t s0 = g == 0 ? HeaderSize : (s == 0 ? HeaderSize + g : HeaderSize + g + 1);
    const std::uint64_t zero = HeaderSize + n;

    RecordBuffer buf;
    for (size_t i = 0; i < HeaderSize; ++i) buf.push_back(0);
    buf.append(gn.text);
    if (blank) buf.push_back(' ');
    buf.append(sn.text);
    buf.push_back(0);

    putField(buf, gn, HeaderSize, HeaderSize + g, HeaderSize + std::uint64_t(gn.compTextBeg),
             HeaderSize + std::uint64_t(gn.compTextEnd));
    putField(buf, sn, s0, s0 + s, s0 + sn.compTextBeg, s0 + sn.compTextEnd);
    // A person's whole-name span runs from the given name's span start to the
    // surname's span end; an organisation's lies in its one field.
    const std::uint64_t wholeCompEnd =
        info.category == 2 ? HeaderSize + std::uint64_t(nm.compTextEnd) : s0 + nm.compTextEnd;
    putField(buf, nm, HeaderSize, zero, HeaderSize + std::uint64_t(nm.compTextBeg), wholeCompEnd);
    putTokens(buf, gn, HeaderSize);
    putTokens(buf, sn, s0);

    if (info.category < 0 || info.category > 255)
        refuse("cannot pack name: category " + std::to_string(info.category) + " does not fit a byte");
    buf[category] = static_cast<unsigned char>(info.category);
    buf[nameTextBeg] = HeaderSize;
    buf[nameTextEnd] = static_cast<unsigned char>(zero);

    size_t recordSize = 0;
    if (const char* why = check(buf.data(), buf.size(), &recordSize)) refuse(std::string("cannot pack name: ") + why);

    // A store of our own that holds the record is written again (its bytes
    // were allocated writable); otherwise a new one of the record's size.
    unsigned char* store;
    size_t capacity;
    if (owns_ && capacity_ >= buf.size()) {
        store = const_cast<unsigned char*>(bytes_);
        capacity = capacity_;
        owns_ = false;  // so that attach does not free it
    } else {
        store = new unsigned char[buf.size()];
        capacity = buf.size();
    }
    std::memcpy(store, buf.data(), buf.size());
    attach(store, buf.size(), true);
    capacity_ = capacity;
}

void PackedName::packCrossed(const PackedName& from) {
    if (!from.bytes_) {
        release();
        return;
    }
    const size_t size = from.size_;
    const unsigned char* b = from.bytes_;
    // Written straight into the store: a store of our own is written again
    // unless `from` reads its bytes from it (a record attached to them).
    unsigned char* store;
    size_t capacity;
    if (owns_ && capacity_ >= size && !(b < bytes_ + capacity_ && bytes_ < b + size)) {
        store = const_cast<unsigned char*>(bytes_);
        capacity = capacity_;
        owns_ = false;  // so that attach does not free it
    } else {
        store = new unsigned char[size];
        capacity = size;
    }
    // The name text and the whole-name record stay; only which record and
    // which token entries stand in the given-name place and which in the
    // surname place changes, so every position still points into the same
    // text and the record passes the same checks.
    const size_t gnCount = b[from.gnField_ + fieldNumTokens];
    const size_t snCount = b[from.snField_ + fieldNumTokens];
    std::memcpy(store, b, from.gnField_);
    std::memcpy(store + from.gnField_, b + from.snField_, FieldRecordSize);
    std::memcpy(store + from.snField_, b + from.gnField_, FieldRecordSize);
    std::memcpy(store + from.nameField_, b + from.nameField_, FieldRecordSize);
    std::memcpy(store + from.gnTokens_, b + from.snTokens_, TokenEntrySize * snCount);
    std::memcpy(store + from.gnTokens_ + TokenEntrySize * snCount, b + from.gnTokens_, TokenEntrySize * gnCount);
    attach(store, size, true);
    capacity_ = capacity;
}

void PackedName::packRecultured(const PackedName& from, Culture gnCulture, Culture snCulture) {
    const unsigned char gn = cultureByte(gnCulture);
    const unsigned char sn = cultureByte(snCulture);
    if (!from.bytes_) {
        release();
        return;
    }
    // The copy lands in a store of this record's own, written as pack
    // writes one.
    *this = from;
    unsigned char* store = const_cast<unsigned char*>(bytes_);
    store[gnField_ + fieldCulture] = gn;
    store[snField_ + fieldCulture] = sn;
}

void PackedName::pack(unsigned char* bytes) {
    size_t recordSize = 0;
    if (const char* why = check(bytes, MaxSize, &recordSize)) refuse(std::string("bad packed name: ") + why);
    attach(bytes, recordSize, false);
}

void PackedName::pack(const unsigned char* bytes, size_t available) {
    size_t recordSize = 0;
    if (const char* why = check(bytes, available, &recordSize)) refuse(std::string("bad packed name: ") + why);
    attach(bytes, recordSize, false);
}

void PackedName::packStored(const unsigned char* bytes) {
    const size_t fields = static_cast<size_t>(bytes[nameTextEnd]) + 1;
    const size_t tokens =
        static_cast<size_t>(bytes[fields + fieldNumTokens]) + bytes[fields + FieldRecordSize + fieldNumTokens];
    attach(bytes, fields + 3 * FieldRecordSize + TokenEntrySize * tokens, false);
}

std::string PackedName::nameText() const {
    if (!bytes_) return std::string();
    return std::string(text(bytes_[nameTextBeg]), bytes_[nameTextEnd] - bytes_[nameTextBeg]);
}

std::string PackedName::fieldText(NameFieldType type) const {
    const unsigned char* f = field(type);
    if (!f) return std::string();
    return std::string(text(f[fieldTextBeg]), f[fieldTextEnd] - f[fieldTextBeg]);
}

std::string PackedName::compText(NameFieldType type) const {
    const unsigned char* f = field(type);
    if (!f) return std::string();
    return std::string(text(f[fieldCompTextBeg]), f[fieldCompTextEnd] - f[fieldCompTextBeg]);
}

std::string PackedName::tokenText(NameFieldType type, unsigned index) const {
    const unsigned char* f = field(type);
    if (!f || index >= f[fieldNumTokens]) return std::string();
    const unsigned char* t = token(type, index);
    return std::string(text(t[tokenTextBeg]), t[tokenTextEnd] - t[tokenTextBeg]);
}

void PackedName::print(std::ostream& os) const {
    if (!bytes_) return;
    os << "name          = ";
    writeBytes(os, bytes_ + bytes_[nameTextBeg], bytes_ + bytes_[nameTextEnd]);
    os << '\n';
    os << "category      = " << unsigned(bytes_[category]) << '\n';
    os << "nameTextBeg   = " << unsigned(bytes_[nameTextBeg]) << '\n';
    os << "nameTextEnd   = " << unsigned(bytes_[nameTextEnd]) << '\n';
    os << "nameNumTokens = " << fieldByte(1, fieldNumTokens) + fieldByte(2, fieldNumTokens) << '\n';
    os << "nameNumStems  = " << fieldByte(1, fieldNumStems) + fieldByte(2, fieldNumStems) << '\n';
    for (NameFieldType type = 1; type <= 3; ++type) {
        printField(os, type);
        printTokens(os, type);
    }
}

void PackedName::printField(std::ostream& os, NameFieldType type) const {
    const unsigned char* f = field(type);
    if (!f) return;
    os << "  field              = ";
    writeBytes(os, bytes_ + f[fieldTextBeg], bytes_ + f[fieldTextEnd]);
    os << '\n';
    os << "  fieldTextBeg       = " << unsigned(f[fieldTextBeg]) << '\n';
    os << "  fieldTextEnd       = " << unsigned(f[fieldTextEnd]) << '\n';
    os << "  fieldCompTextBeg   = " << unsigned(f[fieldCompTextBeg]) << '\n';
    os << "  fieldCompTextEnd   = " << unsigned(f[fieldCompTextEnd]) << '\n';
    os << "  fieldNumCompTokens = " << unsigned(f[fieldNumCompTokens]) << '\n';
    os << "  fieldCulture       = " << unsigned(f[fieldCulture]) << '\n';
    os << "  fieldState         = " << unsigned(f[fieldState]) << '\n';
    os << "  fieldHasTaqs       = " << unsigned(f[fieldHasTaqs]) << '\n';
    os << "  fieldNumStems      = " << unsigned(f[fieldNumStems]) << '\n';
    os << "  fieldNumTokens     = " << unsigned(f[fieldNumTokens]) << '\n';
}

void PackedName::printTokens(std::ostream& os, NameFieldType type) const {
    const unsigned char* f = field(type);
    if (!f) return;
    const unsigned char* t = tokens(type);
    for (unsigned i = 0; i < f[fieldNumTokens]; ++i, t += TokenEntrySize) {
        os << "    token         = ";
        writeBytes(os, bytes_ + t[tokenTextBeg], bytes_ + t[tokenTextEnd]);
        os << '\n';
        os << "    tokenTextBeg  = " << unsigned(t[tokenTextBeg]) << '\n';
        os << "    tokenTextEnd  = " << unsigned(t[tokenTextEnd]) << '\n';
        os << "    tokenType     = " << unsigned(t[tokenType]) << '\n';
        os << "    tokenHasVars  = " << unsigned(t[tokenHasVars]) << '\n';
        os << "    tokenIsTerm   = " << unsigned(t[tokenIsTerm]) << '\n';
    }
}

void PackedName::printRaw(std::ostream& os) const {
    for (size_t i = 0; i < size_; ++i) os << unsigned(bytes_[i]) << '-';
    os << '\n';
}

}  // namespace questor
}  // namespace onomix
