// The screening check: the entries of real watch lists (tests/data/eval/
// sanctions_pairs.csv, the first and second names of its alias and negative
// rows) loaded into one embedded datalist, and searched as a screening user
// would search them, through the public Scoring class:
//   persons        stored as SURNAME,Given records (split at the list's
//                  comma; a name without one stored whole)
//   organisations  stored whole
// The datalist takes the reference files and parameter defaults of the sample
// configuration's datalist. Every alias is searched from its raw text (found:
// its entry among the matches); every negative's second name is searched
// (false hit: the other entry among the matches). Searches run under the
// default strategy and keep 10 matches.
//
// For each schema and each part (tuning, kept out of tuning: see
// eval::keptOut, and all) it prints the share of
// aliases found and of negatives hit, and under the datalist's defaults the
// goals issues set for the kept-out part, each met or missed; then the mean
// time of a search.
//
//   screening_check [--config FILE] [--pairs FILE] [--matches N] [--misses N]
//                   [--floors]
//
// --threshold N searches with that threshold (0-100) in place of the
// datalist's defaults. --misses N prints the first N aliases not found and N
// false hits of each schema's tuning part, with the best match's score (the
// kept-out part gives its totals only). --floors exits with 1 when a schema's
// kept-out part falls under its floor (see FLOORS). Paths are relative to the
// repository root by default.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "eval_support.h"
#include "service/scoring.h"

using namespace onomix;
using namespace onomix::eval;

