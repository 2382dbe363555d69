// The users' culture overrides and country rules of the culture decision.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "culture/COA.h"
#include "culture/OverrideDictionary.h"
#include "culture/RuleBook.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::cc;
using onomix::coa::RawSegment;

namespace {

const int X = 75, Y = 29, Z = 47;
const CultureSet CUSTOM1(1LL << 41), CUSTOM2(1LL << 42), CHINESE(1LL << 3);

std::string errorText(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        EXPECT_EQ(2, e.level());
        return e.what();
    }
    return "no error";
}

// A phrase of the field with the given significances and frequency classes
// by country, as the decision fills them before the rules run.
struct Stat {
    int country;
    double significance;
    int frequency;
};

RawSegment segment(NameFieldType field, std::initializer_list<Stat> stats) {
    RawSegment s(field, "NAME");
    for (const Stat& st : stats) {
        s.stats[st.country].coaCode = st.country;
        s.stats[st.country].rawCnt = 10;
        s.stats[st.country].significance = st.significance;
        s.stats[st.country].frequency = st.frequency;
    }
    return s;
}

TEST(OverrideDictionary, EntriesByField) {
    OverrideDictionary d;
    EXPECT_TRUE(d.empty(1));
    EXPECT_TRUE(d.empty(2));
    EXPECT_EQ(CUSTOM1.value(), d.setOverride("LEE", 2, CUSTOM1).value());
    d.setOverride("LEE", 2, CHINESE);  // sets only grow
    EXPECT_EQ((CUSTOM1 | CHINESE), d.getOverride("LEE", 2).value());
    EXPECT_EQ(0, d.getOverride("LEE", 1).value());
    EXPECT_TRUE(d.empty(1));
    EXPECT_FALSE(d.empty(2));
    // Both fields, as a B entry of a custom-culture file is handed over.
    d.setOverride("JAN", 1, CUSTOM2);
    d.setOverride("JAN", 2, CUSTOM2);
    EXPECT_EQ(CUSTOM2.value(), d.getOverride("JAN", 1).value());
    EXPECT_EQ(CUSTOM2.value(), d.getOverride("JAN", 2).value());
    EXPECT_EQ(0, d.getOverride("LE", 2).value());
    EXPECT_EQ(0, d.getOverride("lee", 2).value());
    for (int field : {0, 3}) EXPECT_EQ(0, d.getOverride("LEE", field).value());
    EXPECT_TRUE(d.empty(3));

    EXPECT_EQ("QLMN067E 3:Invalid NameFieldType value.", errorText([&] { d.setOverride("NEW", 3, CUSTOM1); }));
    EXPECT_EQ("QLMN067E 0:Invalid NameFieldType value.", errorText([&] { d.setOverride("NEW", 0, CUSTOM1); }));
    EXPECT_EQ(0, d.getOverride("NEW", 1).value());
    EXPECT_EQ(0, d.getOverride("NEW", 2).value());
}

TEST(RuleBook, ThresholdsOfSignificanceAndFrequency) {
    RuleBook book;
    EXPECT_EQ(0, book.applyRules(segment(2, {{X, 60, 70}})).value()) << "no rule set";
    EXPECT_FALSE(book.hasRules());
    book.setRule({X}, CUSTOM1, 2, 50, 50, -1);
    struct Case {
        double significance;
        int frequency;
        bool fires;
    } cases[] = {{60, 70, true}, {40, 70, false}, {50, 50, true}, {49, 90, false}, {90, 30, false}, {100, 50, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.fires ? CUSTOM1.value() : 0,
                  book.applyRules(segment(2, {{X, c.significance, c.frequency}})).value())
            << c.significance << " " << c.frequency;
    }
    // Other fields have rules of their own.
    EXPECT_EQ(0, book.applyRules(segment(1, {{X, 60, 70}})).value());
    EXPECT_EQ(0, book.applyRules(segment(3, {{X, 60, 70}})).value());
}

TEST(RuleBook, MarginOverTheStrongestOtherCountry) {
    RuleBook book;
    book.setRule({X}, CUSTOM1, 2, 50, 50, 50);
    struct Case {
        std::initializer_list<Stat> stats;
        bool fires;
    } cases[] = {
        {{{X, 60, 70}, {Y, 40, 90}}, true},  // (60 - 40) / 40 = 50 %
        {{{X, 60, 70}, {Y, 41, 90}}, false},
        {{{X, 60, 70}, {Y, 30, 90}, {Z, 40, 10}}, true},  // the strongest other one counts
        {{{X, 60, 70}, {Y, 30, 90}, {Z, 41, 10}}, false},
        {{{X, 60, 70}}, true},              // nobody else
        {{{X, 60, 70}, {Y, 0, 90}}, true},  // no significance, no rival
    };
    for (const auto& c : cases) EXPECT_EQ(c.fires ? CUSTOM1.value() : 0, book.applyRules(segment(2, c.stats)).value());
}

