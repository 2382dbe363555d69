/*
 * Tests PhraseList, a table of phrase texts where each row carries a culture bit mask, a token
 * type, a given-name count and a surname count. It also tests PhraseListSearchState, which matches
 * a phrase in that table one token at a time, and the global TAQ_LIST. Among rows with equal text,
 * a lookup returns the earliest added row whose cultures share a bit with the requested mask, and
 * a miss returns end(). Each TaqList test calls initializeTaqList before reading the global list,
 * and a repeated call adds no rows.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "parser/PhraseList.h"
#include "parser/TaqList.h"

using namespace onomix;
using namespace onomix::parser;

namespace {

// Culture bits, used as masks. WESTERN, 0x80192, sets bits 1, 4, 7, 8 and 19, so it covers ANGLO,
// HISPANIC and GERMAN.
const int64_t ANGLO = 1 << 1, ARABIC = 1 << 2, CHINESE = 1 << 3, HISPANIC = 1 << 4, KOREAN = 1 << 5, GERMAN = 1 << 8,
              THAI = 1 << 9, INDONESIAN = 1 << 10, WESTERN = 0x80192;

}  // namespace

TEST(PhraseList, EqualTextsKeepTheirOrderAndCulturesChoose) {
    PhraseList list;
    list.addPhrase("SR", 0x3fffffffffffffffLL, TT_QUALIFIER, 0, 0);
    list.addPhrase("SR", HISPANIC, TT_TITLE, 0, 0);
    list.addPhrase("EN", ARABIC, TT_PREFIX, 1, 2);
    list.addPhrase("EN", INDONESIAN, TT_TITLE, 3, 4);
    ASSERT_EQ(4u, list.size());

    // SR for HISPANIC finds the all-culture qualifier, because that row was added before the
    // Hispanic title.
    EXPECT_EQ(TT_QUALIFIER, list.findPhrase("SR", HISPANIC)->second.type);
    EXPECT_EQ(TT_PREFIX, list.findPhrase("EN", ARABIC | INDONESIAN)->second.type);
    EXPECT_EQ(TT_TITLE, list.findPhrase("EN", INDONESIAN)->second.type);
    // A lookup needs the exact text and an overlapping culture: ANGLO shares no bit with either EN
    // row, and "E" is only a prefix of EN.
    EXPECT_EQ(list.end(), list.findPhrase("EN", ANGLO));
    EXPECT_EQ(list.end(), list.findPhrase("E", ARABIC));

    TokenType type = TT_UNKNOWN;
    list.lookUpTokenType("EN", ANGLO, type);
    EXPECT_EQ(TT_UNKNOWN, type);  // left as it was
    list.lookUpTokenType("EN", INDONESIAN, type);
    EXPECT_EQ(TT_TITLE, type);

    // On a miss, lookUpTokenCounts sets both counts to zero, unlike lookUpTokenType, which leaves
    // its output untouched.
    int gn = -7, sn = -7;
    list.lookUpTokenCounts("EN", INDONESIAN, gn, sn);  // given-name count first
    EXPECT_EQ(3, gn);
    EXPECT_EQ(4, sn);
    list.lookUpTokenCounts("XX", INDONESIAN, gn, sn);
    EXPECT_EQ(0, gn);
    EXPECT_EQ(0, sn);
}

TEST(PhraseList, CustomTokenMapsCopyTheirKeys) {
    PhraseList* list;
    {
        TokenCountMap tokens;
        // In TokenCounts the surname count comes before the given-name count, so {TT_PREFIX, 5, 6}
        // reads back as gnCount 6 and snCount 5. Rows built from a map get the all-culture mask.
        tokens["VAN DER"] = TokenCounts{TT_PREFIX, 5, 6};
        tokens["DR"] = TokenCounts{TT_NAME, 0, 9};
        list = new PhraseList(tokens);
    }
    // The map is gone; the list holds the texts in its own buffer.
    PhraseList::Entry e = list->findPhrase("VAN DER", KOREAN);
    ASSERT_NE(list->end(), e);
    EXPECT_EQ(0x3fffffffffffffffLL, e->second.cultures);
    EXPECT_EQ(6, e->second.gnCount);
    EXPECT_EQ(5, e->second.snCount);

    TokenCountMap back;
    back["stale"] = TokenCounts{TT_TITLE, 1, 1};
    // Copying replaces the map's contents, so the stale key is gone and only the list's 2 texts
    // remain. An empty list leaves the map empty.
    list->copyIntoTokenCountMap(back);
    ASSERT_EQ(2u, back.size());
    EXPECT_EQ(TT_NAME, back["DR"].type);
    EXPECT_EQ(9, back["DR"].gnCount);
    delete list;

    PhraseList empty{TokenCountMap()};
    EXPECT_EQ(0u, empty.size());
    empty.copyIntoTokenCountMap(back);
    EXPECT_TRUE(back.empty());

    // Of equal texts the one added last ends in the map.
    PhraseList twice;
    // Both rows write the key "Y" in turn, so the later prefix row overwrites the initial.
    twice.addPhrase("Y", 1, TT_INITIAL, 0, -1);
    twice.addPhrase("Y", 2, TT_PREFIX, 0, 0);
    twice.copyIntoTokenCountMap(back);
    EXPECT_EQ(TT_PREFIX, back["Y"].type);
}

TEST(PhraseListSearchState, MatchesPhrasesTokenByToken) {
    PhraseList list;
    // Cultures decide which rows count as phrases: VAN and VAN DER are Western, VAN DE is Korean
    // and KIM JONG is Anglo.
    list.addPhrase("KIM", KOREAN, TT_NAME, 0, 0);
    list.addPhrase("KIM JONG", ANGLO, TT_TITLE, 0, 0);
    list.addPhrase("VAN", WESTERN, TT_PREFIX, 0, 0);
    list.addPhrase("VAN DE", KOREAN, TT_PREFIX, 0, 0);
    list.addPhrase("VAN DER", WESTERN, TT_PREFIX, 7, 8);
    list.addPhrase("VANDER", WESTERN, TT_PREFIX, 0, 0);

    struct Step {
        const char* token;
        bool prefix;
        bool phrase;
    };
    struct Case {
        int64_t cultures;
        std::vector<Step> steps;
        const char* last;  // text of the last result, or null for the end
    } cases[] = {
        {ANGLO, {{"VAN", true, true}, {"DER", true, true}}, "VAN DER"},
        // VAN DE is Korean: not found for Anglo, but VAN DER lies beyond it.
        {ANGLO, {{"VAN", true, true}, {"DE", true, false}}, nullptr},
        {KOREAN, {{"VAN", true, false}, {"DE", true, true}}, "VAN DE"},
        {ANGLO, {{"VAN", true, true}, {"DER", true, true}, {"BERG", false, false}}, nullptr},
        // A byte prefix is enough: VA begins VAN and VANDER.
        {ANGLO, {{"VA", true, false}}, nullptr},
        // Only a Korean KIM: the position moves to the next greater text,
        // whose cultures do not matter for the prefix test.
        {CHINESE, {{"KIM", true, false}, {"JONG", false, false}}, nullptr},
        {ANGLO, {{"KIM", true, false}, {"JONG", true, true}}, "KIM JONG"},
        {ANGLO, {{"ZZZ", false, false}}, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh state has matched nothing yet: it reports a prefix found but no phrase. addToken
        // extends the phrase with a blank and returns the matching row or end().
        PhraseListSearchState state(list, c.cultures);
        EXPECT_TRUE(state.prefixIsFound());
        EXPECT_FALSE(state.phraseIsFound());
        PhraseList::Entry result = list.end();
        std::string trail;
        for (const Step& s : c.steps) {
            result = state.addToken(s.token);
            trail += std::string(" ") + s.token;
            EXPECT_EQ(s.prefix, state.prefixIsFound()) << trail;
            EXPECT_EQ(s.phrase, state.phraseIsFound()) << trail;
        }
        if (c.last) {
            ASSERT_NE(list.end(), result) << trail;
            EXPECT_STREQ(c.last, result->first.text);
        } else {
            EXPECT_EQ(list.end(), result) << trail;
        }
        // reset empties the phrase and brings back the fresh state's flags, so one state object
        // can be reused.
        state.reset();
        EXPECT_EQ("", state.phrase());
        EXPECT_TRUE(state.prefixIsFound());
    }

    PhraseListSearchState state(list, ANGLO);
    state.addToken("VAN");
    PhraseList::Entry e = state.addToken("DER");
    int gn, sn;
    // getCounts writes the given-name count and then the surname count of VAN DER (7 and 8). For
    // end() it yields type TT_UNKNOWN and zero counts.
    state.getCounts(e, gn, sn);
    EXPECT_EQ(7, gn);
    EXPECT_EQ(8, sn);
    EXPECT_EQ(TT_PREFIX, state.getPhraseType(e));
    EXPECT_EQ(TT_UNKNOWN, state.getPhraseType(list.end()));
    state.getCounts(list.end(), gn, sn);
    EXPECT_EQ(0, gn + sn);
}

TEST(TaqList, HoldsEveryRowOnce) {
    // The second call must not add rows again: 496+160+37+32+26+3+1+1 = 756 rows in all, which is
    // the per-type tally below.
    initializeTaqList();
    initializeTaqList();  // a second database adds nothing
    ASSERT_EQ(756u, TAQ_LIST.size());

    std::map<TokenType, int> byType;
    // Each text is upper-case letters and digits in single-blank-separated words, or one of "&",
    // "," and "-".
    const std::regex shape("[A-Z0-9]+( [A-Z0-9]+)*|&|,|-");
    for (const auto& e : TAQ_LIST) {
        ++byType[e.second.type];
        EXPECT_TRUE(std::regex_match(e.first.text, shape)) << e.first.text;
        EXPECT_EQ(0, e.second.gnCount) << e.first.text;
        // Only initials carry a surname count of -1; every other row's counts are zero.
        EXPECT_EQ(e.second.type == TT_INITIAL ? -1 : 0, e.second.snCount) << e.first.text;
    }
    std::map<TokenType, int> expected = {{TT_TITLE, 496},  {TT_PREFIX, 160},    {TT_SUFFIX, 37}, {TT_QUALIFIER, 32},
                                         {TT_INITIAL, 26}, {TT_CONJUNCTION, 3}, {TT_COMMA, 1},   {TT_HYPHEN, 1}};
    EXPECT_EQ(expected, byType);
}

TEST(TaqList, RepeatedTextsAreAddedInTheirFixedOrder) {
    initializeTaqList();
    struct Row {
        TokenType type;
        int64_t cultures;
    };
    // Every text that stands in more than one row, its rows in order.
    std::map<std::string, std::vector<Row>> expected = {
        {"Y", {{TT_INITIAL, 0x3fffffffffffffefLL}, {TT_PREFIX, WESTERN}}},
        {"DEN", {{TT_PREFIX, WESTERN}, {TT_SUFFIX, 0x53004}}},
        {"SR", {{TT_QUALIFIER, 0x3fffffffffffffffLL}, {TT_TITLE, HISPANIC}}},
        {"EN", {{TT_PREFIX, 0x53004}, {TT_TITLE, INDONESIAN}}},
        {"KOLONEL", {{TT_TITLE, WESTERN}, {TT_TITLE, INDONESIAN}}},
        {"YA", {{TT_TITLE, THAI}, {TT_TITLE, INDONESIAN}}},
        {"DIPL ING", {{TT_TITLE, WESTERN}, {TT_TITLE, WESTERN}}},
    };
    std::map<std::string, std::vector<Row>> found;
    std::map<std::string, int> seen;
    for (const auto& e : TAQ_LIST) ++seen[e.first.text];
    for (const auto& e : TAQ_LIST)
        if (seen[e.first.text] > 1) found[e.first.text].push_back(Row{e.second.type, e.second.cultures});
    ASSERT_EQ(expected.size(), found.size());
    for (const auto& x : expected) {
        const auto& rows = found[x.first];
        ASSERT_EQ(x.second.size(), rows.size()) << x.first;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(x.second[i].type, rows[i].type) << x.first << " row " << i;
            EXPECT_EQ(x.second[i].cultures, rows[i].cultures) << x.first << " row " << i;
        }
    }
}

TEST(TaqList, LookupsByCulture) {
    initializeTaqList();
    struct Case {
        const char* text;
        int64_t cultures;
        TokenType type;  // TT_UNKNOWN: not found
        int gn, sn;
    } cases[] = {
        {"SR", HISPANIC, TT_QUALIFIER, 0, 0},
        {"Y", HISPANIC, TT_PREFIX, 0, 0},
        {"Y", HISPANIC | ANGLO, TT_INITIAL, 0, -1},
        {"Y", KOREAN, TT_INITIAL, 0, -1},
        {"Q", HISPANIC, TT_INITIAL, 0, -1},
        {"MR", KOREAN, TT_TITLE, 0, 0},
        {"HERR", GERMAN, TT_TITLE, 0, 0},
        {"HERR", ANGLO, TT_UNKNOWN, 0, 0},
        {"SENOR", HISPANIC, TT_TITLE, 0, 0},
        {"SENOR", ANGLO, TT_UNKNOWN, 0, 0},
        {"KHUN YING", KOREAN, TT_TITLE, 0, 0},
        {"KHUN YING", THAI, TT_UNKNOWN, 0, 0},
        {"VAN DER", 1, TT_PREFIX, 0, 0},  // Western and Ambiguous
        {"V D", ANGLO, TT_PREFIX, 0, 0},
        {"IN DI", GERMAN, TT_PREFIX, 0, 0},
        {"PH D", KOREAN, TT_QUALIFIER, 0, 0},
        {"M D", CHINESE, TT_QUALIFIER, 0, 0},
        {"&", CHINESE, TT_CONJUNCTION, 0, 0},
        {"AND", ARABIC, TT_CONJUNCTION, 0, 0},
        {"OR", 1, TT_CONJUNCTION, 0, 0},
        {"ABD AL", ARABIC, TT_PREFIX, 0, 0},
        {"BIN AL", 1 << 18, TT_PREFIX, 0, 0},
        {"AL DIN", 1 << 12, TT_SUFFIX, 0, 0},
        {"ULLAH", ARABIC, TT_SUFFIX, 0, 0},
        {"EL", ANGLO, TT_PREFIX, 0, 0},
        {"EL", ARABIC, TT_PREFIX, 0, 0},
        {"DEN", ANGLO, TT_PREFIX, 0, 0},
        {"DEN", ARABIC, TT_SUFFIX, 0, 0},
        {"EN", ARABIC | INDONESIAN, TT_PREFIX, 0, 0},
        {"EN", INDONESIAN, TT_TITLE, 0, 0},
        {"YA", THAI | INDONESIAN, TT_TITLE, 0, 0},
        {",", 1, TT_COMMA, 0, 0},
        {"-", 1 << 20, TT_HYPHEN, 0, 0},
        {"SMITH", ANGLO, TT_UNKNOWN, 0, 0},
    };
    for (const Case& c : cases) {
        PhraseList::Entry e = TAQ_LIST.findPhrase(c.text, c.cultures);
        if (c.type == TT_UNKNOWN) {
            EXPECT_EQ(TAQ_LIST.end(), e) << c.text;
            continue;
        }
        ASSERT_NE(TAQ_LIST.end(), e) << c.text;
        EXPECT_EQ(c.type, e->second.type) << c.text << " " << c.cultures;
        EXPECT_EQ(c.gn, e->second.gnCount) << c.text;
        EXPECT_EQ(c.sn, e->second.snCount) << c.text;
    }
    // "YA" for the Indonesian culture alone takes the Indonesian row.
    EXPECT_EQ(INDONESIAN, TAQ_LIST.findPhrase("YA", INDONESIAN)->second.cultures);

    // The search state works against the global list just as it does against a local one: VAN
    // alone is already a Western phrase, and VAN DER extends it.
    PhraseListSearchState state(TAQ_LIST, WESTERN);
    state.addToken("VAN");
    EXPECT_TRUE(state.prefixIsFound());
    EXPECT_TRUE(state.phraseIsFound());
    PhraseList::Entry e = state.addToken("DER");
    ASSERT_NE(TAQ_LIST.end(), e);
    EXPECT_STREQ("VAN DER", e->first.text);
}
