// Date comparison: each of the 46 rules on a pair of dates where it holds,
// the order in which they are tried, the day count and malformed input.

#include "service/DateCompare.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <clocale>
#include <cstdio>

#include "runtime/version.h"

using namespace onomix;
using datecompare::DateCompare;
typedef Configuration C;

namespace {

struct RuleCase {
    datecompare::RuleType rule;
    const char* a;
    const char* b;
    int initial;  // the score on the initial table: the first rule that holds
};

// For each rule a pair of dates on which it holds. The initial score shows
// which earlier rule (if any) holds as well; the pairs are chosen so that
// none does wherever the rule can decide on the initial table.
const RuleCase ruleCases[] = {
    {C::EEE, "19800315", "19800315", 100},
    {C::ESS, "19800312", "19801203", 99},
    {C::EET, "19800312", "19800321", 98},
    {C::ETE, "19801205", "19802105", 97},
    {C::ETT, "19801223", "19802132", 96},
    {C::EEI, "19800310", "19800325", 95},
    {C::EIE, "19800415", "19800915", 94},
    {C::ETI, "19801205", "19802117", 93},
    {C::EIT, "19800312", "19800521", 92},
    {C::VEE, "19800312", "19830312", 91},
    {C::VET, "19800312", "19830321", 90},
    {C::VTT, "19801223", "19832132", 89},
    {C::EII, "19800101", "19801122", 88},
    {C::TEE, "19850312", "19580312", 87},
    {C::TET, "19850312", "19580321", 86},
    {C::TTE, "19851205", "19582105", 85},
    {C::TTT, "19851223", "19582132", 84},
    {C::TII, "19850101", "19581122", 83},
    {C::VII, "19800101", "19831122", 82},
    {C::XEE, "19800312", "19880312", 81},
    {C::XET, "19800312", "19880321", 80},
    {C::XTE, "19801205", "19882105", 79},
    {C::XTT, "19801223", "19882132", 78},
    {C::XII, "19800101", "19891122", 77},
    // Dates a few days apart are at most a year apart: VII decides first.
    {C::OB1, "19991231", "20000101", 82},
    {C::OB2, "19991231", "20000102", 82},
    {C::OB3, "19991231", "20000103", 82},
    {C::OB4, "19991231", "20000104", 82},
    {C::OB5, "19991231", "20000105", 82},
    // Same year and month (or day): EEI (or EIE) comes first.
    {C::EEC, "19800302", "19800322", 95},
    {C::EEN, "19800312", "19800341", 95},
    {C::ECE, "19800512", "19801512", 94},
    {C::ENE, "19800512", "19805712", 94},
    // Year digits: pairs found, in place.
    {C::PEE, "19280312", "29180312", 67},  // 4, 2
    {C::SEE, "12340312", "13420312", 66},  // 4, 1
    {C::HEE, "12340312", "19340312", 65},  // 3, 3
    {C::BEE, "12340312", "12990312", 64},  // 2, 2
    {C::CEE, "12340312", "19990312", 63},  // 1, 1
    {C::REE, "12340312", "34150312", 62},  // 3, 0
    {C::DEE, "12340312", "34560312", 61},  // 2, 0
    {C::NEE, "12340312", "56710312", 60},  // 1, 0
    // Missing parts compare as 0; earlier rules see them first.
    {C::EEM, "19800300", "19800315", 95},
    {C::EME, "19800015", "19800315", 94},
    {C::EMM, "19800000", "19800315", 88},
    {C::MEE, "00000312", "19800312", 63},  // one 0 paired, in place
    {C::IEE, "12340312", "56780312", 55},
};

}  // namespace

TEST(DateCompare, InitialTableScoresRuleIAt100MinusI) {
    datecompare::CompareImplementation impl;
    for (int i = 0; i < datecompare::CompareImplementation::RULES; ++i) {
        EXPECT_EQ(impl.rules()[i].rule, i);
        EXPECT_EQ(impl.rules()[i].score, 100 - i);
    }
}

