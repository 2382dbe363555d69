// The score explanation: its JSON layout, its number format and its
// flattened text.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/ScoreLog.h"

using namespace onomix::questor;

namespace {

// The flattening steps taken literally: each searches from the start again
// after every change.
std::string naiveFlatten(std::string s) {
    // The steps run in this order, each to exhaustion, and each rescans from the beginning after
    // every replacement, so text that an earlier replacement brings together can match again. The
    // five-blank removal is listed twice, before and after the colon rewrite, and flatten must
    // give the same result as this sequence.
    const std::pair<const char*, const char*> steps[] = {{",\n", ""},   {"}\n", ""},     {"{\n", ""},
                                                         {"     ", ""}, {"  :  ", ": "}, {"     ", ""}};
    for (const auto& step : steps) {
        const std::string pattern = step.first;
        for (;;) {
            size_t pos = s.find(pattern);
            if (pos == std::string::npos) break;
            s.replace(pos, pattern.size(), step.second);
        }
    }
    // Only after all rewrites do quotes, commas and braces become single blanks rather than
    // vanish, which is why flattened lines show gaps such as "  :  ACME CO".
    for (char& c : s)
        if (c == '"' || c == ',' || c == '{' || c == '}') c = ' ';
    return s;
}

// A fresh ScoreLog starts disabled and ignores log and append, so tests that expect entries start
// from this helper.
ScoreLog enabledLog() {
    ScoreLog log;
    log.enable();
    return log;
}

}  // namespace

// A log that never took an entry renders as the JSON null in both forms, and clear on such a log
// keeps it null. ClearAfterLoggingLeavesAnEmptyArray shows the contrast: there, clear leaves "[]".
TEST(ScoreLog, NothingLoggedRendersNull) {
    ScoreLog log;
    EXPECT_FALSE(log.enabled());
    EXPECT_TRUE(log.isNull());
    EXPECT_EQ(log.json(), "null\n");
    EXPECT_EQ(log.logString(), "null\n");
    log.clear();
    EXPECT_EQ(log.json(), "null\n");
}

TEST(ScoreLog, DisabledLogTakesNothing) {
    ScoreLog log;
    // Both log and append are ignored while the log is disabled, so it stays null.
    log.log(WhyScoreOrgId, {WhyScore, 0.5});
    log.append(ScoreLog::Entry(WhyBlankNamesId));
    EXPECT_EQ(log.json(), "null\n");
    log.enable();
    log.log(WhyScoreOrgId, {WhyScore, 0.5});
    // Disabling keeps what was already logged and drops only later calls, so the single entry
    // still holds 0.5.
    log.disable();
    log.log(WhyScoreOrgId, {WhyScore, 0.25});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].values().at(WhyScore).doubleValue(), 0.5);
}

TEST(ScoreLog, OrgScoreExampleRendersByteForByte) {
    ScoreLog log = enabledLog();
    log.log(WhyScoreOrgId, {WhyScore, 0.5});
    // Each nesting level indents by three blanks, names and values are separated by " : ", and
    // each event is an object with exactly one member.
    EXPECT_EQ(log.json(), "[\n"
                          "   {\n"
                          "      \"org_score\" : {\n"
                          "         \"score\" : 0.50\n"
                          "      }\n"
                          "   }\n"
                          "]\n");
    // Closing example: "      }\n   }\n]\n" loses both "}\n", leaving nine blanks before "]". The
    // five-blank removal cuts this to four, giving "    ]". The opening braces vanish the same
    // way, so the event name and its values share one line.
    EXPECT_EQ(log.logString(), "[\n"
                               "     org_score  : score  : 0.50\n"
                               "    ]\n");
}

