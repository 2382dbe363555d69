// The service path pinned down by committed tables: whatever changes inside
// (transliteration, parsing, the culture decision, locks, allocations),
// every result through Scoring must stay as the tables record it:
//
//   create   createName of every text of service_tables.h (corpus and
//            sample texts in every script the sample modules read): the
//            single-text form, and in turn the forms with a category
//            (person, organisation, both) and with surname and given name
//            (without and with titles, affixes and cultures); category,
//            every field, cultures and culture sets, or the error.
//   compare  20,000 pairs, each compared twice: as names made from their
//            parts with cultures given, and as names made from their whole
//            texts (cultures -1 as createName returns them); under the
//            default strategy, the sample's two strategies and explicit
//            overrides, now and then with the explanation. The three
//            scores, the category flag and both validated names, or the
//            error.
//   search   a fixed set of queries over an embedded datalist of 100,000
//            generated names in 8 list files (persons of every record
//            form, organisations, native scripts): the validated query and
//            every match, or the error. Under the sanitizers only the table
//            of the first file (12,500 names) is checked.
//
// The service is the shipped sample configuration (data/sample/onomix.cfg).
// A table holds one digest per block of rows. Each table is checked in
// parts, one test case each, so that ctest runs them side by side; under
// the sanitizers every second block is checked.
//
// Environment:
//   ONOMIX_WRITE_TABLES=1     writes the tables instead of checking them
//                             (only a change meant to change results may),
//                             one case after the other, each in a process
//                             of its own:
//                             ONOMIX_WRITE_TABLES=1 ctest -R ServiceTable -j1
//   ONOMIX_TABLE_ROWS=DIR     also writes every row computed to
//                             DIR/<table>.<part>.rows
//   ONOMIX_TABLE_REFERENCE=DIR  on a mismatch, reads the rows a recorded
//                             build wrote there and prints the first row
//                             that differs; otherwise the rows of the
//                             first failing blocks are printed as they are
//                             now.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "runtime/ConfigParser.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/isshared.h"
#include "service/scoring.h"
#include "service_tables.h"
#include "support/default_parms.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"
#include "support/sanitized.h"

using namespace onomix;
using namepairs::Digest;
using svctables::Text;