TEST(DateCompare, EachRuleHoldsOnItsPair) {
    ASSERT_EQ(sizeof ruleCases / sizeof ruleCases[0], 46u);
    DateCompare initial;
    for (const RuleCase& c : ruleCases) {
        EXPECT_EQ(initial.compare(c.a, c.b), c.initial) << c.a << " " << c.b;
        // Raised above every other rule, the rule decides its own pair (EEE
        // stands first already and keeps its score).
        if (c.rule == C::EEE) continue;
        DateCompare raised;
        raised.ruleScore(c.rule, 101);
        EXPECT_EQ(raised.compare(c.a, c.b), 101) << "rule " << c.rule << ": " << c.a << " " << c.b;
    }
    // No rule at all: different month, day and far-off year digits.
    EXPECT_EQ(initial.compare("12340312", "56780415"), 0);
}

TEST(DateCompare, DayDistanceRulesCountDays) {
    // Raised to the top, OBn holds up to n days apart and no further.
    for (int n = 1; n <= 5; ++n) {
        DateCompare dc;
        dc.ruleScore(static_cast<datecompare::RuleType>(C::OB1 + n - 1), 101);
        char within[24], beyond[24];
        std::snprintf(within, sizeof within, "200001%02d", n);  // n days after 31 December
        std::snprintf(beyond, sizeof beyond, "200001%02d", n + 1);
        EXPECT_EQ(dc.compare("19991231", within), 101) << n;
        EXPECT_EQ(dc.compare("19991231", beyond), 82) << n;  // back to VII
    }
}

TEST(DateCompare, MalformedTexts) {
    DateCompare dc;
    struct Case {
        const char* text;
        int compare;     // against 19800315
        int difference;  // against 19800315
    };
    const Case cases[] = {
        {"1980031a", -1, 14},  // the letter ends the day piece: 1 March
        {"1980031", -1, -1},
        {"198003150", -1, -1},
        {"", -1, -1},
        // Month -3 and day -1 enter the day formula as they are: day -122 of
        // 1980 against day 75 (15 March of a leap year).
        {"1980-3-1", -1, 197},
        {"19800315", 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dc.compare(c.text, "19800315"), c.compare) << c.text;
        EXPECT_EQ(dc.compare("19800315", c.text), c.compare) << c.text;
        EXPECT_EQ(dc.difference(c.text, "19800315"), c.difference) << c.text;
    }
    EXPECT_EQ(dc.compare(static_cast<const char*>(nullptr), "19800315"), -1);
    EXPECT_EQ(dc.difference("19800315", static_cast<const char*>(nullptr)), -1);
}

TEST(DateCompare, DifferenceReadsEachPieceOnItsOwn) {
    DateCompare dc;
    // A reader running on past its piece would take 19800101 as the year.
    EXPECT_EQ(dc.difference("19800101", "19800102"), 1);
    EXPECT_EQ(dc.difference("19800101", "19810101"), 366);  // 1980 is a leap year
    EXPECT_EQ(dc.difference("19810101", "19800101"), 366);
}

TEST(DateCompare, LeapYearsInTheDayCount) {
    DateCompare dc;
    struct Case {
        int year;
        int days;  // 28 February to 1 March
    };
    for (const Case& c : {Case{2000, 2}, Case{1900, 1}, Case{2004, 2}, Case{2001, 1}, Case{2400, 2}}) {
        EXPECT_EQ(dc.difference(c.year, 2, 28, c.year, 3, 1), c.days) << c.year;
        char a[16], b[16];
        std::snprintf(a, sizeof a, "%04d0228", c.year);
        std::snprintf(b, sizeof b, "%04d0301", c.year);
        EXPECT_EQ(dc.difference(a, b), c.days) << c.year;
    }
    // Julian day 2451544.5 is midnight starting 1 January 2000.
    EXPECT_EQ(datecompare::CompareImplementation::gregorianToJD(2000, 1, 1), 2451544.5);
}

