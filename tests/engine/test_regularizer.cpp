#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unicode/translit.h>

#include "engine/TransliteratorIfc.h"
#include "runtime/pxexcept.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

std::string rules(const std::string& name) { return reftest::fixture("regularizer/" + name); }

std::string regularized(TransliteratorIfc& reg, std::string text, int category, int culture, bool* applied = nullptr) {
    bool a = reg.regularize(text, category, culture);
    if (applied) *applied = a;
    return text;
}

}  // namespace

TEST(Regularizer, PairWithoutRuleSetLeavesTextByteForByte) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    // Another culture, another category, and pairs outside the table.
    struct Case {
        int category;
        int culture;
    };
    const Case cases[] = {{1, 2}, {2, 1}, {0, 1}, {1, -1}, {1, 21}, {1, 30}, {1, 61}, {3, 1}, {-1, 1}, {1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.category) + "/" + std::to_string(c.culture));
        std::string text = "  phil , phelps\xff ";
        EXPECT_FALSE(reg.regularize(text, c.category, c.culture));
        EXPECT_EQ(text, "  phil , phelps\xff ");
    }
}

TEST(Regularizer, LoadedRuleSetRewritesAndCleans) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    reg.loadRegRules(rules("q_to_lower.txt"), 1, 45);
    struct Case {
        int culture;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {1, "PHILIP PHELPS", "FILIP FELPS"},
        // Rules that change nothing still apply: the text comes back cleaned.
        {1, "  smith,  jr. ", "SMITH JR"},
        {1, "", ""},
        // The rules write lower case and a full stop; cleaning folds them.
        {45, "QADIR", "K ADIR"},
        {45, "AQ", "AK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        bool applied = false;
        EXPECT_EQ(regularized(reg, c.in, 1, c.culture, &applied), c.out);
        EXPECT_TRUE(applied);
    }
}

TEST(Regularizer, OrganisationRulesCleanWithOrganisationCharacters) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("org_company.txt"), 2, 0);
    EXPECT_EQ(regularized(reg, "JONES AND COMPANY", 2, 0), "JONES & CO");
    EXPECT_EQ(regularized(reg, "JONES AND COMPANY", 1, 0), "JONES AND COMPANY");
}

TEST(Regularizer, LaterFileWithOtherIdReplacesRuleSet) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 4);
    EXPECT_EQ(regularized(reg, "PHICK", 1, 4), "FICK");
    reg.loadRegRules(rules("ck_to_k.txt"), 1, 4);
    EXPECT_EQ(regularized(reg, "PHICK", 1, 4), "PHIK");
    EXPECT_EQ(reg.transliteratorCount(1, 4), 1u);
}

TEST(Regularizer, OtherFileClaimingRegisteredIdIsRefusedAndFirstRulesStay) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    int code = 0;
    std::string what = reftest::errorOf([&] { reg.loadRegRules(rules("ph_to_v_same_id.txt"), 1, 1); }, &code);
    EXPECT_EQ(what.substr(0, 8), "QLMT046E");
    EXPECT_NE(what.find("RegTest-PhF"), std::string::npos) << what;
    EXPECT_EQ(code, 46);
    EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "FIL");

    // Loading it for a pair of its own fails the same way and leaves that
    // pair without rules.
    EXPECT_EQ(reftest::errorOf([&] { reg.loadRegRules(rules("ph_to_v_same_id.txt"), 1, 2); }).substr(0, 8), "QLMT046E");
    bool applied = true;
    EXPECT_EQ(regularized(reg, "PHIL", 1, 2, &applied), "PHIL");
    EXPECT_FALSE(applied);
}

TEST(Regularizer, SameFileInTwoRegularizersIsHarmless) {
    TransliteratorIfc a, b;
    a.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    b.loadRegRules(rules("ph_to_f.txt"), 1, 6);
    a.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    EXPECT_EQ(regularized(a, "PHIL", 1, 1), "FIL");
    EXPECT_EQ(regularized(b, "PHIL", 1, 6), "FIL");
}

