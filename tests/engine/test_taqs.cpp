/*
 * Checks the TAQ store Taqs, its per-culture TaqList and the TaqFactors table through their public
 * calls: adding, looking up by category, culture and position, copying, loading file sections,
 * error texts and dumping. The local helpers wrap the lookup so a test can ask under which
 * cultures a text is found, which is how group widening shows up as a comma-separated list. Load
 * tests write a file with a good line, a bad line and another good line. They check that the load
 * throws with the bad line's text, keeps the first line and never reads the last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/TaqFactors.h"
#include "engine/TaqList.h"
#include "engine/Taqs.h"
#include "engine/qsMisc.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

// Asks for the text under any position, starting from 'L' and type 0; the out values it sets are
// dropped, so only the yes or no answer counts.
bool found(const Taqs& t, const std::string& text, int category, int culture) {
    TokenPosition p = 'L';
    TokenType ty = 0;
    return t.isTaqAnyPos(text, category, culture, p, ty);
}

// The cultures 0-60 under which a personal TAQ is found.
std::string personalCultures(const Taqs& t, const std::string& text) {
    // Category 1 is the personal one, so only entries of personal types show up here.
    std::string out;
    // Every number from 0 to 60 is asked, including 21-40 which add refuses, so any entry that
    // landed there would show in the string.
    for (int c = 0; c <= 60; ++c)
        if (found(t, text, 1, c)) out += (out.empty() ? "" : ",") + std::to_string(c);
    return out;
}

// The file starts with a version section and then the given section header, so load reads the
// lines as that section; writeFile returns the path load takes.
std::string fileWith(const std::string& name, const std::string& lines, const char* header) {
    return reftest::writeFile(name, std::string("[version]\n1\n") + header + "\n" + lines);
}

}  // namespace

// Adding under a member culture also fills its group, e.g. 2 gives 2 and 18, and adding under a
// group also fills each member, e.g. 18 gives 2, 12, 13, 16 and 18. Cultures 6, 0 and 45 have no
// partners.
TEST(TaqsAdd, GroupAndMemberCulturesFindTheTaq) {
    struct Case {
        int culture;
        const char* cultures;
    };
    const Case cases[] = {
        {2, "2,18"},       {18, "2,12,13,16,18"}, {1, "1,19"}, {19, "1,4,7,8,19"},
        {20, "3,5,17,20"}, {17, "17,20"},         {6, "6"},    {0, "0"},
        {45, "45"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        // A fresh store per case keeps one case's widened entries out of the next.
        Taqs t;
        EXPECT_TRUE(t.add("mr", c.culture, 3, 'E'));
        EXPECT_EQ(personalCultures(t, "MR"), c.cultures);
    }
}

// Lookups go through a table that points into the lists: a copy, made or
// assigned, answers from its own lists, not from those it was copied from.
TEST(TaqsAdd, ACopyAnswersFromItsOwnLists) {
    // assigned already holds DR under 45, so the DR check below shows that assignment replaces its
    // lists rather than merging into them.
    Taqs original, assigned;
    ASSERT_TRUE(assigned.add("dr", 45, 3, 'E'));
    ASSERT_TRUE(original.add("mr", 1, 3, 'E'));
    ASSERT_TRUE(original.add("gmbh", 45, 9, 'E'));
    Taqs copied(original);
    assigned = original;
    // Into a list the copies hold too, and into a new one.
    ASSERT_TRUE(original.add("sir", 1, 3, 'E'));
    ASSERT_TRUE(original.add("sri", 6, 3, 'E'));
    // Neither copy sees SIR or SRI, and list(1, 6) stays null because culture 6 had no personal
    // list when they were copied.
    for (const Taqs* t : {&copied, &assigned}) {
        EXPECT_EQ(personalCultures(*t, "MR"), "1,19");
        EXPECT_TRUE(found(*t, "GMBH", 2, 45));
        EXPECT_EQ(personalCultures(*t, "SIR"), "");
        EXPECT_EQ(personalCultures(*t, "SRI"), "");
        EXPECT_EQ(personalCultures(*t, "DR"), "");
        EXPECT_EQ(t->list(1, 6), nullptr);
    }
    // The original itself finds SIR under culture 1 and its group 19.
    EXPECT_EQ(personalCultures(original, "SIR"), "1,19");
    // A copy's own change stays in it.
    ASSERT_TRUE(copied.add("lord", 1, 3, 'E'));
    EXPECT_EQ(personalCultures(copied, "LORD"), "1,19");
    EXPECT_EQ(personalCultures(original, "LORD"), "");
    EXPECT_EQ(personalCultures(assigned, "LORD"), "");
}

TEST(TaqsAdd, TextIsCleanedForTheCategoryOfItsType) {
    Taqs t;
    EXPECT_TRUE(t.add("o'brien & sons", 1, 3, 'E'));  // personal: letters only
    EXPECT_TRUE(t.add("o'brien & sons", 1, 9, 'E'));  // organisation: keeps ' and &
    // The personal entry was stored as OBRIEN SONS, upper-cased and cleaned, so only that form is
    // found in category 1, while category 2 holds the raw text.
    EXPECT_TRUE(found(t, "OBRIEN SONS", 1, 1));
    EXPECT_FALSE(found(t, "O'BRIEN & SONS", 1, 1));
    EXPECT_TRUE(found(t, "O'BRIEN & SONS", 2, 1));
    // Types that are no TAQ types go to category 0.
    EXPECT_TRUE(t.add("xx", 1, 8, 'E'));
    EXPECT_TRUE(found(t, "XX", 0, 1));
    EXPECT_EQ(Taqs::categoryOf(13), 0);
    EXPECT_EQ(Taqs::categoryOf(7), 2);
    EXPECT_EQ(Taqs::categoryOf(6), 1);
}

// A single dot cleans to nothing, so add refuses it with code 21 and a message of a comma followed
// by the culture.
TEST(TaqsAdd, PunctuationOnlyTextIsRefusedWithItsCode) {
    Taqs t;
    EXPECT_FALSE(t.add(".", 5, 3, 'E'));
    EXPECT_EQ(t.errorCode(), 21);
    EXPECT_EQ(t.errorMessage(), ",5");
    EXPECT_EQ(t.errorText(), "QLMH021E ,5");
    EXPECT_EQ(t.numTaqs(), 0u);
    // A later success clears the message and keeps the code.
    EXPECT_TRUE(t.add("Mr", 5, 3, 'E'));
    EXPECT_EQ(t.errorMessage(), "");
    EXPECT_EQ(t.errorCode(), 21);
}

// Cultures outside 0-20 and 41-60, and negative ones, make add throw instead of returning false;
// errorOf catches the throw and gives back its code and detail.
TEST(TaqsAdd, InvalidCultureThrowsWithTheCultureAsDetail) {
    for (int c : {21, 40, 61, -5}) {
        SCOPED_TRACE(c);
        Taqs t;
        int code = 0, detail = 0;
        reftest::errorOf([&] { t.add("Mr", c, 3, 'E'); }, &code, &detail);
        EXPECT_EQ(code, 15);
        EXPECT_EQ(detail, c);
        EXPECT_EQ(t.numTaqs(), 0u);
    }
    int code = 0;
    // A TaqList built directly for an invalid culture throws the same code, while a default-built
    // one has culture 0.
    reftest::errorOf([] { TaqList l(33); }, &code);
    EXPECT_EQ(code, 15);
    EXPECT_EQ(TaqList().culture(), 0);
}

TEST(TaqsLookup, PositionRulesAndCategorySeparation) {
    TaqList l(1);
    l.add("DR", 4, 'F');
    l.add("MR", 3, 'E');
    TokenPosition p = 'L';
    TokenType ty = 0;
    // DR was stored for 'F', so asking at 'L' fails, and the failed lookup leaves both out values
    // unchanged.
    EXPECT_FALSE(l.isTaq("DR", p, ty));
    EXPECT_EQ(p, 'L');
    EXPECT_EQ(ty, 0);
    p = 'F';
    EXPECT_TRUE(l.isTaq("DR", p, ty));
    EXPECT_EQ(ty, 4);
    p = 'L';
    // A hit writes the stored position back into p, so asking MR at 'L' turns p into 'E'.
    EXPECT_TRUE(l.isTaq("MR", p, ty));
    EXPECT_EQ(p, 'E');
    EXPECT_EQ(ty, 3);
    p = 'L';
    // isTaqAnyPos ignores the asked position and reports the stored one.
    EXPECT_TRUE(l.isTaqAnyPos("DR", p, ty));
    EXPECT_EQ(p, 'F');
    // Lookups are by exact bytes, in place.
    std::string packed = "XXDRXX";
    // The BufString views only bytes 2 to 4 of a longer string, so the lookup must honour its end
    // rather than read on to "DRXX".
    BufString token(packed.data() + 2, packed.data() + 4);
    p = 'F';
    EXPECT_TRUE(l.isTaq(token, p, ty));
    EXPECT_FALSE(l.isTaqAnyPos("dr", p, ty));

    Taqs t;
    t.add("Ltd", 1, 9, 'E');
    // Ltd has type 9, so it lands in category 2 only.
    EXPECT_FALSE(found(t, "LTD", 1, 1));
    EXPECT_TRUE(found(t, "LTD", 2, 1));
    t.add("Mr", 1, 3, 'E');
    EXPECT_FALSE(found(t, "MR", 2, 1));
    EXPECT_FALSE(found(t, "MR", 1, 0));  // no fall-back to culture 0
}

TEST(TaqsLoad, SectionOfAFullTaqFile) {
    Taqs t;
    t.load(reftest::fixture("taq_full.txt"));
    // MR sits in all 41 valid cultures; only the length of the culture string is compared.
    EXPECT_EQ(personalCultures(t, "MR").size(), std::string("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,"
                                                            "41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,"
                                                            "58,59,60")
                                                    .size());
    EXPECT_EQ(personalCultures(t, "DR"), "1,2,18,19");
    EXPECT_EQ(personalCultures(t, "JR"), "2,12,13,16,18");
    TokenPosition p = 'E';
    TokenType ty = 0;
    EXPECT_FALSE(t.isTaq("JR", 1, 2, p, ty));  // stored for the last position only
    p = 'L';
    EXPECT_TRUE(t.isTaq("JR", 1, 2, p, ty));
    EXPECT_EQ(ty, 6);
    EXPECT_TRUE(found(t, "LTD", 2, 0));
    EXPECT_FALSE(found(t, "LTD", 2, 1));
    EXPECT_TRUE(found(t, "INC", 2, 60));
    // 41 + 4 + 5 + 1 + 41 entries, group copies counted.
    EXPECT_EQ(t.numTaqs(), 92u);
}

// A type 0 line removes MR from culture 2 in both categories.
TEST(TaqsLoad, TypeZeroDeletesOnlyFromTheNamedCultures) {
    Taqs t;
    t.load(reftest::fixture("taq_remove.txt"));
    EXPECT_FALSE(found(t, "MR", 1, 2));
    EXPECT_FALSE(found(t, "MR", 2, 2));
    EXPECT_TRUE(found(t, "MR", 1, 18));  // the group copy stays
    EXPECT_TRUE(found(t, "MR", 2, 18));
    EXPECT_FALSE(found(t, "SIR", 1, 6));
    EXPECT_FALSE(found(t, "DAME", 1, 0));  // a line without cultures changes nothing
}

// Each bad line fails with its whole text and its own code: 16 for a bad type, 60 for a bad
// position (lower case too), 15 for bad cultures. Text that cleans to nothing quotes a comma and
// culture, as add does.
TEST(TaqsLoad, BadLinesFailWithTheWholeLineAndKeepEarlierLines) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"Sir,1,E,1", "QLMH016E Sir,1,E,1"},
        {"Sir,8,E,1", "QLMH016E Sir,8,E,1"},
        {"Sir,,E,1", "QLMH016E Sir,,E,1"},
        {"Sir,3,Q,1", "QLMH060E Sir,3,Q,1"},
        {"Sir,3,e,1", "QLMH060E Sir,3,e,1"},
        {"Sir,3,E,21", "QLMH015E Sir,3,E,21"},
        {"Sir,3,E,3:A", "QLMH015E Sir,3,E,3:A"},
        {"Sir,3,E,1::2", "QLMH015E Sir,3,E,1::2"},
        {"...,3,E,7", "QLMH021E ,7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string path = fileWith("bad.txt", std::string("Mr,3,E,1\n") + c.line + "\nDr,4,E,1\n", TaqsHeader);
        Taqs t;
        // The throw ends the load: MR from the line before stays and DR from the line after is
        // never added.
        EXPECT_EQ(reftest::errorOf([&] { t.load(path); }), c.error);
        EXPECT_TRUE(found(t, "MR", 1, 1));
        EXPECT_FALSE(found(t, "DR", 1, 1));
    }
}

TEST(TaqsLoad, MissingFileIsALevelOneError) {
    Taqs t;
    int level = 0;
    std::string path = reftest::fixture("missing.txt");
    // The fourth out parameter of errorOf receives the level; a missing file gives level 1 and the
    // path after the code.
    EXPECT_EQ(reftest::errorOf([&] { t.load(path); }, nullptr, nullptr, &level), "QLMH002E " + path);
    EXPECT_EQ(level, 1);
    TaqFactors f;
    // TaqFactors reports a missing file with the same text.
    EXPECT_EQ(reftest::errorOf([&] { f.load(path); }), "QLMH002E " + path);
}

TEST(TaqsDump, OneLinePerEntryAndAnEmptyLinePerList) {
    Taqs t;
    t.add("Mr", 6, 3, 'F');
    t.add("Ltd", 0, 9, 'E');
    std::ostringstream out;
    t.dump(out);
    // Each entry prints as text, type, position as its character code and culture (70 is 'F', 69
    // is 'E'); every list ends with an empty line.
    EXPECT_EQ(out.str(), "MR,3,70,6\n\nLTD,9,69,0\n\n");
}

TEST(TaqFactorsTest, DefaultsWhenNoEntryFits) {
    TaqFactors f;
    // With no fitting entry the default depends on the second argument: 2 gives 0.98, while 1 and
    // 7 both give 0.99.
    EXPECT_EQ(f.factor(3, 2, 1), 0.98);
    EXPECT_EQ(f.factor(3, 1, 1), 0.99);
    EXPECT_EQ(f.factor(3, 7, 1), 0.99);
    EXPECT_TRUE(f.add(3, 2, 0.5, 0));
    // No fall-back to culture 0.
    EXPECT_EQ(f.factor(3, 2, 1), 0.98);
    EXPECT_EQ(f.factor(3, 2, 0), 0.5);
    // A second add with the same type, category and culture replaces the factor instead of adding
    // an entry.
    EXPECT_TRUE(f.add(3, 2, 0.4, 0));  // overwrites
    EXPECT_EQ(f.factor(3, 2, 0), 0.4);
}

// Factors must lie from 0 to 1 inclusive: 1.5, -0.01 and NaN are refused with code 12 and nothing
// stored, while 0.0 and 1.0 are taken. A bad culture throws code 15 instead.
TEST(TaqFactorsTest, RefusedFactorsAndCultures) {
    TaqFactors f;
    EXPECT_FALSE(f.add(3, 1, 1.5, 1));
    EXPECT_EQ(f.errorCode(), 12);
    EXPECT_EQ(f.errorText(), "QLMH012E");
    EXPECT_FALSE(f.add(3, 1, -0.01, 1));
    EXPECT_FALSE(f.add(3, 1, std::nan(""), 1));
    EXPECT_EQ(f.size(), 0u);
    EXPECT_TRUE(f.add(3, 1, 0.0, 1));
    EXPECT_TRUE(f.add(3, 1, 1.0, 2));
    int code = 0, detail = 0;
    reftest::errorOf([&] { f.add(3, 1, 0.5, 25); }, &code, &detail);
    EXPECT_EQ(code, 15);
    EXPECT_EQ(detail, 25);
}

TEST(TaqFactorsTest, LoadsItsSectionOfAFullTaqFile) {
    TaqFactors f;
    f.load(reftest::fixture("taq_full.txt"));
    EXPECT_EQ(f.factor(3, 1, 1), 0.5);
    EXPECT_EQ(f.factor(3, 1, 2), 0.99);
    EXPECT_EQ(f.factor(3, 2, 2), 0.6);
    EXPECT_EQ(f.factor(3, 2, 19), 0.98);  // no group copies for factors
    EXPECT_EQ(f.factor(9, 2, 45), 0.7);
    EXPECT_EQ(f.factor(0, 1, 6), 0.25);  // type 0 is stored like any other
    // The size counts every stored entry across the lines of the factor section.
    EXPECT_EQ(f.size(), 1u + 2u + 41u + 1u);
    std::ostringstream out;
    TaqFactors small;
    small.add(3, 2, 0.6, 1);
    small.add(3, 1, 0.5, 1);
    small.dump(out);
    // Entries print in key order, so the category 1 entry comes first though it was added second.
    EXPECT_EQ(out.str(), "3,1,1,0.5\n3,2,1,0.6\n");
}

// Category 3 or 0 fails with 20, a bad or unreadable factor with 12, type 8 with 16 and bad
// cultures with 15. The line after is never read, so type 5 keeps its 0.98 default.
TEST(TaqFactorsTest, BadLinesFailWithTheWholeLine) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"3,3,0.5,1", "QLMH020E 3,3,0.5,1"},         {"3,0,0.5,1", "QLMH020E 3,0,0.5,1"},
        {"3,1,1.5,1", "QLMH012E 3,1,1.5,1"},         {"3,1,x,1", "QLMH012E 3,1,x,1"},
        {"8,1,0.5,1", "QLMH016E 8,1,0.5,1"},         {"3,1,0.5,A:1", "QLMH015E 3,1,0.5,A:1"},
        {"3,1,0.5,41:99", "QLMH015E 3,1,0.5,41:99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string path = fileWith("bad.txt", std::string("4,2,0.3,1\n") + c.line + "\n5,2,0.3,1\n", TaqFactorsHeader);
        TaqFactors f;
        EXPECT_EQ(reftest::errorOf([&] { f.load(path); }), c.error);
        EXPECT_EQ(f.factor(4, 2, 1), 0.3);
        EXPECT_EQ(f.factor(5, 2, 1), 0.98);
    }
}
