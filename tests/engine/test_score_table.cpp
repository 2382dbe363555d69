// The engine's results on 100,000 corpus pairs, pinned down by a committed
// table: whatever changes inside the engine (parsing, comparer reuse,
// similarity measures), every pair must score bit for bit as the table
// records, through every road a caller takes: nameScore, nameMatch, compare
// on preprocessed blobs, and nameScore with its explanation (scores, JSON
// text and flattened text).
//
// The table holds one line per block of 50 pairs with a digest of each road's
// results (support/name_pairs.h builds the pairs from the name corpus). On a
// mismatch the test prints every pair of the block with what it scores now,
// to be set beside what the recorded build gives.
//
// The table is written, not checked, when ONOMIX_WRITE_TABLES is set:
//   ONOMIX_WRITE_TABLES=1 build/bin/test_engine --gtest_filter='ScoreTable.*'
// Only a change that is meant to change scores may rewrite it.
//
// Under the sanitizers, which slow the engine down many times, every tenth
// block is checked.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Questor.h"
#include "engine/ShortNames.h"
#include "runtime/pxexcept.h"
#include "support/name_pairs.h"
#include "support/reference_data.h"
#include "support/default_parms.h"
#include "support/fresh_process.h"
#include "support/sanitized.h"

using namespace onomix::questor;
using namepairs::Digest;
using namepairs::Pair;

namespace {

const size_t BlockStride = testsupport::Sanitized ? 10 : 1;

const size_t BlockSize = 50;

std::string tablePath(const std::string& name) { return std::string(ONOMIX_TEST_DATA) + "/engine/" + name; }

bool writing() {
    const char* v = std::getenv("ONOMIX_WRITE_TABLES");
    return v && *v;
}

std::string regRules(const char* file) { return std::string(ONOMIX_TEST_DATA) + "/engine/regularizer/" + file; }

// Two engines over the sample reference data: one regularizes (PH as F for
// several cultures, CK as K for German names, COMPANY as CO for
// organisations), the other reads blank fields as unknown.
struct Engines {
    Questor regularizing;
    Questor blanksUnknown;

    Engines() {
        for (Questor* q : {&regularizing, &blanksUnknown}) {
            refdata::load(*q, ONOMIX_SAMPLE_DIR);
            q->loadNativeVariants(std::string(ONOMIX_SAMPLE_DIR) + "/native_variants.txt", 1);
        }
        for (int culture : {1, 4, 6, 7, 19}) regularizing.loadRegRules(regRules("ph_to_f.txt"), culture, 1);
        regularizing.loadRegRules(regRules("ck_to_k.txt"), 8, 1);
        regularizing.loadRegRules(regRules("org_company.txt"), 0, 2);
        regularizing.regularize(true);
        blanksUnknown.mapBlanksToUnknown(true);
    }
};

std::string scores(const ScoreInfo& s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%a %a %a", s.nmScore, s.gnScore, s.snScore);
    return buf;
}

std::string failure(const std::exception& e) { return std::string("error ") + e.what(); }

// What one pair gives on each road, as text.
struct Results {
    std::string plain, match, blob, logged;
};

Results scorePair(Questor& engine, const Pair& p) {
    CompParms* gn = p.ownParms ? const_cast<CompParms*>(&p.gn) : nullptr;
    CompParms* sn = p.ownParms ? const_cast<CompParms*>(&p.sn) : nullptr;
    Results r;
    try {
        r.plain = scores(engine.nameScore(p.query, p.data, gn, sn));
    } catch (const std::exception& e) {
        r.plain = failure(e);
    }
    try {
        ScoreInfo info;
        const bool m = engine.nameMatch(p.query, p.data, gn, sn, &info);
        r.match = std::string(m ? "match " : "no ") + scores(info);
    } catch (const std::exception& e) {
        r.match = failure(e);
    }
    try {
        const PreprocessedName q = engine.createPreprocessedName(p.query);
        const PreprocessedName d = engine.createPreprocessedName(p.data);
        r.blob = scores(engine.compare(q, d, gn, sn));
    } catch (const std::exception& e) {
        r.blob = failure(e);
    }
    engine.scoreLoggingOn();
    try {
        r.logged = scores(engine.nameScore(p.query, p.data, gn, sn));
        r.logged += "\n" + engine.logString(Questor::LogJson);
        r.logged += "\n" + engine.logString(Questor::LogText);
    } catch (const std::exception& e) {
        r.logged = failure(e);
    }
    engine.scoreLoggingOff();
    engine.clearLog();
    return r;
}

struct BlockDigest {
    Digest plain, match, blob, logged;

