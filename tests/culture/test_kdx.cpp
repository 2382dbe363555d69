#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "culture/KDX.h"
#include "culture/kdx_images.h"
#include "runtime/pxexcept.h"
#include "support/error_text.h"

using namespace onomix;
using namespace onomix::kdx;
using namespace kdxtest;

namespace {

std::string errorText(const std::function<void()>& f) { return testsupport::errorText<Exception>(f, "no error"); }

// The lookups behave the same on an image with and without its length.
class NamesImage : public ::testing::TestWithParam<bool> {
protected:
    NamesImage() : image_(namesBuilder().build(GetParam())), kdx_(image_.data()) {}
    std::string image_;
    KDX kdx_;
};

INSTANTIATE_TEST_SUITE_P(Length, NamesImage, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Given") : std::string("Absent");
                         });

TEST_P(NamesImage, KeysAreReadAsTheLookupReadsThem) {
    struct Case {
        const char* key;
        bool found;
        int sn;
        int gn;
    } cases[] = {
        {"SMITH", true, 6200, 3},
        {"smith", true, 6200, 3},
        {"SmItH", true, 6200, 3},
        {"S1M2ITH", true, 6200, 3},        // digits are skipped
        {"SMITH\xc3\xa9", true, 6200, 3},  // so are the bytes of other characters
        {"SMIT", false, 0, 0},             // a path without data
        {"SMITHS", false, 0, 0},
        {"JOHN", true, 0, 1311},
        {"JOHN SMITH", true, 1, 0},
        {"john-smith", true, 1, 0},    // '-' is a separator like the blank
        {"JOHN  SMITH", false, 0, 0},  // two separators
        {"MARY  ANN", true, 0, 12},
        {"MARY-ANN", false, 0, 0},
        {"O'NEIL", true, 40, 0},
        {"o'neil", true, 40, 0},
        {"ONEIL", true, 40, 0},
        {"O-NEIL", true, 7, 0},
        {"O NEIL", true, 7, 0},
        {"", false, 0, 0},  // the root carries no data
        {"''", false, 0, 0},
        {"NOBODY", false, 0, 0},
    };
    for (const Case& c : cases) {
        FieldCounts counts;
        EXPECT_EQ(c.found, kdx_.containsKey(c.key, counts)) << c.key;
        EXPECT_EQ(c.sn, counts.snCount) << c.key;
        EXPECT_EQ(c.gn, counts.gnCount) << c.key;
        EXPECT_EQ(c.found, kdx_.getID(c.key) != nullptr) << c.key;
    }
    EXPECT_EQ(kdx_.getID("ONEIL"), kdx_.getID("o'neil"));
    EXPECT_NE(kdx_.getID("ONEIL"), kdx_.getID("O-NEIL"));
    EXPECT_EQ(kdx_.getID("O NEIL"), kdx_.getID("O-NEIL"));
}

TEST_P(NamesImage, RecordsArriveInCountryOrderWithEveryCountCode) {
    struct Case {
        const char* key;
        std::vector<std::string> calls;
    } cases[] = {
        {"JOHN", {"reset", "75:0,0,0,800", "192:0,0,0,256", "237:0,0,0,255"}},
        {"SMITH", {"reset", "75:1200,0,0,0", "237:5000,0,0,3"}},
        {"JOHN SMITH", {"reset", "237:1,0,0,0"}},
        {"KIM", {"reset", "117:300,1,0,70000"}},  // SN, F, M, UN in that order
        {"ZZ", {"reset", "29:0,0,0,0"}},
        {"MAX", {"reset", "237:16777215,0,0,0"}},
        {"HUGE", {"reset", "237:16777215,0,0,0"}},  // clipped when the image was built
    };
    for (const Case& c : cases) {
        Recorder r;
        ASSERT_TRUE(kdx_.containsKey(c.key, r)) << c.key;
        EXPECT_EQ(c.calls, r.calls) << c.key;
        Recorder byNode;
        kdx_.getData(kdx_.getID(c.key), byNode);
        EXPECT_EQ(c.calls, byNode.calls) << c.key;
    }
}

