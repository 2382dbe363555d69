#ifndef ONOMIX_TESTS_ENGINE_PN_SCORER_FIXTURE_H
#define ONOMIX_TESTS_ENGINE_PN_SCORER_FIXTURE_H

// The fixture of the person scorer's tests: an engine, the parameters of
// culture 0's given names and surnames, a scorer over them with its log, and
// person names parsed by that engine.

#include <gtest/gtest.h>

#include <string>

#include "engine/CompParms.h"
#include "engine/PackedName.h"
#include "engine/PnScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"

namespace pntest {

using onomix::questor::CompParms;
using onomix::questor::Culture;
using onomix::questor::PackedName;
using onomix::questor::PnScorer;
using onomix::questor::QuestorImpl;
using onomix::questor::ScoreInfo;
using onomix::questor::ScoreLog;

// A person's name parsed by engine, the given names as of culture
// gnCulture, the surname of snCulture.
inline PackedName packPerson(QuestorImpl& engine, const std::string& given, const std::string& surname,
                             Culture gnCulture = 0, Culture snCulture = 0) {
    PackedName packed, reg;
    bool hasReg = false;
    engine.parser().createPn(given, surname, packed, reg, hasReg, gnCulture, snCulture);
    return packed;
}

class PnScorerFixture : public ::testing::Test {
protected:
    PnScorerFixture() : gn(0, 1), sn(0, 2), scorer(engine, gn, sn, log) {}

    PackedName pack(const std::string& given, const std::string& surname, Culture gnCulture = 0,
                    Culture snCulture = 0) {
        return packPerson(engine, given, surname, gnCulture, snCulture);
    }

    ScoreInfo score(const PackedName& q, const PackedName& d) { return scorer.nameScore(q, d, q, d, false); }

    // The first event of the log under key, null when there is none.
    const ScoreLog::Entry* entry(const std::string& key) const {
        for (const ScoreLog::Entry& e : log.entries())
            if (e.key() == key) return &e;
        return nullptr;
    }

    QuestorImpl engine;
    CompParms gn;
    CompParms sn;
    ScoreLog log;
    PnScorer scorer;
};

}  // namespace pntest

#endif