// Events appear in the order they were logged, while the members of an event are sorted by name,
// so data comes before query even though query was passed first.
TEST(ScoreLog, EventsKeepTheirOrderAndValuesAreSortedByName) {
    ScoreLog log = enabledLog();
    log.log(WhyComparingOrgNamesId, {WhyQuery, "ACME"}, {WhyData, "ACME CO"});
    log.log(WhyScoreOrgId, {WhyScore, 0.97});
    EXPECT_EQ(log.json(), "[\n"
                          "   {\n"
                          "      \"comparing_organization_names\" : {\n"
                          "         \"data\" : \"ACME CO\",\n"
                          "         \"query\" : \"ACME\"\n"
                          "      }\n"
                          "   },\n"
                          "   {\n"
                          "      \"org_score\" : {\n"
                          "         \"score\" : 0.970\n"
                          "      }\n"
                          "   }\n"
                          "]\n");
    // All values of one event on one line; the next event's line starts with
    // the blanks left of the closing braces before it.
    EXPECT_EQ(log.logString(), "[\n"
                               "     comparing_organization_names  : data  :  ACME CO      query  :  ACME \n"
                               "          org_score  : score  : 0.970\n"
                               "    ]\n");
}

// Covers doubles, ints (negatives included), strings, bools and an entry with no values. Ints
// print without decimals, and an empty entry renders "{}" on its key's line.
TEST(ScoreLog, EveryShapeOfValueRenders) {
    ScoreLog log = enabledLog();
    log.log(WhyScoresId, {WhyScoreSn, 0.9}, {WhyWeightSn, 0.5}, {WhyScoreGn, 0.8}, {WhyWeightGn, 0.5},
            {WhyScoreNm, 0.85});
    log.log(WhyCulturesId, {WhyQuerySnCulture, 1}, {WhyDataSnCulture, 4}, {WhyQueryGnCulture, -1},
            {WhyDataGnCulture, 60});
    log.log(WhyMissingTaqId, {WhyField, 2}, {WhyText, "JR"}, {WhyFactor, 0.99}, {WhyScore, 1.0});
    // Plain string literals can name values as well as the Why constants can.
    log.log(WhyBestScoreId, {"x", 3}, {"y", 0});
    log.append(ScoreLog::Entry(WhyBitmapKeysId).set(WhyMatch, false));
    log.append(ScoreLog::Entry(WhyBlankNamesId));
    EXPECT_EQ(log.json(), "[\n"
                          "   {\n"
                          "      \"scores\" : {\n"
                          "         \"gn_score\" : 0.80,\n"
                          "         \"gn_weight\" : 0.50,\n"
                          "         \"name_score\" : 0.850,\n"
                          "         \"sn_score\" : 0.90,\n"
                          "         \"sn_weight\" : 0.50\n"
                          "      }\n"
                          "   },\n"
                          "   {\n"
                          "      \"cultures\" : {\n"
                          "         \"data_gn_culture\" : 60,\n"
                          "         \"data_sn_culture\" : 4,\n"
                          "         \"query_gn_culture\" : -1,\n"
                          "         \"query_sn_culture\" : 1\n"
                          "      }\n"
                          "   },\n"
                          "   {\n"
                          "      \"applying_missing_taq_factor\" : {\n"
                          "         \"factor\" : 0.990,\n"
                          "         \"field\" : 2,\n"
                          "         \"score\" : 1.0,\n"
                          "         \"text\" : \"JR\"\n"
                          "      }\n"
                          "   },\n"
                          "   {\n"
                          "      \"applying_best_score_algorithm\" : {\n"
                          "         \"x\" : 3,\n"
                          "         \"y\" : 0\n"
                          "      }\n"
                          "   },\n"
                          "   {\n"
                          "      \"bitmap_keys\" : {\n"
                          "         \"match\" : false\n"
                          "      }\n"
                          "   },\n"
                          "   {\n"
                          "      \"blank_names\" : {}\n"
                          "   }\n"
                          "]\n");
}

