// The service's caches of what a comparison does for one name: a cache
// bounded in values and bytes that forgets the values used least recently,
// shared by threads, and comparisons
// that answer alike whether their names were cached, made afresh or
// forgotten again.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ConfigParser.h"
#include "runtime/ustring.h"
#include "service/BoundedCache.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

std::shared_ptr<const int> valueOf(BoundedCache<int>& cache, const std::string& key) { return cache.find(key); }

}  // namespace

TEST(BoundedCache, HoldsAtMostItsCapacityAndForgetsTheOldestFirst) {
    BoundedCache<int> cache(16);  // 16 values, whichever of its 16 parts they fall in
    ASSERT_EQ(cache.capacity(), 16u);
    for (int i = 0; i < 200; ++i) cache.get("key" + std::to_string(i), [&] { return i; });
    EXPECT_LE(cache.size(), 16u);
    // The last key stored stays; the first went long ago.
    ASSERT_NE(valueOf(cache, "key199"), nullptr);
    EXPECT_EQ(*valueOf(cache, "key199"), 199);
    EXPECT_EQ(valueOf(cache, "key0"), nullptr);
}

TEST(BoundedCache, AValueHandedOutOutlivesItsPlace) {
    BoundedCache<std::string> cache(16);
    const std::shared_ptr<const std::string> kept = cache.get("first", [] { return std::string("one"); });
    for (int i = 0; i < 200; ++i) cache.get("k" + std::to_string(i), [&] { return std::to_string(i); });
    EXPECT_EQ(cache.find("first"), nullptr);
    EXPECT_EQ(*kept, "one");
}

TEST(BoundedCache, MakesAValueOnceAndStoresNothingWhenMakingFails) {
    BoundedCache<int> cache(64);
    int made = 0;
    for (int round = 0; round < 3; ++round) EXPECT_EQ(*cache.get("k", [&] { return ++made; }), 1);
    EXPECT_EQ(made, 1);
    EXPECT_THROW(cache.get("bad", []() -> int { throw std::runtime_error("refused"); }), std::runtime_error);
    EXPECT_EQ(cache.find("bad"), nullptr);
    // Keys that differ only past a 0 byte are two keys.
    cache.get(std::string("a\0b", 3), [] { return 2; });
    cache.get(std::string("a\0c", 3), [] { return 3; });
    EXPECT_EQ(*cache.find(std::string("a\0b", 3)), 2);
    EXPECT_EQ(*cache.find(std::string("a\0c", 3)), 3);
}

TEST(BoundedCache, ThreadsSharingItSeeTheValueOfTheirKey) {
    BoundedCache<std::string> cache(64);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // More keys than places: values are made, found and
                // forgotten while other threads read them.
                const int k = (i * 7 + t) % 150;
                const std::shared_ptr<const std::string> v =
                    cache.get("key" + std::to_string(k), [&] { return "value" + std::to_string(k); });
                if (*v != "value" + std::to_string(k)) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.size(), cache.capacity());
}

namespace {

// One step of a use of a cache: store a key ('+') or look it up ('?').
struct Step {
    char op;
    const char* key;
};

struct OrderCase {
    const char* what;
    size_t capacity;
    std::vector<Step> steps;
    std::vector<const char*> kept, forgotten;
};

}  // namespace

TEST(BoundedCache, ForgetsTheValueUsedLeastRecently) {
    const std::vector<OrderCase> cases = {
        {"nothing used again: the first stored goes",
         3,
         {{'+', "a"}, {'+', "b"}, {'+', "c"}, {'+', "d"}},
         {"b", "c", "d"},
         {"a"}},
        {"a value found counts as used",
         3,
         {{'+', "a"}, {'+', "b"}, {'+', "c"}, {'?', "a"}, {'+', "d"}},
         {"a", "c", "d"},
         {"b"}},
        {"a key stored again counts as used",
         3,
         {{'+', "a"}, {'+', "b"}, {'+', "c"}, {'+', "a"}, {'+', "d"}},
         {"a", "c", "d"},
         {"b"}},
        {"a lookup that misses changes nothing",
         2,
         {{'+', "a"}, {'+', "b"}, {'?', "x"}, {'+', "c"}},
         {"b", "c"},
         {"a", "x"}},
        {"each new key pushes out the next least used",
         3,
         {{'+', "a"}, {'+', "b"}, {'+', "c"}, {'?', "b"}, {'?', "a"}, {'+', "d"}, {'+', "e"}},
         {"a", "d", "e"},
         {"b", "c"}},
        {"one place: the last stored", 1, {{'+', "a"}, {'?', "a"}, {'+', "b"}}, {"b"}, {"a"}},
    };
    for (const OrderCase& c : cases) {
        // One part, so that the order is the whole cache's.
        BoundedCache<std::string> cache(c.capacity, SIZE_MAX, nullptr, 1);
        for (const Step& step : c.steps) {
            if (step.op == '+')
                cache.store(step.key, std::make_shared<const std::string>(step.key));
            else
                cache.find(step.key);
        }
        for (const char* k : c.kept) {
            const std::shared_ptr<const std::string> v = cache.find(k);
            EXPECT_TRUE(v && *v == k) << c.what << ": " << k << " was forgotten";
        }
        // Looked up only once every kept key was: the lookups reorder.
        for (const char* k : c.forgotten) EXPECT_EQ(cache.find(k), nullptr) << c.what << ": " << k << " was kept";
        EXPECT_EQ(cache.size(), c.kept.size()) << c.what;
    }
}

