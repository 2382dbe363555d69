// The classifier's memory of token scores: a result object that keeps what
// the model said of each token (within one association, or across several
// while kept) must give exactly the records, decisions and rankings of one
// that looks every token up afresh. And the pool that lends result objects
// to callers on several threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "culture/BiTrigramClassifier.h"
#include "culture/ResultsPool.h"
#include "culture/test_classifier_fixture.h"
#include "runtime/pxexcept.h"

using namespace onomix::classifier;
using classifier_fixture::FixtureModel;

namespace {

// Everything a caller can read of a result object after an association.
std::string snapshot(BiTrigramResults& r) {
    std::string out =
        std::string(r.name()) + "|" + std::to_string(r.decision(false)) + "|" + std::to_string(r.marked()) + "|";
    for (int c = 0; c <= 20; ++c) out += r.marked(c) ? "1" : "0";
    for (int rank = 0; rank < data::CULTURE_ROWS; ++rank)
        out += " " + std::to_string(r.number(rank)) + ":" + std::to_string(r.score(rank));
    return out;
}

// Token records compared byte for byte: scores must be the same doubles.
bool sameRecords(const BiTrigramResults& a, const BiTrigramResults& b) {
    if (a.tokenRecords.size() != b.tokenRecords.size()) return false;
    for (size_t i = 0; i < a.tokenRecords.size(); ++i)
        if (std::memcmp(&a.tokenRecords[i], &b.tokenRecords[i], sizeof(data::TokenRecord)) != 0) return false;
    return true;
}

// The texts of the name corpus.
std::vector<std::string> corpusTexts() {
    std::set<std::string> texts;
    std::ifstream in(ONOMIX_NAME_CORPUS);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) texts.insert(line.substr(0, line.find(',')));
    texts.erase("");
    return std::vector<std::string>(texts.begin(), texts.end());
}

class CountingClassifier : public BiTrigramClassifier {
public:
    explicit CountingClassifier(const data::ModelView& model) : BiTrigramClassifier(model) {}
    Results* allocate() const override {
        ++allocated;
        return BiTrigramClassifier::allocate();
    }
    void release(Results* r) const override {
        if (r) ++released;
        BiTrigramClassifier::release(r);
    }
    mutable int allocated = 0, released = 0;
};

}  // namespace

TEST(TokenMemo, KeptScoresGiveWhatFreshLookupsGiveOverTheCorpus) {
    const std::vector<std::string> texts = corpusTexts();
    ASSERT_GT(texts.size(), 15000u);
    BiTrigramClassifier classifier;
    BiTrigramResults kept(classifier.model()), fresh(classifier.model());
    size_t hits = 0, fullest = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Kept across runs of 200 names, so entries are reused, the memo
        // fills up to its capacity, and it is started afresh now and then.
        if (i % 200 == 0) kept.keepTokenScores(false);
        kept.keepTokenScores(true);
        // Each text with its neighbour, in both fields and as a pair, as the
        // parser and the culture decision hand names over.
        const std::string& a = texts[i];
        const std::string& b = texts[(i + 7) % texts.size()];
        const std::string both = a + " " + b;
        struct Form {
            const char* surname;
            const char* given;
        } forms[] = {{both.c_str(), both.c_str()}, {a.c_str(), b.c_str()}, {b.c_str(), nullptr}};
        for (const Form& f : forms) {
            const size_t before = kept.memo.size();
            classifier.associate(&kept, f.surname, f.given, false, false);
            // A fresh object forgets everything it saw before each text.
            fresh.keepTokenScores(false);
            BiTrigramResults once(classifier.model());
            classifier.associate(&once, f.surname, f.given, false, false);
            hits += kept.tokenRecords.size() - (kept.memo.size() - before);
            ASSERT_TRUE(sameRecords(once, kept)) << f.surname << " / " << (f.given ? f.given : "");
            ASSERT_EQ(snapshot(once), snapshot(kept)) << f.surname << " / " << (f.given ? f.given : "");
            fullest = std::max(fullest, kept.memo.size());
        }
        // The decision's form: one phrase in one field.
        classifier.associate(a.c_str(), &kept, false, true, false, true, false);
        classifier.associate(a.c_str(), &fresh, false, true, false, true, false);
        ASSERT_TRUE(sameRecords(fresh, kept)) << a;
        ASSERT_EQ(fresh.decision(false), kept.decision(false));
        ASSERT_EQ(fresh.marked(), kept.marked());
    }
    // Most tokens came from the memory: each word is read in both fields,
    // and again in the pair and the phrase.
    EXPECT_GT(hits, texts.size() * 3);
    EXPECT_EQ(data::TokenMemo::DEFAULT_ROOM, fullest);
}