namespace {

using testsupport::Sanitized;

const size_t BlockStride = Sanitized ? 2 : 1;

const int CreateParts = 12;
const int CompareParts = 12;
const size_t CreateBlock = 50;   // texts a block
const size_t CompareBlock = 25;  // pairs a block
const size_t SearchBlock = 10;   // queries a block
const size_t ComparePairs = 20000;
const int ListFiles = 8;
const size_t ListRecords = 100000;
const size_t QueriesPerFile = 60;

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

bool writing() { return !envValue("ONOMIX_WRITE_TABLES").empty(); }

std::string tablePath(const std::string& table) {
    return std::string(ONOMIX_TEST_DATA) + "/service/" + table + "_table.txt";
}

// ---- rows ----

std::string utf8(const std::wstring& w) { return std::string(ustring(w)); }

std::string hex(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string show(const Name& n) {
    return std::to_string(n.category) + "|" + utf8(n.fullName) + "|" + utf8(n.surname) + "|" + utf8(n.givenName) + "|" +
           utf8(n.givenNameTaq) + "|" + utf8(n.surnameTaq) + "|" + utf8(n.originalSurname) + "|" +
           utf8(n.originalGivenName) + "|" + std::to_string(n.scriptType) + "|" + std::to_string(n.nameCulture) + "/" +
           std::to_string(n.surnameCulture) + "/" + std::to_string(n.givenNameCulture) + "|" + hex(n.nameCultureSet) +
           "/" + hex(n.surnameCultureSet) + "/" + hex(n.givenNameCultureSet);
}

// What an operation gives, or the error it raises, as text.
std::string outcome(const std::function<std::string()>& f) {
    try {
        return f();
    } catch (const PxException& e) {
        return std::string("error ") + e.what();
    } catch (const std::exception& e) {
        return std::string("exception ") + e.what();
    }
}

// One line per row in the rows files: line breaks and backslashes escaped.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// ---- the sample service ----

bool inRepositoryRoot() { return chdir(svctables::root().c_str()) == 0; }

// The sample service's defaults file rewrites the process-wide default
// parameters: a table holds when they are the compiled-in ones as the first
// service starts.
bool freshDefaults() { return testsupport::compiledInDefaults(); }

const char* const NotFirst =
    "another service changed the default parameters earlier in this process: run this case alone (as ctest does)";

// The sample configuration as its file gives it, with its datalists
// replaced by `datalists`.
Configuration sampleConfiguration() {
    static const bool moved = inRepositoryRoot();
    EXPECT_TRUE(moved);
    Configuration c;
    Util::parseConfig(c, "data/sample/onomix.cfg");
    return c;
}

// The sample service without its datalist: creation and comparison need
// none. Null when another service came first in this process.
Scoring* sample() {
    static std::unique_ptr<Scoring> s = []() -> std::unique_ptr<Scoring> {
        if (!freshDefaults()) return nullptr;
        Configuration c = sampleConfiguration();
        c.datalists.clear();
        return std::unique_ptr<Scoring>(new Scoring(c));
    }();
    return s.get();
}

// ---- tables in parts ----

typedef std::function<void(size_t block, std::vector<std::string>& rows)> BlockRows;

std::string digestLine(size_t block, const std::vector<std::string>& rows) {
    Digest d;
    for (const std::string& r : rows) d.text(r);
    return std::to_string(block) + " " + namepairs::hex(d.value()) + " " + std::to_string(rows.size());
}

std::map<size_t, std::string> readTable(const std::string& path) {
    std::map<size_t, std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        lines[std::strtoul(line.c_str(), nullptr, 10)] = line;
    }
    return lines;
}

std::string rowsPath(const std::string& dir, const std::string& table, int part) {
    return dir + "/" + table + "." + std::to_string(part) + ".rows";
}

// The first row of the block that differs from the reference rows, or an
// empty text.
std::string firstDifference(const std::string& referenceDir, const std::string& table, int part, size_t block,
                            const std::vector<std::string>& rows) {
    std::ifstream in(rowsPath(referenceDir, table, part));
    const std::string prefix = std::to_string(block) + ".";
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) recorded.push_back(line.substr(line.find('\t') + 1));
    if (recorded.empty()) return "block " + std::to_string(block) + " is not in the reference rows";
    for (size_t i = 0; i < rows.size() || i < recorded.size(); ++i) {
        const std::string now = i < rows.size() ? escaped(rows[i]) : "(none)";
        const std::string then = i < recorded.size() ? recorded[i] : "(none)";
        if (now != then)
            return "block " + std::to_string(block) + " row " + std::to_string(i) + "\n  now:      " + now +
                   "\n  recorded: " + then;
    }
    return "";
}

// Checks (or writes) the blocks [first, last) of a table, every stride-th
// one when checking.
void runBlocks(const std::string& table, const std::string& header, int part, size_t first, size_t last, size_t stride,
               const BlockRows& rowsOf) {
    const bool write = writing();
    const std::string path = tablePath(table);
    std::map<size_t, std::string> recorded = readTable(path);
    const std::string rowsDir = envValue("ONOMIX_TABLE_ROWS"), referenceDir = envValue("ONOMIX_TABLE_REFERENCE");
    std::ofstream rowsOut;
    if (!rowsDir.empty()) rowsOut.open(rowsPath(rowsDir, table, part));

    size_t checked = 0, failures = 0;
    std::vector<std::string> rows;
    for (size_t block = first; block < last; ++block) {
        if (!write && rowsDir.empty() && block % stride != 0) continue;
        rows.clear();
        rowsOf(block, rows);
        const std::string line = digestLine(block, rows);
        if (rowsOut.is_open())
            for (size_t i = 0; i < rows.size(); ++i) rowsOut << block << "." << i << "\t" << escaped(rows[i]) << "\n";
        if (write) {
            recorded[block] = line;
            continue;
        }
        ++checked;
        if (line == recorded[block]) continue;
        ++failures;
        ADD_FAILURE() << table << " block " << block << " gives " << line << ", recorded "
                      << (recorded[block].empty() ? "nothing" : recorded[block]);
        if (failures > 2) continue;
        if (!referenceDir.empty()) {
            std::cerr << firstDifference(referenceDir, table, part, block, rows) << "\n";
            continue;
        }
        for (size_t i = 0; i < rows.size(); ++i) std::cerr << "  " << block << "." << i << " " << rows[i] << "\n";
    }
    if (write) {
        std::ofstream out(path);
        out << header;
        for (const auto& entry : recorded) out << entry.second << "\n";
        std::cout << "wrote blocks " << first << " to " << last << " of " << path << "\n";
        return;
    }
    EXPECT_GT(checked, 0u);
    EXPECT_EQ(failures, 0u) << failures << " of " << checked << " blocks of " << table << " differ";
}

