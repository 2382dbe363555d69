// The Latin table against ICU (support/latin_table_check.h) over every
// corpus and sample text: the texts and parts of the service's pinned
// tables, every name of the name corpus (data/names, the popular-name
// lists in both spellings), the evaluation tables and every field of the
// sample lists. The short and random strings are the transliteration
// tests' (LatinTable.*, LatinTableRandom.*). Under the sanitizers every
// fourth text is checked.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "service_tables.h"
#include "support/latin_table_check.h"
#include "support/sanitized.h"

namespace {

const size_t Stride = testsupport::Sanitized ? 4 : 1;

std::vector<std::string> corpusTexts() {
    std::set<std::string> texts;
    auto add = [&](const std::string& t) { texts.insert(t); };
    for (const svctables::Text& t : svctables::createTexts()) {
        add(t.text);
        add(t.surname);
        add(t.givenName);
    }
    for (const svctables::PairCase& p : svctables::comparePairs(20000)) {
        for (const svctables::Text* t : {&p.a, &p.b}) {
            add(t->text);
            add(t->surname);
            add(t->givenName);
        }
    }
    const struct {
        const char* file;
        std::vector<const char*> columns;
    } tables[] = {
        {"data/names/names.csv", {"text"}},
        {"data/names/names_other.csv", {"text"}},
        {"data/names/native_names.csv", {"native", "text"}},
        {"data/names/popular-names-by-country/common-forenames-by-country.csv", {"Localized Name", "Romanized Name"}},
        {"data/names/popular-names-by-country/common-surnames-by-country.csv", {"Localized Name", "Romanized Name"}},
        {"tests/data/eval/cross_script_pairs.csv", {"name1", "name2"}},
        {"tests/data/eval/real_person_names.csv", {"given", "surname", "text"}},
        {"tests/data/eval/well_known_names.csv", {"text"}},
        {"tests/data/eval/well_known_pairs.csv", {"text1", "text2"}},
    };
    for (const auto& table : tables)
        for (const svctables::Row& row : svctables::csvRows(svctables::rootFile(table.file)))
            for (const char* column : table.columns) add(row.at(column));
    for (const char* list : {"data/sample/names_list.csv", "data/sample/watchlist.csv"})
        for (const std::vector<std::string>& record : svctables::csvRecords(svctables::rootFile(list)))
            for (const std::string& field : record) add(field);
    return std::vector<std::string>(texts.begin(), texts.end());
}

TEST(LatinTable, CorpusAndSampleTextsAsIcuReadsThem) {
    const std::vector<std::string> texts = corpusTexts();
    ASSERT_GT(texts.size(), 50000u);
    latintable::Checker checker;
    for (size_t i = 0; i < texts.size(); i += Stride) checker.check(onomix::toWstring(texts[i]));
    // Most of the corpus is Latin.
    EXPECT_GT(checker.read, checker.checked * 3 / 4);
    checker.expectClean();
}

}  // namespace
