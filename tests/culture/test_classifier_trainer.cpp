// Training the classifier model from a small corpus: what the dictionary and
// the pair counts hold, the culture counts, determinism, sharing, and the
// bounds of the table format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClassifierTrainer.h"
#include "culture/ClassifierScratch.h"
#include "culture/test_classifier_support.h"
#include "support/scratch_files.h"

using namespace onomix::classifier;
using namespace onomix::classifier::trainer;
using classifier_support::Counts;
using data::TokenRecord;

namespace {

const int ANGLO = 0, HISPANIC = 1, ARABIC = 2, FRENCH = 4, GERMAN = 5, RUSSIAN = 6, THAI = 8, JAPANESE = 10,
          INDIAN = 11, PAKISTANI = 12, INDONESIAN = 13, YORUBAN = 14, VIETNAMESE = 15, AFGHANI = 16;

std::vector<CorpusRow> corpus() { return readCorpus(std::string(ONOMIX_TEST_DATA) + "/culture/classifier_corpus.csv"); }

std::string source(const Model& m) {
    std::ostringstream out;
    writeSource(m, out);
    return out.str();
}

std::vector<int> flags(const data::ModelView& view, const std::string& token, int field) {
    data::Scratch s(view);
    s.processToken(token.c_str(), 0, int(token.size()), field);
    std::vector<int> rows;
    for (int r = 0; r < data::CULTURE_ROWS; ++r) {
        if (s.tokenRecords[0].lookup[r]) rows.push_back(r);
    }
    return rows;
}

int gram(const std::string& w, int index) { return classifier_support::gramsOf(w)[index]; }

}  // namespace

