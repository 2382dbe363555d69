// analyse_name: what the name data and the name parser make of a name.
//
//     analyse_name NAME...      each word and each phrase of consecutive words
//                               with its surname and given-name counts by
//                               country; then the parse: every name of the
//                               text with its title, given-name, surname and
//                               qualifier texts and validity, and the re-parse
//                               when one is offered (threshold 0.5)
//     analyse_name --phrases NAME...
//                               the same, and the parser's phrases of the text
//                               (stem, stem type, counts, hyphen) with the
//                               fields of the text read as one name
//     analyse_name --dump       every key of the name data with its records
//
// The name data come from libKordex.so (the image built from data/names), or
// from the image file named by ONOMIX_KDX_IMAGE.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "culture/COATableData.h"
#include "culture/CultureMapper.h"
#include "culture/KDX.h"
#include "parser/NameParser.h"
#include "parser_report.h"
#include "runtime/zylculture.h"

using namespace onomix;

namespace {

struct Record {
    int country;
    long surname;
    long given;
};

// Keeps a node's records, to print them commonest first.
struct Records : kdx::DataAccumulator {
    std::vector<Record> list;
    void reset() override { list.clear(); }
    void content(int country, int SN, int F, int M, int UN) override {
        list.push_back({country, SN, static_cast<long>(F) + M + UN});
    }
};

// Words are runs of letters and apostrophes (bytes of other scripts count as
// letters; the name data skip them); everything else separates them.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '\'' || u >= 0x80) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The cultures of a country of the name data, where the country tables know
// the country under the same code.
std::string culturesOf(int country) {
    const char* code = kdx::countryCodeIndex[country];
    std::string text;
    try {
        coa::COATableData tables;
        CultureSet primary, secondary;
        cc::CultureMapper::getBitmaps(tables.getCoaCode(code), primary, secondary);
        for (int c = 1; c < info::Culture::COUNT; ++c) {
            if (!((primary.value() | secondary.value()) >> c & 1)) continue;
            if (!text.empty()) text += ", ";
            text += info::Culture::displayName(c);
            if (!(primary.value() >> c & 1)) text += " (secondary)";
        }
    } catch (const std::exception&) {
        // A code the country tables do not number: no cultures to show.
    }
    return text;
}

void analyse(const kdx::KDX& data, const std::string& name) {
    std::printf("%s\n", name.c_str());
    const std::vector<std::string> words = wordsOf(name);
    if (words.empty()) std::printf("  (no words)\n");
    // Longer phrases first from each word, as the culture analysis tries them.
    for (std::size_t first = 0; first < words.size(); ++first) {
        for (std::size_t last = words.size(); last-- > first;) {
            std::string phrase = words[first];
            for (std::size_t i = first + 1; i <= last; ++i) phrase += " " + words[i];
            Records records;
            if (!data.containsKey(phrase, records)) {
                std::printf("  %s: not in the name data\n", phrase.c_str());
                continue;
            }
            long surnames = 0, given = 0;
            for (const Record& r : records.list) {
                surnames += r.surname;
                given += r.given;
            }
            std::printf("  %s: surname %ld, given name %ld, %zu countr%s\n", phrase.c_str(), surnames, given,
                        records.list.size(), records.list.size() == 1 ? "y" : "ies");
            std::stable_sort(records.list.begin(), records.list.end(), [](const Record& a, const Record& b) {
                return a.surname + a.given > b.surname + b.given;
            });
            for (const Record& r : records.list) {
                const std::string cultures = culturesOf(r.country);
                std::printf("    %3d %s  surname %8ld  given name %8ld%s%s\n", r.country,
                            kdx::countryCodeIndex[r.country], r.surname, r.given, cultures.empty() ? "" : "  ",
                            cultures.c_str());
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: analyse_name [--phrases] NAME...\n       analyse_name --dump\n");
        return 2;
    }
    try {
        kdx::KDX data;
        if (std::strcmp(argv[1], "--dump") == 0) {
            data.dumpKDX();
            return 0;
        }
        const bool phrases = std::strcmp(argv[1], "--phrases") == 0;
        parser::NameParser parser;
        for (int i = phrases ? 2 : 1; i < argc; ++i) {
            if (i > (phrases ? 2 : 1)) std::printf("\n");
            analyse(data, argv[i]);
            std::fflush(stdout);
            parserreport::printParse(std::cout, parser, argv[i]);
            if (phrases) parserreport::printPhrases(std::cout, parser, argv[i]);
            std::cout.flush();
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "analyse_name: %s\n", e.what());
        return 1;
    }
    return 0;
}
