// The list search's results on corpus lists, pinned down by a committed
// table: whatever changes inside the candidate indexes, the name store or
// the scoring of candidates, every query must find the same candidates in
// the same order and return the same matches with the same scores.
//
// Two lists of 40,000 corpus names (persons and organisations, some stored
// as alternative parses, some regularized, a few removed and added again),
// the second also filing its persons in organisation form. 2,000 queries
// (stored names, changed as screened names change, and unrelated ones) with
// every category mask. Per query: the ids each candidate index returns, in
// its order; the searcher's candidates; its matches (id, texts, cultures,
// scores bit for bit, flags) and counters. One table line per block of 10
// queries holds the digests; a mismatch prints the queries of its block.
//
// Written, not checked, when ONOMIX_WRITE_TABLES is set:
//   ONOMIX_WRITE_TABLES=1 build/bin/test_index --gtest_filter='SearchTable.*'

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/NameScorer.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/Searcher.h"
#include "index/SearcherImpl.h"
#include "support/name_pairs.h"
#include "support/reference_data.h"

using namespace onomix::questor;
using namepairs::Digest;

namespace {

const size_t ListSize = 40000;
const size_t QueryCount = 2000;
const size_t BlockSize = 10;

std::string tablePath() { return std::string(ONOMIX_TEST_DATA) + "/index/search_table.txt"; }

bool writing() {
    const char* v = std::getenv("ONOMIX_WRITE_TABLES");
    return v && *v;
}

std::string regRules(const char* file) { return std::string(ONOMIX_TEST_DATA) + "/engine/regularizer/" + file; }

void digestMatches(const SearchMatchList& matches, Digest& d) {
    d.number(static_cast<std::uint64_t>(matches.size()));
    for (const SearchMatch& m : matches) {
        d.text(m.id);
        d.text(m.name.gn);
        d.text(m.name.sn);
        d.number(static_cast<std::uint64_t>(m.name.gnCulture + 1000));
        d.number(static_cast<std::uint64_t>(m.name.snCulture + 1000));
        d.number(static_cast<std::uint64_t>(m.name.category));
        d.number(static_cast<std::uint64_t>(m.scriptType));
        d.number(m.score);
        d.number(m.gnScore);
        d.number(m.snScore);
        d.number(static_cast<std::uint64_t>(m.altParse * 2 + m.regUsed));
    }
}

void digestIds(const std::vector<unsigned>& ids, Digest& d) {
    d.number(static_cast<std::uint64_t>(ids.size()));
    d.bytes(ids.data(), ids.size() * sizeof(unsigned));
}

struct Fixture {
    Questor engine;
    std::unique_ptr<SearchList> plain;
    std::unique_ptr<SearchList> withPnAsOn;
    std::vector<Name> stored;

    Fixture() {
        refdata::load(engine, ONOMIX_SAMPLE_DIR);
        for (int culture : {1, 4, 6, 7, 19}) engine.loadRegRules(regRules("ph_to_f.txt"), culture, 1);
        engine.loadRegRules(regRules("ck_to_k.txt"), 8, 1);
        engine.loadRegRules(regRules("org_company.txt"), 0, 2);
        engine.regularize(true);
        plain.reset(new SearchList(&engine));
        engine.onToPNListSearch(true);
        withPnAsOn.reset(new SearchList(&engine));
        engine.onToPNListSearch(false);
    }
};

// The candidate ids of one index for the query, as the index returns them.
std::vector<unsigned> indexIds(SearcherImpl& searcher, QuestorImpl& engine, BitmapNameList& index, const Name& query) {
    PackedName q, qReg;
    bool hasReg = false;
    engine.parser().createPackedName(query, q, qReg, hasReg);
    BitmapSearch search;
    if (q.nameCategory() == 2) {
        prepareOrganisationSearch(search, *searcher.compParmsOn());
        search.fields[BitmapSearch::GivenName].stems = static_cast<uint8_t>(q.fieldByte(3, PackedName::fieldNumStems));
    } else {
        preparePersonSearch(search, *searcher.compParmsGn(), *searcher.compParmsSn());
    }
    index.search(q, qReg, hasReg, search);
    return search.ids;
}

}  // namespace

