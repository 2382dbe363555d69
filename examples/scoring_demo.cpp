// The main job through the public Scoring class: a service built from the
// sample configuration (data/sample/onomix.cfg) turns raw texts into names
// (category, fields, cultures) and compares pairs of them into 0-100 scores.
//
//   scoring_demo                       built-in names and pairs
//   scoring_demo TEXT1 TEXT2 ...       the pairs given: TEXT1 against TEXT2, ...
//   scoring_demo --explain ...         also the explanation of each score (JSON)
//   scoring_demo --strategy NAME ...   compare under a configured strategy
//                                      (Screening and Strict in the sample)
//   scoring_demo --config FILE ...     another configuration file
//   scoring_demo search TEXT ...       searches every configured datalist for
//                                      each text (the sample: 2,000 generated
//                                      names and a short watch list)
//
// The name filter decides whether a text is a person or an organisation;
// "person:" or "org:" in front of a text decides instead. A name, pair or
// search that fails prints its error and the others go on; the exit code is
// then 1. The sample configuration names its files relative to the
// repository root: run the program from there (scripts/example does).

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

const char* const DEFAULT_CONFIG = "data/sample/onomix.cfg";

// Titled persons, organisations, Cyrillic and Chinese script.
const char* const builtInNames[] = {
    "Dr. John Smith", "Mr James Wilson Jr.", "ACME TRADING GMBH", "Globex Holdings PLC", "Иван Петров", "张伟",
};

const char* const builtInPairs[][2] = {
    {"Dr. John Smith", "SMITH, JON"},
    {"Michael Johnson", "Mike Johnson"},
    {"John Smith", "Peter Smith"},
    {"ACME TRADING GMBH", "ACME TRADING"},
    {"Acme Trading Ltd", "ACME TRADING LIMITED"},
    {"Иван Петров", "Ivan Petrov"},
    {"person:Владимир Путин", "person:Vladimir Putin"},
    {"person:Владимир Путин", "person:Борис Ельцин"},
    {"张伟", "张伟"},
    {"John Smith", "ACME TRADING"},
};

std::string utf8(const std::wstring& text) { return ustring(text); }

const char* categoryText(NameCategorySet category) {
    switch (category) {
    case PERSONALSET:
        return "person";
    case ORGANIZATIONSET:
        return "organisation";
    case BOTHSET:
        return "person or organisation (the filter cannot tell)";
    default:
        return "unknown";
    }
}

// A text as the caller wrote it, with the optional category prefix.
Name createName(Scoring& scoring, const std::string& text) {
    if (text.compare(0, 7, "person:") == 0) return scoring.createName(PERSONALSET, toWstring(text.substr(7)));
    if (text.compare(0, 4, "org:") == 0) return scoring.createName(ORGANIZATIONSET, toWstring(text.substr(4)));
    return scoring.createName(toWstring(text));
}

std::string culture(Scoring& scoring, Culture c) {
    if (c < 0) return "not decided";
    return utf8(scoring.getCultureNameText(c)) + " (" + std::to_string(c) + ")";
}

void field(const char* label, const std::wstring& value) {
    std::printf("    %-12s %s\n", label, value.empty() ? "-" : utf8(value).c_str());
}

void showName(Scoring& scoring, const std::string& text, const std::wstring& strategy) {
    const Name name = createName(scoring, text);
    std::printf("  %s\n", text.c_str());
    std::printf("    %-12s %s (%d)%s\n", "category", categoryText(name.category), name.category,
                name.scriptType == CHINESESCRIPT ? ", Chinese script" : "");
    if (name.category == ORGANIZATIONSET) {
        field("name", name.fullName);
    } else {
        field("title", name.givenNameTaq);
        field("given name", name.givenName);
        field("surname", name.surname);
        field("qualifier", name.surnameTaq);
    }
    // A comparison validates its names: the copy it returns carries the
    // cultures the service decided.
    CompareData self;
    scoring.compare(name, name, strategy, false, self);
    const Name& v = self.name1;
    if (v.category & PERSONALSET)
        std::printf("    %-12s surname %s, given name %s, whole name %s\n", "cultures",
                    culture(scoring, v.surnameCulture).c_str(), culture(scoring, v.givenNameCulture).c_str(),
                    culture(scoring, v.nameCulture).c_str());
    std::printf("    %-12s %d\n", "with itself", self.nameScore);
}

void comparePair(Scoring& scoring, const std::string& a, const std::string& b, const std::wstring& strategy,
                 bool explain) {
    const Name n1 = createName(scoring, a), n2 = createName(scoring, b);
    CompareData d;
    scoring.compare(n1, n2, strategy, explain, d);
    std::printf("  %s  |  %s\n", a.c_str(), b.c_str());
    const bool persons = (d.name1.category & PERSONALSET) && (d.name2.category & PERSONALSET);
    if (persons)
        std::printf("    whole name %3d   given name %3d   surname %3d\n", d.nameScore, d.givenNameScore,
                    d.surnameScore);
    else
        std::printf("    whole name %3d   (%s)\n", d.nameScore,
                    d.name1.category == d.name2.category ? "organisations" : "person against organisation");
    if (explain) std::printf("%s\n", utf8(d.log).c_str());
}

