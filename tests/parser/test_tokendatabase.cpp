#include <gtest/gtest.h>

#include "parser/TaqList.h"
#include "parser/TokenDatabase.h"
#include "parser_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::parser;
using namespace parsertest;

namespace {

const int64_t ANGLO = 1 << 1, ARABIC = 1 << 2, HISPANIC = 1 << 4, WESTERN = 0x80192;

class TokenDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useFixtureNameData(); }
};

}  // namespace

TEST_F(TokenDatabaseTest, TypesComeFromTheTableThenTheCustomTokens) {
    TokenDatabase db;
    TokenCountMap custom;
    custom["DR"] = TokenCounts{TT_NAME, 0, 0};
    custom["ACME"] = TokenCounts{TT_QUALIFIER, 0, 0};
    db.setExternalTokenList(custom);
    struct Case {
        const char* text;
        int64_t cultures;
        TokenType before;
        TokenType after;
    } cases[] = {
        {"DR", ANGLO, TT_UNKNOWN, TT_NAME},  // the custom token overrides the built-in title
        {"MR", ANGLO, TT_UNKNOWN, TT_TITLE},
        {"SMITH", ANGLO, TT_UNKNOWN, TT_NAME},  // found nowhere: a name word
        {"SMITH", ANGLO, TT_PUNCTUATION, TT_PUNCTUATION},
        {"Y", HISPANIC, TT_UNKNOWN, TT_PREFIX},
        {"Y", ANGLO, TT_UNKNOWN, TT_INITIAL},
        {"ACME", ARABIC, TT_UNKNOWN, TT_QUALIFIER},  // custom tokens hold for every culture
        {",", ANGLO, TT_PUNCTUATION, TT_COMMA},
        {"", ANGLO, TT_WHITESPACE, TT_WHITESPACE},
    };
    for (const Case& c : cases) {
        TokenType type = c.before;
        db.lookUpTokenType(c.text, c.cultures, type);
        EXPECT_EQ(c.after, type) << c.text;
    }
}

TEST_F(TokenDatabaseTest, CountsFromTheFirstSourceThatHasThem) {
    TokenDatabase db;
    TokenCountMap custom;
    custom["JOHN"] = TokenCounts{TT_TITLE, 0, 0};  // no counts: the next sources are asked
    custom["SMITH"] = TokenCounts{TT_NAME, 0, 7};  // counts: they win over the name data
    custom["A"] = TokenCounts{TT_INITIAL, 0, 0};
    db.setExternalTokenList(custom);
    struct Case {
        const char* text;
        int64_t cultures;
        int gn, sn;
    } cases[] = {
        {"SMITH", ANGLO, 7, 0},    {"JONES", ANGLO, 500, 400000},
        {"JOHN", ANGLO, 300, 100}, {"ABDUL RAHMAN", ARABIC, 5000, 0},  // a phrase of the name data
        {"A", ANGLO, 0, -1},                                           // the built-in initial
        {"Y", HISPANIC, 0, 0},  // the prefix row has no counts, nor has the name data
        {"ONCE", ANGLO, 0, 0},  // a total of 1 counts as nothing
        {"TWICE", ANGLO, 2, 0},    {"NOBODY", ANGLO, 0, 0},
    };
    for (const Case& c : cases) {
        int gn = -9, sn = -9;
        db.lookUpTokenCounts(c.text, c.cultures, gn, sn);
        EXPECT_EQ(c.gn, gn) << c.text;
        EXPECT_EQ(c.sn, sn) << c.text;
    }
}

TEST_F(TokenDatabaseTest, CustomTokensAreReplacedWhole) {
    TokenDatabase db;
    TokenCountMap custom, back;
    custom["ZED"] = TokenCounts{TT_TITLE, 3, 4};
    db.setExternalTokenList(custom);
    db.getExternalTokenList(back);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(TT_TITLE, back["ZED"].type);
    EXPECT_EQ(3, back["ZED"].snCount);
    EXPECT_EQ(4, back["ZED"].gnCount);

    db.setExternalTokenList(TokenCountMap());
    db.getExternalTokenList(back);
    EXPECT_TRUE(back.empty());
    TokenType type = TT_UNKNOWN;
    db.lookUpTokenType("ZED", ANGLO, type);
    EXPECT_EQ(TT_NAME, type);
}

TEST_F(TokenDatabaseTest, EveryDatabaseSharesOneBuiltInTable) {
    TokenDatabase first;
    TokenDatabase second;
    EXPECT_EQ(756u, TAQ_LIST.size());
}

TEST_F(TokenDatabaseTest, ParallelSearchOverTheThreeSources) {
    TokenDatabase db;
    TokenCountMap custom;
    custom["ABDUL RAHMAN"] = TokenCounts{TT_TITLE, 0, 0};
    custom["VAN DER"] = TokenCounts{TT_CONJUNCTION, 0, 0};
    db.setExternalTokenList(custom);

    // The built-in table: VAN, then VAN DER.
    ParserSearchState state(db, WESTERN);
    EXPECT_TRUE(state.prefixIsFound());
    state.addToken("VAN");
    EXPECT_TRUE(state.prefixIsFound());
    EXPECT_TRUE(state.phraseIsFound());
    int step = state.addToken("DER");
    EXPECT_TRUE(state.phraseIsFound());
    EXPECT_EQ(2, state.getPhraseLength());
    // The custom type wins over the built-in prefix.
    EXPECT_EQ(TT_CONJUNCTION, state.getPhraseType(step));
    state.addToken("BERG");
    EXPECT_FALSE(state.prefixIsFound());
    EXPECT_FALSE(state.phraseIsFound());
    EXPECT_EQ(2, state.getPhraseLength());

    // The name data: counts of the phrase, type from the custom tokens.
    state.reset();
    EXPECT_EQ(0, state.getPhraseLength());
    int first = state.addToken("ABDUL");
    step = state.addToken("RAHMAN");
    EXPECT_TRUE(state.phraseIsFound());
    int gn, sn;
    state.getCounts(first, gn, sn);
    EXPECT_EQ(20000, gn);
    state.getCounts(step, gn, sn);
    EXPECT_EQ(5000, gn);
    EXPECT_EQ(0, sn);
    EXPECT_EQ(TT_TITLE, state.getPhraseType(step));

    // Built-in counts come before the name data; a bad step gives nothing.
    state.reset();
    step = state.addToken("A");
    state.getCounts(step, gn, sn);
    EXPECT_EQ(0, gn);
    EXPECT_EQ(-1, sn);
    EXPECT_EQ(TT_INITIAL, state.getPhraseType(step));
    state.getCounts(-1, gn, sn);
    EXPECT_EQ(0, gn + sn);
    EXPECT_EQ(TT_UNKNOWN, state.getPhraseType(-1));
    EXPECT_EQ(TT_UNKNOWN, state.getPhraseType(5));

    // Nothing anywhere.
    state.reset();
    step = state.addToken("QQQ");
    EXPECT_FALSE(state.prefixIsFound());
    EXPECT_EQ(0, state.getPhraseLength());
    state.getCounts(step, gn, sn);
    EXPECT_EQ(0, gn + sn);
}

TEST(TokenDatabaseWithoutNameData, FailsToOpen) {
    // The library reads its variable once per process: check in a fresh one.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setenv("ONOMIX_KDX_IMAGE", "", 1);
            try {
                TokenDatabase db;
            } catch (const Exception& e) {
                std::exit(std::string(e.what()) == "QLMN056E Could not load KDX Library" ? 0 : 2);
            }
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}