TEST(ClassifierTrainer, DictionaryHoldsTheTokensAsThePipelinesCutThem) {
    const Model m = train(corpus());
    struct Case {
        const char* token;
        int field;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"SMITH", 2, {ANGLO}},
        {"SMITH", 1, {ANGLO}},
        {"SMITHSON", 2, {ANGLO}},
        {"SMITHSON", 1, {}},
        {"ONEIL", 2, {ANGLO}},  // O'NEIL
        {"JONES", 2, {ANGLO}},  // DR JONES: the title is not a token
        {"DR", 2, {}},
        {"ABDEL", 2, {ARABIC}},  // ABDEL-FATTAH
        {"FATTAH", 2, {ARABIC}},
        {"ABDELFATTAH", 2, {}},
        {"ALI", 1, {ARABIC, PAKISTANI, AFGHANI}},
        {"ALI", 2, {}},
        {"GARCIA", 2, {HISPANIC}},
        {"NGUYEN", 2, {VIETNAMESE}},
        // Nine cultures: the eight with the highest counts stay (Japanese,
        // with 10, goes).
        {"ANNA", 1, {ANGLO, HISPANIC, FRENCH, GERMAN, RUSSIAN, INDIAN, INDONESIAN, YORUBAN}},
        {"SMIT", 2, {}},
        {"SMITHS", 2, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(flags(m.view(), c.token, c.field), c.rows) << c.token << " " << c.field;
    EXPECT_EQ(m.tokens, 38u);  // 49 rows, 38 distinct tokens
}

TEST(ClassifierTrainer, LongTokensAreKeptAsTheScorerReadsThem) {
    const Model m = train(corpus());
    const std::string name = "KRUNGTHEPMAHANAKHONAMONRATTANAKOSINMAHINTHARAAYUTTHAYAMAHADILOKPHOPNOPPHARAT";
    ASSERT_GT(name.size(), 64u);
    EXPECT_EQ(flags(m.view(), name, 2), std::vector<int>{THAI});
    EXPECT_EQ(flags(m.view(), name.substr(0, 64), 2), std::vector<int>{THAI});
    EXPECT_EQ(flags(m.view(), name.substr(0, 63), 2), std::vector<int>{});
}

TEST(ClassifierTrainer, PairsCountWeightedTokensPerCultureAndField) {
    const Model m = train(corpus());
    const auto pairs = classifier_support::decodePairs(m.view());
    auto counts = [&](const std::string& w, int earlier, int later) {
        auto it = pairs.find({gram(w, earlier), gram(w, later)});
        return it == pairs.end() ? Counts{{-1, 0}} : it->second;
    };
    // The fullest row and field are the Anglo surnames, four tokens (SMITH,
    // SMITHSON, ONEIL, JONES): weight 1. Anglo given names, three tokens:
    // 4/3 rounds to 1. Two tokens weigh 2 each (Hispanic, Yoruban, Japanese
    // ... given names: MARIA or FOLAKE or HIROSHI, and ANNA), one token 4.
    // A token counts three times in its own field, once in the other.
    //
    // SMITH (surname and given name) and SMITHSON (surname) hold (SM, ITH):
    // Anglo surname 3 + 3, given name 3 (SMITH) + 1 (SMITHSON).
    EXPECT_EQ(counts("SMITH", 0, 3), (Counts{{1, 6}, {2, 4}}));
    // (SM, TH) only SMITH, 3 in both fields: one code for both.
    EXPECT_EQ(counts("SMITH", 0, 4), (Counts{{3, 3}}));
    // (AN, NA) of ANNA, a given name of nine cultures: Anglo given name 3
    // and surname 1; the others given name 3 x 2 (two given-name tokens)
    // and surname 1 x 4 (one surname token).
    EXPECT_EQ(counts("ANNA", 0, 3), (Counts{{1, 1},
                                            {2, 3},
                                            {4, 4},
                                            {5, 6},
                                            {13, 4},
                                            {14, 12},  // French: ANNA the one given-name token, 3 x 4
                                            {16, 4},
                                            {17, 6},
                                            {19, 4},
                                            {20, 6},
                                            {31, 4},
                                            {32, 6},
                                            {34, 4},
                                            {35, 6},
                                            {40, 4},
                                            {41, 6},
                                            {43, 4},
                                            {44, 6}}));
    // Pairs are not ordered the other way, and the last letter takes no part.
    EXPECT_EQ(pairs.count({gram("SMITH", 3), gram("SMITH", 0)}), 0u);
    for (const auto& p : pairs) {
        EXPECT_GE(p.first.first, data::START_BIGRAM_BASE);
        EXPECT_LT(p.first.first, data::END_BIGRAM_BASE);
        EXPECT_GE(p.first.second, data::TRIGRAM_BASE);
        EXPECT_LT(p.first.second, data::LAST_LETTER_BASE);
    }
    EXPECT_EQ(pairs.size(), m.pairs);
}

TEST(ClassifierTrainer, CultureCountsAreTheModelsMaximaAndTotals) {
    const Model m = train(corpus());
    std::int64_t max[data::CULTURE_ROWS][2] = {}, total[data::CULTURE_ROWS][2] = {};
    for (const auto& p : classifier_support::decodePairs(m.view())) {
        for (const auto& e : p.second) {
            const data::PresenceInfo& code = data::PI[e.first];
            for (int f = 0; f < 2; ++f) {
                if (!(f == 0 ? code.surname : code.given)) continue;
                max[code.row][f] = std::max<std::int64_t>(max[code.row][f], e.second);
                total[code.row][f] += e.second;
            }
        }
    }
    for (int r = 0; r < data::CULTURE_ROWS; ++r) {
        const data::CultureInfo& ci = m.view().CI[r];
        EXPECT_EQ(ci.surnameMax, max[r][0]) << r;
        EXPECT_EQ(ci.surnameTotal, total[r][0]) << r;
        EXPECT_EQ(ci.givenMax, max[r][1]) << r;
        EXPECT_EQ(ci.givenTotal, total[r][1]) << r;
        EXPECT_EQ(ci.maxSum, ci.surnameMax + ci.givenMax);
        EXPECT_EQ(ci.totalSum, ci.surnameTotal + ci.givenTotal);
        // The columns that do not come from training.
        EXPECT_STREQ(ci.name, data::CULTURE_COLUMNS[r].name);
        EXPECT_EQ(ci.group, data::CULTURE_COLUMNS[r].group);
        EXPECT_EQ(ci.culture, data::CULTURE_COLUMNS[r].culture);
        EXPECT_GT(ci.surnameTotal, 0);
        EXPECT_GT(ci.givenTotal, 0);
    }
    EXPECT_EQ(m.view().CI[ANGLO].surnameMax, 6);  // (SM, ITH) among others
    EXPECT_STREQ(m.view().CI[JAPANESE].code, "jpn");
}

TEST(ClassifierTrainer, SameCorpusGivesTheSameSourceWhateverTheRowOrder) {
    std::vector<CorpusRow> rows = corpus();
    const std::string first = source(train(rows));
    EXPECT_EQ(source(train(rows)), first);
    std::mt19937 random(7);
    std::shuffle(rows.begin(), rows.end(), random);
    EXPECT_EQ(source(train(rows)), first);
    EXPECT_NE(first.find("const ModelView COMPILED_MODEL"), std::string::npos);
}

TEST(ClassifierTrainer, SharedAndInlineListsScoreAlike) {
    const Model shared = train(corpus());
    Limits none;
    none.sharedLists = 0;
    const Model inlined = train(corpus(), none);
    ASSERT_FALSE(shared.SP.empty());
    EXPECT_TRUE(inlined.SP.empty());
    for (const char* token : {"SMITH", "SMITHSON", "ANNA", "ALI", "HOSSEINI", "AHMADZAI", "NGUYEN", "SANTOS"}) {
        for (int field : {1, 2}) {
            data::Scratch a(shared.view()), b(inlined.view());
            const int n = int(std::strlen(token));
            a.processToken(token, 0, n, field);
            b.processToken(token, 0, n, field);
            for (int r = 0; r < data::CULTURE_ROWS; ++r) {
                EXPECT_EQ(a.tokenRecords[0].score[r], b.tokenRecords[0].score[r]) << token << " " << r;
            }
        }
    }
    // The scores are not all zero: the lists were found.
    data::Scratch s(inlined.view());
    s.processToken("SMITH", 0, 5, 2);
    EXPECT_GT(s.tokenRecords[0].score[ANGLO], 0.0);
}

TEST(ClassifierTrainer, BoundsOfTheFormatFailLoudly) {
    struct Case {
        const char* what;
        Limits limits;
        const char* message;
    };
    Limits nodes, offset, count, scored;
    nodes.maxNodes = 20;
    offset.maxInlineOffset = 3;
    offset.sharedLists = 0;
    count.countLimit = 6;  // (SM, ITH) counts 6 for the Anglo surnames
    scored.scoredCountLimit = 5;
    const Case cases[] = {
        {"node numbers", nodes, "more than 20 nodes"},
        {"inline offsets", offset, "inline offset"},
        {"counts", count, "a count of 6; counts stay below 6"},
        {"scorer's products", scored, "a count of 6; the scorer's products allow at most 5"},
    };
    for (const Case& c : cases) {
        try {
            train(corpus(), c.limits);
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const TrainingError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("classifier model: ", 0), 0u);
        }
    }
}

