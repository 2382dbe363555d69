#include "engine/SimpleEncrypter.h"

#include <cstring>

#include "runtime/zylio.h"

namespace onomix {
namespace questor {

static_assert(QvrCryptKeySize == io::KEY_SIZE, "reference files and data files share one key");

const unsigned char* QvrCryptWart() { return io::signature; }

const unsigned char* QvrCryptKey() { return io::key(); }

unsigned char SimpleEncrypter::nextKey() {
    if (keyPos_ >= static_cast<std::uint64_t>(QvrCryptKeySize)) keyPos_ = 0;
    return QvrCryptKey()[keyPos_++];
}

bool SimpleEncrypter::readWart(std::istream& in) {
    char buf[QvrCryptWartSize];
    in.read(buf, QvrCryptWartSize);
    if (in.gcount() != QvrCryptWartSize) return false;
    return std::memcmp(buf, QvrCryptWart(), QvrCryptWartSize) == 0;
}

bool SimpleEncrypter::isEncrypted(std::istream& in) { return readWart(in); }

bool SimpleEncrypter::startEncryptRead(std::istream& in) {
    keyPos_ = 0;
    return readWart(in);
}

bool SimpleEncrypter::decryptLine(std::istream& in, std::string& line, bool dropCR) {
    line.clear();
    bool any = false;
    std::streambuf* sb = in.rdbuf();
    if (!sb || !in.good()) return false;
    for (;;) {
        std::streambuf::int_type ch = sb->sbumpc();
        if (std::streambuf::traits_type::eq_int_type(ch, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios_base::eofbit);
            // The last line counts even without its line feed.
            return any;
        }
        any = true;
        unsigned char b = static_cast<unsigned char>(static_cast<unsigned char>(ch) - nextKey());
        if (dropCR && b == '\r') continue;
        line.push_back(static_cast<char>(b));
        if (b == '\n') return true;
    }
}

bool SimpleEncrypter::writeWart(std::ostream& out) {
    out.write(reinterpret_cast<const char*>(QvrCryptWart()), QvrCryptWartSize);
    return static_cast<bool>(out);
}

namespace {
// Copies in to out, adding (sign +1) or removing (sign -1) the key cycled
// over the bytes.
bool applyKey(std::istream& in, std::ostream& out, int sign) {
    const unsigned char* key = QvrCryptKey();
    char buf[4096];
    size_t index = 0;
    while (in) {
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n <= 0) break;
        for (std::streamsize i = 0; i < n; ++i) {
            buf[i] = static_cast<char>(static_cast<unsigned char>(buf[i]) + sign * key[index]);
            index = (index + 1) % QvrCryptKeySize;
        }
        out.write(buf, n);
        if (!out) return false;
    }
    return static_cast<bool>(out);
}
}  // namespace

bool SimpleEncrypter::encrypt(std::istream& in, std::ostream& out) {
    if (!writeWart(out)) return false;
    return applyKey(in, out, +1);
}

bool SimpleEncrypter::decrypt(std::istream& in, std::ostream& out) {
    if (!readWart(in)) return false;
    return applyKey(in, out, -1);
}

bool SimpleEncrypter::decrypt(std::istream& in, std::vector<unsigned char>& bytes, bool dropCR) {
    if (!readWart(in)) return false;
    bytes.clear();
    const unsigned char* key = QvrCryptKey();
    char buf[4096];
    size_t index = 0;
    while (in) {
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n <= 0) break;
        for (std::streamsize i = 0; i < n; ++i) {
            unsigned char b = static_cast<unsigned char>(static_cast<unsigned char>(buf[i]) - key[index]);
            index = (index + 1) % QvrCryptKeySize;
            if (dropCR && b == '\r') continue;
            bytes.push_back(b);
        }
    }
    return true;
}

}  // namespace questor
}  // namespace onomix
