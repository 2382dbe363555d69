/*
 * Exercises the list searcher on small lists. It covers the searcher's defaults and parameter
 * setters, how the category mask picks the person, organisation and pn-as-on indexes, and what a
 * match carries back: id, name text or kept original, cultures, script type, whole and part
 * scores, and the alternative-parse and regularized flags. Results come in descending score, then
 * bytewise id order; entries with one id and one name merge into the best, and maxResults cuts the
 * tail. Further tests cover Chinese-script originals, long originals cut by the packed record,
 * statistics that accumulate, a list shared between threads, and the static comparators behind the
 * merge and the sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PackedNames.h"
#include "engine/CompParms.h"
#include "engine/PackedName.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/Searcher.h"
#include "index/SearcherImpl.h"
#include "runtime/pxexcept.h"
#include "support/names.h"

using namespace onomix::questor;

namespace {

const char Zhang[] = "\xE5\xBC\xA0";   // the surname ZHANG in Chinese script
const char Zhang2[] = "\xE7\xAB\xA0";  // another surname read ZHANG
const char Wei[] = "\xE4\xBC\x9F";

using nametest::chinese;
using nametest::organisation;
using nametest::person;

// Runs f and returns the message of the onomix::Exception it throws, or an empty string when it
// throws none; other exception types propagate.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const onomix::Exception& e) {
        return e.what();
    }
    return "";
}

// Ids in result order, so comparisons check the ranking as well as membership.
std::vector<std::string> ids(const SearchMatchList& matches) {
    std::vector<std::string> out;
    for (const SearchMatch& m : matches) out.push_back(m.id);
    return out;
}

// Returns the first match with the id, or null; the pointer stays valid only while matches is
// unchanged.
const SearchMatch* find(const SearchMatchList& matches, const std::string& id) {
    for (const SearchMatch& m : matches)
        if (m.id == id) return &m;
    return nullptr;
}

struct SearcherTest : ::testing::Test {
    Questor engine;

    // Each call uses a fresh searcher, so it runs with the engine defaults; mask 3 asks both the
    // person and the organisation side.
    SearchMatchList search(SearchList& list, const Name& query, int mask = 3) {
        Searcher searcher(&engine);
        SearchMatchList matches;
        searcher.search(list, matches, query, mask);
        return matches;
    }
};

TEST_F(SearcherTest, AFreshSearcherHasTheEngineDefaults) {
    Searcher searcher(&engine);
    EXPECT_EQ(searcher.maxResults(), 100u);
    EXPECT_DOUBLE_EQ(searcher.altScoreFactor(), 0.97);
    // Reference records built with culture 0, one for each field type 1, 2 and 3, which the
    // searcher's defaults must equal.
    const CompParms gn(0, 1), sn(0, 2), on(0, 3);
    EXPECT_EQ(searcher.compParmsGn()->fieldType, 1);
    EXPECT_EQ(searcher.compParmsSn()->fieldType, 2);
    EXPECT_EQ(searcher.compParmsOn()->fieldType, 3);
    EXPECT_DOUBLE_EQ(searcher.compParmsGn()->nameThreshold, gn.nameThreshold);
    EXPECT_DOUBLE_EQ(searcher.compParmsSn()->nameThreshold, sn.nameThreshold);
    EXPECT_DOUBLE_EQ(searcher.compParmsOn()->nameThreshold, on.nameThreshold);
    EXPECT_DOUBLE_EQ(searcher.compParmsOn()->threshold, on.threshold);
}

TEST_F(SearcherTest, AltScoreFactorTakesOnlyFiniteValuesFromZeroToOne) {
    Searcher searcher(&engine);
    // Values above 1 by the smallest tested margin, below 0, NaN and both infinities are refused,
    // and the factor keeps its previous value.
    const double refused[] = {1.5,
                              -0.1,
                              1.0000001,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (double f : refused) {
        SCOPED_TRACE(f);
        EXPECT_EQ(errorOf([&] { searcher.altScoreFactor(f); }), "QLMH012E alternate score factor");
        EXPECT_DOUBLE_EQ(searcher.altScoreFactor(), 0.97);
    }
    try {
        // 2.0 is refused as well, and the exception reports level 2 and detail -1.
        searcher.altScoreFactor(2.0);
        FAIL() << "no exception";
    } catch (const onomix::Exception& e) {
        EXPECT_EQ(e.level(), 2);
        EXPECT_EQ(e.detail(), -1);
    }
    // Both ends, 0 and 1, are accepted and stored exactly.
    for (double f : {0.0, 1.0, 0.5}) {
        searcher.altScoreFactor(f);
        EXPECT_EQ(searcher.altScoreFactor(), f);
    }
}

TEST_F(SearcherTest, ParameterRecordsAreCopiedWholeAndReachTheScorers) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "P1", 0, false));
    ASSERT_TRUE(list.add(person("JON", "SMYTH"), "P2", 0, false));

    Searcher searcher(&engine);
    SearchMatchList matches;
    searcher.search(list, matches, person("JOHN", "SMITH"), 1);
    ASSERT_EQ(ids(matches), (std::vector<std::string>{"P1", "P2"}));
    // P2 is the near match: JON SMYTH against JOHN SMITH scores below 1.
    const double nearScore = matches[1].score;
    ASSERT_LT(nearScore, 1.0);

    // Name thresholds above the near match's score leave the exact one.
    CompParms gn(0, 1), sn(0, 2);
    // The threshold sits midway between the near score and 1, e.g. 0.95 for a near score of 0.9,
    // so P2 falls under it and P1 at 1 stays.
    gn.nameThreshold = sn.nameThreshold = (nearScore + 1.0) / 2;
    gn.message = "given-name label";
    searcher.compParmsGn(&gn);
    searcher.compParmsSn(&sn);
    EXPECT_EQ(searcher.compParmsGn()->message, "given-name label");
    EXPECT_DOUBLE_EQ(searcher.compParmsSn()->nameThreshold, sn.nameThreshold);
    // Searching into the same list replaces its contents rather than appending to them.
    searcher.search(list, matches, person("JOHN", "SMITH"), 1);
    EXPECT_EQ(ids(matches), std::vector<std::string>{"P1"});

    // The copy is the searcher's own: changing the caller's record later
    // changes nothing, and a null record is ignored.
    gn.nameThreshold = sn.nameThreshold = 0.0;
    // Null keeps the copy set earlier, whose thresholds still exclude P2.
    searcher.compParmsGn(nullptr);
    searcher.search(list, matches, person("JOHN", "SMITH"), 1);
    EXPECT_EQ(ids(matches), std::vector<std::string>{"P1"});
}

TEST_F(SearcherTest, MaxResultsCutsToTheBestMatches) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JON", "SMYTH"), "M1", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "M2", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITHE"), "M3", 0, false));
    Searcher searcher(&engine);
    SearchMatchList matches;
    searcher.search(list, matches, person("JOHN", "SMITH"), 1);
    ASSERT_EQ(matches.size(), 3u);
    // Best first: the exact JOHN SMITH leads and JON SMYTH comes last.
    EXPECT_EQ(matches[0].id, "M2");
    EXPECT_EQ(matches[2].id, "M1");

    searcher.maxResults(2);
    searcher.search(list, matches, person("JOHN", "SMITH"), 1);
    EXPECT_EQ(ids(matches), (std::vector<std::string>{"M2", "M3"}));
    // Zero results gives an empty list, not an unbounded one.
    searcher.maxResults(0);
    searcher.search(list, matches, person("JOHN", "SMITH"), 1);
    EXPECT_TRUE(matches.empty());
}

TEST_F(SearcherTest, CategoryMaskChoosesTheIndexes) {
    // Set before the list is built, so this list has no pn-as-on index.
    engine.onToPNListSearch(false);
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("ACME", "TRADING"), "P", 0, false));
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "O", 0, false));

    struct Case {
        Name query;
        int mask;
        std::set<std::string> expected;
    };
    // Only bits 1 and 2 of the mask count here: 4 finds nothing and 5 finds what 1 finds. A person
    // query reaches organisations through bit 2; an organisation query reaches persons through bit
    // 1 only by way of a pn-as-on index.
    const Case cases[] = {
        {person("ACME", "TRADING"), 0, {}},
        {person("ACME", "TRADING"), 4, {}},
        {person("ACME", "TRADING"), 1, {"P"}},
        {person("ACME", "TRADING"), 5, {"P"}},
        {person("ACME", "TRADING"), 2, {"O"}},
        {person("ACME", "TRADING"), 3, {"P", "O"}},
        {organisation("ACME TRADING"), 2, {"O"}},
        {organisation("ACME TRADING"), 3, {"O"}},
        // No pn-as-on index on this list: persons are out of an organisation
        // query's reach.
        {organisation("ACME TRADING"), 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.query.category) + " mask " + std::to_string(c.mask));
        const SearchMatchList matches = search(list, c.query, c.mask);
        const std::vector<std::string> found = ids(matches);
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), c.expected);
    }
}

TEST_F(SearcherTest, PersonalQueriesFindOrganisationsScoredAsOrganisations) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(organisation("NORTHWIND TRADING"), "O1", 4, false));
    ASSERT_TRUE(list.add(person("NORTHWIND", "TRADING"), "P1", 0, false));
    // Mask 2 alone leaves out the person entry P1, and the person query finds the organisation.
    const SearchMatchList matches = search(list, person("NORTHWIND", "TRADING"), 2);
    ASSERT_EQ(ids(matches), std::vector<std::string>{"O1"});
    const SearchMatch& m = matches[0];
    // Returned as an organisation: its whole text in gn, sn empty, no part scores, and the script
    // type 4 that was given to add.
    EXPECT_EQ(m.name.category, 2);
    EXPECT_EQ(m.name.gn, "NORTHWIND TRADING");
    EXPECT_EQ(m.name.sn, "");
    EXPECT_EQ(m.gnScore, 0.0);
    EXPECT_EQ(m.snScore, 0.0);
    EXPECT_GT(m.score, 0.0);
    EXPECT_TRUE(m.regUsed);
    EXPECT_EQ(m.scriptType, 4);
}

TEST_F(SearcherTest, PnAsOnListsLetOrganisationQueriesFindPersons) {
    // Enabled before the list is built, so its persons are also filed in organisation form.
    engine.onToPNListSearch(true);
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN PAUL", "JONES", 1), "P1", 0, false));
    ASSERT_TRUE(list.add(organisation("JOHN PAUL JONES"), "O1", 0, false));

    const SearchMatchList persons = search(list, organisation("JOHN PAUL JONES"), 1);
    ASSERT_EQ(ids(persons), std::vector<std::string>{"P1"});
    // Scored by the organisation scorer, returned as the person it is.
    const SearchMatch& m = persons[0];
    EXPECT_EQ(m.name.category, 1);
    EXPECT_EQ(m.name.gn, "JOHN PAUL");
    EXPECT_EQ(m.name.sn, "JONES");
    EXPECT_EQ(m.name.gnCulture, 1);
    EXPECT_EQ(m.gnScore, 0.0);
    EXPECT_EQ(m.snScore, 0.0);
    EXPECT_TRUE(m.regUsed);

    // Mask 3 returns both the person, through the pn-as-on index, and the organisation.
    const SearchMatchList both = search(list, organisation("JOHN PAUL JONES"), 3);
    EXPECT_EQ(both.size(), 2u);
    // The person index is not asked by an organisation query.
    const SearchMatchList organisations = search(list, organisation("JOHN PAUL JONES"), 2);
    EXPECT_EQ(ids(organisations), std::vector<std::string>{"O1"});
}

TEST_F(SearcherTest, EqualScoresComeOutInBytewiseIdOrder) {
    SearchList list(&engine);
    // Five ids for the same exact name, so only the id can order them.
    for (const char* id : {"A9", "\xC3\x89", "A10", "B", "A1"})
        ASSERT_TRUE(list.add(person("JOHN", "SMITH"), id, 0, false));
    ASSERT_TRUE(list.add(person("JON", "SMITH"), "A0", 0, false));
    const SearchMatchList matches = search(list, person("JOHN", "SMITH"), 1);
    // A1, A10 and A9 compare byte by byte ('1' < '9' at the second byte), not by number; A0 trails
    // because JON scores below JOHN.
    EXPECT_EQ(ids(matches), (std::vector<std::string>{"A1", "A10", "A9", "B", "\xC3\x89", "A0"}));
    for (size_t i = 0; i + 1 < matches.size(); ++i) EXPECT_GE(matches[i].score, matches[i + 1].score);
}

TEST_F(SearcherTest, DuplicatesUnderOneIdAndNameMergeIntoTheBest) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "D1", 0, true));   // 0.97 as an alternative parse
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "D1", 0, false));  // 1
    ASSERT_TRUE(list.add(person("JOHN", "SMITHE"), "D1", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "D2", 0, true));
    // Three entries remain: D1 SMITH merged from its plain and alternative-parse filings, D1
    // SMITHE as another name under the same id, and D2.
    const SearchMatchList matches = search(list, person("JOHN", "SMITH"), 1);
    ASSERT_EQ(matches.size(), 3u);
    std::multiset<std::string> names;
    for (const SearchMatch& m : matches) {
        names.insert(m.id + " " + m.name.sn);
        if (m.id == "D1" && m.name.sn == "SMITH") {
            // The merged entry keeps the better score, 1 from the plain filing, and with it
            // altParse false.
            EXPECT_EQ(m.score, 1.0);
            EXPECT_FALSE(m.altParse);
        }
        if (m.id == "D2") {
            EXPECT_DOUBLE_EQ(m.score, 0.97);
        }
    }
    EXPECT_EQ(names, (std::multiset<std::string>{"D1 SMITH", "D1 SMITHE", "D2 SMITH"}));
}

TEST_F(SearcherTest, AlternativeParsesOfPersonsAreScaledByTheFactor) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "ALT", 0, true));
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "ORG", 0, true));

    // The factor applies before the name threshold (0.5999 for culture 0):
    // scaled below it, the exact name is no match.
    struct Case {
        double factor;
        bool found;
    };
    // A factor of 0.5 drops the exact name below the threshold while 0.8 and above keep it; the
    // score equals the factor because the unscaled score is 1.
    for (const Case c : {Case{0.97, true}, Case{1.0, true}, Case{0.8, true}, Case{0.5, false}}) {
        SCOPED_TRACE(c.factor);
        Searcher searcher(&engine);
        searcher.altScoreFactor(c.factor);
        SearchMatchList matches;
        searcher.search(list, matches, person("JOHN", "SMITH"), 1);
        ASSERT_EQ(matches.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_DOUBLE_EQ(matches[0].score, c.factor);
            // Part scores stay unscaled; only the whole score takes the factor.
            EXPECT_EQ(matches[0].gnScore, 1.0);
            EXPECT_EQ(matches[0].snScore, 1.0);
            EXPECT_TRUE(matches[0].altParse);
        }
        searcher.search(list, matches, organisation("ACME TRADING"), 2);
        ASSERT_EQ(matches.size(), 1u);
        // The organisation's alternative parse scores 1 whatever the factor.
        EXPECT_EQ(matches[0].score, 1.0);
        EXPECT_TRUE(matches[0].altParse);
    }
}

TEST_F(SearcherTest, KeptOriginalTextIsReturnedInPlaceOfTheCleanedText) {
    SearchList list(&engine);
    // Both parts are given culture 7. N reports the 2 given to add as its script type, while K and
    // the organisation, which keep originals, report 1.
    Name kept = person("Jean-Luc", "Picard", 7);
    kept.origGn = "Jean-Luc";
    kept.origSn = "Picard-Ortiz";
    ASSERT_TRUE(list.add(kept, "K", 2, false));
    ASSERT_TRUE(list.add(person("Jean-Luc", "Picard", 7), "N", 2, false));
    Name org = organisation("Acme Trading");
    org.origGn = "Acme Trading GmbH";
    ASSERT_TRUE(list.add(org, "O", 2, false));

    const SearchMatchList persons = search(list, person("JEAN LUC", "PICARD"), 1);
    const SearchMatch* k = find(persons, "K");
    const SearchMatch* n = find(persons, "N");
    ASSERT_TRUE(k && n);
    EXPECT_EQ(k->name.gn, "Jean-Luc");
    EXPECT_EQ(k->name.sn, "Picard-Ortiz");
    EXPECT_EQ(k->scriptType, 1);
    EXPECT_EQ(k->name.gnCulture, 7);
    EXPECT_EQ(k->name.snCulture, 7);
    // Without originals the cleaned text comes back: upper case, with the hyphen gone.
    EXPECT_EQ(n->name.gn, "JEAN LUC");
    EXPECT_EQ(n->name.sn, "PICARD");
    EXPECT_EQ(n->scriptType, 2);
    for (const SearchMatch& m : persons) {
        // Results never fill the original fields or the name's own script type; what was kept
        // moves into gn and sn instead.
        EXPECT_EQ(m.name.origGn, "");
        EXPECT_EQ(m.name.origSn, "");
        EXPECT_EQ(m.name.scriptType, 0);
    }

    const SearchMatchList organisations = search(list, organisation("ACME TRADING"), 2);
    ASSERT_EQ(organisations.size(), 1u);
    EXPECT_EQ(organisations[0].name.gn, "Acme Trading GmbH");
    EXPECT_EQ(organisations[0].name.sn, "");
    EXPECT_EQ(organisations[0].scriptType, 1);
}

TEST_F(SearcherTest, ChineseScriptQueriesAreCheckedAgainstChineseOriginals) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(chinese(Wei, Zhang), "C1", 1, false));
    ASSERT_TRUE(list.add(chinese(Wei, Zhang, 0), "C2", 0, false));  // original kept, not marked Chinese

    struct Case {
        const char* what;
        Name query;
        std::vector<std::string> expected;
    };
    // C1 is marked Chinese and is dropped whenever the query's Chinese original differs from its
    // own, whether in a character, in length or by being absent. C2, which is not marked, is found
    // every time, and so is C1 when the query is not marked either.
    const Case cases[] = {
        {"same original", chinese(Wei, Zhang), {"C1", "C2"}},
        {"other character", chinese(Wei, Zhang2), {"C2"}},
        {"other length", chinese(Wei, std::string(Zhang) + Zhang), {"C2"}},
        {"no original", chinese("", ""), {"C2"}},
        {"query not of Chinese script", chinese(Wei, Zhang2, 0), {"C1", "C2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchMatchList matches = search(list, c.query, 1);
        EXPECT_EQ(ids(matches), c.expected);
        for (const SearchMatch& m : matches) {
            // Both entries return the kept original with script type 1, even C2, which was added
            // with script type 0.
            EXPECT_EQ(m.name.gn, Wei);
            EXPECT_EQ(m.name.sn, Zhang);
            EXPECT_EQ(m.scriptType, 1);
        }
    }
}

// n distinct CJK characters from U+4E00 + base, three bytes each.
std::string han(int base, int n) {
    // Encodes each code point as three UTF-8 bytes, which is valid while cp stays below 0x10000.
    // For example, base 0 and i 0 give cp 0x4E00 and the bytes 0xE4, 0xB8, 0x80.
    std::string s;
    for (int i = 0; i < n; ++i) {
        const unsigned cp = 0x4E00u + static_cast<unsigned>(base + i);
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// Long originals are cut where the packed original record cuts them (at most
// 255 bytes in all). A pair of names is scored the same whether it is
// compared as two names, as two preprocessed-name blobs, or by a search of a
// list that holds one of them: all three paths see the originals as the
// record holds them.
TEST_F(SearcherTest, LongOriginalsScoreAlikeAsNamesBlobsAndListEntries) {
    // expected: the whole-name score all three paths must give; -1 where
    // only their agreement is asked for.
    struct Case {
        const char* what;
        Name query, data;
        double expected;
    };
    const Case cases[] = {
        // 80 + 10 and 80 + 5 characters: the records keep the first 80 of each.
        {"surnames that differ only past the cut", chinese(han(900, 1), han(0, 80) + han(500, 10)),
         chinese(han(900, 1), han(0, 80) + han(600, 5)), 1.0},
        {"given names that differ only past the cut", chinese(han(0, 80) + han(500, 10), han(900, 1)),
         chinese(han(0, 80) + han(600, 5), han(900, 1)), 1.0},
        // Both parts long: each keeps 127 bytes (42 characters).
        {"both parts differ only past half of the room", chinese(han(0, 60), han(100, 60) + han(500, 3)),
         chinese(han(0, 60) + han(300, 2), han(100, 60)), 1.0},
        // The longer part gives way to the shorter one, whose length differs:
        // the two records keep 74 and 79 surname characters.
        {"given names of other lengths beside a long surname", chinese(han(300, 10), han(0, 80)),
         chinese(han(300, 5), han(0, 80)), -1},
        // Texts of other lengths inside the cut are ruled out.
        {"surnames of other lengths inside the cut", chinese(han(900, 1), han(0, 20)), chinese(han(900, 1), han(0, 21)),
         0.0},
    };
    CompParms gn(3, 1), sn(3, 2);  // the culture of the names (WEI ZHANG, Chinese)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scores by whole names and by preprocessed blobs must agree exactly, part scores
        // included.
        const ScoreInfo named = engine.nameScore(c.query, c.data, nullptr, nullptr);
        const ScoreInfo blobs = engine.compare(engine.createPreprocessedName(c.query),
                                               engine.createPreprocessedName(c.data), nullptr, nullptr);
        EXPECT_EQ(named.nmScore, blobs.nmScore);
        EXPECT_EQ(named.gnScore, blobs.gnScore);
        EXPECT_EQ(named.snScore, blobs.snScore);
        if (c.expected >= 0) {
            EXPECT_EQ(named.nmScore, c.expected);
        }

        SearchList list(&engine);
        // A one-entry list of the data name, marked with script type 1 so that the original-script
        // check applies.
        ASSERT_TRUE(list.add(c.data, "D", 1, false));
        Searcher searcher(&engine);
        searcher.compParmsGn(&gn);
        searcher.compParmsSn(&sn);
        SearchMatchList matches;
        searcher.search(list, matches, c.query, 1);
        if (matches.empty()) {
            // Dropped by the original-script check: the score fell below the
            // surname threshold.
            EXPECT_LT(named.nmScore, sn.nameThreshold);
        } else {
            // A found match must carry exactly the scores of the direct comparison.
            EXPECT_EQ(matches[0].score, named.nmScore);
            EXPECT_EQ(matches[0].gnScore, named.gnScore);
            EXPECT_EQ(matches[0].snScore, named.snScore);
        }
        // Cases that score exactly 1 must also survive the search, not only score 1.
        if (c.expected == 1.0) {
            EXPECT_EQ(matches.size(), 1u);
        }
    }
}

TEST_F(SearcherTest, RegularizedFormsAreComparedWhenBothSidesHaveOne) {
    engine.loadRegRules(std::string(ONOMIX_TEST_DATA) + "/index/search/ph_v_to_f.txt", 0, 1);
    engine.regularize(true);
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("STEPHEN", "JONES"), "R1", 0, false));
    ASSERT_TRUE(list.add(person("STEFAN", "JONES"), "R2", 0, false));

    Searcher searcher(&engine);
    // STEVEN and STEPHEN both regularize to STEFEN; the regularized score is
    // held to the parameters' regularizeScoreMax.
    SearchMatchList matches;
    searcher.search(list, matches, person("STEVEN", "JONES"), 1);
    const SearchMatch* r1 = find(matches, "R1");
    ASSERT_NE(r1, nullptr);
    EXPECT_TRUE(r1->regUsed);
    EXPECT_DOUBLE_EQ(r1->gnScore, searcher.compParmsGn()->regularizeScoreMax);

    // Without regularization the same pair scores below the regularized
    // score.
    Questor plain;
    SearchList plainList(&plain);
    ASSERT_TRUE(plainList.add(person("STEPHEN", "JONES"), "R1", 0, false));
    Searcher plainSearcher(&plain);
    SearchMatchList plainMatches;
    plainSearcher.search(plainList, plainMatches, person("STEVEN", "JONES"), 1);
    for (const SearchMatch& m : plainMatches) {
        EXPECT_FALSE(m.regUsed);
        EXPECT_LT(m.gnScore, r1->gnScore);
    }
}

TEST_F(SearcherTest, RemovedAndClearedEntriesAreNotFound) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "G1", 0, false));
    ASSERT_TRUE(list.add(person("JOHN", "SMITHE"), "G2", 0, false));
    ASSERT_TRUE(list.remove("G1"));
    // The new entry takes over G1's slot.
    ASSERT_TRUE(list.add(person("MARY", "JONES"), "G3", 0, false));
    // G1's data does not linger in the reused slot: only G2 matches JOHN SMITH, and G3 is found
    // under its own name.
    EXPECT_EQ(ids(search(list, person("JOHN", "SMITH"), 1)), std::vector<std::string>{"G2"});
    EXPECT_EQ(ids(search(list, person("MARY", "JONES"), 1)), std::vector<std::string>{"G3"});
    // Clearing drops every entry, persons and organisations alike, as the mask 3 search shows.
    list.clear();
    EXPECT_TRUE(search(list, person("JOHN", "SMITHE"), 3).empty());
}

TEST_F(SearcherTest, StatisticsCountCandidatesMatchesAndReturns) {
    SearchList list(&engine);
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "S1", 0, false));
    // S1 is filed twice, plainly and as an alternative parse.
    ASSERT_TRUE(list.add(person("JOHN", "SMITH"), "S1", 0, true));
    ASSERT_TRUE(list.add(person("JON", "SMYTH"), "S2", 0, false));
    ASSERT_TRUE(list.add(person("ZOE", "QUIRK"), "S3", 0, false));

    SearcherImpl searcher(engine.engine());
    searcher.maxResults(1);
    SearchMatchList matches;
    SearchStats stats;
    stats.candidates = 10;  // counters are added to, never reset
    searcher.search(list.impl(), matches, person("JOHN", "SMITH"), 1, &stats);
    const std::vector<unsigned>& candidates = searcher.bitmapSearch().ids;
    const std::set<unsigned> distinctCandidates(candidates.begin(), candidates.end());
    EXPECT_TRUE(std::is_sorted(candidates.begin(), candidates.end()));
    // Ids are list slots in order of adding, so 3 is ZOE QUIRK's slot.
    EXPECT_EQ(distinctCandidates.count(3), 0u);  // ZOE QUIRK shares no signature
    EXPECT_EQ(stats.candidates, 10 + static_cast<int>(distinctCandidates.size()));
    // Matched counts before merging and cutting: S1's two filings and S2 make 3, while maxResults
    // 1 returns one.
    EXPECT_EQ(stats.matched, 3);
    EXPECT_EQ(stats.returned, 1);

    searcher.search(list.impl(), matches, person("ZOE", "QUIRK"), 1, &stats);
    // ZOE QUIRK adds one match and one returned entry to the running totals.
    EXPECT_EQ(stats.matched, 4);
    EXPECT_EQ(stats.returned, 2);
}

TEST_F(SearcherTest, SearchersShareAListAcrossThreads) {
    SearchList list(&engine);
    // Fifty entries whose surnames cycle through SMITHA to SMITHZ, so several ids share a surname
    // and many candidates come up.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(
            list.add(person("JOHN", "SMITH" + std::string(1, char('A' + i % 26))), "T" + std::to_string(i), 0, false));
    ASSERT_TRUE(list.add(organisation("ACME TRADING"), "O", 0, false));
    const std::vector<std::string> expected = ids(search(list, person("JOHN", "SMITHA"), 3));
    ASSERT_FALSE(expected.empty());

    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&, t] {
            // Each thread owns its searcher while the list and engine are shared; the last of its
            // twenty searches must equal the single-threaded result.
            Searcher searcher(&engine);
            SearchMatchList matches;
            for (int i = 0; i < 20; ++i) searcher.search(list, matches, person("JOHN", "SMITHA"), 3);
            results[t] = ids(matches);
        });
    for (std::thread& t : threads) t.join();
    for (const std::vector<std::string>& r : results) EXPECT_EQ(r, expected);
}

TEST(SearcherStatics, ComparisonsAreBytewise) {
    auto match = [](const std::string& id, const std::string& gn, const std::string& sn, double score) {
        SearchMatch m;
        m.id = id;
        m.name.gn = gn;
        m.name.sn = sn;
        m.score = score;
        return m;
    };
    const SearchMatch a = match("A1", "JOHN", "SMITH", 0.9), b = match("A1", "JOHN", "SMITH", 0.8),
                      c = match("A1", "JON", "SMITH", 0.9), d = match("\xC3\x89", "JOHN", "SMITH", 0.9),
                      e = match("A10", "JOHN", "SMITH", 0.9);
    // A duplicate means the same id and the same name, whatever the score; a different gn or id
    // breaks it.
    EXPECT_TRUE(SearcherImpl::isDuplicate(a, b));
    EXPECT_FALSE(SearcherImpl::isDuplicate(a, c));
    EXPECT_FALSE(SearcherImpl::isDuplicate(a, e));
    // gn is compared before the score, so b at 0.8 with JOHN sorts before c at 0.9 with JON.
    EXPECT_TRUE(SearcherImpl::duplicateSort(a, b));  // same name: higher score first
    EXPECT_FALSE(SearcherImpl::duplicateSort(b, a));
    EXPECT_TRUE(SearcherImpl::duplicateSort(b, c));  // gn decides before the score
    EXPECT_TRUE(SearcherImpl::duplicateSort(e, d));  // bytes above 127 sort last
    // Descending score first, then id byte by byte.
    EXPECT_TRUE(SearcherImpl::descendingScore(a, b));
    EXPECT_TRUE(SearcherImpl::descendingScore(a, e));  // A1 is a prefix of A10
    EXPECT_TRUE(SearcherImpl::descendingScore(e, d));
    EXPECT_FALSE(SearcherImpl::descendingScore(a, c));  // equal in score and id
    EXPECT_FALSE(SearcherImpl::descendingScore(c, a));
}

TEST(SearcherStatics, FieldIsInitTellsOneByteFields) {
    const PackedName name = indextest::person("J", "SMITH");
    // J is a one-byte given name, SMITH is not, and a person has no field 3.
    EXPECT_TRUE(fieldIsInit(name, 1));
    EXPECT_FALSE(fieldIsInit(name, 2));
    EXPECT_FALSE(fieldIsInit(name, 3));
    EXPECT_TRUE(fieldIsInit(name, 9));
    EXPECT_TRUE(fieldIsInit(indextest::person("JOHN", "S"), 2));
    EXPECT_FALSE(fieldIsInit(indextest::person("JOHN", "S"), 0));
}

}  // namespace
