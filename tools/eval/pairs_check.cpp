// The pair check: labelled pairs of real names (tests/data/eval/
// sanctions_pairs.csv: names of two public sanctions lists) scored through
// the public Scoring class as a caller would (createName of each raw text as
// its schema says, then compare under the default strategy), per slice:
//   persons        Person pairs of kind alias (true) and negative (false)
//   organisations  Organization pairs of kind alias and negative
//   script         a listed person's name in its original script against the
//                  Latin name the list gives (script, true) or another listed
//                  person's Latin name (scriptneg, false)
// For each slice and each part (tuning, kept out of tuning: see
// eval::keptOut, and all) it prints precision,
// recall (the share of true pairs at or above the threshold) and F1 at the
// threshold, the share of negatives at or above it and the best F1 over all
// thresholds; at 70, the goals issues set for the kept-out part, each met or
// missed.
//
//   pairs_check [--config FILE] [--pairs FILE] [--threshold N] [--only SLICE]
//               [--misses N] [--rows N] [--table N] [--floors]
//
// Misses, rows and tables come from the tuning part only: the kept-out part
// gives its totals. --misses N prints the N lowest-scoring true pairs and the
// N highest false ones of each slice; --rows N prints the first N rows of each
// slice with the names as created (a name in another script as the module
// writes it) and the score. --table N prints, for the script slice, the first
// N true pairs as a
// table: the score, what the transliteration module writes of the name in
// its script, the list's own Latin name, and the name in its script. --floors
// exits with 1 when a slice's kept-out part falls under its floor (see
// FLOORS). Paths are relative to the repository root by default.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "eval_support.h"
#include "runtime/ustring.h"
#include "service/scoring.h"

using namespace onomix;
using namespace onomix::eval;

