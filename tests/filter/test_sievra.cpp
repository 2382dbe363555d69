#include "filter/Sievra.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "filter/SievraImplementation.h"
#include "filter/TracingCallbacks.h"
#include "filter/filter_fixture.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/version.h"
#include "runtime/zylio.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix::sievra;

namespace {

struct Answer {
    int category;
    std::string label;
    int score;
};

Answer answer(const Sievra& f, const char* name) {
    CategoryData d;
    f.categorize(name, d);
    return Answer{d.category, d.label, d.score};
}

class SievraTest : public ::testing::Test {
protected:
    void SetUp() override { filtertest::useFixtureNameData(); }

    std::string file(const std::string& text) { return files_.write(text); }
    // Paths joined into one path text.
    static std::string joined(const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& p : paths) text += (text.empty() ? "" : ":") + p;
        return text;
    }
    // The error text of building a filter from the path text.
    std::string buildError(const std::string& paths, const char* mainName = "<main>") {
        try {
            Sievra f(paths.c_str(), mainName);
        } catch (const onomix::Exception& e) {
            return e.what();
        }
        return "";
    }

    scratch::Files files_{"sievra_", ".rules"};
};

const char* const BASIC = "<main> ==\n"
                          "titled: <title> <pn>+ == PERSON,90\n"
                          "company: * <legal> == ORGANIZATION,95\n"
                          "pair: <gn> <sn> == PERSON,80\n"
                          "\n"
                          "<title> ==\n"
                          "mr\n"
                          "dr: doctor == BOTH,3\n"
                          "\n"
                          "<legal> ==\n"
                          "ltd\n"
                          "inc\n";

TEST_F(SievraTest, CategorisesByTheDecidingRule) {
    Sievra f(file(BASIC).c_str());
    const struct {
        const char* name;
        int category;
        const char* label;
        int score;
    } cases[] = {
        {"Mr. John Smith", PERSON, "titled", 90},
        {"Doctor Mary", BOTH, "dr", 3},  // the inner rule fills every value it has first
        {"ACME Ltd.", ORGANIZATION, "company", 95},
        {"mary smith", PERSON, "pair", 80},
        {"smith mary", UNKNOWN, "no match", 0},
        {"", UNKNOWN, "no match", 0},
    };
    for (const auto& c : cases) {
        const Answer a = answer(f, c.name);
        EXPECT_EQ(c.category, a.category) << c.name;
        EXPECT_EQ(c.label, a.label) << c.name;
        EXPECT_EQ(c.score, a.score) << c.name;
        EXPECT_EQ(c.category, f.categorize(c.name));
        const std::wstring wide = onomix::ustring(c.name).toWstring();
        EXPECT_EQ(c.category, f.categorize(wide.c_str()));
        CategoryData w;
        f.categorize(wide.c_str(), w);
        EXPECT_STREQ(c.label, w.label);
    }
    EXPECT_STREQ("no match", NOT_FOUND.label);
    EXPECT_EQ(0, NOT_FOUND.score);
}

TEST_F(SievraTest, VersionText) {
    EXPECT_STREQ("5.0.0.1-KQ-VRX-uPak005", Sievra::version());
    EXPECT_STREQ(onomix::versionText(), Sievra::version());
}

TEST_F(SievraTest, RuleFilesAreOneStreamOfLines) {
    // The main list in the second file refers to lists of the first; line
    // numbers start again in each file.
    const std::string words = file("<t> ==\nmr\nmrs\n");
    const std::string main = file("// main\n<main> ==\nm: <t> <pn> == PERSON,1\n");
    Sievra f(joined({words, main}).c_str());
    EXPECT_EQ(PERSON, f.categorize("mrs smith"));
    Sievra g(std::vector<std::string>{words, main});
    EXPECT_EQ(PERSON, g.categorize("mr jones"));

    const std::string bad = file("// one\n<x> ==\nab*c*d\n");
    const std::string error = buildError(joined({words, bad}));
    EXPECT_EQ("QLMS052E 3", error);
    try {
        Sievra h(joined({words, bad}).c_str());
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(3, e.detail());
        EXPECT_EQ("", e.message());
        EXPECT_EQ(1, e.level());
    }
}