TEST(RuleBook, SeveralCountriesAndSeveralRules) {
    RuleBook book;
    book.setRule({X, Y}, CUSTOM1, 1, 50, 50, -1);
    book.setRule({X, X}, CUSTOM2, 1, 50, 50, -1);  // X twice: each hit on X counts twice
    book.setRule({Z}, CHINESE, 2, 1, 1, -1);
    struct Case {
        std::initializer_list<Stat> stats;
        std::int64_t cultures;
    } cases[] = {
        // 30 + 30 = 60, classes (70 + 30) / 2 = 50; X twice: 60 and 70.
        {{{X, 30, 70}, {Y, 30, 30}}, CUSTOM1 | CUSTOM2},
        {{{X, 30, 70}, {Y, 30, 10}}, CUSTOM2},   // average class 40
        {{{X, 24, 70}, {Y, 25, 70}}, 0},         // 49 and 48
        {{{X, 25, 70}}, CUSTOM2},                // 25 twice
        {{{Y, 60, 70}}, CUSTOM1},                // a hit on Y alone averages over one country
        {{{X, 0.9, 10}, {Y, 50, 70}}, CUSTOM1},  // below 1: no hit, so no class 10 in the average
        {{{Z, 99, 90}}, 0},                      // a surname rule
    };
    for (const auto& c : cases) EXPECT_EQ(c.cultures, book.applyRules(segment(1, c.stats)).value());
    EXPECT_EQ(CHINESE.value(), book.applyRules(segment(2, {{Z, 1, 10}})).value());
}

// A segment as the segmentation hands it out may be asked by the countries
// rules are filed under alone; the answer is the full scan's.
TEST(RuleBook, MayFireReadsTheCountriesOfItsRules) {
    RuleBook empty;
    EXPECT_FALSE(empty.mayFireByCountry(segment(2, {{X, 60, 70}})));

    RuleBook book;
    book.setRule({X, Y}, CUSTOM1, 2, 50, 50, -1);
    book.setRule({Y}, CUSTOM2, 2, 50, 50, -1);  // Y filed twice
    book.setRule({Z}, CHINESE, 1, 1, 1, -1);
    book.setRule({255}, CUSTOM2, 1, 1, 1, -1);  // no statistic of its own
    const int W = 30;  // no rule in either field
    struct Case {
        NameFieldType field;
        std::initializer_list<Stat> stats;
        bool mayFire;
    } cases[] = {
        {2, {{X, 0, 0}}, true},            // a count alone
        {2, {{W, 0, 0}, {Y, 0, 0}}, true}, // behind a country without rules
        {2, {{W, 90, 90}}, false},
        {2, {{Z, 90, 90}}, false},         // Z's rule is of given names
        {1, {{Z, 0, 0}}, true},
        {1, {{X, 90, 90}, {Y, 90, 90}}, false},
        {3, {{X, 90, 90}}, false},         // no table for other fields
        {2, {}, false},
    };
    for (const Case& c : cases) {
        const RawSegment s = segment(c.field, c.stats);
        EXPECT_EQ(c.mayFire, book.mayFire(s)) << c.field;
        EXPECT_EQ(c.mayFire, book.mayFireByCountry(s)) << c.field;
    }

    // Without a count, a significance of 1 or more still counts.
    struct Significance {
        double significance;
        bool mayFire;
    } significances[] = {{0, false}, {0.99, false}, {1, true}, {40, true}};
    for (const Significance& c : significances) {
        RawSegment s = segment(2, {{Y, c.significance, 50}});
        s.stats[Y].rawCnt = 0;
        EXPECT_EQ(c.mayFire, book.mayFire(s)) << c.significance;
        EXPECT_EQ(c.mayFire, book.mayFireByCountry(s)) << c.significance;
    }
}

TEST(RuleBook, RefusedRules) {
    RuleBook book;
    struct Case {
        std::vector<int> countries;
        NameFieldType field;
        int significance, frequency, margin;
        const char* error;
    } cases[] = {
        {{X}, 2, 0, 50, -1, "QLMN067E 0:Invalid significance value."},
        {{X}, 2, 101, 50, -1, "QLMN067E 101:Invalid significance value."},
        {{X}, 2, 50, 0, -1, "QLMN067E 0:Invalid frequency value."},
        {{X}, 2, 50, 101, -1, "QLMN067E 101:Invalid frequency value."},
        {{X}, 2, 50, 50, -2, "QLMN067E -2:Invalid marginalPercent value."},
        {{X}, 2, 50, 50, 10001, "QLMN067E 10001:Invalid marginalPercent value."},
        {{X}, 3, 50, 50, -1, "QLMN067E 3:Invalid rule NameFieldType."},
        {{X, 256}, 2, 50, 50, -1, "QLMN067E 256:Invalid country index."},
        {{-5, X}, 2, 50, 50, -1, "QLMN067E -5:Invalid country index."},
        // Values are checked before the field, the field before the countries.
        {{X}, 3, 0, 50, -1, "QLMN067E 0:Invalid significance value."},
        {{300}, 0, 50, 50, -1, "QLMN067E 0:Invalid rule NameFieldType."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error, errorText([&] {
                      book.setRule(c.countries, CUSTOM1, c.field, c.significance, c.frequency, c.margin);
                  }));
    }
    // Nothing was filed, yet the book counts as having rules.
    EXPECT_TRUE(book.hasRules());
    EXPECT_EQ(0, book.applyRules(segment(2, {{X, 100, 90}})).value());

    // An empty country list files nothing, whatever the field.
    EXPECT_EQ(CUSTOM2.value(), book.setRule({}, CUSTOM2, 2, 1, 1, -1).value());
    EXPECT_EQ(CUSTOM2.value(), book.setRule({}, CUSTOM2, 3, 1, 1, -1).value());
    EXPECT_EQ(0, book.applyRules(segment(2, {{X, 100, 90}})).value());
    // Edge values are accepted; 255 is a valid table entry.
    EXPECT_EQ(CUSTOM1.value(), book.setRule({0, 255, X}, CUSTOM1, 2, 100, 100, 10000).value());
    EXPECT_EQ(CUSTOM1.value(), book.applyRules(segment(2, {{X, 100, 100}})).value());
}

}  // namespace
