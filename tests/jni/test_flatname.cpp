/*
 * Tests conversion between FlatName, a flat record of name strings, culture codes and culture-set
 * bit masks, and Name. checkFlatName validates the three set masks in place and keeps only the low
 * two bits of category. toName rejects bad sets or culture codes with a QLMW031E PxException,
 * builds a missing full name from the parts and masks category. toFlatName copies the fields back
 * as stored.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "jni/flat_name_checks.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"

using onomix::FlatName;
using onomix::Name;
using onomix::jni::checkFlatName;
using onomix::jni::toFlatName;
using onomix::jni::toName;

namespace {

using flatcheck::expectSame;

// Every field has a distinct value, so a field copied into the wrong place during conversion shows
// up.
FlatName sample() {
    FlatName f;
    f.category = 1;
    f.nameCulture = 4;
    f.surnameCulture = 3;
    f.givenNameCulture = 41;
    f.nameCultureSet = 0x10;
    f.surnameCultureSet = 0x8;
    f.givenNameCultureSet = 1LL << 41;
    f.fullName = L"Dr Wei Zhang Jr";
    f.surname = L"Zhang";
    f.givenName = L"Wei";
    f.givenNameTaq = L"Dr";
    f.surnameTaq = L"Jr";
    f.originalSurname = L"\u5f20";
    f.originalGivenName = L"\u4f1f";
    f.scriptType = 1;
    return f;
}

TEST(FlatName, CultureSetsMustBeValidSets) {
    struct Case {
        int64_t nameSet, surnameSet, givenNameSet;
        bool valid;
    };
    const Case cases[] = {
        {0, 0, 0, true},          {0x1fffff, 1LL << 41, 1LL << 60, true},  // standard cultures, Custom1, Custom20
        {0, 1LL << 21, 0, false},                                          // unassigned culture 21
        {1LL << 40, 0, 0, false}, {0, 0, 1LL << 61, false},
        {0, 0, INT64_MIN, false},
    };
    for (const Case& c : cases) {
        FlatName n;
        n.category = 1;
        n.nameCultureSet = c.nameSet;
        n.surnameCultureSet = c.surnameSet;
        n.givenNameCultureSet = c.givenNameSet;
        if (c.valid) {
            EXPECT_NO_THROW(checkFlatName(n));
            // checkFlatName takes its argument by reference, and a valid set must come back
            // unaltered.
            EXPECT_EQ(c.surnameSet, n.surnameCultureSet);
        } else {
            try {
                checkFlatName(n);
                ADD_FAILURE() << "accepted " << std::hex << c.nameSet << " " << c.surnameSet << " " << c.givenNameSet;
            } catch (const onomix::PxException& e) {
                EXPECT_EQ(onomix::PX_INVALID_PARAMETER, e.code());
                EXPECT_STREQ("QLMW031E: invalid culture set", e.what());
            }
        }
    }
}

TEST(FlatName, CategoryKeepsItsTwoLowBits) {
    // Pairs of input and expected category: only the low two bits survive, so 5 gives 1, 8 gives
    // 0, and -1, with all bits set, gives 3.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 1}, {7, 3}, {-1, 3}, {8, 0}};
    for (const auto& c : cases) {
        FlatName n;
        n.category = c[0];
        checkFlatName(n);
        EXPECT_EQ(c[1], n.category) << "category " << c[0];
    }
}

TEST(FlatName, EveryValueReachesItsNameFieldAndComesBack) {
    FlatName f = sample();
    Name n = toName(f);
    EXPECT_EQ(L"Zhang", n.surname);
    EXPECT_EQ(L"Wei", n.givenName);
    EXPECT_EQ(3, n.surnameCulture);
    EXPECT_EQ(41, n.givenNameCulture);
    EXPECT_EQ(4, n.nameCulture);
    EXPECT_EQ(0x8, n.surnameCultureSet.value());
    EXPECT_EQ(1LL << 41, n.givenNameCultureSet.value());
    EXPECT_EQ(0x10, n.nameCultureSet.value());
    // Converting back must reproduce every field of the original, the full name included.
    expectSame(f, toFlatName(n));

    // An empty full name is built from the parts.
    f.fullName.clear();
    // The parts are joined with spaces in the order givenNameTaq, givenName, surname, surnameTaq.
    EXPECT_EQ(L"Dr Wei Zhang Jr", toName(f).fullName);
    // Going out, the category is passed as stored.
    n.category = 7;
    EXPECT_EQ(7, toFlatName(n).category);
}

TEST(FlatName, TheSetsAreCheckedBeforeTheCultures) {
    struct Case {
        int64_t surnameSet;
        int surnameCulture;
        const char* error;
    };
    // The first case fails on the set even though culture 25 is also invalid. With a valid set,
    // the bad culture code itself is reported.
    const Case cases[] = {
        {1LL << 21, 25, "QLMW031E: invalid culture set"},
        {1LL << 60, 25, "QLMW031E: invalid surname culture code: 25"},
        {0, 21, "QLMW031E: invalid surname culture code: 21"},
    };
    for (const Case& c : cases) {
        FlatName f = sample();
        f.surnameCultureSet = c.surnameSet;
        f.surnameCulture = c.surnameCulture;
        try {
            toName(f);
            ADD_FAILURE() << "accepted culture " << c.surnameCulture;
        } catch (const onomix::PxException& e) {
            EXPECT_STREQ(c.error, e.what());
        }
    }
    FlatName f = sample();
    f.category = 5;
    // toName masks category as checkFlatName does, so 5 becomes 1.
    EXPECT_EQ(1, toName(f).category);
}

}  // namespace
