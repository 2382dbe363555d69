#include "index/DigraphBitmapArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engine/ShortNames.h"
#include "index/KeyWalk.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::questor;

namespace {

uint64_t bits(std::initializer_list<int> list) {
    uint64_t key = 0;
    for (int b : list) key |= uint64_t(1) << b;
    return key;
}

std::string errorOf(const DigraphBitmapArray& a, const std::string& text, bool compressed) {
    try {
        a.termKey(text, compressed);
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

BitmapFieldSearch search(double threshold, bool initialOnInitial = false, bool initialOnToken = false) {
    BitmapFieldSearch s;
    s.threshold = threshold;
    s.initialOnInitial = initialOnInitial;
    s.initialOnToken = initialOnToken;
    return s;
}

// The environment switch is read once per process, so cases that set it run
// in a freshly started child process.
class ShortNames : public ::testing::Test {
protected:
    void SetUp() override { ::testing::FLAGS_gtest_death_test_style = "threadsafe"; }
};

// Exits 0 when the signature of text equals expected with the switch set to
// value (null: unset), 1 otherwise, 2 on an exception.
void childSignature(const char* value, int field, const char* text, bool compressed, uint64_t expected) {
    if (value)
        setenv("ZYL_SHORT_NAMES", value, 1);
    else
        unsetenv("ZYL_SHORT_NAMES");
    try {
        DigraphBitmapArray a(field, false);
        std::exit(a.termKey(std::string(text), compressed) == expected ? 0 : 1);
    } catch (...) {
        std::exit(2);
    }
}

}  // namespace

// Expected bits are read off the digraph grids cell by cell; the comment of
// each case lists the digraphs with "_" for the blank.
TEST(DigraphSignature, TermsOfEveryMap) {
    unsetenv("ZYL_SHORT_NAMES");
    struct Case {
        int field;
        bool regularized;
        const char* text;
        bool compressed;
        uint64_t expected;
    };
    const Case cases[] = {
        // _J=23 JO=19 OH=18 HN=59 N_=2
        {1, false, "JOHN", false, bits({2, 18, 19, 23, 59})},
        // ON shares bit 18 with OH
        {1, false, "JON", false, bits({2, 18, 19, 23})},
        // _J=23 JO=19 OA=54 AN=0 N_=2
        {1, false, "JOAN", false, bits({0, 2, 19, 23, 54})},
        // one character: the opening digraph alone
        {1, false, "J", false, bits({23})},
        {1, false, "", false, 0},
        // regularized given names: _M=5 MA=9 AR=10 RI=7 IA=26 A_=0
        {1, true, "MARIA", false, bits({0, 5, 7, 9, 10, 26})},
        // _J=20 JO=61 OH=21 HN=23 N_=2
        {1, true, "JOHN", false, bits({2, 20, 21, 23, 61})},
        // surnames, compressed: ND across the blank replaces N_ and _D
        {2, false, "VAN DYKE", true, bits({0, 15, 29, 40, 43, 55, 61, 62})},
        {2, false, "VAN DYKE", false, bits({0, 1, 15, 29, 43, 55, 60, 61, 62})},
        // _S=6 SM=44 MI=61 IT=59 TH=60 H_=61
        {2, false, "SMITH", false, bits({6, 44, 59, 60, 61})},
        // regularized surnames: _S=4 SM=37 MI=57 IT=59 TH=29 H_=61
        {2, true, "SMITH", false, bits({4, 29, 37, 57, 59, 61})},
        // organisation rule (47 idx(x) + idx(y)) mod 64; RP and P_ share 46
        {3, false, "ACME CORP", true, bits({2, 3, 35, 42, 44, 46, 56, 62})},
        // _A=3 A&=36 &B=29 B_=28 _2=31 2_=17 (compressed: B2=11 instead of B_ and _2)
        {3, false, "A&B 2", false, bits({3, 17, 28, 29, 31, 36})},
        {3, false, "A&B 2", true, bits({3, 11, 17, 29, 36})},
        // a trailing blank is a mapped digraph there: __=48
        {3, false, "AB ", false, bits({1, 3, 28, 48})},
        // the organisation map ignores the regularized flag
        {3, true, "ACME CORP", true, bits({2, 3, 35, 42, 44, 46, 56, 62})},
        // any other field type selects the organisation map
        {4, false, "A&B 2", false, bits({3, 17, 28, 29, 31, 36})},
        // compressed text may hold two blanks in a row: _A=9 AL=19, then L_=50
        // and _B=52 step over the blanks, BO=32 O_=24
        {1, false, "AL  BO", true, bits({9, 19, 24, 32, 50, 52})},
    };
    for (const Case& c : cases) {
        DigraphBitmapArray a(c.field, c.regularized);
        EXPECT_EQ(c.expected, a.termKey(std::string(c.text), c.compressed))
            << c.field << " " << c.regularized << " '" << c.text << "' " << c.compressed;
        std::string text(c.text);
        BufString view(text.data(), text.data() + text.size());
        EXPECT_EQ(c.expected, a.termKey(view, c.compressed)) << c.text;
    }
}

TEST(DigraphSignature, KeyRecordsCarryTheBitCount) {
    DigraphBitmapArray a(1, false);
    std::string john = "JOHN";
    BufString t(john.data(), john.data() + john.size());
    BitmapKeyInfo k = a.keyInfo(t, false);
    BitmapSimpleKey s = a.simpleKey(t, false);
    BitmapComplexKey c = a.complexKey(t, false);
    BitmapQueryKey q = a.queryKey(t, false);
    const uint64_t expected = bits({2, 18, 19, 23, 59});
    const std::vector<const BitmapKeyInfo*> keys = {&k, &s, &c, &q};
    for (const BitmapKeyInfo* key : keys) {
        EXPECT_EQ(expected, key->signature);
        EXPECT_EQ(5, key->bitCount);
    }
    EXPECT_TRUE(s.ids.empty());
    EXPECT_TRUE(c.ids.empty());

    BufString empty;
    BitmapKeyInfo e = a.keyInfo(empty, true);
    EXPECT_EQ(0u, e.signature);
    EXPECT_EQ(0, e.bitCount);
}

TEST(DigraphSignature, BitCountOverAllQuarters) {
    EXPECT_EQ(0, DigraphBitmapArray::bitCount(0));
    EXPECT_EQ(64, DigraphBitmapArray::bitCount(~uint64_t(0)));
    EXPECT_EQ(4, DigraphBitmapArray::bitCount(bits({0, 16, 32, 63})));
    EXPECT_EQ(16, DigraphBitmapArray::bitCount(0xffff000000000000ULL));
}

TEST(DigraphSignature, DiceScores) {
    EXPECT_EQ(0.0, DigraphBitmapArray::score(0, 0));
    EXPECT_EQ(0.0, DigraphBitmapArray::score(5, 0));
    EXPECT_DOUBLE_EQ(8.0 / 9.0, DigraphBitmapArray::score(4, 9));
    EXPECT_DOUBLE_EQ(1.0, DigraphBitmapArray::score(64, 128));
    EXPECT_DOUBLE_EQ(2.0 / 129.0, DigraphBitmapArray::score(1, 129));
}

TEST(DigraphSignature, InvalidDigraphs) {
    unsetenv("ZYL_SHORT_NAMES");
    DigraphBitmapArray gn(1, false);
    DigraphBitmapArray snReg(2, true);
    DigraphBitmapArray on(3, false);
    struct Case {
        const DigraphBitmapArray* array;
        const char* text;
        bool compressed;
        const char* error;
    };
    const Case cases[] = {
        {&gn, "J1", false, "QLMH066E invalid digraph = J1"},
        {&gn, "Jo", false, "QLMH066E invalid digraph = Jo"},
        // the opening digraph of a one-character term already fails
        {&gn, "1", false, "QLMH066E invalid digraph =  1"},
        // trailing and leading blanks need blank-blank, which no person map holds
        {&gn, "AB ", false, "QLMH066E invalid digraph =   "},
        {&snReg, " AB", false, "QLMH066E invalid digraph =   "},
        // two blanks in a row are fine only in compressed text, three never
        {&gn, "AL  BO", false, "QLMH066E invalid digraph =   "},
        {&gn, "AL   BO", true, "QLMH066E invalid digraph =   "},
        // the organisation map holds digits but no lower case and no other byte
        {&on, "Acme", false, "QLMH066E invalid digraph = Ac"},
        {&on, "A*B", false, "QLMH066E invalid digraph = A*"},
        {&on, "\xc3\x89", false, "QLMH066E invalid digraph =  \xc3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.error, errorOf(*c.array, c.text, c.compressed)) << c.text;

    try {
        gn.termKey(std::string("J1"), false);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(0, e.level());
        EXPECT_EQ('H', e.module());
        EXPECT_EQ(66, e.code());
        EXPECT_EQ(-1, e.detail());
    }
}

TEST(DigraphSignature, BitmapForDigraph) {
    DigraphBitmapArray gn(1, false);
    DigraphBitmapArray on(3, false);
    EXPECT_EQ(bits({23}), gn.bitmapForDigraph(Digraph(' ', 'J')));
    EXPECT_EQ(bits({59}), gn.bitmapForDigraph(Digraph('H', 'N')));
    EXPECT_EQ(bits({48}), on.bitmapForDigraph(Digraph(' ', ' ')));
    EXPECT_THROW(gn.bitmapForDigraph(Digraph(' ', ' ')), Exception);
    EXPECT_THROW(gn.bitmapForDigraph(Digraph('A', '1')), Exception);
}

TEST(DigraphMaps, PersonMapsHoldEveryPairButBlankBlank) {
    void (*loaders[])(DigraphMap&) = {&DigraphBitmapArray::loadGn, &DigraphBitmapArray::loadGnReg,
                                      &DigraphBitmapArray::loadSn, &DigraphBitmapArray::loadSnReg};
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
    for (auto load : loaders) {
        DigraphMap map;
        load(map);
        EXPECT_EQ(728u, map.size());
        int perBit[64] = {};
        for (char x : letters)
            for (char y : letters) {
                uint64_t mask = 0;
                bool held = map.find(Digraph(x, y), mask);
                EXPECT_EQ(!(x == ' ' && y == ' '), held) << x << y;
                if (held) {
                    ASSERT_EQ(1, DigraphBitmapArray::bitCount(mask));
                    for (int b = 0; b < 64; ++b) perBit[b] += (mask >> b) & 1;
                }
            }
        for (int b = 0; b < 64; ++b) EXPECT_LE(1, perBit[b]) << "bit " << b << " carries no digraph";
        EXPECT_FALSE(map.contains(Digraph('A', '1')));
        EXPECT_FALSE(map.contains(Digraph('a', 'b')));
    }
}

TEST(DigraphMaps, OrganisationMapFollowsItsRule) {
    DigraphMap map;
    DigraphBitmapArray::loadOn(map);
    const std::string alphabet = std::string(OnTokenCharSet) + " ";
    ASSERT_EQ(46u, alphabet.size());
    EXPECT_EQ(2116u, map.size());
    int perBit[64] = {};
    for (size_t x = 0; x < alphabet.size(); ++x)
        for (size_t y = 0; y < alphabet.size(); ++y) {
            uint64_t mask = 0;
            ASSERT_TRUE(map.find(Digraph(alphabet[x], alphabet[y]), mask));
            const int bit = static_cast<int>((47 * x + y) % 64);
            EXPECT_EQ(uint64_t(1) << bit, mask);
            ++perBit[bit];
        }
    for (int b = 0; b < 64; ++b) {
        EXPECT_GE(perBit[b], 32);
        EXPECT_LE(perBit[b], 34);
    }
    // the first digraphs of row 0
    for (const char* d : {"AA", "BR", "C8", "EE", "FV"}) {
        uint64_t mask = 0;
        ASSERT_TRUE(map.find(Digraph(d[0], d[1]), mask));
        EXPECT_EQ(1u, mask) << d;
    }
}

TEST(DigraphMaps, RowFormatFailures) {
    struct Case {
        std::vector<std::string> rows;
        const char* error;
    };
    const Case cases[] = {
        {{"AB:C"}, "QLMH066E invalid digraph size at line, 0, val = C, line = AB:C"},
        {{"AB", "CD::EF"}, "QLMH066E invalid digraph size at line, 1, val = , line = CD::EF"},
        {{"ab"}, "QLMH066E invalid digraph at line, 0, val = ab, line = ab"},
        {{"AB", "", "CD:AB"}, "QLMH066E duplicate digraph at line, 2, val = AB, line = CD:AB"},
        {std::vector<std::string>(65, ""), "QLMH066E invalid digraph row count = 65"},
    };
    for (const Case& c : cases) {
        DigraphMap map;
        try {
            DigraphBitmapArray::addDigraphs(c.rows, map);
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const Exception& e) {
            EXPECT_STREQ(c.error, e.what());
        }
    }

    // a ':' at the very end gives no empty last piece
    DigraphMap map;
    DigraphBitmapArray::addDigraphs({"AB:", "", "  :C9:"}, map);
    EXPECT_EQ(3u, map.size());
    uint64_t mask = 0;
    ASSERT_TRUE(map.find(Digraph('C', '9'), mask));
    EXPECT_EQ(bits({2}), mask);
    ASSERT_TRUE(map.find(Digraph('A', 'B'), mask));
    EXPECT_EQ(bits({0}), mask);
}

TEST(DigraphMatch, TermKeys) {
    DigraphBitmapArray gn(1, false);
    const BitmapKeyInfo john(bits({2, 18, 19, 23, 59}), 5);
    const BitmapKeyInfo jon(bits({2, 18, 19, 23}), 4);
    const BitmapKeyInfo joan(bits({0, 2, 19, 23, 54}), 5);
    const BitmapKeyInfo j(bits({23}), 1);
    const BitmapKeyInfo k(bits({40}), 1);
    const BitmapKeyInfo empty;

    struct Case {
        const BitmapKeyInfo* a;
        const BitmapKeyInfo* b;
        BitmapFieldSearch s;
        bool match;
        const char* why;
    };
    const Case cases[] = {
        {&empty, &john, search(1.0), true, "an empty key matches everything"},
        {&john, &empty, search(1.0), true, "either side empty"},
        {&john, &jon, search(0.88), true, "Dice 8/9"},
        {&john, &jon, search(0.9), false, "Dice 8/9 below 0.9"},
        {&joan, &john, search(0.6), true, "Dice 6/10 reaches 0.6"},
        {&joan, &john, search(0.61), false, "Dice 6/10 below 0.61"},
        {&j, &john, search(0.9, false, true), true, "initial on token with a common bit"},
        {&john, &j, search(0.9, false, true), true, "initial on token either side"},
        {&k, &john, search(0.0, false, true), false, "initial on token without a common bit"},
        {&j, &john, search(0.33), true, "no flag: Dice 2/6"},
        {&j, &john, search(0.34), false, "no flag: Dice 2/6 below 0.34"},
        {&j, &john, search(0.34, true, false), false, "initial on initial does not cover a token"},
        {&j, &j, search(1.0, true, false), true, "two equal initials"},
        {&j, &j, search(1.0, false, true), true, "initial on token also covers two initials"},
        {&j, &k, search(0.0, true, false), false, "two different initials with a flag"},
        {&j, &k, search(0.0), true, "two different initials score 0, threshold 0"},
        {&j, &k, search(0.01), false, "two different initials score 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.match, gn.termKeyMatch(*c.a, *c.b, c.s)) << c.why;
}

TEST(DigraphMatch, CompressedKeys) {
    DigraphBitmapArray sn(2, false);
    const BitmapQueryKey query(bits({0, 15, 29, 40, 43, 55, 61, 62}), 8);
    BitmapSimpleKey same(bits({0, 15, 29, 40, 43, 55, 61, 62}), 8);
    BitmapSimpleKey half(bits({0, 15, 29, 40, 1, 2, 3, 4}), 8);
    BitmapSimpleKey one(bits({15}), 1);
    BitmapSimpleKey none;
    const BitmapQueryKey emptyQuery;
    EXPECT_TRUE(sn.compressedKeyMatch(query, same, search(1.0)));
    EXPECT_TRUE(sn.compressedKeyMatch(query, half, search(0.5)));
    EXPECT_FALSE(sn.compressedKeyMatch(query, half, search(0.51)));
    // no initial rule for whole fields: 2/9
    EXPECT_FALSE(sn.compressedKeyMatch(query, one, search(0.3, true, true)));
    EXPECT_TRUE(sn.compressedKeyMatch(query, one, search(0.2)));
    // no empty-key rule either: empty keys score 0
    EXPECT_FALSE(sn.compressedKeyMatch(emptyQuery, none, search(0.01)));
    EXPECT_TRUE(sn.compressedKeyMatch(emptyQuery, none, search(0.0)));
    EXPECT_FALSE(sn.compressedKeyMatch(emptyQuery, same, search(0.01)));
}

// The bounds a walk through a list tests stored keys with decide as the two
// key tests do, for every bit count on both sides, thresholds that fall on a
// Dice value exactly, and every pair of initial flags.
TEST(DigraphMatch, BoundsDecideAsTheKeyTests) {
    DigraphBitmapArray gn(1, false);
    uint64_t state = 49;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 11;
    };
    // A key of n bits, taking some of its bits from `from` so that the two
    // share anything from none to all of them.
    auto keyOf = [&next](int n, uint64_t from) {
        uint64_t key = 0;
        for (int bit = 0; bit < 64 && DigraphBitmapArray::bitCount(key) < n; ++bit)
            if ((from >> bit & 1) && next() % 2) key |= uint64_t(1) << bit;
        while (DigraphBitmapArray::bitCount(key) < n) key |= uint64_t(1) << (next() % 64);
        return key;
    };
    const double thresholds[] = {0.0, 0.01, 2.0 * 8 / 18, 0.4899, 0.5, 2.0 * 6 / 10, 0.8, 2.0 * 8 / 9, 1.0};
    size_t matches = 0, tests = 0;
    for (int ca = 0; ca <= 64; ca += (ca < 4 ? 1 : 5)) {
        const uint64_t q = keyOf(ca, 0);
        const BitmapQueryKey query(q, DigraphBitmapArray::bitCount(q));
        ASSERT_EQ(ca, query.bitCount);
        for (double t : thresholds) {
            for (int flags = 0; flags < 4; ++flags) {
                const BitmapFieldSearch s = search(t, flags & 1, flags & 2);
                const KeyMatchBound term = gn.termKeyBound(query, s);
                const KeyMatchBound whole = gn.compressedKeyBound(query, s);
                for (int cb = 0; cb <= 64; ++cb) {
                    for (int draw = 0; draw < 3; ++draw) {
                        const uint64_t k = keyOf(cb, draw == 0 ? q : next());
                        const BitmapSimpleKey stored(k, DigraphBitmapArray::bitCount(k));
                        ASSERT_EQ(DigraphBitmapArray::bitCount(q & k), KeyMatchBound::commonBits(q, k));
                        const bool expected = gn.termKeyMatch(query, stored, s);
                        ASSERT_EQ(expected, term.matches(stored))
                            << "bits " << ca << "/" << cb << ", threshold " << t << ", flags " << flags;
                        ASSERT_EQ(gn.compressedKeyMatch(query, stored, s), whole.matches(stored))
                            << "bits " << ca << "/" << cb << ", threshold " << t;
                        matches += expected;
                        ++tests;
                    }
                }
            }
        }
    }
    // Both answers came up often.
    EXPECT_GT(matches * 5, tests);
    EXPECT_LT(matches * 5, tests * 4);
}

namespace {

// Which of a table of stored keys pass which bounds, as a key walk sees them.
struct PassWalk {
    const std::vector<KeyMatchBound>& bounds;
    const std::vector<BitmapSimpleKey>& keys;
    std::vector<bool>& passed;

    template <typename Bits>
    void run() const {
        for (const KeyMatchBound& b : bounds)
            for (const BitmapSimpleKey& k : keys) passed.push_back(passes<Bits>(b, k));
    }
};

}  // namespace

// Both ways a key walk counts common bits, the portable one and the one for
// processors with a bit-count instruction (which is then the one walks run),
// pass exactly the keys the bound's own test passes.
TEST(DigraphMatch, KeyWalksPassWhatTheBoundsPass) {
    DigraphBitmapArray gn(1, false);
    uint64_t state = 7;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state;
    };
    std::vector<BitmapSimpleKey> keys;
    for (int i = 0; i < 400; ++i) {
        // Sparse and dense keys alike, with the top bit and none.
        const uint64_t k = i == 0 ? 0 : i == 1 ? ~uint64_t(0) : (next() & next()) | (i % 2 ? uint64_t(1) << 63 : 0);
        keys.emplace_back(k, DigraphBitmapArray::bitCount(k));
    }
    std::vector<KeyMatchBound> bounds;
    for (double t : {0.0, 0.3, 0.5, 0.8, 1.0})
        for (int i = 0; i < 4; ++i) {
            const uint64_t q = next() & next();
            const BitmapFieldSearch s = search(t);
            bounds.push_back(gn.termKeyBound(BitmapQueryKey(q, DigraphBitmapArray::bitCount(q)), s));
        }
    std::vector<bool> expected;
    for (const KeyMatchBound& b : bounds)
        for (const BitmapSimpleKey& k : keys) expected.push_back(b.matches(k));
    std::vector<bool> portable, chosen;
    keywalk::portable(PassWalk{bounds, keys, portable});
    runKeyWalk(PassWalk{bounds, keys, chosen});
    EXPECT_EQ(expected, portable);
    EXPECT_EQ(expected, chosen);
#if defined(__x86_64__) && defined(__GNUC__)
    if (keywalk::hasBitCount()) {
        std::vector<bool> hardware;
        keywalk::hardware(PassWalk{bounds, keys, hardware});
        EXPECT_EQ(expected, hardware);
    }
#endif
    // Both answers came up.
    const auto passing = std::count(expected.begin(), expected.end(), true);
    EXPECT_GT(passing, 0);
    EXPECT_LT(static_cast<size_t>(passing), expected.size());
}

TEST(DigraphSignature, PrettyKey) {
    EXPECT_EQ("1" + std::string(63, '0'), DigraphBitmapArray::prettyKey(1));
    EXPECT_EQ(std::string(63, '0') + "1", DigraphBitmapArray::prettyKey(1UL << 63));
    EXPECT_EQ("0011" + std::string(60, '0'), DigraphBitmapArray::prettyKey(12));
}

TEST(DigraphSignature, ConcurrentFirstConstructions) {
    // Every thread may be the one that builds the tables; none may see them
    // half built.
    const uint64_t john = bits({2, 18, 19, 23, 59});
    const uint64_t acme = bits({2, 3, 35, 42, 44, 46, 56, 62});
    std::vector<int> ok(16, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([i, &ok, john, acme] {
            DigraphBitmapArray a(i % 2 ? 1 : 3, false);
            uint64_t key = a.termKey(std::string(i % 2 ? "JOHN" : "ACME CORP"), true);
            ok[i] = key == (i % 2 ? john : acme);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(1, ok[i]) << i;
}

TEST_F(ShortNames, EnableAddsClosingDigraphsOfShortTerms) {
    // ANN: _A=9 AN=0 NN=63 N_=2, plus A_=1
    EXPECT_EXIT(childSignature("enable", 1, "ANN", false, bits({0, 1, 2, 9, 63})), ::testing::ExitedWithCode(0), "");
    // ANNIE has five characters: A_=1 N_=2 I_=16 E_=6 join _A=9 AN=0 NN=63 NI=49 IE=53
    EXPECT_EXIT(childSignature("enable", 1, "ANNIE", false, bits({0, 1, 2, 6, 9, 16, 49, 53, 63})),
                ::testing::ExitedWithCode(0), "");
    // six characters: no closing digraphs beyond S_
    EXPECT_EXIT(childSignature("enable", 1, "ANNIES", false, bits({0, 9, 30, 49, 53, 57, 63})),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(ShortNames, OnlyTheExactValueEnables) {
    const uint64_t plain = bits({0, 2, 9, 63});
    for (const char* value : {"Enable", "enabled", "enabl", "", "ENABLE"})
        EXPECT_EXIT(childSignature(value, 1, "ANN", false, plain), ::testing::ExitedWithCode(0), "") << value;
    EXPECT_EXIT(childSignature(nullptr, 1, "ANN", false, plain), ::testing::ExitedWithCode(0), "");
}

TEST_F(ShortNames, BlanksOfShortCompressedTexts) {
    // Person maps: the blank adds nothing (no blank-blank digraph), so two
    // short words still get a signature: _A=9 AL=19 LB=26 BO=32 O_=24, plus
    // A_=1 L_=50 B_=50.
    EXPECT_EXIT(childSignature("enable", 1, "AL BO", true, bits({1, 9, 19, 24, 26, 32, 50})),
                ::testing::ExitedWithCode(0), "");
    // the same text without the switch
    EXPECT_EXIT(childSignature(nullptr, 1, "AL BO", true, bits({9, 19, 24, 26, 32})), ::testing::ExitedWithCode(0), "");
    // Organisation map: blank-blank is bit 48 and stays in. _A=3 AB=1 B_=28
    // A_=45 __=48
    EXPECT_EXIT(childSignature("enable", 3, "A B", true, bits({1, 3, 28, 45, 48})), ::testing::ExitedWithCode(0), "");
}

TEST_F(ShortNames, SwitchIsReadOnce) {
    // The field scorer and the signatures must agree for the whole process,
    // so a later change of the environment is not seen.
    EXPECT_EXIT(
        {
            setenv("ZYL_SHORT_NAMES", "enable", 1);
            const bool first = shortNamesEnabled();
            unsetenv("ZYL_SHORT_NAMES");
            std::exit(first && shortNamesEnabled() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            unsetenv("ZYL_SHORT_NAMES");
            const bool first = shortNamesEnabled();
            setenv("ZYL_SHORT_NAMES", "enable", 1);
            DigraphBitmapArray a(1, false);
            // ANN keeps its plain signature: the tables took the value read first
            std::exit(
                !first && !shortNamesEnabled() && a.termKey(std::string("ANN"), false) == bits({0, 2, 9, 63}) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