TEST_P(NamesImage, AMissingKeyLeavesTheReceiverAlone) {
    FieldCounts counts;
    counts.gnCount = 7;
    counts.snCount = 9;
    EXPECT_FALSE(kdx_.containsKey("SMYTH", counts));
    EXPECT_EQ(7, counts.gnCount);
    EXPECT_EQ(9, counts.snCount);
    // A found key starts the sums again.
    EXPECT_TRUE(kdx_.containsKey("ONEIL", counts));
    EXPECT_EQ(0, counts.gnCount);
    EXPECT_EQ(40, counts.snCount);

    Recorder r;
    EXPECT_FALSE(kdx_.containsKey("JOHNS", r));
    EXPECT_TRUE(r.calls.empty());
}

TEST_P(NamesImage, LongestMatchCountsPrefixesWithData) {
    struct Case {
        std::vector<std::string> tokens;
        int count;
        std::vector<std::string> calls;  // empty: receiver untouched
    } cases[] = {
        {{"A", "B", "C"}, 2, {"reset", "29:3,0,0,0"}},  // A B has no data
        {{"a", "b", "c"}, 2, {"reset", "29:3,0,0,0"}},
        {{"A", "X", "C"}, 1, {"reset", "29:2,0,0,0"}},  // the walk stops at X
        {{"A", "B"}, 1, {"reset", "29:2,0,0,0"}},
        {{"JOHN", "SMITH", "JR"}, 2, {"reset", "237:1,0,0,0"}},
        {{"MARY", "", "ANN"}, 1, {"reset", "237:0,0,0,12"}},  // an empty token is one more separator
        {{"X", "A"}, 0, {}},
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        Recorder r;
        EXPECT_EQ(c.count, kdx_.longestMatch(c.tokens, r));
        EXPECT_EQ(c.calls, r.calls);
    }
}

TEST_P(NamesImage, SearchStateStepsTokenByToken) {
    SearchState s(kdx_);
    EXPECT_EQ(kdx_.root(), s.root);
    EXPECT_EQ(kdx_.root(), s.cursor);
    EXPECT_TRUE(s.matching);
    EXPECT_FALSE(s.found);
    EXPECT_FALSE(s.started);

    NodeAddress john = s.addToken("JOHN");
    EXPECT_TRUE(s.started && s.matching && s.found);
    EXPECT_EQ(kdx_.getID("JOHN"), john);

    NodeAddress a = s.addToken("S");  // on the path of JOHN SMITH, without data
    EXPECT_EQ(SearchState::NOT_FOUND, a);
    EXPECT_TRUE(s.matching);
    EXPECT_FALSE(s.found);

    EXPECT_EQ(SearchState::NOT_FOUND, s.addToken("MITH"));  // one more separator: JOHN S MITH
    EXPECT_FALSE(s.matching);
    EXPECT_EQ(SearchState::NOT_FOUND, s.addToken(""));  // failed for good
    EXPECT_FALSE(s.matching);

    Recorder r;
    s.visitData(john, r);
    EXPECT_EQ((std::vector<std::string>{"reset", "75:0,0,0,800", "192:0,0,0,256", "237:0,0,0,255"}), r.calls);

    // An address that stands for no node delivers nothing.
    Recorder none;
    s.visitData(SearchState::NOT_FOUND, none);
    s.visitData(nullptr, none);
    EXPECT_EQ((std::vector<std::string>{"reset", "reset"}), none.calls);

    SearchState t(kdx_);
    EXPECT_TRUE(t.advanceToNextNode('7', true));  // skipped characters keep the default
    EXPECT_FALSE(t.advanceToNextNode('7', false));
    EXPECT_EQ(kdx_.root(), t.cursor);
}

TEST(KDX, FieldCountsSaturateInsteadOfOverflowing) {
    ImageBuilder b;
    for (int country = 20; country <= 254; ++country) {
        b.add("EVERYWHERE", country, all(16777215, 16777215, 16777215, 16777215));
        if (country < 120) b.add("COMMON", country, all(16777215, 0, 0, 1));
    }
    const std::string image = b.build();
    KDX kdx(image.data());
    FieldCounts everywhere;
    ASSERT_TRUE(kdx.containsKey("EVERYWHERE", everywhere));
    EXPECT_EQ(INT_MAX, everywhere.gnCount);  // 235 x 3 x 16,777,215
    EXPECT_EQ(INT_MAX, everywhere.snCount);  // 235 x 16,777,215
    FieldCounts common;
    ASSERT_TRUE(kdx.containsKey("COMMON", common));
    EXPECT_EQ(100 * 16777215, common.snCount);  // 1,677,721,500 still fits
    EXPECT_EQ(100, common.gnCount);

    FieldCounts direct;
    direct.gnCount = INT_MAX - 1;
    direct.content(30, 0, 1, 1, 1);
    EXPECT_EQ(INT_MAX, direct.gnCount);
}

