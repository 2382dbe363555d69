// Checks the committed name corpus in data/names: its columns and value
// ranges, the minimum of names per culture, and that the generator can draw
// every culture from it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "namegen/namegen.h"
#include "runtime/zylio.h"
#include "support/held_out.h"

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
    std::map<std::tuple<int, std::string, std::string>, unsigned long long> total;  // culture, field, text
    std::map<int, std::set<std::string>> countries;
    std::vector<std::tuple<int, std::string, std::string, std::string>> order;  // culture, field, text, country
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
        total[{culture, field, text}] += std::stoull(r[4]);
        order.emplace_back(culture, field, text, r[3]);
    }
    for (int culture = 1; culture <= 17; ++culture) {
        EXPECT_GE((distinct[{culture, "given"}].size()), 150u) << "culture " << culture;
        EXPECT_GE((distinct[{culture, "surname"}].size()), 150u) << "culture " << culture;
        EXPECT_FALSE(countries[culture].empty()) << "culture " << culture;
    }
    // Rows come by culture, field (given names first), the name's people over
    // all its countries (most first), text and country.
    auto before = [&](const std::tuple<int, std::string, std::string, std::string>& a,
                      const std::tuple<int, std::string, std::string, std::string>& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) == "given";
        const unsigned long long ta = total[{std::get<0>(a), std::get<1>(a), std::get<2>(a)}];
        const unsigned long long tb = total[{std::get<0>(b), std::get<1>(b), std::get<2>(b)}];
        if (ta != tb) return ta > tb;
        if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) < std::get<2>(b);
        return std::get<3>(a) < std::get<3>(b);
    };
    for (std::size_t i = 1; i < order.size(); ++i) {
        ASSERT_TRUE(before(order[i - 1], order[i])) << "line " << i + 2;
    }
}

// The names of countries and communities that none of the 17 cultures
// describes, for the name data only.
TEST(NameCorpus, OtherNamesCsvColumnsAndOrder) {
    const auto rows = readCsv(CORPUS + "/names_other.csv");
    ASSERT_GT(rows.size(), 1000u) << CORPUS;
    ASSERT_EQ(rows[0], (std::vector<std::string>{"text", "field", "country", "count"}));
    std::set<std::tuple<std::string, std::string, std::string>> keys;
    std::set<std::string> countries;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(r.size(), 4u) << "line " << i + 1;
        ASSERT_TRUE(isNameText(r[0])) << "line " << i + 1 << ": " << r[0];
        ASSERT_TRUE(r[1] == "given" || r[1] == "surname") << "line " << i + 1;
        ASSERT_TRUE(isCountry(r[2])) << "line " << i + 1;
        ASSERT_TRUE(isPositiveNumber(r[3])) << "line " << i + 1;
        ASSERT_TRUE(keys.emplace(r[0], r[1], r[2]).second) << "duplicate at line " << i + 1;
        countries.insert(r[2]);
        if (i > 1) {
            const auto& p = rows[i - 1];
            // By country, field (given names first), count (most first), text.
            const bool ordered = p[2] != r[2]                             ? p[2] < r[2]
                                 : p[1] != r[1]                           ? p[1] == "given"
                                 : std::stoull(p[3]) != std::stoull(r[3]) ? std::stoull(p[3]) > std::stoull(r[3])
                                                                          : p[0] < r[0];
            ASSERT_TRUE(ordered) << "line " << i + 1;
        }
    }
    // Peoples without a culture of their own (Turkish, Greek, Hebrew,
    // Armenian, Georgian names among them), and the image's own numbering of
    // Serbia (Yugoslavia) and Slovakia (Czechoslovakia).
    for (const char* c : {"TR", "GR", "IL", "AM", "GE", "IT", "PL", "YU", "CS"}) EXPECT_TRUE(countries.count(c)) << c;
    EXPECT_FALSE(countries.count("RS"));
    EXPECT_FALSE(countries.count("SK"));
}

// Native spellings of the dataset's names beside their romanized text.
TEST(NameCorpus, NativeNamesBesideTheirRomanizedText) {
    const auto rows = readCsv(CORPUS + "/native_names.csv");
    ASSERT_GT(rows.size(), 500u) << CORPUS;
    ASSERT_EQ(rows[0], (std::vector<std::string>{"native", "text", "field", "country"}));
    std::set<std::vector<std::string>> seen;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(r.size(), 4u) << "line " << i + 1;
        EXPECT_FALSE(r[0].empty()) << "line " << i + 1;
        EXPECT_NE(r[0], r[1]) << "line " << i + 1;
        EXPECT_TRUE(isNameText(r[1])) << "line " << i + 1;
        EXPECT_TRUE(r[2] == "given" || r[2] == "surname") << "line " << i + 1;
        EXPECT_TRUE(isCountry(r[3])) << "line " << i + 1;
        EXPECT_TRUE(seen.insert(r).second) << "duplicate at line " << i + 1;
    }
    EXPECT_TRUE(seen.count({"Grigoryan", "GRIGORYAN", "surname", "AM"}) == 0);  // Latin already
    EXPECT_TRUE(seen.count({"Գրիգորյան", "GRIGORYAN", "surname", "AM"}));
    EXPECT_TRUE(seen.count({"Müller", "MULLER", "surname", "DE"}));
}

