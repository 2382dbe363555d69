// The culture rollup of the culture decision and its reduction to one
// culture or a list of cultures.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "culture/CultureRollup.h"
#include "culture/NC_COAImpl.h"

using namespace onomix;
using namespace onomix::cc;

namespace {

// The stream form of a rollup, compared whole to show a call changed nothing.
std::string text(const CultureRollup& r) {
    std::ostringstream out;
    out << r;
    return out.str();
}

std::vector<Culture> listOf(const CultureRollup& r) {
    // Starts with a 99 that no expectation contains, so listRollup must replace the vector's
    // contents, not append to them.
    std::vector<Culture> out{99};
    NC_COAImpl::listRollup(r, out);
    return out;
}

// The rollup of one phrase that voted the given cultures, counted.
CultureRollup phrase(std::initializer_list<Culture> cultures) {
    CultureRollup r;
    for (Culture c : cultures) r.addCulture(c);
    r.denotePhraseInfo();
    return r;
}

TEST(CultureRollup, AmbiguousAlone) {
    CultureRollup r;
    // A fresh rollup holds the index 60; it reduces to 0 and lists only Ambiguous.
    EXPECT_EQ(60, r.sigIndex);
    EXPECT_EQ(0, NC_COAImpl::forceRollup(r));
    EXPECT_EQ(std::vector<Culture>{0}, listOf(r));

    // A vote for Ambiguous (0) goes into the union only; the shared side stays empty until
    // chooseAlternate copies the union into it.
    r.addCulture(0);
    EXPECT_EQ(1, r.unionweight);
    EXPECT_EQ(1, r.unionCults[0]);
    EXPECT_EQ(0, r.sharedweight);
    EXPECT_EQ(0, r.sharedCults[0]);
    EXPECT_EQ(0, r.sigIndex);
    r.chooseAlternate();
    EXPECT_EQ(1, r.sharedweight);
    EXPECT_EQ(1, r.sharedCults[0]);
    EXPECT_EQ(0, NC_COAImpl::forceRollup(r));
}

TEST(CultureRollup, AGroupAndTwoGroups) {
    CultureRollup euro;
    // Group 19 adds its four member cultures 1, 4, 7 and 8 to the shared side, each counting one.
    euro.addGroup(19);
    euro.denotePhraseInfo();
    EXPECT_EQ(4, euro.sharedweight);
    EXPECT_EQ(1, euro.euroCnt);
    EXPECT_EQ(0, euro.hanCnt + euro.swaCnt);
    // The four members become group 19 again, counting five.
    EXPECT_EQ(19, NC_COAImpl::forceRollup(euro));
    EXPECT_EQ((std::vector<Culture>{1, 4, 7, 8}), listOf(euro));
    EXPECT_EQ(4, euro.sharedweight) << "the reductions work on a copy";

    // One European culture (8) and one SouthwestAsian culture (2): two groups, so nothing common
    // to force, and the list keeps both.
    const CultureRollup mixed = phrase({2, 8});
    EXPECT_EQ(0, NC_COAImpl::forceRollup(mixed));
    EXPECT_EQ((std::vector<Culture>{2, 8}), listOf(mixed));
    EXPECT_EQ(1, mixed.euroCnt);
    EXPECT_EQ(1, mixed.swaCnt);

    struct Case {
        std::initializer_list<Culture> cultures;
        Culture forced;
    } cases[] = {
        {{3, 5}, 20},           // two of Han: the group
        {{3, 5, 17}, 20},       // all of Han
        {{16, 2, 12, 13}, 18},  // all of SouthwestAsian
        {{6}, 6},
        {{6, 9}, 0},  // two cultures outside the groups
        {{1, 3}, 0},
        {{41}, 41},
        {{6, 9, 10, 11, 14, 15, 41}, 0},  // seven: no group is looked for
    };
    for (const Case& c : cases) EXPECT_EQ(c.forced, NC_COAImpl::forceRollup(phrase(c.cultures))) << c.forced;

    // Numbers that are not groups add nothing.
    CultureRollup none;
    none.addGroup(5);
    none.addGroup(21);
    EXPECT_EQ(0, none.unionweight);
}

TEST(CultureRollup, CulturesOutsideTheTablesAreIgnored) {
    CultureRollup r = phrase({3});
    const std::string before = text(r);
    // Negative and too large culture numbers leave the rollup as it was.
    for (Culture c : {-1, 61, 64, 1000}) r.addCulture(c);
    EXPECT_EQ(before, text(r));
}

TEST(CultureRollup, JoiningPhrases) {
    CultureRollup field;
    // A join keeps in sharedCults only the cultures both sides share, adds the union votes, and
    // sums the phrase and group counts.
    field.joinWith(phrase({1, 7}));
    EXPECT_EQ(2, field.sharedweight);
    field.joinWith(phrase({7, 8}));
    // {1, 7} and {7, 8} share only 7, which has two union votes and becomes sigIndex; unionweight
    // counts the three distinct cultures.
    EXPECT_EQ(1, field.sharedweight);
    EXPECT_EQ(1, field.sharedCults[7]);
    EXPECT_EQ(0, field.sharedCults[1]);
    EXPECT_EQ(2, field.unionCults[7]);
    EXPECT_EQ(3, field.unionweight);
    EXPECT_EQ(7, field.sigIndex);
    EXPECT_EQ(2, field.posPhraseCount);
    EXPECT_EQ(2, field.euroCnt);
    EXPECT_EQ(7, NC_COAImpl::forceRollup(field));

    // Nothing shared: a third phrase cannot bring a shared culture back.
    CultureRollup apart;
    apart.joinWith(phrase({1}));
    apart.joinWith(phrase({3}));
    EXPECT_EQ(0, apart.sharedweight);
    apart.joinWith(phrase({1}));
    // Once the shared side is empty a later phrase cannot refill it, while the union keeps
    // counting: 1 now has two votes.
    EXPECT_EQ(0, apart.sharedweight);
    EXPECT_EQ(2, apart.unionCults[1]);
    EXPECT_EQ(1, apart.unionCults[3]);
    EXPECT_EQ(1, apart.sigIndex);
    // Union: Anglo and Chinese, two groups; the list names both.
    EXPECT_EQ(0, NC_COAImpl::forceRollup(apart));
    EXPECT_EQ((std::vector<Culture>{1, 3}), listOf(apart));
    // With nothing shared, chooseAlternate copies every union culture into the shared side with
    // weight 1.
    apart.chooseAlternate();
    EXPECT_EQ(2, apart.sharedweight);
    EXPECT_EQ(1, apart.sharedCults[1]);
    EXPECT_EQ(1, apart.sharedCults[3]);

    // Ambiguous counts in unionweight only while nothing else is voted.
    CultureRollup amb;
    amb.joinWith(phrase({0}));
    amb.joinWith(phrase({0}));
    EXPECT_EQ(1, amb.unionweight);
    // Two Ambiguous phrases give unionweight 1; once 4 is voted, Ambiguous drops out of the weight
    // and 4 counts instead, while sigIndex stays 0 on its two votes.
    amb.joinWith(phrase({4}));
    EXPECT_EQ(1, amb.unionweight);
    EXPECT_EQ(0, amb.sigIndex);
}

// Ties keep the index held: addCulture and addCultures walk from 0, a join
// from 60.
TEST(CultureRollup, TiesOfTheLargestVote) {
    CultureRollup r;
    r.addCulture(0);
    r.addCulture(0);
    r.addCulture(0);
    r.addCulture(3);
    EXPECT_EQ(0, r.sigIndex);

    CultureRollup a, b;
    a.addCulture(3);
    a.addCulture(0);
    // Two single votes tie and the walk from 0 settles on 0.
    EXPECT_EQ(0, a.sigIndex);
    // Unlike addCulture, a set containing Ambiguous also puts it on the shared side.
    b.addCultures(CultureSet((1LL << 0) | (1LL << 3)));
    EXPECT_EQ(0, b.sigIndex);
    EXPECT_EQ(2, b.sharedweight);
    EXPECT_EQ(1, b.sharedCults[0]);

    CultureRollup ambiguous, chinese;
    ambiguous.addCulture(0);
    chinese.addCulture(3);
    // Marks each rollup as one counted phrase without calling denotePhraseInfo.
    ambiguous.posPhraseCount = 1;
    chinese.posPhraseCount = 1;
    CultureRollup joined = ambiguous;
    joined.joinWith(chinese);
    // The join walks down from 60, so on a tie the higher culture, 3, wins.
    EXPECT_EQ(3, joined.sigIndex);

    CultureRollup x, y, whole;
    x.addCultures(CultureSet(1));
    y.addCultures(CultureSet(1LL << 3));
    join(x, y, whole);
    EXPECT_EQ(3, whole.sigIndex);
}

// A field of phrases mostly Ambiguous: the other phrases decide when they
// all touch one group and Ambiguous does not outnumber them.
TEST(CultureRollup, AmbiguousMajorityWithOneGroup) {
    auto field = [](std::initializer_list<std::initializer_list<Culture>> phrases) {
        CultureRollup f;
        for (auto p : phrases) f.joinWith(phrase(p));
        return f;
    };
    const CultureRollup european = field({{0}, {0}, {1}, {7}});
    ASSERT_EQ(0, european.sigIndex);
    ASSERT_EQ(0, european.sharedweight);
    // Two Ambiguous phrases against one Anglo and one of culture 7, both in group 19, and u = 2 is
    // not more than k = 2, so the group is forced.
    EXPECT_EQ(19, NC_COAImpl::forceRollup(european));
    EXPECT_EQ((std::vector<Culture>{1, 7}), listOf(european));

    // The two non-Ambiguous phrases fall in different groups, so Ambiguous remains.
    const CultureRollup split = field({{0}, {0}, {1}, {3}});
    EXPECT_EQ(0, NC_COAImpl::forceRollup(split));
    EXPECT_EQ(std::vector<Culture>{0}, listOf(split));

    // Ambiguous outnumbers the others (u = 2 > k = 1).
    const CultureRollup outnumbered = field({{0}, {0}, {1}});
    EXPECT_EQ(0, NC_COAImpl::forceRollup(outnumbered));
    EXPECT_EQ(std::vector<Culture>{0}, listOf(outnumbered));
}

TEST(CultureRollup, WholeNameJoin) {
    CultureRollup surname = phrase({1, 7}), given = phrase({7, 8});
    surname.posPhraseCount = 2;
    CultureRollup whole;
    // join resets the result first, so the 5 does not survive.
    whole.euroCnt = 5;  // a used rollup: join starts it afresh
    join(surname, given, whole);
    // Phrase counts are summed: 2 from the surname and 1 from the given name.
    EXPECT_EQ(3, whole.posPhraseCount);
    EXPECT_EQ(1, whole.sharedweight);
    EXPECT_EQ(1, whole.sharedCults[7]);
    EXPECT_EQ(3, whole.unionweight);
    EXPECT_EQ(1, whole.unionCults[1]);
    EXPECT_EQ(2, whole.unionCults[7]);
    EXPECT_EQ(1, whole.unionCults[8]);
    EXPECT_EQ(7, whole.sigIndex);
    EXPECT_EQ(0, whole.euroCnt + whole.hanCnt + whole.swaCnt);
    // Votes are not summed: only the shared cultures of each field count.
    EXPECT_EQ(0, whole.unionCults[4]);

    // whole's shared {7} and given's shared {7, 8} give 7 one more union vote, 2, and one more
    // phrase, 4.
    join(whole, given, whole);  // the result may be an input
    EXPECT_EQ(4, whole.posPhraseCount);
    EXPECT_EQ(2, whole.unionCults[7]);
}

TEST(CultureRollup, ChooseAlternateAndMaximizeGroups) {
    CultureRollup r;
    r.joinWith(phrase({0, 2}));
    r.joinWith(phrase({12}));
    ASSERT_EQ(0, r.sharedweight);
    // Nothing is shared, so every union culture except Ambiguous is copied with weight 1, and
    // sharedweight takes the union weight.
    r.chooseAlternate();
    EXPECT_EQ(r.unionweight, r.sharedweight);
    EXPECT_EQ(1, r.sharedCults[2]);
    EXPECT_EQ(1, r.sharedCults[12]);
    EXPECT_EQ(0, r.sharedCults[0]) << "Ambiguous keeps its own entry";

    // With a shared culture already present, chooseAlternate changes nothing.
    CultureRollup shared = phrase({4});
    const std::string before = text(shared);
    shared.chooseAlternate();
    EXPECT_EQ(before, text(shared));

    int a[ROLLUP_CULTURES] = {};
    a[18] = a[19] = a[20] = 1;
    // The three groups 18, 19 and 20 are replaced by their members and their own entries cleared.
    CultureRollup::maximizeGroups(a);
    std::vector<int> set;
    for (int i = 0; i < ROLLUP_CULTURES; ++i) {
        if (a[i]) set.push_back(i);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 7, 8, 12, 13, 16, 17}), set);

    CultureRollup groups;
    // The bit of group 20 adds its members 3, 5 and 17, which the list names and forceRollup turns
    // back into 20.
    groups.addCultures(CultureSet(1LL << 20));
    groups.denotePhraseInfo();
    EXPECT_EQ((std::vector<Culture>{3, 5, 17}), listOf(groups));
    EXPECT_EQ(20, NC_COAImpl::forceRollup(groups));
}

