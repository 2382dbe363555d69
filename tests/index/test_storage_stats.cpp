/*
 * Tests StorageStats, which keeps per-record-type counts and byte totals for active, removed and
 * allocated storage, and numstring, the seven-character number formatter its reports use. The
 * counter tests drive add, remove, reuse, allocate, reallocate and clear on single types and read
 * the results back. The report tests pin the exact text of printPretty and printCsv, whose rows
 * follow the order of the type enumerators.
 */
#include "index/StorageStats.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace onomix::questor;

namespace {

// Splits report output into lines without their newline characters, so a trailing newline adds no
// empty entry.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

}  // namespace

TEST(NumString, ThresholdsAndUnits) {
    struct Case {
        unsigned long n;
        const char* text;
    };
    const Case cases[] = {
        {0, "     0 "},         {9999, "  9999 "},
        {10000, "    10k"},     {10999, "    10k"},  // remainder dropped, not rounded
        {9999999, "  9999k"},   {10000000, "    10m"},
        {123456789, "   123m"}, {999999999999UL, "999999m"},
    };
    // Below 10000 a number prints as six right-aligned digits plus a space. Up to 9999999 it is
    // divided by 1000 with suffix k, and above that by 1000000 with suffix m.
    for (const Case& c : cases) EXPECT_EQ(c.text, numstring(c.n)) << c.n;
    // A number part of seven digits widens the text instead of being cut.
    EXPECT_EQ("1000000m", numstring(1000000000000UL));
}

TEST(StorageStats, CountersFollowTheOperations) {
    StorageStats s;
    s.add(qsName, 52);
    s.add(qsName, 60);
    EXPECT_EQ(2u, s.activeCount(qsName));
    EXPECT_EQ(112u, s.activeBytes(qsName));

    // remove moves one record of the given size from the active counters to the removed ones.
    s.remove(qsName, 52);
    EXPECT_EQ(1u, s.activeCount(qsName));
    EXPECT_EQ(60u, s.activeBytes(qsName));
    EXPECT_EQ(1u, s.removedCount(qsName));
    EXPECT_EQ(52u, s.removedBytes(qsName));

    // reuse undoes the remove of a record of the same size
    s.reuse(qsName, 52);
    EXPECT_EQ(2u, s.activeCount(qsName));
    EXPECT_EQ(112u, s.activeBytes(qsName));
    EXPECT_EQ(0u, s.removedCount(qsName));
    EXPECT_EQ(0u, s.removedBytes(qsName));

    // other types are untouched
    EXPECT_EQ(0u, s.activeCount(regName));
    EXPECT_EQ(0u, s.activeBytes(origName));
}

TEST(StorageStats, AllocateAddsReallocateReplaces) {
    StorageStats s;
    // allocate accumulates, so two calls of 4000000 give 8000000.
    s.allocate(pnIndexKey, 4000000);
    s.allocate(pnIndexKey, 4000000);
    EXPECT_EQ(8000000u, s.allocatedBytes(pnIndexKey));
    // reallocate overwrites the total, so only the last size, 2000000, remains.
    s.reallocate(location, 1000000);
    s.reallocate(location, 2000000);
    EXPECT_EQ(2000000u, s.allocatedBytes(location));
}

TEST(StorageStats, ClearZeroesOneTypeOnly) {
    StorageStats s;
    s.add(onIndexId, 4);
    s.allocate(onIndexId, 400);
    s.add(onIndexKey, 40);
    s.remove(onIndexKey, 40);
    s.clear(onIndexId);
    EXPECT_EQ(0u, s.activeCount(onIndexId));
    EXPECT_EQ(0u, s.activeBytes(onIndexId));
    EXPECT_EQ(0u, s.allocatedBytes(onIndexId));
    EXPECT_EQ(1u, s.removedCount(onIndexKey));
    EXPECT_EQ(40u, s.removedBytes(onIndexKey));
}