TEST(BoundedCache, AWorkingSetThatFitsIsServedWholeWhateverPartsItFills) {
    // Spread over 16 parts, 4,000 keys fill some parts past a sixteenth of
    // 4,096; cycled, none of them is made twice.
    BoundedCache<int> cache(4096);
    int made = 0;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 4000; ++i) EXPECT_EQ(*cache.get("name" + std::to_string(i), [&] { return ++made, i; }), i);
    EXPECT_EQ(made, 4000);
    EXPECT_EQ(cache.size(), 4000u);
}

TEST(BoundedCache, AKeyInUseOutlivesAStreamOfKeysSeenOnce) {
    BoundedCache<int> cache(256);
    int madeHot = 0;
    for (int i = 0; i < 5000; ++i) {
        cache.get("once" + std::to_string(i), [&] { return i; });
        cache.get("hot", [&] { return ++madeHot; });
    }
    EXPECT_EQ(madeHot, 1);
    EXPECT_LE(cache.size(), 256u);
}

namespace {

size_t textLength(const std::string& s) { return s.size(); }

// What the cache counts for a value of `length` bytes under a short key.
size_t entryBytes(size_t length) { return BoundedCache<std::string>::EntryCost + length; }

}  // namespace

TEST(BoundedCache, HoldsNoMoreBytesThanItsBound) {
    struct Case {
        const char* what;
        size_t valueLength, stored, entryBound, expectHeld;
    };
    const size_t bound = 10 * entryBytes(1000);
    const std::vector<Case> cases = {
        {"large values: the byte bound holds", 1000, 50, 1000, 10},
        {"values of a third of the bound", bound / 3, 20, 1000, 2},
        {"short values: the entry bound holds", 10, 500, 40, 40},
        {"few values: all kept", 1000, 7, 1000, 7},
    };
    for (const Case& c : cases) {
        for (size_t parts : {size_t(1), size_t(16)}) {
            BoundedCache<std::string> cache(c.entryBound, bound, textLength, parts);
            for (size_t i = 0; i < c.stored; ++i) {
                const std::string key = "k" + std::to_string(i);
                cache.get(key, [&] { return std::string(c.valueLength, char('a' + i % 26)); });
                ASSERT_LE(cache.bytes(), bound) << c.what << ", after " << i;
            }
            EXPECT_EQ(cache.size(), c.expectHeld) << c.what << ", " << parts << " parts";
            EXPECT_EQ(cache.bytes(), c.expectHeld * entryBytes(c.valueLength)) << c.what << ", " << parts << " parts";
            // The last stored is one of them.
            const std::string last = "k" + std::to_string(c.stored - 1);
            ASSERT_NE(cache.find(last), nullptr) << c.what;
            EXPECT_EQ(cache.find(last)->size(), c.valueLength) << c.what;
        }
    }
}

TEST(BoundedCache, AValueLargerThanTheBoundIsHandedBackUnstoredAndPushesNothingOut) {
    const size_t bound = 4 * entryBytes(100);
    BoundedCache<std::string> cache(100, bound, textLength);
    for (int i = 0; i < 4; ++i) cache.get("small" + std::to_string(i), [] { return std::string(100, 's'); });
    ASSERT_EQ(cache.size(), 4u);
    int made = 0;
    for (int round = 0; round < 2; ++round) {
        const std::shared_ptr<const std::string> big =
            cache.get("big", [&] { return ++made, std::string(bound, 'b'); });
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->size(), bound);
    }
    EXPECT_EQ(made, 2);  // made each time: never kept
    EXPECT_EQ(cache.find("big"), nullptr);
    EXPECT_EQ(cache.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_NE(cache.find("small" + std::to_string(i)), nullptr) << i;
    // A value stored again under its key at another size is counted anew.
    cache.store("small0", std::make_shared<const std::string>(10, 't'));
    EXPECT_EQ(cache.bytes(), 3 * entryBytes(100) + entryBytes(10));
    EXPECT_EQ(*cache.find("small0"), std::string(10, 't'));
}