TEST(SearchTable, CorpusQueriesFindAsRecorded) {
    Fixture f;
    namepairs::PairMaker maker(ONOMIX_NAME_CORPUS_DIR, ONOMIX_SAMPLE_DIR, 4242);
    onomix::namegen::Random& random = maker.random();

    for (size_t i = 0; i < ListSize; ++i) {
        Name n = random.below(5) == 0 ? maker.organisation() : maker.person();
        if (random.below(10) == 0) {
            // Stored as written in a screened record, not as generated.
            Name copy = n;
            n = maker.mutated(copy);
        }
        const std::string id = "ID" + std::to_string(i % (ListSize - 500));  // some ids are shared
        const bool altParse = random.below(8) == 0;
        f.plain->add(n, id, 0, altParse);
        f.withPnAsOn->add(n, id, 0, altParse);
        f.stored.push_back(n);
    }
    // Take some out and put some of them back: freed slots are reused.
    for (size_t i = 0; i < ListSize; i += 97) {
        const std::string id = "ID" + std::to_string(i);
        f.plain->remove(id);
        f.withPnAsOn->remove(id);
        if (i % 2 == 0) {
            f.plain->add(f.stored[i], id, 0, false);
            f.withPnAsOn->add(f.stored[i], id, 0, false);
        }
    }

    QuestorImpl& engine = f.engine.engine();
    SearcherImpl searcher(engine);
    CompParms gn(0, 1), sn(0, 2), on(0, 3);
    searcher.maxResults(100000);

    const bool write = writing();
    std::vector<std::string> recorded(QueryCount / BlockSize);
    std::ofstream out;
    if (write) {
        out.open(tablePath());
        out << "# block, then digests of: the indexes' ids; the searcher's candidates; matches and counters\n";
    } else {
        std::ifstream in(tablePath());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            const size_t block = std::strtoul(line.c_str(), nullptr, 10);
            if (block < recorded.size()) recorded[block] = line;
        }
    }

    size_t failures = 0;
    std::vector<std::string> described;
    Digest indexes, candidates, matches;
    for (size_t k = 0; k < QueryCount; ++k) {
        Name query;
        const std::uint64_t r = random.below(10);
        if (r < 3) {
            query = f.stored[random.below(f.stored.size())];
        } else if (r < 9) {
            Name base = f.stored[random.below(f.stored.size())];
            query = maker.mutated(base);
        } else {
            query = random.below(3) == 0 ? maker.organisation() : maker.person();
        }
        // Lower name thresholds now and then, so that weaker matches count.
        const double threshold = random.below(3) == 0 ? 0.6 : 0.8;
        gn.nameThreshold = sn.nameThreshold = on.nameThreshold = threshold;
        searcher.compParmsGn(&gn);
        searcher.compParmsSn(&sn);
        searcher.compParmsOn(&on);
        const int mask = 1 + static_cast<int>(random.below(3));
        SearchList& list = random.below(4) == 0 ? *f.withPnAsOn : *f.plain;
        SearchListImpl& impl = *list.impl();

        // The indexes the searcher asks for a query of this category.
        if (query.category == 2) {
            digestIds(indexIds(searcher, engine, impl.organisationIndex(), query), indexes);
            digestIds(indexIds(searcher, engine, impl.pnAsOnIndex(), query), indexes);
        } else {
            digestIds(indexIds(searcher, engine, impl.personIndex(), query), indexes);
            digestIds(indexIds(searcher, engine, impl.organisationIndex(), query), indexes);
        }

        SearchMatchList found;
        SearchStats stats;
        searcher.search(&impl, found, query, mask, &stats);
        digestIds(searcher.bitmapSearch().ids, candidates);
        digestMatches(found, matches);
        matches.number(static_cast<std::uint64_t>(stats.candidates));
        matches.number(static_cast<std::uint64_t>(stats.matched));
        matches.number(static_cast<std::uint64_t>(stats.returned));

        char buf[64];
        std::snprintf(buf, sizeof buf, " mask %d threshold %.1f: %zu matches", mask, threshold, found.size());
        described.push_back("[" + query.gn + "|" + query.sn + "]" + buf);

        if ((k + 1) % BlockSize != 0) continue;
        const size_t block = k / BlockSize;
        const std::string line = std::to_string(block) + " " + namepairs::hex(indexes.value()) + " " +
                                 namepairs::hex(candidates.value()) + " " + namepairs::hex(matches.value());
        indexes = candidates = matches = Digest();
        if (write) {
            out << line << "\n";
        } else if (line != recorded[block]) {
            ++failures;
            ADD_FAILURE() << "block " << block << " finds " << line << ", recorded " << recorded[block];
            for (const std::string& d : described) std::cerr << "  query " << d << "\n";
        }
        described.clear();
    }
    if (!write) {
        EXPECT_EQ(failures, 0u);
    }
}