TEST(ClassifierTrainer, CorpusThatCannotMakeAModel) {
    std::vector<CorpusRow> rows = corpus();
    // A field borrows from the other: without given names Vietnamese still
    // has given-name pairs, without any name none.
    std::vector<CorpusRow> noGiven, none;
    for (const CorpusRow& r : rows) {
        if (r.culture != 17) none.push_back(r);
        if (!(r.culture == 17 && r.field == 1)) noGiven.push_back(r);
    }
    EXPECT_GT(train(noGiven).view().CI[VIETNAMESE].givenTotal, 0);
    EXPECT_THROW(
        try { train(none); } catch (const TrainingError& e) {
            EXPECT_STREQ(e.what(), "classifier model: Vietnamese has no surname gram pair");
            throw;
        },
        TrainingError);

    std::vector<CorpusRow> bad = rows;
    bad.push_back({"ZED", 1, 18, 1});
    EXPECT_THROW(train(bad), TrainingError);
    bad = rows;
    bad.push_back({"ZED", 3, 1, 1});
    EXPECT_THROW(train(bad), TrainingError);
}

TEST(ClassifierTrainer, CodeSetsOverflowIntoLongerRanges) {
    // 431 distinct sets of two codes: the range of two holds 430.
    std::vector<std::vector<std::uint8_t>> sets;
    for (int a = 1; a < data::PL && sets.size() < 431; ++a) {
        for (int b = a + 1; b < data::PL && sets.size() < 431; ++b) sets.push_back({std::uint8_t(a), std::uint8_t(b)});
    }
    sets.push_back({1, 2, 3});
    std::vector<std::uint8_t> vf;
    const std::vector<int> values = packCodeSets(sets, vf);
    EXPECT_EQ(values[0], 52);
    EXPECT_EQ(values[429], 910);
    EXPECT_EQ(values[430], 912);  // padded into the range of three
    EXPECT_EQ(values[431], 915);  // the next set of three follows it
    EXPECT_EQ(vf[0], 1);
    EXPECT_EQ(vf[1], 2);
    EXPECT_EQ(std::vector<std::uint8_t>(vf.begin() + 860, vf.begin() + 863),
              (std::vector<std::uint8_t>{sets[430][0], sets[430][1], 0}));
    EXPECT_EQ(std::vector<std::uint8_t>(vf.begin() + 863, vf.end()), (std::vector<std::uint8_t>{1, 2, 3}));

    // Sets of eight have nowhere further to go.
    std::vector<std::vector<std::uint8_t>> eights;
    for (int i = 0; i < 7769; ++i) {
        std::vector<std::uint8_t> s;
        for (int bit = 0, code = 1; s.size() < 8; ++bit, ++code) {
            if (bit < 14 && (i >> bit & 1)) s.push_back(std::uint8_t(code));
            if (bit >= 14) s.push_back(std::uint8_t(code));
        }
        std::sort(s.begin(), s.end());
        eights.push_back(s);
    }
    std::vector<std::vector<std::uint8_t>> fits(eights.begin(), eights.end() - 1);
    const std::vector<int> last = packCodeSets(fits, vf);
    EXPECT_EQ(last.back(), 3398 + 8 * 7767);
    EXPECT_LE(last.back(), 0xffff);
    EXPECT_THROW(packCodeSets(eights, vf), TrainingError);
}