// The dataset's held-out part (held_out.csv, for the check sets): each text
// hashes to remainder 1 of 10, and neither the text nor its native form is
// anywhere in the name data or among the native spellings, whatever source
// would have brought it.
TEST(NameCorpus, HeldOutNamesAreInNoOtherFile) {
    const auto held = readCsv(CORPUS + "/held_out.csv");
    ASSERT_GT(held.size(), 300u) << CORPUS;
    ASSERT_EQ(held[0], (std::vector<std::string>{"country", "field", "native", "spelling", "text"}));
    std::set<std::string> texts, natives;
    std::set<std::string> fields;
    for (std::size_t i = 1; i < held.size(); ++i) {
        const auto& r = held[i];
        ASSERT_EQ(r.size(), 5u) << "line " << i + 1;
        EXPECT_TRUE(isCountry(r[0])) << "line " << i + 1;
        EXPECT_TRUE(r[1] == "given" || r[1] == "surname") << "line " << i + 1;
        EXPECT_FALSE(r[3].empty()) << "line " << i + 1;
        EXPECT_TRUE(isNameText(r[4])) << "line " << i + 1 << ": " << r[4];
        EXPECT_TRUE(heldout::isHeldOut(r[4])) << "line " << i + 1 << ": " << r[4];
        texts.insert(r[4]);
        if (!r[2].empty()) natives.insert(r[2]);
        fields.insert(r[1]);
    }
    EXPECT_EQ(fields, (std::set<std::string>{"given", "surname"}));
    for (const char* file : {"/names.csv", "/names_other.csv"}) {
        const auto rows = readCsv(CORPUS + file);
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_FALSE(texts.count(rows[i][0])) << file << " line " << i + 1 << ": " << rows[i][0];
        }
    }
    const auto native = readCsv(CORPUS + "/native_names.csv");
    for (std::size_t i = 1; i < native.size(); ++i) {
        EXPECT_FALSE(natives.count(native[i][0])) << "native_names.csv line " << i + 1 << ": " << native[i][0];
        EXPECT_FALSE(texts.count(native[i][1])) << "native_names.csv line " << i + 1 << ": " << native[i][1];
    }
}

// What the counts say of some names everyone knows: real counts where the
// dataset has them, package lists corrected where it shows them wrong, a
// name in both package lists of a culture and nowhere else balanced.
TEST(NameCorpus, CountsOfWellKnownNames) {
    std::map<std::tuple<std::string, std::string, std::string>, unsigned long long> counts;  // text, field, country
    for (const char* file : {"/names.csv", "/names_other.csv"}) {
        const auto rows = readCsv(CORPUS + file);
        const std::size_t country = rows[0].size() - 2;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            counts[{rows[i][0], rows[i][1], rows[i][country]}] += std::stoull(rows[i][country + 1]);
        }
    }
    auto count = [&](const char* text, const char* field, const char* country) {
        auto it = counts.find({text, field, country});
        return it == counts.end() ? 0ull : it->second;
    };
    // The dataset's own counts of people.
    EXPECT_EQ(2376207u, count("SMITH", "surname", "US"));
    EXPECT_EQ(180725u, count("COHEN", "surname", "IL"));
    // BROWN and JOHNSON were given names of the English package list; the
    // dataset has them as surnames only.
    for (const char* country : {"US", "GB", "AU"}) {
        EXPECT_EQ(0u, count("BROWN", "given", country)) << country;
        EXPECT_EQ(0u, count("JOHNSON", "given", country)) << country;
        EXPECT_GT(count("BROWN", "surname", country), 50000u) << country;
    }
    // A most common given name far above one that only the package lists
    // (the synthetic order had made IDELLA the second English given name).
    EXPECT_GT(count("JAMES", "given", "US"), 20 * count("IDELLA", "given", "US"));
    EXPECT_GT(count("IDELLA", "given", "US"), 0u);
    // KRIS is in both English package lists and nowhere else: balanced.
    for (const char* country : {"US", "GB", "CA", "AU", "IE", "NZ"}) {
        EXPECT_GT(count("KRIS", "given", country), 0u) << country;
        EXPECT_EQ(count("KRIS", "given", country), count("KRIS", "surname", country)) << country;
    }
    // Names of our own lists for peoples without a culture of their own.
    EXPECT_GT(count("ERDOGAN", "surname", "TR"), 0u);
    EXPECT_GT(count("PAPADOPOULOS", "surname", "GR"), 0u);
    EXPECT_GT(count("HOVHANNISYAN", "surname", "AM"), 0u);
    EXPECT_GT(count("BERIDZE", "surname", "GE"), 0u);
    // Serbia's names under the image's Yugoslavia.
    EXPECT_GT(count("JOVANOVIC", "surname", "YU"), 0u);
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
