// The written-names check: what the sample service makes of person and
// company names as real lists write them, through the public Scoring class
// as a caller would.
//   comma      the Person names of tests/data/eval/sanctions_pairs.csv written
//              with one comma ("SURNAME, Given Names"), each text once:
//              createName(PERSONALSET) keeps the words before the comma as the
//              surname field (a qualifier such as III written before the
//              comma may stand in the qualifier part) and takes the given-name
//              field from the words after it. Kept out of tuning: the texts of
//              the entries whose id eval::keptOut names.
//   labelled   tests/data/eval/us_labelled_names.csv: the single-text
//              createName calls persons PERSONALSET and companies
//              ORGANIZATIONSET; created as persons, the labelled surname
//              stands in the surname field and the labelled given name in the
//              given-name field (other words beside them are no fault). Kept
//              out of tuning: the texts eval::keptOut names.
//   scores     pairs of one person written two ways, each created as a person
//              and compared under the default strategy.
//   forms      tests/data/eval/written_forms.csv, a table written for this
//              project (titles, ranks, degrees and honours in every place,
//              degrees that are also words of names, closing numerals,
//              middle names, long, compound and titled names, couples,
//              companies): the category of the single-text createName and
//              the title, given-name, surname and qualifier parts of
//              createName(PERSONALSET), per kind of row. Every row is ours,
//              so every miss is printed; the test of the table
//              (tests/service/test_written_names.cpp) holds every row.
//
//   written_names_check [--config FILE] [--misses N] [--floors]
//
// Each figure is printed beside its goal and its floor. --misses N prints up
// to N misses of each figure's tuning part (the kept-out part gives its
// totals only); --floors exits with 1
// when a kept-out figure or a pair's score falls under its floor (see the
// targets and PAIRS). Paths are relative to the repository root.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "eval_support.h"
#include "service/scoring.h"

using namespace onomix;
using namespace onomix::eval;

