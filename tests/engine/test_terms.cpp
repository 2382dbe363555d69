#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "engine/TermList.h"
#include "engine/Terms.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

// The weight of a term, or -1 when the list (field type, culture) lacks it.
double weightOf(const Terms& t, const std::string& text, int fieldType, int culture) {
    double w = -1;
    if (!t.weight(text, fieldType, culture, w)) {
        EXPECT_EQ(w, -1);  // untouched when absent
    }
    return w;
}

std::string termsFile(const std::string& lines) {
    return reftest::writeFile("terms.txt", "[version]\n1\n[terms]\n" + lines);
}

}  // namespace

TEST(TermsLoad, FixtureLinesOverwriteGroupAndRemove) {
    Terms t;
    t.load(reftest::fixture("terms.txt"), 3);
    // Corp. 0.5 then 0.8 for culture 1, then deleted there; the copy made
    // under the group culture 19 keeps the later weight.
    EXPECT_EQ(weightOf(t, "CORP", 3, 1), -1);
    EXPECT_EQ(weightOf(t, "CORP", 3, 19), 0.8);
    EXPECT_EQ(weightOf(t, "A&B 2", 3, 3), 0.4);
    EXPECT_EQ(weightOf(t, "A&B 2", 3, 20), 0.4);
    EXPECT_EQ(weightOf(t, "TRADING", 3, 2), 0.6);
    EXPECT_EQ(weightOf(t, "TRADING", 3, 18), 0.6);
    EXPECT_EQ(weightOf(t, "TRADING", 3, 12), -1);
    EXPECT_EQ(weightOf(t, "TRADING", 3, 6), 0.6);
    // "A" as first piece: every valid culture, the rest ignored.
    for (int c : {0, 3, 20, 41, 60}) EXPECT_EQ(weightOf(t, "AND", 3, c), 0.3) << c;
    EXPECT_EQ(weightOf(t, "AND", 3, 30), -1);
    // The empty piece ends the culture list.
    EXPECT_EQ(weightOf(t, "HOLDINGS", 3, 1), 0.7);
    EXPECT_EQ(weightOf(t, "HOLDINGS", 3, 2), -1);
    // A term stored under a group culture is not copied to its members.
    EXPECT_EQ(weightOf(t, "GROUP", 3, 18), 0.9);
    EXPECT_EQ(weightOf(t, "GROUP", 3, 2), -1);
    // Only the loaded field type holds them.
    EXPECT_EQ(weightOf(t, "TRADING", 1, 2), -1);
    EXPECT_TRUE(t.isTerm("TRADING", 3, 6));
    EXPECT_FALSE(t.isTerm("trading", 3, 6));  // lookups are not cleaned
}

TEST(TermsLoad, WeightZeroRemovesFromTheNamedCulturesOnly) {
    Terms t;
    ASSERT_TRUE(t.add("abc", 1, 1, 0.5));
    t.load(termsFile("ABC,0,1:2\n"), 1);
    EXPECT_EQ(weightOf(t, "ABC", 1, 1), -1);
    EXPECT_EQ(weightOf(t, "ABC", 1, 19), 0.5);
}

TEST(TermsLoad, BadLinesFailWithTheWholeLineAndKeepEarlierLines) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"ABC,0.5", "QLMH015E ABC,0.5"},
        {"ABC,0.5,", "QLMH015E ABC,0.5,"},
        {"ABC,0.5,:1", "QLMH015E ABC,0.5,:1"},
        {"ABC,0.5,21", "QLMH015E ABC,0.5,21"},
        {"ABC,0.5,1:x", "QLMH015E ABC,0.5,1:x"},
        {"ABC,0.5,3:A", "QLMH015E ABC,0.5,3:A"},
        {"ABC,0.5, A", "QLMH015E ABC,0.5, A"},
        {"ABC,1.5,1", "QLMH012E ABC,1.5,1"},
        {"ABC,heavy,1", "QLMH012E ABC,heavy,1"},
        {"ABC,-0.5,1", "QLMH012E ABC,-0.5,1"},
        {"...,0.5,4", "QLMH065E ,4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Terms t;
        EXPECT_EQ(
            reftest::errorOf([&] { t.load(termsFile(std::string("FIRST,0.5,1\n") + c.line + "\nLAST,0.5,1\n"), 1); }),
            c.error);
        EXPECT_EQ(weightOf(t, "FIRST", 1, 1), 0.5);
        EXPECT_EQ(weightOf(t, "LAST", 1, 1), -1);
    }
    Terms t;
    std::string missing = reftest::fixture("missing_terms.txt");
    EXPECT_EQ(reftest::errorOf([&] { t.load(missing, 3); }), "QLMH002E " + missing);
}

