// The index of the moved names' cache: entries found by their keys' bytes
// through hashes the caller hands in. It answers as a plain ordered map of
// the same keys whatever the hashes (all alike, alike in the bits that pick
// a slot, or running past the table's last slot), through inserts and
// erases in any order; and the hash of a packed name reads its text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteKeyIndex.h"
#include "engine/PackedName.h"
#include "pn_scorer_fixture.h"

using onomix::questor::ByteKeyIndex;
using onomix::questor::packedTextHash;
using pntest::PackedName;

namespace {

struct Entry {
    std::string from;
};

// A small deterministic generator: the same operations on every run.
struct Steps {
    std::uint64_t state;
    unsigned next(unsigned bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>((state >> 33) % bound);
    }
};

}  // namespace

TEST(ByteKeyIndex, AnswersAsAnOrderedMapWhateverTheHashes) {
    const size_t most = 40;
    // Keys of one to three letters, some a prefix of another, so that a key
    // compared short would find the wrong entry.
    std::vector<std::string> keys;
    for (const char* k : {"A", "AB", "ABC", "B", "BA", "BAA", "C", "CA", "CB", "D"}) keys.push_back(k);
    for (int i = 0; i < 50; ++i) keys.push_back("K" + std::to_string(i));
    // The slots of an index of `most` entries: the smallest power of two of
    // twice as many, as the constructor takes it.
    size_t slots = 8;
    while (slots < 2 * most) slots *= 2;
    struct Hashing {
        const char* what;
        std::function<std::uint64_t(const std::string&)> hash;
    };
    const std::vector<Hashing> hashings{
        {"text hash", [](const std::string& k) { return std::hash<std::string>()(k); }},
        {"every key one hash", [](const std::string&) { return std::uint64_t{7}; }},
        {"alike in the slot bits, not above them",
         [slots](const std::string& k) { return std::uint64_t{3} + slots * std::hash<std::string>()(k); }},
        {"the last slots, running past the end",
         [slots](const std::string& k) { return std::uint64_t(slots - 1 - std::hash<std::string>()(k) % 3); }},
        {"two homes, one at the end", [slots](const std::string& k) { return k.size() % 2 ? slots - 1 : slots / 2; }},
    };
    for (const Hashing& h : hashings) {
        SCOPED_TRACE(h.what);
        // An index nothing went into finds nothing, cleared or not.
        ByteKeyIndex<Entry> untouched(most);
        EXPECT_EQ(untouched.find(h.hash(keys[0]), keys[0]), nullptr);
        untouched.clear();
        EXPECT_EQ(untouched.find(h.hash(keys[1]), keys[1]), nullptr);
        EXPECT_EQ(untouched.size(), 0u);
        ByteKeyIndex<Entry> index(most);
        std::map<std::string, Entry*> want;
        std::vector<std::unique_ptr<Entry>> owned;
        Steps steps{42};
        for (int step = 0; step < 3000; ++step) {
            const std::string& key = keys[steps.next(static_cast<unsigned>(keys.size()))];
            const auto it = want.find(key);
            if (it == want.end() && want.size() < most) {
                owned.push_back(std::make_unique<Entry>(Entry{key}));
                index.insert(h.hash(key), owned.back().get());
                want[key] = owned.back().get();
            } else if (it != want.end()) {
                index.erase(h.hash(key), it->second);
                want.erase(it);
            } else {
                // Full: an entry chosen by the step makes room, as the
                // cache's oldest does.
                auto victim = want.begin();
                std::advance(victim, steps.next(static_cast<unsigned>(want.size())));
                index.erase(h.hash(victim->first), victim->second);
                want.erase(victim);
            }
            ASSERT_EQ(index.size(), want.size()) << "step " << step;
            for (const std::string& k : keys) {
                const auto w = want.find(k);
                Entry* got = index.find(h.hash(k), k);
                ASSERT_EQ(got, w == want.end() ? nullptr : w->second) << "step " << step << " key " << k;
            }
        }
        // Cleared, nothing is found and every key goes in again.
        index.clear();
        EXPECT_EQ(index.size(), 0u);
        for (const std::string& k : keys) EXPECT_EQ(index.find(h.hash(k), k), nullptr) << k;
        std::vector<std::unique_ptr<Entry>> again;
        for (size_t i = 0; i < most; ++i) {
            again.push_back(std::make_unique<Entry>(Entry{keys[i]}));
            index.insert(h.hash(keys[i]), again.back().get());
        }
        for (size_t i = 0; i < most; ++i) EXPECT_EQ(index.find(h.hash(keys[i]), keys[i]), again[i].get()) << keys[i];
    }
}

