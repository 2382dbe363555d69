#ifndef ONOMIX_BENCH_BENCH_LISTS_H
#define ONOMIX_BENCH_BENCH_LISTS_H

// Pieces of the datalist and search benchmarks: list files written by the
// corpus generator, the shared analysis engines over the sample modules and
// filter, queries drawn from the stored names (half of them misspelt),
// latency percentiles and the resident set.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "namegen/namegen.h"
#include "runtime/Configuration.h"
#include "runtime/ustring.h"

namespace benchlists {

inline size_t envCount(const char* name, size_t fallback) {
    const char* v = std::getenv(name);
    return v && *v ? static_cast<size_t>(std::strtoull(v, nullptr, 10)) : fallback;
}

inline size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

inline const onomix::namegen::Corpus& corpus() {
    static const onomix::namegen::Corpus c =
        onomix::namegen::Corpus::load(benchsupport::dataDir("ONOMIX_NAMES_DIR", "/data/names"));
    return c;
}

// A person of a list file, as a query names it.
struct Person {
    std::string id, surname, given;
    int surnameCulture = 0, givenCulture = 0;
};

// Writes `count` generator records (seeded) to path, persons as six fields
// or, with wholeNames, as three (id, P, given name and surname in one
// field, which the loader parses); organisations are three fields either
// way. Ids start at firstId. Every person written goes to `persons` when it
// is not null.
inline void writeList(const std::string& path, size_t count, uint64_t seed, unsigned orgPercent, bool wholeNames,
                      size_t firstId = 1, std::vector<Person>* persons = nullptr) {
    onomix::namegen::Options options;
    options.count = count;
    options.seed = seed;
    options.orgPercent = orgPercent;
    onomix::namegen::Generator generator(corpus(), options);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<std::string> r;
    for (size_t i = 0; i < count; ++i) {
        generator.next(r);
        const std::string id = std::to_string(firstId + i);
        if (r[1] == "P" && r.size() >= 6) {
            if (persons) persons->push_back(Person{id, r[2], r[3], std::atoi(r[4].c_str()), std::atoi(r[5].c_str())});
            if (wholeNames)
                out << id << ",P," << r[3] << ' ' << r[2] << '\n';
            else
                out << id << ",P," << r[2] << ',' << r[3] << ',' << r[4] << ',' << r[5] << '\n';
        } else {
            out << id << ",O,\"" << r[2] << "\"\n";
        }
    }
}

// One misspelling in a word of at least four letters (never its first
// letter); false when the text has no such word.
inline bool misspell(std::string& text, onomix::namegen::Random& random) {
    std::vector<std::pair<size_t, size_t>> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        bool letters = end - start >= 4;
        for (size_t i = start; letters && i < end; ++i) letters = text[i] >= 'A' && text[i] <= 'Z';
        if (letters) words.emplace_back(start, end);
        start = end + 1;
    }
    if (words.empty()) return false;
    const auto w = words[random.below(words.size())];
    const size_t at = w.first + 1 + random.below(w.second - w.first - 1);
    switch (random.below(3)) {
    case 0:
        text.erase(at, 1);
        break;
    case 1:
        text.insert(at, 1, text[at]);
        break;
    default: {
        char c = static_cast<char>('A' + random.below(26));
        if (c == text[at]) c = c == 'Z' ? 'A' : static_cast<char>(c + 1);
        text[at] = c;
    }
    }
    return true;
}

// `count` queries from the stored persons: even ones as stored, odd ones
// with one misspelling in the surname or the given name.
inline std::vector<Person> queries(const std::vector<Person>& stored, size_t count, uint64_t seed) {
    onomix::namegen::Random random(seed);
    std::vector<Person> out;
    while (out.size() < count) {
        Person p = stored[random.below(stored.size())];
        if (out.size() % 2 == 1 && !misspell(random.below(2) ? p.surname : p.given, random)) continue;
        out.push_back(p);
    }
    return out;
}

// The sample transliteration modules and name filter (data/sample).
inline onomix::Configuration sampleAnalysis() {
    const std::string sample = benchsupport::dataDir("ONOMIX_SAMPLE_DIR", "/data/sample");
    onomix::Configuration c;
    for (const char* m : {"cyrillic", "greek", "arabic", "hebrew", "devanagari", "thai", "hangul", "kana", "han"})
        c.transliterationModules.push_back(onomix::toWstring(sample + "/translit/" + m + ".rules"));
    c.sievraRules = onomix::toWstring(sample + "/filter_words.rules:" + sample + "/filter_main.rules");
    return c;
}

// Milliseconds since t0.
inline double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

inline std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/onomix_bench_" + std::to_string(getpid()) + "_" + name;
}

}  // namespace benchlists

#endif