TEST(BoundedCache, AValueMadeInItsEntryIsStoredAsAValueMadeOutside) {
    struct Case {
        const char* what;
        size_t bound;       // bytes
        bool fillThrows;
        bool storedBefore;  // a value already under the key
        bool expectStored;
    };
    const size_t small = BoundedCache<std::string>::EntryCost + 40;
    const std::vector<Case> cases = {
        {"made and kept", 10 * small, false, false, true},
        {"made again under a stored key: replaces it", 10 * small, false, true, true},
        {"larger than the byte bound: handed back, not kept", small / 2, false, false, false},
        {"fill throws: nothing kept, the old value stays", 10 * small, true, true, true},
        {"fill throws on a new key: nothing kept", 10 * small, true, false, false},
    };
    for (const Case& c : cases) {
        BoundedCache<std::string> cache(8, c.bound, textLength, 2);
        // A key longer than a string keeps in its own object.
        const std::string key = "a key of more than sixteen bytes";
        if (c.storedBefore) cache.store(key, std::make_shared<const std::string>("old"));
        const size_t heldBefore = cache.bytes();
        std::shared_ptr<const std::string> made;
        const BoundedCache<std::string>::Key k(key);
        try {
            made = cache.create(k, [&](std::string& value) {
                EXPECT_TRUE(value.empty()) << c.what;
                if (c.fillThrows) throw std::runtime_error("refused");
                value = "made in place";
            });
            EXPECT_FALSE(c.fillThrows) << c.what;
        } catch (const std::runtime_error&) {
            EXPECT_TRUE(c.fillThrows) << c.what;
        }
        const std::shared_ptr<const std::string> found = cache.find(key);
        if (!c.fillThrows) {
            ASSERT_NE(made, nullptr) << c.what;
            EXPECT_EQ(*made, "made in place") << c.what;
        }
        if (!c.expectStored) {
            EXPECT_EQ(found, nullptr) << c.what;
            EXPECT_EQ(cache.size(), 0u) << c.what;
            EXPECT_EQ(cache.bytes(), 0u) << c.what;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.what;
        EXPECT_EQ(*found, c.fillThrows ? "old" : "made in place") << c.what;
        EXPECT_EQ(cache.size(), 1u) << c.what;
        // The key counts its text and its 0 byte, as a string of its own.
        const size_t expected = BoundedCache<std::string>::EntryCost + key.size() + 1 + found->size();
        EXPECT_EQ(cache.bytes(), expected) << c.what;
        if (c.fillThrows) EXPECT_EQ(cache.bytes(), heldBefore) << c.what;
    }
}

TEST(BoundedCache, ValuesHandedOutOutliveTheCache) {
    std::shared_ptr<const std::string> made, got, stored, forgotten;
    {
        BoundedCache<std::string> cache(2, SIZE_MAX, nullptr, 1);
        const std::string key = "made in its entry, a key of some length";
        made = cache.create(BoundedCache<std::string>::Key(key), [](std::string& v) { v = "made"; });
        got = cache.get("got", [] { return std::string("got"); });
        stored = cache.store("stored", std::make_shared<const std::string>("stored"));
        // Pushed out by the two after it, while still held here.
        EXPECT_EQ(cache.find(key), nullptr);
        forgotten = made;
        EXPECT_EQ(*cache.find("stored"), "stored");
    }
    EXPECT_EQ(*made, "made");
    EXPECT_EQ(*forgotten, "made");
    EXPECT_EQ(*got, "got");
    EXPECT_EQ(*stored, "stored");
}

TEST(BoundedCache, AnEntryMadeWhereAnotherWasForgottenHoldsItsOwnKeyAndValue) {
    // A cache of one entry: each key made forgets the one before, whose
    // block may then serve it. Keys of lengths that rise and fall, each with
    // a value of its own; a value still held by a caller when its entry goes
    // must keep its text whatever is made after it.
    struct Case {
        const char* what;
        std::vector<size_t> keyLengths;
        bool holdEach;  // the caller keeps every value made
    };
    const std::vector<Case> cases = {
        {"keys of one length", {40, 40, 40, 40}, false},
        {"each key longer than the one before", {1, 20, 63, 64, 65, 200, 900}, false},
        {"each key shorter than the one before", {900, 200, 65, 64, 63, 20, 1, 0}, false},
        {"long and short in turn", {300, 5, 301, 6, 299, 7}, false},
        {"values held while their entries go", {100, 100, 30, 250, 100}, true},
    };
    for (const Case& c : cases) {
        BoundedCache<std::string> cache(1, SIZE_MAX, nullptr, 1);
        std::vector<std::string> keys;
        std::vector<std::shared_ptr<const std::string>> held;
        for (size_t i = 0; i < c.keyLengths.size(); ++i) {
            // Keys that differ in their last byte as well as their length.
            std::string key(c.keyLengths[i], char('a' + i % 26));
            if (!key.empty()) key.back() = char('A' + i);
            const std::string value = "value " + std::to_string(i) + " " + std::string(i * 7, 'v');
            std::shared_ptr<const std::string> made =
                cache.create(BoundedCache<std::string>::Key(key), [&](std::string& v) { v = value; });
            ASSERT_NE(made, nullptr) << c.what << ", key " << i;
            EXPECT_EQ(*made, value) << c.what << ", key " << i;
            const std::shared_ptr<const std::string> found = cache.find(key);
            ASSERT_NE(found, nullptr) << c.what << ", key " << i;
            EXPECT_EQ(*found, value) << c.what << ", key " << i;
            if (i > 0 && keys[i - 1] != key) EXPECT_EQ(cache.find(keys[i - 1]), nullptr) << c.what << ", key " << i;
            EXPECT_EQ(cache.size(), 1u) << c.what << ", key " << i;
            keys.push_back(key);
            if (c.holdEach) held.push_back(made);
        }
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(*held[i], "value " + std::to_string(i) + " " + std::string(i * 7, 'v'))
                << c.what << ", key " << i;
    }
}

TEST(BoundedCache, AStoreThatPushesOutManyEntriesForgetsThemAll) {
    // One large value makes room by forgetting many small ones at once;
    // those a caller still holds stay readable.
    struct Case {
        size_t small;       // small values stored first
        size_t pushedOut;   // of them, forgotten by the large value
    };
    const std::vector<Case> cases = {{3, 1}, {8, 4}, {8, 5}, {12, 9}, {20, 20}};
    for (const Case& c : cases) {
        const size_t bound = c.small * entryBytes(100);
        BoundedCache<std::string> cache(1000, bound, textLength, 1);
        std::vector<std::shared_ptr<const std::string>> held;
        for (size_t i = 0; i < c.small; ++i)
            held.push_back(cache.get("small" + std::to_string(i), [&] { return std::string(100, char('a' + i)); }));
        ASSERT_EQ(cache.size(), c.small);
        // Room for the large value's entry is that of `pushedOut` small ones.
        const size_t large = c.pushedOut * entryBytes(100) - BoundedCache<std::string>::EntryCost;
        cache.get("large", [&] { return std::string(large, 'L'); });
        const size_t kept = c.small - c.pushedOut;
        EXPECT_EQ(cache.size(), kept + 1) << c.small << " small, " << c.pushedOut << " pushed out";
        EXPECT_EQ(cache.bytes(), kept * entryBytes(100) + entryBytes(large)) << c.small << " small";
        for (size_t i = 0; i < c.small; ++i) {
            EXPECT_EQ(cache.find("small" + std::to_string(i)) != nullptr, i >= c.pushedOut)
                << c.small << " small, " << i;
            EXPECT_EQ(*held[i], std::string(100, char('a' + i))) << c.small << " small, " << i;
        }
    }
}

TEST(BoundedCache, ThreadsStoringValuesOfManySizesKeepTheBounds) {
    const size_t bound = 64 * entryBytes(300);
    BoundedCache<std::string> cache(200, bound, textLength);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                // Keys shared by threads, some used again and again, with
                // values from a few bytes to a tenth of the bound.
                const int k = (i % 4 == 0) ? i % 16 : (i * 13 + t * 7) % 900;
                const size_t length = k % 10 == 0 ? bound / 10 : size_t(k % 50) * 11;
                const std::shared_ptr<const std::string> v =
                    cache.get("key" + std::to_string(k), [&] { return std::string(length, char('a' + k % 26)); });
                if (v->size() != length || (length > 0 && (*v)[0] != char('a' + k % 26))) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.size(), cache.capacity());
    EXPECT_LE(cache.bytes(), bound);
    EXPECT_GT(cache.size(), 0u);
}

