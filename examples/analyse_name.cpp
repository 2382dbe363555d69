// analyse_name: what the name data, the name parser and the culture
// decision make of a name.
//
//     analyse_name [OPTION]... NAME...
//                               each word and each phrase of consecutive words
//                               with its surname and given-name counts by
//                               country; then the parse: every name of the
//                               text with its title, given-name, surname and
//                               qualifier texts and validity, and the re-parse
//                               when one is offered (threshold 0.5); then what
//                               the culture classifier makes of the first name
//                               of the parse (each token's field, dictionary
//                               cultures and best model scores, the decision
//                               and the top five of the ranking); then the
//                               cultures of the first name of the parse: the
//                               countries of association of each phrase of its
//                               surname and given names (code, percent,
//                               frequency class, confidence) and the culture
//                               decision, one culture and a list per field and
//                               for the whole name
//     analyse_name --dump       every key of the name data with its records
//
// Options:
//     --phrases                 also the parser's phrases of the text (stem,
//                               stem type, counts, hyphen) with the fields of
//                               the text read as one name
//     --override S:NAME:CULTURES
//                               a culture override as a custom-culture file
//                               gives it: S is G (given name), S (surname) or B
//                               (both), CULTURES colon-separated numbers (0-20,
//                               41-60), e.g. --override S:LEE:3:5
//     --rule S:CODES,CULTURES,SIG,FREQ[,MARGIN]
//                               a country rule: CODES colon-separated two-letter
//                               codes, CULTURES as above, significance and
//                               frequency 1-100, margin -1 (default) to 10000,
//                               e.g. --rule S:GB:IE,41,50,50
//
// A name in another script than Latin is first brought to Latin as the
// scoring service brings it, by the transliteration modules of the sample
// configuration data/sample/onomix.cfg (whose paths start at the repository
// root: run from there, as scripts/analyse does); a Han name comes out as
// "SURNAME, GIVEN NAME". The name data come from libKordex.so (the image
// built from data/names), or from the image file named by ONOMIX_KDX_IMAGE.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "classifier_report.h"
#include "culture/COA.h"
#include "culture/COATableData.h"
#include "culture/CultureMapper.h"
#include "culture/KDX.h"
#include "culture/NC_COA.h"
#include "parser/NameParser.h"
#include "parser_report.h"
#include "runtime/ConfigParser.h"
#include "runtime/Configuration.h"
#include "runtime/ustring.h"
#include "runtime/zylculture.h"
#include "service/isshared.h"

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

// Culture numbers with their names: "Anglo (1), French (7)".
std::string culturesText(const std::vector<Culture>& cultures) {
    std::string text;
    for (Culture c : cultures) {
        if (!text.empty()) text += ", ";
        text += std::string(info::Culture::displayName(c)) + " (" + std::to_string(c) + ")";
    }
    return text;
}

void printSegments(const char* field, const std::vector<coa::Segment>& segments) {
    for (const coa::Segment& s : segments) {
        std::printf("    %s (%s):", s.text.c_str(), field);
        if (s.elements.empty()) std::printf(" not in the name data");
        for (const coa::Element& e : s.elements) {
            std::printf(" %s %d%% (frequency %d, confidence %d)", e.code, e.percent, e.frequency, e.confidence);
        }
        std::printf("\n");
    }
}

