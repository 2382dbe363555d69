#ifndef ONOMIX_ENGINE_REFFILE_H
#define ONOMIX_ENGINE_REFFILE_H

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/SimpleEncrypter.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Reader of the engine's sectioned reference files, plain or scrambled.
//
// A file normally opens with a "[version]" section whose one line is passed
// over; the sections after it are found by their header lines. A file
// without a version section is one headerless list read from the top. Blank
// lines and lines starting with '#' are skipped; lines are trimmed.
//
// One reader serves one section: a loader opens the file, calls getline with
// its section header until it returns false, and lets the reader go.
class ONOMIX_API RefFile {
public:
    RefFile();
    ~RefFile();
    RefFile(const RefFile&) = delete;
    RefFile& operator=(const RefFile&) = delete;

    // False when the file cannot be opened or read.
    bool open(const std::string& path);
    // Next data line of the section headed sectionHeader (compared exactly);
    // false when the section has no further line. lineCount grows by one for
    // every physical line read. In a headerless file a section header line
    // cannot be told from data, so it raises QLMH003E naming the file rather
    // than letting the load end quietly with nothing.
    bool getline(std::string& line, std::uint64_t& lineCount, const std::string& sectionHeader);
    void close();
    // The number of the line read last, counted from the top of the file
    // (version section included), from 1; 0 before the first.
    std::uint64_t lineNumber() const { return lineNumber_; }

    bool isScrambled() const { return scrambled_; }
    bool isHeaderless() const { return headerless_; }

private:
    bool reopen();
    bool readLine(std::string& line);

    std::ifstream in_;
    SimpleEncrypter encrypter_;
    bool scrambled_;
    bool inSection_;
    bool sectionEnded_;
    bool headerless_;
    std::uint64_t lineCount_;
    std::uint64_t lineNumber_;
    std::string path_;
};

}  // namespace questor
}  // namespace onomix

#endif
