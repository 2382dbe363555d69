#include <gtest/gtest.h>

#include <climits>

#include "fake_classifier.h"
#include "parser/Segmenter.h"
#include "parser/Tokenizer.h"
#include "parser_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::parser;
using namespace parsertest;

namespace {

const Culture ANGLO = 1, ARABIC = 2, CHINESE = 3, HISPANIC = 4, KOREAN = 5, GERMAN = 8;

// A phrase as "TEXT [STEM type] gn/sn", with " -" when hyphenated.
std::string describe(const Namephrase& p) {
    std::string s = p.getTransformedText() + " [" + p.stem().getTransformedText() + " " + std::to_string(p.stemType()) +
                    "] " + std::to_string(p.gnCount) + "/" + std::to_string(p.snCount);
    if (p.hyphenated) s += " -";
    return s;
}

std::vector<std::string> describe(const NamephraseVector& phrases) {
    std::vector<std::string> v;
    for (const NamephrasePtr& p : phrases) v.push_back(describe(*p));
    return v;
}

class SegmenterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useFixtureNameData(); }

    void SetUp() override {
        db.reset(new TokenDatabase());
        classifier.words = {{"KIM", {KOREAN}},          {"PAK", {KOREAN}},   {"QA", {KOREAN}},  {"GARCIA", {HISPANIC}},
                            {"LEE", {KOREAN, CHINESE}}, {"AHMED", {ARABIC}}, {"BERG", {GERMAN}}};
        segmenter.reset(new Segmenter(*db, &classifier));
    }

    std::vector<std::string> segment(const std::string& text, bool* conjunction = nullptr, int64_t* cultures = nullptr,
                                     bool forceAsian = false) {
        NamephraseVector phrases;
        bool c = false;
        CultureSet set;
        segmenter->segment(text, phrases, c, set, forceAsian);
        if (conjunction) *conjunction = c;
        if (cultures) *cultures = set;
        return describe(phrases);
    }

    std::unique_ptr<TokenDatabase> db;
    FakeClassifier classifier;
    std::unique_ptr<Segmenter> segmenter;
};

typedef std::vector<std::string> Phrases;

}  // namespace

TEST_F(SegmenterTest, ClassifiesWithTheCommaFormOnlyForOneComma) {
    classifier.calls.clear();
    EXPECT_EQ(int64_t(1) << HISPANIC, int64_t(segmenter->classifyName("GARCIA, MARIA")));
    EXPECT_EQ(int64_t(1) << KOREAN | int64_t(1) << CHINESE, int64_t(segmenter->classifyName("LEE")));
    EXPECT_EQ(int64_t(1) << ANGLO, int64_t(segmenter->classifyName("A, B, C")));
    ASSERT_EQ(3u, classifier.calls.size());
    EXPECT_EQ("comma:GARCIA, MARIA|6", classifier.calls[0]);
    EXPECT_EQ("pair:LEE|LEE", classifier.calls[1]);
    EXPECT_EQ("pair:A, B, C|A, B, C", classifier.calls[2]);

    classifier.words["EURO"] = {19};
    EXPECT_EQ(int64_t(1) << 19, int64_t(segmenter->classifyName("EURO")));
    FakeClassifier undecided(-1);
    Segmenter other(*db, &undecided);
    EXPECT_EQ(1, int64_t(other.classifyName("X")));  // no decision: Ambiguous
}

TEST_F(SegmenterTest, ReleasesItsResultsObject) {
    FakeClassifier own;
    { Segmenter s(*db, &own); }
    EXPECT_EQ(1, own.allocated);
    EXPECT_EQ(1, own.released);
}

