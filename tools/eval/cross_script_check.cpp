// The cross-script check: labelled pairs of a person's name in its own
// script and a romanized spelling (tests/data/eval/cross_script_pairs.csv,
// made by make_cross_script_pairs.py beside it from the part of the CC0
// dataset held out of the name data and of the modules' lookups,
// data/names/held_out.csv) go through the public Scoring class as a caller
// would use it: createName(PERSONALSET, text) for both sides, compare under
// the default strategy. Prints per country how many positives of the
// tuning part reach a whole-name score of 80, how many negatives do, and how
// many pairs fail with an error, then the totals of both parts and of each:
// figures on names the data and the modules were not built from. The
// kept-out part gives its totals only.
//
//   cross_script_check [--config FILE] [--pairs FILE] [--verbose] [--goals]
//   cross_script_check --table [--config FILE] [--table-file FILE] [--verbose] [--goals]
//
// --verbose prints every positive below 80, every negative at 80 or more
// and every error of the tuning part (the pairs eval::keptOut does not name,
// keyed by both texts); the kept-out part gives its totals only. --goals also checks the goals and floors and exits with
// 1 when one is missed:
// - no errors, except for Japanese and Vietnamese names (written in Han
//   characters, which no module reads with their own readings);
// - the goal: at least 90% of the positives at 80 or more in every country
//   (its tuning part);
//   Korean names written with Han characters count as a group of their own
//   ("KR-Han"); a country whose pairs do not reach 90% is held to a floor,
//   the share reached when the floor was set, printed with the reason (see
//   goalOf);
// - no negative at 80 or more (one country has a floor, with its reason);
// - the kept-out part as a whole: a floor on its share of positives at 80
//   or more, no negative at 80 or more, no error outside Japanese and
//   Vietnamese names.
// Each country's row says whether it meets the goal; a country held to a
// floor instead misses it.
//
// --table reads instead the table of pairs written for this project
// (tests/data/eval/cross_script_table.csv: Western names as other scripts
// write them, names of every shipped script against their customary
// romanization, romanizations of one script in other systems, with
// namesakes and other persons as negatives; tuned on, so no part is kept
// out) and prints per script the true pairs at 80 and at 70 or more, the
// negatives at 80 and at 70 or more and the errors, and the share of
// namesakes (the same surname, another given name) at 70 or more across
// scripts beside that of the Latin group, which holds the same namesakes
// in Latin letters. --verbose prints every true pair under 80 and every
// negative at 70 or more; --goals checks that every script reaches 90% of
// its true pairs at 80 or more with no negative at 80 or more (the scripts
// held to a floor print it with its reason), and that namesakes across
// scripts reach 70 no more often than in Latin letters.
// Paths are relative to the repository root by default: run from there.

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
        return {true, group == "VN" ? 33 : 0, 0,
                "the names are written in Han characters, which the Han module reads as Chinese: their Japanese and "
                "Sino-Vietnamese readings need reading dictionaries"};
    if (group == "KR-Han")
        return {false, 50, 0,
                "only the Korean readings of common surnames' Han characters are known, their customary spellings "
                "only for some, and a surname written first that the name data does not hold is read as a given name"};
    if (group == "CN")
        return {false, 0, 0,
                "the romanized names, surname first, have surnames the name data does not hold: they are read given "
                "name first, and the fields cross the module's marked surname"};
    if (group == "TW")
        return {false, 0, 0,
                "a given name written alone in Han characters is read as a surname and a given name, against the one "
                "given name of its Wade-Giles romanization"};
    if (group == "IL")
        return {false, 88, 0,
                "Hebrew writes few vowels: names outside the module's lookup get guessed vowels, often not the "
                "customary ones"};
    if (group == "KH") return {false, GOAL_PERCENT, 1, "one negative pairs two surnames a letter apart"};
    return {false, GOAL_PERCENT, 0, nullptr};
}

// The kept-out part is held as a whole (its countries are not shown): to
// the share of positives it reaches, and to no negative at 80 or more.
const int KEPT_OUT_FLOOR_PERCENT = 84;
const char* const KEPT_OUT_WHY =
    "it holds names of the countries held to the floors below, for their reasons (which of its countries miss is "
    "not shown)";

