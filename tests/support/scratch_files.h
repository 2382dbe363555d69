#ifndef ONOMIX_TESTS_SUPPORT_SCRATCH_FILES_H
#define ONOMIX_TESTS_SUPPORT_SCRATCH_FILES_H

// Files a test writes for the code under test to read, removed again when
// the test is done with them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace scratch {

class Files {
public:
    // `prefix` starts every file name, so that leftovers show which tests
    // wrote them; `extension` ends it.
    Files(const std::string& prefix, const std::string& extension) : prefix_(prefix), extension_(extension) {}
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    ~Files() {
        for (const std::string& p : paths_) std::remove(p.c_str());
    }

    // Writes the bytes to a fresh file and returns its path. The process id
    // keeps tests that run side by side apart, and a number counted over the
    // process the files of one: two sets of the same prefix alive at once
    // (one replacing the other) must not remove each other's files.
    std::string write(const std::string& bytes) {
        static std::atomic<unsigned> written{0};
        const std::string path = ::testing::TempDir() + prefix_ + std::to_string(getpid()) + "_" +
                                 std::to_string(written++) + extension_;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        paths_.push_back(path);
        return path;
    }

private:
    std::string prefix_;
    std::string extension_;
    std::vector<std::string> paths_;
};

}  // namespace scratch

#endif
