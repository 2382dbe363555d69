#include <gtest/gtest.h>

#include "fake_classifier.h"
#include "parser/ParseNameImpl.h"
#include "parser_test_util.h"

using namespace onomix;
using namespace onomix::parser;
using namespace parsertest;

namespace {

const int64_t ANGLO = 1 << 1, ARABIC = 1 << 2, HISPANIC = 1 << 4, KOREAN = 1 << 5, FRENCH = 1 << 7;

// Fields as "T:MR | G:JOHN A | S:SMITH".
std::string describe(const std::vector<NameField>& fields) {
    static const char letters[] = "-GSTQC";
    std::string s;
    for (const NameField& f : fields) {
        if (!s.empty()) s += " | ";
        s += letters[f.fieldType];
        s += ':';
        s += f.getTransformedText();
    }
    return s;
}

NamephrasePtr w(const char* text, TokenType type = TT_NAME, int gn = 0, int sn = 0) { return word(text, type, gn, sn); }

class FieldPartitionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useFixtureNameData(); }
    void SetUp() override {
        db.reset(new TokenDatabase());
        impl.reset(new ParseNameImpl(*db, &classifier));
    }

    std::string partition(NamephraseVector phrases, int64_t cultures, bool gnFirst = true, bool noAsianRules = false) {
        std::vector<NameField> fields;
        impl->partitionIntoFields(phrases, fields, cultures, gnFirst, noAsianRules);
        return describe(fields);
    }

    std::unique_ptr<TokenDatabase> db;
    FakeClassifier classifier;
    std::unique_ptr<ParseNameImpl> impl;
};

}  // namespace