TEST_F(SievraTest, PathsThatCannotBeRead) {
    const std::string good = file(BASIC);
    try {
        Sievra f((good + "::" + good).c_str());
        FAIL();
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(51, e.code());
        EXPECT_EQ('S', e.module());
        EXPECT_EQ(2, e.level());
        EXPECT_EQ("", e.message());
    }
    EXPECT_EQ("QLMS051E /no/such/file.rules", buildError("/no/such/file.rules"));
    try {
        Sievra f(std::vector<std::string>{});
        FAIL();
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(51, e.code());
        EXPECT_EQ("", e.message());
    }
}

TEST_F(SievraTest, ConstructionErrors) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"<Main> ==\nm: smith == PERSON,1\n", "QLMS053E <main>"},
        {"<main> ==\nm: smith == PERSON,1\n\n<gn> ==\nx\n", "QLMS052E can't override built-in rule <gn>"},
        {"<main> ==\nm: smith == PERSON,1\n\n<any> +=\nx\n", "QLMS052E can't override built-in rule <any>"},
        {"<main> ==\nm: <other> smith == PERSON,1\n", "QLMS052E <other>"},
        {"<main> ==\nm: <loop> == PERSON,1\n\n<loop> ==\n<loop> *\n", "QLMS052E <loop>"},
        {"<main> ==\nm: smith == PERSON\n", "QLMS052E main rule list doesn't always return results"},
        {"<main> ==\nsmith == PERSON,1\n", "QLMS052E main rule list doesn't always return results"},
        // Two literal rules become a phrase table, which answers for every
        // row only when each row has a category, a label and a score.
        {"<main> ==\na: smith == PERSON,1\njones == PERSON,2\n",
         "QLMS052E main rule list doesn't always return results"},
        {"<main> ==\na: smith == PERSON,1\nb: jones == PERSON,2\n", ""},
        {"<main> =\nm: x == PERSON,1\n", "QLMS052E Missing rule-name line: <main> ="},
        {"<main> ==\nm: x == person\n", "QLMS052E bad category string"},
        {"<main> ==\nm: x == 99999999999\n", "QLMS052E bad score string"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error, buildError(file(c.text))) << c.text;
    EXPECT_EQ("QLMS053E <people>", buildError(file(BASIC), "<people>"));
}

TEST_F(SievraTest, ListPathsSkipTheMainListCheck) {
    // A main rule without a score: refused from a path text, accepted from a
    // list of paths, where the answer then lacks what no matched rule gave.
    const std::string rules = file("<main> ==\n"
                                   "m: <t> <pn> == PERSON\n"
                                   "n: <pn> <pn> == PERSON\n"
                                   "\n"
                                   "<t> ==\n"
                                   "mr == 60\n"
                                   "sir\n");
    EXPECT_EQ("QLMS052E main rule list doesn't always return results", buildError(rules));
    Sievra f(std::vector<std::string>{rules});
    const Answer mr = answer(f, "mr smith");
    EXPECT_EQ(PERSON, mr.category);
    EXPECT_EQ("m", mr.label);
    EXPECT_EQ(60, mr.score);
    const Answer sir = answer(f, "sir smith");
    EXPECT_EQ("m", sir.label);
    EXPECT_EQ(-1, sir.score);
    // A main matcher that is not a rule list passes.
    Sievra g(std::vector<std::string>{rules}, "<pn>");
    EXPECT_EQ(-1, g.categorize("smith"));
    EXPECT_EQ(UNKNOWN, g.categorize("nobody"));
}

TEST_F(SievraTest, HeadersReplaceAddAndRemove) {
    const std::string rules = file("<main> ==\n"
                                   "m: <w> == ORGANIZATION,9\n"
                                   "\n"
                                   "<w> ==\n"
                                   "first\n"
                                   "\n"
                                   "<w> ==\n"
                                   "alpha\n"
                                   "beta\n"
                                   "b1: gamma\n"
                                   "b1: delta\n"
                                   "epsilon\n"
                                   "\n"
                                   "<w> +=\n"
                                   "zeta\n"
                                   "\n"
                                   "<w> -=\n"
                                   "b1: whatever\n"
                                   "beta\n"
                                   "removedonly\n");
    Sievra f(rules.c_str());
    EXPECT_EQ(UNKNOWN, f.categorize("first"));  // emptied by the second "=="
    EXPECT_EQ(ORGANIZATION, f.categorize("alpha"));
    EXPECT_EQ(UNKNOWN, f.categorize("beta"));   // removed by body
    EXPECT_EQ(UNKNOWN, f.categorize("gamma"));  // removed by label
    EXPECT_EQ(UNKNOWN, f.categorize("delta"));
    EXPECT_EQ(ORGANIZATION, f.categorize("epsilon"));
    EXPECT_EQ(ORGANIZATION, f.categorize("zeta"));
    // Rules under "-=" add nothing to the token index.
    const TokenIndex& index = f.implementation().tokenIndex();
    EXPECT_EQ(-1, index["removedonly"]);
    EXPECT_EQ(-1, index["whatever"]);
    EXPECT_NE(-1, index["zeta"]);
}