namespace {

// A service of the sample configuration of its own, so that its caches
// start empty.
Scoring& freshService() {
    static Scoring* s = [] {
        svcfix::sampleService();  // moves to the repository root
        Configuration c;
        Util::parseConfig(c, "data/sample/onomix.cfg");
        c.datalists.clear();
        return new Scoring(c);
    }();
    return *s;
}

struct Outcome {
    int name, surname, given;
    std::wstring log, name1, name2;
    bool operator==(const Outcome& o) const {
        return name == o.name && surname == o.surname && given == o.given && log == o.log && name1 == o.name1 &&
               name2 == o.name2;
    }
};

Outcome compared(Scoring& s, const Name& a, const Name& b, bool explain) {
    CompareData d;
    s.compare(a, b, L"", explain, d);
    return {d.nameScore,
            d.surnameScore,
            d.givenNameScore,
            explain ? d.log : std::wstring(),
            d.name1.surname + L"|" + d.name1.givenName + L"|" + std::to_wstring(d.name1.surnameCulture),
            d.name2.surname + L"|" + d.name2.givenName + L"|" + std::to_wstring(d.name2.givenNameCulture)};
}

}  // namespace

TEST(ComparisonCaches, ScoresStayWhenNamesAreCachedAndWhenTheyAreForgotten) {
    Scoring& s = freshService();
    // Persons of several scripts against Latin spellings (the sound
    // comparison), spellings under other cultures, and titles folded in.
    const std::vector<std::pair<Name, Name>> pairs = {
        {s.createName(L"Иван Соколов"), s.createName(L"Ivan Sokolov")},
        {s.createName(L"Γιώργος Παππάς"), s.createName(L"Giorgos Pappas")},
        {s.createName(L"김민수"), s.createName(L"Kim Min-su")},
        {s.createName(L"Hsu", L"Chih-ming", 3, 3), s.createName(L"Xu", L"Zhiming", 1, 1)},
        {s.createName(L"Dr. Samir Tannous"), s.createName(L"Samir Tanous")},
        {s.createName(L"Maria Lopez"), s.createName(L"Lopez Maria")},
        // Read the other way round, with a title folded into one of them.
        {s.createName(L"Mr. Park Ji Un"), s.createName(L"Ji Un Park")},
        {s.createName(L"Haruto Sato"), s.createName(L"Sato Haruto")},
    };
    std::vector<Outcome> first;
    for (bool explain : {false, true})
        for (const auto& p : pairs) first.push_back(compared(s, p.first, p.second, explain));

    // Again from the caches, and in the other order of calls.
    for (bool explain : {true, false})
        for (size_t k = pairs.size(); k-- > 0;) {
            const size_t at = (explain ? pairs.size() : 0) + k;
            EXPECT_EQ(compared(s, pairs[k].first, pairs[k].second, explain), first[at]) << "pair " << k;
        }

    // More names than the caches hold push the pairs' names out.
    for (int n = 0; n < 5000; ++n) {
        std::wstring surname = L"SMI";
        for (int v = n; v > 0; v /= 26) surname += static_cast<wchar_t>(L'A' + v % 26);
        CompareData d;
        s.compare(s.createName(surname, L"ANNA", 1, 1), s.createName(surname + L"E", L"ANNE", 1, 1), L"", false, d);
    }
    for (size_t k = 0; k < pairs.size(); ++k)
        EXPECT_EQ(compared(s, pairs[k].first, pairs[k].second, false), first[k]) << "pair " << k;

    // The sample service, whose caches saw other names, answers alike.
    for (size_t k = 0; k < pairs.size(); ++k)
        EXPECT_EQ(compared(svcfix::sampleService(), pairs[k].first, pairs[k].second, true), first[pairs.size() + k])
            << "pair " << k;
}

TEST(ComparisonCaches, ANameRefusedStaysRefused) {
    Scoring& s = freshService();
    const Name blank(L"", L"", L"", L"", NOSCRIPT, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    const Name good = s.createName(L"Jane Doe");
    for (int round = 0; round < 2; ++round) {
        CompareData d;
        try {
            s.compare(good, blank, L"", false, d);
            ADD_FAILURE() << "a blank name was compared";
        } catch (const PxException& e) {
            EXPECT_NE(std::string(e.what()).find("blank name"), std::string::npos) << e.what();
        }
        EXPECT_THROW(s.compare(good, good, L"no such strategy", false, d), PxException);
    }
}
