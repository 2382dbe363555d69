// The organisation index's initials: an abbreviation query finds the long
// names it stands for, a long query finds the stored abbreviation, and
// what the list search returns is what scoring every stored name returns.
// Every name here is made up for these tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/OnScorer.h"
#include "engine/Parser.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "engine/Variants.h"
#include "index/OnBitmapList.h"
#include "index/OnBitmapListInitials.h"
#include "index/PackedId.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/SearcherImpl.h"
#include "index/StorageStats.h"
#include "support/packed_names.h"
#include "support/reference_data.h"
#include "test_bitmap_names.h"

using namespace onomix::questor;
using bitmaptest::organisation;
using bitmaptest::person;

namespace {

typedef std::vector<unsigned> Ids;

uint64_t code(const std::string& text) { return LetterCode::of(text.data(), text.data() + text.size()); }

// An organisation whose words are stems, the ones named in `terms` marked
// as terms, and `taqs` (by position) TAQs of type 9.
PackedName org(const std::string& text, const std::set<std::string>& terms = {}, const std::set<size_t>& taqs = {}) {
    std::vector<packtest::Tok> toks;
    size_t pos = 0, k = 0;
    while (pos <= text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(pos, end - pos);
        toks.push_back(taqs.count(k) ? packtest::taq(9) : packtest::stem(false, terms.count(word) > 0));
        pos = end + 1;
        ++k;
    }
    return organisation(packtest::plainField(3, 0, text, toks));
}

Ids sorted(Ids v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

struct Initials : ::testing::Test {
    Variants variants;
    StorageStats stats;
    OnBitmapListInitials initials{&variants, stats, onIndexKey, onIndexId};

    Ids search(const PackedName& q) const {
        Ids out;
        initials.search(q, out);
        return sorted(out);
    }
};

}  // namespace

TEST(LetterCodes, OrderAsTheirTextsAndPrefixesAreRanges) {
    EXPECT_LT(code("AB"), code("ABA"));
    EXPECT_LT(code("ABZ"), code("AC"));
    EXPECT_LT(code("AZZZZZZZZ"), code("B"));
    EXPECT_EQ(code("ABC"), LetterCode::append(code("AB"), 2, 'C'));
    EXPECT_LE(code("ABCZZ"), LetterCode::rangeEnd(code("ABC"), 3));
    EXPECT_GT(code("ABD"), LetterCode::rangeEnd(code("ABC"), 3));
    EXPECT_EQ(code("ABCDEFGHI"), LetterCode::rangeEnd(code("ABCDEFGHI"), 9));
    // No code: no letters, other signs, small letters, more than nine.
    for (const char* none : {"", "A1", "A-B", "ab", "ABCDEFGHIJ"}) EXPECT_EQ(0u, code(none)) << none;
    EXPECT_EQ(0u, LetterCode::append(code("ABCDEFGHI"), 9, 'J'));
    EXPECT_EQ(0u, LetterCode::append(code("AB"), 2, '&'));
}

// A datalist holds several such lists and most file few names: the room a
// list counts grows with the buckets it uses, not with every bucket there
// could be (a full table of three-letter buckets is most of a megabyte).
TEST(LetterCodes, ListRoomFollowsTheBucketsInUse) {
    StorageStats stats;
    LetterCodeList list(stats, onIndexKey, onIndexId);
    EXPECT_EQ(0u, stats.allocatedBytes(onIndexKey));
    const std::vector<std::string> texts = {"ABC", "ABCD", "ABD", "QRVX", "QRV", "ZZZZZZZZZ"};
    for (size_t i = 0; i < texts.size(); ++i) list.add(code(texts[i]), static_cast<uint32_t>(i + 1));
    EXPECT_EQ(texts.size(), list.size());
    EXPECT_LT(stats.allocatedBytes(onIndexKey), 4096u);
    // Codes of one bucket and of others are still told apart.
    for (size_t i = 0; i < texts.size(); ++i) {
        std::vector<unsigned> out;
        list.find(code(texts[i]), out);
        EXPECT_EQ(std::vector<unsigned>({static_cast<unsigned>(i + 1)}), out) << texts[i];
    }
    std::vector<unsigned> none;
    list.find(code("ABE"), none);
    list.find(code("QRW"), none);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(list.anyWithPrefix(code("QRVX"), 3));
    EXPECT_FALSE(list.anyWithPrefix(code("QRW"), 3));
    EXPECT_FALSE(list.anyWithPrefix(code("QRVY"), 4));
    list.clear();
    EXPECT_EQ(0u, list.size());
    EXPECT_FALSE(list.anyWithPrefix(code("QRV"), 3));
}

TEST_F(Initials, FilingsOfAName) {
    struct Case {
        const char* what;
        PackedName name;
        std::vector<std::string> initials;       // filed under
        std::vector<std::string> abbreviations;  // its words that may be abbreviations
    };
    const Case cases[] = {
        {"every run of two stems or more",
         org("VORNEX QUILTAN MARDO"),
         {"QM", "VQ", "VQM"},
         {"MARDO", "QUILTAN", "VORNEX"}},
        // The index cannot tell a short word from a light one: a run may
        // start at AND (a few more candidates, never fewer).
        {"a light word taken or left out", org("HOLVEN AND ARVIS", {"AND"}), {"AA", "HA", "HAA"}, {"ARVIS", "HOLVEN"}},
        {"a sign left out", org("HOLVEN & ARVIS"), {"HA"}, {"ARVIS", "HOLVEN"}},
        {"a TAQ gives its letter but counts no stem",
         org("VORNEX QUILTAN CO", {}, {2}),
         {"VQ", "VQC"},
         {"QUILTAN", "VORNEX"}},
        {"one stem: no initials", org("VORNEX LTD", {}, {1}), {}, {"VORNEX"}},
        {"words that may be abbreviations, letters written apart",
         org("ZQX B K T"),
         {"BK", "BKT", "KT", "ZB", "ZBK", "ZBKT"},
         {"BKT", "ZQX"}},
        {"a term is no abbreviation", org("TRADEX QUILTAN", {"TRADEX"}), {"TQ"}, {"QUILTAN"}},
        {"a person is no long name; its own words may be abbreviations",
         person("QRV", "TOLMAK"),
         {},
         {"QRV", "TOLMAK"}},
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> got, want;
        initials.initialsCodes(c.name, got);
        for (const std::string& s : c.initials) want.push_back(code(s));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, got) << c.what;
        initials.abbreviationCodes(c.name, got);
        want.clear();
        for (const std::string& s : c.abbreviations) want.push_back(code(s));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(want, got) << c.what;
    }
}