// The matches of one text in every configured datalist, best first: the
// strategy's threshold and count (the default strategy: whatever each list's
// own thresholds let through, at most 10).
void searchText(Scoring& scoring, const std::string& text, const std::wstring& strategy) {
    std::vector<std::wstring> datalists;
    scoring.datalistNames(datalists);
    const Name query = createName(scoring, text);
    SearchResults results;
    scoring.search(-1, query, datalists, strategy, UNKNOWNSET, strategy.empty() ? 10 : 0, -1, results);
    std::printf("  %s  (query %d: %s)\n", text.c_str(), results.queryId, utf8(results.queryName.fullName).c_str());
    if (results.matches.empty()) std::printf("    no match\n");
    for (const SearchMatch& m : results.matches) {
        std::printf("    %-8s %-6s whole name %3d", utf8(m.datalist).c_str(), utf8(m.nameId).c_str(), m.nameScore);
        if (m.category == ORGANIZATIONSET)
            std::printf("   (organisation)             ");
        else
            std::printf("   given name %3d   surname %3d", m.givenNameScore, m.surnameScore);
        std::printf("   %s%s\n", utf8(m.fullName).c_str(), m.altParse ? "  (another reading)" : "");
    }
}

// Runs one step; a failure is printed with what failed, and counted.
void attempt(const std::string& what, int& failures, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "scoring_demo: %s: %s\n", what.c_str(), e.what());
        ++failures;
    }
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The first file that the configuration file names (or the configuration
// file itself) that cannot be found from the working directory; empty when
// every one is there. A value names files when it holds a slash; lists of
// them are joined by ":", ";" or ",".
std::string missingFile(const std::string& config) {
    std::ifstream in(config);
    if (!in) return config;
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[' || eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        if (!value.empty() && value.back() == '\r') value.pop_back();
        size_t at = 0;
        while (at <= value.size()) {
            size_t end = value.find_first_of(":;,", at);
            if (end == std::string::npos) end = value.size();
            const std::string piece = value.substr(at, end - at);
            if (piece.find('/') != std::string::npos && !exists(piece)) return piece;
            at = end + 1;
        }
    }
    return "";
}

int usage() {
    std::fprintf(stderr, "usage: scoring_demo [--config FILE] [--strategy NAME] [--explain] [TEXT1 TEXT2 ...]\n"
                         "       scoring_demo [--config FILE] [--strategy NAME] search TEXT ...\n"
                         "  texts come in pairs; \"person:TEXT\" or \"org:TEXT\" sets the category\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = DEFAULT_CONFIG;
    std::wstring strategy;
    bool explain = false;
    std::vector<std::string> texts;
    bool search = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "search") == 0 && texts.empty() && !search) {
            search = true;
        } else if (std::strcmp(argv[i], "--explain") == 0) {
            explain = true;
        } else if (std::strcmp(argv[i], "--strategy") == 0 && i + 1 < argc) {
            strategy = toWstring(argv[++i]);
        } else if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
            config = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return usage();
        } else {
            texts.push_back(argv[i]);
        }
    }
    if (search ? texts.empty() : texts.size() % 2 != 0) return usage();

    int failures = 0;
    std::unique_ptr<Scoring> scoring;
    try {
        scoring.reset(new Scoring(toWstring(config)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scoring_demo: %s\n", e.what());
        // Relative paths start where the program runs.
        const std::string missing = missingFile(config);
        if (!missing.empty())
            std::fprintf(stderr,
                         "(%s is not found from here: relative paths start in the working directory, and the "
                         "sample configuration's at the repository root: run from there)\n",
                         missing.c_str());
        return 1;
    }
    std::printf("onomix %s, configuration %s, strategy %s\n", utf8(scoring->getVersion()).c_str(), config.c_str(),
                strategy.empty() ? "default" : utf8(strategy).c_str());
    if (search) {
        std::printf("\nSearch (scores 0-100)\n");
        for (const std::string& text : texts)
            attempt("search " + text, failures, [&] { searchText(*scoring, text, strategy); });
        return failures ? 1 : 0;
    }
    if (texts.empty()) {
        std::printf("\nNames\n");
        for (const char* text : builtInNames) attempt(text, failures, [&] { showName(*scoring, text, strategy); });
        for (const auto& pair : builtInPairs) texts.insert(texts.end(), {pair[0], pair[1]});
    }
    std::printf("\nPairs (scores 0-100)\n");
    for (size_t i = 0; i + 1 < texts.size(); i += 2)
        attempt(texts[i] + "  |  " + texts[i + 1], failures,
                [&] { comparePair(*scoring, texts[i], texts[i + 1], strategy, explain); });
    return failures ? 1 : 0;
}