// A complete group counts one more than its members: Han's three give 4, all four European
// cultures give 5, three of them only 3. Ambiguous counts 1 and does not add to another culture.
TEST(CultureRollup, GroupTranslationCounts) {
    struct Case {
        std::initializer_list<int> set;
        int count;
        Culture common;
    } cases[] = {
        {{3, 5, 17}, 4, 20},
        {{1, 4, 7, 8}, 5, 19},
        {{2, 12, 13, 16}, 5, 18},
        {{1, 4, 7}, 3, 19},
        {{0}, 1, 0},
        {{0, 6}, 1, 0},
        {{}, 0, 0},
        {{1, 4, 7, 8, 3, 5, 17}, 9, 0},
        {{19, 6}, 2, 0},
    };
    for (const Case& c : cases) {
        int a[ROLLUP_CULTURES] = {};
        for (int i : c.set) a[i] = 1;
        int count = -1;
        NC_COAImpl::groupTranslation(a, count);
        EXPECT_EQ(c.count, count) << c.count;
        EXPECT_EQ(c.common, NC_COAImpl::findCommonGroup(a)) << c.count;
    }
}

TEST(CultureRollup, StreamOutput) {
    CultureRollup r;
    r.addCulture(3);
    r.denotePhraseInfo();
    std::string cults;
    for (int i = 0; i < ROLLUP_CULTURES; ++i) cults += i == 3 ? "1, " : "0, ";
    // Fields one per line, then both vote arrays with every entry followed by ", ".
    EXPECT_EQ("\nsigIndex: 3\nhanCnt:   1\nswaCnt:   0\neuroCnt:  0\nsharedweight: 1\nunionweight:  1"
              "\nposPhraseCount: 1\nsharedCults:    " +
                  cults + "\nunionCults: " + cults,
              text(r));
}

}  // namespace