int usage() {
    std::fprintf(stderr,
                 "usage: cross_script_check [--config FILE] [--pairs FILE] [--verbose] [--goals]\n"
                 "       cross_script_check --table [--config FILE] [--table-file FILE] [--verbose] [--goals]\n");
    return 2;
}

// ---- the table of pairs of our own ----

struct TableTally {
    int positives = 0, at80 = 0, at70 = 0;
    int negatives = 0, negAt80 = 0, negAt70 = 0;
    int errors = 0;
};

// The scripts of the table that do not reach the goal, held to what they
// reach, with the reason; every other script is held to the goal.
Goal tableGoalOf(const std::string& script) {
    if (script == "Arabic")
        return {false, 87, 1,
                "the module writes ABD AL-X as two words, which the parse reads as the given name ABD (a namesake "
                "with another ABD name then scores high), and guesses short vowels of a foreign name that the sounds "
                "do not undo (HANIZ)"};
    if (script == "Greek")
        return {false, 72, 0,
                "Greek writes the German U and the English long E with letters read as Y and I (MYLER, PITER), and "
                "the French J as Z, which the parse takes for a surname"};
    if (script == "Kana")
        return {false, 82, 0,
                "katakana writes the English long E as I (PITA for PETER) and adds a U inside a French AR (MARUTAN)"};
    if (script == "Maghreb")
        return {false, 62, 0,
                "the parse fills the fields apart on the two sides (AL DIN SALHI, BINT SALIH read first, the particle "
                "BU of KHALID BU ALAM kept as a middle given name) and an article written into the name (LARBI) "
                "stays"};
    if (script == "Pinyin")
        return {false, 85, 1,
                "the Yale J of pinyin ZH reads as the Wade-Giles J of pinyin R, which keeps REN and CHEN apart; one "
                "namesake differs in one syllable of a two-syllable given name and scores as high in pinyin alone"};
    if (script == "Russian")
        return {false, 87, 0, "the German S for Russian Z and Z for TS (SAIZEW) are not brought to one"};
    if (script == "Thai")
        return {false, 66, 0, "the Thai module spells a name outside its lookup letter by letter (SMSAKDI)"};
    if (script == "Latin")
        return {false, 0, 2,
                "namesakes in Latin letters: given names a syllable apart (GURPREET, HARPREET) or sharing their "
                "start (ABDELKADER, ABDELKRIM) score high, as before this table"};
    return {false, GOAL_PERCENT, 0, nullptr};
}

