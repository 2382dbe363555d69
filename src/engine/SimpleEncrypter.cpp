/*
 * Scrambles and unscrambles reference-file bytes by adding or subtracting a 32-byte key, cycled
 * over the bytes, after an 8-byte marker taken from the runtime io layer. Line-by-line reading
 * keeps its key position in keyPos_: startEncryptRead resets it and checks the marker, then each
 * decryptLine carries on from where the previous line stopped, so lines must be read in order from
 * the marker on. The whole-stream encrypt and decrypt routines ignore keyPos_ and keep their own
 * index inside applyKey.
 */
#include "engine/SimpleEncrypter.h"

#include <cstring>

#include "runtime/zylio.h"

namespace onomix {
namespace questor {

static_assert(QvrCryptKeySize == io::KEY_SIZE, "reference files and data files share one key");

const unsigned char* QvrCryptWart() { return io::signature; }

const unsigned char* QvrCryptKey() { return io::key(); }

unsigned char SimpleEncrypter::nextKey() {
    // Wraps to 0 once the position reaches 32, so the 33rd byte uses key[0] again; the 64-bit
    // counter never grows past 32.
    if (keyPos_ >= static_cast<std::uint64_t>(QvrCryptKeySize)) keyPos_ = 0;
    return QvrCryptKey()[keyPos_++];
}

bool SimpleEncrypter::readWart(std::istream& in) {
    char buf[QvrCryptWartSize];
    in.read(buf, QvrCryptWartSize);
    // A stream shorter than the marker counts as not scrambled; whatever bytes were read stay
    // consumed in either case.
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
    // Bytes are taken straight from the stream buffer with sbumpc, one at a time, so the stream's
    // own line handling plays no part.
    if (!sb || !in.good()) return false;
    for (;;) {
        std::streambuf::int_type ch = sb->sbumpc();
        if (std::streambuf::traits_type::eq_int_type(ch, std::streambuf::traits_type::eof())) {
            in.setstate(std::ios_base::eofbit);
            // The last line counts even without its line feed.
            return any;
        }
        any = true;
        // The key advances for every stored byte, including a carriage return that is then
        // dropped, so dropping it cannot shift the key for later bytes. The subtraction wraps mod
        // 256: stored 0x05 with key byte 0x10 gives 0xF5.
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
// Reads in to its end in chunks, adds (sign +1) or removes (sign -1) the key
// cycled over the bytes and hands each chunk to take(bytes, n); a take that
// returns false stops the copy and makes it fail.
template <typename Take>
bool applyKey(std::istream& in, int sign, Take take) {
    const unsigned char* key = QvrCryptKey();
    char buf[4096];
    size_t index = 0;
    while (in) {
        in.read(buf, sizeof buf);
        std::streamsize n = in.gcount();
        if (n <= 0) break;
        for (std::streamsize i = 0; i < n; ++i) {
            buf[i] = static_cast<char>(static_cast<unsigned char>(buf[i]) + sign * key[index]);
            // The index carries over from one 4096-byte chunk to the next, so the key cycle runs
            // unbroken across the whole stream.
            index = (index + 1) % QvrCryptKeySize;
        }
        if (!take(buf, n)) return false;
    }
    return true;
}

// Copies in to out through the key.
bool applyKey(std::istream& in, std::ostream& out, int sign) {
    const bool copied = applyKey(in, sign, [&out](const char* bytes, std::streamsize n) {
        out.write(bytes, n);
        return static_cast<bool>(out);
    });
    // The stream state is checked again after the last chunk, so a write that failed at the very
    // end still makes the copy fail.
    return copied && static_cast<bool>(out);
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
    // The take never refuses a chunk, so the loop runs to the end of the input.
    applyKey(in, -1, [&bytes, dropCR](const char* chunk, std::streamsize n) {
        for (std::streamsize i = 0; i < n; ++i) {
            const unsigned char b = static_cast<unsigned char>(chunk[i]);
            if (dropCR && b == '\r') continue;
            bytes.push_back(b);
        }
        return true;
    });
    return true;
}

}  // namespace questor
}  // namespace onomix