TEST(ClassifierTrainer, ReadsTheCorpusAndNamesTheBadLine) {
    scratch::Files files("classifier_corpus_", ".csv");
    const std::string header = "text,field,culture,country,count\n";
    const std::vector<CorpusRow> rows =
        readCorpus(files.write(header + "SMITH,surname,1,US,100\r\nJOHN,given,1,US,5\n\n"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "SMITH");
    EXPECT_EQ(rows[0].field, 2);
    EXPECT_EQ(rows[0].culture, 1);
    EXPECT_EQ(rows[0].count, 100u);
    EXPECT_EQ(rows[1].field, 1);

    struct Case {
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"name,field\n", ":1: expected the header"},
        {header + "SMITH,surname,1,US\n", ":2: expected 5 fields"},
        {header + "SMITH,middle,1,US,1\n", ":2: field must be"},
        {header + "SMITH,surname,0,US,1\n", ":2: culture must be"},
        {header + "SMITH,surname,18,US,1\n", ":2: out of range"},
        {header + "JOHN,given,1,US,5\nSMITH,surname,x,US,1\n", ":3: not a number"},
        {header + "SMITH,surname,1,US,-4\n", ":2: not a number"},
    };
    for (const Case& c : cases) {
        const std::string path = files.write(c.bytes);
        try {
            readCorpus(path);
            ADD_FAILURE() << c.bytes;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find(path + c.message), 0u) << e.what();
        }
    }
    EXPECT_THROW(readCorpus(::testing::TempDir() + "no_such_corpus.csv"), std::runtime_error);
}