// Setting a name again replaces its value instead of adding a second member, both among log's
// arguments and in chained set calls.
TEST(ScoreLog, ANameSetTwiceKeepsItsLastValue) {
    ScoreLog log = enabledLog();
    log.log(WhyVariantId, {WhyScore, 0.5}, {WhyScore, 0.75});
    log.append(ScoreLog::Entry(WhyBitmapKeysId).set(WhyMatch, true).set(WhyMatch, false));
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].values().size(), 1u);
    EXPECT_EQ(log.entries()[0].values().at(WhyScore).doubleValue(), 0.75);
    EXPECT_FALSE(log.entries()[1].values().at(WhyMatch).boolValue());
}

// Names are compared as unsigned bytes: "Z" (0x5A) precedes "z" (0x7A), which precedes a name
// starting with byte 0xC3. A signed char comparison would put 0xC3 first.
TEST(ScoreLog, MembersAreOrderedByUnsignedBytes) {
    ScoreLog log = enabledLog();
    log.append(ScoreLog::Entry(WhyVariantId).set("\xC3\xA9", 1).set("z", 2).set("Z", 3));
    const std::string json = log.json();
    size_t upper = json.find("\"Z\""), lower = json.find("\"z\""), accented = json.find("\"\xC3\xA9\"");
    ASSERT_NE(accented, std::string::npos);
    EXPECT_LT(upper, lower);
    EXPECT_LT(lower, accented);
}

// Clearing a log that has taken entries leaves an empty but non-null array. The log stays enabled,
// so logging afterwards is recorded again.
TEST(ScoreLog, ClearAfterLoggingLeavesAnEmptyArray) {
    ScoreLog log = enabledLog();
    log.log(WhyScoreOrgId, {WhyScore, 0.5});
    log.clear();
    EXPECT_FALSE(log.isNull());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.json(), "[]\n");
    EXPECT_EQ(log.logString(), "[]\n");
    log.log(WhyScoreOrgId, {WhyScore, 1.0});
    EXPECT_EQ(log.entries().size(), 1u);
}

// Values are rounded to at most 12 decimals, and then one more digit is kept after the last
// non-zero decimal while room remains. For example, 0.97 becomes "0.970" and 0.5 becomes "0.50".
// 1e-13 and 0.9999999999999 round to whole numbers, which print with ".0". One third already fills
// all 12 decimals, so it gets no extra digit.
TEST(ScoreLog, DoublesKeepOneCharacterAfterTheLastNonZeroDigit) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.97, "0.970"},
        {1.0, "1.0"},
        {0.5, "0.50"},
        {0.25, "0.250"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {-0.5, "-0.50"},
        {0.1, "0.10"},
        {100.0, "100.0"},
        {1e20, "100000000000000000000.0"},
        {2.5e-7, "0.000000250"},
        {1e-13, "0.0"},
        {0.123456789012, "0.123456789012"},
        {1.0 / 3.0, "0.333333333333"},
        {0.9999999999999, "1.0"},
        {0.4899, "0.48990"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScoreLog::formatDouble(c.value), c.text) << c.value;
    // The largest double prints in fixed form with 309 integer digits plus ".0", 311 characters in
    // all, with no exponent and no truncation.
    EXPECT_EQ(ScoreLog::formatDouble(std::numeric_limits<double>::max()).size(), 309u + 2u);
}

TEST(ScoreLog, NonFiniteDoublesStayJson) {
    // NaN becomes the JSON null, and the infinities become the number tokens "1e+9999" and
    // "-1e+9999", so the output stays valid JSON.
    EXPECT_EQ(ScoreLog::formatDouble(std::nan("")), "null");
    EXPECT_EQ(ScoreLog::formatDouble(std::numeric_limits<double>::infinity()), "1e+9999");
    EXPECT_EQ(ScoreLog::formatDouble(-std::numeric_limits<double>::infinity()), "-1e+9999");
}