TEST(KDX, DataOnTheRootAndEmptyDataBlocks) {
    ImageBuilder b;
    b.addKey("", 30, surname(5));
    b.add("B", 30, surname(1));
    const std::string image = b.build();
    KDX kdx(image.data());
    for (const char* key : {"", "'", "12"}) {
        FieldCounts c;
        EXPECT_TRUE(kdx.containsKey(key, c)) << key;
        EXPECT_EQ(5, c.snCount) << key;
    }
    EXPECT_EQ(kdx.root(), kdx.getID(""));

    // A size code with a data length of 0: found, reset, no records.
    const std::string empty = craft(bytes({0x20 | NO_CHILD, 0}));
    KDX zero(empty.data());
    Recorder r;
    EXPECT_TRUE(zero.containsKey("", r));
    EXPECT_EQ(std::vector<std::string>{"reset"}, r.calls);
    std::ostringstream dump;
    zero.dumpKDX(dump);
    EXPECT_EQ("", dump.str());
}

TEST(KDX, HeaderChecksInOrder) {
    const std::string valid = namesBuilder().build();
    struct Case {
        int offset;
        std::string bytes;
        const char* error;  // null: accepted
    } cases[] = {
        {0, "Q.V.R.Orh.", "QLMS057E 1"},
        {11, std::string(1, '\r'), "QLMS057E 1"},
        {12, "1243", "QLMS057E 2"},
        {20, "02", "QLMS057E 3"},  // "02" belongs to the mark "4321"
        {12, std::string("4321\0\0\0\x48", 8) + "20", "QLMS057E 3"},
        {12, std::string("4321\x48\0\0\0", 8) + "02", nullptr},  // little-endian header length
        {12, std::string("4321\0\0\0\x48", 8) + "02", "QLMS057E 6"},
        {22, "x", "QLMS057E 4"},
        {23, std::string(1, '\0'), "QLMS057E 4"},
        {40, "KDB", "QLMS057E 5"},
        {71, "x", "QLMS057E 5"},
        {16, std::string("\0\0\0\x49", 4), "QLMS057E 6"},
        {32, "anything", nullptr},                // bytes 32 to 39 are not examined
        {0, "Q.V.R.Orh.\0\n1243", "QLMS057E 1"},  // the first failing check is reported
    };
    for (const Case& c : cases) {
        std::string image = valid;
        image.replace(c.offset, c.bytes.size(), c.bytes);
        const std::string got = errorText([&] { KDX kdx(image.data()); });
        EXPECT_EQ(c.error ? c.error : "no error", got) << c.offset << " " << c.bytes;
    }
    try {
        std::string image = valid;
        image[45] = 'x';
        KDX kdx(image.data());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(1, e.level());
        EXPECT_EQ(5, e.detail());
    }
    EXPECT_EQ("QLMN056E Could not load KDX Library", errorText([] { KDX kdx(nullptr); }));
}

TEST(KDX, ImageLengthFromTheHeader) {
    const std::string with = namesBuilder().build(true);
    const std::string without = namesBuilder().build(false);
    EXPECT_EQ(with.size(), KDX(with.data()).length());
    EXPECT_EQ(0u, KDX(without.data()).length());
}

