/*
 * Tests the culture numbering and the CultureSet bit masks built on it. Cultures 0 to 20 are the
 * standard ones, 21 to 40 are gaps named "Invalid", and 41 to 60 are Custom1 to Custom20. A set is
 * an int64_t where culture c is bit c. The tests check the name table, name lookup, config and
 * display names, the validity range, the set constants, and CultureSet's refusal of masks with
 * bits outside the valid cultures. setOf builds its masks through cultureFromName, so the
 * set-constant checks also depend on name lookup.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"

using namespace onomix;

namespace {

// The shift is done in int64_t, so cultures above 31 (up to 60 here) are in range; for example
// bit(41) is 2^41.
int64_t bit(int culture) { return static_cast<int64_t>(1) << culture; }

int64_t setOf(std::initializer_list<const char*> names) {
    int64_t s = 0;
    for (const char* n : names) {
        // An unknown name yields -1, and the EXPECT below then fails the test, showing the
        // offending name.
        int c = info::Culture::cultureFromName(n);
        EXPECT_GE(c, 0) << n;
        s |= bit(c);
    }
    return s;
}

}  // namespace

TEST(CultureNames, TableByNumber) {
    struct {
        int culture;
        const char* name;
    } rows[] = {{0, "Ambiguous"},   {1, "Anglo"},    {2, "Arabic"},      {3, "Chinese"},         {4, "Hispanic"},
                {5, "Korean"},      {6, "Russian"},  {7, "French"},      {8, "German"},          {9, "Thai"},
                {10, "Indonesian"}, {11, "Yoruban"}, {12, "Farsi"},      {13, "Pakistani"},      {14, "Indian"},
                {15, "Japanese"},   {16, "Afghani"}, {17, "Vietnamese"}, {18, "SouthwestAsian"}, {19, "European"},
                {20, "Han"},        {41, "Custom1"}, {47, "Custom7"},    {60, "Custom20"}};
    // The rows cover every standard culture plus the first, a middle and the last custom culture.
    for (const auto& r : rows) EXPECT_STREQ(info::Culture::cultureNames[r.culture], r.name) << r.culture;
    // Every gap number resolves to the same "Invalid" text. STREQ compares the text, not the
    // pointer.
    for (int c = 21; c <= 40; ++c) EXPECT_STREQ(info::Culture::cultureNames[c], info::Culture::invalid) << c;
    // Custom N sits at culture 40+N; for example, culture 47 is "Custom7".
    for (int c = 41; c <= 60; ++c)
        EXPECT_EQ(std::string(info::Culture::cultureNames[c]), "Custom" + std::to_string(c - 40));
    EXPECT_STREQ(info::Culture::invalid, "Invalid");
    EXPECT_STREQ(info::Culture::generic, "Generic");
}

TEST(CultureNames, FromName) {
    struct {
        const char* name;
        int culture;
    } rows[] = {{"Generic", 0},  {"generic", 0},  {"AMBIGUOUS", 0}, {"anglo", 1},    {"Han", 20},      {"HAN", 20},
                {"Custom1", 41}, {"custom7", 47}, {"CUSTOM20", 60}, {"invalid", 21}, {"Custom21", -1}, {"Custom0", -1},
                {"", -1},        {" Anglo", -1},  {"Anglo ", -1},   {"Angl", -1},    {"Anglos", -1},   {"Martian", -1}};
    // Lookup ignores case and needs a whole-string match, so blanks, prefixes and extensions give
    // -1. "Generic" maps to 0 just like "Ambiguous". "invalid" finds the first gap, 21. Custom0
    // and Custom21 fall outside 1..20.
    for (const auto& r : rows) EXPECT_EQ(info::Culture::cultureFromName(r.name), r.culture) << r.name;
    // A NUL inside the text is part of it, not an end.
    EXPECT_EQ(info::Culture::cultureFromName(std::string("Han\0x", 5)), -1);
}

TEST(CultureNames, ConfigAndDisplayNames) {
    struct {
        int culture;
        const char* config;
        const char* display;
    } rows[] = {{0, "Generic", "Ambiguous"}, {1, "Anglo", "Anglo"},      {20, "Han", "Han"},
                {30, "Invalid", "Invalid"},  {41, "Custom1", "Custom1"}, {60, "Custom20", "Custom20"},
                {61, "Invalid", "Invalid"},  {-1, "Invalid", "Invalid"}, {-100, "Invalid", "Invalid"},
                {1000, "Invalid", "Invalid"}};
    for (const auto& r : rows) {
        // Culture 0 has "Generic" as its config name but "Ambiguous" as its display name. Gap
        // numbers, negative numbers and numbers past 60 all give "Invalid" instead of indexing the
        // table.
        EXPECT_STREQ(info::Culture::cultureConfigName(r.culture), r.config) << r.culture;
        EXPECT_STREQ(info::Culture::displayName(r.culture), r.display) << r.culture;
    }
    // Every configuration name leads back to its culture.
    for (int c = 0; c <= 60; ++c) {
        // Gaps are skipped because "Invalid" resolves to 21, so culture 30 would not round-trip.
        if (!info::Culture::isValid(c)) continue;
        EXPECT_EQ(info::Culture::cultureFromName(info::Culture::cultureConfigName(c)), c);
    }
}

TEST(CultureNames, ValidCultures) {
    for (int c = -5; c <= 70; ++c) {
        // Only 0..20 and 41..60 are valid; -5..-1, 21..40 and 61..70 are not.
        bool expected = (c >= 0 && c <= 20) || (c >= 41 && c <= 60);
        EXPECT_EQ(info::Culture::isValid(c), expected) << c;
    }
}

TEST(CultureSetConstants, MatchTheirCultures) {
    int64_t standard = 0, custom = 0, all = 0;
    for (int c = 0; c <= 20; ++c) standard |= bit(c);
    for (int c = 41; c <= 60; ++c) custom |= bit(c);
    for (int c = 0; c <= 60; ++c) all |= bit(c);
    EXPECT_EQ(STANDARD, standard);
    EXPECT_EQ(CUSTOM, custom);
    EXPECT_EQ(VALID, standard | custom);
    EXPECT_EQ(ALL, all);
    EXPECT_EQ(NOTSPECIFIEDSET, 0);
    // Compared as unsigned because the mask has its top bit set.
    EXPECT_EQ(static_cast<uint64_t>(CultureSet::INVALIDBITS), 0xe00001ffffe00000ULL);
    // The group sets are rebuilt from names, so a shift in numbering would show up here.
    EXPECT_EQ(SouthwestAsianSet, setOf({"Arabic", "Farsi", "Pakistani", "Afghani"}));
    EXPECT_EQ(EuropeanSet, setOf({"Anglo", "Hispanic", "French", "German"}));
    EXPECT_EQ(HanSet, setOf({"Chinese", "Korean", "Vietnamese"}));
}

TEST(CultureSet, AcceptsValidSets) {
    // The list includes the empty mask 0 and the lowest and highest bit of each valid range.
    const int64_t good[] = {0, VALID, STANDARD, CUSTOM, HanSet, bit(0), bit(20), bit(41), bit(60)};
    for (int64_t v : good) {
        CultureSet s(v);
        // Both the conversion and value() return the mask unchanged.
        EXPECT_EQ(static_cast<int64_t>(s), v);
        EXPECT_EQ(s.value(), v);
        EXPECT_TRUE(CultureSet::isValid(v));
    }
    CultureSet empty;
    // A default-constructed set holds NOTSPECIFIEDSET, which is checked above to be 0.
    EXPECT_EQ(empty.value(), NOTSPECIFIEDSET);
}

TEST(CultureSet, RefusesBitsOutsideTheValidCultures) {
    // -1 has all 64 bits set, ALL includes the gap bits 21 to 40, and a single stray bit is enough
    // to make an otherwise valid mask fail.
    const int64_t bad[] = {bit(21), bit(40), bit(61), bit(62), bit(63), -1, ALL, VALID | bit(30)};
    for (int64_t v : bad) {
        EXPECT_FALSE(CultureSet::isValid(v));
        try {
            CultureSet s(v);
            ADD_FAILURE() << "accepted " << std::hex << v;
        } catch (const PxException& e) {
            // The refusal is a PxException with code PX_INVALID_PARAMETER, which produces the W031
            // text.
            EXPECT_EQ(e.code(), PX_INVALID_PARAMETER);
            EXPECT_STREQ(e.what(), "QLMW031E: invalid culture set");
        }
    }
    // Assigning a raw value goes through the same check.
    CultureSet s(HanSet);
    // A refused assignment leaves the earlier value in place.
    EXPECT_THROW(s = bit(21), PxException);
    EXPECT_EQ(s.value(), HanSet);
}