// The cultures of a surname and given names: countries of association by
// phrase, then the decision.
void printCultures(const coa::COA& countries, const cc::NC_COA& decision, const std::string& surname,
                   const std::string& givenNames) {
    std::printf("cultures: surname %s, given names %s\n", surname.empty() ? "(none)" : surname.c_str(),
                givenNames.empty() ? "(none)" : givenNames.c_str());
    std::vector<coa::Segment> surnames, given;
    countries.getCountryData(surname, givenNames, surnames, given, -1);
    std::printf("  countries of association:\n");
    printSegments("surname", surnames);
    printSegments("given name", given);
    if (surnames.empty() && given.empty()) std::printf("    (no phrases)\n");
    cc::Decision one;
    decision.decide(surname, givenNames, one);
    cc::DecisionVector lists;
    decision.decide(surname, givenNames, lists);
    std::printf("  decision: given name %s, surname %s, whole name %s\n", culturesText({one.givenName}).c_str(),
                culturesText({one.surname}).c_str(), culturesText({one.wholeName}).c_str());
    std::printf("  lists: given name %s; surname %s; whole name %s\n", culturesText(lists.givenName).c_str(),
                culturesText(lists.surname).c_str(), culturesText(lists.wholeName).c_str());
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool wholeNumber(const std::string& text, int low, int high, int& value) {
    const std::string digits = !text.empty() && text[0] == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::stoi(text);
    return value >= low && value <= high;
}

// Colon-separated culture numbers, as custom-culture files write them.
bool cultureSet(const std::vector<std::string>& numbers, CultureSet& out) {
    std::int64_t bits = 0;
    for (const std::string& n : numbers) {
        int c = 0;
        if (!wholeNumber(n, 0, 60, c) || !info::Culture::isValid(c)) return false;
        bits |= std::int64_t(1) << c;
    }
    out = CultureSet(bits);
    return !numbers.empty();
}

// The fields a custom-culture entry's letter stands for: given name first.
std::vector<NameFieldType> fieldsOf(const std::string& letter) {
    if (letter == "G" || letter == "g") return {1};
    if (letter == "S" || letter == "s") return {2};
    if (letter == "B" || letter == "b") return {1, 2};
    return {};
}

// --override S:NAME:CULTURES
bool applyOverride(cc::NC_COA& decision, const std::string& entry) {
    const std::vector<std::string> parts = split(entry, ':');
    if (parts.size() < 3) return false;
    const std::vector<NameFieldType> fields = fieldsOf(parts[0]);
    CultureSet cultures;
    if (fields.empty() || !cultureSet({parts.begin() + 2, parts.end()}, cultures)) return false;
    for (NameFieldType f : fields) decision.setOverride(parts[1], f, cultures);
    return true;
}

// --rule S:CODES,CULTURES,SIG,FREQ[,MARGIN]
bool applyRule(cc::NC_COA& decision, const std::string& entry) {
    const std::string::size_type colon = entry.find(':');
    if (colon == std::string::npos) return false;
    const std::vector<NameFieldType> fields = fieldsOf(entry.substr(0, colon));
    const std::vector<std::string> parts = split(entry.substr(colon + 1), ',');
    if (fields.empty() || parts.size() < 4 || parts.size() > 5) return false;
    CultureSet cultures;
    int significance = 0, frequency = 0, margin = -1;
    // Out-of-range values are the culture decision's to refuse.
    const int big = 999999;
    if (!cultureSet(split(parts[1], ':'), cultures) || !wholeNumber(parts[2], -big, big, significance) ||
        !wholeNumber(parts[3], -big, big, frequency) ||
        (parts.size() == 5 && !wholeNumber(parts[4], -big, big, margin))) {
        return false;
    }
    for (NameFieldType f : fields) decision.setRule(split(parts[0], ':'), cultures, f, significance, frequency, margin);
    return true;
}

const char* const SAMPLE_CONFIG = "data/sample/onomix.cfg";

// The text as the service passes it on: ASCII text as it is, anything else
// through the sample configuration's transliteration modules (installed at
// the first such text), a Han name split into surname and given name.
std::string latin(const std::string& text, std::unique_ptr<ISShared>& modules) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return text;
    if (!modules) {
        struct stat st;
        if (stat(SAMPLE_CONFIG, &st) != 0)
            throw std::runtime_error(std::string(SAMPLE_CONFIG) + " is not found from here, so \"" + text +
                                     "\" cannot be transliterated: run from the repository root");
        Configuration sample;
        Util::parseConfig(sample, SAMPLE_CONFIG);
        Configuration only;
        only.transliterationModules = sample.transliterationModules;
        modules.reset(new ISShared(only));
    }
    std::string first, second;
    bool split = false;
    modules->transliterateCore(toWstring(text), first, second, split);
    return split ? first + ", " + second : first;
}

int usage() {
    std::fprintf(stderr, "usage: analyse_name [--phrases] [--override S:NAME:CULTURES]... "
                         "[--rule S:CODES,CULTURES,SIG,FREQ[,MARGIN]]... NAME...\n"
                         "       analyse_name --dump\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) return usage();
    try {
        kdx::KDX data;
        if (std::strcmp(argv[1], "--dump") == 0) {
            data.dumpKDX();
            return 0;
        }
        cc::NC_COA decision;
        bool phrases = false;
        std::vector<const char*> names;
        for (int i = 1; i < argc; ++i) {
            const bool hasValue = i + 1 < argc;
            if (std::strcmp(argv[i], "--phrases") == 0) {
                phrases = true;
            } else if (std::strcmp(argv[i], "--override") == 0 && hasValue) {
                if (!applyOverride(decision, argv[++i])) {
                    std::fprintf(stderr, "analyse_name: bad override %s\n", argv[i]);
                    return usage();
                }
            } else if (std::strcmp(argv[i], "--rule") == 0 && hasValue) {
                if (!applyRule(decision, argv[++i])) {
                    std::fprintf(stderr, "analyse_name: bad rule %s\n", argv[i]);
                    return usage();
                }
            } else if (argv[i][0] == '-' && argv[i][1] == '-') {
                return usage();
            } else {
                names.push_back(argv[i]);
            }
        }
        if (names.empty()) return usage();
        parser::NameParser parser;
        coa::COA countries;
        std::unique_ptr<ISShared> modules;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) std::printf("\n");
            const std::string name = latin(names[i], modules);
            if (name != names[i]) std::printf("%s: transliterated to %s\n", names[i], name.c_str());
            analyse(data, name);
            std::fflush(stdout);
            parserreport::printParse(std::cout, parser, name);
            if (phrases) parserreport::printPhrases(std::cout, parser, name);
            std::cout.flush();
            std::unique_ptr<parser::ParsedNames> parsed = parser.parseName(name, true, false);
            const std::string surname =
                parsed->names.empty() ? "" : parsed->names[0].field(parser::FT_SURNAME).getTransformedText();
            const std::string given =
                parsed->names.empty() ? "" : parsed->names[0].field(parser::FT_GIVEN_NAMES).getTransformedText();
            printClassifierReport(std::cout, *classifier::Classifier::instance(), surname.c_str(), given.c_str());
            std::cout.flush();
            printCultures(countries, decision, surname, given);
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "analyse_name: %s\n", e.what());
        return 1;
    }
    return 0;
}
