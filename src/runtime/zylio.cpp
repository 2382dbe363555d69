/*
 * Scrambles and unscrambles byte data, reads such files through stream classes, and reads and
 * writes CSV records and timestamped log lines. A scrambled file is a fixed signature followed by
 * each byte plus key byte j % KEY_SIZE. xistreambuf looks for the signature when it opens a file
 * and then subtracts the same key bytes while reading; files without the signature pass through
 * unchanged. key() fixes the key once per process, so every writer and reader uses the same one.
 */
#include "runtime/zylio.h"

#include <sys/time.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace onomix {
namespace io {

const unsigned char signature[8] = {'9', 'h', '+', '~', '5', '>', '%', 'I'};

namespace {

// Used unless the environment supplies a valid replacement in key().
const unsigned char builtinKey[KEY_SIZE] = {0x5a, 0x13, 0xc7, 0x2e, 0x91, 0x4b, 0xe8, 0x06, 0x77, 0xb2, 0x3d,
                                            0xf4, 0x19, 0x8c, 0x60, 0xa5, 0x2b, 0xde, 0x47, 0x0f, 0xb9, 0x74,
                                            0x1c, 0xe3, 0x95, 0x58, 0xca, 0x31, 0x6e, 0x0a, 0xf7, 0x82};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

const unsigned char* key() {
    // Read once: every stream of the process must unscramble with one key.
    static const struct KeyHolder {
        unsigned char bytes[KEY_SIZE];
        KeyHolder() {
            std::memcpy(bytes, builtinKey, KEY_SIZE);
            const char* env = std::getenv("ONOMIX_SCRAMBLE_KEY");
            // The variable must hold exactly two hex digits per key byte, and parsing goes into a
            // separate array, so a wrong length or any bad digit keeps the whole built-in key.
            if (!env || std::strlen(env) != 2 * KEY_SIZE) return;
            unsigned char parsed[KEY_SIZE];
            for (int i = 0; i < KEY_SIZE; ++i) {
                int hi = hexDigit(env[2 * i]), lo = hexDigit(env[2 * i + 1]);
                if (hi < 0 || lo < 0) return;
                parsed[i] = static_cast<unsigned char>(hi * 16 + lo);
            }
            std::memcpy(bytes, parsed, KEY_SIZE);
        }
    } holder;
    return holder.bytes;
}

// Reads optional white space, a sign, digits with '.' always as the decimal point, and an optional
// exponent, and stops at the first other character; null, or text without a digit or '.' after the
// sign, gives 0.0. Example "-1.5e2": 1, plus 5/10 gives 1.5, exponent 2 gives 150, and the sign
// gives -150.
double natof(const char* s) {
    if (!s) return 0.0;
    while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (!std::isdigit(static_cast<unsigned char>(*s)) && *s != '.') return 0.0;
    double value = 0.0;
    double scale = 10.0;
    bool fraction = false;
    for (;; ++s) {
        char c = *s;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!fraction) {
                value = value * 10.0 + (c - '0');
            } else {
                value += (c - '0') / scale;
                scale *= 10.0;
            }
        } else if (c == '.') {
            fraction = true;
        } else if (c == 'e' || c == 'E') {
            long exp = std::strtol(s + 1, nullptr, 10);
            // Beyond +-400 every double has over- or underflowed already;
            // clamping keeps a huge exponent from looping for ages.
            if (exp > 400) exp = 400;
            if (exp < -400) exp = -400;
            if (exp > 0) {
                // Steps of 1e100, 1e10 and 10 keep the loop short: exponent 250 takes two steps of
                // 1e100, four of 1e10 and ten of 10.
                while (exp > 100) {
                    value *= 1e100;
                    exp -= 100;
                }
                while (exp > 10) {
                    value *= 1e10;
                    exp -= 10;
                }
                while (exp > 0) {
                    value *= 10.0;
                    --exp;
                }
            } else if (exp < 0) {
                exp = -exp;
                while (exp > 100) {
                    value /= 1e100;
                    exp -= 100;
                }
                while (exp > 10) {
                    value /= 1e10;
                    exp -= 10;
                }
                while (exp > 0) {
                    value /= 10.0;
                    --exp;
                }
            }
            break;
        } else {
            break;
        }
    }
    return negative ? -value : value;
}

