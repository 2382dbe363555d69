// The classifier report that the example programs print.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../../examples/classifier_report.h"
#include "culture/test_classifier_fixture.h"

using classifier_fixture::FixtureModel;

TEST(ClassifierReport, PrintsTokensDecisionAndRanking) {
    FixtureModel m;
    onomix::classifier::BiTrigramClassifier c(m.view);
    std::ostringstream out;
    printClassifierReport(out, c, "Smith", "Dr Ali");
    const double anglo = 7379.0 * (4.0 * 373 / (2.0 * 369 * 5)) / 166027 / 10;
    const double indian = 7379.0 * (1.0 * 352 / (2.0 * 351 * 5)) / 155916 / 10;
    char scores[128];
    std::snprintf(scores, sizeof scores, "    model: Anglo %.4f, Indian %.4f\n", anglo, indian);
    // Two tokens, each a dictionary hit: every culture of a hit wins half of
    // them with the best confidence, so all four are decided together.
    // Ranking of 10: Anglo surname weight 6 x 1.0; Arabic, Pakistani,
    // Afghani given-name weight 4 x 1.0; Indian 6 x its SMITH model score.
    char ranking[160];
    std::snprintf(ranking, sizeof ranking,
                  "  ranking: Anglo 0.6000, Arabic 0.4000, Pakistani 0.4000, Afghani 0.4000, Indian %.4f\n",
                  int(6 * indian * 1e6 / 10) / 1e6);
    EXPECT_EQ(out.str(), std::string("classifier: SMITH, dr ALI\n"
                                     "  SMITH (surname)\n"
                                     "    dictionary: Anglo\n") +
                             scores +
                             "    confidence: 0.9500\n"
                             "  ALI (given name)\n"
                             "    dictionary: Arabic Pakistani Afghani\n"
                             "    model: -\n"
                             "    confidence: 0.9500\n"
                             "  decision 5 (several cultures): Anglo Arabic Pakistani Afghani\n" +
                             ranking);
}