TEST(Regularizer, MissingFileRaisesH002WithPathAndKeepsRuleSet) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    const std::string missing = rules("no_such_rules.txt");
    int code = 0, level = -1;
    std::string what = reftest::errorOf([&] { reg.loadRegRules(missing, 1, 1); }, &code, nullptr, &level);
    EXPECT_EQ(what, "QLMH002E " + missing);
    EXPECT_EQ(level, 0);
    EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "FIL");
    // A pair outside the table still has its path checked.
    EXPECT_EQ(reftest::errorOf([&] { reg.loadRegRules(missing, 1, 21); }), "QLMH002E " + missing);
}

TEST(Regularizer, PairOutsideTableLoadsNothing) {
    TransliteratorIfc reg;
    const int cultures[] = {-1, 21, 40, 61};
    for (int culture : cultures) {
        SCOPED_TRACE(culture);
        EXPECT_NO_THROW(reg.loadRegRules(rules("ph_to_f.txt"), 1, culture));
        bool applied = true;
        EXPECT_EQ(regularized(reg, "PHIL", 1, culture, &applied), "PHIL");
        EXPECT_FALSE(applied);
    }
    EXPECT_NO_THROW(reg.loadRegRules(rules("ph_to_f.txt"), 3, 1));
    EXPECT_EQ(regularized(reg, "PHIL", 3, 1), "PHIL");
}

TEST(Regularizer, BrokenRulesPassErrorAndReleaseLoadLock) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    int code = 0;
    std::string what = reftest::errorOf([&] { reg.loadRegRules(rules("broken_rules.txt"), 1, 1); }, &code);
    ASSERT_FALSE(what.empty());
    EXPECT_EQ(what.substr(0, 8), "QLMT035E") << what;
    EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "FIL");

    // The process-wide load lock was released: another thread can load.
    std::string otherError;
    std::thread other([&] {
        try {
            reg.loadRegRules(rules("ck_to_k.txt"), 1, 2);
        } catch (const std::exception& e) {
            otherError = e.what();
        }
    });
    other.join();
    EXPECT_EQ(otherError, "");
    EXPECT_EQ(regularized(reg, "MACK", 1, 2), "MAK");
}

TEST(Regularizer, TransliterationErrorPassesAndReturnsTransliterator) {
    TransliteratorIfc reg;
    reg.regCache(true);
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    std::string bad = "PH\xc3(PH";
    std::string what = reftest::errorOf([&] { reg.regularize(bad, 1, 1); });
    EXPECT_EQ(what.substr(0, 8), "QLMT045E") << what;
    EXPECT_EQ(bad, "PH\xc3(PH");
    // The transliterator is back and is reused; nothing was cached.
    EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "FIL");
    EXPECT_EQ(reg.transliteratorCount(1, 1), 1u);
    EXPECT_EQ(reftest::errorOf([&] { reg.regularize(bad, 1, 1); }).substr(0, 8), "QLMT045E");
}

TEST(Regularizer, FortyThreadsShareAtMostThirtyTwoTransliterators) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    const int threads = 40, rounds = 50;
    std::atomic<int> wrong(0), done(0);
    std::atomic<bool> go(false);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            for (int r = 0; r < rounds; ++r) {
                std::string text = "PH" + std::string(1, static_cast<char>('A' + (t + r) % 26)) + " PHELPS";
                std::string expect = "F" + std::string(1, static_cast<char>('A' + (t + r) % 26)) + " FELPS";
                if (!reg.regularize(text, 1, 1) || text != expect) ++wrong;
            }
            ++done;
        });
    go = true;
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(done.load(), threads);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(reg.transliteratorCount(1, 1), 1u);
    EXPECT_LE(reg.transliteratorCount(1, 1), TransliteratorIfc::MaxTransliterators);
}

namespace {

// A transliterator that changes nothing but keeps every thread that runs it
// until the test releases them all.
class Hold : public icu::Transliterator {
public:
    Hold() : icu::Transliterator(icu::UnicodeString(u"Test-Hold"), nullptr) {}
    Hold(const Hold& other) : icu::Transliterator(other) {}
    Hold* clone() const override { return new Hold(*this); }
    UClassID getDynamicClassID() const override {
        static char id = 0;
        return &id;
    }