namespace {

struct Slice {
    const char* name;
    const char* schema;  // null: any
    const char* trueKind;
    const char* falseKind;
    bool otherScript;  // the first name of a true pair is in another script
};

const Slice SLICES[] = {
    {"persons", "Person", "alias", "negative", false},
    {"organisations", "Organization", "alias", "negative", false},
    {"script", nullptr, "script", "scriptneg", true},
};

// Floors of the kept-out part at the default threshold: F1, the share of
// true pairs at or above it and the largest share of negatives at or above
// it. Set a little under what the library reaches, so that a change that
// loses ground fails.
struct Floor {
    const char* slice;
    double f1;
    double trueHits;
    double falseHits;
};
const Floor FLOORS[] = {
    {"persons", 0.80, 0.70, 0.035},
    {"organisations", 0.80, 0.70, 0.050},
    {"script", 0.90, 0.85, 0.06},
};

// The goals issues set for the kept-out part at 70: F1, the best F1 over
// all thresholds (none: negative) and the largest share of negatives at or
// above 70. Printed beside the figures, met or missed; --floors holds the
// floors, not the goals.
struct Goal {
    const char* slice;
    double f1;
    double bestF1;
    double falseHits;
};
const Goal GOALS[] = {
    {"persons", 0.90, -1, 0.03},
    {"organisations", 0.88, -1, 0.03},
    {"script", 0.93, 0.96, 0.02},
};
const double GOAL_THRESHOLD = 70;

const char* metOrMissed(bool met) { return met ? "met" : "missed"; }

struct Pair {
    Row row;
    Scored scored;
    std::string created1, created2;  // the names as created, full name
    std::string error;
};

void printFigures(const char* part, const std::vector<Scored>& s, double threshold) {
    const Figures f = figuresAt(s, threshold);
    const auto best = bestF1(s);
    std::printf("  %-9s %5d pairs (%4d true): P %.3f R %.3f F1 %.3f at %g, true pairs at or above %5.1f%% (%d), "
                "negatives at or above %5.1f%%, errors %d; best F1 %.3f at %d\n",
                part, f.positives + f.negatives, f.positives, f.precision(), f.recall(), f.f1(), threshold,
                100.0 * f.recall(), f.truePositives, 100.0 * f.falseHitShare(), f.errors, best.second, best.first);
}

int usage() {
    std::fprintf(stderr, "usage: pairs_check [--config FILE] [--pairs FILE] [--threshold N] "
                         "[--only persons|organisations|script] [--misses N] [--rows N] [--table N] [--floors]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = "data/sample/onomix.cfg";
    std::string path = "tests/data/eval/sanctions_pairs.csv";
    std::string only;
    double threshold = 70;
    int misses = 0, rows = 0, tableRows = 0;
    bool floors = false;
    const bool read = Flags()
                          .text("--config", config)
                          .text("--pairs", path)
                          .number("--threshold", threshold)
                          .text("--only", only)
                          .number("--misses", misses)
                          .number("--rows", rows)
                          .number("--table", tableRows)
                          .toggle("--floors", floors)
                          .parse(argc, argv);
    if (!read) return usage();
    bool allMet = true;
    try {
        Scoring scoring{wide(config)};
        const std::vector<Row> table = readTable(path);
        for (const Slice& slice : SLICES) {
            if (!only.empty() && only != slice.name) continue;
            std::vector<Pair> pairs;
            for (const Row& r : table) {
                const std::string& kind = r.at("kind");
                if (kind != slice.trueKind && kind != slice.falseKind) continue;
                if (slice.schema && r.at("schema") != slice.schema) continue;
                Pair p;
                p.row = r;
                p.scored = {-1, kind == slice.trueKind};
                try {
                    const Name a = createBySchema(scoring, r.at("schema"), r.at("name1"));
                    const Name b = createBySchema(scoring, r.at("schema"), r.at("name2"));
                    CompareData d;
                    scoring.compare(a, b, L"", false, d);
                    p.scored.score = d.nameScore;
                    p.created1 = narrow(d.name1.fullName);
                    p.created2 = narrow(d.name2.fullName);
                } catch (const std::exception& e) {
                    p.error = e.what();
                }
                pairs.push_back(p);
            }
            std::vector<Scored> all, tuning, out;
            std::vector<const Pair*> shownPairs;  // the tuning part, whose rows may be printed
            for (const Pair& p : pairs) {
                all.push_back(p.scored);
                const bool kept = keptOut(p.row.at("id1"));
                (kept ? out : tuning).push_back(p.scored);
                if (!kept) shownPairs.push_back(&p);
            }
            std::printf("%s\n", slice.name);
            printFigures("tuning", tuning, threshold);
            printFigures("kept out", out, threshold);
            printFigures("all", all, threshold);
            for (const Goal& g : GOALS) {
                if (std::strcmp(g.slice, slice.name) != 0 || threshold != GOAL_THRESHOLD) continue;
                const Figures got = figuresAt(out, threshold);
                std::printf("  goal (kept out): F1 %.3f or more: %s (%.3f)", g.f1, metOrMissed(got.f1() >= g.f1),
                            got.f1());
                if (g.bestF1 >= 0) {
                    const double best = bestF1(out).second;
                    std::printf("; best F1 %.3f or more: %s (%.3f)", g.bestF1, metOrMissed(best >= g.bestF1), best);
                }
                std::printf("; negatives at or above %g: %.1f%% or fewer: %s (%.1f%%)\n", threshold,
                            100.0 * g.falseHits, metOrMissed(got.falseHitShare() <= g.falseHits),
                            100.0 * got.falseHitShare());
            }
            for (const Floor& f : FLOORS) {
                if (std::strcmp(f.slice, slice.name) != 0) continue;
                const Figures got = figuresAt(out, threshold);
                const bool met = got.f1() >= f.f1 && got.recall() >= f.trueHits && got.falseHitShare() <= f.falseHits;
                std::printf("  floor (kept out): F1 %.3f or more, true pairs at or above %.1f%% or more, negatives at "
                            "or above %.1f%% or fewer: %s\n",
                            f.f1, 100.0 * f.trueHits, 100.0 * f.falseHits, met ? "met" : "MISSED");
                if (!met) allMet = false;
            }
            for (int i = 0; i < rows && i < static_cast<int>(shownPairs.size()); ++i) {
                const Pair& p = *shownPairs[i];
                std::printf("    %-5s %3.0f  %s  ->  %s  |  %s%s%s\n", p.scored.match ? "true" : "false",
                            p.scored.score, p.row.at("name1").c_str(), p.created1.c_str(), p.row.at("name2").c_str(),
                            p.error.empty() ? "" : "  ", p.error.c_str());
            }
            if (slice.otherScript && tableRows > 0) {
                std::printf("  the first %d true pairs of the tuning part: score, the module's spelling, the list's "
                            "Latin name, the name "
                            "in its script\n",
                            tableRows);
                int shown = 0;
                for (const Pair* pp : shownPairs) {
                    const Pair& p = *pp;
                    if (!p.scored.match) continue;
                    if (shown++ == tableRows) break;
                    std::printf("    %3.0f  %-48s %-48s %s%s%s\n", p.scored.score, p.created1.c_str(),
                                p.row.at("name2").c_str(), p.row.at("name1").c_str(), p.error.empty() ? "" : "  ",
                                p.error.c_str());
                }
            }
            if (misses > 0) {
                std::vector<const Pair*> order = shownPairs;
                std::stable_sort(order.begin(), order.end(),
                                 [](const Pair* a, const Pair* b) { return a->scored.score < b->scored.score; });
                int shown = 0;
                for (const Pair* p : order) {
                    if (!p->scored.match || p->scored.score >= threshold) continue;
                    if (shown++ == misses) break;
                    std::printf("    missed %3.0f  %s  |  %s  (%s  |  %s)%s%s\n", p->scored.score,
                                p->row.at("name1").c_str(), p->row.at("name2").c_str(), p->created1.c_str(),
                                p->created2.c_str(), p->error.empty() ? "" : "  ", p->error.c_str());
                }
                shown = 0;
                for (auto it = order.rbegin(); it != order.rend(); ++it) {
                    const Pair* p = *it;
                    if (p->scored.match || p->scored.score < threshold) continue;
                    if (shown++ == misses) break;
                    std::printf("    false  %3.0f  %s  |  %s  (%s  |  %s)\n", p->scored.score,
                                p->row.at("name1").c_str(), p->row.at("name2").c_str(), p->created1.c_str(),
                                p->created2.c_str());
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pairs_check: %s\n", e.what());
        return 2;
    }
    return floors && !allMet ? 1 : 0;
}
