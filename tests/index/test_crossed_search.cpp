// The list search with the crossed and aligned readings of a person query:
// what it returns must be what scoring every stored entry returns (the
// person scorer's nameMatch, every reading, the searcher's parameters), with
// the same scores; the only entries it may miss are those the candidate
// index retrieves for no placing of the query's words in the two fields
// (its own limit, older than the crossed and aligned lookups), so the added
// lookups lose nothing and the first one was not weakened; and each stored
// entry comes back once, with its best reading.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/OnScorer.h"
#include "engine/Parser.h"
#include "engine/PnScorer.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "index/PackedId.h"
#include "index/PnBitmapList.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/Searcher.h"
#include "index/SearcherImpl.h"
#include "support/name_pairs.h"
#include "support/reference_data.h"

using namespace onomix::questor;

namespace {

struct Found {
    double score, gnScore, snScore;
};
typedef std::map<std::string, Found> Matches;  // by id

// Every stored entry scored as the search scores a candidate.
Matches bruteForce(SearchListImpl& list, QuestorImpl& engine, SearcherImpl& searcher, const Name& query) {
    CompParms gn = *searcher.compParmsGn(), sn = *searcher.compParmsSn(), onParms = *searcher.compParmsOn();
    ScoreLog log;
    PnScorer pn(engine, gn, sn, log);
    OnScorer on(engine, onParms, log);
    Parser parser(engine);
    PackedName q, qReg;
    bool hasReg = false;
    parser.createPackedName(query, q, qReg, hasReg);
    NameList& names = list.names();
    Matches found;
    for (uint32_t location = 0; location < names.size(); ++location) {
        const NameLocationInfo& info = names.getInfo(location);
        if (info.deleted) continue;
        PackedName d, dReg;
        names.getPackedName(info, d);
        const bool entryHasReg = hasReg && names.getPackedRegName(info, dReg);
        NameScorer& scorer = d.nameCategory() == 2 ? static_cast<NameScorer&>(on) : static_cast<NameScorer&>(pn);
        ScoreInfo s;
        bool regUsed = false;
        if (!scorer.nameMatch(q, d, qReg, dReg, info.altParse, searcher.altScoreFactor(), entryHasReg, s, regUsed))
            continue;
        PackedId id;
        names.getPackedId(info, id);
        found[id.text()] = {s.nmScore, s.gnScore, s.snScore};
    }
    return found;
}

Name person(const char* gn, const char* sn) {
    Name n;
    n.category = 1;
    n.gn = gn;
    n.sn = sn;
    return n;
}

using namepairs::words;

std::string joined(const std::vector<std::string>& w) {
    std::string out;
    for (const std::string& x : w) out += (out.empty() ? "" : " ") + x;
    return out;
}

// One word into the other field, as lists write a name of three words or
// more now one way, now another: the last given name before the surname, or
// else the first surname word after the given names. False when neither
// field has two words.
bool moveWord(Name& n) {
    std::vector<std::string> g = words(n.gn), s = words(n.sn);
    if (g.size() >= 2) {
        s.insert(s.begin(), g.back());
        g.pop_back();
    } else if (s.size() >= 2) {
        g.push_back(s.front());
        s.erase(s.begin());
    } else {
        return false;
    }
    n.gn = joined(g);
    n.sn = joined(s);
    return true;
}

}  // namespace

