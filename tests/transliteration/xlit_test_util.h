#ifndef ONOMIX_TESTS_XLIT_TEST_UTIL_H
#define ONOMIX_TESTS_XLIT_TEST_UTIL_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "runtime/pxexcept.h"

namespace xlit_test {

// A file of this test process under the test temp folder.
inline std::string tempFile(const std::string& name, const std::string& bytes) {
    std::string path = testing::TempDir() + "onomix_xlit_" + std::to_string(getpid()) + "_" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string fixture(const std::string& name) {
    return std::string(ONOMIX_TEST_DATA) + "/transliteration/" + name;
}

// The text of the onomix::Exception that f throws, or "no exception".
inline std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const onomix::Exception& e) {
        return e.what();
    }
    return "no exception";
}

// Transliterates `text` in place; a refusal is reported as a failure of the
// running test (naming `where`, or else the text) and gives false.
template <typename Transliterator>
bool transliterateOrFail(Transliterator& t, std::string& text, const std::string& where = std::string()) {
    const std::string original = text;
    try {
        t.transliterate(text);
    } catch (const onomix::Exception& e) {
        ADD_FAILURE() << (where.empty() ? original : where) << ": " << e.what();
        return false;
    }
    return true;
}

}  // namespace xlit_test

#endif
