#include <gtest/gtest.h>

#include "fake_classifier.h"
#include "parser/ParseNameImpl.h"
#include "parser_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::parser;
using namespace parsertest;

namespace {

// Names as "T:MR | G:JOHN | S:SMITH || C:AND | ...".
std::string describe(const ParsedNames& names) {
    static const char letters[] = "-GSTQC";
    std::string s;
    for (const ParsedName& name : names.names) {
        if (!s.empty()) s += " || ";
        std::string n;
        for (const NameField& f : name.fields) {
            if (!n.empty()) n += " | ";
            n += letters[f.fieldType];
            n += ':';
            n += f.getTransformedText();
        }
        s += n;
    }
    return s;
}

std::string describe(const PhraseGroups& groups) {
    std::string s;
    for (const NamephraseVector& g : groups) {
        if (!s.empty()) s += " || ";
        std::string n;
        for (const NamephrasePtr& p : g) n += (n.empty() ? "" : " ") + p->getTransformedText();
        s += n;
    }
    return s;
}

NamephrasePtr w(const char* text, TokenType type = TT_NAME, int gn = 0, int sn = 0) { return word(text, type, gn, sn); }

class ParseDriverTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useFixtureNameData(); }
    void SetUp() override {
        db.reset(new TokenDatabase());
        classifier.words = {{"GARCIA", {4}}, {"KIM", {5}}, {"AHMED", {2}}};
        impl.reset(new ParseNameImpl(*db, &classifier));
    }

    std::string parse(const std::string& text, bool gnFirst = true, bool noAsianRules = false, bool single = false) {
        std::unique_ptr<ParsedNames> names = impl->doParseName(text, gnFirst, noAsianRules, single);
        EXPECT_EQ(text, names->text);
        return describe(*names);
    }

    std::unique_ptr<TokenDatabase> db;
    FakeClassifier classifier;
    std::unique_ptr<ParseNameImpl> impl;
};

}  // namespace