// The part's share [first, last) of `blocks` blocks.
void partRange(size_t blocks, int part, int parts, size_t& first, size_t& last) {
    first = blocks * static_cast<size_t>(part) / static_cast<size_t>(parts);
    last = blocks * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
}

// ---- createName ----

const std::vector<Text>& createTexts() {
    static const std::vector<Text> texts = svctables::createTexts();
    return texts;
}

std::string createRows(Scoring& s, size_t i, const Text& t, std::vector<std::string>& rows) {
    const std::wstring text = toWstring(t.text);
    rows.push_back(t.text + " => " + outcome([&] { return show(s.createName(text)); }));
    std::string sn, gn;
    svctables::splitParts(t, sn, gn);
    const std::wstring wsn = toWstring(sn), wgn = toWstring(gn);
    const Culture snC = t.surnameCulture >= 0 ? t.surnameCulture : svctables::someCulture(i);
    const Culture gnC = t.givenNameCulture >= 0 ? t.givenNameCulture : svctables::someCulture(i + 1);
    std::string form;
    std::function<Name()> make;
    switch (i % 6) {
    case 0:
        form = "person";
        make = [&] { return s.createName(PERSONALSET, text); };
        break;
    case 1:
        form = "organisation";
        make = [&] { return s.createName(ORGANIZATIONSET, text); };
        break;
    case 2:
        form = "both";
        make = [&] { return s.createName(BOTHSET, text); };
        break;
    case 3:
        form = "parts";
        make = [&] { return s.createName(wsn, wgn, -1, -1); };
        break;
    case 4:
        form = "parts with cultures";
        make = [&] { return s.createName(wsn, wgn, snC, gnC); };
        break;
    default:
        form = "parts with titles";
        make = [&] { return s.createName(wsn, wgn, i % 2 ? L"Dr." : L"", i % 3 ? L"jr" : L"", snC, -1); };
    }
    const std::string input = i % 6 < 3 ? t.text : sn + " / " + gn;
    rows.push_back(form + " " + input + " => " + outcome([&] { return show(make()); }));
    return form;
}

class CreateTable : public ::testing::TestWithParam<int> {};

TEST_P(CreateTable, EveryTextGivesTheRecordedName) {
    const std::vector<Text>& texts = createTexts();
    ASSERT_GE(texts.size(), 20000u);
    if (!sample() && !writing()) IN_A_FRESH_PROCESS();
    if (!sample() && writing()) FAIL() << NotFirst;
    if (!sample()) GTEST_SKIP() << NotFirst;
    Scoring& s = *sample();
    const size_t blocks = (texts.size() + CreateBlock - 1) / CreateBlock;
    size_t first, last;
    partRange(blocks, GetParam(), CreateParts, first, last);
    runBlocks("create",
              "# block, digest of its rows, rows: createName of " + std::to_string(texts.size()) + " texts, " +
                  std::to_string(CreateBlock) + " a block, each by text and by one other form\n",
              GetParam(), first, last, BlockStride, [&](size_t block, std::vector<std::string>& rows) {
                  for (size_t i = block * CreateBlock; i < texts.size() && i < (block + 1) * CreateBlock; ++i)
                      createRows(s, i, texts[i], rows);
              });
}

INSTANTIATE_TEST_SUITE_P(ServiceTable, CreateTable, ::testing::Range(0, CreateParts));

// ---- compare ----

const std::vector<svctables::PairCase>& comparePairs() {
    static const std::vector<svctables::PairCase> pairs = svctables::comparePairs(ComparePairs);
    return pairs;
}

// The name a caller who knows the parts and the cultures makes.
Name fromParts(Scoring& s, const Text& t, size_t i) {
    if (t.organisation) return s.createName(ORGANIZATIONSET, toWstring(t.text));
    std::string sn, gn;
    svctables::splitParts(t, sn, gn);
    const Culture snC = t.surnameCulture >= 0 ? t.surnameCulture : svctables::someCulture(i);
    const Culture gnC = t.givenNameCulture >= 0 ? t.givenNameCulture : svctables::someCulture(i + 2);
    return s.createName(toWstring(sn), toWstring(gn), snC, gnC);
}