TEST(ScoreLog, NumbersIgnoreTheProcessLocale) {
    // Skipped where neither name of the German locale exists. The snprintf check proves the
    // decimal comma is in force before formatDouble and json are shown to keep the dot. The locale
    // is reset to "C" at the end so later tests run under it.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale on this machine";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    ASSERT_STREQ(buf, "0,5");  // the locale is in force
    EXPECT_EQ(ScoreLog::formatDouble(0.97), "0.970");
    ScoreLog log = enabledLog();
    log.log(WhyScoreOrgId, {WhyScore, 0.5});
    EXPECT_NE(log.json().find("\"score\" : 0.50\n"), std::string::npos);
    std::setlocale(LC_ALL, "C");
}

TEST(ScoreLog, TextsAreQuotedWithJsonEscapes) {
    EXPECT_EQ(ScoreLog::quote("O\"NEIL"), "\"O\\\"NEIL\"");
    EXPECT_EQ(ScoreLog::quote("A\\B"), "\"A\\\\B\"");
    EXPECT_EQ(ScoreLog::quote("\n\t\r\b\f"), "\"\\n\\t\\r\\b\\f\"");
    EXPECT_EQ(ScoreLog::quote("\x01\x1f"), "\"\\u0001\\u001F\"");
    EXPECT_EQ(ScoreLog::quote(std::string("A\0B", 3)), "\"A\\u0000B\"");
    EXPECT_EQ(ScoreLog::quote("\xE7\x8E\x8B/\x7f"), "\"\xE7\x8E\x8B/\x7f\"");
}

TEST(ScoreLog, FlattenedTextTurnsEveryQuoteIntoABlank) {
    ScoreLog log = enabledLog();
    log.append(ScoreLog::Entry(WhyComparingFieldsId).set(WhyQuery, "O\"NEIL").set(WhyData, "ONEIL"));
    EXPECT_NE(log.json().find("\"query\" : \"O\\\"NEIL\""), std::string::npos);
    const std::string flat = log.logString();
    EXPECT_EQ(flat.find('"'), std::string::npos);
    EXPECT_EQ(flat, "[\n"
                    "     comparing_fields  : data  :  ONEIL      query  :  O\\ NEIL \n"
                    "    ]\n");
}

// Compares flatten with the literal rescanning version on 5000 random strings of length 0 to 79.
// Blanks fill three of the ten alphabet slots, so runs of five blanks and "  :  " come up often.
TEST(ScoreLog, FlatteningEqualsRestartingEachSearchFromTheStart) {
    // Random texts over the characters the steps look at, including runs
    // that only form a pattern after an earlier rewrite.
    const char alphabet[] = {' ', ' ', ' ', ',', '\n', '{', '}', ':', '"', 'a'};
    // The fixed seed makes every run draw the same strings, and each draw yields 15 bits.
    std::uint32_t seed = 2024;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 5000; ++round) {
        std::string s;
        size_t len = next() % 80;
        for (size_t i = 0; i < len; ++i) s += alphabet[next() % sizeof alphabet];
        ASSERT_EQ(ScoreLog::flatten(s), naiveFlatten(s)) << "input: [" << s << "]";
    }
    // Hand-picked inputs where blank runs overlap, colon patterns chain, or doubled commas and
    // braces close up after a replacement.
    const std::string tricky[] = {"  :    :  ", "      :  ", ",,\n\n", "{{\n\n}}\n\n", "          ", "  :  :  :  "};
    for (const std::string& s : tricky) EXPECT_EQ(ScoreLog::flatten(s), naiveFlatten(s)) << s;
}

TEST(ScoreLog, LongLogsFlattenToOneLinePerEvent) {
    // A search log can hold many events; each keeps a line of its own.
    ScoreLog log = enabledLog();
    // 20000 events give one flattened line each, plus the "[" line and the "    ]" line, so 20002
    // newlines.
    for (int i = 0; i < 20000; ++i) log.log(WhyComparingTokensId, {WhyQuery, "SMITH"}, {WhyData, "SMYTH"});
    const std::string flat = log.logString();
    size_t lines = 0;
    for (char c : flat) lines += c == '\n';
    EXPECT_EQ(lines, 20000u + 2u);
    EXPECT_EQ(flat.substr(0, 2), "[\n");
}