TEST(TermsLoad, CommaInsideTheCultureListBelongsToItsPiece) {
    Terms t;
    // "1,2" is one piece, and no culture number.
    EXPECT_EQ(reftest::errorOf([&] { t.load(termsFile("ABC,0.5,1,2\n"), 1); }), "QLMH015E ABC,0.5,1,2");
    EXPECT_EQ(weightOf(t, "ABC", 1, 1), -1);
}

TEST(TermsAdd, CleaningFollowsTheFieldType) {
    Terms t;
    EXPECT_TRUE(t.add("St. John-Smith", 1, 6, 0.5));
    EXPECT_EQ(weightOf(t, "ST JOHN SMITH", 1, 6), 0.5);
    EXPECT_TRUE(t.add("A&B 2", 3, 6, 0.5));
    EXPECT_EQ(weightOf(t, "A&B 2", 3, 6), 0.5);
    EXPECT_TRUE(t.add("A&B 2", 1, 6, 0.5));
    EXPECT_EQ(weightOf(t, "AB", 1, 6), 0.5);
    EXPECT_TRUE(t.add("A&B 2", 2, 6, 0.25));
    EXPECT_EQ(weightOf(t, "AB", 2, 6), 0.25);
    // In place lookup of a token inside other bytes.
    std::string packed = "#ST JOHN SMITH#";
    double w = 0;
    EXPECT_TRUE(t.weight(BufString(packed.data() + 1, packed.data() + packed.size() - 1), 1, 6, w));
    EXPECT_EQ(w, 0.5);
}

// Lookups go through a table that points into the lists: a copy, made or
// assigned, answers from its own lists, not from those it was copied from.
TEST(TermsAdd, ACopyAnswersFromItsOwnLists) {
    Terms original, assigned;
    ASSERT_TRUE(assigned.add("ZZOLD", 1, 45, 0.5));
    ASSERT_TRUE(original.add("ZZWORD", 1, 45, 0.7));
    ASSERT_TRUE(original.add("ZZFIRM", 3, 2, 0.6));
    Terms copied(original);
    assigned = original;
    // Into a list the copies hold too, and into a new one.
    ASSERT_TRUE(original.add("ZZLATER", 1, 45, 0.4));
    ASSERT_TRUE(original.add("ZZNEW", 2, 6, 0.3));
    for (const Terms* t : {&copied, &assigned}) {
        EXPECT_EQ(weightOf(*t, "ZZWORD", 1, 45), 0.7);
        EXPECT_EQ(weightOf(*t, "ZZFIRM", 3, 2), 0.6);
        EXPECT_EQ(weightOf(*t, "ZZLATER", 1, 45), -1);
        EXPECT_EQ(weightOf(*t, "ZZOLD", 1, 45), -1);
        EXPECT_EQ(t->list(2, 6), nullptr);
    }
    EXPECT_EQ(weightOf(original, "ZZLATER", 1, 45), 0.4);
    EXPECT_EQ(weightOf(original, "ZZNEW", 2, 6), 0.3);
    // A copy's own change stays in it.
    ASSERT_TRUE(copied.add("ZZMINE", 1, 45, 0.2));
    EXPECT_EQ(weightOf(copied, "ZZMINE", 1, 45), 0.2);
    EXPECT_EQ(weightOf(original, "ZZMINE", 1, 45), -1);
    EXPECT_EQ(weightOf(assigned, "ZZMINE", 1, 45), -1);
}

TEST(TermsAdd, RefusalsAndTheirErrorTexts) {
    Terms t;
    EXPECT_FALSE(t.add("", 3, 7, 0.5));
    EXPECT_EQ(t.errorCode(), 65);
    EXPECT_EQ(t.errorText(), "QLMH065E ,7");
    EXPECT_FALSE(t.add("-.-", 3, 7, 0.5));
    EXPECT_EQ(t.errorText(), "QLMH065E ,7");
    EXPECT_FALSE(t.add("abc", 3, 7, 1.01));
    EXPECT_EQ(t.errorCode(), 12);
    EXPECT_EQ(t.errorText(), "QLMH012E");
    EXPECT_FALSE(t.add("abc", 3, 7, std::nan("")));
    EXPECT_EQ(weightOf(t, "ABC", 3, 7), -1);

    int code = 0, detail = 0;
    EXPECT_EQ(reftest::errorOf([&] { t.add("a.b", 3, 21, 0.25); }, &code, &detail), "QLMH015E A B,0.25,21");
    EXPECT_EQ(detail, -1);
    EXPECT_EQ(reftest::errorOf([&] { t.remove("a.b", 3, 61); }), "QLMH015E a.b,0,61");
}

