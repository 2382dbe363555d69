#include "engine/RefFile.h"

#include "engine/EngineErrors.h"
#include "engine/qsMisc.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

RefFile::RefFile()
    : scrambled_(false), inSection_(false), sectionEnded_(false), headerless_(false), lineCount_(0), lineNumber_(0) {}

RefFile::~RefFile() { close(); }

void RefFile::close() {
    if (in_.is_open()) in_.close();
}

bool RefFile::reopen() {
    close();
    in_.clear();
    lineNumber_ = 0;
    in_.open(path_.c_str(), std::ios_base::in | std::ios_base::binary);
    if (!in_.is_open()) return false;
    if (scrambled_) return encrypter_.startEncryptRead(in_);
    return true;
}

bool RefFile::open(const std::string& path) {
    close();
    in_.clear();
    lineCount_ = 0;
    path_ = path;
    scrambled_ = false;
    inSection_ = false;
    sectionEnded_ = false;
    headerless_ = false;

    in_.open(path.c_str(), std::ios_base::in | std::ios_base::binary);
    if (!in_.is_open()) return false;
    scrambled_ = encrypter_.isEncrypted(in_);
    if (!reopen()) return false;

    std::string version;
    if (getline(version, lineCount_, VersionHeader)) {
        // The version line itself is not interpreted.
        inSection_ = false;
        sectionEnded_ = false;
    } else {
        // A file that opens but cannot be read (a directory) is no list.
        if (in_.bad()) return false;
        // No version section (or an empty one): the whole file is one list.
        lineCount_ = 0;
        if (!reopen()) return false;
        inSection_ = true;
        sectionEnded_ = false;
        headerless_ = true;
    }
    return !in_.fail() && !in_.bad();
}

bool RefFile::readLine(std::string& line) {
    if (!in_.is_open() || !in_.good()) return false;
    if (scrambled_) {
        if (!encrypter_.decryptLine(in_, line, true)) return false;
        ++lineNumber_;
        return true;
    }
    std::getline(in_, line);
    // A last line without line feed still counts; only a read that found
    // nothing at all fails.
    if (in_.fail()) return false;
    ++lineNumber_;
    return true;
}

bool RefFile::getline(std::string& line, std::uint64_t& lineCount, const std::string& sectionHeader) {
    if (sectionEnded_) return false;
    std::string raw;
    while (readLine(raw)) {
        ++lineCount;
        allTrim(raw);
        if (raw.empty() || raw[0] == '#') continue;
        if (inSection_) {
            if (isHeader(raw)) {
                if (headerless_) {
                    // The fall-back also serves a file whose [version] section is
                    // empty, so the text names what is missing: the version line.
                    throw Exception(RefFileNoVersionLine,
                                    path_ + ": section header " + raw + " found, but no version line under [version]");
                }
                sectionEnded_ = true;
                return false;
            }
            line = raw;
            return true;
        }
        if (raw == sectionHeader) inSection_ = true;
    }
    return false;
}

}  // namespace questor
}  // namespace onomix
