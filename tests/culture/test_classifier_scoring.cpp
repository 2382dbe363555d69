// Scoring one token against a hand-written model: gram ids, dictionary
// walks, the fixed corrections, pair sums and their normalisation.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "culture/ClassifierScratch.h"
#include "culture/test_classifier_fixture.h"
#include "runtime/pxexcept.h"

using namespace onomix::classifier::data;
using classifier_fixture::FixtureModel;

namespace {

const int ANGLO = 0, HISPANIC = 1, ARABIC = 2, CHINESE = 3, GERMAN = 5, JAPANESE = 10, INDIAN = 11, PAKISTANI = 12,
          AFGHANI = 16;

// Scores one whole token and returns its record.
const TokenRecord& score(Scratch& s, const std::string& token, int field) {
    s.processToken(token.c_str(), 0, int(token.size()), field);
    return s.tokenRecords.back();
}

std::vector<int> flagged(const std::uint8_t (&flags)[CULTURE_ROWS]) {
    std::vector<int> rows;
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        if (flags[r]) rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(ClassifierScoring, GramListOfSmith) {
    FixtureModel m;
    Scratch s(m.view);
    score(s, "SMITH", 2);
    // SM, SMI, MIT, ITH, TH, H worked out letter by letter.
    EXPECT_EQ(s.grams, (std::vector<std::int32_t>{506, 13190, 9041, 6611, 18779, 18961}));
    EXPECT_EQ(s.length, 5);
    EXPECT_EQ(s.pairs, 10);
    EXPECT_EQ(s.text, "SMITH");
}

TEST(ClassifierScoring, MinimumTotalsComeFromTheCultureRows) {
    FixtureModel m;
    Scratch s(m.view);
    EXPECT_EQ(s.minSurnameTotal, 7379u);
    EXPECT_EQ(s.minGivenTotal, 6928u);
}

TEST(ClassifierScoring, DictionaryFlagsByField) {
    struct Case {
        const char* token;
        int field;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"SMITH", 2, {ANGLO}},  // SM, ITH
        {"SMITH", 1, {ANGLO}},
        {"GARCIA", 2, {HISPANIC}},  // GA, RCI, last letter A
        {"GARCIA", 1, {}},          // a surname only
        {"GARCIA", 3, {HISPANIC}},  // whole name: either field
        {"GARCIA", 0, {HISPANIC}},
        {"JOHN", 1, {ANGLO}},  // JO, end bigram HN
        {"JOHN", 2, {}},
        {"LI", 2, {CHINESE}},                      // two letters: the first node's value
        {"ALI", 1, {ARABIC, PAKISTANI, AFGHANI}},  // a set of three codes in VF
        {"SIEW", 2, {CHINESE}},                    // a set of two codes
        {"SIEW", 1, {}},                           // its Anglo given name is taken away
        {"SHULTZ", 2, {GERMAN}},                   // absent, given German by name
        {"SHULTZ", 1, {GERMAN}},
        {"CHEMA", 1, {HISPANIC}},  // absent, a Hispanic given name by name
        {"CHEMA", 2, {}},
        // Unknown: a prefix, a longer word, a missing key, a leaf with no children.
        {"SM", 2, {}},
        {"GARCI", 2, {}},
        {"GARCIAS", 2, {}},
        {"SMYTH", 2, {}},
        {"SMITHE", 2, {}},
        {"JOHNS", 1, {}},
        {"ZZ", 2, {}},
    };
    FixtureModel m;
    for (const Case& c : cases) {
        Scratch s(m.view);
        const TokenRecord& r = score(s, c.token, c.field);
        EXPECT_EQ(flagged(r.lookup), c.rows) << c.token << " field " << c.field;
    }
}

TEST(ClassifierScoring, SharedPairListAddsItsShareToEachCulture) {
    FixtureModel m;
    Scratch s(m.view);
    score(s, "SMITH", 2);
    // Only (SM, ITH) is in the model: Anglo surname 4, Anglo given 1, Indian both 1.
    const double angloSurname = 4.0 * (4 + 369) / (2.0 * 369 * 5);   // about 0.4043
    const double indianSurname = 1.0 * (1 + 351) / (2.0 * 351 * 5);  // about 0.1003
    const double angloGiven = 1.0 * (1 + 249) / (2.0 * 249 * 2);     // about 0.2510
    const double indianGiven = 1.0 * (1 + 354) / (2.0 * 354 * 2);    // about 0.2507
    EXPECT_NEAR(angloSurname, 0.4043, 1e-4);
    EXPECT_NEAR(angloGiven, 0.2510, 1e-4);
    EXPECT_DOUBLE_EQ(s.surnameScore[ANGLO], 7379.0 * angloSurname / 166027 / 10);
    EXPECT_DOUBLE_EQ(s.surnameScore[INDIAN], 7379.0 * indianSurname / 155916 / 10);
    EXPECT_DOUBLE_EQ(s.givenScore[ANGLO], 6928.0 * angloGiven / 137443 / 10);
    EXPECT_DOUBLE_EQ(s.givenScore[INDIAN], 6928.0 * indianGiven / 232445 / 10);
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        if (r == ANGLO || r == INDIAN) continue;
        EXPECT_EQ(s.surnameScore[r], 0.0) << r;
        EXPECT_EQ(s.givenScore[r], 0.0) << r;
    }