std::string compared(Scoring& s, const Name& a, const Name& b, size_t i) {
    CompareData d;
    const bool explain = i % 40 == 0;
    switch (i % 10) {
    case 6:
    case 7:
        s.compare(a, b, L"Screening", explain, d);
        break;
    case 8:
        s.compare(a, b, L"Strict", explain, d);
        break;
    case 9: {
        CompParmsOverrides o;
        o.snOverrides[L"FIELD_THRESH"] = L"0.6";
        o.gnOverrides[L"INITIAL_TOKEN_SCORE"] = L"0.8";
        o.onOverrides[L"FIELD_THRESH"] = L"0.75";
        s.compare(a, b, o, explain, d);
        break;
    }
    default:
        s.compare(a, b, L"", explain, d);
    }
    std::string out = std::to_string(d.nameScore) + " " + std::to_string(d.givenNameScore) + " " +
                      std::to_string(d.surnameScore) + (d.sameCategory ? " same" : " differ") + "\n  " + show(d.name1) +
                      "\n  " + show(d.name2);
    if (explain) out += "\n  " + utf8(d.log);
    return out;
}

void compareRows(Scoring& s, size_t i, const svctables::PairCase& p, std::vector<std::string>& rows) {
    rows.push_back("parts " + p.a.text + " / " + p.b.text + " => " +
                   outcome([&] { return compared(s, fromParts(s, p.a, i), fromParts(s, p.b, i + 5), i); }));
    rows.push_back("texts " + p.a.text + " / " + p.b.text + " => " + outcome([&] {
                       return compared(s, s.createName(toWstring(p.a.text)), s.createName(toWstring(p.b.text)), i + 3);
                   }));
}

class CompareTable : public ::testing::TestWithParam<int> {};

TEST_P(CompareTable, EveryPairScoresAsRecorded) {
    const std::vector<svctables::PairCase>& pairs = comparePairs();
    ASSERT_EQ(pairs.size(), ComparePairs);
    if (!sample() && !writing()) IN_A_FRESH_PROCESS();
    if (!sample() && writing()) FAIL() << NotFirst;
    if (!sample()) GTEST_SKIP() << NotFirst;
    Scoring& s = *sample();
    const size_t blocks = pairs.size() / CompareBlock;
    size_t first, last;
    partRange(blocks, GetParam(), CompareParts, first, last);
    runBlocks("compare",
              "# block, digest of its rows, rows: compare of " + std::to_string(pairs.size()) + " pairs, " +
                  std::to_string(CompareBlock) + " a block, by parts with cultures and by whole texts\n",
              GetParam(), first, last, BlockStride, [&](size_t block, std::vector<std::string>& rows) {
                  for (size_t i = block * CompareBlock; i < (block + 1) * CompareBlock; ++i)
                      compareRows(s, i, pairs[i], rows);
              });
}

INSTANTIATE_TEST_SUITE_P(ServiceTable, CompareTable, ::testing::Range(0, CompareParts));

// ---- search ----

// A stored person as a query draws on it.
struct Stored {
    std::string surname, givenName, native;
    Culture surnameCulture = -1, givenNameCulture = -1;
    bool organisation = false;
};

// Whether the sample modules turn the whole text into Latin, as the list
// loader needs (asked of the analysis engines alone, which leave the
// default parameters as they are).
bool readable(const std::string& text) {
    static ISShared shared(sampleConfiguration());
    try {
        std::string first, second;
        bool split;
        shared.transliterateCore(toWstring(text), first, second, split);
        return true;
    } catch (const PxException&) {
        return false;
    }
}

// The list files: generator records in every record form the loader reads,
// organisations, and every 40th a native name from the popular-name lists.
struct Lists {
    scratch::Files files{"service_table_", ".csv"};
    std::vector<std::string> paths;
    std::vector<std::vector<Stored>> stored;  // by file

