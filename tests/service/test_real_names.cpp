// Real names through the shipped sample configuration: the table of names
// everyone knows (tests/data/eval/well_known_names.csv) with the category
// and the surname a reader expects, and pairs of them written two ways
// (well_known_pairs.csv) with the least score they reach. A name the table
// marks as a known limit (its `limit` column says why the general rules
// place it otherwise) is held to its category only. The goals over whole
// lists of real names are tools/eval/real_names_check's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::sampleService;

// The fields of a CSV line; a field in double quotes may hold commas.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The rows of a table of tests/data/eval, by column name; "#" lines are
// comments.
std::vector<std::map<std::string, std::string>> table(const char* name) {
    std::ifstream in(std::string(ONOMIX_TEST_DATA) + "/eval/" + name);
    std::vector<std::map<std::string, std::string>> rows;
    std::vector<std::string> header;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = fields(line);
        if (header.empty()) {
            header = f;
            continue;
        }
        EXPECT_EQ(header.size(), f.size()) << line;
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < f.size() && i < header.size(); ++i) row[header[i]] = f[i];
        rows.push_back(row);
    }
    return rows;
}

std::string letters(const std::wstring& w) {
    std::string out;
    for (char c : std::string(ustring(w).c_str())) {
        if (c >= 'A' && c <= 'Z') out += c;
    }
    return out;
}

const char* categoryText(NameCategorySet c) {
    return c == PERSONALSET ? "PERSON" : c == ORGANIZATIONSET ? "ORGANIZATION" : c == BOTHSET ? "BOTH" : "NONE";
}

}  // namespace

TEST(RealNames, WellKnownNamesGetTheirCategoryAndSurname) {
    const auto rows = table("well_known_names.csv");
    ASSERT_GT(rows.size(), 30u);
    for (const auto& r : rows) {
        const std::wstring text = toWstring(r.at("text"));
        const Name n =
            r.at("as") == "person" ? sampleService().createName(PERSONALSET, text) : sampleService().createName(text);
        EXPECT_STREQ(r.at("category").c_str(), categoryText(n.category)) << r.at("text");
        if (r.at("category") == "PERSON" && r.at("limit").empty()) {
            std::wstring expected = toWstring(r.at("surname"));
            EXPECT_EQ(letters(expected), letters(n.surname)) << r.at("text");
        }
    }
}

TEST(RealNames, WellKnownPairsReachTheirLeastScore) {
    const auto rows = table("well_known_pairs.csv");
    ASSERT_GE(rows.size(), 3u);
    for (const auto& r : rows) {
        CompareData d;
        sampleService().compare(sampleService().createName(toWstring(r.at("text1"))),
                                sampleService().createName(toWstring(r.at("text2"))), L"", false, d);
        EXPECT_GE(d.nameScore, std::stoi(r.at("least"))) << r.at("text1") << " ~ " << r.at("text2");
    }
}