TEST_F(SegmenterTest, GreedyPhrases) {
    struct Case {
        const char* text;
        Phrases phrases;
        bool conjunction;
    } cases[] = {
        // VAN DER is one built-in prefix phrase; BERG takes it in, stem and
        // counts its own; the qualifier stays apart.
        {"VAN DER BERG JR", {"VAN DER BERG [BERG 1] 0/50000", "JR [JR 6] 0/0"}, false},
        // Joined across the hyphen although JONES is in no list.
        {"SMITH-JONES", {"SMITH-JONES [JONES 1] 500/400000"}, false},
        {"Smith-Jones-Qxq", {"SMITH-JONES-QXQ [QXQ 0] 0/0"}, false},
        {"JONES-", {"JONES [JONES 1] 500/400000 -"}, false},
        {"JOHN SMITH AND MARY",
         {"JOHN [JOHN 1] 300/100", "SMITH [SMITH 1] 1000/900000", "AND [AND 7] 0/0", "MARY [MARY 1] 300000/100"},
         true},
        {"MR SMITH, JOHN A",
         {"MR [MR 5] 0/0", "SMITH [SMITH 1] 1000/900000", ", [, 10] 0/0", "JOHN [JOHN 1] 300/100", "A [A 2] 0/-1"},
         false},
        // A phrase of the name data stays one phrase with its own counts.
        {"Abdul Rahman", {"ABDUL RAHMAN [RAHMAN 1] 5000/0"}, false},
        // Found nowhere: no counts and the stem becomes an unknown word.
        {"QXQ", {"QXQ [QXQ 0] 0/0"}, false},
        // A suffix joins the word before it without taking its stem.
        {"AHMED UDDIN", {"AHMED UDDIN [AHMED 0] 0/0"}, false},
        {"VANDER BERG & SMITH", {"VANDER BERG [BERG 1] 0/50000", "& [& 7] 0/0", "SMITH [SMITH 1] 1000/900000"}, true},
        // Numbers and stray punctuation trail the phrase before them.
        {"SMITH 42 (JR)", {"SMITH 42 [SMITH 1] 1000/900000", "JR [JR 6] 0/0"}, false},
        {" - . ", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        bool conjunction = !c.conjunction;
        EXPECT_EQ(c.phrases, segment(c.text, &conjunction)) << c.text;
        EXPECT_EQ(c.conjunction, conjunction) << c.text;
    }
}

TEST_F(SegmenterTest, CustomConjunctionPhraseRetypesItsWords) {
    TokenCountMap custom;
    custom["UND AUCH"] = TokenCounts{TT_CONJUNCTION, 0, 0};
    db->setExternalTokenList(custom);
    bool conjunction = false;
    EXPECT_EQ(Phrases({"SMITH [SMITH 1] 1000/900000", "UND AUCH [AUCH 7] 0/0", "JONES [JONES 1] 500/400000"}),
              segment("SMITH UND AUCH JONES", &conjunction));
    EXPECT_TRUE(conjunction);
}

TEST_F(SegmenterTest, EastAsianSegmentation) {
    struct Case {
        const char* text;
        bool force;
        Phrases phrases;
    } cases[] = {
        // The merge with common names wins.
        {"KIM IL SUNG", false, {"KIM IL [IL 1] 9000/0", "SUNG [SUNG 1] 20000/3000"}},
        // Both merges score the same: the first one is taken.
        {"PAK CHA PAK", false, {"PAK CHA [CHA 0] 4000/0", "PAK [PAK 1] 0/100"}},
        // No merge scores: the words stay apart unless forced.
        {"QA QB QC", false, {"QA [QA 0] 0/0", "QB [QB 0] 0/0", "QC [QC 0] 0/0"}},
        {"QA QB QC", true, {"QA QB [QB 0] 0/0", "QC [QC 0] 0/0"}},
        // Two words, or a hyphen, keep the words as they are.
        {"KIM IL", false, {"KIM [KIM 1] 0/800000", "IL [IL 1] 5000/0"}},
        {"KIM IL-SUNG", false, {"KIM [KIM 1] 0/800000", "IL-SUNG [SUNG 1] 20000/3000"}},
        // Six words, two commas, or a European particle before two more
        // phrases: the greedy segmentation with European cultures (VAN DER
        // is then a built-in prefix phrase and KIM IL a phrase of the name
        // data).
        {"KIM IL QA QB QC QD",
         false,
         {"KIM IL [IL 1] 9000/0", "QA [QA 0] 0/0", "QB [QB 0] 0/0", "QC [QC 0] 0/0", "QD [QD 0] 0/0"}},
        {"KIM IL, QA, QB",
         false,
         {"KIM IL [IL 1] 9000/0", ", [, 10] 0/0", "QA [QA 0] 0/0", ", [, 10] 0/0", "QB [QB 0] 0/0"}},
        {"VAN DER KIM IL", false, {"VAN DER KIM IL [IL 1] 9000/0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.phrases, segment(c.text, nullptr, nullptr, c.force)) << c.text;
}

TEST_F(SegmenterTest, EastAsianPieces) {
    const CultureSet korean = int64_t(1) << KOREAN;
    NameTokenVector tokens;
    Tokenizer::tokenize("QA, QB QC", tokens);
    segmenter->lookUpTokenTypes(tokens, korean);
    CandidateList candidates;
    ASSERT_TRUE(segmenter->mergeAsianNameRespectComma(tokens, candidates, korean));
    ASSERT_EQ(1u, candidates.size());
    EXPECT_EQ(Phrases({"QA [QA 0] 0/0", "QB QC [QC 0] 0/0"}), describe(candidates[0]));

    // A, B: the comma form has nothing to merge; the basic phrases hold the
    // comma as a phrase of its own.
    tokens.clear();
    Tokenizer::tokenize("QA, QB", tokens);
    segmenter->lookUpTokenTypes(tokens, korean);
    EXPECT_FALSE(segmenter->mergeAsianNameRespectComma(tokens, candidates, korean));
    NamephraseVector basic;
    EXPECT_FALSE(segmenter->buildBasicPhrases(tokens, basic));
    EXPECT_EQ(Phrases({"QA [QA 0] 0/0", ", [, 10] 0/0", "QB [QB 0] 0/0"}), describe(basic));
    ASSERT_TRUE(segmenter->mergeAsianNameNoComma(basic, candidates, korean));
    ASSERT_EQ(2u, candidates.size());
    EXPECT_EQ("QA , | QB", texts(candidates[0]));
    EXPECT_EQ("QA | , QB", texts(candidates[1]));

    // Four phrases give four candidates; one phrase none.
    tokens.clear();
    Tokenizer::tokenize("QA QB QC QD", tokens);
    basic.clear();
    segmenter->buildBasicPhrases(tokens, basic);
    segmenter->mergeAsianNameNoComma(basic, candidates, korean);
    ASSERT_EQ(4u, candidates.size());
    EXPECT_EQ("QA QB | QC | QD", texts(candidates[0]));
    EXPECT_EQ("QA | QB QC | QD", texts(candidates[1]));
    EXPECT_EQ("QA | QB | QC QD", texts(candidates[2]));
    EXPECT_EQ("QA QB | QC QD", texts(candidates[3]));
    // The candidates share nothing that a merge changed.
    EXPECT_EQ("QA | QB | QC | QD", texts(basic));
    segmenter->mergeAsianNameNoComma(NamephraseVector(basic.begin(), basic.begin() + 1), candidates, korean);
    EXPECT_TRUE(candidates.empty());
}

// The counts of a basic phrase are those of its folded text, else those of
// its folded stem; a phrase whose text is its stem is asked once. Either
// way each phrase must carry the counts the two lookups make afresh.
TEST_F(SegmenterTest, BasicPhraseCountsEqualThoseLookedUpAfresh) {
    struct Case {
        const char* text;
        std::size_t phrases;
    } cases[] = {
        {"KIM IL", 2},           // known words: their text is their stem
        {"KIM-IL", 1},           // a hyphenated phrase: text and stem differ
        {"QA, QB", 3},           // a comma stands as a phrase of its own
        {"ZQXW KIM", 2},         // a word the name data lack
        {"ZQXW-VVQ PAK", 2},     // unknown, hyphenated: the stem is asked too
        {"Kim Pak Lee", 3},      // lower case folds to the stored texts
        {"KIM. IL", 2},          // a period stays in the text, not the stem
    };
    for (const Case& c : cases) {
        NameTokenVector tokens;
        Tokenizer::tokenize(c.text, tokens);
        segmenter->lookUpTokenTypes(tokens, int64_t(1) << KOREAN);
        NamephraseVector basic;
        segmenter->buildBasicPhrases(tokens, basic);
        ASSERT_EQ(c.phrases, basic.size()) << c.text;
        for (const NamephrasePtr& p : basic) {
            int gn = 0, sn = 0;
            db->lookUpTokenCounts(p->getTransformedText(), EastAsianSet, gn, sn);
            if (gn == 0 && sn == 0) db->lookUpTokenCounts(p->stem().getTransformedText(), EastAsianSet, gn, sn);
            EXPECT_EQ(gn, p->gnCount) << c.text << ": " << describe(*p);
            EXPECT_EQ(sn, p->snCount) << c.text << ": " << describe(*p);
        }
    }
}

TEST_F(SegmenterTest, ForcedEastAsianSegmentationOfOnePhraseKeepsIt) {
    NameTokenVector tokens;
    Tokenizer::tokenize("KIM-IL", tokens);
    const CultureSet korean = int64_t(1) << KOREAN;
    segmenter->lookUpTokenTypes(tokens, korean);
    NamephraseVector phrases;
    EXPECT_TRUE(segmenter->segmentAsianName(tokens, phrases, true, korean));
    // The joined words are looked up as a phrase of the name data.
    EXPECT_EQ(Phrases({"KIM-IL [IL 1] 9000/0"}), describe(phrases));
}

TEST_F(SegmenterTest, MalformedTextIsRejected) {
    NamephraseVector phrases;
    bool conjunction;
    CultureSet cultures;
    try {
        segmenter->segment("AB\xC3", phrases, conjunction, cultures, false);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string("QLMP026E 2:AB\xC3"), e.what());
    }
    EXPECT_TRUE(phrases.empty());
}

TEST(SegmenterTables, Percentiles) {
    struct Case {
        int count;
        int gn, sn;
    } cases[] = {
        {INT_MIN, 0, 0},    {-1, 0, 0},          {0, 0, 0},         {1, 0, 0},          {2, 0, 1},           {3, 1, 2},
        {5327778, 98, 100}, {5327779, 100, 100}, {1577431, 94, 99}, {1577432, 94, 100}, {INT_MAX, 100, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.gn, Segmenter::getGnPhraseFrequencyCount(c.count)) << c.count;
        EXPECT_EQ(c.sn, Segmenter::getSnPhraseFrequencyCount(c.count)) << c.count;
    }
    NamephrasePtr none = word("X");
    EXPECT_EQ(0.0, Segmenter::getSnFrequencyRatio(*none));
    NamephrasePtr surname = word("X", TT_NAME, 0, 2000000);
    EXPECT_EQ(1.0, Segmenter::getSnFrequencyRatio(*surname));
    NamephrasePtr both = word("X", TT_NAME, 14, 7);  // percentiles 2 and 3
    EXPECT_DOUBLE_EQ(0.6, Segmenter::getSnFrequencyRatio(*both));
    // The tables rise and end where the name data's largest counts lie.
    for (int i = 1; i < 100; ++i) {
        EXPECT_LE(Segmenter::gnFreq[i - 1], Segmenter::gnFreq[i]);
        EXPECT_LT(Segmenter::snFreq[i - 1], Segmenter::snFreq[i]);
    }
    EXPECT_EQ(2, Segmenter::gnFreq[0]);
    EXPECT_EQ(5327778, Segmenter::gnFreq[99]);
    EXPECT_EQ(1, Segmenter::snFreq[0]);
    EXPECT_EQ(1577431, Segmenter::snFreq[99]);
}

TEST_F(SegmenterTest, ValidityScoreOfACandidate) {
    struct Case {
        NamephraseVector phrases;
        double score;
    } cases[] = {
        {{}, 0.0},
        // One phrase: the better of its percentiles, unless a title stood by.
        {{word("X", TT_NAME, 14, 7)}, 3.0},
        // The sum of two large counts does not wrap around.
        {{word("X", TT_NAME, INT_MAX, INT_MAX)}, 100.0},
        {{word("MR", TT_TITLE), word("X", TT_NAME, 14, 7)}, 0.0},
        // A phrase without counts (or an initial) spoils the candidate.
        {{word("X", TT_NAME, 14, 7), word("Y")}, 0.0},
        {{word("X", TT_NAME, 14, 7), word("A", TT_INITIAL, 0, -1)}, 0.0},
        // Two: the better order of given name and surname, halved.
        // Percentiles: X given 2, surname 3; Y given 3, surname 1.
        {{word("X", TT_NAME, 14, 7), word("Y", TT_NAME, 27, 2)}, (3 + 3) / 2.0},
        // Three and more: the best of four readings over the first three,
        // divided by all counted phrases.
        {{word("X", TT_NAME, 100, 0), word("Y", TT_NAME, 0, 100), word("Z", TT_NAME, 0, 100), word("W", TT_NAME, 2, 0),
          word("PHD", TT_QUALIFIER)},
         (6 + 13 + 13) / 4.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.score, segmenter->calcValidityScore(c.phrases)) << texts(c.phrases);
}

TEST_F(SegmenterTest, ParticlesJoinTheirNames) {
    auto prefix = [](const char* t) { return word(t, TT_PREFIX); };
    auto suffix = [](const char* t) { return word(t, TT_SUFFIX); };
    struct Case {
        NamephraseVector phrases;
        const char* joined;
    } cases[] = {
        {{prefix("VAN"), prefix("DER"), word("BERG", TT_NAME, 0, 5)}, "VAN DER BERG"},
        {{word("AHMED"), suffix("UDDIN"), word("X")}, "AHMED UDDIN | X"},
        // Prefixes between a name and a later suffix go with the suffix.
        {{word("A"), prefix("B"), suffix("C"), prefix("D")}, "A B C | D"},
        // A conjunction or comma stops the prefixes.
        {{prefix("DE"), word("AND", TT_CONJUNCTION), word("X")}, "DE | AND | X"},
        {{prefix("DE"), prefix("LA"), word(",", TT_COMMA), word("X")}, "DE LA | , | X"},
        {{word("X"), prefix("VAN")}, "X | VAN"},
        {{prefix("VAN"), prefix("DE")}, "VAN DE"},
        {{word("X"), word("Y")}, "X | Y"},
    };
    for (Case& c : cases) {
        segmenter->extendSegmentsUsingTokenTypes(c.phrases);
        EXPECT_EQ(c.joined, texts(c.phrases));
    }
    // The joined phrase takes the name's stem and counts.
    NamephraseVector v{prefix("VAN"), word("BERG", TT_NAME, 3, 5), suffix("UDDIN")};
    segmenter->extendSegmentsUsingTokenTypes(v);
    ASSERT_EQ(1u, v.size());
    EXPECT_EQ("BERG", v[0]->stem().text);
    EXPECT_EQ(3, v[0]->gnCount);
    EXPECT_EQ(5, v[0]->snCount);
}