    // The first `fileCount` files of the 8; the generator draws their records
    // first.
    explicit Lists(int fileCount) {
        const namegen::Corpus corpus = namegen::Corpus::load(svctables::rootFile("data/names"));
        namegen::Options options;
        options.count = ListRecords;
        options.seed = 4104;
        options.orgPercent = 15;
        namegen::Generator generator(corpus, options);
        std::vector<std::pair<std::string, std::string>> natives;  // given name, surname
        {
            const std::string dir = svctables::rootFile("data/names/popular-names-by-country/");
            const std::vector<svctables::Row> forenames = svctables::csvRows(dir + "common-forenames-by-country.csv");
            const std::vector<svctables::Row> surnames = svctables::csvRows(dir + "common-surnames-by-country.csv");
            std::map<std::string, std::vector<const svctables::Row*>> byCountry;
            for (const svctables::Row& r : surnames) byCountry[r.at("Country")].push_back(&r);
            for (size_t i = 0; i < forenames.size(); ++i) {
                const auto s = byCountry.find(forenames[i].at("Country"));
                if (s == byCountry.end()) continue;
                const std::string& given = forenames[i].at("Localized Name");
                const std::string& surname = s->second[(i * 3) % s->second.size()]->at("Localized Name");
                // A record no module reads would stop the start-up.
                if (!readable(given + " " + surname)) continue;
                natives.emplace_back(given, surname);
            }
        }
        std::vector<std::string> r;
        const size_t perFile = ListRecords / ListFiles;
        stored.resize(static_cast<size_t>(fileCount));
        for (int file = 0; file < fileCount; ++file) {
            std::ostringstream out;
            for (size_t k = 0; k < perFile; ++k) {
                const size_t i = static_cast<size_t>(file) * perFile + k;
                generator.next(r);
                const std::string id = std::to_string(i + 1);
                Stored st;
                if (i % 40 == 39) {
                    const auto& n = natives[(i / 40) % natives.size()];
                    st.native = n.first + " " + n.second;
                    if (i % 80 == 39)
                        out << id << ",P," << n.second << "," << n.first << "\n";
                    else
                        out << id << ",," << st.native << "\n";
                } else if (r[1] != "P" || r.size() < 6) {
                    st.organisation = true;
                    st.surname = r[2];
                    out << id << (i % 3 ? ",O,\"" : ",,\"") << r[2] << "\"\n";
                } else {
                    st.surname = r[2];
                    st.givenName = r[3];
                    st.surnameCulture = std::atoi(r[4].c_str());
                    st.givenNameCulture = std::atoi(r[5].c_str());
                    switch (i % 10) {
                    case 5:
                        out << id << ",P," << r[2] << "," << r[3] << "\n";
                        break;
                    case 6:
                        out << id << ",P," << r[3] << " " << r[2] << "\n";
                        break;
                    case 7:
                        out << id << ",," << r[3] << " " << r[2] << "\n";
                        break;
                    case 8:
                        out << id << ",P," << r[2] << "," << r[3] << "," << r[4] << "," << r[5] << ","
                            << svctables::titleCase(r[2]) << "," << svctables::titleCase(r[3]) << ",0\n";
                        break;
                    case 9:
                        out << id << ",P," << svctables::titleCase(r[2]) << "," << svctables::lowerCase(r[3]) << ","
                            << r[4] << "," << r[5] << "\n";
                        break;
                    default:
                        out << id << ",P," << r[2] << "," << r[3] << "," << r[4] << "," << r[5] << "\n";
                    }
                }
                stored[static_cast<size_t>(file)].push_back(st);
            }
            paths.push_back(files.write(out.str()));
        }
    }
};

Lists& lists(int files) {
    static std::unique_ptr<Lists> l;
    if (!l || l->paths.size() < static_cast<size_t>(files)) l.reset(new Lists(files));
    return *l;
}

// The sample service with one datalist "people" over the first `files` list
// files, set up as the sample's own datalist.
std::unique_ptr<Scoring> peopleService(int files) {
    Configuration c = sampleConfiguration();
    Configuration::Datalist d = c.datalists.begin()->second;
    c.datalists.clear();
    d.lists.clear();
    for (int i = 0; i < files; ++i) {
        Configuration::Datalist::List l;
        l.file = toWstring(lists(files).paths[static_cast<size_t>(i)]);
        d.lists.push_back(l);
    }
    c.datalists[L"people"] = d;
    return std::unique_ptr<Scoring>(new Scoring(c));
}

std::string misspelt(std::string s, size_t i) {
    if (s.size() > 3) std::swap(s[1 + i % (s.size() - 2)], s[2 + i % (s.size() - 2)]);
    return s;
}