TEST(ByteKeyIndex, APackedNameHashesByItsTextAndItsRecordTellsItApart) {
    onomix::questor::QuestorImpl engine;
    const auto keyOf = [](const PackedName& p) {
        return std::string(reinterpret_cast<const char*>(p.store()), p.size());
    };
    const PackedName plain = pntest::packPerson(engine, "OMAR SAMI", "HAMIDI");
    // The same parse under other cultures: the same text, other bytes.
    PackedName other, third;
    other.packRecultured(plain, 5, 7);
    third.packRecultured(plain, 60, -1);
    ASSERT_EQ(plain.size(), other.size());
    ASSERT_NE(keyOf(plain), keyOf(other));
    const std::uint64_t h = packedTextHash(plain.store(), plain.size());
    EXPECT_EQ(packedTextHash(other.store(), other.size()), h);
    EXPECT_EQ(packedTextHash(third.store(), third.size()), h);
    // A copy elsewhere hashes alike, and so do the same words in other
    // fields (the same text, another record); names of other texts (one
    // letter changed, one letter more, two words written as one) do not.
    const PackedName copy(plain);
    EXPECT_EQ(packedTextHash(copy.store(), copy.size()), h);
    const PackedName otherFields = pntest::packPerson(engine, "OMAR", "SAMI HAMIDI");
    ASSERT_NE(keyOf(otherFields), keyOf(plain));
    EXPECT_EQ(packedTextHash(otherFields.store(), otherFields.size()), h);
    for (const auto& n : std::vector<std::pair<std::string, std::string>>{
             {"OMAR SAMI", "HAMIDA"}, {"OMAR SAMI", "HAMIDII"}, {"OMARSAMI", "HAMIDI"}, {"OMAR SAMIH", "AMIDI"}}) {
        const PackedName p = pntest::packPerson(engine, n.first, n.second);
        EXPECT_NE(packedTextHash(p.store(), p.size()), h) << n.first << "/" << n.second;
    }

    // The three records under one hash are three entries.
    ByteKeyIndex<Entry> index(4);
    Entry a{keyOf(plain)}, b{keyOf(other)}, c{keyOf(third)};
    index.insert(h, &a);
    index.insert(h, &b);
    EXPECT_EQ(index.find(h, keyOf(plain)), &a);
    EXPECT_EQ(index.find(h, keyOf(other)), &b);
    EXPECT_EQ(index.find(h, keyOf(third)), nullptr);
    index.insert(h, &c);
    index.erase(h, &a);
    EXPECT_EQ(index.find(h, keyOf(plain)), nullptr);
    EXPECT_EQ(index.find(h, keyOf(other)), &b);
    EXPECT_EQ(index.find(h, keyOf(third)), &c);
}

TEST(ByteKeyIndex, BytesTooShortForTheirTextAreHashedWholeAndOnlyThem) {
    // Bytes whose text end lies too near their end to read a word past it
    // (not a record a parse makes) are hashed byte by byte: every byte
    // counts, and none past the end is read (each case lies at the end of
    // its own allocation).
    const std::vector<std::vector<unsigned char>> cases{
        {}, {1}, {1, 3}, {1, 3, 5, 'A', 'B', 0}, {1, 3, 200, 'A', 'B', 'C', 0, 0, 0, 0}, {1, 3, 2, 'A', 'B', 'C'},
    };
    std::vector<std::uint64_t> hashes;
    for (const auto& c : cases) {
        std::unique_ptr<unsigned char[]> exact(new unsigned char[c.size()]);
        std::copy(c.begin(), c.end(), exact.get());
        hashes.push_back(packedTextHash(exact.get(), c.size()));
        // The same bytes again hash alike; one byte changed does not.
        EXPECT_EQ(packedTextHash(exact.get(), c.size()), hashes.back());
        if (!c.empty()) {
            exact[c.size() - 1] ^= 0x40;
            EXPECT_NE(packedTextHash(exact.get(), c.size()), hashes.back()) << c.size();
        }
    }
    for (size_t i = 0; i < hashes.size(); ++i)
        for (size_t j = i + 1; j < hashes.size(); ++j) EXPECT_NE(hashes[i], hashes[j]) << i << " " << j;
}
