/*
 * Tests of RefFile, which reads one named section of a reference file, plain or scrambled, and of
 * SimpleEncrypter, which writes and reads the scrambled form. Each check builds a fresh RefFile,
 * opens a fixture or scratch file, and calls getline with the header it wants until getline
 * returns false. The same fixtures are scrambled into scratch copies, so plain and scrambled reads
 * can be compared line for line. A scrambled file is an 8-byte marker followed by data bytes, each
 * offset by one byte of a 32-byte key whose index runs on across lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/RefFile.h"
#include "engine/SimpleEncrypter.h"
#include "engine/qsMisc.h"
#include "runtime/zylio.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

// Every line the reader hands over for a section, and the physical line count.
std::vector<std::string> section(const std::string& path, const std::string& header, std::uint64_t* count = nullptr) {
    // A fresh reader per call, so every section is looked for from the top of the file.
    RefFile f;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(f.open(path)) << path;
    std::vector<std::string> lines;
    std::string line;
    std::uint64_t n = 0;
    while (f.getline(line, n, header)) lines.push_back(line);
    if (count) *count = n;
    return lines;
}

// The whole plain file is scrambled in memory and then written under a scratch name unique to the
// running test.
std::string scrambledCopy(const std::string& plainPath, const std::string& name) {
    std::istringstream in(reftest::readFile(plainPath));
    std::ostringstream out;
    SimpleEncrypter enc;
    EXPECT_TRUE(enc.encrypt(in, out));
    return reftest::writeFile(name, out.str());
}

// The third line keeps its "#" text: inside a field it is data, not the start of a comment.
const std::vector<std::string> termsLines = {"ALPHA,0.5,1", "BETA,0.4,2", "GAMMA # no comment,0.3,3"};

}  // namespace

TEST(RefFileSections, EachReaderGetsItsOwnSectionAfterTheVersion) {
    std::string path = reftest::fixture("ref_sections.txt");
    std::uint64_t count = 0;
    // section() is given the count pointer, so count holds the reader's total for the [terms]
    // read.
    EXPECT_EQ(section(path, TermsHeader, &count), termsLines);
    // The reader counts the lines it read itself: from the blank line after
    // the version line up to the "[taqs]" line that ended the section.
    EXPECT_EQ(count, 7u);
    // The "[taqs]" section before the version section is never found.
    EXPECT_EQ(section(path, TaqsHeader), std::vector<std::string>{"MR,3,E,1"});
    // Headers match exactly: other case or blanks inside the brackets differ.
    EXPECT_EQ(section(path, "[TERMS]"), std::vector<std::string>{});
    // "[Terms]" is a section of its own in the fixture, separate from "[terms]".
    EXPECT_EQ(section(path, "[Terms]"), std::vector<std::string>{"CASED,0.1,1"});
    EXPECT_EQ(section(path, "[variants]"), std::vector<std::string>{});
}

TEST(RefFileSections, AReaderServesOneSectionOnly) {
    RefFile f;
    ASSERT_TRUE(f.open(reftest::fixture("ref_sections.txt")));
    std::string line;
    std::uint64_t n = 0;
    // Drains the section; the loop body is empty on purpose.
    while (f.getline(line, n, TermsHeader)) {
    }
    // Once its section has ended, the reader does not drift into the next.
    EXPECT_FALSE(f.getline(line, n, TermsHeader));
    EXPECT_FALSE(f.getline(line, n, TaqsHeader));
}

TEST(RefFileSections, FileWithoutVersionIsOneListFromTheTop) {
    std::string path = reftest::fixture("ref_headerless.txt");
    const std::vector<std::string> all = {"ONE,0.5,1", "TWO,0.5,2"};
    EXPECT_EQ(section(path, TermsHeader), all);
    EXPECT_EQ(section(path, TaqsHeader), all);
    RefFile f;
    ASSERT_TRUE(f.open(path));
    EXPECT_TRUE(f.isHeaderless());
}

TEST(RefFileSections, SectionHeaderWithoutVersionIsAnErrorNotSilence) {
    struct Case {
        const char* name;
        const char* header;  // the first header line met in the fall-back read
    };
    // An empty version section falls back to the headerless read too; its
    // message must not claim that the file has no "[version]" at all.
    const Case cases[] = {{"ref_no_version.txt", "[taqs]"}, {"ref_empty_version.txt", "[version]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = reftest::fixture(c.name);
        RefFile f;
        ASSERT_TRUE(f.open(path));
        std::string line;
        std::uint64_t n = 0;
        int code = 0, level = 0;
        // The error's detail is not checked, so nullptr is passed for it.
        std::string err = reftest::errorOf([&] { f.getline(line, n, TaqsHeader); }, &code, nullptr, &level);
        EXPECT_EQ(code, 3);
        EXPECT_EQ(level, 1);
        // An rfind at position 0 is a starts-with check.
        EXPECT_EQ(err.rfind("QLMH003E ", 0), 0u) << err;
        EXPECT_NE(err.find(path), std::string::npos) << err;
        // The trailing blank keeps a longer header that begins with the same text from matching.
        EXPECT_NE(err.find(std::string("section header ") + c.header + " "), std::string::npos) << err;
        EXPECT_EQ(err.find("without [version]"), std::string::npos) << err;
        EXPECT_NE(err.find("no version line"), std::string::npos) << err;
    }
}

TEST(RefFileSections, MissingFileDoesNotOpen) {
    RefFile f;
    EXPECT_FALSE(f.open(reftest::fixture("no_such_file.txt")));
    std::string line;
    std::uint64_t n = 0;
    // A reader whose open failed gives no lines and throws nothing.
    EXPECT_FALSE(f.getline(line, n, TermsHeader));
}

TEST(RefFileSections, DirectoryIsNoReadableFile) {
    RefFile f;
    EXPECT_FALSE(f.open(std::string(ONOMIX_TEST_DATA) + "/engine"));
}

TEST(RefFileSections, EmptyFileAndFileShorterThanTheMarkerArePlain) {
    EXPECT_EQ(section(reftest::writeFile("empty.txt", ""), TermsHeader), std::vector<std::string>{});
    RefFile f;
    ASSERT_TRUE(f.open(reftest::writeFile("short.txt", "AB,1")));
    EXPECT_FALSE(f.isScrambled());
    std::string line;
    std::uint64_t n = 0;
    // Four bytes are fewer than the marker's eight, so the file cannot carry a marker and is read
    // as plain.
    ASSERT_TRUE(f.getline(line, n, TermsHeader));
    EXPECT_EQ(line, "AB,1");  // the last plain line needs no line feed
}

TEST(RefFileScrambled, ScrambledCopyReadsLineForLineLikeThePlainFile) {
    std::string plain = reftest::fixture("ref_sections.txt");
    std::string scrambled = scrambledCopy(plain, "sections.scr");
    RefFile f;
    ASSERT_TRUE(f.open(scrambled));
    EXPECT_TRUE(f.isScrambled());
    for (const char* header : {TermsHeader, TaqsHeader, "[Terms]"}) {
        SCOPED_TRACE(header);
        std::uint64_t plainCount = 0, scrCount = 0;
        EXPECT_EQ(section(scrambled, header, &scrCount), section(plain, header, &plainCount));
        // The scrambled reader counts the same physical lines as the plain one.
        EXPECT_EQ(scrCount, plainCount);
    }
    EXPECT_EQ(section(scrambled, TermsHeader), termsLines);
}

TEST(RefFileScrambled, CarriageReturnsAreRemoved) {
    std::string text = reftest::readFile(reftest::fixture("ref_sections.txt"));
    std::string crlf;
    // Puts a carriage return before each line feed. The scrambled copy is made from this CRLF
    // file, so the returns pass through the encrypter too.
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    std::string plainCrlf = reftest::writeFile("crlf.txt", crlf);
    std::string scrambled = scrambledCopy(plainCrlf, "crlf.scr");
    EXPECT_EQ(section(scrambled, TermsHeader), termsLines);
    EXPECT_EQ(section(plainCrlf, TermsHeader), termsLines);
}

TEST(RefFileScrambled, LastLineWithoutLineFeedIsDelivered) {
    std::string plain = reftest::writeFile("nolf.txt", "[version]\n1\n[terms]\nA,1,1\nB,1,2");
    std::string scrambled = scrambledCopy(plain, "nolf.scr");
    const std::vector<std::string> want = {"A,1,1", "B,1,2"};
    EXPECT_EQ(section(plain, TermsHeader), want);
    EXPECT_EQ(section(scrambled, TermsHeader), want);
}

TEST(RefFileScrambled, FilesOfTheRuntimeScramblerAreReadAndViceVersa) {
    const std::string text = "[version]\n1\n[variants]\n0.9,ABC:ABD,1\n";
    std::string path = reftest::scratch("runtime.scr");
    // Round trip both ways: the runtime's writer is read by RefFile, and SimpleEncrypter's output
    // is read by the runtime's unscramble and by xistream.
    ASSERT_TRUE(onomix::io::writeScrambledFile(path.c_str(), text));
    EXPECT_EQ(section(path, VariantsHeader), std::vector<std::string>{"0.9,ABC:ABD,1"});

    std::string mine = scrambledCopy(reftest::writeFile("plain.txt", text), "mine.scr");
    EXPECT_EQ(onomix::io::unscramble(reftest::readFile(mine)), text);
    onomix::io::xistream in(mine.c_str());
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, text);
}

namespace {

// Runs in a fresh process: the runtime reads its key once, on first use.
void checkKeyFromSetting() {
    // 32 key bytes as 64 hex digits, byte i being (i*37+11)&0xff; for example byte 0 is 11 and
    // byte 1 is 48.
    std::string hex;
    for (int i = 0; i < 32; ++i) {
        char b[3];
        snprintf(b, sizeof b, "%02x", (i * 37 + 11) & 0xff);
        hex += b;
    }
    // Only the exit code reaches the parent of a death test, so each failing step exits with a
    // code of its own, 2 to 8.
    if (setenv("ONOMIX_SCRAMBLE_KEY", hex.c_str(), 1) != 0) std::exit(2);
    const unsigned char* key = QvrCryptKey();
    // The engine's key and the runtime's key must be one and the same array.
    if (key != onomix::io::key()) std::exit(3);
    for (int i = 0; i < 32; ++i)
        if (key[i] != ((i * 37 + 11) & 0xff)) std::exit(4);

    std::istringstream in(std::string("AB"));
    std::ostringstream out;
    SimpleEncrypter enc;
    if (!enc.encrypt(in, out)) std::exit(5);
    std::string s = out.str();
    // "AB" gives 10 bytes: the 8 marker bytes, then one byte for each letter.
    if (s.size() != 10u || s.substr(0, 8) != "9h+~5>%I") std::exit(6);
    // Each letter is offset by key bytes 0 and 1, which are 11 and 48 under the key set above.
    if (static_cast<unsigned char>(s[8]) != 'A' + 11 || static_cast<unsigned char>(s[9]) != 'B' + 48) std::exit(7);
    if (onomix::io::unscramble(s) != "AB") std::exit(8);
    std::exit(0);
}

}  // namespace

TEST(SimpleEncrypterTest, KeyFollowsTheScrambleKeySetting) {
    // Threadsafe style runs this test in a freshly started copy of the binary, so the key is read
    // for the first time after setenv.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(checkKeyFromSetting(), ::testing::ExitedWithCode(0), "");
}

TEST(SimpleEncrypterTest, KeyIndexRunsOnAcrossLinesAndWrapsAfter32Bytes) {
    // 40 data bytes: byte 32 uses key[0] again.
    std::string text = "0123456789abcdefghij\n0123456789abcdefgh\n";
    // Two lines of 21 and 19 bytes, line feeds included.
    ASSERT_EQ(text.size(), 40u);
    std::istringstream in(text);
    std::ostringstream out;
    SimpleEncrypter enc;
    ASSERT_TRUE(enc.encrypt(in, out));
    std::string s = out.str();
    const unsigned char* key = QvrCryptKey();
    // The 8 skips the marker. Data byte 32 uses key[0] again, and byte 21 (the first of the second
    // line) uses key[21]: the key index does not restart at a new line.
    EXPECT_EQ(static_cast<unsigned char>(s[8 + 32]), static_cast<unsigned char>(text[32] + key[0]));
    EXPECT_EQ(static_cast<unsigned char>(s[8 + 21]), static_cast<unsigned char>(text[21] + key[21]));

    std::istringstream scr(s);
    SimpleEncrypter reader;
    ASSERT_TRUE(reader.startEncryptRead(scr));
    std::string line;
    // Each line comes back with its line feed. After the last line, the call returns false and
    // leaves line empty.
    ASSERT_TRUE(reader.decryptLine(scr, line, true));
    EXPECT_EQ(line, "0123456789abcdefghij\n");
    ASSERT_TRUE(reader.decryptLine(scr, line, true));
    EXPECT_EQ(line, "0123456789abcdefgh\n");
    EXPECT_FALSE(reader.decryptLine(scr, line, true));
    EXPECT_EQ(line, "");
}

TEST(SimpleEncrypterTest, DecryptStreamsAndMarkerChecks) {
    std::string text = "line one\r\nline two\r\n";
    std::istringstream in(text);
    std::ostringstream out;
    SimpleEncrypter enc;
    ASSERT_TRUE(enc.encrypt(in, out));

    std::istringstream s1(out.str());
    std::ostringstream plain;
    // Decrypting to a stream restores the text byte for byte, carriage returns included. The
    // byte-vector overload with true returns it without them.
    EXPECT_TRUE(enc.decrypt(s1, plain));
    EXPECT_EQ(plain.str(), text);

    std::istringstream s2(out.str());
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(enc.decrypt(s2, bytes, true));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "line one\nline two\n");

    // Input without the marker is refused and nothing is written.
    std::istringstream notScrambled(text);
    std::ostringstream none;
    EXPECT_FALSE(enc.decrypt(notScrambled, none));
    EXPECT_EQ(none.str(), "");

    // The first seven bytes of the marker alone are not taken as a scrambled file.
    std::istringstream seven(std::string("9h+~5>%"));
    EXPECT_FALSE(enc.isEncrypted(seven));
    // Seven marker bytes followed by a different eighth are refused by readWart.
    std::istringstream prefix(std::string("9h+~5>%Xrest"));
    EXPECT_FALSE(enc.readWart(prefix));
    std::ostringstream wart;
    // writeWart writes only the marker, and isEncrypted accepts that by itself.
    EXPECT_TRUE(enc.writeWart(wart));
    std::istringstream back(wart.str());
    EXPECT_TRUE(enc.isEncrypted(back));
}
