/*
 * Tests CfgReader, the configuration file reader, by writing bytes to a temporary file, opening a
 * reader on that path and checking what it reports: the section list, entries, single and repeated
 * values, integer values, and the remarks on lines it could not read. They also cover validInt,
 * validDouble and validBool, which either return a checked value or throw a PxException with code
 * PX_INVALID_PARAMETER. The helpers below turn ustring results into std::string, so every
 * expectation compares against plain literals. Each test writes its own files through a fresh
 * fixture. The last test builds its inputs from a fixed seed, so every run sees the same 300
 * files.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/ZylCfgReader.h"
#include "runtime/pxexcept.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

class CfgReaderTest : public ::testing::Test {
protected:
    // Writes bytes to a fresh temporary file and returns its path.
    std::string write(const std::string& bytes) { return files_.write(bytes); }

    // Each fixture instance owns its scratch file set; written files get this prefix and the
    // ".cfg" suffix.
    scratch::Files files_{"onomix_cfgreader_", ".cfg"};
};

// Section names come back in file order, duplicates included. Each ustring is converted to
// std::string so the result compares directly with brace-initialised string vectors.
std::vector<std::string> names(const CfgReader& r) {
    std::vector<ustring> v;
    r.sectionNames(v);
    return std::vector<std::string>(v.begin(), v.end());
}

// Flattens the entries of one section into name/value pairs in file order. An unknown section or
// an unloaded reader gives an empty vector.
std::vector<std::pair<std::string, std::string>> entriesOf(const CfgReader& r, const char* section) {
    CfgReader::Entries e;
    r.entries(section, e);
    std::vector<std::pair<std::string, std::string>> out;
    for (const CfgReader::Entry& x : e) out.push_back(std::make_pair(std::string(x.name), std::string(x.value)));
    return out;
}

// Shorthand for the expected entry lists that the tests compare against entriesOf.
typedef std::vector<std::pair<std::string, std::string>> Pairs;

// Runs f and returns the PxException text it raised ("" when none).
template <class F>
std::string errorOf(F f) {
    // Any other exception type propagates and fails the test. A PxException with the wrong code
    // still returns its text, so the mismatch is reported twice rather than hidden.
    try {
        f();
    } catch (const PxException& e) {
        EXPECT_EQ(e.code(), PX_INVALID_PARAMETER);
        return e.what();
    }
    // The empty result when nothing was thrown makes a refusal test fail against its expected
    // message text.
    return "";
}

}  // namespace

// A path that does not exist and a path that names a directory must both leave the reader
// unloaded, and every lookup must fall back to its default.
TEST_F(CfgReaderTest, MissingFileAndDirectoryLeaveAnEmptyUnloadedReader) {
    std::string dir = testing::TempDir();
    for (const std::string& path : {dir + "onomix_no_such_file.cfg", dir}) {
        CfgReader r(path.c_str());
        EXPECT_FALSE(r.loaded) << path;
        EXPECT_TRUE(names(r).empty());
        EXPECT_FALSE(r.exists("General", ""));
        EXPECT_FALSE(r.exists("General", "MaxThreads"));
        EXPECT_EQ(r.value("General", "MaxThreads", "dflt"), "dflt");
        // A null default for a string value yields an empty result rather than a null one.
        EXPECT_EQ(r.value("General", "MaxThreads", nullptr), "");
        EXPECT_EQ(r.value("General", "MaxThreads", 17), 17);
        // validInt on a missing key returns the default unchecked, so a negative default passes
        // through unchanged.
        EXPECT_EQ(validInt(r, "General", "MaxThreads", -3), -3);
        EXPECT_TRUE(entriesOf(r, "General").empty());
    }
    // The constructor must also accept a null path and leave the reader unloaded.
    CfgReader nullPath(nullptr);
    EXPECT_FALSE(nullPath.loaded);
}

// Each of these texts loads, but none has a header. "key=value" stands before any section, so it
// is dropped and no section is created.
TEST_F(CfgReaderTest, EmptyAndBlankFilesAreLoadedWithoutSections) {
    for (const char* text : {"", "   \n\t\r\n\n", "# only a comment\n", "key=value\nother\n"}) {
        CfgReader r(write(text).c_str());
        EXPECT_TRUE(r.loaded) << text;
        EXPECT_TRUE(names(r).empty()) << text;
        EXPECT_FALSE(r.exists("", ""));
    }
}

TEST_F(CfgReaderTest, SectionsEntriesCommentsAndWhiteSpace) {
    // This single file exercises trimming of keys and values, comment forms and empty sections. It
    // ends without a line feed, so the reader must flush the final line.
    CfgReader r(write("dropped=before any header\n"
                      "[General]\n"
                      "   MaxThreads=4   \n"
                      "Key=value # note\n"
                      "Hash=a#b\n"
                      "# a whole comment line\n"
                      ";semi=colon\n"
                      "Spaced= inner  blanks \t\n"
                      "Empty=\n"
                      "[Second]\n"
                      "[Third]\n"
                      "x=1")
                    .c_str());
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(names(r), (std::vector<std::string>{"General", "Second", "Third"}));
    EXPECT_EQ(r.value("General", "MaxThreads", ""), "4");
    EXPECT_EQ(r.value("General", "Key", ""), "value");
    // '#' starts a comment even with no blank before it, so "a#b" keeps only "a".
    EXPECT_EQ(r.value("General", "Hash", ""), "a");
    // A semicolon does not start a comment here; the whole ";semi" is the key.
    EXPECT_EQ(r.value("General", ";semi", ""), "colon");
    // A value keeps its inner and leading blanks after '='. Trailing blanks and tabs are cut, as
    // are the blanks around the key on the MaxThreads line.
    EXPECT_EQ(r.value("General", "Spaced", ""), " inner  blanks");
    // An existing empty value wins over the default, which is used only when the key is missing.
    EXPECT_EQ(r.value("General", "Empty", "dflt"), "");
    EXPECT_FALSE(r.exists("General", "dropped"));
    EXPECT_TRUE(entriesOf(r, "Second").empty());
    EXPECT_TRUE(r.exists("Second", ""));
    EXPECT_EQ(r.value("Third", "x", ""), "1");  // last line without line feed
    // The six entries are MaxThreads, Key, Hash, ;semi, Spaced and Empty. The whole-comment line
    // produces no entry.
    EXPECT_EQ(entriesOf(r, "General").size(), 6u);
}

TEST_F(CfgReaderTest, ByteOrderMarkOnlyAtTheStartIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    CfgReader with(write(bom + "[General]\nKey=1\n").c_str());
    EXPECT_EQ(names(with), (std::vector<std::string>{"General"}));
    EXPECT_EQ(with.value("General", "Key", ""), "1");

    // A mark after the first byte of the file is kept as part of the key. The exact lookup of
    // "Key" then fails, while entries() shows the key with the mark bytes in front.
    CfgReader inside(write("[General]\n" + bom + "Key=1\n").c_str());
    EXPECT_FALSE(inside.exists("General", "Key"));
    EXPECT_EQ(entriesOf(inside, "General"), (Pairs{{bom + "Key", "1"}}));

    // Part of a mark is ordinary text.
    CfgReader partial(write("\xEF\xBB[General]\nKey=1\n").c_str());
    EXPECT_TRUE(names(partial).empty());
}

TEST_F(CfgReaderTest, CarriageReturnLineFeedReadsLikeLineFeed) {
    std::string lf = "[General]\nA=1\nB= two \n\n[Other]\nC=3\n";
    // The same text with CRLF ends. The carriage returns must vanish both from values and from the
    // blank line, which must not become an entry.
    std::string crlf = "[General]\r\nA=1\r\nB= two \r\n\r\n[Other]\r\nC=3\r\n";
    CfgReader a(write(lf).c_str());
    CfgReader b(write(crlf).c_str());
    EXPECT_EQ(names(a), names(b));
    EXPECT_EQ(entriesOf(a, "General"), entriesOf(b, "General"));
    EXPECT_EQ(entriesOf(b, "General"), (Pairs{{"A", "1"}, {"B", " two"}}));
    EXPECT_EQ(b.value("Other", "C", ""), "3");
}

TEST_F(CfgReaderTest, HeaderShapes) {
    // The reader keeps " General " untrimmed. The line "[General] x" and the unclosed "[Open" are
    // not headers, so they become bare entries of the first section, with empty values.
    CfgReader r(write("[ General ]\nA=1\n"
                      "[General] x\n"
                      "[Open\n"
                      "[]\nB=2\n")
                    .c_str());
    // Blanks inside brackets are part of the name; a header with text after
    // its bracket or without a closing bracket is an entry line.
    EXPECT_EQ(names(r), (std::vector<std::string>{" General ", ""}));
    // Section names are compared without trimming, so "General" does not find " General ".
    EXPECT_FALSE(r.exists("General", ""));
    EXPECT_EQ(entriesOf(r, " General "), (Pairs{{"A", "1"}, {"[General] x", ""}, {"[Open", ""}}));
    // value() does find the unnamed section from "[]", even though exists() never reports it.
    EXPECT_EQ(r.value("", "B", ""), "2");
    // exists() never reports an unnamed section.
    EXPECT_FALSE(r.exists("", "B"));
}

TEST_F(CfgReaderTest, OnlyTheFirstOfSameNamedSectionsIsConsulted) {
    // Section lookup ignores case, and only the first matching section is read. The keys of the
    // later "ALPHA" section are unreachable by any spelling of the name.
    CfgReader r(write("[Alpha]\nk=first\n[ALPHA]\nk=second\nonly=here\n").c_str());
    EXPECT_EQ(names(r), (std::vector<std::string>{"Alpha", "ALPHA"}));
    for (const char* s : {"Alpha", "ALPHA", "alpha"}) {
        EXPECT_EQ(r.value(s, "k", ""), "first");
        EXPECT_FALSE(r.exists(s, "only"));
        EXPECT_EQ(entriesOf(r, s), (Pairs{{"k", "first"}}));
    }
}

TEST_F(CfgReaderTest, KeyMatchingRules) {
    // "Key = spaced" stores the key "Key " with its trailing blank and the value " spaced" with
    // its leading blank. Only an exact key, apart from case, matches.
    CfgReader r(write("[S]\n"
                      "Key = spaced\n"
                      "MaxThreadsX=9\n"
                      "maxthreads=1\n"
                      "MAXTHREADS=2\n"
                      "List\n"
                      "list=a\n"
                      "noequals\n"
                      "=anonymous\n")
                    .c_str());
    EXPECT_EQ(r.value("S", "Key", "dflt"), "dflt");
    EXPECT_FALSE(r.exists("S", "Key"));
    // Keys are compared whole and without regard to case. "MaxThreadsX" is skipped, and the first
    // of maxthreads/MAXTHREADS wins.
    EXPECT_EQ(r.value("s", "MaxThreads", ""), "1");  // first, any case, not the longer key
    EXPECT_FALSE(r.exists("S", "Max"));
    EXPECT_FALSE(r.exists("S", "noequals"));
    // An empty or null key asks only whether the section itself exists.
    EXPECT_TRUE(r.exists("S", ""));
    EXPECT_TRUE(r.exists("S", nullptr));
    EXPECT_FALSE(r.exists(nullptr, "Key"));
    EXPECT_FALSE(r.exists("T", ""));

    std::vector<ustring> v;
    // values() gathers every matching key in file order, not just the first.
    r.values("S", "MaxThreads", v);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.end()), (std::vector<std::string>{"1", "2"}));
    // "List" and "noequals" are bare lines. They appear as entries with empty values, but exists()
    // and value() never match them.
    r.values("S", "LIST", v);  // a bare line counts for values() only
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.end()), (std::vector<std::string>{"", "a"}));
    r.values("S", "Key", v);
    EXPECT_TRUE(v.empty());
    r.values("S", "Key ", v);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.end()), (std::vector<std::string>{" spaced"}));

    Pairs e = entriesOf(r, "S");
    // The eight entries include the bare lines and the line with an empty key, "=anonymous".
    ASSERT_EQ(e.size(), 8u);
    EXPECT_EQ(e[0], std::make_pair(std::string("Key "), std::string(" spaced")));
    EXPECT_EQ(e[4], std::make_pair(std::string("List"), std::string("")));
    EXPECT_EQ(e[7], std::make_pair(std::string(""), std::string("anonymous")));

    // Results replace what the caller's vector held.
    r.values("Missing", "x", v);
    EXPECT_TRUE(v.empty());
}

TEST_F(CfgReaderTest, IntegerValueReadsLeadingNumberWithoutWrapping) {
    // The integer form skips leading blanks, reads an optional sign and digits, and stops at the
    // first other character. Results beyond the int range clamp to INT_MAX or INT_MIN. Text with
    // no digits gives 0, not the default.
    CfgReader r(write("[S]\na= -42abc\nb=abc\nc=+7\nd=99999999999\ne=-99999999999\nf=2147483647\n").c_str());
    EXPECT_EQ(r.value("S", "a", 5), -42);
    EXPECT_EQ(r.value("S", "b", 5), 0);
    EXPECT_EQ(r.value("S", "c", 5), 7);
    EXPECT_EQ(r.value("S", "d", 5), INT_MAX);
    EXPECT_EQ(r.value("S", "e", 5), INT_MIN);
    EXPECT_EQ(r.value("S", "f", 5), INT_MAX);
    EXPECT_EQ(r.value("S", "missing", 5), 5);
    EXPECT_EQ(r.value("T", "a", -5), -5);
}

TEST_F(CfgReaderTest, NulByteEndsTheText) {
    // Everything after the NUL byte is ignored, including the rest of "B=2", entry C and section
    // T.
    std::string text = "[S]\nA=1\nB=2";
    text += '\0';
    text += "3\nC=4\n[T]\nD=5\n";
    CfgReader r(write(text).c_str());
    EXPECT_EQ(r.value("S", "B", ""), "2");
    EXPECT_FALSE(r.exists("S", "C"));
    EXPECT_EQ(names(r), (std::vector<std::string>{"S"}));
}

TEST_F(CfgReaderTest, LinesThatCannotBeReadAreRemarkedOn) {
    // These five texts must match, exactly, the "what" strings the reader attaches to its remarks.
    const std::string noKey = "neither a section header, a key line nor a comment";
    const std::string above = "stands above every section header and is not read";
    const std::string open = "a section header without its closing ']'";
    const std::string byte = "a byte that is not text";
    const std::string nonChar = "a non-character, which no text may hold";
    struct Remark {
        unsigned line;
        std::string text;
        std::string what;
    };
    struct Case {
        std::string bytes;
        std::vector<Remark> remarks;
    } cases[] = {
        {"", {}},
        {"# only a comment\n\n", {}},
        {"[General]\nMaxThreads=2\n# note\n[Strategy:A]\nMinScore=5 # five\n", {}},
        {"[General\nMaxThreads=4\n", {{1, "[General", open}, {2, "MaxThreads=4", above}}},
        {"[General]\nMaxThreads 4  \n\n\t\r\n[Other]\n  junk # gone\nList\n",
         {{2, "MaxThreads 4", noKey}, {6, "junk", noKey}, {7, "List", noKey}}},
        {"\xEF\xBB\xBFx\r\n[S]\r\ny\r\n", {{1, "x", above}, {3, "y", noKey}}},
        {"[S]\n[General] x\n", {{2, "[General] x", open}}},
        {"[S]\n[\n", {{2, "[", open}}},
        // Bytes that are not text: one remark for each line that holds any,
        // with the first of them.
        {"[S]\n\x01\xFF\n", {{2, "0x01", byte}, {2, "\x01\xFF", noKey}}},
        {"[S]\nk=v\x7F\x02\nm=\xC3\x28\nn=\xED\xA0\x80\no=\xF4\x90\x80\x80\np=\xC0\xAF\n",
         {{2, "0x7F", byte}, {3, "0xC3", byte}, {4, "0xED", byte}, {5, "0xF4", byte}, {6, "0xC0", byte}}},
        // Non-characters are well-formed UTF-8 but no text: the first one
        // of each line, by its code point, in a comment too; the characters
        // beside them (U+FDCF, U+FDF0, U+FFFD, U+1FFFD) are text.
        {"[Strategy:Fast\xEF\xBF\xBE]\n", {{1, "U+FFFE", nonChar}}},
        {"[S]\nk=\xEF\xBF\xBF\xEF\xB7\x90\nm=\xEF\xB7\xAF\nn=\xF0\x9F\xBF\xBE\no=\xF4\x8F\xBF\xBF # \xEF\xB7\x90\n"
         "p=v # \xF3\xBF\xBF\xBF\n",
         {{2, "U+FFFF", nonChar},
          {3, "U+FDEF", nonChar},
          {4, "U+1FFFE", nonChar},
          {5, "U+10FFFF", nonChar},
          {6, "U+FFFFF", nonChar}}},
        {"[S]\nk=\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\xBF\xBD\n", {}},
        // Text: UTF-8 of every length, tabs, both line ends, form-feed-free.
        {"[S]\r\nk=\tcaf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\n", {}},
    };
    // For each case the remarks must match in number, order, 1-based line, text and message. The
    // remark text is the line trimmed of blanks and of any comment; for a byte fault it is the
    // first offending byte in hex.
    for (const Case& c : cases) {
        CfgReader r(write(c.bytes).c_str());
        // ASSERT rather than EXPECT, so the indexing below never runs past a short remark list.
        ASSERT_EQ(r.remarks().size(), c.remarks.size()) << c.bytes;
        for (size_t i = 0; i < c.remarks.size(); ++i) {
            EXPECT_EQ(r.remarks()[i].line, c.remarks[i].line) << c.bytes;
            EXPECT_EQ(r.remarks()[i].text, c.remarks[i].text) << c.bytes;
            EXPECT_EQ(std::string(r.remarks()[i].what), c.remarks[i].what) << c.bytes;
        }
        // The text a caller refuses the file with names the first.
        const std::string expected = c.remarks.empty() ? std::string()
                                                       : "f.cfg: line " + std::to_string(c.remarks[0].line) + ": " +
                                                             c.remarks[0].what + ": " + c.remarks[0].text;
        // faultText prefixes the given file name to the first remark as "name: line N: what:
        // text", and returns an empty string when there are no remarks.
        EXPECT_EQ(r.faultText("f.cfg"), expected) << c.bytes;
    }

    // A NUL byte ends the text: its place is the last remark.
    CfgReader nul(write(std::string("[S]\nk\n\n x\0[T]\ny=1\n", 18)).c_str());
    ASSERT_EQ(nul.remarks().size(), 3u);
    EXPECT_EQ(nul.remarks()[1].line, 4u);
    EXPECT_EQ(nul.remarks()[1].text, "x");
    EXPECT_EQ(nul.remarks()[2].line, 4u);
    EXPECT_EQ(nul.remarks()[2].text, "");
    EXPECT_EQ(std::string(nul.remarks()[2].what), "a NUL byte ends the text here; the rest is not read");
    CfgReader nulAfterLineFeed(write(std::string("[S]\nk=1\n\0x", 10)).c_str());
    ASSERT_EQ(nulAfterLineFeed.remarks().size(), 1u);
    EXPECT_EQ(nulAfterLineFeed.remarks()[0].line, 3u);
}

TEST_F(CfgReaderTest, EntriesKnowTheirLines) {
    CfgReader r(write("# head\n[A]\nx=1\n\n  y = 2\n[B]\r\nz\r\n").c_str());
    CfgReader::Entries a, b;
    r.entries("A", a);
    r.entries("B", b);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].line, 3u);
    EXPECT_EQ(a[1].line, 5u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].line, 7u);
}

TEST_F(CfgReaderTest, LongLinesAreKeptWhole) {
    // A 300000-byte value must come back intact, and the line after it must still parse.
    std::string big(300000, 'v');
    CfgReader r(write("[S]\nKey=" + big + "\nNext=1\n").c_str());
    EXPECT_EQ(r.value("S", "Key", ""), big);
    EXPECT_EQ(r.value("S", "Next", ""), "1");
}

TEST_F(CfgReaderTest, ValidIntAcceptsSignedDecimals) {
    // validInt accepts blanks around an optional sign and decimal digits, and leading zeros. A
    // lone sign reads as 0. The full int range is accepted at both ends.
    CfgReader r(write("[S]\n"
                      "a=+7\nb=-7\nc=42   \nd=   42\ne=-\nf=+\ng=2147483647\nh=-2147483648\ni=007\n")
                    .c_str());
    struct {
        const char* key;
        int expected;
    } rows[] = {{"a", 7}, {"b", -7},      {"c", 42},      {"d", 42}, {"e", 0},
                {"f", 0}, {"g", INT_MAX}, {"h", INT_MIN}, {"i", 7}};
    for (const auto& row : rows) EXPECT_EQ(validInt(r, "S", row.key, 99), row.expected) << row.key;
    // Missing keys give the default, whatever its sign or size.
    EXPECT_EQ(validInt(r, "S", "missing", -3), -3);
    EXPECT_EQ(validInt(r, "S", "missing", INT_MIN), INT_MIN);
    EXPECT_EQ(validInt(r, "Nope", "a", 12), 12);
}

TEST_F(CfgReaderTest, ValidIntRefusals) {
    // Each refusal quotes the key and its trimmed value. This is why "f= \t" is quoted as "f=".
    CfgReader r(write("[S]\n"
                      "a=4 2\nb=0x10\nc=1e3\nd=7-\ne=\nf= \t\ng=2147483648\nh=-2147483649\n"
                      "i=4294967297\nj=99999999999999999999999\nk=+-1\nl=1.0\n")
                    .c_str());
    struct {
        const char* key;
        const char* text;
    } rows[] = {{"a", "QLMW031E: a=4 2"},        {"b", "QLMW031E: b=0x10"},
                {"c", "QLMW031E: c=1e3"},        {"d", "QLMW031E: d=7-"},
                {"e", "QLMW031E: e="},           {"f", "QLMW031E: f="},
                {"g", "QLMW031E: g=2147483648"}, {"h", "QLMW031E: h=-2147483649"},
                {"i", "QLMW031E: i=4294967297"}, {"j", "QLMW031E: j=99999999999999999999999"},
                {"k", "QLMW031E: k=+-1"},        {"l", "QLMW031E: l=1.0"}};
    for (const auto& row : rows) EXPECT_EQ(errorOf([&] { validInt(r, "S", row.key, 0); }), row.text) << row.key;
}

TEST_F(CfgReaderTest, ValidDoubleAcceptsPlainDecimals) {
    // validDouble accepts an optional sign, digits and one optional point. A lone "." or "-" reads
    // as 0.
    CfgReader r(write("[S]\na=-0.5\nb=+.5\nc=5.\nd= 12 \ne=.\nf=0.25\ng=-\n").c_str());
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "a", 9), -0.5);
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "b", 9), 0.5);
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "c", 9), 5.0);
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "d", 9), 12.0);
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "e", 9), 0.0);
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "f", 9), 0.25);
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "g", 9), 0.0);
}

TEST_F(CfgReaderTest, ValidDoubleRefusals) {
    // The 400 nines are refused. Exponents, commas and "inf" are refused as well.
    std::string huge(400, '9');
    CfgReader r(write("[S]\na=1.2.3\nb=1e-3\nc=1,5\nd=\ne=1-\nf=+-1\ng=inf\nh=" + huge + "\n").c_str());
    struct {
        const char* key;
        std::string text;
    } rows[] = {{"a", "QLMW031E: a=1.2.3"},
                {"b", "QLMW031E: b=1e-3"},
                {"c", "QLMW031E: c=1,5"},
                {"d", "QLMW031E: d="},
                {"e", "QLMW031E: e=1-"},
                {"f", "QLMW031E: f=+-1"},
                // A value over 200 bytes is quoted in its first 200.
                {"g", "QLMW031E: g=inf"},
                {"h", "QLMW031E: h=" + huge.substr(0, 200) + "...(cut)"}};
    for (const auto& row : rows) EXPECT_EQ(errorOf([&] { validDouble(r, "S", row.key, 0.0); }), row.text) << row.key;
}

// For a missing key, the default comes back rounded to six significant digits, as if written as
// text and read back. For example, 0.123456789 gives 0.123457 and 1234567 gives 1234570.
TEST_F(CfgReaderTest, ValidDoubleMissingKeyYieldsRoundedDefault) {
    CfgReader r(write("[S]\nother=1\n").c_str());
    EXPECT_DOUBLE_EQ(validDouble(r, "S", "x", -1.0), -1.0);
    // Six significant digits, like the default written as text and read back.
    EXPECT_NEAR(validDouble(r, "S", "x", 0.123456789), 0.123457, 1e-15);
    EXPECT_NEAR(validDouble(r, "S", "x", 1234567.0), 1234570.0, 1e-6);
    // A default whose text needs an exponent is not refused.
    EXPECT_NEAR(validDouble(r, "S", "x", 1e-05), 1e-05, 1e-18);
    EXPECT_NEAR(validDouble(r, "Nope", "x", 2.5e20), 2.5e20, 1e6);
}

TEST_F(CfgReaderTest, ValidBoolWords) {
    // The accepted words are matched without regard to case. The value is not trimmed before
    // matching, so " yes" is refused, and "01", "on" and an empty value are refused too.
    CfgReader r(write("[S]\n"
                      "a=YES\nb=Y\nc=T\nd=1\ne=true\nf=No\ng=n\nh=F\ni=0\nj=FALSE\n"
                      "k= yes\nl=01\nm=\nn=truex\no=on\n")
                    .c_str());
    const char* yes[] = {"a", "b", "c", "d", "e"};
    const char* no[] = {"f", "g", "h", "i", "j"};
    for (const char* k : yes) EXPECT_TRUE(validBool(r, "S", k, false)) << k;
    for (const char* k : no) EXPECT_FALSE(validBool(r, "S", k, true)) << k;
    EXPECT_TRUE(validBool(r, "S", "missing", true));
    EXPECT_FALSE(validBool(r, "S", "missing", false));
    EXPECT_EQ(errorOf([&] { validBool(r, "S", "k", true); }), "QLMW031E: k= yes");  // untrimmed
    EXPECT_EQ(errorOf([&] { validBool(r, "S", "l", true); }), "QLMW031E: l=01");
    EXPECT_EQ(errorOf([&] { validBool(r, "S", "m", true); }), "QLMW031E: m=");
    EXPECT_EQ(errorOf([&] { validBool(r, "S", "n", true); }), "QLMW031E: n=truex");
    EXPECT_EQ(errorOf([&] { validBool(r, "S", "o", true); }), "QLMW031E: o=on");
}

// Random malformed files: loading and every lookup must stay within the
// buffer, and what comes back must obey the line rules.
TEST_F(CfgReaderTest, MalformedInputNeverBreaksTheLineRules) {
    // "\n" is listed twice, so line breaks are drawn twice as often as any other piece. The NUL
    // and the 0xFF pieces also exercise the early end of text and the byte remarks.
    const std::string pieces[] = {"[",   "]",   "=",   "#",   " ",   "\t",           "\r",
                                  "\n",  "\n",  "Key", "k",   "[S]", "\xEF\xBB\xBF", std::string(1, '\0'),
                                  "x=y", "[s]", "==",  "\xff"};
    const size_t count = sizeof pieces / sizeof pieces[0];
    // A linear congruential generator with a fixed seed gives the same 300 files on every run.
    // Shifting right by 8 drops the low bits, which repeat with short periods in such a generator.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Each file has between 0 and 59 pieces.
        size_t n = next() % 60;
        for (size_t i = 0; i < n; ++i) text += pieces[next() % count];
        std::string path = write(text);
        CfgReader r(path.c_str());
        ASSERT_TRUE(r.loaded);
        std::vector<std::string> sections = names(r);
        // A header needs at least "[]", two bytes, so no file can hold more sections than half its
        // length.
        EXPECT_LE(sections.size(), text.size() / 2);
        for (const std::string& s : sections) {
            EXPECT_EQ(s.find('\n'), std::string::npos);
            EXPECT_EQ(s.find('#'), std::string::npos);
            CfgReader::Entries e;
            r.entries(s.c_str(), e);
            for (const CfgReader::Entry& x : e) {
                for (const std::string& part : {std::string(x.name), std::string(x.value)}) {
                    EXPECT_EQ(part.find('\n'), std::string::npos);
                    EXPECT_EQ(part.find('#'), std::string::npos);
                    EXPECT_EQ(part.find('\0'), std::string::npos);
                }
                EXPECT_EQ(x.name.find('='), std::string::npos);
                if (!x.name.empty()) {
                    char first = x.name[0];
                    EXPECT_TRUE(first != ' ' && first != '\t' && first != '\r') << round;
                }
                if (!x.value.empty()) {
                    char last = x.value[x.value.size() - 1];
                    EXPECT_TRUE(last != ' ' && last != '\t' && last != '\r') << round;
                    // The line held '=', so the key lookup finds it.
                    EXPECT_TRUE(s.empty() || x.name.empty() || r.exists(s.c_str(), x.name.c_str())) << round;
                }
            }
            (void)r.value(s.c_str(), "Key", "d");
            (void)r.value(s.c_str(), "k", 3);
            // Random values are often refused by the checked readers. Only the error code of a
            // refusal is checked; any other exception fails the test.
            try {
                validInt(r, s, "k", 1);
                validDouble(r, s, "k", 1.0);
                validBool(r, s, "k", true);
            } catch (const PxException& ex) {
                EXPECT_EQ(ex.code(), PX_INVALID_PARAMETER);
            }
        }
        // Each round deletes its own file, so the 300 rounds do not accumulate scratch files.
        std::remove(path.c_str());
    }
}