TEST_F(ParseDriverTest, CommasTitlesAndQualifiers) {
    struct Case {
        const char* text;
        bool gnFirst;
        const char* names;
    } cases[] = {
        {"MR SMITH, JOHN A", true, "T:MR | G:JOHN A | S:SMITH"},
        {"SMITH, JOHN", true, "G:JOHN | S:SMITH"},
        {"SMITH, JOHN", false, "G:JOHN | S:SMITH"},
        // A comma after a title, or before a qualifier, does not rotate.
        {"DR, JOHN SMITH", true, "T:DR | G:JOHN | S:SMITH"},
        {"SMITH, PHD", true, "S:SMITH | Q:PHD"},
        // A final prefix takes in the surname that moves to the end.
        {"SMITH, JOHN VAN", true, "G:JOHN | S:VAN SMITH"},
        // So does an opening suffix.
        {"UDDIN, AHMED SMITH", true, "G:AHMED | S:SMITH UDDIN"},
        // A qualifier before the comma goes to the end with the comma.
        {"JR, JOHN SMITH", true, "G:JOHN | S:SMITH | Q:JR"},
        // Surname first: qualifiers to the end, titles to the front.
        {"JOHN PHD SMITH DR", false, "T:DR | S:JOHN | G:SMITH | Q:PHD"},
        {"JOHN PHD SMITH DR", true, "G:JOHN | S:PHD SMITH DR"},
        {"JOHN SMITH PHD", true, "G:JOHN | S:SMITH | Q:PHD"},
        {"SMITH JOHN PHD", false, "S:SMITH | G:JOHN | Q:PHD"},
        {"MARIA GARCIA LOPEZ", true, "G:MARIA | S:GARCIA LOPEZ"},
        {"KIM SUNG", true, "S:KIM | G:SUNG"},
        {"", true, ""},
        {" , ", true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.names, parse(c.text, c.gnFirst)) << c.text;

    std::unique_ptr<ParsedNames> empty = impl->doParseName("", true, false, false);
    ASSERT_EQ(1u, empty->names.size());
    EXPECT_TRUE(empty->names[0].fields.empty());
    EXPECT_EQ(ParsedName::SCORE_NOT_AVAILABLE, empty->names[0].validity);
}

TEST_F(ParseDriverTest, ConjunctionsDivideTheText) {
    struct Case {
        const char* text;
        const char* names;
    } cases[] = {
        {"JOHN SMITH AND MARY JONES", "G:JOHN | S:SMITH || C:AND | G:MARY | S:JONES"},
        {"JOHN AND MARY SMITH", "G:JOHN | S:SMITH || C:AND | G:MARY | S:SMITH"},
        {"MR AND MRS JOHN SMITH", "T:MR | G:JOHN | S:SMITH || C:AND | T:MRS | G:JOHN | S:SMITH"},
        {"MR AND MRS JOHN AND MARY SMITH", "T:MR | G:JOHN | S:SMITH || C:AND | T:MRS | G:MARY | S:SMITH"},
        // Nothing to divide: the conjunction is a word of the name.
        {"JOHN SMITH AND", "G:JOHN | S:SMITH AND"},
        // Commas on both sides divide even between given-name-like words.
        {"SMITH, JOHN AND MARY, JEAN", "G:JOHN | S:SMITH || C:AND | G:JEAN | S:MARY"},
        // A shared surname with its comma: the comma dissolved in the first
        // name is still a comma in the second.
        {"SMITH, JOHN AND MARY", "G:JOHN | S:SMITH || C:AND | G:MARY | S:SMITH"},
        {"JOHN SMITH & MARY JONES OR JEAN PIERRE",
         "G:JOHN | S:SMITH || C:& | G:MARY | S:JONES || C:OR | G:JEAN | S:PIERRE"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.names, parse(c.text)) << c.text;
}

TEST_F(ParseDriverTest, SingleNameKeepsConjunctions) {
    EXPECT_EQ("C:AND | G:MARY | S:SMITH", parse("AND MARY SMITH", true, false, true));
    std::unique_ptr<ParsedNames> names = impl->doParseName("JOHN AND MARY SMITH", true, false, true);
    EXPECT_EQ("G:JOHN AND MARY | S:SMITH", describe(*names));
    EXPECT_EQ(TT_CONJUNCTION, names->names[0].fields[0].phrases[1]->stemType());
    // Without it the East Asian rules still apply; the re-parse switch
    // turns them off.
    EXPECT_EQ("G:KIM | S:SUNG", parse("KIM SUNG", true, true));
}

TEST_F(ParseDriverTest, NameStatsKeepOneListWithoutCommas) {
    std::unique_ptr<NameStats> stats = impl->doGetNameStats("SMITH, JOHN AND MARY");
    EXPECT_EQ("SMITH, JOHN AND MARY", stats->text);
    EXPECT_EQ("SMITH | JOHN | AND | MARY", texts(stats->phrases));
    EXPECT_EQ(900000, stats->phrases[0]->snCount);
    EXPECT_EQ(TT_CONJUNCTION, stats->phrases[2]->stemType());
    std::string plain;
    stats->phrases[0]->appendText(plain, true);
    EXPECT_EQ("SMITH, ", plain);
}

TEST_F(ParseDriverTest, MalformedTextIsRejected) {
    try {
        impl->doParseName("ABC\x80", true, false, false);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string("QLMP026E 3:ABC\x80"), e.what());
    }
    EXPECT_EQ("G:JOHN | S:SMITH", parse("JOHN SMITH"));
}

TEST_F(ParseDriverTest, GroupingRules) {
    NamephrasePtr john = w("JOHN", TT_NAME, 300, 100), mary = w("MARY", TT_NAME, 300000, 100),
                  smith = w("SMITH", TT_NAME, 1000, 900000), jones = w("JONES", TT_NAME, 500, 400000),
                  jean = w("JEAN", TT_NAME, 80000, 3000), pierre = w("PIERRE", TT_NAME, 60000, 8000),
                  AND = w("AND", TT_CONJUNCTION), OR = w("OR", TT_CONJUNCTION), mr = w("MR", TT_TITLE),
                  mrs = w("MRS", TT_TITLE), dr = w("DR", TT_TITLE), comma = w(",", TT_COMMA),
                  a = w("A", TT_INITIAL, 0, -1);
    struct Case {
        NamephraseVector phrases;
        const char* groups;
    } cases[] = {
        {{john, smith, AND, mary, jones}, "JOHN SMITH || AND MARY JONES"},
        {{john, AND, mary, smith}, "JOHN SMITH || AND MARY SMITH"},
        {{mr, AND, mrs, john, smith}, "MR JOHN SMITH || AND MRS JOHN SMITH"},
        {{mr, AND, mrs, john, AND, mary, smith}, "MR JOHN SMITH || AND MRS MARY SMITH"},
        // Two conjunctions in a row: the first stays with its chunk, the
        // second opens the next.
        {{john, AND, OR, mary, smith}, "JOHN AND SMITH || OR MARY SMITH"},
        // A one-word name after a conjunction divides only before another
        // conjunction with something after it.
        {{john, smith, AND, mary, OR, jean, pierre}, "JOHN SMITH || AND MARY || OR JEAN PIERRE"},
        {{john, smith, AND, mary}, "JOHN SMITH AND MARY"},
        // Given names without any surname-like word share nothing.
        {{john, mary, AND, jean, pierre}, "JOHN MARY || AND JEAN PIERRE"},
        {{john, smith, AND}, "JOHN SMITH AND"},
        {{a, AND, mary, smith}, "A SMITH || AND MARY SMITH"},
        {{smith, comma, john, AND, mary}, "SMITH , JOHN || AND SMITH , MARY"},
    };
    for (const Case& c : cases) {
        PhraseGroups groups;
        impl->groupIntoNames(c.phrases, groups);
        EXPECT_EQ(c.groups, describe(groups)) << texts(c.phrases);
    }

    // The conjunction that divides nothing becomes a name word; a leading
    // one is kept.
    PhraseGroups groups;
    impl->groupIntoNames({john, smith, AND}, groups);
    EXPECT_EQ(TT_NAME, groups[0][2]->stemType());
    EXPECT_EQ(TT_CONJUNCTION, AND->stemType());  // the phrase handed in is unchanged
    groups.clear();
    impl->splitAtConjunction({AND, mary, smith}, groups, true);
    EXPECT_EQ(TT_CONJUNCTION, groups[0][0]->stemType());
}

TEST_F(ParseDriverTest, SurnameDominance) {
    struct Case {
        NamephrasePtr p;
        bool dominant;
    } cases[] = {
        {w("A", TT_INITIAL, 0, -1), false}, {w("MR", TT_TITLE, 0, 9), false}, {w("AND", TT_CONJUNCTION, 0, 9), false},
        {w("QXQ", TT_UNKNOWN), true},       {w("JR", TT_QUALIFIER), true},    {w("X", TT_NAME, 5, 5), true},
        {w("X", TT_NAME, 6, 5), false},     {w("X", TT_PREFIX, 0, 0), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.dominant, isSnDominant(*c.p)) << c.p->getTransformedText();
}

TEST_F(ParseDriverTest, TheCommaFixesTheSurname) {
    struct Case {
        const char* text;
        const char* names;
    } cases[] = {
        // SMITH is far more a surname: read without the comma it would join
        // DOE in the surname.
        {"DOE, JOHN SMITH", "G:JOHN SMITH | S:DOE"},
        {"SMITH JONES, MARY", "G:MARY | S:SMITH JONES"},
        {"SMITH JONES, MARY JOHN DOE", "G:MARY JOHN DOE | S:SMITH JONES"},
        // Titles and qualifiers written on either side keep their fields.
        {"MR SMITH, JOHN A", "T:MR | G:JOHN A | S:SMITH"},
        {"SMITH JR, JOHN", "G:JOHN | S:SMITH | Q:JR"},
        {"SMITH, DR JOHN", "T:DR | G:JOHN | S:SMITH"},
        // A title that may be a name is the surname before a comma; one
        // that can only be a title keeps the comma from rotating.
        {"SAYED, AHMED", "G:AHMED | S:SAYED"},
        {"DR, JOHN SMITH", "T:DR | G:JOHN | S:SMITH"},
        // ABU at the end opens the given name; a Western particle still
        // joins the surname.
        {"SMITH, AHMED ABU", "G:AHMED ABU | S:SMITH"},
        {"SMITH, JOHN VAN", "G:JOHN | S:VAN SMITH"},
        // A compound ending in a suffix particle is a surname of its own.
        {"JOHN-UDDIN, AHMED", "G:AHMED | S:JOHN UDDIN"},
        {"UDDIN, AHMED SMITH", "G:AHMED | S:SMITH UDDIN"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.names, parse(c.text)) << c.text;

    std::unique_ptr<ParsedNames> names = impl->doParseName("DOE, JOHN SMITH", true, false, false);
    ASSERT_EQ(1u, names->names.size());
    EXPECT_TRUE(names->names[0].commaOrder);
    // Without a comma, or with one that decides nothing, the order is open.
    EXPECT_FALSE(impl->doParseName("JOHN SMITH DOE", true, false, false)->names[0].commaOrder);
    EXPECT_FALSE(impl->doParseName("JR, JOHN SMITH", true, false, false)->names[0].commaOrder);
    // A comma with nothing after it, or with only qualifiers and degrees
    // after it, states no surname: the words before it keep their order.
    struct Open {
        const char* text;
        const char* names;
    } open[] = {
        {"JOHN SMITH,", "G:JOHN | S:SMITH"},
        {"JOHN MARY SMITH ,", "G:JOHN MARY | S:SMITH"},
        {"JOHN SMITH, JR.", "G:JOHN | S:SMITH | Q:JR"},
        {"JOHN SMITH, JR., MD", "G:JOHN | S:SMITH | Q:JR , MD"},
        {"JOHN SMITH, M.D.", "G:JOHN | S:SMITH | Q:M D"},
        {"JOHN SMITH, PHD, RN,", "G:JOHN | S:SMITH | Q:PHD, RN"},
    };
    for (const Open& c : open) {
        std::unique_ptr<ParsedNames> names = impl->doParseName(c.text, true, false, false);
        ASSERT_EQ(1u, names->names.size()) << c.text;
        EXPECT_FALSE(names->names[0].commaOrder) << c.text;
        EXPECT_EQ(c.names, describe(*names)) << c.text;
    }
    // Each name of a text keeps its own comma.
    EXPECT_EQ("G:JOHN SMITH | S:DOE || C:AND | G:MARY | S:JONES", parse("DOE, JOHN SMITH AND JONES, MARY"));
}

TEST_F(ParseDriverTest, NicknamesAreNoField) {
    EXPECT_EQ("G:JOHN | S:SMITH", parse("JOHN 'JACK' SMITH"));
    EXPECT_EQ("G:JOHN | S:SMITH", parse("JOHN (JACK) SMITH"));
    EXPECT_EQ("G:JOHN | S:SMITH", parse("JOHN \"JACK\" SMITH"));
    EXPECT_EQ("G:JOHN | S:SMITH", parse("SMITH, JOHN 'JACK'"));

    // `marked`: whether the text holds a byte a mark opens with, which every
    // text that loses a nickname does.
    struct Case {
        const char* text;
        const char* stripped;
        bool marked;
    } cases[] = {
        {"DANIEL 'DANNY' WHITCOMBE", "DANIEL   WHITCOMBE", true},
        {"JOSE ''PEPE'' L RIVERA", "JOSE   L RIVERA", true},
        {"IRINA [IRA] VOLKOVA", "IRINA   VOLKOVA", true},
        {"IRINA \xC2\xAB"
         "IRA\xC2\xBB VOLKOVA",
         "IRINA   VOLKOVA", true},
        {"ANNA \xE2\x80\x9C"
         "ANYA\xE2\x80\x9D MEIER",
         "ANNA   MEIER", true},
        {"ANNA \xE2\x80\x98"
         "ANYA\xE2\x80\x99 MEIER",
         "ANNA   MEIER", true},
        // Apostrophes inside words open and close nothing.
        {"JOHN O'BRIEN", "JOHN O'BRIEN", true},
        {"'ADIM, MA'MUN ABU", "'ADIM, MA'MUN ABU", true},
        {"D'ANGELO 'DEE' O'NEIL", "D'ANGELO   O'NEIL", true},
        // Unclosed marks and a text that is only a nickname stay.
        {"JOHN (JACK SMITH", "JOHN (JACK SMITH", true},
        {"(JACK)", "(JACK)", true},
        // Other characters that share a mark's first byte (a dash, a
        // middle dot) open nothing.
        {"ANNA \xE2\x80\x93 MEIER", "ANNA \xE2\x80\x93 MEIER", true},
        {"ANNA \xC2\xB7 MEIER", "ANNA \xC2\xB7 MEIER", true},
        // Texts without any such byte, letters with marks among them.
        {"JOSE M\xC3\x9CLLER, ANNA-MARIA", "JOSE M\xC3\x9CLLER, ANNA-MARIA", false},
        {"JOHN SMITH", "JOHN SMITH", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.stripped, withoutNicknames(c.text)) << c.text;
        EXPECT_EQ(c.marked, mayHoldNickname(c.text)) << c.text;
    }
}

TEST_F(ParseDriverTest, PatronymicsAreMiddleNames) {
    // PETROVICH is not in the name data: without its ending it would join
    // the surname.
    EXPECT_EQ("G:JOHN PETROVICH | S:SMITH", parse("JOHN PETROVICH SMITH"));
    EXPECT_EQ("G:MARY IVANOVNA | S:SMITH", parse("MARY IVANOVNA SMITH"));
    EXPECT_EQ("G:JOHN MARY PETROVICH | S:SMITH", parse("JOHN MARY PETROVICH SMITH"));
    // At the end it is read as the rest of the name is.
    EXPECT_EQ("G:JOHN | S:SMITH PETROVICH", parse("JOHN SMITH PETROVICH"));

    struct Case {
        const char* word;
        bool patronymic;
    } cases[] = {
        {"MAGOMEDOVICH", true}, {"SERGEYEVICH", true}, {"IVANOVNA", true},  {"ANDREEVNA", true}, {"ILYINICHNA", true},
        {"KUZMICH", true},      {"ABISHULY", true},    {"ABISHKYZY", true}, {"ALIOGLU", true},   {"TOKTOUULU", true},
        {"OVICH", false},       {"ICH", false},        {"SMITH", false},    {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.patronymic, isPatronymic(c.word)) << c.word;
}

TEST_F(ParseDriverTest, QualifiersThatAreNameWordsStandOnlyWhereQualifiersStand) {
    // DO is a degree and a word of names (counts of its own, surname then
    // given name); I and V are
    // numerals and initials; CORONEL is a title and a surname; PHD is only a
    // degree.
    TokenCountMap tokens;
    tokens["DO"] = {TT_QUALIFIER, 500, 100};
    tokens["V"] = {TT_QUALIFIER, 0, 0};
    tokens["I"] = {TT_QUALIFIER, 0, 0};
    tokens["CORONEL"] = {TT_TITLE, 0, 0};
    db->setExternalTokenList(tokens);
    struct Case {
        const char* text;
        const char* names;
    } cases[] = {
        // After the given names of a comma form, or first, DO is a name word.
        {"SEO, DO YUN", "G:DO YUN | S:SEO"},
        {"DO YUN SEO", "G:DO YUN | S:SEO"},
        // At the end, after the surname and in a run after commas, a degree.
        {"CARL WEBBER DO", "G:CARL | S:WEBBER | Q:DO"},
        {"CARL WEBBER, DO", "G:CARL | S:WEBBER | Q:DO"},
        {"WEBBER, CARL, DO, PHD", "G:CARL | S:WEBBER | Q:DO, PHD"},
        {"WEBBER DO, CARL", "G:CARL | S:WEBBER | Q:DO"},
        // Closing numerals after the surname; an initial elsewhere, and
        // after the given names of a comma form.
        {"WALTER BRANDT V", "G:WALTER | S:BRANDT | Q:V"},
        {"WALTER BRANDT I", "G:WALTER | S:BRANDT | Q:I"},
        {"WALTER V BRANDT", "G:WALTER V | S:BRANDT"},
        {"V WALTER BRANDT", "G:V WALTER | S:BRANDT"},
        {"BRANDT, WALTER V", "G:WALTER V | S:BRANDT"},
        {"BRANDT, WALTER, V", "G:WALTER | S:BRANDT | Q:V"},
        {"BRANDT V, WALTER", "G:WALTER | S:BRANDT | Q:V"},
        // A title word inside the surname a comma states stays in it; one
        // that can be nothing but a title leaves it.
        {"CORONEL BASTIDAS, IGNACIO", "G:IGNACIO | S:CORONEL BASTIDAS"},
        {"MR BASTIDAS, IGNACIO", "T:MR | G:IGNACIO | S:BASTIDAS"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.names, parse(c.text)) << c.text;
}