TEST(TermsAdd, GroupCopiesGoOneWayOnly) {
    struct Case {
        int culture;
        int alsoIn;  // group culture that gets a copy, or -1
        int notIn;   // a culture that must not see it
    };
    const Case cases[] = {{2, 18, 12}, {1, 19, 4}, {17, 20, 3}, {18, -1, 2}, {6, -1, 0}, {50, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.culture);
        Terms t;
        ASSERT_TRUE(t.add("ABC", 1, c.culture, 0.5));
        EXPECT_EQ(weightOf(t, "ABC", 1, c.culture), 0.5);
        if (c.alsoIn >= 0) {
            EXPECT_EQ(weightOf(t, "ABC", 1, c.alsoIn), 0.5);
        }
        EXPECT_EQ(weightOf(t, "ABC", 1, c.notIn), -1);
    }
}

TEST(TermsDump, ListsInKeyOrder) {
    Terms t;
    t.add("b", 3, 6, 0.5);
    t.add("a", 1, 6, 0.25);
    std::ostringstream out;
    t.dump(out);
    std::string dashes(28, '-');
    EXPECT_EQ(out.str(), "fieldType = 1, culture = 6\n" + dashes + "\nA,0.25\n\n" + "fieldType = 3, culture = 6\n" +
                             dashes + "\nB,0.5\n\n");
}

TEST(TermListTest, InsertOverwriteRemove) {
    TermList l;
    EXPECT_TRUE(l.add("ABC", 0.5));
    EXPECT_TRUE(l.add("ABC", 0.7));
    EXPECT_EQ(l.size(), 1u);
    double w = 3;
    EXPECT_TRUE(l.weight(std::string("ABC"), w));
    EXPECT_EQ(w, 0.7);
    l.remove("ABC");
    l.remove("ABC");
    EXPECT_FALSE(l.isTerm(std::string("ABC")));
    EXPECT_FALSE(l.weight(std::string("ABC"), w));
    EXPECT_EQ(w, 0.7);
}

// The list answers through a filter that grows with it and keeps the bits of
// removed terms: every answer must still be the table's own, across the
// filter's regrowths, removals and terms added back.
TEST(TermListTest, AnswersMatchTheStoredTermsThroughGrowthAndRemoval) {
    TermList l;
    std::set<std::string> stored;
    auto word = [](int i) { return "W" + std::to_string(i * 7919 % 100003) + (i % 3 == 0 ? " CO" : ""); };
    auto agree = [&](int upTo) {
        for (int i = 0; i < upTo; ++i) {
            const std::string w = word(i);
            const bool held = stored.count(w) > 0;
            double weight = -1;
            ASSERT_EQ(l.isTerm(w), held) << w;
            const BufString b(w);
            ASSERT_EQ(l.isTerm(b, BufStringHash()(b)), held) << w;  // asked with its caller's hash
            ASSERT_EQ(l.weight(w, weight), held) << w;
            if (held) {
                EXPECT_EQ(weight, 0.25 + (i % 4) * 0.125) << w;
            }
        }
    };
    for (int i = 0; i < 3000; i += 2) {  // the odd words stay absent throughout
        l.add(word(i), 0.25 + (i % 4) * 0.125);
        stored.insert(word(i));
        if (i == 0 || i == 62 || i == 1000) agree(3000);  // before and after regrowths
    }
    agree(3000);
    for (int i = 0; i < 3000; i += 4) {
        l.remove(word(i));
        stored.erase(word(i));
    }
    agree(3000);
    for (int i = 0; i < 3000; i += 8) {
        l.add(word(i), 0.25 + (i % 4) * 0.125);
        stored.insert(word(i));
    }
    agree(3000);
    EXPECT_EQ(l.size(), stored.size());
}

// ---- shared tables ----

namespace {

const char* const EVERY_CULTURE = "AND,0.2,A\nTRADING,0.3,A\nBANK,0.3,A\n";

bool sameTable(const Terms& a, int cultureA, const Terms& b, int cultureB) {
    const TermList* x = a.list(3, cultureA);
    const TermList* y = b.list(3, cultureB);
    return x && y && x->sharesTableWith(*y);
}

}  // namespace