    static int inside() {
        std::lock_guard<std::mutex> lock(mutex());
        return state().inside;
    }
    static int entered() {
        std::lock_guard<std::mutex> lock(mutex());
        return state().entered;
    }
    static void releaseAll() {
        std::lock_guard<std::mutex> lock(mutex());
        state().released = true;
        cond().notify_all();
    }

protected:
    void handleTransliterate(icu::Replaceable&, UTransPosition& pos, UBool) const override {
        std::unique_lock<std::mutex> lock(mutex());
        ++state().inside;
        ++state().entered;
        cond().wait(lock, [] { return state().released; });
        --state().inside;
        pos.start = pos.limit;
    }

private:
    struct State {
        int inside = 0, entered = 0;
        bool released = false;
    };
    static State& state() {
        static State s;
        return s;
    }
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& cond() {
        static std::condition_variable c;
        return c;
    }
};

// Polls until the condition holds; the deadline only keeps a broken build
// from hanging.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// With all 32 transliterators of a rule set busy, a 33rd thread waits for
// one to come back instead of creating another.
TEST(Regularizer, AFullPoolMakesTheNextThreadWait) {
    icu::Transliterator::registerInstance(new Hold());  // ICU owns the prototype
    TransliteratorIfc reg;
    reg.loadRegRules(rules("hold.txt"), 1, 1);
    const int cap = static_cast<int>(TransliteratorIfc::MaxTransliterators);
    std::atomic<int> done(0);
    std::vector<std::thread> threads;
    for (int t = 0; t <= cap; ++t)
        threads.emplace_back([&] {
            std::string text = "ANNA";
            if (reg.regularize(text, 1, 1) && text == "ANNA") ++done;
        });
    const bool settled =
        eventually([&] { return Hold::inside() > cap || (Hold::inside() == cap && reg.waitingCount(1, 1) == 1); });
    EXPECT_TRUE(settled);
    EXPECT_EQ(Hold::inside(), cap);
    EXPECT_EQ(reg.waitingCount(1, 1), 1u);
    EXPECT_EQ(reg.transliteratorCount(1, 1), TransliteratorIfc::MaxTransliterators);

    Hold::releaseAll();
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(done.load(), cap + 1);
    EXPECT_EQ(Hold::entered(), cap + 1);
    EXPECT_EQ(reg.waitingCount(1, 1), 0u);
    EXPECT_EQ(reg.transliteratorCount(1, 1), TransliteratorIfc::MaxTransliterators);
}

TEST(Regularizer, CacheAnswersSeenTextsPerCategoryAndCulture) {
    TransliteratorIfc reg;
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
    reg.loadRegRules(rules("ph_to_f.txt"), 1, 2);
    reg.regCache(true);
    EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "FIL");
    // New rules for the pair: a cached text is answered without transliterating.
    reg.loadRegRules(rules("ck_to_k.txt"), 1, 1);
    reg.loadRegRules(rules("ck_to_k.txt"), 1, 2);
    bool applied = false;
    EXPECT_EQ(regularized(reg, "PHIL", 1, 1, &applied), "FIL");
    EXPECT_TRUE(applied);
    // Other culture, other text: a different key.
    EXPECT_EQ(regularized(reg, "PHIL", 1, 2), "PHIL");
    EXPECT_EQ(regularized(reg, "PHIL ", 1, 1), "PHIL");
}

TEST(Regularizer, SwitchingCacheDropsIt) {
    for (bool second : {false, true}) {
        SCOPED_TRACE(second);
        TransliteratorIfc reg;
        reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
        reg.regCache(true);
        EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "FIL");
        reg.loadRegRules(rules("ck_to_k.txt"), 1, 1);
        reg.regCache(second);  // off, or on again: either way nothing cached
        EXPECT_EQ(regularized(reg, "PHIL", 1, 1), "PHIL");
    }
}

namespace {

// A transliterator that changes nothing and counts the texts it is given.
class Count : public icu::Transliterator {
public:
    Count() : icu::Transliterator(icu::UnicodeString(u"Test-Count"), nullptr) {}
    Count(const Count& other) : icu::Transliterator(other) {}
    Count* clone() const override { return new Count(*this); }
    UClassID getDynamicClassID() const override {
        static char id = 0;
        return &id;
    }
    static std::atomic<int>& calls() {
        static std::atomic<int> n(0);
        return n;
    }

protected:
    void handleTransliterate(icu::Replaceable&, UTransPosition& pos, UBool) const override {
        ++calls();
        pos.start = pos.limit;
    }
};

}  // namespace