TEST_F(Initials, AbbreviationQueriesAndLongQueries) {
    initials.add(org("BALVORA KESTREN TRADEL"), 1);
    initials.add(org("HOLVEN AND ARVIS", {"AND"}), 2);
    initials.add(org("QRV"), 3);
    initials.add(org("BRELCO"), 4);
    initials.add(org("BRE"), 5);
    initials.add(person("BALVORA", "KESTREN"), 6);
    initials.add(org("ZOLTRAN WEMBIK"), 7);
    struct Case {
        const char* what;
        PackedName query;
        Ids expected;
    };
    const Case cases[] = {
        {"the initials of the whole name", org("BKT"), {1}},
        {"the initials of a run", org("KT"), {1}},
        {"letters written apart", org("B K T"), {1}},
        {"letters not of one run", org("BT"), {}},
        {"a light word taken", org("HAA"), {2}},
        {"a light word left out", org("HA"), {2}},
        {"a person's given name and surname are never abbreviated", org("BK"), {1}},
        {"a long query finds the stored abbreviation", org("QUARTO RIVEN VALDEZ"), {3}},
        {"of syllables", org("BRAMOR ELVINA COSTERA"), {4}},
        {"syllables make no abbreviation shorter than four letters", org("BRAMOR EXTO"), {}},
        {"initials make one of any length", org("BORNA RAVEL EXTO"), {5}},
        {"one word stands for no abbreviation", org("QUARTORV"), {}},
        {"the initials of another name", org("ZW"), {7}},
        {"unrelated: other letters", org("ZX"), {}},
        {"unrelated: the letters in another order", org("WZ"), {}},
        {"a person query finds long names but no stored abbreviation", person("Q", "RV"), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, search(c.query)) << c.what;
}

TEST_F(Initials, RemoveAndClearTakeBothListsAndTheirCounts) {
    initials.add(org("BALVORA KESTREN TRADEL"), 1);
    initials.add(org("BORNA KELP TOVAR"), 2);
    initials.add(org("QRV"), 3);
    const uint64_t filed = stats.activeCount(onIndexId);
    // Three runs and three words of each long name, and the abbreviation.
    EXPECT_EQ(13u, filed);
    EXPECT_EQ(Ids({1, 2}), search(org("BKT")));
    initials.remove(1);
    EXPECT_EQ(Ids({2}), search(org("BKT")));
    EXPECT_EQ(filed - 6, stats.activeCount(onIndexId));
    initials.remove(3);
    EXPECT_EQ(Ids(), search(org("QUARTO RIVEN VALDEZ")));
    initials.clear();
    EXPECT_EQ(Ids(), search(org("BKT")));
    EXPECT_EQ(0u, initials.initials().size());
    EXPECT_EQ(0u, initials.abbreviations().size());
    initials.add(org("BORNA KELP TOVAR"), 2);
    EXPECT_EQ(Ids({2}), search(org("BKT")));
}

TEST(OnIndexInitials, InitialsHitsNeedNoTwoStems) {
    Variants variants;
    StorageStats stats;
    OnBitmapList index(&variants, true, stats, onIndexKey, onIndexId);
    index.add(org("BALVORA KESTREN TRADEL"), PackedName(), false, 1);
    index.add(org("BKT"), PackedName(), false, 2);
    auto found = [&](const PackedName& q) {
        BitmapSearch s;
        for (int i = 0; i < 4; ++i) s.fields[i] = bitmaptest::fieldSearch(3, 0.8);
        index.search(q, PackedName(), false, s);
        return sorted(s.ids);
    };
    // BKT's stem matches only its own key; with GROUP the query has two
    // stems, and the long name matched none of them.
    EXPECT_EQ(Ids({1, 2}), found(org("BKT")));
    EXPECT_EQ(Ids({1, 2}), found(org("BKT GROUP", {"GROUP"})));
    EXPECT_EQ(Ids({1, 2}), found(org("BALVORA KESTREN TRADEL")));
    index.remove(1, PackedName(), PackedName(), false);
    EXPECT_EQ(Ids({2}), found(org("BKT")));
    index.clear();
    EXPECT_EQ(0u, index.initials().initials().size());
}

// With the sample reference data and the real parser and scorer: for each
// query, the list search returns exactly what scoring every stored name
// returns, and the pairs written as abbreviations of each other are found.
TEST(OrganisationInitialsSearch, FindsWhatCompareMatches) {
    Questor engine;
    refdata::load(engine, ONOMIX_SAMPLE_DIR);
    QuestorImpl& impl = engine.engine();
    SearchList list(&engine);
    const std::vector<std::string> stored = {
        "VORNEX QUILTAN MARITIME",
        "VQM",
        "VQM SHIPPING",
        "TRELVANO BISKET ZUNDRA",
        "TBZ LIMITED",
        "KORVALIS DENTRO",
        "KD HOLDINGS",
        "QUERMA ZOLTIVA",
        "BRAMOR ELVINA COSTERA",
        "BRELCO",
        "ZANTHERO QUIBBLE VESKA TRADING",
        "ZQV",
        "VELQUIR QUANTOS MESSINA",
        "MARDOLEX",
        "PRENTIVA OSKAR LUMBERT",
        "UNRELATED WORDPLAY FIRM",
    };
    for (size_t i = 0; i < stored.size(); ++i) {
        Name n;
        n.category = 2;
        n.gn = stored[i];
        ASSERT_TRUE(list.add(n, "O" + std::to_string(i), 0, false));
    }
    SearcherImpl searcher(impl);
    searcher.maxResults(1000);
    CompParms on(0, 3);
    on.nameThreshold = 0.8;
    searcher.compParmsOn(&on);
    CompParms scorerParms = on;
    ScoreLog log;
    OnScorer scorer(impl, scorerParms, log);
    Parser parser(impl);

    auto compare = [&](const std::string& text) {
        Name query;
        query.category = 2;
        query.gn = text;
        PackedName q, qReg;
        bool hasReg = false;
        parser.createPackedName(query, q, qReg, hasReg);
        std::set<std::string> ids;
        NameList& names = list.impl()->names();
        for (uint32_t location = 0; location < names.size(); ++location) {
            const NameLocationInfo& info = names.getInfo(location);
            PackedName d, dReg;
            names.getPackedName(info, d);
            ScoreInfo s;
            bool regUsed = false;
            if (!scorer.nameMatch(q, d, qReg, dReg, false, 1.0, false, s, regUsed)) continue;
            PackedId id;
            names.getPackedId(info, id);
            ids.insert(id.text());
        }
        return ids;
    };
    auto searched = [&](const std::string& text) {
        Name query;
        query.category = 2;
        query.gn = text;
        SearchMatchList m;
        searcher.search(list.impl(), m, query, 2, nullptr);
        std::set<std::string> ids;
        for (const SearchMatch& x : m) ids.insert(x.id);
        return ids;
    };
    auto id = [&](const std::string& text) {
        return "O" + std::to_string(std::find(stored.begin(), stored.end(), text) - stored.begin());
    };

    struct Case {
        const char* query;
        std::vector<const char*> mustFind;  // abbreviation pairs compare matches
        // A known limit: a query of syllables (BRELCO) finds a long stored
        // name only where their words share a signature, as the long names
        // are filed under initials alone; the search returns no more than
        // compare, but may return less.
        bool syllablesQuery = false;
    };
    const Case cases[] = {
        {"VQM", {"VORNEX QUILTAN MARITIME"}},
        {"V.Q.M.", {"VORNEX QUILTAN MARITIME"}},
        {"VORNEX QUILTAN MARITIME", {"VQM"}},
        {"TBZ", {"TRELVANO BISKET ZUNDRA"}},
        {"TRELVANO BISKET ZUNDRA", {"TBZ LIMITED"}},
        {"BRELCO", {}, true},
        {"BRAMOR ELVINA COSTERA", {"BRELCO"}},
        {"ZANTHERO QUIBBLE VESKA TRADING", {"ZQV"}},
        {"KORVALIS DENTRO", {}},
        {"QZ", {}},
        {"MQV", {}},
        {"UWF", {}},
        {"PRENTIVA OSKAR LUMBERT", {}},
        {"VELQUIR QUANTOS MESSINA", {}},
    };
    for (const Case& c : cases) {
        const std::set<std::string> byCompare = compare(c.query), bySearch = searched(c.query);
        for (const char* must : c.mustFind) EXPECT_TRUE(byCompare.count(id(must))) << c.query << " / " << must;
        if (c.syllablesQuery)
            EXPECT_TRUE(std::includes(byCompare.begin(), byCompare.end(), bySearch.begin(), bySearch.end())) << c.query;
        else
            EXPECT_EQ(byCompare, bySearch) << c.query;
    }
}
