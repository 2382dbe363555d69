// What a service answers depends on its own configuration only: not on a
// service built and destroyed before it in the process, nor on one running
// beside it. Each row of the table builds a first service (destroyed, or
// kept alive), then a second one, and holds the answers of the second (and
// of a first kept alive) to what each configuration answers in a process
// where nothing else was built: forked from the test's process before the
// test builds anything there (ctest runs every row in a process of its own).
//
// The answers: comparisons of a few persons and an organisation, the name a
// Cyrillic text becomes (or its refusal), and a search of an embedded
// datalist with the datalist's own defaults when one is configured.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/zylculture.h"
#include "service/CompParmsEx.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/child_process.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"
#include "transliteration/NameTransliterator.h"

using namespace onomix;

namespace {

std::string utf8(const std::wstring& w) { return std::string(ustring(w)); }

// Sections for every standard culture, each with the same lines.
std::string everyCulture(const char* suffix, const std::string& lines) {
    std::string out;
    for (Culture c = 0; c <= 20; ++c) out += "[" + compparms::sectionName(c, suffix) + "]\n" + lines;
    return out;
}

// The fixture files of the rows, written once before anything forks.
struct Files {
    scratch::Files files{"isolation_", ".txt"};
    // Jaro-Winkler everywhere, given names light: other scores for every
    // pair of persons.
    std::string jaroWinkler =
        files.write(everyCulture("Sn", "SCORE_TYPE=JW\nLEFT_BIAS=yes\nMISSING_STEM_FACTOR=0.6\n") +
                    everyCulture("Gn", "SCORE_TYPE=JW\nFIELD_WEIGHT=0.3\n") +
                    "[parmsGenericOn]\nCOMPRESSED_SCORE_MAX=0.5\nSCORE_TYPE=JW\n");
    // The organisation section alone, with other values: the person
    // sections of the file above are absent here.
    std::string organisationsOnly = files.write("[parmsGenericOn]\nMISSING_STEM_FACTOR=0.5\n");
    // A datalist's own records: low thresholds, so that more comes back.
    std::string datalistLow = files.write(everyCulture("Sn", "nameThreshold=0.3\nFIELD_THRESH=0.1\n") +
                                          everyCulture("Gn", "nameThreshold=0.3\nFIELD_THRESH=0.1\n"));
    std::string list = files.write("1,P,SMITH,JOHN,1,1\n2,P,SMYTHE,JON,1,1\n3,P,SMITS,JOHAN,8,8\n"
                                   "4,P,PETROV,IVAN,6,6\n5,O,ACME TRADING LTD\n6,P,SCHMIDT,JOHANN,8,8\n");
};

const Files& files() {
    static const Files f;
    return f;
}

// ---- configurations ----

Configuration base() {
    Configuration c;
    c.maxThreads = 0;
    c.sievraRules = svcfix::sampleRules();
    return c;
}

Configuration cyrillic(Configuration c) {
    c.transliterationModules.push_back(svcfix::wdata("cyrillic.rules"));
    return c;
}

Configuration defaults(Configuration c, const std::string& path) {
    c.compParmsDefaults = toWstring(path);
    return c;
}

// An embedded datalist "people" of the list file, with its own defaults
// file when one is given.
Configuration datalist(Configuration c, const std::string& ownDefaults) {
    Configuration::Datalist d;
    d.type = 0;
    Configuration::Datalist::List l;
    l.file = toWstring(files().list);
    d.lists.push_back(l);
    d.compParmsDefaults = toWstring(ownDefaults);
    c.datalists[L"people"] = d;
    return c;
}

// ---- answers ----

std::string scores(Scoring& s, const wchar_t* a, const wchar_t* b) {
    try {
        CompareData d;
        s.compare(s.createName(a), s.createName(b), L"", false, d);
        return std::to_string(d.nameScore) + "/" + std::to_string(d.givenNameScore) + "/" +
               std::to_string(d.surnameScore);
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::vector<std::string> answers(Scoring& s) {
    std::vector<std::string> out;
    static const wchar_t* const pairs[][2] = {
        {L"SMITH, JON", L"Ivan Petrov"},
        {L"Dzan Ademovic", L"Aleksandar Angelov"},
        {L"John Smith", L"Jon Smythe"},
        {L"Johann Schmidt", L"Johan Smits"},
        {L"Acme Trading Ltd", L"ACME TRADERS LIMITED"},
    };
    for (const auto& p : pairs) out.push_back(utf8(p[0]) + " | " + utf8(p[1]) + ": " + scores(s, p[0], p[1]));
    try {
        const Name n = s.createName(L"\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432");
        out.push_back("Cyrillic: " + utf8(n.givenName) + " " + utf8(n.surname));
    } catch (const std::exception& e) {
        out.push_back(std::string("Cyrillic: ") + e.what());
    }
    std::vector<std::wstring> names;
    s.datalistNames(names);
    for (const std::wstring& d : names) {
        for (const wchar_t* query : {L"Jon Smith", L"Johan Schmitt"}) {
            std::string row = utf8(d) + " " + utf8(query) + ":";
            try {
                SearchResults found;
                s.search(-1, s.createName(PERSONALSET, query), {d}, CompParmsOverrides(), UNKNOWNSET, 20, -1, found);
                for (const SearchMatch& m : found.matches)
                    row += " " + utf8(m.nameId) + "=" + std::to_string(m.nameScore) + "/" +
                           std::to_string(m.givenNameScore) + "/" + std::to_string(m.surnameScore);
            } catch (const std::exception& e) {
                row += std::string(" ") + e.what();
            }
            out.push_back(row);
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// The answers of a service of that configuration in a fresh process.
std::string freshAnswers(const Configuration& c) {
    const testsupport::ChildRun run =
        testsupport::runInChild([&c](int fd) { testsupport::writeAll(fd, joined(answers(*new Scoring(c)))); });
    EXPECT_TRUE(run.exitedWith(0)) << run.describe() << "\n" << run.output;
    return run.output;
}

// ---- the table ----

struct Row {
    const char* name;
    std::function<Configuration()> first;
    std::function<Configuration()> second;
    bool firstStaysAlive;
};

const Row rows[] = {
    {"DefaultsFileThenNone", [] { return defaults(base(), files().jaroWinkler); }, [] { return base(); }, false},
    {"NoneThenDefaultsFile", [] { return base(); }, [] { return defaults(base(), files().jaroWinkler); }, false},
    {"SectionsOfTheFirstFileAbsentFromTheSecond", [] { return defaults(base(), files().jaroWinkler); },
     [] { return defaults(base(), files().organisationsOnly); }, false},
    {"ModuleOfTheFirstAbsentFromTheSecond", [] { return cyrillic(base()); }, [] { return base(); }, false},
    {"ModuleOfTheSecondAbsentFromTheFirst", [] { return base(); }, [] { return cyrillic(base()); }, false},
    {"TwoAliveAtOnce", [] { return cyrillic(defaults(base(), files().jaroWinkler)); }, [] { return base(); }, true},
    {"TwoAliveAtOnceTheOtherWayRound", [] { return base(); },
     [] { return cyrillic(defaults(base(), files().jaroWinkler)); }, true},
    {"DatalistsOfTheirOwnDefaults", [] { return datalist(defaults(base(), files().jaroWinkler), files().datalistLow); },
     [] { return datalist(base(), ""); }, false},
    {"DatalistsBesideEachOther", [] { return datalist(base(), files().datalistLow); },
     [] { return datalist(defaults(base(), files().jaroWinkler), ""); }, true},
};

// The row's name, as test listings show the parameter.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class LeftBehind : public ::testing::TestWithParam<Row> {};

TEST_P(LeftBehind, EveryAnswerIsTheFreshProcessAnswer) {
    IN_A_FRESH_PROCESS();
    const Row& row = GetParam();
    // The fresh answers come from children of this process, which must not
    // have built a service yet.
    ASSERT_EQ(xlit::autoDetect, nullptr) << "run each row in a process of its own (ctest does)";
    const Configuration first = row.first(), second = row.second();
    files();
    const std::string freshFirst = freshAnswers(first);
    const std::string freshSecond = freshAnswers(second);
    // The two configurations answer differently, or the row could not
    // show what one leaves to the other.
    ASSERT_NE(freshFirst, freshSecond);

    std::unique_ptr<Scoring> one(new Scoring(first));
    EXPECT_EQ(joined(answers(*one)), freshFirst) << "the first service";
    if (!row.firstStaysAlive) one.reset();
    Scoring two(second);
    EXPECT_EQ(joined(answers(two)), freshSecond) << "the second service";
    if (one) {
        EXPECT_EQ(joined(answers(*one)), freshFirst) << "the first service beside the second";
    }
}

INSTANTIATE_TEST_SUITE_P(ServiceIsolation, LeftBehind, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