// Every cut of an image whose header gives the cut length: no read passes it
// (the buffer ends exactly there, so the address sanitizer would see one),
// lookups of nodes past it fail, records past it are not delivered, and the
// dump and the walk report the damage.
TEST(KDX, NoReadPassesTheImageLength) {
    ImageBuilder b = namesBuilder();
    const std::string full = b.build();
    const KDX whole(full.data());
    std::vector<std::string> keys;
    for (const auto& entry : b.entries()) keys.push_back(onomix::kordex::keyText(entry.first));

    for (std::size_t cut = HEADER_LENGTH; cut < full.size(); ++cut) {
        std::vector<unsigned char> image(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        std::uint64_t length = cut;
        for (int i = 31; i >= 24; --i, length >>= 8) image[i] = static_cast<unsigned char>(length & 0xff);
        const KDX kdx(image.data());
        for (const std::string& key : keys) {
            const std::size_t offset = static_cast<std::size_t>(whole.getID(key) - whole.image());
            Recorder all, part;
            whole.containsKey(key, all);
            const bool found = kdx.containsKey(key, part);
            EXPECT_EQ(offset < cut, found) << key << " cut at " << cut;
            if (!found) continue;
            // What arrives is the first records of the node, complete.
            ASSERT_LE(part.calls.size(), all.calls.size());
            EXPECT_TRUE(std::equal(part.calls.begin(), part.calls.end(), all.calls.begin())) << key;
        }
        const std::string dumped = errorText([&] {
            std::ostringstream out;
            kdx.dumpKDX(out);
        });
        EXPECT_EQ(0u, dumped.find("QLMS058E Malformed data record for ")) << dumped << " cut at " << cut;

        struct Walk : KDXVisitor {
            void onData(const KDX&, const unsigned char*, int) override {}
            bool onChild(char, const KDX& kdx, NodeAddress node) override {
                kdx.traverseTrie(node, *this);
                return true;
            }
        } walk;
        EXPECT_EQ("QLMS059E Malformed node", errorText([&] { kdx.traverseTrie(nullptr, walk); })) << cut;
    }
    // The last key in the image's order is ZZ: cutting its last byte names it.
    std::string image = full.substr(0, full.size() - 1);
    std::uint64_t length = image.size();
    for (int i = 31; i >= 24; --i, length >>= 8) image[i] = static_cast<char>(length & 0xff);
    EXPECT_EQ("QLMS058E Malformed data record for ZZ", errorText([&] {
                  std::ostringstream out;
                  KDX(image.data()).dumpKDX(out);
              }));
}

TEST(KDX, DumpWritesEveryKeyWithItsRecords) {
    ImageBuilder b;
    b.add("O'NEIL", IE, surname(40));
    b.add("O-NEIL", IE, surname(7));
    b.add("KIM", KR, all(300, 1, 0, 70000));
    b.add("KIM", US, given(2));
    const std::string image = b.build();
    std::ostringstream out;
    KDX(image.data()).dumpKDX(out);
    EXPECT_EQ("KIM\n"
              "    117(KR): SN=300 F=1 M=0 UN=70000\n"
              "    237(US): SN=0 F=0 M=0 UN=2\n"
              "O-NEIL\n"
              "    34(IE): SN=7 F=0 M=0 UN=0\n"
              "ONEIL\n"
              "    34(IE): SN=40 F=0 M=0 UN=0\n",
              out.str());
}

TEST(KDX, DumpReportsDamagedData) {
    // Root with the one child A (no data of its own), then A's data block.
    auto nodeA = [](const std::string& data, int length) { return bytes({1, 0x20 | NO_CHILD, length}) + data; };
    ImageBuilder country5;
    country5.add("AB", 5, surname(1));
    struct Case {
        std::string image;
        const char* error;
    } cases[] = {
        {country5.build(), "QLMS058E Invalid country code in data for AB"},
        {craft(nodeA(bytes({30, 0x40, 22, 0x40}), 4)), "QLMS058E Misordered culture IDs in data for A"},
        {craft(nodeA(bytes({30, 0x40, 30, 0x40}), 4)), "QLMS058E Misordered culture IDs in data for A"},
        // Checked in order: the misordering of 30, 5 wins over the invalid 5.
        {craft(nodeA(bytes({30, 0x40, 5, 0x40}), 4)), "QLMS058E Misordered culture IDs in data for A"},
        // A record of five bytes in a data block of three.
        {craft(nodeA(bytes({30, 0xc0, 0, 0, 9}), 3)), "QLMS058E Malformed data record for A"},
        // Branch with B before A.
        {craft(bytes({0x82, 2, 4, 1, 4, 0x3f, 2, 30, 0x40, 0x3f, 2, 30, 0x40})),
         "QLMS058E Partial key = : Out-of-order children"},
        {craft(bytes({28})), "QLMS058E Partial key = : tempChild = \x1c"},
        // Branch whose second entry has code 27, printed as '['.
        {craft(bytes({0x82, 1, 4, 27, 4, 0x3f, 2, 30, 0x40, 0x3f, 2, 30, 0x40})),
         "QLMS058E Partial key = : children[\x01] = ["},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        const std::string got = errorText([&] { KDX(c.image.data()).dumpKDX(out); });
        EXPECT_EQ(c.error, got);
    }
}

// Every node takes at least one byte, so a damaged or hostile image can chain
// as many nodes as it has bytes: the dump follows such a chain to its end, or
// reports where it breaks off, however deep it goes.
TEST(KDX, DumpFollowsChainsDeeperThanTheCallStack) {
    // Nodes with the one child A and no data, then a node with one record.
    const std::string leaf = bytes({0x20 | NO_CHILD, 2, 30, 0x40});
    auto chain = [&](size_t depth) { return craft(std::string(depth, '\x01') + leaf); };
    std::ostringstream shallow;
    KDX(chain(3).data()).dumpKDX(shallow);
    ASSERT_EQ(0u, shallow.str().find("AAA\n"));
    const std::string record = shallow.str().substr(4);
    ASSERT_FALSE(record.empty());

    const size_t depth = 200000;
    const std::string deepImage = chain(depth);
    std::ostringstream deep;
    KDX(deepImage.data()).dumpKDX(deep);
    EXPECT_EQ(std::string(depth, 'A') + "\n" + record, deep.str());

    const std::string cutImage = craft(std::string(depth, '\x01'));
    const std::string cut = errorText([&] {
        std::ostringstream out;
        KDX(cutImage.data()).dumpKDX(out);
    });
    EXPECT_EQ("QLMS058E Malformed data record for " + std::string(depth, 'A'), cut);
}

struct Collector : KDXVisitor {
    std::set<std::string> keys;
    std::vector<int> lengths;
    std::string key;
    bool descend = true;
    int children = 0;
    void onData(const KDX&, const unsigned char*, int length) override {
        keys.insert(key);
        lengths.push_back(length);
    }
    bool onChild(char letter, const KDX& kdx, NodeAddress node) override {
        ++children;
        if (!descend) return false;
        key += letter;
        kdx.traverseTrie(node, *this);
        key.pop_back();
        return true;
    }
};

TEST(KDX, TraverseTrieVisitsEveryNodeWithData) {
    ImageBuilder b = namesBuilder();
    const std::string image = b.build();
    KDX kdx(image.data());
    Collector all;
    kdx.traverseTrie(nullptr, all);
    std::set<std::string> expected;
    for (const auto& entry : b.entries()) expected.insert(onomix::kordex::keyText(entry.first));
    EXPECT_EQ(expected, all.keys);

    Collector first;
    first.descend = false;
    kdx.traverseTrie(nullptr, first);
    EXPECT_EQ(1, first.children);  // onChild returned false
    EXPECT_TRUE(first.keys.empty());

    // The data block handed over is the node's own: country, codes, one byte.
    Collector oneil;
    oneil.descend = false;
    const NodeAddress node = kdx.getID("ONEIL");
    kdx.traverseTrie(node, oneil);
    EXPECT_EQ(std::vector<int>{3}, oneil.lengths);

    const std::string bad = craft(bytes({0x82, 1, 4, 28, 4, 0x3f, 2, 30, 0x40, 0x3f, 2, 30, 0x40}));
    Collector c;
    EXPECT_EQ("QLMS059E proxyToChar()", errorText([&] { KDX(bad.data()).traverseTrie(nullptr, c); }));
    // A non-branch node with a code above 26 simply has no child.
    const std::string leaf = craft(bytes({0x20 | 28, 2, 30, 0x40}));
    Collector d;
    KDX(leaf.data()).traverseTrie(nullptr, d);
    EXPECT_EQ(0, d.children);
    EXPECT_EQ(std::set<std::string>{""}, d.keys);
}

}  // namespace