TEST(DateCompare, IntegerForms) {
    DateCompare dc;
    EXPECT_EQ(dc.compare(1980, 3, 15, 1980, 3, 15), 100);
    EXPECT_EQ(dc.compare(1980, 3, 12, 1980, 12, 3), 99);
    EXPECT_EQ(dc.compare(0, 0, 0, 9999, 99, 99), 0);
    // Values without an eight-digit text cannot be compared digit by digit.
    for (auto bad : {std::array<int, 3>{10000, 1, 1}, std::array<int, 3>{-1, 1, 1}, std::array<int, 3>{1980, 100, 1},
                     std::array<int, 3>{1980, 1, -5}}) {
        EXPECT_EQ(dc.compare(bad[0], bad[1], bad[2], 1980, 1, 1), -1);
        EXPECT_EQ(dc.compare(1980, 1, 1, bad[0], bad[1], bad[2]), -1);
    }

    // Month 13 of 2000 is January 2001: values enter the formula unchanged.
    EXPECT_EQ(dc.difference(2000, 13, 1, 2001, 1, 1), 0);
    // Years whose day numbers do not fit 32 bits; 10,000,000 is a leap year.
    EXPECT_EQ(dc.difference(10000000, 1, 1, 10000001, 1, 1), 366);
    EXPECT_EQ(dc.difference(INT_MAX, 1, 1, INT_MAX, 1, 2), 1);
    EXPECT_EQ(dc.difference(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5), 5);
    // A distance beyond the int range.
    EXPECT_EQ(dc.difference(0, 1, 1, INT_MAX, 1, 1), -1);
}

TEST(DateCompare, WideTextsAreAsciiOnly) {
    DateCompare dc;
    EXPECT_EQ(dc.compare(L"19800312", L"19801203"), 99);
    EXPECT_EQ(dc.difference(std::wstring(L"20000228"), std::wstring(L"20000301")), 2);
    // Whatever the locale, a character beyond ASCII makes the text malformed,
    // even where the day reader would otherwise stop at it.
    for (const char* locale : {"C", "C.UTF-8"}) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        EXPECT_EQ(dc.difference(L"1980031\u00e9", L"19800315"), -1) << locale;
        EXPECT_EQ(dc.compare(L"1980031\u0665", L"19800315"), -1) << locale;  // an Arabic-Indic five
        EXPECT_EQ(dc.difference(L"1980031", L"19800315"), -1) << locale;
    }
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(dc.compare(static_cast<const wchar_t*>(nullptr), L"19800315"), -1);
}

TEST(DateCompare, RuleScores) {
    DateCompare dc;
    // A negative score only reads.
    EXPECT_EQ(dc.ruleScore(C::ESS, -1), 99);
    EXPECT_EQ(dc.compare("19800312", "19801203"), 99);
    // The rule standing first keeps its score.
    EXPECT_EQ(dc.ruleScore(C::EEE, 80), 100);
    EXPECT_EQ(dc.compare("19800315", "19800315"), 100);
    // Lowering ESS moves it behind EII.
    EXPECT_EQ(dc.ruleScore(C::ESS, 50), 99);
    EXPECT_EQ(dc.ruleScore(C::ESS, -1), 50);
    EXPECT_EQ(dc.compare("19800312", "19801203"), 88);
    // Raising a rule above EEE puts it first; EEE can then be changed.
    EXPECT_EQ(dc.ruleScore(C::IEE, 120), 55);
    EXPECT_EQ(dc.compare("19800315", "19800315"), 120);
    EXPECT_EQ(dc.ruleScore(C::EEE, 10), 100);
    EXPECT_EQ(dc.ruleScore(C::EEE, -1), 10);
    // The table stays sorted, highest first.
    datecompare::CompareImplementation impl;
    impl.ruleScore(C::OB3, 97);
    impl.ruleScore(C::XII, 0);
    for (int i = 1; i < datecompare::CompareImplementation::RULES; ++i)
        EXPECT_GE(impl.rules()[i - 1].score, impl.rules()[i].score);
    EXPECT_EQ(impl.rules()[45].rule, C::XII);
    // No such rule.
    EXPECT_EQ(dc.ruleScore(static_cast<datecompare::RuleType>(46), 10), -1);
}

TEST(DateCompare, Version) { EXPECT_STREQ(DateCompare::version(), versionText()); }