// Each byte gains key byte j % KEY_SIZE modulo 256, so the output is longer than the input only by
// the signature.
std::string scramble(const std::string& plain) {
    const unsigned char* k = key();
    std::string out(reinterpret_cast<const char*>(signature), sizeof signature);
    out.reserve(out.size() + plain.size());
    for (size_t j = 0; j < plain.size(); ++j)
        out += static_cast<char>(static_cast<unsigned char>(plain[j]) + k[j % KEY_SIZE]);
    return out;
}

std::string unscramble(const std::string& data) {
    // Data without the signature, including anything shorter, comes back unchanged so plain text
    // passes through; after the signature the key index restarts at 0, matching scramble.
    if (data.size() < sizeof signature || std::memcmp(data.data(), signature, sizeof signature) != 0) return data;
    const unsigned char* k = key();
    std::string out;
    out.reserve(data.size() - sizeof signature);
    for (size_t j = sizeof signature; j < data.size(); ++j)
        out += static_cast<char>(static_cast<unsigned char>(data[j]) - k[(j - sizeof signature) % KEY_SIZE]);
    return out;
}

bool writeScrambledFile(const char* path, const std::string& plain) {
    if (!path) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    std::string data = scramble(plain);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out.close();
    return !out.fail();
}

xistreambuf::xistreambuf(const char* path) : scrambled_(false) {
    setg(block_, block_, block_);
    if (!path || !file_.open(path, std::ios::in | std::ios::binary)) return;
    // The file counts as scrambled until a byte differs from the signature or the file ends early;
    // on a mismatch it is rewound and read as plain text.
    scrambled_ = true;
    for (size_t i = 0; i < sizeof signature; ++i) {
        int c = file_.sbumpc();
        if (c == EOF || static_cast<unsigned char>(c) != signature[i]) {
            scrambled_ = false;
            break;
        }
    }
    if (!scrambled_) file_.pubseekpos(0, std::ios::in);
}

xistreambuf::~xistreambuf() = default;

xistreambuf::int_type xistreambuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_.is_open()) return traits_type::eof();
    // Reading blocks of KEY_SIZE bytes lets byte i of a block take key byte i, the same pairing
    // that scramble made with j % KEY_SIZE.
    std::streamsize n = file_.sgetn(block_, KEY_SIZE);
    if (n <= 0) return traits_type::eof();
    if (scrambled_) {
        const unsigned char* k = key();
        for (std::streamsize i = 0; i < n; ++i)
            block_[i] = static_cast<char>(static_cast<unsigned char>(block_[i]) - k[i]);
    }
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(block_[0]);
}

xistream::xistream(const char* path) : std::istream(nullptr), buf_(new xistreambuf(path)) {
    rdbuf(buf_.get());
    if (!buf_->isOpen()) setstate(std::ios::badbit);
}

xistream::~xistream() = default;

// The openmode argument is ignored: an xistreambuf replaces the ifstream's own buffer, so callers
// read plain and scrambled files alike, always in binary.
xifstream::xifstream(const char* path, std::ios_base::openmode) : std::ifstream(), buf_(new xistreambuf(path)) {
    std::ios::rdbuf(buf_.get());
    if (!buf_->isOpen()) setstate(std::ios::badbit);
}

xifstream::~xifstream() {
    // Hand the stream its own (never opened) buffer back before ours goes.
    std::ios::rdbuf(std::ifstream::rdbuf());
}

CsvReader::CsvReader(const char* path, bool multiLine) : in_(new xifstream(path)), multiLine_(multiLine) {}

CsvReader::CsvReader(CsvReader&& other) noexcept = default;