int runTable(Scoring& scoring, const std::string& path, bool verbose, bool goals) {
    std::map<std::string, TableTally> tallies;
    TableTally namesakesLatin, namesakesScripts;
    for (const eval::Row& row : eval::readTable(path)) {
        const std::string& script = row.at("script");
        const bool positive = row.at("match") == "true";
        const bool namesake = row.at("group") == "namesake";
        TableTally& t = tallies[script];
        (positive ? t.positives : t.negatives)++;
        int score = -1;
        CompareData d;
        try {
            const Name a = scoring.createName(PERSONALSET, eval::wide(row.at("name1")));
            const Name b = scoring.createName(PERSONALSET, eval::wide(row.at("name2")));
            scoring.compare(a, b, L"", false, d);
            score = d.nameScore;
        } catch (const std::exception& e) {
            ++t.errors;
            if (verbose)
                std::printf("  error     %-9s %s | %s: %s\n", script.c_str(), row.at("name1").c_str(),
                            row.at("name2").c_str(), e.what());
            continue;
        }
        if (positive) {
            t.at80 += score >= THRESHOLD;
            t.at70 += score >= 70;
        } else {
            t.negAt80 += score >= THRESHOLD;
            t.negAt70 += score >= 70;
        }
        if (namesake) {
            TableTally& n = script == "Latin" ? namesakesLatin : namesakesScripts;
            ++n.negatives;
            n.negAt70 += score >= 70;
        }
        if (verbose && ((positive && score < THRESHOLD) || (!positive && score >= 70)))
            std::printf("  %-9s %-9s %s | %s: %d (%s %s | %s %s)\n", positive ? "missed" : "too high", script.c_str(),
                        row.at("name1").c_str(), row.at("name2").c_str(), score,
                        eval::narrow(d.name1.givenName).c_str(), eval::narrow(d.name1.surname).c_str(),
                        eval::narrow(d.name2.givenName).c_str(), eval::narrow(d.name2.surname).c_str());
    }

    std::vector<std::string> missed, lowered;
    std::printf("%-10s %20s %8s %18s %8s %7s\n", "script", "true pairs at 80+", "at 70+", "negatives at 80+", "at 70+",
                "errors");
    TableTally all;
    for (const auto& entry : tallies) {
        const std::string& script = entry.first;
        const TableTally& t = entry.second;
        std::printf("%-10s %10d/%-3d (%3d%%) %4d/%-3d %12d/%-3d %4d/%-3d %7d\n", script.c_str(), t.at80, t.positives,
                    percent(t.at80, t.positives), t.at70, t.positives, t.negAt80, t.negatives, t.negAt70, t.negatives,
                    t.errors);
        all.positives += t.positives;
        all.at80 += t.at80;
        all.at70 += t.at70;
        all.negatives += t.negatives;
        all.negAt80 += t.negAt80;
        all.negAt70 += t.negAt70;
        all.errors += t.errors;
        const Goal goal = tableGoalOf(script);
        const char* held = goal.why ? "floor" : "goal";
        if (t.errors > 0) missed.push_back(script + ": " + std::to_string(t.errors) + " errors");
        if (percent(t.at80, t.positives) < goal.minimumPercent)
            missed.push_back(script + ": " + std::to_string(t.at80) + " of " + std::to_string(t.positives) +
                             " true pairs at 80+, " + held + " " + std::to_string(goal.minimumPercent) + "%");
        if (t.negAt80 > goal.negativesAllowed)
            missed.push_back(script + ": " + std::to_string(t.negAt80) + " negatives at 80+, " + held + " " +
                             std::to_string(goal.negativesAllowed));
        if (goal.why) {
            std::string held = script;
            if (t.positives > 0) held += " " + std::to_string(goal.minimumPercent) + "% of the true pairs";
            if (goal.negativesAllowed > 0)
                held += (t.positives > 0 ? ", " : " ") + std::to_string(goal.negativesAllowed) +
                        (goal.negativesAllowed == 1 ? " negative" : " negatives") + " at 80+";
            lowered.push_back(held + ": " + goal.why);
        }
    }
    std::printf("%-10s %10d/%-3d (%3d%%) %4d/%-3d %12d/%-3d %4d/%-3d %7d\n", "all", all.at80, all.positives,
                percent(all.at80, all.positives), all.at70, all.positives, all.negAt80, all.negatives, all.negAt70,
                all.negatives, all.errors);
    std::printf("namesakes at 70+: across scripts %d/%d (%d%%), in Latin letters %d/%d (%d%%)\n",
                namesakesScripts.negAt70, namesakesScripts.negatives,
                percent(namesakesScripts.negAt70, namesakesScripts.negatives), namesakesLatin.negAt70,
                namesakesLatin.negatives, percent(namesakesLatin.negAt70, namesakesLatin.negatives));
    if (!goals) return 0;
    // Namesakes across scripts stay under 70 at least as often as in Latin.
    if (namesakesScripts.negAt70 * namesakesLatin.negatives > namesakesLatin.negAt70 * namesakesScripts.negatives)
        missed.push_back("namesakes across scripts reach 70 more often than in Latin letters");
    for (const std::string& l : lowered) std::printf("floor under the %d%% goal: %s\n", GOAL_PERCENT, l.c_str());
    for (const std::string& m : missed) std::printf("missed: %s\n", m.c_str());
    if (!missed.empty()) return 1;
    std::printf("every goal and floor reached\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = "data/sample/onomix.cfg";
    std::string pairs = "tests/data/eval/cross_script_pairs.csv";
    std::string tableFile = "tests/data/eval/cross_script_table.csv";
    bool verbose = false, goals = false, table = false;
    const bool read = Flags()
                          .text("--config", config)
                          .text("--pairs", pairs)
                          .text("--table-file", tableFile)
                          .toggle("--table", table)
                          .toggle("--verbose", verbose)
                          .toggle("--goals", goals)
                          .parse(argc, argv);
    if (!read) return usage();

    try {
        Scoring scoring{std::wstring(ustring(config))};
        if (table) return runTable(scoring, tableFile, verbose, goals);
        io::CsvReader in(pairs.c_str(), false);
        if (!in.good()) {
            std::fprintf(stderr, "cannot read %s\n", pairs.c_str());
            return 2;
        }
        std::map<std::string, Tally> tallies;
        Tally tuningPart, keptPart;
        int keptErrorsNotAllowed = 0;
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
            const bool kept = eval::keptOut(fields[2] + "|" + fields[3]);
            const std::string group = groupOf(fields[0], native);
            // Per country the tuning part only: a kept-out pair counts in
            // the kept-out totals and nowhere else.
            Tally unshown;
            Tally& t = kept ? unshown : tallies[group];
            (positive ? t.positives : t.negatives)++;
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
                if (kept && !goalOf(group).errorsAllowed) ++keptErrorsNotAllowed;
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

        std::vector<std::string> missed, lowered;
        std::printf("%-8s %22s %16s %7s  %s\n", "country", "positives at 80+", "negatives at 80+", "errors",
                    "goal 90%");
        std::printf("(per country the tuning part; the kept-out part in its totals only)\n");
        for (const auto& entry : tallies) {
            const std::string& group = entry.first;
            const Tally& t = entry.second;
            // The goal itself, whatever floor a country is held to instead.
            const bool goalMet = percent(t.positivesReached, t.positives) >= GOAL_PERCENT && t.negativesAbove == 0 &&
                                 (t.errors == 0 || goalOf(group).errorsAllowed);
            std::printf("%-8s %10d/%-3d (%3d%%) %12d/%-3d %7d  %s\n", group.c_str(), t.positivesReached, t.positives,
                        percent(t.positivesReached, t.positives), t.negativesAbove, t.negatives, t.errors,
                        goalMet ? "met" : "missed");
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
        Tally all;
        for (const Tally* part : {&tuningPart, &keptPart}) {
            all.positives += part->positives;
            all.positivesReached += part->positivesReached;
            all.negatives += part->negatives;
            all.negativesAbove += part->negativesAbove;
            all.errors += part->errors;
        }
        std::printf("%-8s %10d/%-3d (%3d%%) %12d/%-3d %7d\n", "all", all.positivesReached, all.positives,
                    percent(all.positivesReached, all.positives), all.negativesAbove, all.negatives, all.errors);
        for (const auto& part : {std::make_pair("tuning", &tuningPart), std::make_pair("kept out", &keptPart)})
            std::printf("%-8s %10d/%-3d (%3d%%) %12d/%-3d %7d\n", part.first, part.second->positivesReached,
                        part.second->positives, percent(part.second->positivesReached, part.second->positives),
                        part.second->negativesAbove, part.second->negatives, part.second->errors);
        if (!goals) return 0;
        // The kept-out part, as a whole: its share of positives at 80 or
        // more, its negatives there, and errors outside the countries
        // allowed them.
        if (percent(keptPart.positivesReached, keptPart.positives) < KEPT_OUT_FLOOR_PERCENT)
            missed.push_back("kept out: " + std::to_string(keptPart.positivesReached) + " of " +
                             std::to_string(keptPart.positives) + " positives at 80+, floor " +
                             std::to_string(KEPT_OUT_FLOOR_PERCENT) + "%");
        if (keptPart.negativesAbove > 0)
            missed.push_back("kept out: " + std::to_string(keptPart.negativesAbove) + " negatives at 80+, goal 0");
        if (keptErrorsNotAllowed > 0)
            missed.push_back("kept out: " + std::to_string(keptErrorsNotAllowed) +
                             " errors in countries not allowed them");
        std::printf("floor under the %d%% goal: kept out %d%% of the positives: %s\n", GOAL_PERCENT,
                    KEPT_OUT_FLOOR_PERCENT, KEPT_OUT_WHY);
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
