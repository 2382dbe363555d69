// The cross-script check: labelled pairs of a person's name in its own
// script and a romanized spelling (tests/data/eval/cross_script_pairs.csv,
// made by make_cross_script_pairs.py beside it from the part of the CC0
// dataset held out of the name data and of the modules' lookups,
// data/names/held_out.csv) go through the public Scoring class as a caller
// would use it: createName(PERSONALSET, text) for both sides, compare under
// the default strategy. Prints per country how many positives reach a
// whole-name score of 80, how many negatives do, and how many pairs fail
// with an error: figures on names the data and the modules were not built
// from.
//
//   cross_script_check [--config FILE] [--pairs FILE] [--verbose] [--goals]
//
// --verbose prints every positive below 80, every negative at 80 or more
// and every error of the tuning part (the pairs eval::keptOut does not name,
// keyed by both texts); the kept-out part gives its totals only. --goals also checks the goals and floors and exits with
// 1 when one is missed:
// - no errors, except for Japanese and Vietnamese names (written in Han
//   characters, which no module reads with their own readings);
// - the goal: at least 90% of the positives at 80 or more in every country;
//   Korean names written with Han characters count as a group of their own
//   ("KR-Han"); a country whose pairs do not reach 90% is held to a floor,
//   the share reached when the floor was set, printed with the reason (see
//   goalOf);
// - no negative at 80 or more (one country has a floor, with its reason).
// Each country's row says whether it meets the goal; a country held to a
// floor instead misses it. Paths are relative to the repository root by
// default: run from there.

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "eval_support.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/zylio.h"
#include "service/scoring.h"

using namespace onomix;
using onomix::eval::Flags;

namespace {

const int THRESHOLD = 80;

struct Tally {
    int positives = 0;
    int positivesReached = 0;
    int negatives = 0;
    int negativesAbove = 0;
    int errors = 0;
};

bool hasHan(const std::wstring& text) {
    for (wchar_t c : text)
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF)) return true;
    return false;
}

// Korean names written with Han characters are kept apart from those in
// Hangul: their goal differs.
std::string groupOf(const std::string& country, const std::wstring& native) {
    if (country == "KR" && hasHan(native)) return "KR-Han";
    return country;
}

int percent(int part, int whole) { return whole == 0 ? 100 : part * 100 / whole; }

const int GOAL_PERCENT = 90;

struct Goal {
    bool errorsAllowed;
    int minimumPercent;    // of the positives at THRESHOLD or more
    int negativesAllowed;  // at THRESHOLD or more
    const char* why;       // why a country is held to a floor under the goal, or null
};

// The countries whose held-out pairs do not reach the goal are held to the
// share they reach (a floor), with the reason.
Goal goalOf(const std::string& group) {
    if (group == "JP" || group == "VN")
        return {true, 0, 0,
                "the names are written in Han characters, which the Han module reads as Chinese: their Japanese and "
                "Sino-Vietnamese readings need reading dictionaries"};
    if (group == "KR-Han")
        return {false, 0, 0,
                "only the Korean readings of common surnames' Han characters are known, their customary spellings "
                "only for some, and a surname written first that the name data does not hold is read as a given name"};
    if (group == "KR")
        return {false, 37, 0,
                "a surname written first that the name data does not hold is read as a given name, and a surname "
                "outside the module's table of customary spellings is written in Revised Romanization"};
    if (group == "CN")
        return {false, 0, 0,
                "the romanized names, surname first, have surnames the name data does not hold: they are read given "
                "name first, and the fields cross the module's marked surname"};
    if (group == "TW")
        return {false, 0, 0, "the given names are romanized in Wade-Giles; the Han module writes pinyin"};
    if (group == "IL")
        return {false, 55, 0,
                "Hebrew writes few vowels: names outside the module's lookup get guessed vowels, often not the "
                "customary ones"};
    if (group == "MK")
        return {false, 75, 0,
                "a Macedonian text without a letter only Macedonian has is read with the Russian romanization (a "
                "first E as YE, X as KH)"};
    if (group == "KH")
        return {false, 81, 1,
                "words outside the module's lookup are spelled letter by letter, further from the customary "
                "spellings (a final consonant after the inherent vowel gets a vowel of its own); one negative pairs "
                "two surnames a letter apart"};
    return {false, GOAL_PERCENT, 0, nullptr};
}

