/*
 * Checks how TransliteratorRulesFile parses rules files, covering both rejected input and the
 * fields a successful parse yields. Each test writes its text to a temporary file with tempFile
 * and then builds the reader, which does all its parsing in the constructor. A table of malformed
 * files must each give one exact error: a code followed by the line number where reading stopped.
 * The other tests cover header keys, Auto-Detect defaults, comments, section lines, taking the ID
 * from the last section, CRLF and non-Latin-1 conversion, scrambled input and trimString.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/zylio.h"
#include "transliteration/TransliteratorRulesFile.h"
#include "xlit_test_util.h"

using onomix::xlit::TransliteratorRulesFile;
using xlit_test::errorOf;
using xlit_test::tempFile;

namespace {

// One malformed-file case. The name is used both as the temp file name and as the test-name
// suffix, the content is written as is, and the flag is passed to the constructor as its
// module-name requirement.
struct BadFile {
    const char* name;
    const char* content;
    bool moduleNameRequired;
    // The full expected message: the error code, a space, then the line number where parsing
    // stopped.
    const char* error;
};

// Line numbers count every line read, including the read that finds the end.
const BadFile badFiles[] = {
    {"empty", "", false, "QLMT033E 1"},
    {"header_then_eof_with_lf", "Module-Name: M\nTransliterator-ID: X\n", false, "QLMT033E 3"},
    {"header_then_eof_without_lf", "Module-Name: M\nTransliterator-ID: X", false, "QLMT034E 2"},
    {"header_blank_nothing_else", "Transliterator-ID: X\n\n", false, "QLMT034E 3"},
    {"module_name_required", "Transliterator-ID: X\n\na > b;\n", true, "QLMT032E 2"},
    {"id_differs_from_last_section", "Transliterator-ID: Y\n\n%%X: Rules\na > b;\n", false, "QLMT035E 5"},
    {"header_without_colon", "Module-Name: M\nTransliterator-ID X\n", false, "QLMT036E 2"},
    {"section_without_colon", "Transliterator-ID: X\n\n%%X Rules\na > b;\n", false, "QLMT036E 3"},
    {"empty_key", "  : value\n", false, "QLMT037E 1"},
    {"empty_value", "Module-Name: M\nChars-Handled:   \n", false, "QLMT038E 2"},
    {"auto_detect_yes", "Auto-Detect: yes\n", false, "QLMT039E 1"},
    {"unknown_key", "Module-Name: M\nAuthor: me\n", false, "QLMT040E 2"},
    {"no_header_at_all", "%%X: Rules\na > b;\n", false, "QLMT040E 1"},
    {"section_type_rule", "Transliterator-ID: X\n\n%%A: Rules\na > b;\n\n%%X: Rule\nc > d;\n", false, "QLMT041E 6"},
    {"text_before_section_without_id", "Module-Name: M\n\na > b;\n", false, "QLMT042E 3"},
};

// Empty fixture; the rows come from badFiles through the instantiation below.
class RulesFileErrors : public testing::TestWithParam<BadFile> {};

TEST_P(RulesFileErrors, RaiseTheCodeWithTheLineNumber) {
    const BadFile& f = GetParam();
    std::string path = tempFile(std::string(f.name) + ".txt", f.content);
    // Only constructing the reader is needed, since parsing happens there; errorOf returns the
    // raised text, which must match code and line exactly.
    EXPECT_EQ(f.error, errorOf([&] { TransliteratorRulesFile r(path, f.moduleNameRequired); }));
}

// Uses each row's name as the test-name suffix, so names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RulesFileErrors, testing::ValuesIn(badFiles),
                         [](const testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

TEST(RulesFile, MissingFileNamesThePath) {
    // The directory is never created, so opening fails and the error names the path rather than a
    // line number.
    std::string path = testing::TempDir() + "no_such_dir_xlit/none.txt";
    EXPECT_EQ("QLMT031E " + path, errorOf([&] { TransliteratorRulesFile r(path, false); }));
}

TEST(RulesFile, ReadsHeaderAndSections) {
    // The true argument demands a Module-Name header, which the fixture supplies.
    TransliteratorRulesFile r(xlit_test::fixture("three_sections.txt"), true);
    EXPECT_EQ("Three sections", r.getModuleName());
    EXPECT_EQ("Test-Three", r.getTransliteratorId());
    // Without Auto-Detect, neither character set gets a default, so both stay empty.
    EXPECT_FALSE(r.getAutoDetect());
    EXPECT_EQ("", r.getCharsHandled());
    EXPECT_EQ("", r.getCharsTolerated());
    ASSERT_EQ(3u, r.getSectionNames().size());
    // Sections keep file order; the last one carries the transliterator ID.
    EXPECT_EQ((std::vector<std::string>{"Test-ThreeA", "Test-ThreeB", "Test-Three"}), r.getSectionNames());
    EXPECT_EQ((std::vector<std::string>{"Rules", "Lookup", "Rules"}), r.getSectionTypes());
    // Each text line keeps one LF; comments and indentation are gone.
    EXPECT_EQ("x > y;\n", r.getSectionTexts()[0]);
    EXPECT_EQ("ABC > ALPHA\nDEF > DELTA\n", r.getSectionTexts()[1]);
    EXPECT_EQ("::Test-ThreeA;\n::Test-ThreeB;\n", r.getSectionTexts()[2]);
}

TEST(RulesFile, AutoDetectDefaults) {
    // Both key and value are matched without regard to case. With no Chars-Handled given, handled
    // defaults to [a-zA-Z].
    TransliteratorRulesFile plain(tempFile("ad1.txt", "Auto-Detect: TRUE\nTransliterator-ID: A\n\na > b;\n"), false);
    EXPECT_TRUE(plain.getAutoDetect());
    EXPECT_EQ("[a-zA-Z]", plain.getCharsHandled());
    // The tolerated set wraps the handled set together with [:common:] and [:inherited:] in one
    // outer bracket.
    EXPECT_EQ("[[a-zA-Z][:common:][:inherited:]]", plain.getCharsTolerated());

    TransliteratorRulesFile handled(
        tempFile("ad2.txt", "auto-detect: True\nChars-Handled: [\\u0600-\\u06FF]\nTransliterator-ID: A\n\na > b;\n"),
        false);
    EXPECT_EQ("[\\u0600-\\u06FF]", handled.getCharsHandled());
    EXPECT_EQ("[[\\u0600-\\u06FF][:common:][:inherited:]]", handled.getCharsTolerated());

    // Without auto-detection the sets stay as given, even empty.
    TransliteratorRulesFile off(tempFile("ad3.txt", "Auto-Detect: false\nChars-Handled: [a]\nTransliterator-ID: A\n\n"
                                                    "a > b;\n"),
                                false);
    EXPECT_FALSE(off.getAutoDetect());
    EXPECT_EQ("[a]", off.getCharsHandled());
    EXPECT_EQ("", off.getCharsTolerated());
}

// A value is everything after the first colon, trimmed, so the colons inside [:Latin:] stay. A
// repeated key, even in other case, keeps its last value.
TEST(RulesFile, HeaderValueKeepsLaterColonsAndLastRepeat) {
    TransliteratorRulesFile r(tempFile("colon.txt", "Transliterator-ID: first\n"
                                                    "Chars-Tolerated: [[:Latin:][:Common:]]\n"
                                                    "TRANSLITERATOR-id:   A-B  \n\n"
                                                    "a > b;\n"),
                              false);
    EXPECT_EQ("[[:Latin:][:Common:]]", r.getCharsTolerated());
    EXPECT_EQ("A-B", r.getTransliteratorId());
    ASSERT_EQ(1u, r.getSectionNames().size());
    // Text with no %% line becomes a single section named after the transliterator ID, with type
    // Rules.
    EXPECT_EQ("A-B", r.getSectionNames()[0]);
    EXPECT_EQ("Rules", r.getSectionTypes()[0]);
}

TEST(RulesFile, CommentsEndHeaderAndBlocks) {
    // The comment after the header ends it; the comment inside the section
    // ends a block, and the next block continues the same section.
    TransliteratorRulesFile r(tempFile("comments.txt", "Transliterator-ID: C\n"
                                                       "# a comment line\n"
                                                       "%%C: rules\n"
                                                       "a > b; # trailing comment\n"
                                                       "   # indented comment\n"
                                                       "c > d;\n"),
                              false);
    ASSERT_EQ(1u, r.getSectionNames().size());
    // The type is kept as written and is not normalised to "Rules".
    EXPECT_EQ("rules", r.getSectionTypes()[0]);
    EXPECT_EQ("a > b;\nc > d;\n", r.getSectionTexts()[0]);
}

TEST(RulesFile, SectionLineDetails) {
    // A "%%" line directly after text is text; an empty type means Rules.
    TransliteratorRulesFile r(tempFile("sections.txt", "Transliterator-ID: B\n\n"
                                                       "%%A:\n"
                                                       "a > b;\n"
                                                       "%%B: Rules\n"
                                                       "c > d;\n"
                                                       "\n"
                                                       "%% B : ALIAS \n"
                                                       "Any-Null\n"),
                              false);
    ASSERT_EQ(2u, r.getSectionNames().size());
    EXPECT_EQ("A", r.getSectionNames()[0]);
    EXPECT_EQ("Rules", r.getSectionTypes()[0]);
    // The %%B line follows text with no blank line between, so it stays in section A's text.
    EXPECT_EQ("a > b;\n%%B: Rules\nc > d;\n", r.getSectionTexts()[0]);
    EXPECT_EQ("B", r.getSectionNames()[1]);
    // After a blank line, "%% B : ALIAS " starts a section, with both name and type trimmed.
    EXPECT_EQ("ALIAS", r.getSectionTypes()[1]);
    EXPECT_EQ("Any-Null\n", r.getSectionTexts()[1]);
}

TEST(RulesFile, IdTakenFromLastSection) {
    // No Transliterator-ID header is given, so the ID comes from the last section, Main, whose
    // empty type means Rules.
    TransliteratorRulesFile r(tempFile("lastid.txt", "Module-Name: M\n\n%%Sub: Rules\na > b;\n\n%%Main:\nb > c;"),
                              true);
    EXPECT_EQ("Main", r.getTransliteratorId());
    // The last line has no LF and still counts as text.
    EXPECT_EQ("b > c;\n", r.getSectionTexts()[1]);
}

TEST(RulesFile, CrLfAndNonLatin1Characters) {
    // UTF-8 text: U+00E9 stays one byte, U+0416 becomes an escape ICU reads.
    TransliteratorRulesFile r(tempFile("crlf.txt", "Transliterator-ID: E\r\n\r\n\xc3\xa9 > E;\r\n\xd0\x96 > ZH;\r\n"),
                              false);
    ASSERT_EQ(1u, r.getSectionTexts().size());
    // The CR of each CRLF is dropped, leaving one LF per line.
    EXPECT_EQ("\xe9 > E;\n\\u0416 > ZH;\n", r.getSectionTexts()[0]);
}

TEST(RulesFile, ScrambledFileReadsLikePlain) {
    std::string plain = "Module-Name: S\nTransliterator-ID: Scr\n\n%%Scr: Rules\nq > k;\n";
    std::string path = testing::TempDir() + "onomix_xlit_scrambled.txt";
    // The reader must take this file from writeScrambledFile and give the same fields as the plain
    // text would.
    ASSERT_TRUE(onomix::io::writeScrambledFile(path.c_str(), plain));
    TransliteratorRulesFile r(path, true);
    EXPECT_EQ("S", r.getModuleName());
    EXPECT_EQ("Scr", r.getTransliteratorId());
    ASSERT_EQ(1u, r.getSectionTexts().size());
    EXPECT_EQ("q > k;\n", r.getSectionTexts()[0]);
}

// trimString cuts at the first '#', even one inside quotes, so "'#' > X" becomes "'". It then
// strips space, tab, vertical tab, form feed and CR from both ends; empty input stays empty.
TEST(RulesFile, TrimStringCutsCommentsAndWhiteSpace) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"  a > b;  ", "a > b;"}, {"a > b; # note", "a > b;"},
        {"# whole line", ""},     {"\t\v\f x \r", "x"},
        {"'#' > X", "'"},         {"", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        onomix::xlit::trimString(s);
        // Prints the input on failure so the failing case can be found.
        EXPECT_EQ(c.out, s) << "input: " << c.in;
    }
}

}  // namespace