TEST(StorageStats, CountersWrapInsteadOfFailing) {
    StorageStats s;
    // Removing from an empty type underflows the unsigned counters: count 0 - 1 becomes the
    // maximum, and bytes 0 - 5 becomes the maximum minus 4. The following add wraps both back to
    // zero.
    s.remove(origId, 5);
    EXPECT_EQ(~uint64_t(0), s.activeCount(origId));
    EXPECT_EQ(~uint64_t(0) - 4, s.activeBytes(origId));
    s.add(origId, 5);
    EXPECT_EQ(0u, s.activeCount(origId));
    EXPECT_EQ(0u, s.activeBytes(origId));
}

TEST(StorageStats, FreshPrettyReport) {
    StorageStats s;
    std::ostringstream out;
    s.printPretty(out);
    std::vector<std::string> l = lines(out.str());
    ASSERT_EQ(17u, l.size());  // header, rule, 13 rows, rule, total
    EXPECT_EQ("     Type       ActNum ActByte  RmvNum RmvByte AlcByte", l[0]);
    EXPECT_EQ("-------------- ------- ------- ------- ------- -------", l[1]);
    const std::string zeros = "      0       0       0       0       0 ";
    EXPECT_EQ(std::string("origName      ") + zeros, l[2]);
    EXPECT_EQ(std::string("pnAsOnIndexKey") + zeros, l[13]);
    EXPECT_EQ(std::string("pnAsOnIndexId ") + zeros, l[14]);
    EXPECT_EQ(l[1], l[15]);
    EXPECT_EQ(std::string("total         ") + zeros, l[16]);
    // Each line is 54 characters: a 14-character type column plus five columns of one space and
    // seven characters each.
    for (const std::string& line : l) EXPECT_EQ(54u, line.size()) << line;
}

TEST(StorageStats, PrettyReportRowsAndTotals) {
    StorageStats s;
    s.add(qsName, 52);
    s.add(qsName, 60);
    s.reallocate(qsName, 1000000);
    s.add(location, 28);
    s.reallocate(location, 2800000);
    s.add(pnIndexId, 4);
    s.remove(pnIndexId, 4);
    std::ostringstream out;
    s.printPretty(out);
    std::vector<std::string> l = lines(out.str());
    ASSERT_EQ(17u, l.size());
    EXPECT_EQ("qsName              2     112       0       0    1000k", l[2 + qsName]);
    EXPECT_EQ("location            1      28       0       0    2800k", l[2 + location]);
    EXPECT_EQ("pnIndexId           0       0       1       4       0 ", l[2 + pnIndexId]);
    // totals: 3 live records of 140 bytes, 1 removed of 4, 3.8 MB reserved
    EXPECT_EQ("total               3     140       1       4    3800k", l[16]);
}

TEST(StorageStats, CsvReport) {
    StorageStats s;
    s.add(qsName, 52);
    s.remove(qsName, 52);
    s.add(qsName, 70);
    s.reallocate(qsName, 1000000);
    std::ostringstream out;
    s.printCsv(out);
    std::vector<std::string> l = lines(out.str());
    // The CSV form has no header, rule or total row, only one line per type with the padded name
    // and unformatted numbers.
    ASSERT_EQ(13u, l.size());
    // The earlier remove stays counted after the later add: 1 active record of 70 bytes, 1 removed
    // record of 52 bytes.
    EXPECT_EQ("qsName        ,1,70,1,52,1000000", l[2]);
    EXPECT_EQ("origName      ,0,0,0,0,0", l[0]);
    EXPECT_EQ("pnAsOnIndexId ,0,0,0,0,0", l[12]);
}

TEST(StorageStats, CopiedAsValue) {
    StorageStats a;
    a.add(regName, 10);
    // A copy holds its own counters, so adding to b leaves a at one.
    StorageStats b = a;
    b.add(regName, 10);
    EXPECT_EQ(1u, a.activeCount(regName));
    EXPECT_EQ(2u, b.activeCount(regName));
}
