#ifndef ONOMIX_ENGINE_SIMPLEENCRYPTER_H
#define ONOMIX_ENGINE_SIMPLEENCRYPTER_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/export.h"

namespace onomix {
namespace questor {

// Marker that opens the scrambled form of a reference file. It and the key
// are those of the runtime's scrambled data files (io::signature, io::key()),
// so a file scrambled for one reader is read by the other.
const int QvrCryptWartSize = 8;
ONOMIX_API const unsigned char* QvrCryptWart();
const int QvrCryptKeySize = 32;
// The 32 key bytes; io::key(), including its deployment setting.
ONOMIX_API const unsigned char* QvrCryptKey();

// Byte scrambler of the scrambled form: each data byte n after the marker is
// stored as plain byte + key[n mod 32] (mod 256); line breaks included, and
// the key index does not restart at a line.
class ONOMIX_API SimpleEncrypter {
public:
    SimpleEncrypter() : keyPos_(0) {}

    // Reads 8 bytes and tells whether they are the marker (bytes consumed).
    bool isEncrypted(std::istream& in);
    // Starts a line-by-line read: key position 0, marker read and checked.
    bool startEncryptRead(std::istream& in);
    // Next line, line feed included, unscrambled with the running key
    // position; carriage returns are skipped with dropCR. A last line without
    // a line feed is delivered too. False only when no byte was left.
    bool decryptLine(std::istream& in, std::string& line, bool dropCR);
    bool readWart(std::istream& in);
    bool writeWart(std::ostream& out);
    // Marker, then every input byte scrambled. False when writing failed.
    bool encrypt(std::istream& in, std::ostream& out);
    // Every byte after the marker unscrambled. False, with nothing written,
    // when the input does not start with the marker, or when writing failed.
    bool decrypt(std::istream& in, std::ostream& out);
    bool decrypt(std::istream& in, std::vector<unsigned char>& bytes, bool dropCR);

private:
    unsigned char nextKey();

    std::uint64_t keyPos_;
};

}  // namespace questor
}  // namespace onomix

#endif