TEST_F(SievraTest, EmptyNames) {
    const std::string rules = file("<main> ==\n"
                                   "one: <word> == PERSON,1\n"
                                   "any: * == BOTH,2\n");
    Sievra f(rules.c_str());
    const Answer empty = answer(f, " , ");
    EXPECT_EQ(BOTH, empty.category);
    EXPECT_EQ("any", empty.label);
    Sievra g(file(BASIC).c_str());
    EXPECT_EQ("no match", answer(g, "").label);
}

// Rules without a body match the empty name; of several, the first answers
// with its own category, label and score.
TEST_F(SievraTest, RulesWithoutABodyAnswerTheEmptyName) {
    Sievra f(file("<main> ==\n"
                  "first: == PERSON,80\n"
                  "second: == ORGANIZATION,75\n"
                  "word: <word> == BOTH,5\n")
                 .c_str());
    const Answer empty = answer(f, "");
    EXPECT_EQ(PERSON, empty.category);
    EXPECT_EQ("first", empty.label);
    EXPECT_EQ(80, empty.score);
    EXPECT_EQ("word", answer(f, "SMITH").label);
}

TEST_F(SievraTest, NoNameDataNoFilter) {
    IN_A_FRESH_PROCESS();
    setenv("ONOMIX_KDX_IMAGE", "", 1);
    EXPECT_EQ("QLMN056E Could not load KDX Library", buildError(file(BASIC)));
}

TEST_F(SievraTest, ObserversSeeTheMatch) {
    const std::string rules = file("<main> ==\n"
                                   "two: <nm> <nm> == PERSON,70\n"
                                   "\n"
                                   "<nm> ==\n"
                                   "<pn>\n");
    Sievra f(rules.c_str());
    const SievraImplementation& impl = f.implementation();
    // The innermost rules are "<pn>", which is filler: the enclosing body is
    // recorded.
    MatchingRuleCallback matching;
    CategoryData d;
    impl.categorize("John Smith", d, matching);
    EXPECT_EQ("<nm> <nm>", matching.matchingRule());
    EXPECT_EQ(PERSON, d.category);
    EXPECT_STREQ("two", d.label);
    EXPECT_EQ(70, d.score);

    DebuggingCallback debug(false);
    ::testing::internal::CaptureStdout();
    impl.categorize(L"Mary Nobody", d, debug);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(UNKNOWN, d.category);
    EXPECT_EQ(std::string::npos, out.find("No match:"));
    EXPECT_NE(std::string::npos,
              out.find("Begin match: rule = two: <nm> <nm> == PERSON,70, token sequence = mary nobody"));
}

TEST_F(SievraTest, DumpOfTheCatalogue) {
    const std::string rules = file("<main> ==\n"
                                   "m: <t> <initial> == PERSON,5\n"
                                   "\n"
                                   "<t> ==\n"
                                   "mr\n"
                                   "dr: dr == BOTH,1\n");
    Sievra f(rules.c_str());
    std::ostringstream out;
    f.implementation().dumpMatchers(out);
    const std::string dump = out.str();
    EXPECT_NE(std::string::npos, dump.find("<main> ==\n    m: <t> <initial> == PERSON,5\n\n\n"));
    EXPECT_NE(
        std::string::npos,
        dump.find("<t> ==\n    (SortedPhraseList: 1 tokens, 2 entries)\n      dr: dr  == BOTH,1\n      mr \n\n\n"));
    EXPECT_NE(std::string::npos, dump.find("<gn500!> ==\n    AttributeMatcher\n\n"));
    EXPECT_EQ(0u, dump.find("<all-consonants> ==\n"));
    EXPECT_NE(std::string::npos, dump.find("\n\nMain matcher is <main>\n"));
}

