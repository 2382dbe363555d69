#include <gtest/gtest.h>

#include <cstdint>

#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"

using onomix::FlatName;
using onomix::jni::checkFlatName;

namespace {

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
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {5, 1}, {7, 3}, {-1, 3}, {8, 0}};
    for (const auto& c : cases) {
        FlatName n;
        n.category = c[0];
        checkFlatName(n);
        EXPECT_EQ(c[1], n.category) << "category " << c[0];
    }
}

}  // namespace
