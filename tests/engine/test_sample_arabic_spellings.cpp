// The sample data's spelling families of Arabic, Persian, Urdu and Pashto
// names: the variant groups of given_names.txt and surnames.txt and the
// regularization rules arabic_spellings.rules, loaded into the engine as the
// sample configuration loads them (the rules for the Arabic, Farsi,
// Pakistani and Afghani cultures and their group).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "support/names.h"

using namespace onomix::questor;
using nametest::person;

namespace {

std::string sample(const char* file) { return std::string(ONOMIX_SAMPLE_DIR) + "/" + file; }

void loadVariants(Questor& engine) {
    engine.loadTaqs(sample("taqs.txt"));
    engine.loadVariants(sample("given_names.txt"), 1);
    engine.loadVariants(sample("surnames.txt"), 2);
}

// As the service does: the rules of each culture, and regularization on.
void loadRules(Questor& engine) {
    for (Culture c : {2, 12, 13, 16, 18}) engine.loadRegRules(sample("arabic_spellings.rules"), c, 1);
    engine.regularize(true);
}

// The spellings lists give one name are one name: the Turkish MEHMET a
// little lower than the Arabic spellings among themselves.
TEST(SampleArabicSpellings, VariantFamilies) {
    Questor engine;
    loadVariants(engine);
    const Variants& v = engine.engine().variants();
    EXPECT_DOUBLE_EQ(0.90, v.score("MUHAMMAD", "MOHAMMED", 1, 2));
    EXPECT_DOUBLE_EQ(0.90, v.score("MOHAMED", "MOHAMAD", 1, 2));
    EXPECT_DOUBLE_EQ(0.85, v.score("MOHAMMED", "MEHMET", 1, 2));
    EXPECT_DOUBLE_EQ(0.95, v.score("HUSSEIN", "HUSEIN", 1, 2));
    EXPECT_DOUBLE_EQ(0.95, v.score("HUSAYN", "HUSSEIN", 1, 16));
    EXPECT_DOUBLE_EQ(0.95, v.score("ABDALLAH", "ABDELLAH", 1, 2));
    EXPECT_DOUBLE_EQ(0.90, v.score("HUSAYN", "HUSEIN", 2, 2));
    EXPECT_DOUBLE_EQ(0.90, v.score("ABDULLAH", "ABDELLAH", 2, 0));
    EXPECT_DOUBLE_EQ(0.95, v.score("BELGACEM", "BELQASIM", 1, 2));
    EXPECT_DOUBLE_EQ(0.90, v.score("BELKACEM", "BELGACEM", 2, 13));
    EXPECT_DOUBLE_EQ(0.95, v.score("SALAHEDDINE", "SALAH AL DIN", 1, 2));
    EXPECT_DOUBLE_EQ(0.95, v.score("NOORUDDIN", "NUREDDINE", 1, 12));
    // Families stay apart, and stay with the region's cultures.
    EXPECT_DOUBLE_EQ(0.0, v.score("SALAHUDDIN", "NURUDDIN", 1, 2));
    EXPECT_DOUBLE_EQ(0.0, v.score("BELKACEM", "BELGACEM", 1, 4));
}

// Spellings of one name that no variant group holds reach a high score
// through the rules, and names that differ stay apart.
TEST(SampleArabicSpellings, RegularizedFields) {
    Questor plain;
    loadVariants(plain);
    Questor ruled;
    loadVariants(ruled);
    loadRules(ruled);

    struct Pair {
        Name query, data;
        const char* why;
    };
    const std::vector<Pair> same = {
        {person("TALAL", "ABD AL GHAFUR", 2), person("TALAL", "ABDUL GHAFOUR", 2), "ABD AL- and ABDUL, OU"},
        {person("TALAL", "ABDELGHAFOUR", 2), person("TALAL", "ABD AL GHAFUR", 2), "written together"},
        {person("ZIAD", "ABDURRASHID", 13), person("ZIAD", "ABD AR RASHID", 13), "assimilated article"},
        {person("HAMID", "AMINULLAH", 16), person("HAMID", "AMIN ALLAH", 16), "X ALLAH"},
        {person("SIRAJEDDINE", "KARIM", 2), person("SIRAJ UD DIN", "KARIM", 2), "X AL-DIN"},
        {person("SAMI", "HABIBURRAHMAN", 13), person("SAMI", "HABIB UR RAHMAN", 13), "X UR-RAHMAN"},
        {person("WAEL", "AL TABBAKH", 2), person("WAEL", "ALTABBAKH", 2), "article written together"},
        {person("YOUNES", "BEN DJELLOUL", 2), person("YUNIS", "BIN JALLUL", 2), "Maghreb spelling"},
    };
    for (const Pair& p : same) {
        const ScoreInfo before = plain.nameScore(p.query, p.data, nullptr, nullptr);
        const ScoreInfo after = ruled.nameScore(p.query, p.data, nullptr, nullptr);
        const std::string what =
            std::string(p.why) + ": " + p.query.gn + " " + p.query.sn + " / " + p.data.gn + " " + p.data.sn;
        EXPECT_GT(after.nmScore, before.nmScore) << what;
        EXPECT_GE(after.nmScore, 0.85) << what;
    }
    // The rules give no higher score to names that differ in more than
    // their spelling.
    const std::vector<Pair> apart = {
        {person("TALAL", "ABD AL GHAFUR", 2), person("TALAL", "ABD AL KARIM", 2), "other second part"},
        {person("SIRAJEDDINE", "KARIM", 2), person("NUREDDINE", "KARIM", 2), "other first part"},
        {person("HASAN", "JAMAL", 2), person("HUSAIN", "JAMAL", 2), "other name"},
    };
    for (const Pair& p : apart) {
        const ScoreInfo before = plain.nameScore(p.query, p.data, nullptr, nullptr);
        const ScoreInfo after = ruled.nameScore(p.query, p.data, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(before.nmScore, after.nmScore) << p.why;
    }
    // Names of other cultures have no rules: an Anglo name keeps its score.
    const ScoreInfo anglo =
        ruled.nameScore(person("JOHN", "ODONNELL", 1), person("JON", "ODONEL", 1), nullptr, nullptr);
    const ScoreInfo angloPlain =
        plain.nameScore(person("JOHN", "ODONNELL", 1), person("JON", "ODONEL", 1), nullptr, nullptr);
    EXPECT_DOUBLE_EQ(angloPlain.nmScore, anglo.nmScore);
}

}  // namespace