TEST(TokenMemo, OneAssociationScoresARepeatedWordOnce) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    BiTrigramResults r(m.view);
    c.associate(&r, "Smith Garcia", "Smith Garcia", false, false);
    EXPECT_EQ(4u, r.tokenRecords.size());
    EXPECT_EQ(2u, r.memo.size());  // SMITH and GARCIA
    // Not kept: the next association starts from nothing.
    c.associate(&r, "Li", nullptr, false, false);
    EXPECT_EQ(1u, r.memo.size());
    r.keepTokenScores(true);
    c.associate(&r, "Smith", nullptr, false, false);
    c.associate(&r, "Garcia", nullptr, false, false);
    EXPECT_EQ(3u, r.memo.size());
    r.keepTokenScores(false);
    EXPECT_EQ(0u, r.memo.size());
}

TEST(TokenMemo, ATokenThatFailsIsNotRemembered) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    BiTrigramResults r(m.view);
    r.keepTokenScores(true);
    // XAV meets the malformed pair list each time it is scored.
    EXPECT_THROW(c.associate(&r, "Smith Xav", nullptr, true, false), onomix::Exception);
    EXPECT_THROW(c.associate(&r, "Xav", nullptr, true, false), onomix::Exception);
    EXPECT_TRUE(c.associate(&r, "Smith", nullptr, true, false));
    EXPECT_EQ(r.decision(false), DECISION_CULTURE);
    EXPECT_EQ(r.marked(), 1);
}

TEST(TokenMemo, TokensAlikeInTheirScoredLettersShareAnEntry) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    std::string word = "SMITH";
    while (word.size() < 64) word += char('A' + word.size() % 26);
    const std::string a = word + "QQQ", b = word + "ZZ";
    BiTrigramResults kept(m.view), fresh(m.view);
    kept.keepTokenScores(true);
    c.associate(&kept, a.c_str(), nullptr, false, false);
    c.associate(&kept, b.c_str(), nullptr, false, false);
    EXPECT_EQ(1u, kept.memo.size());
    c.associate(&fresh, b.c_str(), nullptr, false, false);
    EXPECT_TRUE(sameRecords(fresh, kept));
    EXPECT_EQ(int(b.size()), kept.tokenRecords[0].end);  // the record spans its own token
}

TEST(TokenMemo, RoomBoundsWhatIsKept) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    BiTrigramResults r(m.view);
    // Room for two: the third word is scored, not kept, and the first two
    // stay.
    r.keepTokenScores(true, 2);
    EXPECT_EQ(2u, r.memo.room());
    c.associate(&r, "Smith Garcia John", nullptr, false, false);
    EXPECT_EQ(2u, r.memo.size());
    BiTrigramResults fresh(m.view);
    c.associate(&fresh, "John Smith", nullptr, false, false);
    c.associate(&r, "John Smith", nullptr, false, false);
    EXPECT_TRUE(sameRecords(fresh, r));
    EXPECT_EQ(2u, r.memo.size());
    // Keeping again with the same room keeps what is there; forgetting
    // empties the memo and sets the default room back.
    r.keepTokenScores(true, 2);
    EXPECT_EQ(2u, r.memo.size());
    r.keepTokenScores(true, 5000);
    EXPECT_EQ(0u, r.memo.size());
    EXPECT_EQ(5000u, r.memo.room());
    r.keepTokenScores(false);
    EXPECT_EQ(data::TokenMemo::DEFAULT_ROOM, r.memo.room());
}

TEST(ResultsPool, LendsObjectsAndTakesThemBack) {
    FixtureModel m;
    CountingClassifier c(m.view);
    {
        ResultsPool pool(c);
        Results* first = pool.take();
        Results* second = pool.take();
        EXPECT_NE(first, second);
        EXPECT_EQ(2, c.allocated);
        first->keepTokenScores(true);
        c.associate(first, "Smith", nullptr, false, false);
        pool.give(first);
        pool.give(nullptr);
        // The free one comes back, its kept scores dropped.
        Results* again = pool.take();
        EXPECT_EQ(first, again);
        EXPECT_EQ(0u, static_cast<BiTrigramResults*>(again)->memo.size());
        {
            ResultsPool::Lease lease(pool);
            EXPECT_NE(nullptr, lease.get());
            EXPECT_EQ(3, c.allocated);  // both others are out
        }
        pool.give(again);
        pool.give(second);
        EXPECT_EQ(3, c.allocated);
        EXPECT_EQ(0, c.released);
    }
    // Everything it made goes with the pool.
    EXPECT_EQ(3, c.released);
}

TEST(ResultsPool, KeepsAsManyAsWereOutAtOnce) {
    FixtureModel m;
    CountingClassifier c(m.view);
    {
        ResultsPool pool(c);
        // More than wait in the pool's lock-free places.
        std::vector<Results*> out;
        for (int i = 0; i < 50; ++i) out.push_back(pool.take());
        for (Results* r : out) pool.give(r);
        std::set<Results*> again;
        for (int i = 0; i < 50; ++i) again.insert(pool.take());
        EXPECT_EQ(std::set<Results*>(out.begin(), out.end()), again);
        EXPECT_EQ(50, c.allocated);
        for (Results* r : again) pool.give(r);
    }
    EXPECT_EQ(50, c.released);
}
