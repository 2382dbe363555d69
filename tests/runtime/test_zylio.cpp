/*
 * Tests the io runtime: a number parser that ignores the locale, a scrambled file format made of
 * an 8-byte signature followed by data offset with a 32-byte key, CSV reading and writing, and a
 * log file with a timestamp on each line. Fixtures are written as binary files in gtest's temp
 * directory and removed at the end. The key tests run in a child process, because the key is fixed
 * at its first use in a process.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/zylio.h"

using namespace onomix;

namespace {

// The process id in the name keeps runs that share one temp directory from overwriting each
// other's files.
std::string tempPath(const char* name) {
    std::string dir = testing::TempDir();
    return dir + "onomix_" + std::to_string(getpid()) + "_" + name;
}

// Binary mode and truncation make the file hold exactly these bytes, with no newline translation
// and nothing left over from an earlier run.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readAll(std::istream& in) {
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return readAll(in);
}

}  // namespace

// Leading whitespace and a sign are accepted, and reading stops at a character that cannot
// continue the number, so "7x" gives 7 and "3e" gives 3. Text with no digits, and a null pointer,
// give 0.
TEST(Natof, Cases) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"-", 0.0},      {"abc", 0.0}, {" .5", 0.5}, {"1e3", 1000.0},  {"-2.5E-1", -0.25}, {"+12.25", 12.25},
        {"1.2.3", 1.23}, {"7x", 7.0},  {"3e", 3.0},  {"\t\n42", 42.0}, {"1e-3", 0.001},    {"", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, io::natof(c.text)) << c.text;
    EXPECT_EQ(0.0, io::natof(nullptr));
}

// An exponent far outside the double range gives infinity or 0 and the call still returns, while
// 1e300 is read exactly.
TEST(Natof, HugeExponentsClampInsteadOfLooping) {
    EXPECT_TRUE(std::isinf(io::natof("1e999999999999")));
    EXPECT_EQ(0.0, io::natof("1e-999999999999"));
    EXPECT_DOUBLE_EQ(1e300, io::natof("1e300"));
}

// Under a locale that uses a comma for decimals, '.' still marks the fraction.
TEST(Natof, IgnoresThreadLocale) {
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_DOUBLE_EQ(0.5, io::natof(" .5"));
    EXPECT_DOUBLE_EQ(-0.25, io::natof("-2.5E-1"));
    std::setlocale(LC_ALL, "C");
}

// The plain text steps by 7 through wrapping char values and ends with 0xFF bytes, so the
// modulo-256 addition wraps. Bytes 0 and 32 get the same key byte, which shows the key repeating
// every 32 bytes.
TEST(Scrambled, RoundTripAndKeyCycle) {
    std::string plain;
    for (int i = 0; i < 100; ++i) plain += static_cast<char>(i * 7);
    plain += "\xff\xff tail";
    std::string path = tempPath("scrambled.dat");
    ASSERT_TRUE(io::writeScrambledFile(path.c_str(), plain));
    std::string raw = readFile(path);
    ASSERT_EQ(plain.size() + 8, raw.size());
    EXPECT_EQ("9h+~5>%I", raw.substr(0, 8));
    const unsigned char* k = io::key();
    // data bytes 0 and 32 are both offset by key[0]
    EXPECT_EQ(static_cast<unsigned char>(plain[0] + k[0]), static_cast<unsigned char>(raw[8]));
    EXPECT_EQ(static_cast<unsigned char>(plain[32] + k[0]), static_cast<unsigned char>(raw[8 + 32]));
    EXPECT_NE(plain, raw.substr(8));

    // xistream detects the signature and returns the plain text. unscramble does the same for
    // bytes in memory that still include the signature.
    io::xistream in(path.c_str());
    EXPECT_TRUE(in.isScrambled());
    EXPECT_EQ(plain, readAll(in));
    EXPECT_EQ(plain, io::unscramble(raw));
    std::remove(path.c_str());
}

// Only all 8 signature bytes mark a file as scrambled. Alone, they read as empty content. A near
// match, or a file shorter than 8 bytes, is returned unchanged, and getline works on it.
TEST(Scrambled, SignatureOnlyIsEmptyAndPrefixIsPlain) {
    std::string sigOnly = tempPath("sig.dat");
    writeFile(sigOnly, "9h+~5>%I");
    io::xifstream a(sigOnly.c_str());
    EXPECT_TRUE(a.isScrambled());
    EXPECT_EQ("", readAll(a));

    std::string prefix = tempPath("prefix.dat");
    writeFile(prefix, "9h+~5>%Xhello");
    io::xifstream b(prefix.c_str());
    EXPECT_FALSE(b.isScrambled());
    EXPECT_EQ("9h+~5>%Xhello", readAll(b));

    std::string shortFile = tempPath("short.dat");
    writeFile(shortFile, "9h+");
    io::xistream c(shortFile.c_str());
    EXPECT_EQ("9h+", readAll(c));

    std::string line;
    io::xifstream d(prefix.c_str());
    ASSERT_TRUE(std::getline(d, line));
    EXPECT_EQ("9h+~5>%Xhello", line);

    for (const std::string& p : {sigOnly, prefix, shortFile}) std::remove(p.c_str());
}

// A missing file leaves the stream not good, and a CsvReader on it returns no record.
TEST(Scrambled, MissingFileIsBad) {
    io::xifstream in("/nonexistent/onomix/file");
    EXPECT_FALSE(in.good());
    std::string line;
    EXPECT_FALSE(std::getline(in, line));
    io::CsvReader csv("/nonexistent/onomix/file", false);
    std::vector<std::string> fields;
    EXPECT_FALSE(csv.readRecord(fields));
}

// The key is read at its first use in a process, as a deployment sets it
// before it starts: each setting is tried in a process of its own (other
// tests of this one have used the key already). What was wrong, a line each.
std::string keyFaultsWithSetting(const char* setting, bool valid) {
    setenv("ONOMIX_SCRAMBLE_KEY", setting, 1);
    std::string faults;
    const unsigned char* k = io::key();
    bool allIndex = true;
    // The valid setting is the hex of bytes 1 to 32, so the key must read back as k[i] == i + 1. A
    // malformed setting must not produce that pattern.
    for (int i = 0; i < 32; ++i) allIndex = allIndex && k[i] == i + 1;
    if (allIndex != valid) faults += valid ? "the setting is not the key\n" : "a malformed setting became the key\n";
    const std::string s = io::scramble("AB");
    // With that key, "AB" scrambles to 'A'+1 and 'B'+2 right after the 8-byte signature.
    if (valid && (s.size() < 10 || s[8] != 'A' + 1 || s[9] != 'B' + 2)) faults += "not scrambled with the setting\n";
    if (io::unscramble(io::scramble("xyz")) != "xyz") faults += "no round trip\n";
    return faults;
}

// The threadsafe style runs the test binary again for the child, so the key there is unused when
// the setting is applied. The child prints its faults and exits 1 if there are any.
void expectKeyInAProcessOfItsOwn(const char* setting, bool valid) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::string faults = keyFaultsWithSetting(setting, valid);
            std::fputs(faults.c_str(), stderr);
            std::exit(faults.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Builds the 64 lowercase hex digits of bytes 1 to 32.
TEST(ScrambleKey, SettingReplacesBuiltInKey) {
    std::string hex;
    for (int i = 0; i < 32; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", i + 1);
        hex += b;
    }
    expectKeyInAProcessOfItsOwn(hex.c_str(), true);
}

TEST(ScrambleKey, MalformedSettingKeepsBuiltInKey) { expectKeyInAProcessOfItsOwn("zz", false); }

// Without multiLine, each line is one record. Doubled quotes inside a quoted field become one
// quote, an empty line gives one empty field, and a CR stays in the last field. After the last
// record, readRecord returns false and the reader is no longer good.
TEST(Csv, ReadRecords) {
    std::string path = tempPath("read.csv");
    writeFile(path, "a,b\n"
                    "\"x,y\",\"say \"\"hi\"\"\"\n"
                    "\n"
                    "crlf,end\r\n"
                    "\"multi\nline\",z\n"
                    "last,");
    io::CsvReader r(path.c_str(), false);
    std::vector<std::string> f;
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), f);
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"x,y", "say \"hi\""}), f);
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{""}), f);
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"crlf", "end\r"}), f);
    // without multiLine the line feed inside quotes ends the record
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"multi"}), f);
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"line,z"}), f);  // the stray quote opens quoting
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"last"}), f);
    EXPECT_FALSE(r.readRecord(f));
    EXPECT_FALSE(r.good());

    // With multiLine, the quoted line feed stays in the field, so the fifth record holds both
    // lines.
    io::CsvReader m(path.c_str(), true);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(m.readRecord(f));
    ASSERT_TRUE(m.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"multi\nline", "z"}), f);
    std::remove(path.c_str());
}

TEST(Csv, UnbalancedQuoteAndNulEndInput) {
    std::string path = tempPath("bad.csv");
    // The explicit lengths 24 and 4 keep the NUL byte in the file. The unclosed quote then takes
    // the rest of the input into one field.
    writeFile(path, std::string("\"open,never closed\nmore\n", 24) + std::string("a\0b\n", 4));
    io::CsvReader r(path.c_str(), true);
    std::vector<std::string> f;
    ASSERT_TRUE(r.readRecord(f));
    ASSERT_EQ(1u, f.size());
    EXPECT_EQ("open,never closed\nmore\na", f[0]);  // NUL ends the input
    EXPECT_FALSE(r.readRecord(f));
    std::remove(path.c_str());
}

// A field is quoted only for leading or trailing whitespace, a quote, a comma or a line feed, and
// quotes inside it are doubled. An empty field is written as nothing, and an empty record still
// gives a line.
TEST(Csv, WriteQuotesOnlyWhereNeeded) {
    std::string path = tempPath("write.csv");
    {
        io::CsvWriter w(path.c_str(), false);
        ASSERT_TRUE(w.good());
        std::vector<std::string> r1{"x", "", "y"};
        std::vector<std::string> r2{" lead", "tail\t", "a\"b", "c,d", "e\nf"};
        std::vector<std::string> r3;
        EXPECT_TRUE(w.writeRecord(r1));
        EXPECT_TRUE(w.writeRecord(r2));
        EXPECT_TRUE(w.writeRecord(r3));
    }
    EXPECT_EQ("x,,y\n\" lead\",\"tail\t\",\"a\"\"b\",\"c,d\",\"e\nf\"\n\n", readFile(path));
    // what was written reads back as the same fields
    io::CsvReader r(path.c_str(), true);
    std::vector<std::string> f;
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{"x", "", "y"}), f);
    ASSERT_TRUE(r.readRecord(f));
    EXPECT_EQ((std::vector<std::string>{" lead", "tail\t", "a\"b", "c,d", "e\nf"}), f);
    std::remove(path.c_str());

    // A writer that failed to open reports not good, and each write returns false.
    io::CsvWriter bad("/nonexistent/dir/x.csv", true);
    std::vector<std::string> rec{"a"};
    EXPECT_FALSE(bad.good());
    EXPECT_FALSE(bad.writeRecord(rec));
}

// Reader and writer own their stream: a copy would close and free it twice.
static_assert(!std::is_copy_constructible<io::CsvReader>::value && !std::is_copy_assignable<io::CsvReader>::value,
              "a CsvReader must not be copyable");
static_assert(!std::is_copy_constructible<io::CsvWriter>::value && !std::is_copy_assignable<io::CsvWriter>::value,
              "a CsvWriter must not be copyable");
static_assert(std::is_nothrow_move_constructible<io::CsvReader>::value &&
                  std::is_nothrow_move_constructible<io::CsvWriter>::value,
              "reader and writer move");

// Moving hands over the open stream: the source becomes not good and its calls fail. Assigning
// into a writer closes the stream that writer held, so three writers share one file without a
// double close.
TEST(Csv, ReaderAndWriterMoveTheirStream) {
    const std::string out = tempPath("move.csv");
    io::CsvWriter first(out.c_str(), false);
    std::vector<std::string> row = {"a", "b"};
    ASSERT_TRUE(first.writeRecord(row));
    io::CsvWriter writer(std::move(first));
    EXPECT_FALSE(first.good());
    EXPECT_FALSE(first.writeRecord(row));
    row = {"c"};
    EXPECT_TRUE(writer.writeRecord(row));
    io::CsvWriter other(nullptr, false);
    other = std::move(writer);  // closes nothing twice: the old stream of `other` goes
    row = {"d"};
    EXPECT_TRUE(other.writeRecord(row));
    EXPECT_FALSE(writer.good());
    other = io::CsvWriter(nullptr, false);  // flushes and closes the file
    EXPECT_EQ(readFile(out), "a,b\nc\nd\n");

    // The reader that is moved to goes on from the same file position. A failed read on the
    // moved-from reader leaves its fields empty.
    io::CsvReader opened(out.c_str(), false);
    std::vector<std::string> fields;
    ASSERT_TRUE(opened.readRecord(fields));
    io::CsvReader reader(std::move(opened));
    EXPECT_FALSE(opened.good());
    EXPECT_FALSE(opened.readRecord(fields));
    EXPECT_TRUE(fields.empty());
    ASSERT_TRUE(reader.readRecord(fields));  // goes on where the first left off
    EXPECT_EQ(fields, std::vector<std::string>{"c"});
    io::CsvReader later(nullptr, false);
    later = std::move(reader);
    ASSERT_TRUE(later.readRecord(fields));
    EXPECT_EQ(fields, std::vector<std::string>{"d"});
    std::remove(out.c_str());
}

// Setting TZ to UTC and calling tzset makes the fixed-time stamp independent of the machine's
// zone. The fraction argument 4999 shows as 004, so it is cut rather than rounded.
TEST(LogFile, TimeStampLayout) {
    setenv("TZ", "UTC", 1);
    tzset();
    // 2024-03-02 09:05:03.004 UTC
    EXPECT_EQ("2024-03-02 09:05:03.004 ", io::LogFile::timeStamp(1709370303L, 4999L));
    std::string now = io::LogFile::timeStamp();
    // 24 characters: a ten-character date, a space, an eight-character time, a point, three digits
    // and a trailing space.
    ASSERT_EQ(24u, now.size());
    EXPECT_EQ('-', now[4]);
    EXPECT_EQ('.', now[19]);
    EXPECT_EQ(' ', now[23]);
}

// Four threads log 50 lines each. The existing line survives, so the file is appended to. Each new
// line must be exactly the 24-character stamp plus the 21-character message, which would fail if
// writes from two threads were mixed together.
TEST(LogFile, AppendsWholeLinesFromManyThreads) {
    std::string path = tempPath("debug.log");
    writeFile(path, "old line\n");
    {
        io::LogFile log(path.c_str());
        ASSERT_TRUE(log.isOpen());
        struct Arg {
            io::LogFile* log;
        } arg{&log};
        std::vector<Thread*> threads;
        for (int t = 0; t < 4; ++t)
            threads.push_back(new Thread(
                [](void* p) -> int {
                    for (int i = 0; i < 50; ++i) static_cast<Arg*>(p)->log->log("message from a worker");
                    return 0;
                },
                &arg));
        for (Thread* t : threads) {
            t->join();
            delete t;
        }
    }
    std::istringstream in(readFile(path));
    std::string line;
    int count = 0;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ("old line", line);
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(24u + 21u, line.size()) << line;
        EXPECT_EQ("message from a worker", line.substr(24));
    }
    EXPECT_EQ(200, count);
    std::remove(path.c_str());

    // A log that failed to open ignores writes and does not create the file.
    io::LogFile closed("/nonexistent/dir/debug.log");
    EXPECT_FALSE(closed.isOpen());
    closed.log("nothing");  // a no-op, never a crash
    std::ifstream probe("/nonexistent/dir/debug.log");
    EXPECT_FALSE(probe.is_open());
}
