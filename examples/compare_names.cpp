// Compares name pairs with the comparison engine over the sample reference
// data and prints the whole-name, given-name and surname scores and the
// match decision, optionally with the explanation of each score.
//
//   compare_names                      a built-in handful of pairs
//   compare_names QUERY DATA ...       the pairs given
//   compare_names --explain ...        also the score explanation (JSON)
//   compare_names --culture 4 ...      cultures of the persons given (default 0)
//   compare_names --data DIR ...       reference files from DIR
//
// A name written "org:TEXT" is an organisation. Any other name is a person,
// written "SURNAME, GIVEN NAMES" or "GIVEN NAMES SURNAME" (the last word is
// the surname).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "engine/Questor.h"

#ifndef ONOMIX_SAMPLE_DATA
// Can be replaced when compiling by defining the macro, and at run time with --data.
#define ONOMIX_SAMPLE_DATA "data/sample"
#endif

using onomix::questor::Name;
using onomix::questor::Questor;
using onomix::questor::ScoreInfo;

namespace {

// Codes written into Name::category and Name::scriptType; ChineseScript also selects the native
// variant file in load.
const int Person = 1;
const int Organisation = 2;
const int ChineseScript = 1;

// Only spaces and tabs are stripped; an all-blank text gives an empty string.
std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The one culture goes to both the given name and the surname.
Name person(const std::string& given, const std::string& surname, int culture) {
    Name n;
    n.category = Person;
    n.gn = given;
    n.sn = surname;
    n.gnCulture = culture;
    n.snCulture = culture;
    return n;
}

Name organisation(const std::string& text) {
    Name n;
    n.category = Organisation;
    n.gn = text;
    return n;
}

// Chinese-script person: Latin forms plus the names in their own script.
Name chinese(const std::string& given, const std::string& surname, const std::string& origGiven,
             const std::string& origSurname) {
    // Always culture 3, whatever --culture says.
    Name n = person(given, surname, 3);
    n.origGn = origGiven;
    n.origSn = origSurname;
    n.scriptType = ChineseScript;
    return n;
}

// "org:" is matched case-sensitively and before any comma. Otherwise the text is split at the
// first comma: "SMITH, JOHN A" gives surname SMITH and given names "JOHN A". Without a comma it is
// split at the last blank: "JOHN A SMITH" gives the same result. A single word becomes a surname
// with no given name.
Name parseName(const std::string& text, int culture) {
    if (text.compare(0, 4, "org:") == 0) return organisation(trim(text.substr(4)));
    const size_t comma = text.find(',');
    if (comma != std::string::npos) return person(trim(text.substr(comma + 1)), trim(text.substr(0, comma)), culture);
    const std::string t = trim(text);
    const size_t space = t.find_last_of(" \t");
    if (space == std::string::npos) return person("", t, culture);
    return person(trim(t.substr(0, space)), trim(t.substr(space + 1)), culture);
}

std::string show(const Name& n) {
    // A person without a given name shows only the surname, so no leading blank appears.
    std::string s = n.category == Organisation ? n.gn : (n.gn.empty() ? n.sn : n.gn + " " + n.sn);
    // Native forms are joined surname first with no separator.
    if (n.scriptType == ChineseScript) s += " (" + n.origSn + n.origGn + ")";
    return s;
}

struct Pair {
    Name query;
    Name data;
};

std::vector<Pair> builtInPairs() {
    return {
        {person("JOHN", "SMITH", 0), person("JOHN", "SMITH", 0)},
        {person("JOHN", "SMITH", 0), person("JON", "SMYTH", 0)},
        {person("JOHN", "SMITH", 0), person("MARIA", "GARCIA", 0)},
        {person("JOHN PAUL", "SMITH", 0), person("PAUL JOHN", "SMITH", 0)},
        {person("J", "SMITH", 0), person("JOHN", "SMITH", 0)},
        {person("BILL", "HARRIS", 0), person("WILLIAM", "HARRIS", 0)},
        {person("DR ROBERT", "BROWN", 0), person("ROBERT", "BROWN", 0)},
        {organisation("ACME INTERNATIONAL LTD"), organisation("ACME INTL LIMITED")},
        {organisation("THE NORTHWIND TRADING COMPANY"), organisation("NORTHWIND TRADING CO")},
        {organisation("NORTHWIND TRADING CO"), organisation("BLUE RIVER BANK")},
        {chinese("WEI", "ZHANG", "伟", "张"), chinese("WEI", "ZHANG", "偉", "張")},
        {chinese("WEI", "ZHANG", "伟", "张"), chinese("WEI", "ZHANG", "薇", "章")},
    };
}

// Taqs load before the variant and term files; each variant or term file is paired with the number
// 1, 2 or 3 as listed.
void load(Questor& engine, const std::string& dir) {
    engine.loadTaqs(dir + "/taqs.txt");
    engine.loadVariants(dir + "/given_names.txt", 1);
    engine.loadVariants(dir + "/surnames.txt", 2);
    engine.loadVariants(dir + "/organisations.txt", 3);
    engine.loadTerms(dir + "/organisation_terms.txt", 3);
    engine.loadNativeVariants(dir + "/native_variants.txt", ChineseScript);
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--explain] [--culture N] [--data DIR] [QUERY DATA]...\n"
                 "  A name is \"org:TEXT\" for an organisation, otherwise a person written\n"
                 "  \"SURNAME, GIVEN NAMES\" or \"GIVEN NAMES SURNAME\".\n",
                 program);
    // Exit code 2 marks a command-line error, apart from 1 for a failure inside the engine.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool explain = false;
    int culture = 0;
    std::string dataDir = ONOMIX_SAMPLE_DATA;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--explain") {
            explain = true;
        } else if (arg == "--culture" && i + 1 < argc) {
            char* end = nullptr;
            const long c = std::strtol(argv[++i], &end, 10);
            // Trailing characters and values outside -1..60 are refused.
            if (*end != '\0' || c < -1 || c > 60) return usage(argv[0]);
            culture = static_cast<int>(c);
        } else if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--help" || arg == "-h" || (arg.size() > 1 && arg[0] == '-' && arg[1] == '-')) {
            return usage(argv[0]);
        } else {
            names.push_back(arg);
        }
    }
    // An odd count is refused before any reference data is loaded.
    if (names.size() % 2 != 0) return usage(argv[0]);

    std::vector<Pair> pairs;
    if (names.empty()) {
        pairs = builtInPairs();
    } else {
        // Names pair up in order: the first with the second, the third with the fourth.
        for (size_t i = 0; i < names.size(); i += 2)
            pairs.push_back({parseName(names[i], culture), parseName(names[i + 1], culture)});
    }

    // Any std::exception from construction, loading or matching ends the run with exit code 1,
    // possibly after some pairs were already printed.
    try {
        Questor engine;
        load(engine, dataDir);
        std::printf("engine %s, reference data %s\n\n", engine.version().c_str(), dataDir.c_str());
        if (explain) engine.scoreLoggingOn();
        for (const Pair& p : pairs) {
            // Clearing the log before each pair keeps each explanation to that pair's comparison.
            engine.clearLog();
            ScoreInfo s;
            const bool match = engine.nameMatch(p.query, p.data, nullptr, nullptr, &s);
            std::printf("%s  <->  %s\n", show(p.query).c_str(), show(p.data).c_str());
            // All three scores print with three decimals.
            std::printf("  name %.3f   given name %.3f   surname %.3f   %s\n", s.nmScore, s.gnScore, s.snScore,
                        match ? "MATCH" : "no match");
            if (explain) std::printf("%s\n", engine.logString(Questor::LogJson).c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compare_names: %s\n", e.what());
        return 1;
    }
    return 0;
}