CsvReader& CsvReader::operator=(CsvReader&& other) noexcept = default;

CsvReader::~CsvReader() = default;

bool CsvReader::good() { return in_ && in_->good(); }

// Commas split fields outside quotes, a quote toggles quoting, a doubled quote inside quotes gives
// one quote, and a newline ends the record unless multiLine_ is set and a quote is open; carriage
// returns stay in the field. Example: a,"b,c","""" gives the fields a, then b,c, then a single
// quote.
bool CsvReader::readRecord(std::vector<std::string>& fields) {
    fields.clear();
    if (!in_) return false;
    std::string field;
    bool quoting = false;
    for (;;) {
        int c = in_->good() ? in_->get() : EOF;
        // A zero byte ends the data just as end of file does and sets eofbit, so good() turns
        // false; an empty last field is not added, so a stream with nothing left returns false.
        if (c == EOF || c == 0) {
            if (c == 0 || !in_->eof()) in_->setstate(std::ios::eofbit);
            if (!field.empty()) fields.push_back(field);
            return !fields.empty();
        }
        if (c == '"') {
            if (quoting && in_->peek() == '"') {
                in_->get();
                field += '"';
            } else {
                quoting = !quoting;
            }
        } else if (c == ',' && !quoting) {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n' && !(multiLine_ && quoting)) {
            fields.push_back(field);
            return true;
        } else {
            field += static_cast<char>(c);
        }
    }
}

// The second argument is ignored; a null path or a failed open sets badbit, so good() is false.
CsvWriter::CsvWriter(const char* path, bool) : out_(new std::ofstream()) {
    if (path) out_->open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_->is_open()) out_->setstate(std::ios::badbit);
}

CsvWriter::CsvWriter(CsvWriter&& other) noexcept = default;

CsvWriter& CsvWriter::operator=(CsvWriter&& other) noexcept = default;

CsvWriter::~CsvWriter() = default;

bool CsvWriter::good() { return out_ && out_->good(); }

// An empty vector writes an empty line; an empty field writes nothing between its commas.
bool CsvWriter::writeRecord(std::vector<std::string>& fields) {
    if (!out_) return false;
    std::ofstream& out = *out_;
    if (fields.empty()) {
        out << '\n';
        return out.good();
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            out << ',';
            if (!out.good()) return false;
        }
        const std::string& f = fields[i];
        if (f.empty()) continue;
        // A comma, quote or newline inside the field, or a blank or tab at either end, puts the
        // field in quotes; quotes are doubled in every case, so x"y becomes "x""y".
        bool quote = f.find_first_of(",\"\n") != std::string::npos || f.front() == ' ' || f.front() == '\t' ||
                     f.back() == ' ' || f.back() == '\t';
        std::string text;
        text.reserve(f.size() + 2);
        if (quote) text += '"';
        for (char c : f) {
            if (c == '"') text += '"';
            text += c;
        }
        if (quote) text += '"';
        out << text;
        if (!out.good()) return false;
    }
    out << '\n';
    return out.good();
}

LogFile::LogFile(const char* path) {
    if (path) out_.open(path, std::ios::out | std::ios::app);
}

LogFile::~LogFile() = default;

// Holding mutex_ over the write and the flush keeps lines from different threads whole; a log with
// no path or a failed open writes nothing, and a null text logs only the stamp.
void LogFile::log(const char* text) {
    MutexGuard guard(mutex_);
    if (!out_.is_open()) return;
    out_ << timeStamp() << (text ? text : "") << '\n';
    out_.flush();
}

std::string LogFile::timeStamp() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return timeStamp(static_cast<long>(tv.tv_sec), static_cast<long>(tv.tv_usec));
}

// Writes local time with the milliseconds cut from the microseconds and a trailing blank; 123456
// microseconds prints as .123.
std::string LogFile::timeStamp(long seconds, long microseconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03ld ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, microseconds / 1000);
    return buf;
}

}  // namespace io
}  // namespace onomix