TEST(TermsSharing, TheCulturesOfOneLineShareOneTableUntilOneChanges) {
    Terms t;
    t.load(termsFile(std::string(EVERY_CULTURE) + "AND,0,1\nHOLDING,0.4,A\nSHIPPING,0.5,2\n"), 3);
    // What each culture reads, whether or not its table is shared.
    struct Case {
        const char* term;
        int culture;
        double weight;
    };
    const Case cases[] = {
        {"AND", 0, 0.2},       {"AND", 1, -1},       {"AND", 19, 0.2},     {"AND", 60, 0.2},
        {"HOLDING", 1, 0.4},   {"HOLDING", 41, 0.4}, {"TRADING", 1, 0.3},  {"SHIPPING", 2, 0.5},
        {"SHIPPING", 18, 0.5}, {"SHIPPING", 0, -1},  {"SHIPPING", 19, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(weightOf(t, c.term, 3, c.culture), c.weight) << c.term << " " << c.culture;
    // Cultures that never changed alone read one table; those that did
    // read tables of their own.
    EXPECT_TRUE(sameTable(t, 0, t, 60));
    EXPECT_TRUE(sameTable(t, 0, t, 19));
    EXPECT_FALSE(sameTable(t, 0, t, 1));
    EXPECT_FALSE(sameTable(t, 0, t, 2));
    EXPECT_FALSE(sameTable(t, 0, t, 18));

    // An addition to one culture (and its group) leaves the others alone.
    ASSERT_TRUE(t.add("ZZWORD", 3, 5, 0.6));
    EXPECT_EQ(weightOf(t, "ZZWORD", 3, 5), 0.6);
    EXPECT_EQ(weightOf(t, "ZZWORD", 3, 20), 0.6);
    EXPECT_EQ(weightOf(t, "ZZWORD", 3, 0), -1);
    EXPECT_EQ(weightOf(t, "ZZWORD", 3, 6), -1);
    EXPECT_TRUE(sameTable(t, 0, t, 6));
    t.remove("TRADING", 3, 6);
    EXPECT_EQ(weightOf(t, "TRADING", 3, 6), -1);
    EXPECT_EQ(weightOf(t, "TRADING", 3, 0), 0.3);
}

TEST(TermsSharing, AFileReadOnceIsSharedAndEachTermsChangesOnlyItself) {
    const std::string path = reftest::writeFile("every.txt", std::string("[version]\n1\n[terms]\n") + EVERY_CULTURE);
    const std::string samePlace = reftest::writeFile("copy.txt", reftest::readFile(path));
    const std::string other = reftest::writeFile("other.txt", std::string("[version]\n1\n[terms]\n") + "AND,0.25,A\n");
    Terms first, second, third, fourth;
    first.load(path, 3);
    second.load(samePlace, 3);  // the same bytes elsewhere
    third.load(other, 3);
    fourth.load(path, 1);  // another field type
    EXPECT_TRUE(sameTable(first, 0, second, 0));
    EXPECT_TRUE(sameTable(first, 0, second, 41));
    EXPECT_FALSE(sameTable(first, 0, third, 0));
    EXPECT_EQ(weightOf(third, "AND", 3, 0), 0.25);
    EXPECT_EQ(weightOf(fourth, "AND", 1, 0), 0.2);
    EXPECT_EQ(fourth.list(3, 0), nullptr);

    // Changes through one stay in it.
    ASSERT_TRUE(second.add("ZZWORD", 3, 0, 0.7));
    second.remove("BANK", 3, 41);
    EXPECT_EQ(weightOf(second, "ZZWORD", 3, 0), 0.7);
    EXPECT_EQ(weightOf(first, "ZZWORD", 3, 0), -1);
    EXPECT_EQ(weightOf(second, "BANK", 3, 41), -1);
    EXPECT_EQ(weightOf(first, "BANK", 3, 41), 0.3);
    EXPECT_TRUE(sameTable(first, 0, first, 41));

    // A file read into terms that hold some already is read as such.
    Terms added;
    ASSERT_TRUE(added.add("ZZOWN", 3, 2, 0.9));
    added.load(path, 3);
    EXPECT_EQ(weightOf(added, "ZZOWN", 3, 2), 0.9);
    EXPECT_EQ(weightOf(added, "TRADING", 3, 2), 0.3);

    // A later reader gets the file's tables, not another reader's changes.
    Terms later;
    later.load(path, 3);
    EXPECT_TRUE(sameTable(first, 0, later, 0));
    EXPECT_EQ(weightOf(later, "ZZWORD", 3, 0), -1);
}

TEST(TermsSharing, AFailingFileIsReadAgainAndKeepsItsEarlierLines) {
    const std::string bad = termsFile("AND,0.2,A\nABC,1.5,1\nLAST,0.5,A\n");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Terms t;
        EXPECT_EQ(reftest::errorOf([&] { t.load(bad, 3); }), "QLMH012E ABC,1.5,1");
        EXPECT_EQ(weightOf(t, "AND", 3, 7), 0.2);
        EXPECT_EQ(weightOf(t, "LAST", 3, 7), -1);
    }
}