TEST_F(FieldPartitionTest, PlaceholdersTitlesAndQualifiers) {
    struct Case {
        NamephraseVector phrases;
        const char* fields;
    } cases[] = {
        {{w("NFN"), w("SMITH", TT_NAME, 1000, 900000)}, "G:NFN | S:SMITH"},
        {{w("FNU")}, "G:FNU | S:"},
        {{w("JOHN", TT_NAME, 300, 100), w("NLN")}, "G:JOHN | S:NLN"},
        {{w("LNU")}, "G: | S:LNU"},
        // A title word that stays a name in a two-phrase name.
        {{w("GEN", TT_TITLE), w("SMITH", TT_NAME, 1000, 900000)}, "G:GEN | S:SMITH"},
        {{w("DR", TT_TITLE), w("SMITH", TT_NAME, 1000, 900000)}, "T:DR | S:SMITH"},
        {{w("DR", TT_TITLE), w("JOHN", TT_NAME, 300, 100)}, "T:DR | G:JOHN"},
        // Only a title and a qualifier: both are read as names.
        {{w("DR", TT_TITLE), w("PHD", TT_QUALIFIER)}, "G:DR | S:PHD"},
        {{w("MR", TT_TITLE), w("DR", TT_TITLE), w("JOHN", TT_NAME, 300, 100), w("SMITH", TT_NAME, 1000, 900000),
          w("JR", TT_QUALIFIER), w("PHD", TT_QUALIFIER)},
         "T:MR DR | G:JOHN | S:SMITH | Q:JR PHD"},
        {{w("AND", TT_CONJUNCTION), w("MARY", TT_NAME, 300000, 100), w("SMITH", TT_NAME, 1000, 900000)},
         "C:AND | G:MARY | S:SMITH"},
        {{w("AND", TT_CONJUNCTION), w("GEN", TT_TITLE)}, "C:AND | S:GEN"},
        {{w("AND", TT_CONJUNCTION), w("MR", TT_TITLE)}, "G:AND | S:MR"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields, partition(c.phrases, ANGLO)) << texts(c.phrases);
}

TEST_F(FieldPartitionTest, OnePhrase) {
    auto phrase3 = [](const char* a, const char* b, int gn, int sn) {
        return phrase({{a, TT_NAME}, {" ", TT_WHITESPACE}, {b, TT_NAME}}, 2, gn, sn);
    };
    // A known first word splits the phrase; each part gets its own counts.
    NamephraseVector abdul{phrase3("ABDUL", "RAHMAN", 5000, 0)};
    std::vector<NameField> fields;
    impl->partitionIntoFields(abdul, fields, ARABIC, true, false);
    EXPECT_EQ("G:ABDUL | S:RAHMAN", describe(fields));
    ASSERT_EQ(2u, fields.size());
    EXPECT_EQ(20000, fields[0].phrases[0]->gnCount);
    EXPECT_EQ(1000, fields[1].phrases[0]->gnCount);
    EXPECT_EQ(40000, fields[1].phrases[0]->snCount);
    EXPECT_EQ(TT_NAME, fields[0].phrases[0]->stemType());

    struct Case {
        NamephrasePtr p;
        const char* fields;
    } cases[] = {
        // Any first word splits off before a known surname.
        {phrase3("JEAN", "SMITH", 10, 10), "G:JEAN | S:SMITH"},
        // Otherwise the phrase stays whole, a given name when it is more one.
        {phrase3("QXQ", "QYQ", 10, 1), "G:QXQ QYQ"},
        {phrase3("QXQ", "QYQ", 0, 0), "S:QXQ QYQ"},
        {w("MARY", TT_NAME, 300000, 100), "G:MARY"},
        {w("SMITH", TT_NAME, 1000, 900000), "S:SMITH"},
        {phrase({{"J.", TT_INITIAL}, {"R.", TT_INITIAL}}, 1, 0, -1), "G:J R"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields, partition({c.p}, ANGLO)) << c.p->getTransformedText();
}

TEST_F(FieldPartitionTest, TwoAndThreePhrases) {
    NamephrasePtr john = w("JOHN", TT_NAME, 300, 100), mary = w("MARY", TT_NAME, 300000, 100),
                  smith = w("SMITH", TT_NAME, 1000, 900000), jones = w("JONES", TT_NAME, 500, 400000),
                  lee = w("LEE", TT_NAME, 20000, 700000), a = w("A", TT_INITIAL, 0, -1), none = w("QXQ", TT_UNKNOWN),
                  maria = w("MARIA", TT_NAME, 400000, 0), garcia = w("GARCIA", TT_NAME, 0, 500000),
                  lopez = w("LOPEZ", TT_NAME, 0, 300000), jean = w("JEAN", TT_NAME, 80000, 3000),
                  mixed = w("MIXTO", TT_NAME, 100, 500);
    struct Case {
        NamephraseVector phrases;
        int64_t cultures;
        bool gnFirst;
        const char* fields;
    } cases[] = {
        {{john, smith}, ANGLO, true, "G:JOHN | S:SMITH"},
        {{smith, john}, ANGLO, false, "S:SMITH | G:JOHN"},
        // The middle initial (counts 0 and -1) is a given name.
        {{john, a, smith}, ANGLO, true, "G:JOHN A | S:SMITH"},
        // A strongly surname-like middle phrase starts the surname...
        {{john, smith, jones}, ANGLO, true, "G:JOHN | S:SMITH JONES"},
        // ...except LEE. One the name data do not know stays a given name:
        // the written order stands.
        {{john, lee, smith}, ANGLO, true, "G:JOHN LEE | S:SMITH"},
        {{john, none, smith}, ANGLO, true, "G:JOHN QXQ | S:SMITH"},
        {{john, mary, smith}, FRENCH, true, "G:JOHN MARY | S:SMITH"},
        // Hispanic names carry two surnames.
        {{maria, garcia, lopez}, HISPANIC, true, "G:MARIA | S:GARCIA LOPEZ"},
        {{maria, jean, garcia}, HISPANIC, true, "G:MARIA JEAN | S:GARCIA"},
        {{maria, none, lopez}, HISPANIC, true, "G:MARIA | S:QXQ LOPEZ"},
        // Surname first: the given names start at the first inner phrase
        // that is more a given name.
        {{smith, john, mary}, ANGLO, false, "S:SMITH | G:JOHN MARY"},
        {{smith, jones, mary}, ANGLO, false, "S:SMITH JONES | G:MARY"},
        // More non-European cultures than European: the general rule.
        {{john, lee, smith}, ARABIC, true, "G:JOHN | S:LEE SMITH"},
        {{john, lee, smith}, ARABIC | ANGLO | (1 << 12), true, "G:JOHN | S:LEE SMITH"},
        {{john, mary, smith, jones}, ANGLO, true, "G:JOHN MARY | S:SMITH JONES"},
        {{john, a, none, smith}, ANGLO, true, "G:JOHN A | S:QXQ SMITH"},
        {{john, none, smith}, ARABIC, true, "G:JOHN QXQ | S:SMITH"},
        {{smith, jones, mary, john}, ANGLO, false, "S:SMITH JONES | G:MARY JOHN"},
        {{smith, jones, lopez, garcia}, ANGLO, false, "S:SMITH JONES LOPEZ | G:GARCIA"},
        // Hispanic, given names first: a two-word given name when the second
        // word is more a given name.
        {{maria, mixed, mary, lopez}, HISPANIC, true, "G:MARIA MIXTO | S:MARY LOPEZ"},
        {{maria, mixed, mary, lopez}, FRENCH, true, "G:MARIA MIXTO MARY | S:LOPEZ"},
        {{maria, a, mary, lopez}, HISPANIC, true, "G:MARIA A MARY | S:LOPEZ"},
        // Ten times a large count does not wrap around.
        {{maria, w("BIG", TT_NAME, 2000000000, 300000000), lopez}, HISPANIC, true, "G:MARIA | S:BIG LOPEZ"},
        {{john, w("BIG", TT_NAME, 300000000, 2000000000), smith}, ANGLO, true, "G:JOHN BIG | S:SMITH"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields, partition(c.phrases, c.cultures, c.gnFirst)) << texts(c.phrases);
}

TEST_F(FieldPartitionTest, EastAsianRules) {
    NamephrasePtr kim = w("KIM", TT_NAME, 0, 800000), sung = w("SUNG", TT_NAME, 20000, 3000),
                  il = w("IL", TT_NAME, 5000, 0), none = w("QXQ", TT_UNKNOWN), none2 = w("QYQ", TT_UNKNOWN),
                  both = w("BOTH", TT_NAME, 100, 100), a = w("A", TT_INITIAL, 0, -1);
    NamephrasePtr kimIl = phrase({{"KIM", TT_NAME}, {" ", TT_WHITESPACE}, {"IL", TT_NAME}}, 2, 9000, 0);
    struct Case {
        NamephraseVector phrases;
        bool gnFirst;
        const char* fields;
    } cases[] = {
        {{kim, sung}, true, "S:KIM | G:SUNG"},
        {{sung, kim}, false, "G:SUNG | S:KIM"},
        // Without counts the order hint decides.
        {{none, none2}, true, "G:QXQ | S:QYQ"},
        {{none, none2}, false, "S:QXQ | G:QYQ"},
        // One side without counts: the other side decides.
        {{none, kim}, false, "G:QXQ | S:KIM"},
        {{none, il}, true, "S:QXQ | G:IL"},
        {{il, none}, false, "G:IL | S:QXQ"},
        {{a, kim}, false, "G:A | S:KIM"},
        // Both counted, by the products of the counts.
        {{both, kim}, false, "G:BOTH | S:KIM"},
        {{sung, both}, false, "G:SUNG | S:BOTH"},
        // Three single words: the two-word given name on the more
        // given-name-like side.
        {{kim, il, sung}, true, "S:KIM | G:IL SUNG"},
        {{sung, il, kim}, false, "G:SUNG IL | S:KIM"},
        // A merged phrase among them: order by the outer shares, split by
        // the middle one.
        {{kimIl, kim, sung}, true, "G:KIM IL | S:KIM SUNG"},
        {{kim, kimIl, sung}, true, "S:KIM | G:KIM IL SUNG"},
        {{kim, sung, kimIl}, true, "S:KIM | G:SUNG KIM IL"},
        // A share per mille of a large count does not wrap around.
        {{w("HUGE", TT_NAME, 3000000, 1), kim, sung}, true, "G:HUGE KIM | S:SUNG"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fields, partition(c.phrases, KOREAN, c.gnFirst)) << texts(c.phrases);
    // Off for a re-parse: the ordinary two-phrase rule.
    EXPECT_EQ("G:KIM | S:SUNG", partition({kim, sung}, KOREAN, true, true));
    EXPECT_EQ("G:KIM | S:SUNG", partition({kim, sung}, ANGLO | KOREAN, true));
}

TEST_F(FieldPartitionTest, HyphenatedNamesAreSegmentedAgain) {
    NamephrasePtr jeanPierre =
        phrase({{"Jean", TT_NAME}, {"-", TT_HYPHEN}, {"Pierre", TT_NAME}, {" ", TT_WHITESPACE}}, 2, 60000, 8000);
    NamephraseVector phrases{jeanPierre, w("SMITH", TT_NAME, 1000, 900000)};
    std::vector<NameField> fields;
    impl->partitionIntoFields(phrases, fields, ANGLO, true, false);
    EXPECT_EQ("G:JEAN PIERRE | S:SMITH", describe(fields));
    ASSERT_EQ(2u, fields[0].phrases.size());
    EXPECT_TRUE(fields[0].phrases[0]->hyphenated);
    EXPECT_FALSE(fields[0].phrases[1]->hyphenated);
    EXPECT_EQ(80000, fields[0].phrases[0]->gnCount);
    EXPECT_EQ("Jean", fields[0].phrases[0]->tokens[0]->text);
    // The phrase handed in is left as it was.
    EXPECT_EQ(3u, jeanPierre->trimmedTokenCount);
    EXPECT_FALSE(jeanPierre->hyphenated);

    // Placeholders skip the re-segmentation.
    NamephrasePtr nfn = phrase({{"NFN", TT_NAME}}, 0);
    NamephrasePtr jones = phrase({{"SMITH", TT_NAME}, {"-", TT_HYPHEN}, {"JONES", TT_NAME}}, 2, 500, 400000);
    EXPECT_EQ("G:NFN | S:SMITH-JONES", partition({nfn, jones}, ANGLO));
    std::vector<NameField> kept;
    impl->partitionIntoFields({nfn, jones}, kept, ANGLO, true, false);
    EXPECT_EQ(1u, kept[1].phrases.size());
}