namespace {

// The goals of the kept-out parts, and the floors --floors keeps: a little
// under what the library reaches, so that a change that loses ground fails.
struct Target {
    double goal, floor;
};
const Target COMMA = {0.99, 0.985};
const Target PERSONS = {0.99, 0.98};
const Target COMPANIES = {0.93, 0.90};
const Target FIELDS = {0.98, 0.94};

// Pairs of one person written two ways, with the least score aimed at and
// the floor kept (none where the goal is not reached): a middle initial
// left out, a given name spelled another way, a dropped H, a doubled
// consonant after the article. Our own examples of the kinds an issue set
// the goal on, none taken from a check set.
struct PairGoal {
    const char* a;
    const char* b;
    double goal;
    double floor;  // negative: reported only
};
const PairGoal PAIRS[] = {
    {"Dalton R. Wexmoor", "Dalton Wexmoor", 85, 90},
    {"QUENNARI, Musa", "QUENNARI, Moussa", 85, 85},
    {"VALDERRIN OSTA, Ugo de Jesus", "VALDERRIN OSTA, Hugo de Jesus", 85, 90},
    {"AL-KARRADI, Walid", "AL-KARADI, Walid", 85, 90},
    {"Thomas Brown", "Tom Brown", 85, 90},
    {"YEOM, Dae Sung", "YEOM, Tae-Sung", 85, 85},
};

// A share of rows met, with the misses kept for printing.
struct Share {
    int met = 0, total = 0;
    std::vector<std::string> misses;
    void add(bool ok, const std::string& miss) {
        ++total;
        if (ok)
            ++met;
        else
            misses.push_back(miss);
    }
    double value() const { return total ? double(met) / total : 0.0; }
};

// The words of a text as letters only; blanks, commas, hyphens and full
// stops part them (the parser writes "MORAIS-SILVA" as two words).
std::vector<std::string> words(const std::wstring& text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : narrow(text) + " ") {
        if (c == ' ' || c == ',' || c == '-' || c == '.' || c == '\t' || c == '\n') {
            const std::string w = letters(word);
            if (!w.empty()) out.push_back(w);
            word.clear();
        } else {
            word += c;
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& w) {
    std::string s = "|";
    for (const std::string& x : w) s += x + "|";
    return s;
}

std::string describe(const Name& n) {
    return "[" + narrow(n.givenNameTaq) + "] " + narrow(n.givenName) + " / " + narrow(n.surname) + " [" +
           narrow(n.surnameTaq) + "]";
}

// The text as the service writes it before parsing (transliterated, folded).
std::wstring asWritten(Scoring& scoring, const std::string& text) {
    return scoring.createName(ORGANIZATIONSET, wide(text)).fullName;
}

void printShare(const char* what, const Share& out, const Share& tuning, const Target& target, bool& allMet) {
    Share all;
    all.met = out.met + tuning.met;
    all.total = out.total + tuning.total;
    const bool floorMet = out.value() >= target.floor;
    std::printf("  %-40s kept out %5.1f%% (%d of %d), tuning %5.1f%% (%d of %d), all %5.1f%%; goal %.1f%%: %s; "
                "floor %.1f%%: %s\n",
                what, 100 * out.value(), out.met, out.total, 100 * tuning.value(), tuning.met, tuning.total,
                100 * all.value(), 100 * target.goal, out.value() >= target.goal ? "met" : "missed", 100 * target.floor,
                floorMet ? "met" : "MISSED");
    if (!floorMet) allMet = false;
}

void printMisses(const Share& tuning, int misses) {
    int shown = 0;
    for (const std::string& m : tuning.misses) {
        if (shown++ >= misses) return;
        std::printf("    (tuning) %s\n", m.c_str());
    }
}

void commaNames(Scoring& scoring, int misses, bool& allMet) {
    Share out, tuning;
    std::set<std::string> seen;
    for (const Row& r : readTable("tests/data/eval/sanctions_pairs.csv")) {
        if (r.at("schema") != "Person") continue;
        for (const char* column : {"name1", "name2"}) {
            const std::string& text = r.at(column);
            const size_t comma = text.find(',');
            if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) continue;
            if (!seen.insert(text).second) continue;
            const std::string& id = r.at(column[4] == '1' ? "id1" : "id2");
            std::string miss;
            bool ok = false;
            try {
                const Name n = scoring.createName(PERSONALSET, wide(text));
                const std::string before = joined(words(asWritten(scoring, text.substr(0, comma))));
                const std::vector<std::string> after = words(asWritten(scoring, text.substr(comma + 1)));
                const std::vector<std::string> sn = words(n.surname), gn = words(n.givenName);
                std::vector<std::string> snQualified = sn;
                for (const std::string& w : words(n.surnameTaq)) snQualified.push_back(w);
                bool surnameOk = joined(sn) == before || joined(snQualified) == before;
                // The given-name field may be empty when all that follows the
                // comma is a title ("OKAFOR, Dr").
                bool givenOk = true;
                const std::set<std::string> afterWords(after.begin(), after.end());
                for (const std::string& w : gn) givenOk = givenOk && afterWords.count(w) > 0;
                ok = surnameOk && givenOk;
                miss = text + "  ->  " + describe(n);
            } catch (const std::exception& e) {
                miss = text + "  ->  " + e.what();
            }
            (keptOut(id) ? out : tuning).add(ok, miss);
        }
    }
    std::printf("comma names (sanctions_pairs.csv, Person, one comma, distinct)\n");
    printShare("surname before the comma, given after it", out, tuning, COMMA, allMet);
    printMisses(tuning, misses);
}

void labelledNames(Scoring& scoring, int misses, bool& allMet) {
    Share personOut, personTuning, companyOut, companyTuning, fieldsOut, fieldsTuning;
    for (const Row& r : readTable("tests/data/eval/us_labelled_names.csv")) {
        const std::string& text = r.at("text");
        const bool out = keptOut(text);
        const bool person = r.at("kind") == "person";
        try {
            const Name n = scoring.createName(wide(text));
            const std::string miss = text + "  ->  " +
                                     (n.category == PERSONALSET       ? "PERSON"
                                      : n.category == ORGANIZATIONSET ? "ORGANIZATION"
                                                                      : "BOTH");
            if (person)
                (out ? personOut : personTuning).add(n.category == PERSONALSET, miss);
            else
                (out ? companyOut : companyTuning).add(n.category == ORGANIZATIONSET, miss);
        } catch (const std::exception& e) {
            (person ? (out ? personOut : personTuning) : (out ? companyOut : companyTuning))
                .add(false, text + "  ->  " + e.what());
        }
        if (!person || r.at("surname").empty() || r.at("given").empty()) continue;
        try {
            const Name n = scoring.createName(PERSONALSET, wide(text));
            const std::string sn = joined(words(asWritten(scoring, r.at("surname"))));
            const std::string gn = joined(words(asWritten(scoring, r.at("given"))));
            const bool ok = joined(words(n.surname)).find(sn) != std::string::npos &&
                            joined(words(n.givenName)).find(gn) != std::string::npos;
            (out ? fieldsOut : fieldsTuning)
                .add(ok,
                     text + "  ->  " + describe(n) + "  (labelled " + r.at("given") + " / " + r.at("surname") + ")");
        } catch (const std::exception& e) {
            (out ? fieldsOut : fieldsTuning).add(false, text + "  ->  " + e.what());
        }
    }
    std::printf("labelled names (us_labelled_names.csv)\n");
    printShare("persons created PERSON", personOut, personTuning, PERSONS, allMet);
    printMisses(personTuning, misses);
    printShare("companies created ORGANIZATION", companyOut, companyTuning, COMPANIES, allMet);
    printMisses(companyTuning, misses);
    printShare("labelled surname and given name in place", fieldsOut, fieldsTuning, FIELDS, allMet);
    printMisses(fieldsTuning, misses);
}

void pairScores(Scoring& scoring, bool& allMet) {
    std::printf("scores (created as persons, default strategy)\n");
    for (const PairGoal& p : PAIRS) {
        const Name a = scoring.createName(PERSONALSET, wide(p.a));
        const Name b = scoring.createName(PERSONALSET, wide(p.b));
        CompareData d;
        scoring.compare(a, b, L"", false, d);
        const bool floorMet = p.floor < 0 || d.nameScore >= p.floor;
        std::printf("  %-30s | %-30s %3.0f  (%s | %s); goal %.0f: %s", p.a, p.b, double(d.nameScore),
                    describe(a).c_str(), describe(b).c_str(), p.goal, d.nameScore >= p.goal ? "met" : "missed");
        if (p.floor >= 0) std::printf("; floor %.0f: %s", p.floor, floorMet ? "met" : "MISSED");
        std::printf("\n");
        if (!floorMet) allMet = false;
    }
}

// The words of a field as the table writes them: letters only, one blank
// between.
std::string fieldWords(const std::wstring& field) {
    std::string out;
    for (const std::string& w : words(field)) out += (out.empty() ? "" : " ") + w;
    return out;
}

void writtenForms(Scoring& scoring) {
    std::map<std::string, Share> byKind;
    Share all;
    for (const Row& r : readTable("tests/data/eval/written_forms.csv")) {
        const std::string& text = r.at("text");
        std::string miss;
        bool ok = false;
        try {
            const Name single = scoring.createName(wide(text));
            const char* category = single.category == PERSONALSET       ? "PERSON"
                                   : single.category == ORGANIZATIONSET ? "ORGANIZATION"
                                                                        : "BOTH";
            ok = r.at("category") == category;
            miss = text + "  ->  " + category;
            const bool fieldsGiven = !(r.at("title") + r.at("given") + r.at("surname") + r.at("qualifier")).empty();
            if (r.at("category") == "PERSON" && fieldsGiven) {
                const Name n = scoring.createName(PERSONALSET, wide(text));
                ok = ok && fieldWords(n.givenNameTaq) == r.at("title") && fieldWords(n.givenName) == r.at("given") &&
                     fieldWords(n.surname) == r.at("surname") && fieldWords(n.surnameTaq) == r.at("qualifier");
                miss += ", " + describe(n) + "  (expected [" + r.at("title") + "] " + r.at("given") + " / " +
                        r.at("surname") + " [" + r.at("qualifier") + "])";
            }
        } catch (const std::exception& e) {
            miss = text + "  ->  " + e.what();
        }
        byKind[r.at("kind")].add(ok, miss);
        all.add(ok, miss);
    }
    std::printf("written forms (written_forms.csv, our own table: category and every part as expected)\n");
    for (const auto& k : byKind)
        std::printf("  %-14s %5.1f%% (%d of %d)\n", k.first.c_str(), 100 * k.second.value(), k.second.met,
                    k.second.total);
    std::printf("  %-14s %5.1f%% (%d of %d)\n", "all", 100 * all.value(), all.met, all.total);
    for (const std::string& m : all.misses) std::printf("    %s\n", m.c_str());
}

int usage() {
    std::fprintf(stderr, "usage: written_names_check [--config FILE] [--misses N] [--floors]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string config = "data/sample/onomix.cfg";
    int misses = 0;
    bool floors = false;
    if (!Flags().text("--config", config).number("--misses", misses).toggle("--floors", floors).parse(argc, argv))
        return usage();
    bool allMet = true;
    try {
        Scoring scoring{wide(config)};
        commaNames(scoring, misses, allMet);
        labelledNames(scoring, misses, allMet);
        pairScores(scoring, allMet);
        writtenForms(scoring);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "written_names_check: %s\n", e.what());
        return 2;
    }
    return floors && !allMet ? 1 : 0;
}