TEST(CrossedSearch, ReturnsWhatScoringEveryStoredEntryReturnsWhereTheIndexReaches) {
    Questor engine;
    refdata::load(engine, ONOMIX_SAMPLE_DIR);
    SearchList list(&engine);
    namepairs::PairMaker maker(ONOMIX_NAME_CORPUS_DIR, ONOMIX_SAMPLE_DIR, 4949);
    onomix::namegen::Random& random = maker.random();

    // Persons, some stored with their fields exchanged or a word in the
    // other field; every id its own. Organisations are left out: a person
    // query meets them through the organisation index, under its whole name
    // in one order only, which the readings of persons do not change.
    std::vector<Name> stored;
    const size_t count = 4000;
    for (size_t i = 0; i < count; ++i) {
        Name n = maker.person();
        const auto placing = random.below(10);
        if (placing == 0) {
            std::swap(n.gn, n.sn);
            std::swap(n.gnCulture, n.snCulture);
        } else if (placing == 1) {
            moveWord(n);
        }
        ASSERT_TRUE(list.add(n, "E" + std::to_string(i), 0, random.below(10) == 0));
        stored.push_back(n);
    }

    QuestorImpl& impl = engine.engine();
    SearcherImpl searcher(impl);
    searcher.maxResults(100000);
    CompParms gn(0, 1), sn(0, 2), on(0, 3);
    gn.nameThreshold = sn.nameThreshold = on.nameThreshold = 0.6;
    searcher.compParmsGn(&gn);
    searcher.compParmsSn(&sn);
    searcher.compParmsOn(&on);

    // The index alone, without the crossed and aligned readings: the same
    // search with those readings weighing nothing.
    SearcherImpl straightOnly(impl);
    straightOnly.maxResults(100000);
    CompParms gn0 = gn, sn0 = sn;
    gn0.crossFactor = sn0.crossFactor = 0.0;
    gn0.alignedFactor = sn0.alignedFactor = 0.0;
    straightOnly.compParmsGn(&gn0);
    straightOnly.compParmsSn(&sn0);
    straightOnly.compParmsOn(&on);
    auto retrieved = [&](const Name& q, std::set<std::string>& ids) {
        SearchMatchList m;
        SearchStats unused;
        straightOnly.search(list.impl(), m, q, 3, &unused);
        for (const SearchMatch& x : m) ids.insert(x.id);
    };

    // Every entry the index retrieves for either order of the query's fields
    // or for some other placing of its words in both fields (at most 64
    // placings), each field with the culture of either of the query's.
    auto reachable = [&](const Name& q) {
        std::set<std::string> ids;
        retrieved(q, ids);
        Name swapped = q;
        std::swap(swapped.gn, swapped.sn);
        std::swap(swapped.gnCulture, swapped.snCulture);
        retrieved(swapped, ids);
        std::vector<std::string> w = words(q.gn);
        const std::vector<std::string> s = words(q.sn);
        w.insert(w.end(), s.begin(), s.end());
        if (w.size() > 6) w.resize(6);
        for (unsigned mask = 1; mask + 1 < (1u << w.size()); ++mask) {
            std::vector<std::string> g, n;
            for (size_t i = 0; i < w.size(); ++i) (mask >> i & 1 ? g : n).push_back(w[i]);
            Name placed = q;
            placed.gn = joined(g);
            placed.sn = joined(n);
            retrieved(placed, ids);
            std::swap(placed.gnCulture, placed.snCulture);
            retrieved(placed, ids);
        }
        return ids;
    };

    size_t crossedFound = 0, crossedQueries = 0, queriesWithCrossedCandidates = 0, compared = 0, beyondIndex = 0,
           expectedAll = 0, alignedFound = 0, alignedQueries = 0, queriesWithAlignedCandidates = 0;
    for (int k = 0; k < 400; ++k) {
        // Stored persons crossed, crossed and misspelt, with a word in the
        // other field, and straight ones beside them.
        size_t from;
        do from = random.below(stored.size());
        while (stored[from].category != 1);
        Name query = stored[from];
        const auto r = random.below(8);
        if (r < 3) {
            crossedQueries += r != 1;
            std::swap(query.gn, query.sn);
            std::swap(query.gnCulture, query.snCulture);
            if (r == 1) query = maker.mutated(query);
        } else if (r == 4) {
            query = maker.mutated(query);
        } else if (r >= 6) {
            // Read aligned, every word finds its own: 0.85 at least.
            alignedQueries += moveWord(query) && r == 6;
            if (r == 7) query = maker.mutated(query);
        }

        SearchMatchList found;
        SearchStats stats;
        searcher.search(list.impl(), found, query, 3, &stats);
        queriesWithCrossedCandidates += stats.crossedCandidates > 0;
        queriesWithAlignedCandidates += stats.alignedCandidates > 0;
        Matches got;
        for (const SearchMatch& m : found) {
            // One match per stored entry.
            EXPECT_TRUE(got.emplace(m.id, Found{m.score, m.gnScore, m.snScore}).second) << m.id;
        }
        const Matches expected = bruteForce(*list.impl(), impl, searcher, query);
        ++compared;
        // Nothing that scoring would not return, and at its score.
        for (const auto& g : got) {
            const auto it = expected.find(g.first);
            ASSERT_NE(it, expected.end()) << "query [" << query.gn << "|" << query.sn << "] returns " << g.first;
            EXPECT_EQ(g.second.score, it->second.score) << g.first;
            EXPECT_EQ(g.second.gnScore, it->second.gnScore) << g.first;
            EXPECT_EQ(g.second.snScore, it->second.snScore) << g.first;
        }
        expectedAll += expected.size();
        std::set<std::string> reach;
        bool reachKnown = false;
        for (const auto& e : expected) {
            if (got.count(e.first)) continue;
            if (!reachKnown) {
                reach = reachable(query);
                reachKnown = true;
            }
            EXPECT_EQ(reach.count(e.first), 0u)
                << "query [" << query.gn << "|" << query.sn << "] misses " << e.first << ", which the index finds";
            ++beyondIndex;
        }
        // The entry a query was made from by crossing or moving a word
        // alone is found.
        if (r == 0 || r == 2) crossedFound += got.count("E" + std::to_string(from));
        if (r == 6 && query.gn != stored[from].gn) alignedFound += got.count("E" + std::to_string(from));
    }
    EXPECT_GT(compared, 350u);
    // The index's own limit stays a rare case: a few entries in a hundred.
    EXPECT_LT(beyondIndex * 50, expectedAll) << beyondIndex << " of " << expectedAll;
    // The crossed and aligned lookups did work to do, and crossed queries
    // and queries with a word moved came back.
    EXPECT_GT(queriesWithCrossedCandidates, 100u);
    EXPECT_EQ(crossedFound, crossedQueries);
    EXPECT_GT(alignedQueries, 10u);
    EXPECT_GT(queriesWithAlignedCandidates, 20u);
    EXPECT_EQ(alignedFound, alignedQueries);
}

