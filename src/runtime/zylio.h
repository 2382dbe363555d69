#ifndef ONOMIX_RUNTIME_ZYLIO_H
#define ONOMIX_RUNTIME_ZYLIO_H

#include <fstream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "runtime/Thread.h"
#include "runtime/export.h"

namespace onomix {
namespace io {

// Signature that opens a scrambled data file: the text "9h+~5>%I".
extern const unsigned char signature[8];
const int KEY_SIZE = 32;

// The 32-byte scramble key. The built-in value holds unless the environment
// variable ONOMIX_SCRAMBLE_KEY gives 64 hexadecimal digits of a deployment's
// own key; it is read once, on first use. A malformed setting is ignored.
ONOMIX_API const unsigned char* key();

// Locale-independent decimal reader: optional sign, digits and '.', optional
// exponent. Text that is not a number reads as 0. Never fails.
ONOMIX_API double natof(const char* s);

// Scrambles plain bytes into the scrambled file form (signature + data offset
// by the key) and back. unscramble() of a text without signature returns it
// unchanged.
ONOMIX_API std::string scramble(const std::string& plain);
ONOMIX_API std::string unscramble(const std::string& data);
// Writes the scrambled form of plain to path; false when it cannot be written.
ONOMIX_API bool writeScrambledFile(const char* path, const std::string& plain);

// Stream buffer that reads a data file plain or, behind the signature,
// unscrambled.
class ONOMIX_API xistreambuf : public std::streambuf {
public:
    explicit xistreambuf(const char* path);
    ~xistreambuf() override;

    bool isOpen() const { return file_.is_open(); }
    bool isScrambled() const { return scrambled_; }

protected:
    int_type underflow() override;

private:
    std::filebuf file_;
    char block_[KEY_SIZE];
    bool scrambled_;
};

class ONOMIX_API xistream : public std::istream {
public:
    explicit xistream(const char* path);
    ~xistream() override;
    bool isScrambled() const { return buf_->isScrambled(); }

private:
    std::unique_ptr<xistreambuf> buf_;
};

// File-stream interface over xistream: readers that expect a file stream read
// plain and scrambled files alike. The open mode is ignored.
class ONOMIX_API xifstream : public std::ifstream {
public:
    explicit xifstream(const char* path, std::ios_base::openmode mode = std::ios_base::in);
    ~xifstream() override;
    bool isScrambled() const { return buf_->isScrambled(); }

private:
    std::unique_ptr<xistreambuf> buf_;
};

// Reader and writer own their stream: they move (a moved-from one is not
// good() and reads or writes nothing) but never copy, so a stream is closed
// and freed exactly once.
class ONOMIX_API CsvReader {
public:
    CsvReader(const char* path, bool multiLine);
    CsvReader(CsvReader&& other) noexcept;
    CsvReader& operator=(CsvReader&& other) noexcept;
    virtual ~CsvReader();
    virtual bool good();
    virtual bool readRecord(std::vector<std::string>& fields);

private:
    std::unique_ptr<xifstream> in_;
    bool multiLine_;
};

class ONOMIX_API CsvWriter {
public:
    CsvWriter(const char* path, bool unused);
    CsvWriter(CsvWriter&& other) noexcept;
    CsvWriter& operator=(CsvWriter&& other) noexcept;
    virtual ~CsvWriter();
    virtual bool good();
    virtual bool writeRecord(std::vector<std::string>& fields);

private:
    std::unique_ptr<std::ofstream> out_;
};

// Append-only log; whole lines never interleave between threads. A file that
// cannot be opened makes every log() a no-op.
class ONOMIX_API LogFile {
public:
    explicit LogFile(const char* path);
    ~LogFile();
    bool isOpen() const { return out_.is_open(); }
    void log(const char* text);
    // "YYYY-MM-DD HH:MM:SS.mmm " in local time.
    static std::string timeStamp();
    // The same for a given time (seconds since the epoch and microseconds).
    static std::string timeStamp(long seconds, long microseconds);

private:
    std::ofstream out_;
    Mutex mutex_;
};

}  // namespace io
}  // namespace onomix

#endif