// A name that comes back at every call (the query of a screening run) is
// transliterated once however many other names pass in between; the others
// are forgotten after a while, and each thread remembers its own.
TEST(Regularizer, EachThreadRemembersItsLastResults) {
    icu::Transliterator::registerInstance(new Count());  // ICU owns the prototype
    TransliteratorIfc reg;
    reg.loadRegRules(rules("count.txt"), 1, 1);
    const int start = Count::calls().load();
    auto other = [](int i) {
        return "DATA " + std::string{static_cast<char>('A' + i / 676), static_cast<char>('A' + i / 26 % 26),
                                     static_cast<char>('A' + i % 26)};
    };
    auto transliterated = [&] { return Count::calls().load() - start; };
    // Far more names than a thread keeps results of (1,024), so the first
    // ones go.
    const int Others = 4000;

    for (int i = 0; i < Others; ++i) {
        EXPECT_EQ(regularized(reg, "NASIR WAZIR", 1, 1), "NASIR WAZIR");
        EXPECT_EQ(regularized(reg, other(i), 1, 1), other(i));
    }
    EXPECT_EQ(transliterated(), 1 + Others);
    // The latest other names are still known; the first ones are not.
    EXPECT_EQ(regularized(reg, other(Others - 1), 1, 1), other(Others - 1));
    EXPECT_EQ(transliterated(), 1 + Others);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(regularized(reg, other(i), 1, 1), other(i));
    EXPECT_EQ(transliterated(), 1 + Others + 10);
    // Another thread has not seen the query.
    std::thread([&] { EXPECT_EQ(regularized(reg, "NASIR WAZIR", 1, 1), "NASIR WAZIR"); }).join();
    EXPECT_EQ(transliterated(), 1 + Others + 10 + 1);
}

// A remembered result answers only the rule set that gave it: not another
// regularizer with other rules for the same pair, not rules loaded later
// for the pair, not a regularizer made later in the same place.
TEST(Regularizer, RememberedResultsBelongToTheirRuleSet) {
    TransliteratorIfc a, b;
    a.loadRegRules(rules("ph_to_f.txt"), 1, 3);
    b.loadRegRules(rules("ck_to_k.txt"), 1, 3);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(regularized(a, "PHICK", 1, 3), "FICK");
        EXPECT_EQ(regularized(b, "PHICK", 1, 3), "PHIK");
    }
    a.loadRegRules(rules("ck_to_k.txt"), 1, 3);
    EXPECT_EQ(regularized(a, "PHICK", 1, 3), "PHIK");
    a.loadRegRules(rules("ph_to_f.txt"), 1, 3);
    EXPECT_EQ(regularized(a, "PHICK", 1, 3), "FICK");

    for (const char* file : {"ph_to_f.txt", "ck_to_k.txt", "ph_to_f.txt"}) {
        SCOPED_TRACE(file);
        TransliteratorIfc fresh;
        fresh.loadRegRules(rules(file), 1, 3);
        EXPECT_EQ(regularized(fresh, "PHICK", 1, 3), std::string(file) == "ph_to_f.txt" ? "FICK" : "PHIK");
    }
}

// Texts run one after another: a short text after a long one keeps nothing
// of the long one's, and what is remembered is each text's own result,
// under its own text, with the cache on as well.
TEST(Regularizer, RunsOneAfterAnotherKeepOnlyTheirOwnText) {
    for (bool cacheOn : {false, true}) {
        SCOPED_TRACE(cacheOn ? "cache on" : "cache off");
        TransliteratorIfc reg;
        reg.loadRegRules(rules("ph_to_f.txt"), 1, 1);
        reg.regCache(cacheOn);
        struct Case {
            const char* in;
            const char* out;
        };
        // Past the room a string keeps in itself, then short, then
        // shrinking by cleaning (blanks and a comma go).
        const Case cases[] = {
            {"PHILIPPA PHOEBE PHELPS OF PHOENIX", "FILIPPA FOEBE FELPS OF FOENIX"},
            {"PH", "F"},
            {"  RALPH ,  PHILBY   ", "RALF FILBY"},
            {"", ""},
            {"JOSEPH PHINEAS PHILLIPS-PHELPS", "JOSEF FINEAS FILLIPS FELPS"},
            {"AB", "AB"},
        };
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.in) + " round " + std::to_string(round));
                EXPECT_EQ(regularized(reg, c.in, 1, 1), c.out);
            }
        }
    }
}