TEST(CrossedSearch, FindsAnEntryStoredTheOtherWayRoundOnce) {
    Questor engine;
    refdata::load(engine, ONOMIX_SAMPLE_DIR);
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("KHEM", "WANNASIRIKUL"), "W1", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "W2", 0, false));

    SearcherImpl searcher(engine.engine());
    struct Case {
        const char *gn, *sn;
        double score;
    };
    const std::vector<Case> cases{
        {"KHEM", "WANNASIRIKUL", 1.0},
        {"WANNASIRIKUL", "KHEM", 0.9},
        // A one-word query meets the given name of the entry.
        {"", "KHEM", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gn) + "|" + c.sn);
        const Name q = person(c.gn, c.sn);
        SearchMatchList found;
        SearchStats stats;
        searcher.search(list.impl(), found, q, 1, &stats);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.matches[0].id, "W1");
        if (c.score > 0) {
            EXPECT_DOUBLE_EQ(found.matches[0].score, c.score);
        }
        // Found by the straight lookup, the crossed one, or both: scored once.
        EXPECT_EQ(stats.candidates + stats.crossedCandidates, 1);
    }
}

// The crossed lookup is left out only where the crossed reading cannot reach
// a name threshold: it scores at most the weighted mean of the two
// crossFactors. At that very threshold an entry stored the other way round
// is still found, at that score; a hair above it (on both thresholds: the
// lower one counts) the lookup is spared and nothing is lost, as scoring
// every entry returns nothing either.
TEST(CrossedSearch, LookupSparedOnlyWhereTheCrossedReadingCannotReachTheThreshold) {
    Questor engine;
    refdata::load(engine, ONOMIX_SAMPLE_DIR);
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("KHEM", "WANNASIRIKUL"), "W1", 0, false));
    const Name query = person("WANNASIRIKUL", "KHEM");

    QuestorImpl& impl = engine.engine();
    SearcherImpl searcher(impl);
    CompParms gn(0, 1), sn(0, 2);
    const double bound = (gn.weight * gn.crossFactor + sn.weight * sn.crossFactor) / (gn.weight + sn.weight);
    ASSERT_LT(bound, 1.0);
    const double above = std::nextafter(bound, 2.0);
    struct Case {
        double gnThreshold, snThreshold;
        bool lookup;
    };
    const Case cases[] = {
        {0.6, 0.6, true},      {bound, bound, true}, {bound, 1.0, true}, {1.0, bound, true},
        {above, above, false}, {above, 1.0, false},  {1.0, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gnThreshold) + " " + std::to_string(c.snThreshold));
        gn.nameThreshold = c.gnThreshold;
        sn.nameThreshold = c.snThreshold;
        searcher.compParmsGn(&gn);
        searcher.compParmsSn(&sn);
        SearchMatchList found;
        SearchStats stats;
        searcher.search(list.impl(), found, query, 1, &stats);
        EXPECT_EQ(c.lookup, !searcher.crossedIds().empty());
        EXPECT_EQ(c.lookup ? 1 : 0, stats.crossedCandidates);
        const Matches expected = bruteForce(*list.impl(), impl, searcher, query);
        ASSERT_EQ(expected.size(), found.size());
        ASSERT_EQ(c.lookup ? 1u : 0u, found.size());
        if (c.lookup) {
            EXPECT_EQ("W1", found.matches[0].id);
            EXPECT_EQ(bound, found.matches[0].score);
            EXPECT_EQ(expected.begin()->second.score, found.matches[0].score);
        }
    }
}