int usage() {
    std::fprintf(stderr, "usage: cross_script_check [--config FILE] [--pairs FILE] [--verbose] [--goals]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = "data/sample/onomix.cfg";
    std::string pairs = "tests/data/eval/cross_script_pairs.csv";
    bool verbose = false, goals = false;
    const bool read = Flags()
                          .text("--config", config)
                          .text("--pairs", pairs)
                          .toggle("--verbose", verbose)
                          .toggle("--goals", goals)
                          .parse(argc, argv);
    if (!read) return usage();

    try {
        Scoring scoring{std::wstring(ustring(config))};
        io::CsvReader in(pairs.c_str(), false);
        if (!in.good()) {
            std::fprintf(stderr, "cannot read %s\n", pairs.c_str());
            return 2;
        }
        std::map<std::string, Tally> tallies;
        Tally tuningPart, keptPart;
        std::vector<std::string> fields;
        bool header = true;
        while (in.readRecord(fields)) {
            if (header) {
                header = false;
                continue;
            }
            if (fields.size() < 5) continue;
            // The generator writes CR LF line ends.
            while (!fields[4].empty() && (fields[4].back() == '\r' || fields[4].back() == ' ')) fields[4].pop_back();
            const std::wstring native = ustring(fields[2]).toWstring();
            const std::wstring roman = ustring(fields[3]).toWstring();
            const bool positive = fields[4] == "true";
            Tally& t = tallies[groupOf(fields[0], native)];
            (positive ? t.positives : t.negatives)++;
            const bool kept = eval::keptOut(fields[2] + "|" + fields[3]);
            Tally& part = kept ? keptPart : tuningPart;
            (positive ? part.positives : part.negatives)++;
            const bool shown = verbose && !kept;
            CompareData result;
            try {
                const Name a = scoring.createName(PERSONALSET, native);
                const Name b = scoring.createName(PERSONALSET, roman);
                scoring.compare(a, b, L"", false, result);
            } catch (const std::exception& e) {
                ++t.errors;
                ++part.errors;
                if (shown)
                    std::printf("  error     %s  %s | %s: %s\n", fields[0].c_str(), fields[2].c_str(),
                                fields[3].c_str(), e.what());
                continue;
            }
            const bool reached = result.nameScore >= THRESHOLD;
            if (positive && reached) ++t.positivesReached, ++part.positivesReached;
            if (!positive && reached) ++t.negativesAbove, ++part.negativesAbove;
            if (shown && positive != reached)
                std::printf("  %-9s %s  %s | %s: %d (%s | %s)\n", positive ? "missed" : "too high", fields[0].c_str(),
                            fields[2].c_str(), fields[3].c_str(), result.nameScore,
                            ustring(result.name1.fullName).c_str(), ustring(result.name2.fullName).c_str());
        }

        Tally all;
        std::vector<std::string> missed, lowered;
        std::printf("%-8s %22s %16s %7s  %s\n", "country", "positives at 80+", "negatives at 80+", "errors",
                    "goal 90%");
        for (const auto& entry : tallies) {
            const std::string& group = entry.first;
            const Tally& t = entry.second;
            // The goal itself, whatever floor a country is held to instead.
            const bool goalMet = percent(t.positivesReached, t.positives) >= GOAL_PERCENT && t.negativesAbove == 0 &&
                                 (t.errors == 0 || goalOf(group).errorsAllowed);
            std::printf("%-8s %10d/%-3d (%3d%%) %12d/%-3d %7d  %s\n", group.c_str(), t.positivesReached, t.positives,
                        percent(t.positivesReached, t.positives), t.negativesAbove, t.negatives, t.errors,
                        goalMet ? "met" : "missed");
            all.positives += t.positives;
            all.positivesReached += t.positivesReached;
            all.negatives += t.negatives;
            all.negativesAbove += t.negativesAbove;
            all.errors += t.errors;
            const Goal goal = goalOf(group);
            if (t.errors > 0 && !goal.errorsAllowed)
                missed.push_back(group + ": " + std::to_string(t.errors) + " errors");
            const char* held = goal.why ? "floor" : "goal";
            if (percent(t.positivesReached, t.positives) < goal.minimumPercent)
                missed.push_back(group + ": " + std::to_string(t.positivesReached) + " of " +
                                 std::to_string(t.positives) + " positives at 80+, " + held + " " +
                                 std::to_string(goal.minimumPercent) + "%");
            if (t.negativesAbove > goal.negativesAllowed)
                missed.push_back(group + ": " + std::to_string(t.negativesAbove) + " negatives at 80+, " + held + " " +
                                 std::to_string(goal.negativesAllowed));
            if (goal.why)
                lowered.push_back(group + " " + std::to_string(goal.minimumPercent) + "% of the positives" +
                                  (goal.negativesAllowed ? ", " + std::to_string(goal.negativesAllowed) + " negative"
                                                         : std::string()) +
                                  (goal.errorsAllowed ? ", errors allowed" : "") + ": " + goal.why);
        }
        std::printf("%-8s %10d/%-3d (%3d%%) %12d/%-3d %7d\n", "all", all.positivesReached, all.positives,
                    percent(all.positivesReached, all.positives), all.negativesAbove, all.negatives, all.errors);
        for (const auto& part : {std::make_pair("tuning", &tuningPart), std::make_pair("kept out", &keptPart)})
            std::printf("%-8s %10d/%-3d (%3d%%) %12d/%-3d %7d\n", part.first, part.second->positivesReached,
                        part.second->positives, percent(part.second->positivesReached, part.second->positives),
                        part.second->negativesAbove, part.second->negatives, part.second->errors);
        if (!goals) return 0;
        for (const std::string& l : lowered) std::printf("floor under the %d%% goal: %s\n", GOAL_PERCENT, l.c_str());
        for (const std::string& m : missed) std::printf("missed: %s\n", m.c_str());
        if (!missed.empty()) return 1;
        std::printf("every goal and floor reached\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