namespace {

// Floors of the kept-out part: the least share of aliases found and the
// largest share of negatives hit. Set a little under what the library
// reaches, so that a change that loses ground fails.
struct Floor {
    const char* schema;
    double found;
    double falseHits;
};
const Floor FLOORS[] = {
    {"Person", 0.70, 0.035},
    {"Organization", 0.65, 0.040},
};

// The goals issues set for the kept-out part, under the datalist's defaults:
// the least share of aliases found and the largest share of negatives hit.
// Printed beside the figures, met or missed; --floors holds the floors, not
// the goals.
struct Goal {
    const char* schema;
    double found;
    double falseHits;
};
const Goal GOALS[] = {
    {"Person", 0.92, 0.03},
    {"Organization", 0.75, 0.03},
};

const char* metOrMissed(bool met) { return met ? "met" : "missed"; }

const char* const DATALIST = "screen";

struct Counts {
    int aliases = 0, found = 0, errors = 0;
    int negatives = 0, hits = 0;
    double foundShare() const { return aliases ? double(found) / aliases : 0.0; }
    double hitShare() const { return negatives ? double(hits) / negatives : 0.0; }
};

// One field of a list-file record: quoted when it holds a comma or a quote;
// line breaks (a few list names span lines) become blanks.
std::string csvField(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.find_first_of(",\"") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The list record of an entry.
std::string record(const std::string& id, const std::string& schema, const std::string& name) {
    if (schema != "Person") return id + ",O," + csvField(name);
    const size_t comma = name.find(',');
    if (comma == std::string::npos) return id + ",P," + csvField(name);
    return id + ",P," + csvField(trim(name.substr(0, comma))) + "," + csvField(trim(name.substr(comma + 1)));
}

// The configuration: the base one without its datalists, and one datalist
// over the list file with the settings of the base's first datalist (its
// reference files and defaults), its list files left out.
std::string configuration(const std::string& base, const std::string& listPath) {
    std::ifstream in(base);
    if (!in) throw std::runtime_error("cannot read " + base);
    std::ostringstream head, datalist;
    std::string line;
    int section = 0;  // 0 before any datalist, 1 in the first, 2 after it
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (!t.empty() && t[0] == '[') {
            if (t.rfind("[Datalist:", 0) == 0)
                section = section == 0 ? 1 : 2;
            else if (section == 1)
                section = 2;
            if (section != 0) continue;
        }
        if (section == 0)
            head << line << '\n';
        else if (section == 1 && t.rfind("List=", 0) != 0 && !t.empty() && t[0] != '#')
            datalist << t << '\n';
    }
    return head.str() + "\n[Datalist:" + DATALIST + "]\nList=" + listPath + "\n" + datalist.str();
}

struct Query {
    std::string schema, kind, text, expected, id1;
    bool keptOut;
};

void printCounts(const char* part, const Counts& c) {
    std::printf("  %-9s %5d aliases: found %5.1f%% (errors %d); %5d negatives: false hits %4.1f%%\n", part, c.aliases,
                100.0 * c.foundShare(), c.errors, c.negatives, 100.0 * c.hitShare());
}

int usage() {
    std::fprintf(stderr, "usage: screening_check [--config FILE] [--pairs FILE] [--matches N] [--threshold N] "
                         "[--misses N] [--floors]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = "data/sample/onomix.cfg";
    std::string path = "tests/data/eval/sanctions_pairs.csv";
    int maxMatches = 10, misses = 0, threshold = -1;
    bool floors = false;
    const bool read = Flags()
                          .text("--config", config)
                          .text("--pairs", path)
                          .number("--matches", maxMatches)
                          .number("--threshold", threshold)
                          .number("--misses", misses)
                          .toggle("--floors", floors)
                          .parse(argc, argv);
    if (!read) return usage();

    char dir[] = "/tmp/screening_check.XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("screening_check: mkdtemp");
        return 2;
    }
    const std::string listPath = std::string(dir) + "/list.csv";
    const std::string configPath = std::string(dir) + "/screening.cfg";
    bool allMet = true;
    int status = 0;
    try {
        const std::vector<Row> table = readTable(path);
        std::map<std::string, std::pair<std::string, std::string>> entries;  // id: schema, name
        std::vector<Query> queries;
        for (const Row& r : table) {
            const std::string& kind = r.at("kind");
            if (kind != "alias" && kind != "negative") continue;
            entries.emplace(r.at("id1"), std::make_pair(r.at("schema"), r.at("name1")));
            if (kind == "negative") entries.emplace(r.at("id2"), std::make_pair(r.at("schema"), r.at("name2")));
            queries.push_back({r.at("schema"), kind, r.at("name2"), r.at("id1"), r.at("id1"), keptOut(r.at("id1"))});
        }
        {
            std::ofstream list(listPath);
            for (const auto& e : entries) list << record(e.first, e.second.first, e.second.second) << '\n';
            std::ofstream cfg(configPath);
            cfg << configuration(config, listPath);
            if (!list || !cfg) throw std::runtime_error(std::string("cannot write into ") + dir);
        }
        std::printf("%zu entries, %zu searches\n", entries.size(), queries.size());

        Scoring scoring{wide(configPath)};
        const std::vector<std::wstring> datalists{wide(DATALIST)};
        std::map<std::string, Counts> tuning, out, all;
        std::map<std::string, int> shownMisses, shownHits;
        double searchMs = 0;
        int searches = 0;
        for (const Query& q : queries) {
            const bool alias = q.kind == "alias";
            bool listed = false, failed = false;
            int best = -1;
            try {
                const Name name = createBySchema(scoring, q.schema, q.text);
                SearchResults found;
                const auto t0 = std::chrono::steady_clock::now();
                scoring.search(-1, name, datalists, L"", UNKNOWNSET, maxMatches, threshold, found);
                searchMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                ++searches;
                if (!found.matches.empty()) best = found.matches[0].nameScore;
                for (const SearchMatch& m : found.matches)
                    if (narrow(m.nameId) == q.expected) listed = true;
            } catch (const std::exception&) {
                failed = true;
            }
            for (Counts* c : {&(q.keptOut ? out : tuning)[q.schema], &all[q.schema]}) {
                if (alias) {
                    ++c->aliases;
                    if (listed) ++c->found;
                    if (failed) ++c->errors;
                } else {
                    ++c->negatives;
                    if (listed) ++c->hits;
                }
            }
            if (q.keptOut) continue;
            if (alias && !listed && shownMisses[q.schema]++ < misses)
                std::printf("    missed %-12s %s  |  %s  (best match %d)\n", q.id1.c_str(), q.text.c_str(),
                            entries[q.expected].second.c_str(), best);
            if (!alias && listed && shownHits[q.schema]++ < misses)
                std::printf("    false  %-12s %s  |  %s  (best match %d)\n", q.id1.c_str(), q.text.c_str(),
                            entries[q.expected].second.c_str(), best);
        }
        for (const auto& s : all) {
            const std::string& schema = s.first;
            std::printf("%s\n", schema.c_str());
            printCounts("tuning", tuning[schema]);
            printCounts("kept out", out[schema]);
            printCounts("all", s.second);
            for (const Goal& g : GOALS) {
                if (schema != g.schema || threshold != -1) continue;
                const Counts& got = out[schema];
                std::printf("  goal (kept out): found %.1f%% or more: %s (%.1f%%); false hits %.1f%% or fewer: %s "
                            "(%.1f%%)\n",
                            100.0 * g.found, metOrMissed(got.foundShare() >= g.found), 100.0 * got.foundShare(),
                            100.0 * g.falseHits, metOrMissed(got.hitShare() <= g.falseHits), 100.0 * got.hitShare());
            }
            for (const Floor& f : FLOORS) {
                if (schema != f.schema) continue;
                const Counts& got = out[schema];
                const bool met = got.foundShare() >= f.found && got.hitShare() <= f.falseHits;
                std::printf("  floor (kept out): found %.1f%% or more, false hits %.1f%% or fewer: %s\n",
                            100.0 * f.found, 100.0 * f.falseHits, met ? "met" : "MISSED");
                if (!met) allMet = false;
            }
        }
        std::printf("search time: %.3f ms a search (%d searches)\n", searches ? searchMs / searches : 0.0, searches);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "screening_check: %s\n", e.what());
        status = 2;
    }
    std::remove(listPath.c_str());
    std::remove(configPath.c_str());
    rmdir(dir);
    if (status) return status;
    return floors && !allMet ? 1 : 0;
}