    // The record takes the scores of its field; a whole-name token the larger.
    EXPECT_DOUBLE_EQ(s.tokenRecords[0].score[INDIAN], s.surnameScore[INDIAN]);
    const TokenRecord& given = score(s, "SMITH", 1);
    EXPECT_DOUBLE_EQ(given.score[INDIAN], s.givenScore[INDIAN]);
    const TokenRecord& whole = score(s, "SMITH", 3);
    EXPECT_DOUBLE_EQ(whole.score[INDIAN], std::max(s.surnameScore[INDIAN], s.givenScore[INDIAN]));
    EXPECT_DOUBLE_EQ(whole.score[ANGLO], std::max(s.surnameScore[ANGLO], s.givenScore[ANGLO]));
    EXPECT_EQ(s.tokenRecords.size(), 3u);
}

TEST(ClassifierScoring, TokenWithoutPairsKeepsItsDictionaryFlags) {
    FixtureModel m;
    Scratch s(m.view);
    const TokenRecord& r = score(s, "JOHN", 1);
    EXPECT_EQ(flagged(r.lookup), std::vector<int>{ANGLO});
    for (int row = 0; row < CULTURE_ROWS; ++row) EXPECT_EQ(r.score[row], 0.0);
    EXPECT_EQ(r.field, 1);
    EXPECT_EQ(r.begin, 0);
    EXPECT_EQ(r.end, 4);
}

TEST(ClassifierScoring, RecordOffsetsAreThoseGiven) {
    FixtureModel m;
    Scratch s(m.view);
    const char text[] = "XX SMITH YY";
    s.processToken(text, 3, 8, 2);
    EXPECT_EQ(s.text, "SMITH");
    EXPECT_EQ(s.tokenRecords[0].begin, 3);
    EXPECT_EQ(s.tokenRecords[0].end, 8);
    EXPECT_EQ(flagged(s.tokenRecords[0].lookup), std::vector<int>{ANGLO});
    // The pipelines' flags start cleared.
    for (int r = 0; r < CULTURE_ROWS; ++r) EXPECT_EQ(s.tokenRecords[0].marked[r], 0);
    for (int g = 0; g < GROUP_ROWS; ++g) EXPECT_EQ(s.tokenRecords[0].groupConfidence[g], 0.0);
}

TEST(ClassifierScoring, LargeCountsAreMultipliedIn64Bits) {
    // German surname count 70,000 with a culture maximum of 100,000: both
    // E (E + max) and 2 max D exceed 32 bits.
    FixtureModel m;
    m.ci[GERMAN].surnameMax = 100000;
    m.bind();
    Scratch s(m.view);
    score(s, "QUO", 2);
    const double pair = 70000.0 * 170000.0 / (2.0 * 100000.0 * 70000.0);  // 0.85
    EXPECT_DOUBLE_EQ(s.surnameScore[GERMAN], 7379.0 * pair / 134119 / 3);
    EXPECT_GT(s.surnameScore[GERMAN], 0.0);
}

TEST(ClassifierScoring, CultureWithoutTotalScoresZero) {
    FixtureModel m;
    m.ci[GERMAN].surnameTotal = 0;
    m.bind();
    Scratch s(m.view);
    EXPECT_EQ(s.minSurnameTotal, 0u);
    score(s, "QUO", 2);
    EXPECT_EQ(s.surnameScore[GERMAN], 0.0);  // not 0/0
    for (int r = 0; r < CULTURE_ROWS; ++r) EXPECT_FALSE(std::isnan(s.surnameScore[r])) << r;
}

TEST(ClassifierScoring, MalformedCountListRaisesAndKeepsTheRecord) {
    FixtureModel m;
    Scratch s(m.view);
    const char text[] = "AB XAV";
    try {
        s.processToken(text, 3, 6, 1);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        EXPECT_STREQ(e.what(), "QLMC001E ( 0 <= part ) && ( Data::PL > part )");
        EXPECT_EQ(e.level(), 0);
        EXPECT_EQ(e.module(), 'C');
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.detail(), -1);
    }
    ASSERT_EQ(s.tokenRecords.size(), 1u);
    EXPECT_EQ(s.tokenRecords[0].begin, 3);
    EXPECT_EQ(s.tokenRecords[0].end, 6);
    EXPECT_EQ(s.tokenRecords[0].field, 1);
    // (XAV, AV) came first and stays summed: Japanese given 3 of 3.
    EXPECT_DOUBLE_EQ(s.givenScore[JAPANESE], 3.0 * (3 + 212) / (2.0 * 212 * 3));
}

TEST(ClassifierScoring, OnlyTheFirst64LettersAreScored) {
    FixtureModel m;
    std::string word = "SMITH";
    while (word.size() < 10000) word += char('A' + word.size() % 26);
    Scratch longer(m.view), prefix(m.view);
    const TokenRecord& all = score(longer, word, 2);
    const TokenRecord& first = score(prefix, word.substr(0, 64), 2);
    EXPECT_EQ(longer.length, 64);
    EXPECT_EQ(longer.pairs, 64 * 63 / 2);
    EXPECT_EQ(all.begin, 0);
    EXPECT_EQ(all.end, 10000);  // the record spans the whole token
    EXPECT_GT(all.score[ANGLO], 0.0);
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        EXPECT_EQ(all.score[r], first.score[r]) << r;
        EXPECT_EQ(all.lookup[r], first.lookup[r]) << r;
    }
}