// A query made of a stored name of the first `files` files, and the search
// it goes into.
std::string searchRow(Scoring& s, size_t q, int files) {
    const std::vector<Stored>& list = lists(files).stored[q % static_cast<size_t>(files)];
    const Stored& st = list[(q * 7919) % list.size()];
    std::string described;
    auto query = [&]() -> Name {
        if (!st.native.empty()) {
            described = "native " + st.native;
            return s.createName(toWstring(st.native));
        }
        if (st.organisation) {
            const std::string text = q % 3 ? st.surname : misspelt(st.surname, q);
            described = "organisation " + text;
            return q % 2 ? s.createName(ORGANIZATIONSET, toWstring(text)) : s.createName(toWstring(text));
        }
        switch (q % 5) {
        case 0:
            described = "parts " + st.surname + " / " + st.givenName;
            return s.createName(toWstring(st.surname), toWstring(st.givenName), st.surnameCulture, st.givenNameCulture);
        case 1:
            described = "misspelt parts " + misspelt(st.surname, q) + " / " + st.givenName;
            return s.createName(toWstring(misspelt(st.surname, q)), toWstring(st.givenName), -1, -1);
        case 2:
            described = "text " + st.givenName + " " + st.surname;
            return s.createName(toWstring(st.givenName + " " + st.surname));
        case 3:
            described = "text " + st.surname + ", " + svctables::titleCase(st.givenName);
            return s.createName(toWstring(st.surname + ", " + svctables::titleCase(st.givenName)));
        default:
            described = "misspelt text " + st.givenName + " " + misspelt(st.surname, q);
            return s.createName(toWstring(st.givenName + " " + misspelt(st.surname, q)));
        }
    };
    const std::string result = outcome([&] {
        const Name name = query();
        SearchResults r;
        const int id = static_cast<int>(q) + 1;
        switch (q % 6) {
        case 0:
            s.search(id, name, {L"people"}, L"", BOTHSET, 0, -1, r);
            break;
        case 1:
            s.search(id, name, {L"people"}, L"Screening", UNKNOWNSET, 0, -1, r);
            break;
        case 2:
            s.search(id, name, {L"people"}, L"Strict", PERSONALSET, 5, -1, r);
            break;
        case 3:
            s.search(id, name, {L"people"}, CompParmsOverrides(), BOTHSET, 20, 75, r);
            break;
        case 4: {
            CompParmsOverrides o;
            o.snOverrides[L"FIELD_THRESH"] = L"0.7";
            o.onOverrides[L"FIELD_THRESH"] = L"0.7";
            s.search(id, name, {L"people"}, o, UNKNOWNSET, 10, 85, r);
            break;
        }
        default:
            s.search(id, name, {L"people"}, L"", ORGANIZATIONSET, 15, 70, r);
        }
        std::string out = std::to_string(r.queryId) + " " + show(r.queryName);
        for (const SearchMatch& m : r.matches)
            out += "\n  " + utf8(m.datalist) + " " + utf8(m.nameId) + " " + std::to_string(m.nameScore) + " " +
                   std::to_string(m.givenNameScore) + " " + std::to_string(m.surnameScore) + " " +
                   std::to_string(m.nameCount) + " " + std::to_string(m.category) + "|" + utf8(m.fullName) + "|" +
                   utf8(m.givenName) + "|" + utf8(m.surname) + "|" + std::to_string(m.surnameCulture) + "/" +
                   std::to_string(m.givenNameCulture) + (m.altParse ? " alt" : "") + (m.isReg ? " reg" : "");
        return out;
    });
    return described + " => " + result;
}

void searchTable(int files) {
    if (!freshDefaults() && !writing()) IN_A_FRESH_PROCESS();
    if (!freshDefaults() && writing()) FAIL() << NotFirst;
    if (!freshDefaults()) GTEST_SKIP() << NotFirst;
    std::unique_ptr<Scoring> s = peopleService(files);
    const size_t queries = QueriesPerFile * static_cast<size_t>(files);
    const std::string table = "search" + std::to_string(files);
    runBlocks(table,
              "# block, digest of its rows, rows: search of " + std::to_string(queries) + " queries over " +
                  std::to_string(ListRecords / ListFiles * static_cast<size_t>(files)) + " names in " +
                  std::to_string(files) + " list files, " + std::to_string(SearchBlock) + " a block\n",
              0, 0, queries / SearchBlock, 1, [&](size_t block, std::vector<std::string>& rows) {
                  for (size_t q = block * SearchBlock; q < (block + 1) * SearchBlock; ++q)
                      rows.push_back(searchRow(*s, q, files));
              });
}

TEST(ServiceTable, SearchOfOneListFileMatchesAsRecorded) { searchTable(1); }

TEST(ServiceTable, SearchOfEightListFilesMatchesAsRecorded) {
    if (Sanitized && !writing()) GTEST_SKIP() << "100,000 names load for minutes under the sanitizers";
    searchTable(ListFiles);
}

}  // namespace
