/*
 * Tests for RuleFileReader and the rule-line parsing helpers. readAll drives the reader as a
 * caller would: nextRuleSet yields each "<name> op" header, and nextRule then yields that set's
 * rules. Each item is flattened into a string with the reader's current line number. The paths
 * come from scratch::Files, and their contents are read in order as one continuing stream. The
 * tests cover path splitting, open failures, comment forms, how one file joins the next, scrambled
 * input, and the exceptions raised for malformed headers and for malformed category and score
 * tails.
 */
#include "filter/RuleFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/TokenSequence.h"
#include "filter/filter_test_util.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"
#include "support/scratch_files.h"

using namespace onomix::sievra;
using filtertest::texts;

namespace {

// What a reader hands out, as text: "H <name> <op>" per header and
// "R label|body tokens|category|score" per rule line.
std::vector<std::string> readAll(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    RuleFileReader reader(paths);
    RuleSetInfo header;
    RuleInfo rule;
    // The operation prints as a number: "==" gives 0, "+=" gives 1 and "-=" gives 2.
    while (reader.nextRuleSet(header)) {
        out.push_back("H " + header.name + " " + std::to_string(header.operation));
        while (reader.nextRule(rule)) {
            std::string body;
            // Tokens are joined with single spaces, so the expectations show how a line was split
            // into tokens.
            for (const std::string& t : texts(*rule.tokens)) body += (body.empty() ? "" : " ") + t;
            out.push_back("R " + rule.catInfo.label + "|" + body + "|" + std::to_string(rule.catInfo.category) + "|" +
                          std::to_string(rule.catInfo.score) + " @" + std::to_string(reader.lineNumber()));
        }
    }
    return out;
}

// When reading succeeds, a code-0 "no error" exception comes back, so the callers' checks on code
// and text fail visibly.
onomix::Exception readError(const std::vector<std::string>& paths) {
    try {
        readAll(paths);
    } catch (const onomix::Exception& e) {
        return e;
    }
    return onomix::Exception(0, '-', 0, "no error");
}

TEST(RuleFilePaths, CutAtEverySeparator) {
    // Both ':' and ';' separate paths.
    EXPECT_EQ((std::vector<std::string>{"a.rules", "b.rules", "c.rules"}),
              splitRuleFilePaths("a.rules:b.rules;c.rules"));
    // Empty pieces are kept: "a::b" gives three paths with an empty middle one, and ";" alone
    // gives two empty paths.
    EXPECT_EQ((std::vector<std::string>{"a.rules", "", "b.rules"}), splitRuleFilePaths("a.rules::b.rules"));
    EXPECT_EQ((std::vector<std::string>{"x"}), splitRuleFilePaths("x"));
    EXPECT_EQ((std::vector<std::string>{"", ""}), splitRuleFilePaths(";"));
}

TEST(RuleFileOpening, PathsThatCannotBeReadFailWithTheirPath) {
    scratch::Files files("rfr_open_", ".rules");
    const std::string good = files.write("<a> ==\nx\n");
    // An empty path, whether after a good file or on its own, and an empty path list all fail with
    // module 'S', code 51 and level 2. The message is the path, which is empty here.
    for (const auto& paths : std::vector<std::vector<std::string>>{{good, ""}, {""}, {}}) {
        const onomix::Exception e = readError(paths);
        EXPECT_EQ('S', e.module());
        EXPECT_EQ(51, e.code());
        EXPECT_EQ(2, e.level());
        EXPECT_EQ("", e.message());
    }
    const std::string missing = ::testing::TempDir() + "rfr_no_such_file.rules";
    const onomix::Exception e = readError({good, missing});
    EXPECT_EQ(51, e.code());
    // A file that does not exist reports its own path as the message.
    EXPECT_EQ(missing, e.message());
}

TEST(RuleFileFormat, ListsHeadersRulesAndComments) {
    scratch::Files files("rfr_format_", ".rules");
    const std::string path = files.write("// titles first\n"                // 1
                                         "\n"                               // 2
                                         "<titles> ==\n"                    // 3
                                         "mr == PERSON,80  // common\n"     // 4
                                         "/*\n"                             // 5
                                         "this is no rule\n"                // 6
                                         "\n"                               // 7
                                         "*/\n"                             // 8
                                         "// neither is this\n"             // 9
                                         "honorific: sheikh == PERSON\r\n"  // 10
                                         "/* one-line comment */\n"         // 11
                                         "\n"                               // 12
                                         "  <Main> +=  \n"                  // 13
                                         "<titles> <gn> <sn>+ == 75\n"      // 14
                                         "<x> +=\n"                         // 15
                                         "\n"                               // 16
                                         "<other> -=\n"                     // 17
                                         "smith == PERSON:7\n");            // 18
    EXPECT_EQ((std::vector<std::string>{
                  "H <titles> 0",
                  "R |mr|1|80 @4",
                  "R honorific|sheikh|1|-1 @10",
                  "R |/ * one - line comment * /|-1|-1 @11",
                  "H <Main> 1",
                  "R |<titles> <gn> <sn>+|-1|75 @14",
                  "R |<x> + =|-1|-1 @15",
                  "H <other> 2",
                  // the label ends at the first ':', wherever it stands
                  "R smith == PERSON|7|-1|-1 @18",
              }),
              readAll({path}));
}

TEST(RuleFileFormat, BlockCommentEndsWithItsFile) {
    scratch::Files files("rfr_block_", ".rules");
    // The block opened in a hides "<b> ==" and "y" but ends with the file, so b is read normally.
    const std::string a = files.write("<a> ==\nx\n\n/*\n<b> ==\ny\n");
    const std::string b = files.write("<c> ==\nz\n");
    EXPECT_EQ((std::vector<std::string>{"H <a> 0", "R |x|-1|-1 @2", "H <c> 0", "R |z|-1|-1 @2"}), readAll({a, b}));
}

TEST(RuleFileFormat, FilesRunOnUnlessTheLastLineEnds) {
    scratch::Files files("rfr_files_", ".rules");
    // With a line break the end of the file ends the list; line numbers
    // start again with each file.
    const std::string ended = files.write("<a> ==\nx\n");
    const std::string next = files.write("// first\n\n<b> ==\ny\n");
    EXPECT_EQ((std::vector<std::string>{"H <a> 0", "R |x|-1|-1 @2", "H <b> 0", "R |y|-1|-1 @4"}),
              readAll({ended, next}));

    // Without one, the next file's first line continues the list: an "=="
    // header is then a rule line with nothing after "==".
    const std::string open = files.write("<a> ==\nx");
    const std::string header = files.write("<b> ==\ny\n");
    // "<b> ==" continues the open list, so it is parsed as a rule line whose tail after "==" is
    // empty.
    const onomix::Exception e = readError({open, header});
    EXPECT_STREQ("QLMS052E missing cat or score:<b> ", e.what());
    const std::string addHeader = files.write("<b> +=\ny\n");
    EXPECT_EQ((std::vector<std::string>{"H <a> 0", "R |x|-1|-1 @2", "R |<b> + =|-1|-1 @1", "R |y|-1|-1 @2"}),
              readAll({open, addHeader}));

    // An empty file is one blank line.
    const std::string empty = files.write("");
    // The empty file in the middle supplies the blank line, so "<b> +=" is read as a header with
    // operation 1.
    EXPECT_EQ((std::vector<std::string>{"H <a> 0", "R |x|-1|-1 @2", "H <b> 1", "R |y|-1|-1 @2"}),
              readAll({open, empty, addHeader}));
}

TEST(RuleFileFormat, ScrambledFilesReadLikePlainOnes) {
    scratch::Files files("rfr_scrambled_", ".rules");
    const std::string text = "<a> ==\nlabel: x y == ORGANIZATION,7\n";
    const std::string plain = files.write(text);
    const std::string scrambled = files.write("");
    // The reader recognises the scrambled form, yielding the same header and rule as the plain
    // file.
    ASSERT_TRUE(onomix::io::writeScrambledFile(scrambled.c_str(), text));
    EXPECT_EQ(readAll({plain}), readAll({scrambled}));
    EXPECT_EQ(2u, readAll({scrambled}).size());
}

TEST(RuleFileHeaders, MalformedHeadersAreRefused) {
    scratch::Files files("rfr_headers_", ".rules");
    struct Case {
        const char* text;
        const char* error;
    };
    // A header needs a name enclosed in <> with at least one character inside, followed by "==",
    // "+=" or "-=". Each failure is raised at level 1.
    for (const Case& c : {Case{"<a> =\n", "QLMS052E Missing rule-name line: <a> ="},
                          Case{"smith ==\n", "QLMS052E Rule name not contained in <>: smith"},
                          Case{"<> ==\n", "QLMS052E Rule name not contained in <>: <>"},
                          Case{"<a ==\n", "QLMS052E Rule name not contained in <>: <a"},
                          Case{"=\n", "QLMS052E Missing rule-name line: ="}}) {
        const onomix::Exception e = readError({files.write(c.text)});
        EXPECT_STREQ(c.error, e.what());
        EXPECT_EQ(1, e.level());
    }
}

TEST(RuleLines, LabelCategoryAndScore) {
    struct Case {
        const char* line;
        const char* label;
        const char* body;
        int category;
        int score;
    };
    for (const Case& c : {
             // Text before the first ':' becomes the trimmed label, and what follows "==" is the
             // tail. The line keeps only the body with its spaces, as in "smith " for "smith ==
             // PERSON". The tail may be a category, a score, or both separated by a comma. A
             // trailing comma leaves the score at -1, and so does "-5". A line without "==" is
             // left unchanged.
             Case{"smith == PERSON", "", "smith ", PERSON, -1},
             Case{"smith == 75", "", "smith ", -1, 75},
             Case{"smith == PERSON , 75", "", "smith ", PERSON, 75},
             Case{"smith == PERSON,", "", "smith ", PERSON, -1},
             Case{"smith == -5", "", "smith ", -1, -1},
             Case{"smith", "", "smith", -1, -1},
             Case{"org: corp == ORGANIZATION,90", "org", " corp ", ORGANIZATION, 90},
             Case{" a b :c== BOTH,0", "a b", "c", BOTH, 0},
             Case{"x == UNKNOWN,2147483647", "", "x ", UNKNOWN, 2147483647},
         }) {
        RuleCatInfo info;
        std::string line = c.line;
        parseCatInfoFromString(info, line);
        EXPECT_EQ(c.label, info.label) << c.line;
        EXPECT_EQ(c.body, line) << c.line;
        EXPECT_EQ(c.category, info.category) << c.line;
        EXPECT_EQ(c.score, info.score) << c.line;
    }
}

TEST(RuleLines, MalformedTailsAreRefused) {
    struct Case {
        const char* line;
        const char* error;
    };
    // A category must be one of the upper-case names, and a score must be a single run of digits
    // no larger than 2147483647. When "==" has nothing after it, the message quotes the body left
    // after the label was removed.
    for (const Case& c :
         {Case{"smith == person", "QLMS052E bad category string"},
          Case{"smith == PERSON,7a", "QLMS052E bad score string"}, Case{"smith == 12 3", "QLMS052E bad score string"},
          Case{"smith == 2147483648", "QLMS052E bad score string"},
          Case{"smith == PERSON,99999999999999999999", "QLMS052E bad score string"},
          Case{"smith ==", "QLMS052E missing cat or score:smith "},
          Case{"l: smith ==   ", "QLMS052E missing cat or score: smith "}}) {
        RuleCatInfo info;
        std::string line = c.line;
        try {
            parseCatInfoFromString(info, line);
            ADD_FAILURE() << c.line << " accepted";
        } catch (const onomix::Exception& e) {
            EXPECT_STREQ(c.error, e.what()) << c.line;
            EXPECT_EQ(1, e.level());
        }
    }
    // The single-value converters accept the same forms, including the largest int score.
    EXPECT_EQ(ORGANIZATION, catFromStr("ORGANIZATION"));
    EXPECT_EQ(0, scoreFromStr("0"));
    EXPECT_EQ(2147483647, scoreFromStr("2147483647"));
}

}  // namespace
