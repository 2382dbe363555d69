#ifndef ONOMIX_TESTS_ENGINE_TEST_REF_UTIL_H
#define ONOMIX_TESTS_ENGINE_TEST_REF_UTIL_H

// Helpers of the reference-data tests: fixture paths, scratch files and
// checks of the coded errors.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "runtime/pxexcept.h"

namespace reftest {

inline std::string fixture(const std::string& name) { return std::string(ONOMIX_TEST_DATA) + "/engine/" + name; }

// A scratch file unique to the running test (each test runs in a process of
// its own, so the pid keeps parallel runs apart).
inline std::string scratch(const std::string& name) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "onomix_ref_" + std::to_string(getpid()) + "_" + info->name() + "_" + name;
}

inline std::string writeFile(const std::string& name, const std::string& bytes) {
    std::string path = scratch(name);
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return path;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs f and returns the text of the onomix::Exception it throws ("" when it
// throws none); code and detail are reported through the out values.
inline std::string errorOf(const std::function<void()>& f, int* code = nullptr, int* detail = nullptr,
                           int* level = nullptr) {
    try {
        f();
    } catch (const onomix::Exception& e) {
        if (code) *code = e.code();
        if (detail) *detail = e.detail();
        if (level) *level = e.level();
        return e.what();
    }
    return "";
}

}  // namespace reftest

#endif
