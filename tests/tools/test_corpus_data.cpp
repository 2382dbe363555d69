// Checks the committed name corpus in data/names: its columns and value
// ranges, the minimum of names per culture, and that the generator can draw
// every culture from it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "namegen/namegen.h"
#include "runtime/zylio.h"

namespace onomix {
namespace {

const std::string CORPUS = std::string(ONOMIX_TEST_DATA) + "/../../data/names";

std::vector<std::vector<std::string>> readCsv(const std::string& path) {
    io::CsvReader reader(path.c_str(), false);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> fields;
    while (reader.readRecord(fields)) rows.push_back(fields);
    return rows;
}

// Upper-case ASCII words joined by single blanks, hyphens or apostrophes.
bool isNameText(const std::string& text) {
    bool wantLetter = true;
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') {
            wantLetter = false;
        } else if ((c == ' ' || c == '-' || c == '\'') && !wantLetter) {
            wantLetter = true;
        } else {
            return false;
        }
    }
    return !text.empty() && !wantLetter;
}

bool isPositiveNumber(const std::string& text) {
    if (text.empty() || text.size() > 18 || text[0] == '0') return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool isCountry(const std::string& text) {
    return text.size() == 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'A' && text[1] <= 'Z';
}

int cultureOf(const std::string& text) {
    if (text.empty() || text.size() > 2) return -1;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
    }
    const int n = std::stoi(text);
    return text[0] == '0' ? -1 : n;
}

TEST(NameCorpus, NameTextRules) {
    for (const char* good : {"SMITH", "O'BRIEN", "JEAN-PIERRE", "DA SILVA", "AN BINH", "X"}) {
        EXPECT_TRUE(isNameText(good)) << good;
    }
    for (const char* bad : {"", "Smith", " SMITH", "SMITH ", "DA  SILVA", "-A", "A-", "MÜLLER", "A1"}) {
        EXPECT_FALSE(isNameText(bad)) << bad;
    }
}

TEST(NameCorpus, NamesCsvColumnsRangesAndMinimumPerCulture) {
    const auto rows = readCsv(CORPUS + "/names.csv");
    ASSERT_GT(rows.size(), 1u) << CORPUS;
    ASSERT_EQ(rows[0], (std::vector<std::string>{"text", "field", "culture", "country", "count"}));

    std::set<std::tuple<std::string, std::string, int, std::string>> keys;
    std::map<std::pair<int, std::string>, std::set<std::string>> distinct;
    std::map<std::tuple<int, std::string, std::string>, unsigned long long> lastCount;
    std::map<int, std::set<std::string>> countries;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(r.size(), 5u) << "line " << i + 1;
        const std::string& text = r[0];
        const std::string& field = r[1];
        const int culture = cultureOf(r[2]);
        ASSERT_TRUE(isNameText(text)) << "line " << i + 1 << ": " << text;
        ASSERT_TRUE(field == "given" || field == "surname") << "line " << i + 1;
        ASSERT_TRUE(culture >= 1 && culture <= 17) << "line " << i + 1;
        ASSERT_TRUE(isCountry(r[3])) << "line " << i + 1;
        ASSERT_TRUE(isPositiveNumber(r[4])) << "line " << i + 1;
        ASSERT_TRUE(keys.emplace(text, field, culture, r[3]).second) << "duplicate at line " << i + 1;
        distinct[{culture, field}].insert(text);
        countries[culture].insert(r[3]);
        // Rows come in rank order, so within one culture, field and country
        // a name is never more frequent than the one before it.
        const unsigned long long count = std::stoull(r[4]);
        auto last = lastCount.find({culture, field, r[3]});
        if (last != lastCount.end()) {
            ASSERT_LE(count, last->second) << "line " << i + 1;
            last->second = count;
        } else {
            lastCount[{culture, field, r[3]}] = count;
        }
    }
    for (int culture = 1; culture <= 17; ++culture) {
        EXPECT_GE((distinct[{culture, "given"}].size()), 150u) << "culture " << culture;
        EXPECT_GE((distinct[{culture, "surname"}].size()), 150u) << "culture " << culture;
        EXPECT_FALSE(countries[culture].empty()) << "culture " << culture;
    }
}

TEST(NameCorpus, OrganisationMaterialCoversEveryCulture) {
    const auto words = readCsv(CORPUS + "/org_words.csv");
    ASSERT_GT(words.size(), 1u);
    ASSERT_EQ(words[0], (std::vector<std::string>{"text", "kind", "culture"}));
    std::set<std::string> kinds;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const auto& r = words[i];
        ASSERT_EQ(r.size(), 3u) << "line " << i + 1;
        EXPECT_FALSE(r[0].empty()) << "line " << i + 1;
        EXPECT_TRUE(r[1] == "adjective" || r[1] == "noun") << "line " << i + 1;
        const int culture = cultureOf(r[2]);
        EXPECT_TRUE(culture >= 1 && culture <= 17) << "line " << i + 1;
        if (culture == 1) kinds.insert(r[1]);
    }
    // English words are every culture's fallback: both kinds must be there.
    EXPECT_EQ(kinds, (std::set<std::string>{"adjective", "noun"}));

    const auto forms = readCsv(CORPUS + "/org_legal_forms.csv");
    ASSERT_GT(forms.size(), 1u);
    ASSERT_EQ(forms[0], (std::vector<std::string>{"text", "culture", "country", "position"}));
    std::set<int> covered;
    for (std::size_t i = 1; i < forms.size(); ++i) {
        const auto& r = forms[i];
        ASSERT_EQ(r.size(), 4u) << "line " << i + 1;
        EXPECT_FALSE(r[0].empty()) << "line " << i + 1;
        const int culture = cultureOf(r[1]);
        EXPECT_TRUE(culture >= 1 && culture <= 17) << "line " << i + 1;
        EXPECT_TRUE(isCountry(r[2])) << "line " << i + 1;
        EXPECT_TRUE(r[3] == "prefix" || r[3] == "suffix") << "line " << i + 1;
        covered.insert(culture);
    }
    for (int culture = 1; culture <= 17; ++culture) EXPECT_TRUE(covered.count(culture)) << culture;
}

TEST(NameCorpus, LicenceNoticeOfTheSourceIsKept) {
    std::ifstream in(CORPUS + "/LICENSE-faker");
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Permission is hereby granted, free of charge"), std::string::npos);
}

TEST(NameCorpus, GeneratorDrawsEveryCultureFromTheCorpus) {
    const namegen::Corpus corpus = namegen::Corpus::load(CORPUS);
    namegen::Options options;
    options.count = 20000;
    options.orgPercent = 10;
    options.seed = 2024;
    namegen::Generator generator(corpus, options);
    std::set<std::string> personCultures;
    std::size_t orgs = 0;
    std::vector<std::string> fields;
    for (std::uint64_t i = 0; i < options.count; ++i) {
        generator.next(fields);
        ASSERT_GE(fields.size(), 3u);
        ASSERT_LE(fields.size(), 11u);
        if (fields[1] == "O") {
            ++orgs;
            EXPECT_FALSE(fields[2].empty());
            continue;
        }
        ASSERT_EQ(fields.size(), 6u);
        EXPECT_FALSE(fields[2].empty());
        EXPECT_FALSE(fields[3].empty());
        personCultures.insert(fields[4]);
    }
    EXPECT_EQ(personCultures.size(), 17u);
    EXPECT_GT(orgs, 0u);
}

}  // namespace
}  // namespace onomix
