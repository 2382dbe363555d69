// The scoring service started from any configuration file: the file is parsed
// (or refused) as the service reads it, the lines it remarks on in order, then every value that names a file or
// a name server is dropped (opening those is what the file is for, and this
// machine has no name servers) and the service starts from the rest:
// strategies with their comparison overrides, date-rule scores, custom
// tokens, culture names, datalist settings. Start-up either succeeds or
// fails with a coded error; a started service compares under every
// strategy (start-up refuses a strategy whose overrides a call would
// refuse, so none fails for them), gives scores of 0 to 100 and date scores
// of -1 to 100.

#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/ConfigParser.h"
#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

void dropFilesAndServers(Configuration& cfg) {
    cfg.maxThreads = 0;  // workers live as long as the process
    cfg.compParmsDefaults.clear();
    cfg.sievraRules.clear();
    cfg.transliterationModules.clear();
    cfg.customCultures.clear();
    cfg.comparisonFiles = Configuration::ComparisonFiles();
    for (auto& d : cfg.datalists) {
        d.second.compParmsDefaults.clear();
        d.second.servers.clear();
        d.second.lists.clear();
        d.second.comparisonFiles = Configuration::ComparisonFiles();
    }
}

bool validScore(int score) { return score >= 0 && score <= 100; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("scoringconfig");
    Configuration cfg;
    std::vector<CfgReader::Remark> remarks;
    bool refused = false;
    try {
        Util::parseConfig(cfg, file.write(data, size).c_str(), &remarks);
    } catch (const PxException&) {
        refused = true;
    }
    // The lines remarked on (those the reader cannot read, and the keys and
    // sections this version does not read) come in line order, each named.
    for (size_t i = 0; i < remarks.size(); ++i) {
        FUZZ_CHECK(remarks[i].line >= 1 && remarks[i].what != nullptr);
        if (i > 0) FUZZ_CHECK(remarks[i - 1].line <= remarks[i].line);
    }
    if (refused) return 0;
    dropFilesAndServers(cfg);
    std::unique_ptr<Scoring> scoring;
    try {
        scoring.reset(new Scoring(cfg));
    } catch (const PxException& e) {
        FUZZ_CHECK_ERROR(e.code() >= PX_CONFIG_LOAD && e.code() <= PX_CUSTOM_CULTURE_FILE, e);
        return 0;
    }

    std::vector<std::wstring> strategies;
    scoring->strategyNames(strategies);
    FUZZ_CHECK(strategies.size() == cfg.strategies.size());
    strategies.push_back(L"");
    const Name a = scoring->createName(L"SMITH", L"JOHN", -1, -1);
    const Name b = scoring->createName(L"SMYTHE", L"JON", -1, -1);
    for (const std::wstring& strategy : strategies) {
        CompareData result;
        try {
            scoring->compare(a, b, strategy, false, result);
        } catch (const PxException& e) {
            FUZZ_CHECK_ERROR(e.code() == PX_INVALID_PARAMETER || e.code() == PX_NAME_COMPARISON ||
                                 (strategy.empty() && e.code() == PX_MISSING_STRATEGY),
                             e);
            continue;
        }
        FUZZ_CHECK(validScore(result.nameScore) && validScore(result.surnameScore) &&
                   validScore(result.givenNameScore));
    }

    int score = 0;
    scoring->dateCompare(L"19700101", L"19701001", score);
    FUZZ_CHECK(score >= -1 && score <= 100);
    for (Culture c = -1; c <= 61; ++c) scoring->getCultureNameText(c);
    std::vector<std::wstring> datalists;
    scoring->datalistNames(datalists);
    FUZZ_CHECK(datalists.size() <= cfg.datalists.size());
    FUZZ_CHECK(CultureSet::isValid(scoring->getDefinedCultureSet()));
    return 0;
}