// A query with one word in both fields (or two words alike) reaches an
// entry's single word through both: the aligned lookup then finds every
// entry holding the word, though the aligned reading needs two words of the
// entry that the query's words reach. What the search returns stays what
// scoring every entry returns, where the word stands alone in its field, among
// others, twice, or on both sides, with the searcher's and lower thresholds.
TEST(CrossedSearch, AWordInBothFieldsOfTheQueryFindsWhatScoringEveryEntryFinds) {
    Questor engine;
    refdata::load(engine, ONOMIX_SAMPLE_DIR);
    SearchList list(&engine);
    const std::pair<const char*, const char*> entries[] = {
        {"TAREK", "HOSNI"},         // the word alone in the given names
        {"HOSNI", "TAREK"},         // the word alone in the surname
        {"TAREK TARIQ", "HOSNI"},   // two words alike in one field
        {"MOUNIR TAREK", "HOSNI"},  // the word among others in its field
        {"TAREK", "TARIQ"},         // alike on both sides
        {"TAREK", "HOSNI MOUNIR"},  // the word alone, the other field longer
        {"TARIQ", "BASEM HOSNI"},   //
        {"BASEM TAREK", "EL-TAREK"},
        {"HOSNI", "TARIQ TAREK"},
        {"BASEM", "HOSNI"},  // none of the words
    };
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i)
        ASSERT_TRUE(list.add(person(entries[i].first, entries[i].second), "S" + std::to_string(i + 1), 0, false));
    // Enough entries holding the word once for the lookup to tell the sides
    // of its hits, as it does in a large list.
    for (size_t i = 0; i < PnBitmapList::SidesFrom; ++i)
        ASSERT_TRUE(list.add(i % 2 ? person("TAREK", "HOSNI") : person("MOUNIR", "TAREK"), "F" + std::to_string(i), 0,
                             false));

    QuestorImpl& impl = engine.engine();
    SearcherImpl searcher(impl);
    searcher.maxResults(100000);
    struct Case {
        const char *gn, *sn;
        double threshold;  // 0: the searcher's own
    };
    const Case cases[] = {
        {"TAREK", "TAREK", 0},         {"TAREK", "TAREK", 0.6},      {"TAREK", "TAREK", 0.5},
        {"TARIQ", "TAREK", 0.6},       {"TAREK TAREK", "", 0.6},     {"", "TAREK TARIQ", 0.6},
        {"TAREK BASEM", "EL-TAREK", 0}, {"TAREK BASEM", "EL-TAREK", 0.6}, {"HOSNI", "HOSNI", 0.6},
        {"TAREK HOSNI", "TAREK", 0.6},
    };
    // Entries that only a pairing of two words of one field of the entry
    // matches, returned for some case: the table reaches that path.
    std::set<std::string> oneSideTwoWords;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gn) + "|" + c.sn + " " + std::to_string(c.threshold));
        CompParms gn(0, 1), sn(0, 2);
        if (c.threshold > 0) gn.nameThreshold = sn.nameThreshold = c.threshold;
        searcher.compParmsGn(&gn);
        searcher.compParmsSn(&sn);
        const Name query = person(c.gn, c.sn);
        SearchMatchList found;
        SearchStats stats;
        searcher.search(list.impl(), found, query, 1, &stats);
        const Matches expected = bruteForce(*list.impl(), impl, searcher, query);
        Matches got;
        for (const SearchMatch& m : found) EXPECT_TRUE(got.emplace(m.id, Found{m.score, m.gnScore, m.snScore}).second);
        ASSERT_EQ(expected.size(), got.size());
        for (const auto& e : expected) {
            const auto it = got.find(e.first);
            ASSERT_NE(it, got.end()) << "misses " << e.first;
            EXPECT_EQ(e.second.score, it->second.score) << e.first;
            EXPECT_EQ(e.second.gnScore, it->second.gnScore) << e.first;
            EXPECT_EQ(e.second.snScore, it->second.snScore) << e.first;
            if (e.first == "S3" || e.first == "S9") oneSideTwoWords.insert(e.first);
        }
    }
    EXPECT_EQ(oneSideTwoWords, (std::set<std::string>{"S3", "S9"}));
}