    void add(const Results& r) {
        plain.text(r.plain);
        match.text(r.match);
        blob.text(r.blob);
        logged.text(r.logged);
    }
    std::string line(size_t block) const {
        return std::to_string(block) + " " + namepairs::hex(plain.value()) + " " + namepairs::hex(match.value()) + " " +
               namepairs::hex(blob.value()) + " " + namepairs::hex(logged.value());
    }
};

std::string describe(const Name& n) {
    std::ostringstream os;
    os << (n.category == 2 ? "org [" : "person [") << n.gn << "|" << n.sn << "] " << n.gnCulture << "/" << n.snCulture;
    return os.str();
}

// Reads the recorded lines by block number.
std::vector<std::string> readTable(const std::string& path, size_t blocks) {
    std::vector<std::string> lines(blocks);
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t block = std::strtoul(line.c_str(), nullptr, 10);
        if (block < blocks) lines[block] = line;
    }
    return lines;
}

using testsupport::compiledInDefaults;

// Scores count pairs from the seed and checks (or writes) the table.
void runTable(const std::string& file, std::uint64_t seed, size_t count) {
    if (!compiledInDefaults())
        GTEST_SKIP() << "the default parameters were overridden earlier in this process: run this case alone";
    Engines engines;
    namepairs::PairMaker maker(ONOMIX_NAME_CORPUS_DIR, ONOMIX_SAMPLE_DIR, seed);
    const size_t blocks = count / BlockSize;
    const bool write = writing();
    const std::vector<std::string> recorded = write ? std::vector<std::string>() : readTable(tablePath(file), blocks);
    std::ofstream out;
    if (write) {
        out.open(tablePath(file));
        out << "# block, then digests of: nameScore; nameMatch; compare on blobs; nameScore explained\n";
        out << "# (" << count << " pairs from seed " << seed << ", " << BlockSize << " a block)\n";
    }

    size_t checked = 0, failures = 0;
    std::vector<Pair> pairs;
    std::vector<Results> results;
    for (size_t block = 0; block < blocks; ++block) {
        pairs.clear();
        for (size_t i = 0; i < BlockSize; ++i) pairs.push_back(maker.next());
        if (!write && block % BlockStride != 0) continue;

        BlockDigest digest;
        results.clear();
        for (size_t i = 0; i < BlockSize; ++i) {
            // Odd pairs go to the engine that reads blanks as unknown.
            Questor& engine = (block * BlockSize + i) % 2 ? engines.blanksUnknown : engines.regularizing;
            results.push_back(scorePair(engine, pairs[i]));
            digest.add(results.back());
        }
        const std::string line = digest.line(block);
        if (write) {
            out << line << "\n";
            continue;
        }
        ++checked;
        if (line == recorded[block]) continue;
        ++failures;
        ADD_FAILURE() << "block " << block << " scores " << line << ", recorded " << recorded[block];
        if (failures > 3) continue;
        for (size_t i = 0; i < BlockSize; ++i) {
            const Pair& p = pairs[i];
            std::cerr << "  pair " << block * BlockSize + i << ": " << describe(p.query) << " / " << describe(p.data)
                      << (p.ownParms ? " (own parameters)" : "") << "\n    " << results[i].plain << " | "
                      << results[i].match << " | " << results[i].blob << " | " << namepairs::hex([&] {
                             Digest d;
                             d.text(results[i].logged);
                             return d.value();
                         }())
                      << "\n";
        }
    }
    if (write) {
        std::cout << "wrote " << tablePath(file) << "\n";
        return;
    }
    EXPECT_EQ(checked, (blocks + BlockStride - 1) / BlockStride);
    EXPECT_EQ(failures, 0u);
}

}  // namespace

TEST(ScoreTable, CorpusPairsScoreAsRecorded) { runTable("score_table.txt", 20240601, 100000); }

// The short-names rule (digraph measure for short texts replaced by
// Jaro-Winkler) is read once per process, so this case needs a process of
// its own.
TEST(ScoreTable, CorpusPairsUnderTheShortNamesRuleScoreAsRecorded) {
    IN_A_FRESH_PROCESS();
    setenv("ZYL_SHORT_NAMES", "enable", 1);
    if (!shortNamesEnabled()) GTEST_SKIP() << "the short-names rule was read before this case: run it alone";
    runTable("score_table_short_names.txt", 77, 20000);
}
