// Data files read plain or, behind the signature, unscrambled: both stream
// forms read the same bytes as unscrambling the whole file at once, and the
// locale-free number reader takes any text.

#include <cstring>
#include <istream>
#include <iterator>
#include <string>

#include "fuzz_support.h"
#include "runtime/zylio.h"

namespace {

std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("datafile");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = file.write(bytes);

    onomix::io::xistream in(path.c_str());
    const std::string viaStream = readAll(in);
    onomix::io::xifstream fin(path.c_str());
    const std::string viaFileStream = readAll(fin);
    const std::string whole = onomix::io::unscramble(bytes);
    FUZZ_CHECK(viaStream == whole);
    FUZZ_CHECK(viaFileStream == whole);
    const bool signed8 = bytes.size() >= 8 && std::memcmp(bytes.data(), onomix::io::signature, 8) == 0;
    FUZZ_CHECK(in.isScrambled() == signed8);
    FUZZ_CHECK(onomix::io::unscramble(onomix::io::scramble(whole)) == whole);

    (void)onomix::io::natof(std::string(whole.c_str()).c_str());
    return 0;
}