TEST_F(SievraTest, ManyThreadsShareOneFilter) {
    Sievra f(file(BASIC).c_str());
    const std::vector<std::string> names = {"Mr. John Smith", "ACME Ltd.", "mary smith", "smith mary", "Doctor Mary"};
    std::vector<int> expected;
    for (const std::string& n : names) expected.push_back(f.categorize(n.c_str()));
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 500; ++round) {
                for (size_t i = 0; i < names.size(); ++i) {
                    if (f.categorize(names[i].c_str()) != expected[i]) ++wrong[t];
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(std::vector<int>(4, 0), wrong);
}

// The shipped sample rules, plain and scrambled.
class SampleRules : public SievraTest {
protected:
    static std::string sample(const char* name) { return std::string(ONOMIX_SAMPLE_DIR) + "/" + name; }
    std::string scrambledCopy(const char* name) {
        std::ifstream in(sample(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string path = file("");
        EXPECT_TRUE(onomix::io::writeScrambledFile(path.c_str(), text.str()));
        return path;
    }
};

TEST_F(SampleRules, PersonsAndOrganisations) {
    const std::string plain = sample("filter_words.rules") + ":" + sample("filter_main.rules");
    const std::string scrambled = scrambledCopy("filter_words.rules") + ":" + scrambledCopy("filter_main.rules");
    for (const std::string& paths : {plain, scrambled}) {
        Sievra f(paths.c_str());
        const struct {
            const char* name;
            int category;
        } cases[] = {
            {"ACME TRADING LTD", ORGANIZATION},
            {"BANK OF SMITHFIELD", ORGANIZATION},
            {"Dr. John Smith", PERSON},
            {"SMITH, JOHN A", PERSON},
            {"Mary-Ann O'Brien, Jr.", PERSON},
            {"PT JOHN SMITH", ORGANIZATION},
            {"Smith & Jones", ORGANIZATION},
            {"John Smith", PERSON},
            {"J. R. Smith", PERSON},
            {"Smith", ORGANIZATION},
            // Two to four words of letters that mark no organisation are a
            // person, names the name data lacks included.
            {"Zorblat Quenwick", PERSON},
            {"Kim Jong-un", PERSON},
            {"Ana Maria Zorblat Quenwick", PERSON},
            {"Ana Maria Zorblat Quenwick Dunmore", ORGANIZATION},
            {"Quenwick", ORGANIZATION},
            {"Quenwick 3", ORGANIZATION},
            {"Quenwick Holdings", ORGANIZATION},
            {"Quenwick Synergy", ORGANIZATION},
            {"Cross-Platform Quenwick", ORGANIZATION},
            {"Zorblat Quenwick GmbH", ORGANIZATION},
            {"Zorblat & Quenwick", ORGANIZATION},
            // A surname before the comma, whatever its word (a trade's word
            // included), and a given name or initials after it.
            {"Copper, Mary", PERSON},
            {"Lumber, Zorvan", PERSON},
            {"Lumber, Zorvan B.", PERSON},
            {"Lumber, Zorvan Mary", PERSON},
            {"Lumber, Z.", PERSON},
            {"Lumber, Z. Q.", PERSON},
            {"Lumber, Zorvan Jr", PERSON},
            {"Lumber, Zorvan Q. III", PERSON},
            {"Lumber Jr, Zorvan", PERSON},
            {"Lumber Jr., Zorvan Q.", PERSON},
            {"Lumber, Mary & John", PERSON},
            {"Lumber, Mary Ann & John Q.", PERSON},
            // With a legal form, a second trade's word or an organisation
            // word it is a business.
            {"Granite Works, Inc.", ORGANIZATION},
            {"Lumber, Granite Works", ORGANIZATION},
            {"Lumber Linen, Zorvan", ORGANIZATION},
            {"Lumber, Zorvan & Dunmore", ORGANIZATION},
            {"Lumber, Granite Works Jr", ORGANIZATION},
            {"Lumber, Z. Ltd", ORGANIZATION},
            {"Lumber, Z.7Q.", ORGANIZATION},
            // A word with a digit is no given name nor surname, wherever it
            // stands about the comma.
            {"Lumber, Zorvan A7M", ORGANIZATION},
            {"Lumber, Zorvan J7ohn", ORGANIZATION},
            {"Lumber, Mary Sm1th", ORGANIZATION},
            {"Lumber, Mary A7", ORGANIZATION},
            {"Lumber, Z7rvan", ORGANIZATION},
            {"Lumber, 7", ORGANIZATION},
            {"Lumber, Mary 42 Jr", ORGANIZATION},
            {"A1, Lumber", ORGANIZATION},
            {"Lumb3r, Zorvan B.", ORGANIZATION},
            {"Copper Linen Traders", ORGANIZATION},
            {"Zorvan Lumber", ORGANIZATION},
            // A given name and one word of what a trade makes or sells,
            // nothing after it: a surname, as many English surnames are.
            {"Mary Lumber", PERSON},
            {"John Granite", PERSON},
            {"Ann Linen", PERSON},
            {"JOHN TIMBER", PERSON},
            {"Mary Wool", PERSON},
            // What a business is (a shop, a church, a salon), a trade's word
            // made with an ending (machinery), a second word of a trade, a
            // legal form or a word after it keep it a business.
            {"Mary Shop", ORGANIZATION},
            {"John Church", ORGANIZATION},
            {"Ann Salon", ORGANIZATION},
            {"Mary Bakery", ORGANIZATION},
            {"John Machinery", ORGANIZATION},
            {"Mary Lumber Linen", ORGANIZATION},
            {"John Granite Ltd", ORGANIZATION},
            {"John Granite Quenwick", ORGANIZATION},
            {"Mary Timber & Wool", ORGANIZATION},
            {"Linen Mary", ORGANIZATION},
            {"Zorvan Granite", ORGANIZATION},
            // The same surname after more given names or initials, beside
            // a surname of the name data, joined to one by a hyphen, before
            // a generational suffix, and as the family name of a couple.
            {"Mary Ann Lumber", PERSON},
            {"John J. Granite", PERSON},
            {"Mary A B Linen", PERSON},
            {"Mary Timber Smith", PERSON},
            {"Ann Jones Timber", PERSON},
            {"Mary Ann Wool Jones", PERSON},
            {"John Granite-Smith", PERSON},
            {"Mary Smith-Linen", PERSON},
            {"John Granite Jr", PERSON},
            {"John Granite Smith III", PERSON},
            {"Mary Ann Lumber Jr.", PERSON},
            {"John & Mary Granite", PERSON},
            {"Mary and John Lumber Smith", PERSON},
            {"Mr. and Mrs. John Linen", PERSON},
            // So too after a hyphenated given name, after initials alone,
            // and first, as lists write a surname, with initials after the
            // given name.
            {"Mary-Ann Lumber", PERSON},
            {"Mary-John Granite Jr", PERSON},
            {"Mary-Ann B. Linen Smith", PERSON},
            {"J. Lumber", PERSON},
            {"J Q Granite", PERSON},
            {"J. R. Linen-Smith", PERSON},
            {"J. Lumber Jr.", PERSON},
            {"LUMBER JOHN A", PERSON},
            {"Granite Mary Ann B.", PERSON},
            // A middle initial or a generational suffix beside a given
            // name makes a person of any business word as the last word.
            {"John A. Church", PERSON},
            {"Mary K Bakery", PERSON},
            {"Mary Ann B. Salon", PERSON},
            {"John Church Jr", PERSON},
            {"Mary Ann Shop III", PERSON},
            // Beside it a second business word, a legal form, a word that
            // is no name or a second couple's trade word keeps it a
            // business.
            {"Mary Ann Lumber Linen", ORGANIZATION},
            {"John Granite Smith Ltd", ORGANIZATION},
            {"John J. Granite Inc.", ORGANIZATION},
            {"Mary Timber Quenwick", ORGANIZATION},
            {"Mary Smith-Bakery", ORGANIZATION},
            {"John Granite Smith & Sons", ORGANIZATION},
            {"John & Mary Granite Works", ORGANIZATION},
            {"John Lumber & Mary Linen", ORGANIZATION},
            {"Zorvan Quenwick Granite", ORGANIZATION},
            // Without a given name, with a second trade's word, a legal
            // form or with no initial after a surname written first, it
            // stays a business.
            {"Zorvan-Dunmore Lumber", ORGANIZATION},
            {"Mary-Zorvan Lumber", ORGANIZATION},
            {"J. Lumber Linen", ORGANIZATION},
            {"J. Q. Granite Ltd", ORGANIZATION},
            {"J. Granite Works", ORGANIZATION},
            {"Lumber Mary", ORGANIZATION},
            {"Lumber Zorvan A", ORGANIZATION},
            {"John A. Church Ltd", ORGANIZATION},
            {"Zorvan A. Church", ORGANIZATION},
            {"John A. Bakery Supplies", ORGANIZATION},
            {"John Church Holdings", ORGANIZATION},
            // Two given names joined and two family names joined: one
            // couple, each keeping a surname of their own.
            {"John & Mary Zorblat & Quenwick", PERSON},
            {"Mary and Ann Smith and Jones", PERSON},
            {"Zorvan & Quenwick Zorblat & Dunmore", ORGANIZATION},
            {"John & Mary Zorblat & Quenwick Ltd", ORGANIZATION},
            // Two persons with given names first, and their family names,
            // suffixes or initials; or the family name first, with or
            // without a comma.
            {"John Quenwick Sr & Mary Quenwick", PERSON},
            {"John Smith III and Mary Smith", PERSON},
            {"John A. & Mary B. Zorblat", PERSON},
            {"John Ann & Mary Ann Quenwick", PERSON},
            {"John Smith & Mary Jones-Smith", PERSON},
            {"SMITH JOHN & MARY", PERSON},
            {"Quenwick, John & Mary", PERSON},
            {"Quenwick, John A & Mary B", PERSON},
            // The family name first with initials after the first given
            // name, and titles alone before a family name.
            {"QUENWICK JOHN A & MARY B", PERSON},
            {"Quenwick Mary A. and John", PERSON},
            {"Mr. & Mrs. Quenwick", PERSON},
            {"Mr and Mrs Zorblat", PERSON},
            // Two persons of two words each are a couple though the name
            // data lacks a given name (the countries it has no list for).
            {"Zorvan Quenwick & Mary Zorblat", PERSON},
            {"John Quenwick & Zorvan Zorblat", PERSON},
            {"Zorvan Quenwick and Mirna Dunmore", PERSON},
            // Surnames alone joined (a firm of partners), or a legal form,
            // a business or an organisation word: an organisation.
            {"Quenwick Dunmore & Zorblat", ORGANIZATION},
            {"Quenwick & Zorblat Dunmore", ORGANIZATION},
            {"Quenwick Dunmore Zorblat & Ortiz", ORGANIZATION},
            {"Zorvan Quenwick & Mirna Dunmore Ltd", ORGANIZATION},
            {"Zorvan Quenwick & Mirna Bakery", ORGANIZATION},
            {"Zorvan Quenwick & Lumber Dunmore", ORGANIZATION},
            {"Zorvan Quenwick & Mirna Holdings", ORGANIZATION},
            {"Zorvan Quenwick & 7 Dunmore", ORGANIZATION},
            {"Quenwick, Zorvan & Mary", ORGANIZATION},
            {"Quenwick John & Mary", ORGANIZATION},
            {"John Smith & Mary Jones Ltd", ORGANIZATION},
            {"John Smith & Mary Jones Holdings", ORGANIZATION},
            {"Smith & Jones, Zorvan & Dunmore", ORGANIZATION},
            // One name in full and a given name may be a firm of two
            // partners.
            {"John Quenwick & Mary", ORGANIZATION},
            {"John Quenwick & Zorvan", ORGANIZATION},
            {"Zorvan Quenwick & Mary", ORGANIZATION},
            {"Quenwick Zorvan A & Mary", ORGANIZATION},
            {"Mr. & Mrs. Quenwick Ltd", ORGANIZATION},
            {"Mr. & Quenwick", ORGANIZATION},
            {"Q7 JOHN A & MARY B", ORGANIZATION},
            {"Mr. & Mrs. 7", ORGANIZATION},
        };
        for (const auto& c : cases) {
            const Answer a = answer(f, c.name);
            EXPECT_EQ(c.category, a.category) << c.name << " (" << a.label << ")";
            EXPECT_FALSE(a.label.empty()) << c.name;
            EXPECT_GE(a.score, 0) << c.name;
        }
    }
}

// The words the corpus names its sample organisations with are organisation
// words of the sample rules: beside a word the name data lacks, each makes
// an organisation.
TEST_F(SampleRules, EveryCorpusOrganisationWordMarksAnOrganisation) {
    const std::string plain = sample("filter_words.rules") + ":" + sample("filter_main.rules");
    Sievra f(plain.c_str());
    std::ifstream in(std::string(ONOMIX_SAMPLE_DIR) + "/../names/org_words.csv");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ("text,kind,culture", line);
    int words = 0;
    while (std::getline(in, line)) {
        const std::string word = line.substr(0, line.find(','));
        ++words;
        for (const std::string& name : {"QUENWICK " + word, word + " QUENWICK"}) {
            const Answer a = answer(f, name.c_str());
            EXPECT_EQ(ORGANIZATION, a.category) << name << " (" << a.label << ")";
        }
    }
    EXPECT_GT(words, 300);
}

}  // namespace
