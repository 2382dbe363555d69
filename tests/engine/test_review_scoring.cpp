// Regularized forms on the road of a whole comparison: the person scorer
// takes them only when both names carry one, keeps a regularized field score
// only when it is higher, and caps it; the blob road and the two-name road
// decide alike.

#include <gtest/gtest.h>

#include <string>

#include "engine/Questor.h"
#include "support/names.h"

using namespace onomix::questor;

namespace {

using nametest::person;

class RegularizedComparison : public ::testing::Test {
protected:
    void SetUp() override {
        // PH is written F for Russian names (culture 6) only.
        engine.loadRegRules(std::string(ONOMIX_TEST_DATA) + "/engine/regularizer/ph_to_f.txt", 6, 1);
        engine.regularize(true);
    }

    // nameScore and compare of the two names, which must agree.
    ScoreInfo scored(const Name& q, const Name& d) {
        const ScoreInfo byName = engine.nameScore(q, d, nullptr, nullptr);
        const ScoreInfo byBlob =
            engine.compare(engine.createPreprocessedName(q), engine.createPreprocessedName(d), nullptr, nullptr);
        EXPECT_DOUBLE_EQ(byName.nmScore, byBlob.nmScore);
        EXPECT_DOUBLE_EQ(byName.gnScore, byBlob.gnScore);
        EXPECT_DOUBLE_EQ(byName.snScore, byBlob.snScore);
        return byName;
    }

    Questor engine;
};

}  // namespace

TEST_F(RegularizedComparison, BothNamesRegularizedTakeTheHigherCappedScore) {
    // Plain: PHILIP/FILIP share IL, LI, IP and the last letter: 8 / (6 + 5 + 2);
    // PHELPS/FELPS share EL, LP, PS and the last letter: 8 / 13. Regularized,
    // both fields read FILIP FELPS on either side: exact, capped at 0.98.
    engine.scoreLoggingOn();
    const ScoreInfo s = scored(person("Philip", "Phelps", 6), person("Filip", "Felps", 6));
    EXPECT_DOUBLE_EQ(s.gnScore, 0.98);
    EXPECT_DOUBLE_EQ(s.snScore, 0.98);
    EXPECT_DOUBLE_EQ(s.nmScore, 0.98);
    const std::string json = engine.logString(Questor::LogJson);
    EXPECT_NE(json.find("\"regularized_names\""), std::string::npos);
    EXPECT_NE(json.find("\"using_regularized_sn_score\""), std::string::npos);
    EXPECT_NE(json.find("\"using_regularized_gn_score\""), std::string::npos);
    EXPECT_NE(json.find("\"applying_regularize_score_max\""), std::string::npos);
}

TEST_F(RegularizedComparison, OneNameWithoutRuleSetsComparesThePlainForms) {
    // The data name's cultures (4) have no rule set, so it has no regularized
    // form, and the query's form plays no part either.
    engine.scoreLoggingOn();
    const ScoreInfo s = scored(person("Philip", "Phelps", 6), person("Filip", "Felps", 4));
    EXPECT_DOUBLE_EQ(s.gnScore, 8.0 / 13.0);
    EXPECT_DOUBLE_EQ(s.snScore, 8.0 / 13.0);
    EXPECT_DOUBLE_EQ(s.nmScore, 8.0 / 13.0);
    const std::string json = engine.logString(Questor::LogJson);
    EXPECT_EQ(json.find("\"regularized_names\""), std::string::npos);
    EXPECT_EQ(json.find("regularized_sn_score"), std::string::npos);
    EXPECT_EQ(json.find("original_sn_score"), std::string::npos);
}

TEST_F(RegularizedComparison, EqualPlainFormsKeepTheirUncappedScore) {
    // Identical plain names are exact (1) before any field scoring; the
    // regularized forms never lower that to their cap.
    const ScoreInfo s = scored(person("Philip", "Phelps", 6), person("Philip", "Phelps", 6));
    EXPECT_EQ(s.gnScore, 1.0);
    EXPECT_EQ(s.snScore, 1.0);
    EXPECT_EQ(s.nmScore, 1.0);
    // With an initial the fields are scored, plainly and regularized: the
    // plain surname PHELPS/PHELPS (1) beats the capped regularized 0.98.
    engine.scoreLoggingOn();
    const ScoreInfo i = scored(person("P", "Phelps", 6), person("P", "Phelps", 6));
    EXPECT_EQ(i.snScore, 1.0);
    EXPECT_NE(engine.logString(Questor::LogJson).find("\"using_original_sn_score\""), std::string::npos);
}
