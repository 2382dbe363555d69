// The model compiled into the library: it is what the trainer makes of the
// shipped corpus, it knows every corpus token in its cultures and fields, and
// the process-wide classifier decides plain names with it.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ClassifierTrainer.h"
#include "culture/BiTrigramClassifier.h"
#include "culture/ClassifierScratch.h"
#include "culture/ClassifierTokens.h"
#include "culture/test_classifier_support.h"

using namespace onomix::classifier;
using classifier_support::decodeList;

namespace {

// Builds the corpus path from the build-time ONOMIX_TEST_DATA directory, two levels up into the
// shipped data/names folder.
std::string corpusPath() { return std::string(ONOMIX_TEST_DATA) + "/../../data/names/names.csv"; }

template <typename T>
std::vector<T> words(const T* p, std::size_t n) {
    // Copies n entries starting at p so that whole tables can be compared with vector equality; n
    // must not run past the table.
    return std::vector<T>(p, p + n);
}

}  // namespace

TEST(ClassifierModel, CompiledTablesAreTheTrainersOutputForTheCorpus) {
    // The corpus is trained again on every run, so any change to the trainer or corpus without
    // regenerating the compiled tables shows up here.
    const trainer::Model fresh = trainer::train(trainer::readCorpus(corpusPath()));
    const data::ModelView& built = data::compiledModel();
    const data::ModelView& want = fresh.view();
    for (int r = 0; r < data::CULTURE_ROWS; ++r) {
        EXPECT_EQ(built.CI[r].surnameMax, want.CI[r].surnameMax) << r;
        EXPECT_EQ(built.CI[r].surnameTotal, want.CI[r].surnameTotal) << r;
        EXPECT_EQ(built.CI[r].givenMax, want.CI[r].givenMax) << r;
        EXPECT_EQ(built.CI[r].givenTotal, want.CI[r].givenTotal) << r;
        EXPECT_STREQ(built.CI[r].name, want.CI[r].name) << r;
    }
    // VT has the fixed length VT_SIZE; the other tables' sizes are asserted first because words()
    // would otherwise read past the shorter table.
    EXPECT_EQ(words(built.VT, data::VT_SIZE), fresh.VT);
    ASSERT_EQ(built.vpSize, want.vpSize);
    ASSERT_EQ(built.vnSize, want.vnSize);
    ASSERT_EQ(built.vfSize, want.vfSize);
    ASSERT_EQ(built.spSize, want.spSize);
    ASSERT_EQ(built.scSize, want.scSize);
    EXPECT_EQ(words(built.VP, built.vpSize), fresh.VP);
    EXPECT_EQ(words(built.VN, built.vnSize), fresh.VN);
    EXPECT_EQ(words(built.VF, built.vfSize), fresh.VF);
    EXPECT_EQ(words(built.SP, built.spSize), fresh.SP);
    EXPECT_EQ(words(built.SC, built.scSize), fresh.SC);
    // Pair arrays: keys and references word for word, inline lists by content
    // (their length is known only from their headers).
    for (int e = 0; e < data::ST_SIZE; ++e) {
        // Each ST entry is null or an array laid out as: count v, then v keys, then v list
        // references, then any inline lists.
        const std::uint16_t *a = built.ST[e], *b = want.ST[e];
        ASSERT_EQ(a == nullptr, b == nullptr) << e;
        if (!a) continue;
        ASSERT_EQ(a[0], b[0]) << e;
        const int v = a[0];
        // Compares the count, keys and references (1 + 2v words) directly.
        ASSERT_EQ(words(a, 1 + 2 * v), words(b, 1 + 2 * v)) << e;
        for (int i = 0; i < v; ++i) {
            const int ref = a[1 + v + i];
            // References below SHARED_LISTS point into the shared SC table, which was already
            // compared above.
            if (ref < data::SHARED_LISTS) continue;
            // Inline lists sit after the references: with v = 2 and ref = SHARED_LISTS + 3, the
            // list starts at 1 + 4 + 3 = 8.
            const int at = 1 + 2 * v + ref - data::SHARED_LISTS;
            ASSERT_EQ(decodeList(a + at), decodeList(b + at)) << e;
        }
    }
}

TEST(ClassifierModel, EveryCorpusTokenIsKnownInItsCultureAndField) {
    const std::vector<trainer::CorpusRow> rows = trainer::readCorpus(corpusPath());
    // Tokens standing in more than eight cultures keep only eight codes.
    std::map<std::string, std::set<int>> cultures;
    for (const auto& row : rows) {
        // Collects every culture each token appears in, across both fields, before any token is
        // checked.
        forEachToken(row.text.data(), row.text.size(), [&](const std::string& w) { cultures[w].insert(row.culture); });
    }
    data::Scratch s(data::compiledModel());
    std::size_t checked = 0;
    for (const auto& row : rows) {
        forEachToken(row.text.data(), row.text.size(), [&](const std::string& w) {
            // Such tokens cannot be expected to keep this row's code.
            if (cultures[w].size() > 8) return;
            // Cleared so that record 0 is always the token just scored.
            s.tokenRecords.clear();
            s.processToken(w.c_str(), 0, int(w.size()), row.field);
            // lookup is indexed through CN[row.culture] rather than by the corpus culture number
            // itself.
            ASSERT_TRUE(s.tokenRecords[0].lookup[data::CN[row.culture]])
                << w << " culture " << row.culture << " field " << row.field;
            ++checked;
        });
    }
    // Stops an empty or misread corpus from passing with nothing checked.
    EXPECT_GT(checked, 50000u);
}

TEST(ClassifierModel, ProcessWideClassifierDecidesPlainNames) {
    struct Case {
        const char* surname;
        const char* given;
        onomix::Culture culture;
    };
    const Case cases[] = {
        {"Ivanov", "Sergei", 6},    {"Tanaka", "Hiroshi", 15}, {"Zhang", "Wei", 3},
        {"Nguyen", "Van Minh", 17}, {"Smith", "John", 1},
    };
    Classifier* c = Classifier::instance();
    // One Results object is reused for every case and released at the end.
    Results* r = c->allocate();
    for (const Case& k : cases) {
        c->associate(r, k.surname, k.given, true, false);
        EXPECT_EQ(r->decision(false), DECISION_CULTURE) << k.surname;
        // marked() gives the single culture, and marked(k.culture) confirms that culture is
        // flagged.
        EXPECT_EQ(r->marked(), k.culture) << k.surname;
        EXPECT_TRUE(r->marked(k.culture)) << k.surname;
    }
    c->release(r);
}
