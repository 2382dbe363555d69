/*
 * Tests the name-list generator from its random source up to the CSV file it writes. A corpus is
 * loaded from three CSV files (names.csv, org_words.csv and org_legal_forms.csv) in one folder.
 * Broken variants are built by copying the fixture files into a temporary folder and overwriting
 * one of them. Generator options are validated before anything is written. Output files are read
 * back through the helpers below and checked field by field, with statistical bounds for the
 * random shares.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "namegen/namegen.h"
#include "runtime/zylio.h"

namespace onomix {
namespace namegen {
namespace {

// Folder holding the three corpus CSV files that Corpus::load reads; the malformed-row test copies
// them one by one.
const std::string FIXTURE = std::string(ONOMIX_TEST_DATA) + "/tools/corpus";

// Reads the whole file in binary mode, so outputs are compared byte for byte; a file that cannot
// be opened yields an empty string rather than an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Truncates first, so a file left by an earlier test or case is fully replaced; write errors are
// not checked.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Reads the generated list back as CSV records; fields is reused by each readRecord call, so every
// record is pushed as its own copy.
std::vector<std::vector<std::string>> readRecords(const std::string& path) {
    io::CsvReader reader(path.c_str(), false);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    while (reader.readRecord(fields)) records.push_back(fields);
    return records;
}

// The name is appended directly, so this relies on TempDir ending in a path separator, as
// googletest's TempDir does.
std::string tempPath(const std::string& name) { return ::testing::TempDir() + name; }

// Splits on any run of white space, so multi-word names yield one entry per part and no empty
// words.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Two generators with the same seed must agree on all 100 draws, and a different seed must differ
// at least once; below(bound) must stay under bound even for 1, where only 0 is allowed, and for a
// bound just over half the 64-bit range.
TEST(NamegenRandom, SameSeedSameSequenceAndDrawsStayBelowTheBound) {
    Random a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const std::uint64_t x = a.next();
        EXPECT_EQ(x, b.next());
        if (x != c.next()) differs = true;
    }
    EXPECT_TRUE(differs);
    Random r(1);
    for (std::uint64_t bound : {1ULL, 2ULL, 3ULL, 1000ULL, (1ULL << 63) + 1}) {
        for (int i = 0; i < 1000; ++i) ASSERT_LT(r.below(bound), bound);
    }
}

// The fixture's exact contents are asserted here, so changing the fixture means changing these
// numbers.
TEST(NamegenCorpus, LoadsFixtureAndSumsCountsOverCountries) {
    const Corpus corpus = Corpus::load(FIXTURE);
    const CultureData& anglo = corpus.culture(1);
    // JOHN appears for US (3) and GB (2): one entry weighing 5, kept in the
    // order of first appearance, before MARY.
    ASSERT_EQ(anglo.given.size(), 2u);
    EXPECT_EQ(anglo.given.text(0), "JOHN");
    EXPECT_EQ(anglo.given.text(1), "MARY");
    // 9 is JOHN's summed 5 plus MARY's 4.
    EXPECT_EQ(anglo.given.total(), 9u);
    EXPECT_EQ(anglo.surname.size(), 1u);
    // 1000 is HEAVY's 999 plus LIGHT's 1, the weights the proportion test depends on.
    EXPECT_EQ(corpus.culture(4).given.total(), 1000u);
    EXPECT_EQ(corpus.culture(4).surname.size(), 2u);
    EXPECT_TRUE(corpus.culture(2).given.empty());

    EXPECT_EQ(anglo.adjectives, std::vector<std::string>{"GLOBAL"});
    EXPECT_EQ(anglo.nouns, std::vector<std::string>{"SYSTEMS"});
    // LTD is listed for two countries of culture 1 but is one form.
    ASSERT_EQ(anglo.legalForms.size(), 1u);
    EXPECT_EQ(anglo.legalForms[0].text, "LTD");
    EXPECT_FALSE(anglo.legalForms[0].prefix);
    ASSERT_EQ(corpus.culture(10).legalForms.size(), 1u);
    // Culture 10's single form is placed before the name, unlike culture 1's LTD.
    EXPECT_TRUE(corpus.culture(10).legalForms[0].prefix);

    // Culture numbers run from 1 to 17; both neighbours of that range throw.
    EXPECT_THROW(corpus.culture(0), std::out_of_range);
    EXPECT_THROW(corpus.culture(18), std::out_of_range);
}

// With no folder at all, the first failure reported is about names.csv.
TEST(NamegenCorpus, MissingFolderIsReported) {
    try {
        Corpus::load(tempPath("no-such-corpus"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("names.csv: cannot be opened"), std::string::npos) << e.what();
    }
}

TEST(NamegenCorpus, MalformedRowsNameFileLineAndFault) {
    const std::string goodNames = readFile(FIXTURE + "/names.csv");
    const std::string goodWords = readFile(FIXTURE + "/org_words.csv");
    const std::string goodForms = readFile(FIXTURE + "/org_legal_forms.csv");
    struct Case {
        const char* file;
        std::string content;
        const char* expected;
    };
    const std::string namesHeader = "text,field,culture,country,count\n";
    const std::vector<Case> cases = {
        {"names.csv", "text,field,culture,country\n", "names.csv:1: header"},
        {"names.csv", namesHeader + "SMITH,surname,1,US\n", "names.csv:2: expected 5 fields, found 4"},
        {"names.csv", namesHeader + ",surname,1,US,5\n", "names.csv:2: empty text"},
        {"names.csv", namesHeader + "SMITH,middle,1,US,5\n", "names.csv:2: field is neither"},
        {"names.csv", namesHeader + "SMITH,surname,0,US,5\n", "names.csv:2: culture"},
        {"names.csv", namesHeader + "SMITH,surname,18,US,5\n", "names.csv:2: culture"},
        {"names.csv", namesHeader + "SMITH,surname, 1,US,5\n", "names.csv:2: culture"},
        {"names.csv", namesHeader + "SMITH,surname,1,USA,5\n", "names.csv:2: country"},
        {"names.csv", namesHeader + "SMITH,surname,1,us,5\n", "names.csv:2: country"},
        {"names.csv", namesHeader + "SMITH,surname,1,US,0\n", "names.csv:2: count"},
        {"names.csv", namesHeader + "SMITH,surname,1,US,-5\n", "names.csv:2: count"},
        {"names.csv", namesHeader + "SMITH,surname,1,US,12x\n", "names.csv:2: count"},
        {"names.csv", namesHeader + "A,given,1,US,1\nSMITH,surname,1,US,99999999999999999999\n", "names.csv:3: count"},
        {"names.csv", namesHeader + "A,given,1,US,18446744073709551615\nA,given,1,GB,1\n",
         "names.csv:3: count adds up"},
        {"org_words.csv", "text,kind,culture\nGLOBAL,verb,1\n", "org_words.csv:2: kind"},
        {"org_words.csv", "text,kind,culture\nGLOBAL,noun,99\n", "org_words.csv:2: culture"},
        {"org_legal_forms.csv", "text,culture,country,position\nLTD,1,GB,middle\n", "org_legal_forms.csv:2: position"},
        {"org_legal_forms.csv", "text,culture,country\n", "org_legal_forms.csv:1: header"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh numbered folder per case keeps one case's broken file from leaking into the
        // next.
        const std::string dir = tempPath("bad-corpus-" + std::to_string(n++));
        // The path is quoted for the shell so a temporary directory containing blanks still works.
        ASSERT_EQ(::system(("mkdir -p '" + dir + "'").c_str()), 0);
        writeFile(dir + "/names.csv", goodNames);
        writeFile(dir + "/org_words.csv", goodWords);
        writeFile(dir + "/org_legal_forms.csv", goodForms);
        // Written after the good copies, so exactly one file differs from the fixture.
        writeFile(dir + "/" + c.file, c.content);
        try {
            Corpus::load(dir);
            // ADD_FAILURE, unlike FAIL, does not return, so the remaining cases still run.
            ADD_FAILURE() << c.file << " " << c.content << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << c.content << " gave " << e.what();
        }
    }
}

// "all" gives an empty mix, which stands for all cultures; a culture without ":weight" weighs 1.
// The refused inputs include a repeated culture, a zero weight, empty items, a leading blank and
// 4294967296, which is 2^32.
TEST(NamegenMix, ParsesCulturesWithWeights) {
    using Mix = std::vector<std::pair<int, unsigned>>;
    EXPECT_EQ(parseMix("all"), Mix{});
    EXPECT_EQ(parseMix("1:60,4:25,3:15"), (Mix{{1, 60}, {4, 25}, {3, 15}}));
    EXPECT_EQ(parseMix("17"), (Mix{{17, 1}}));
    EXPECT_EQ(parseMix("2,9:3"), (Mix{{2, 1}, {9, 3}}));
    for (const char* bad :
         {"", "0", "18", "-1", "1:0", "1:x", "1:", "1:60,1:5", "a", ",", "1,,4", "1:4294967296", " 1", "1:60,"}) {
        EXPECT_THROW(parseMix(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

// The constructor checks the options: every culture in the mix, or every culture when the mix is
// empty, must have names, and orgPercent may be at most 100.
TEST(NamegenGenerator, RefusesMixWithoutNamesAndTooLargeOrgShare) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.mix = {{1, 1}, {2, 1}};  // no Arabic names in the fixture
    EXPECT_THROW(Generator(corpus, options), std::invalid_argument);
    options.mix = {};  // all cultures, most of them empty here
    EXPECT_THROW(Generator(corpus, options), std::invalid_argument);
    options.mix = {{1, 1}};
    options.orgPercent = 101;
    EXPECT_THROW(Generator(corpus, options), std::invalid_argument);
    options.orgPercent = 100;
    EXPECT_NO_THROW(Generator(corpus, options));
}

// Writing twice with seed 42 must give identical files, and seed 43 a different one.
TEST(NamegenGenerator, SameSeedWritesTheSameFileAnotherSeedAnother) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.count = 5000;
    options.mix = {{1, 2}, {4, 1}, {10, 1}};
    options.orgPercent = 20;
    options.seed = 42;
    writeList(corpus, options, tempPath("same1.csv"));
    writeList(corpus, options, tempPath("same2.csv"));
    const std::string first = readFile(tempPath("same1.csv"));
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, readFile(tempPath("same2.csv")));
    options.seed = 43;
    writeList(corpus, options, tempPath("other.csv"));
    EXPECT_NE(first, readFile(tempPath("other.csv")));
}

// A person record has six fields: sequence number, "P", surname words, given-name words and two
// culture fields that must be equal. An organisation record has three: number, "O" and the name.
// Numbers start at 1 and follow the record order.
TEST(NamegenGenerator, RecordsAreListFileRecordsOfTheChosenCultures) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.count = 3000;
    options.mix = {{1, 1}, {4, 1}};
    options.orgPercent = 25;
    options.seed = 5;
    const std::string path = tempPath("records.csv");
    writeList(corpus, options, path);
    const auto records = readRecords(path);
    ASSERT_EQ(records.size(), 3000u);

    const std::map<std::string, std::set<std::string>> givenOf = {{"1", {"JOHN", "MARY"}}, {"4", {"HEAVY", "LIGHT"}}};
    const std::map<std::string, std::set<std::string>> surnameOf = {{"1", {"SMITH"}}, {"4", {"GARCIA", "LOPEZ"}}};
    std::size_t persons = 0, orgs = 0;
    std::set<std::string> culturesSeen;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[0], std::to_string(i + 1));
        if (r[1] == "O") {
            ++orgs;
            EXPECT_EQ(r.size(), 3u);
            EXPECT_FALSE(r[2].empty());
            continue;
        }
        ++persons;
        ASSERT_EQ(r[1], "P");
        ASSERT_EQ(r.size(), 6u);
        ASSERT_EQ(r[4], r[5]);
        ASSERT_TRUE(givenOf.count(r[4])) << r[4];
        culturesSeen.insert(r[4]);
        // Every word must come from the list of the record's own culture, which catches names
        // mixed across cultures.
        for (const std::string& w : words(r[2])) EXPECT_TRUE(surnameOf.at(r[4]).count(w)) << r[2];
        for (const std::string& w : words(r[3])) EXPECT_TRUE(givenOf.at(r[4]).count(w)) << r[3];
    }
    EXPECT_EQ(culturesSeen, (std::set<std::string>{"1", "4"}));
    // 25 percent organisations: 750 expected, the bounds are many standard
    // deviations (about 24) wide.
    EXPECT_GT(orgs, 600u);
    EXPECT_LT(orgs, 900u);
    EXPECT_EQ(persons + orgs, 3000u);
}

// Shares 0 and 100 must give only persons or only organisations, and a count of zero an empty
// file.
TEST(NamegenGenerator, OrganisationShareZeroAndHundred) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.count = 500;
    options.mix = {{1, 1}};
    for (unsigned percent : {0u, 100u}) {
        options.orgPercent = percent;
        const std::string path = tempPath("share.csv");
        writeList(corpus, options, path);
        const auto records = readRecords(path);
        ASSERT_EQ(records.size(), 500u);
        for (const auto& r : records) EXPECT_EQ(r[1], percent == 0 ? "P" : "O");
    }
    options.count = 0;
    writeList(corpus, options, tempPath("empty.csv"));
    EXPECT_EQ(readFile(tempPath("empty.csv")), "");
}

// Only culture 4 is drawn and no organisations, so every record carries HEAVY/LIGHT given names
// and GARCIA/LOPEZ surnames.
TEST(NamegenGenerator, NamesAreDrawnInProportionToTheirCounts) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.count = 4000;
    options.mix = {{4, 1}};
    options.orgPercent = 0;
    options.seed = 11;
    const std::string path = tempPath("weights.csv");
    writeList(corpus, options, path);
    std::size_t heavy = 0, light = 0, doubleSurname = 0;
    for (const auto& r : readRecords(path)) {
        // Any given word other than HEAVY is counted as light.
        for (const std::string& w : words(r[3])) (w == "HEAVY" ? heavy : light)++;
        if (words(r[2]).size() == 2) {
            ++doubleSurname;
            // A two-word surname is the two distinct surnames of culture 4 in either order.
            EXPECT_TRUE(r[2] == "GARCIA LOPEZ" || r[2] == "LOPEZ GARCIA") << r[2];
        }
    }
    // HEAVY weighs 999, LIGHT 1: LIGHT is expected about 4 times.
    EXPECT_GT(heavy, 3900u);
    EXPECT_LT(light, 30u);
    // A second surname is drawn for 60 percent of Hispanic names and kept
    // when it differs from the first (one time in two here): about 1200.
    EXPECT_GT(doubleSurname, 1000u);
    EXPECT_LT(doubleSurname, 1400u);
}

// Culture 10's form PT must only lead a name, and culture 1's LTD must never appear there; the
// second half checks culture 1, where LTD only ends a name.
TEST(NamegenGenerator, OrganisationsTakeTheirCulturesLegalForms) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.count = 2000;
    options.orgPercent = 100;
    options.seed = 3;
    options.mix = {{10, 1}};
    std::string path = tempPath("org10.csv");
    writeList(corpus, options, path);
    std::size_t withForm = 0;
    for (const auto& r : readRecords(path)) {
        ASSERT_EQ(r.size(), 3u);
        const auto w = words(r[2]);
        // 2000 names at 85 percent give the expected 1700; the bounds allow 150 either way.
        if (w.front() == "PT") ++withForm;
        EXPECT_NE(w.back(), "PT") << r[2];
        EXPECT_EQ(r[2].find("LTD"), std::string::npos) << r[2];
    }
    // 85 percent carry a legal form: about 1700.
    EXPECT_GT(withForm, 1550u);
    EXPECT_LT(withForm, 1850u);

    // Switching to culture 1 reuses the other options, so the same 85 percent share applies to
    // LTD.
    options.mix = {{1, 1}};
    path = tempPath("org1.csv");
    writeList(corpus, options, path);
    std::size_t suffixed = 0;
    for (const auto& r : readRecords(path)) {
        const auto w = words(r[2]);
        if (w.back() == "LTD") ++suffixed;
        EXPECT_NE(w.front(), "LTD") << r[2];
        EXPECT_NE(w.front(), "PT") << r[2];
    }
    EXPECT_GT(suffixed, 1550u);
    EXPECT_LT(suffixed, 1850u);
}

// The parent folder does not exist, so opening the output fails and writeList throws.
TEST(NamegenGenerator, UnwritableOutputIsReported) {
    const Corpus corpus = Corpus::load(FIXTURE);
    Options options;
    options.mix = {{1, 1}};
    EXPECT_THROW(writeList(corpus, options, tempPath("no-such-dir/out.csv")), std::runtime_error);
}

}  // namespace
}  // namespace namegen
}  // namespace onomix
