// namegen: writes a synthetic list file of persons and organisations drawn
// from the name corpus, for benchmarks and sample datalists.
//
//   namegen --out FILE [--count N] [--seed S] [--cultures all|C[:W],...]
//           [--orgs PERCENT] [--corpus DIR]

#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <limits>
#include <string>

#include "namegen/namegen.h"

#ifndef NAMEGEN_DEFAULT_CORPUS
// The corpus folder used when neither --corpus nor a build-time definition names another.
#define NAMEGEN_DEFAULT_CORPUS "data/names"
#endif

namespace {

const char* const USAGE = "usage: namegen --out FILE [--count N] [--seed S] [--cultures all|C[:W],...]\n"
                          "               [--orgs PERCENT] [--corpus DIR]\n"
                          "  --out FILE       list file to write (one record a line)\n"
                          "  --count N        number of names (default 1000)\n"
                          "  --seed S         random seed; the same seed gives the same file (default 1)\n"
                          "  --cultures MIX   culture numbers 1..17 with relative weights, e.g. 1:60,4:25,3:15;\n"
                          "                   \"all\" (default) weighs every culture alike\n"
                          "  --orgs PERCENT   share of organisation names, 0..100 (default 10)\n"
                          "  --corpus DIR     folder of names.csv, org_words.csv, org_legal_forms.csv\n"
                          "                   (default " NAMEGEN_DEFAULT_CORPUS ")\n";

// Accepts digits only. Empty text, signs and values past 64 bits give false, which main reports as
// a bad option.
bool toNumber(const char* text, std::uint64_t& value) {
    if (*text == '\0') return false;
    value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(*p - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace onomix::namegen;
    Options options;
    std::string out;
    std::string corpusDir = NAMEGEN_DEFAULT_CORPUS;
    try {
        // Every option except --help takes the next argument as its value, so that value is
        // consumed even when the option name is unknown. A later repetition of an option overrides
        // an earlier one.
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                std::cout << USAGE;
                return 0;
            }
            // An option in last place has no value and ends the run with status 2.
            if (i + 1 >= argc) {
                std::cerr << "namegen: " << arg << " needs a value\n" << USAGE;
                return 2;
            }
            const char* value = argv[++i];
            std::uint64_t number = 0;
            if (arg == "--out") {
                out = value;
            } else if (arg == "--corpus") {
                corpusDir = value;
            } else if (arg == "--cultures") {
                // parseMix reports a bad mix by exception, which leaves through the catch below
                // with status 1 rather than 2.
                options.mix = parseMix(value);
            } else if (arg == "--count" && toNumber(value, number)) {
                // --count 0 is accepted and gives a list file with no records.
                options.count = number;
            } else if (arg == "--seed" && toNumber(value, number)) {
                options.seed = number;
            } else if (arg == "--orgs" && toNumber(value, number) && number <= 100) {
                options.orgPercent = static_cast<unsigned>(number);
            } else {
                std::cerr << "namegen: bad option " << arg << " " << value << "\n" << USAGE;
                return 2;
            }
        }
        if (out.empty()) {
            std::cerr << "namegen: --out is required\n" << USAGE;
            return 2;
        }
        // Corpus and output errors are thrown as exceptions and end with status 1; the usage
        // errors above end with 2.
        const Corpus corpus = Corpus::load(corpusDir);
        writeList(corpus, options, out);
    } catch (const std::exception& e) {
        std::cerr << "namegen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
