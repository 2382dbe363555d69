// The unrelated-pairs check: names of two different entries of real watch
// lists (tests/data/eval/sanctions_pairs.csv) that share no word, scored
// through the public Scoring class as a caller would (createName of each raw
// text as its schema says, then compare under the default strategy). Such
// pairs name two different persons or bodies whatever their letters, so
// every one scored high is a false match a screening user would have to
// clear by hand.
//
// Each entry gives one name: the first name a row of kind alias, other or
// negative gives it (its primary name). Entries are put in an order fixed by
// a hash of their ids, and each is paired with the next entries of its
// schema in that order that share no word with it (words: runs of letters,
// case aside), up to --partners of them, so that the pairs are the same from
// run to run and spread over the whole set.
//
// For each schema (persons, organisations) and each part it prints the share
// of pairs at or above 60, 70 and 80. A pair belongs to the part kept out of
// tuning (see eval::keptOut) when either of its entries does, so that the
// tuning part never holds a name of a kept-out entry; the kept-out part
// gives its totals only.
//
//   unrelated_pairs_check [--config FILE] [--pairs FILE] [--partners N]
//                         [--top N] [--ceilings]
//
// --top N prints the N highest-scoring pairs of each schema's tuning part.
// --ceilings exits with 1 when the kept-out part's share at or above 70 of a
// schema is over its ceiling (see CEILINGS). Paths are relative to the
// repository root by default.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "eval_support.h"
#include "runtime/fnv1a.h"
#include "service/scoring.h"

using namespace onomix;
using namespace onomix::eval;

namespace {

struct Schema {
    const char* name;   // as the set writes it
    const char* slice;  // as the check prints it
    double ceiling;     // the largest share of kept-out pairs at or above 70
};

const Schema SCHEMAS[] = {
    {"Person", "persons", 0.0005},
    {"Organization", "organisations", 0.001},
};

const double THRESHOLDS[] = {60, 70, 80};
const double CEILING_THRESHOLD = 70;

struct Entry {
    std::string id;
    std::string name;
    std::set<std::string> words;
    std::uint32_t order;
};

struct Pair {
    const Entry* a;
    const Entry* b;
    double score;  // negative when the pair failed with an error
};

std::set<std::string> wordsOf(const std::string& text) {
    std::set<std::string> out;
    std::string word;
    for (const char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) || (static_cast<unsigned char>(c) & 0x80)) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            out.insert(word);
            word.clear();
        }
    }
    return out;
}

bool shareWord(const Entry& a, const Entry& b) {
    for (const std::string& w : a.words)
        if (b.words.count(w)) return true;
    return false;
}

// The entries of a schema, one name each, in the fixed order.
std::vector<Entry> entries(const std::vector<Row>& table, const std::string& schema) {
    std::map<std::string, std::string> names;
    const auto take = [&](const std::string& id, const std::string& name) {
        if (!id.empty() && !name.empty() && !names.count(id)) names[id] = name;
    };
    for (const Row& r : table) {
        if (r.at("schema") != schema) continue;
        const std::string& kind = r.at("kind");
        if (kind != "alias" && kind != "other" && kind != "negative") continue;
        take(r.at("id1"), r.at("name1"));
        if (kind == "negative") take(r.at("id2"), r.at("name2"));
    }
    std::vector<Entry> out;
    for (const auto& n : names) out.push_back({n.first, n.second, wordsOf(n.second), fnv1a("unrelated:" + n.first)});
    std::sort(out.begin(), out.end(),
              [](const Entry& x, const Entry& y) { return x.order != y.order ? x.order < y.order : x.id < y.id; });
    return out;
}

struct Shares {
    int pairs = 0, errors = 0;
    int at[3] = {0, 0, 0};
    double share(int k) const { return pairs ? double(at[k]) / pairs : 0.0; }
};

void printShares(const char* part, const Shares& s) {
    std::printf("  %-9s %6d pairs:", part, s.pairs);
    for (int k = 0; k < 3; ++k)
        std::printf(" at or above %g %6.2f%% (%d)%s", THRESHOLDS[k], 100.0 * s.share(k), s.at[k], k < 2 ? "," : "");
    std::printf("; errors %d\n", s.errors);
}

int usage() {
    std::fprintf(stderr, "usage: unrelated_pairs_check [--config FILE] [--pairs FILE] [--partners N] [--top N] "
                         "[--ceilings]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = "data/sample/onomix.cfg";
    std::string path = "tests/data/eval/sanctions_pairs.csv";
    int partners = 8, top = 0;
    bool ceilings = false;
    const bool read = Flags()
                          .text("--config", config)
                          .text("--pairs", path)
                          .number("--partners", partners)
                          .number("--top", top)
                          .toggle("--ceilings", ceilings)
                          .parse(argc, argv);
    if (!read || partners < 1) return usage();
    bool allMet = true;
    try {
        Scoring scoring{wide(config)};
        const std::vector<Row> table = readTable(path);
        for (const Schema& schema : SCHEMAS) {
            const std::vector<Entry> list = entries(table, schema.name);
            std::vector<Name> created;
            std::vector<bool> failed;
            for (const Entry& e : list) {
                try {
                    created.push_back(createBySchema(scoring, schema.name, e.name));
                    failed.push_back(false);
                } catch (const std::exception&) {
                    created.emplace_back();
                    failed.push_back(true);
                }
            }
            Shares tuning, out, all;
            std::vector<Pair> shown;
            for (size_t i = 0; i < list.size(); ++i) {
                int paired = 0;
                for (size_t step = 1; step < list.size() && paired < partners; ++step) {
                    const size_t j = (i + step) % list.size();
                    if (shareWord(list[i], list[j])) continue;
                    ++paired;
                    double score = -1;
                    if (!failed[i] && !failed[j]) {
                        try {
                            CompareData d;
                            scoring.compare(created[i], created[j], L"", false, d);
                            score = d.nameScore;
                        } catch (const std::exception&) {
                        }
                    }
                    const bool kept = keptOut(list[i].id) || keptOut(list[j].id);
                    for (Shares* s : {kept ? &out : &tuning, &all}) {
                        ++s->pairs;
                        if (score < 0) ++s->errors;
                        for (int k = 0; k < 3; ++k)
                            if (score >= THRESHOLDS[k]) ++s->at[k];
                    }
                    if (!kept) shown.push_back({&list[i], &list[j], score});
                }
            }
            std::printf("%s (%zu entries)\n", schema.slice, list.size());
            printShares("tuning", tuning);
            printShares("kept out", out);
            printShares("all", all);
            const double share = out.share(1);
            const bool met = share <= schema.ceiling && out.errors == 0;
            std::printf("  ceiling (kept out): at or above %g %.2f%% or fewer, no errors: %s (%.2f%%)\n",
                        CEILING_THRESHOLD, 100.0 * schema.ceiling, met ? "met" : "MISSED", 100.0 * share);
            if (!met) allMet = false;
            std::stable_sort(shown.begin(), shown.end(),
                             [](const Pair& x, const Pair& y) { return x.score > y.score; });
            for (int k = 0; k < top && k < static_cast<int>(shown.size()); ++k)
                std::printf("    %3.0f  %s  |  %s\n", shown[k].score, shown[k].a->name.c_str(),
                            shown[k].b->name.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unrelated_pairs_check: %s\n", e.what());
        return 2;
    }
    return ceilings && !allMet ? 1 : 0;
}
