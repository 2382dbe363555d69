// The service path from raw text, through the shipped sample configuration
// (data/sample/onomix.cfg without its datalist: every transliteration
// module, the name filter, custom cultures, comparison defaults):
//
// BM_Compare/cultures_given:1 and :0: Scoring::compare (default strategy)
//   of two ASCII persons made by createName from surname and given name,
//   with the corpus's cultures and with -1 (as createName returns them, so
//   the comparison decides them); one comparison an iteration. The pairs
//   are a person and a near spelling, in turn with two persons.
// BM_OneAgainstMany/cultures_given:1 and :0: the screening of one name: a
//   person of a culture with regularization rules (Arabic, Farsi, Pakistani,
//   Afghani, SouthwestAsian) compared in turn with each person of
//   BM_Compare, one comparison an iteration. Both names are packed afresh
//   at every comparison, the query too.
// BM_CompareScripts/script:S: Scoring::compare (default strategy) of two
//   persons made by createName from full texts of one script: 0 Latin,
//   1 Cyrillic, 2 Greek, 3 Arabic, 4 Hebrew, 5 Han, 6 kana, 7 Hangul,
//   8 Devanagari, 9 Thai; one comparison an iteration. In turn a name
//   against the next name of its script, and a name against its own Latin
//   spelling with one letter changed, made from that text (for Latin: the
//   next name, and the name with two letters swapped). Names of Cyrillic,
//   Greek, Arabic, Han and Hangul come from the popular-name lists; those
//   of Hebrew, kana, Devanagari and Thai, which the lists hold too few of,
//   from short lists of common names in this file.
// BM_CompareScriptsCold/script:S: as BM_CompareScripts, but each pair new
//   to the service: a stream of 100,000 texts of the script (given names
//   and surnames of the script paired every way, then with a letter
//   changed), 50,000 pairs, each name compared once; the iterations are
//   one pass (ONOMIX_BENCH_ITERATIONS, when set, the first pairs of it).
//   The caches' misses are all paid here.
// BM_CompareScriptsWarm/script:S: 2,000 pairs of the next 4,000 texts of
//   that stream (a working set of 4,000 names, the counter
//   working_set_names), compared once before the timing and then cycled.
//   BM_CompareScripts's working set is its pairs counter twice over, 78 to
//   436 names.
// BM_ComparePreprocessed: Scoring::compare (default strategy) of the
//   preprocessed names (createPreprocessedName) of BM_Compare's pairs with
//   cultures given; one comparison an iteration.
// BM_ComparePreprocessedScripts/script:S: the same for the pairs of
//   BM_CompareScripts/script:S.
// BM_ComparePreprocessedOrganisations: the same for organisations (those
//   createName files as organisations): one against the next, and one
//   against itself with two letters swapped.
// BM_CreateName/kind: createName of a full text (the name filter decides
//   the category), one an iteration: 0 ASCII persons ("Given Surname" and
//   "GIVEN SURNAME"), 1 organisations, 2 Cyrillic persons, 3 Latin persons
//   with marks (the popular-name lists' own spellings), 4 persons of several
//   scripts in turn (Arabic, Cyrillic, Chinese, Greek and Latin, each name
//   in the script of its country's list).
// BM_RawPairs/callers/scripts: 1 or 8 threads at once, each making two
//   names from raw texts and comparing them (a screening pair from raw
//   text), 5,000 pairs a caller: pairs_per_second, and for 8
//   ratio_to_one_caller; scripts 0 the ASCII persons, 1 the persons of
//   several scripts of BM_CreateName/kind:4. Built with
//   -DONOMIX_BENCH_LOCKWAIT=ON it also prints the time the callers waited
//   for each mutex (lock_wait_s counts it in all).
//
// The machine's other load shows in every figure, most in the ratio. For
// instruction counts (valgrind --tool=callgrind), ONOMIX_BENCH_ITERATIONS
// runs the comparison benchmarks and BM_CreateName for exactly that many
// iterations, so that two builds do the same work.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "bench_lists.h"
#include "bench_lock_wait.h"
#include "runtime/ConfigParser.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_tables.h"

using namespace onomix;

namespace {

struct Person {
    std::string surname, given;
    Culture surnameCulture, givenCulture;
};

std::string titleCase(const std::string& s) {
    std::string out(s);
    bool start = true;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
        start = c == ' ' || c == '-';
    }
    return out;
}

struct Data {
    std::vector<Person> persons;
    std::vector<std::wstring> personTexts, organisations, cyrillic, latinMarks, scripts;

    Data() {
        const namegen::Corpus& corpus = benchlists::corpus();
        benchsupport::generate(corpus, 0, 2000, 41, persons, [](const std::vector<std::string>& r, Person& p) {
            if (r.size() < 6 || r[1] != "P") return false;
            p.surname = r[2];
            p.given = r[3];
            p.surnameCulture = std::stoi(r[4]);
            p.givenCulture = std::stoi(r[5]);
            return true;
        });
        for (size_t i = 0; i < persons.size(); ++i) {
            const std::string text = persons[i].given + " " + persons[i].surname;
            personTexts.push_back(toWstring(i % 2 ? titleCase(text) : text));
        }
        benchsupport::generate(corpus, 100, 2000, 42, organisations,
                               [](const std::vector<std::string>& r, std::wstring& o) {
                                   o = toWstring(r[2]);
                                   return true;
                               });
        // Given name and surname of one country from the popular-name
        // lists, in Cyrillic, and in Latin letters with marks.
        const std::string dir = svctables::rootFile("data/names/popular-names-by-country/");
        const std::vector<svctables::Row> forenames = svctables::csvRows(dir + "common-forenames-by-country.csv");
        const std::vector<svctables::Row> surnames = svctables::csvRows(dir + "common-surnames-by-country.csv");
        std::map<std::string, std::vector<std::wstring>> byCountry;
        for (const svctables::Row& r : surnames)
            byCountry[r.at("Country")].push_back(toWstring(r.at("Localized Name")));
        for (size_t i = 0; i < forenames.size(); ++i) {
            const auto s = byCountry.find(forenames[i].at("Country"));
            if (s == byCountry.end()) continue;
            const std::wstring text =
                toWstring(forenames[i].at("Localized Name")) + L" " + s->second[(i * 3) % s->second.size()];
            bool cyrillicOnly = true, latin = true, marks = false;
            for (wchar_t c : text) {
                if (c == L' ' || c == L'-') continue;
                cyrillicOnly = cyrillicOnly && c >= 0x400 && c <= 0x4FF;
                latin = latin && c < 0x250;
                marks = marks || c >= 0x80;
            }
            if (cyrillicOnly) cyrillic.push_back(text);
            if (latin && marks) latinMarks.push_back(text);
        }
        // Persons of five scripts, each of a country that writes it, taken
        // in turn: given name and surname of the country's lists (Chinese
        // names surname first, without a blank).
        enum { ARABIC, CYRILLIC, HAN, GREEK, LATIN, SCRIPTS };
        const auto scriptOf = [](const std::wstring& t) {
            int script = -1;
            for (wchar_t c : t) {
                if (c == L' ' || c == L'-') continue;
                const int s = c >= 0x600 && c <= 0x6FF     ? ARABIC
                              : c >= 0x400 && c <= 0x4FF   ? CYRILLIC
                              : c >= 0x4E00 && c <= 0x9FFF ? HAN
                              : c >= 0x370 && c <= 0x3FF   ? GREEK
                              : c < 0x250                  ? LATIN
                                                           : SCRIPTS;
                if (script >= 0 && s != script) return static_cast<int>(SCRIPTS);
                script = s;
            }
            return script < 0 ? static_cast<int>(SCRIPTS) : script;
        };
        std::vector<std::wstring> byScript[SCRIPTS];
        for (size_t i = 0; i < forenames.size(); ++i) {
            const std::string country = forenames[i].at("Country");
            const auto s = byCountry.find(country);
            if (s == byCountry.end()) continue;
            const std::wstring given = toWstring(forenames[i].at("Localized Name"));
            const std::wstring& surname = s->second[(i * 7) % s->second.size()];
            const bool chinese = country == "CN" || country == "TW";
            const std::wstring text = chinese ? surname + given : given + L" " + surname;
            const int script = scriptOf(text);
            if (script < SCRIPTS) byScript[script].push_back(text);
        }
        for (size_t i = 0;; ++i) {
            bool any = false;
            for (const auto& list : byScript)
                if (i < list.size()) {
                    scripts.push_back(list[i]);
                    any = true;
                }
            if (!any) break;
        }
    }
};

// The scripts of BM_CompareScripts, in the order of their argument.
enum Script {
    LATIN_S,
    CYRILLIC_S,
    GREEK_S,
    ARABIC_S,
    HEBREW_S,
    HAN_S,
    KANA_S,
    HANGUL_S,
    DEVANAGARI_S,
    THAI_S,
    SCRIPT_COUNT
};
const char* const ScriptNames[SCRIPT_COUNT] = {"Latin", "Cyrillic", "Greek",  "Arabic",     "Hebrew",
                                               "Han",   "kana",     "Hangul", "Devanagari", "Thai"};

// The script of a text's letters (blanks and hyphens aside); SCRIPT_COUNT
// for a text of several scripts or of another one.
int scriptOfText(const std::wstring& t) {
    int script = -1;
    for (wchar_t c : t) {
        if (c == L' ' || c == L'-') continue;
        const int s = c < 0x250                    ? LATIN_S
                      : c >= 0x400 && c <= 0x4FF   ? CYRILLIC_S
                      : c >= 0x370 && c <= 0x3FF   ? GREEK_S
                      : c >= 0x600 && c <= 0x6FF   ? ARABIC_S
                      : c >= 0x590 && c <= 0x5FF   ? HEBREW_S
                      : c >= 0x4E00 && c <= 0x9FFF ? HAN_S
                      : c >= 0x3040 && c <= 0x30FF ? KANA_S
                      : c >= 0xAC00 && c <= 0xD7AF ? HANGUL_S
                      : c >= 0x900 && c <= 0x97F   ? DEVANAGARI_S
                      : c >= 0xE00 && c <= 0xE7F   ? THAI_S
                                                   : SCRIPT_COUNT;
        if (script >= 0 && s != script) return SCRIPT_COUNT;
        script = s;
    }
    return script < 0 ? SCRIPT_COUNT : script;
}

// Common given names and surnames of the scripts the name lists hold few
// of (written for this benchmark), in that script.
const wchar_t* const ExtraGiven[SCRIPT_COUNT] = {nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 L"דוד יוסף אברהם יעקב שרה רחל מרים דניאל נועה אסתר",
                                                 nullptr,
                                                 L"ヒロシ タケシ ユキ ハナコ ケンジ アキラ マリア ジョン さくら はると",
                                                 nullptr,
                                                 L"राहुल प्रिया अमित सुनीता राजेश अनीता विजय पूजा संजय दीपक",
                                                 L"สมชาย สมศักดิ์ สุดา วิชัย มาลี ประเสริฐ สมหญิง อนันต์ กมล นภา"};
const wchar_t* const ExtraSurnames[SCRIPT_COUNT] = {
    nullptr,
    nullptr,
    nullptr,
    L"حداد منصور خليل ناصر عباس سعيد يوسف حسين صالح الخطيب",
    nullptr,
    nullptr,
    L"タナカ スズキ サトウ ヤマモト ワタナベ コバヤシ イトウ スミス たかはし なかむら",
    nullptr,
    nullptr,
    L"ใจดี ศรีสุข สุขสวัสดิ์ แสงทอง บุญมา ทองดี รักไทย พรหมมา สายทอง มีสุข"};

std::vector<std::wstring> words(const wchar_t* text) {
    std::vector<std::wstring> out;
    std::wstring word;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c == L' ') {
            if (!word.empty()) out.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    if (!word.empty()) out.push_back(word);
    return out;
}

struct ScriptWords {
    std::vector<std::wstring> given[SCRIPT_COUNT], surnames[SCRIPT_COUNT];
};

// The given names and surnames of each script but Latin: the native
// spellings of data/names and the lists above.
const ScriptWords& scriptWords() {
    static const ScriptWords all = [] {
        ScriptWords w;
        for (const svctables::Row& r : svctables::csvRows(svctables::rootFile("data/names/native_names.csv"))) {
            const std::wstring native = toWstring(r.at("native"));
            const int script = scriptOfText(native);
            if (script == SCRIPT_COUNT || script == LATIN_S) continue;
            (r.at("field") == "given" ? w.given : w.surnames)[script].push_back(native);
        }
        for (int s = 0; s < SCRIPT_COUNT; ++s) {
            if (ExtraGiven[s])
                for (const std::wstring& g : words(ExtraGiven[s])) w.given[s].push_back(g);
            if (ExtraSurnames[s])
                for (const std::wstring& f : words(ExtraSurnames[s])) w.surnames[s].push_back(f);
        }
        return w;
    }();
    return all;
}

// A person's full text as the script's countries write it (Han and Hangul
// surname first without a blank, kana surname first).
std::wstring writtenName(int script, const std::wstring& given, const std::wstring& surname) {
    return script == HAN_S || script == HANGUL_S ? surname + given
           : script == KANA_S                    ? surname + L" " + given
                                                 : given + L" " + surname;
}

// Full texts of persons of each script but Latin: a given name and a
// surname of the script, from the native spellings of data/names and the
// lists above, written as the script's countries write them (Han and
// Hangul surname first without a blank, kana surname first).
void scriptTexts(std::vector<std::wstring> (&out)[SCRIPT_COUNT]) {
    const auto& given = scriptWords().given;
    const auto& surnames = scriptWords().surnames;
    for (int s = 0; s < SCRIPT_COUNT; ++s) {
        if (s == LATIN_S || given[s].empty() || surnames[s].empty()) continue;
        const size_t count = std::max<size_t>(40, std::max(given[s].size(), surnames[s].size()));
        for (size_t i = 0; i < count; ++i) {
            const std::wstring& g = given[s][i % given[s].size()];
            const std::wstring& f = surnames[s][(i * 7 + i / surnames[s].size()) % surnames[s].size()];
            out[s].push_back(writtenName(s, g, f));
        }
    }
}

const Data& data() {
    static const Data d;
    return d;
}

Scoring& scoring() {
    static std::unique_ptr<Scoring> s = [] {
        const std::string root = svctables::root();
        if (chdir(root.c_str()) != 0) std::cerr << "cannot change to " << root << "\n";
        Configuration c;
        Util::parseConfig(c, "data/sample/onomix.cfg");
        c.datalists.clear();
        return std::unique_ptr<Scoring>(new Scoring(c));
    }();
    return *s;
}

// The cultures the sample configuration gives person regularization rules.
bool regularizedCulture(Culture c) { return c == 2 || c == 12 || c == 13 || c == 16 || c == 18; }

std::vector<std::pair<Name, Name>> personPairs(bool withCultures) {
    const std::vector<Person>& p = data().persons;
    Scoring& s = scoring();
    auto name = [&](const Person& x, bool typo) {
        std::string sn = x.surname;
        if (typo && sn.size() > 3) std::swap(sn[sn.size() / 2], sn[sn.size() / 2 + 1]);
        return s.createName(toWstring(sn), toWstring(x.given), withCultures ? x.surnameCulture : -1,
                            withCultures ? x.givenCulture : -1);
    };
    std::vector<std::pair<Name, Name>> out;
    for (size_t i = 0; i + 1 < p.size(); ++i) out.emplace_back(name(p[i], false), name(i % 2 ? p[i + 1] : p[i], true));
    return out;
}

// ONOMIX_BENCH_ITERATIONS, when set, as the fixed number of iterations.
void fixedIterations(benchmark::internal::Benchmark* b) {
    const char* n = std::getenv("ONOMIX_BENCH_ITERATIONS");
    if (n && std::atol(n) > 0) b->Iterations(std::atol(n));
}

// One comparison an iteration, the pairs in turn; the sum of the name
// scores.
long comparePairs(benchmark::State& state, Scoring& s, const std::vector<std::pair<Name, Name>>& pairs) {
    CompareData d;
    size_t i = 0;
    long sum = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ % pairs.size()];
        s.compare(p.first, p.second, L"", false, d);
        sum += d.nameScore;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    return sum;
}

void BM_Compare(benchmark::State& state) {
    const std::vector<std::pair<Name, Name>> pairs = personPairs(state.range(0) != 0);
    Scoring& s = scoring();
    comparePairs(state, s, pairs);
}
BENCHMARK(BM_Compare)->Arg(1)->Arg(0)->ArgName("cultures_given")->Unit(benchmark::kMicrosecond)->Apply(fixedIterations);

void BM_OneAgainstMany(benchmark::State& state) {
    const bool withCultures = state.range(0) != 0;
    const std::vector<std::pair<Name, Name>> pairs = personPairs(withCultures);
    Scoring& s = scoring();
    const std::vector<Person>& persons = data().persons;
    size_t q = 0;
    while (q + 1 < persons.size() && !regularizedCulture(persons[q].surnameCulture)) ++q;
    const Person& p = persons[q];
    const Name query = s.createName(toWstring(p.surname), toWstring(p.given), withCultures ? p.surnameCulture : -1,
                                    withCultures ? p.givenCulture : -1);
    CompareData d;
    size_t i = 0;
    long sum = 0;
    for (auto _ : state) {
        s.compare(query, pairs[i++ % pairs.size()].second, L"", false, d);
        sum += d.nameScore;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneAgainstMany)
    ->Arg(1)
    ->Arg(0)
    ->ArgName("cultures_given")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(fixedIterations);

// A Latin text with the two letters in the middle of its longest word
// swapped.
std::wstring swapped(std::wstring text) {
    size_t best = 0, bestLength = 0, start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == L' ') {
            if (i - start > bestLength) best = start, bestLength = i - start;
            start = i + 1;
        }
    }
    if (bestLength > 3) std::swap(text[best + bestLength / 2], text[best + bestLength / 2 - 1]);
    return text;
}

// The pairs of BM_CompareScripts for one script.
std::vector<std::pair<Name, Name>> scriptPairs(int script) {
    // The corpus first: the service's start-up changes the working folder.
    const Data& corpus = data();
    Scoring& s = scoring();
    static std::vector<std::wstring> texts[SCRIPT_COUNT];
    if (texts[HAN_S].empty()) scriptTexts(texts);
    std::vector<std::pair<Name, Name>> pairs;
    if (script == LATIN_S) {
        const std::vector<std::wstring>& latin = corpus.personTexts;
        for (size_t i = 0; i + 1 < latin.size(); ++i)
            pairs.emplace_back(s.createName(latin[i]), s.createName(i % 2 ? latin[i + 1] : swapped(latin[i])));
    } else {
        std::vector<Name> names;
        for (const std::wstring& t : texts[script]) {
            try {
                names.push_back(s.createName(t));
            } catch (const PxException&) {
            }
        }
        for (size_t i = 0; i + 1 < names.size(); ++i) {
            if (i % 2) {
                pairs.emplace_back(names[i], names[i + 1]);
                continue;
            }
            // The name's Latin spelling as another source would write it.
            std::wstring latin = names[i].givenName;
            if (!latin.empty() && !names[i].surname.empty()) latin += L" ";
            latin += names[i].surname;
            try {
                pairs.emplace_back(names[i], s.createName(swapped(latin)));
            } catch (const PxException&) {
            }
        }
    }
    return pairs;
}

void BM_CompareScripts(benchmark::State& state) {
    const int script = static_cast<int>(state.range(0));
    Scoring& s = scoring();
    const std::vector<std::pair<Name, Name>> pairs = scriptPairs(script);
    if (pairs.empty()) {
        state.SkipWithError("no pairs");
        return;
    }
    state.SetLabel(ScriptNames[script]);
    const long sum = comparePairs(state, s, pairs);
    state.counters["pairs"] = double(pairs.size());
    state.counters["mean_score"] = double(sum) / double(state.iterations());
}
BENCHMARK(BM_CompareScripts)
    ->DenseRange(0, SCRIPT_COUNT - 1)
    ->ArgName("script")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(fixedIterations);

// Full texts of persons of a script, each one new: given names and
// surnames of the script (for Latin those of the corpus of BM_Compare, in
// capitals and in title case by turns) paired every way, then again with
// letters of the surname and the given name changed to other letters the
// words of the script hold, until there are `count` texts, or fewer where
// the words do not give as many.
std::vector<std::wstring> streamTexts(int script, size_t count) {
    std::vector<std::wstring> given, surnames;
    if (script == LATIN_S) {
        std::unordered_set<std::string> seenGiven, seenSurnames;
        for (const Person& p : data().persons) {
            if (seenGiven.insert(p.given).second) given.push_back(toWstring(p.given));
            if (seenSurnames.insert(p.surname).second) surnames.push_back(toWstring(p.surname));
        }
    } else {
        given = scriptWords().given[script];
        surnames = scriptWords().surnames[script];
    }
    std::vector<std::wstring> out;
    if (given.empty() || surnames.empty()) return out;
    std::vector<wchar_t> letters;
    std::map<wchar_t, size_t> letterIndex;
    for (const auto* list : {&given, &surnames})
        for (const std::wstring& w : *list)
            for (wchar_t c : w)
                if (c != L' ' && c != L'-' && letterIndex.emplace(c, letters.size()).second) letters.push_back(c);
    std::unordered_set<std::wstring> seen;
    const size_t combinations = given.size() * surnames.size();
    for (size_t n = 0; out.size() < count && n < count * 50; ++n) {
        std::wstring g = given[n % given.size()], f = surnames[(n / given.size()) % surnames.size()];
        // Round r moves letters on in the script's letters as the digits
        // of r in base (letters) say, a digit a letter of the given name,
        // then of the surname: two texts that differed still differ.
        size_t digits = n / combinations;
        for (std::wstring* w : {&g, &f})
            for (size_t at = 0; at < w->size() && digits > 0; ++at, digits /= letters.size()) {
                const auto letter = letterIndex.find((*w)[at]);
                if (letter != letterIndex.end())
                    (*w)[at] = letters[(letter->second + digits % letters.size()) % letters.size()];
            }
        std::wstring text = writtenName(script, g, f);
        if (script == LATIN_S && n % 2) {
            bool start = true;
            for (wchar_t& c : text) {
                if (c >= L'A' && c <= L'Z' && !start) c = static_cast<wchar_t>(c - L'A' + L'a');
                start = c == L' ' || c == L'-';
            }
        }
        if (seen.insert(text).second) out.push_back(std::move(text));
    }
    return out;
}

// The texts of the cold and warm streams of a script: the first
// ColdNames for the cold one, the WarmNames after them for the warm one
// (the last WarmNames of fewer).
const size_t ColdNames = 100000, WarmNames = 4000;
const std::vector<std::wstring>& streamOf(int script) {
    static std::vector<std::wstring> texts[SCRIPT_COUNT];
    if (texts[script].empty()) texts[script] = streamTexts(script, ColdNames + WarmNames);
    return texts[script];
}

// Pairs of persons from texts [from, to) of a stream, each text in one pair
// at most: pair k is the (2k)th name against the next one for odd k, and
// against its own Latin spelling with two letters swapped for even k (made
// from that text; for Latin the text with two letters swapped). Texts the
// service refuses are left out.
std::vector<std::pair<Name, Name>> streamPairs(Scoring& s, int script, size_t from, size_t to) {
    const std::vector<std::wstring>& texts = streamOf(script);
    to = std::min(to, texts.size());
    std::vector<std::pair<Name, Name>> pairs;
    for (size_t i = from, k = 0; i + 1 < to; i += 2, ++k) {
        try {
            const Name a = s.createName(texts[i]);
            if (k % 2) {
                pairs.emplace_back(a, s.createName(texts[i + 1]));
                continue;
            }
            std::wstring latin = texts[i];
            if (script != LATIN_S) {
                latin = a.givenName;
                if (!latin.empty() && !a.surname.empty()) latin += L" ";
                latin += a.surname;
            }
            pairs.emplace_back(a, s.createName(swapped(latin)));
        } catch (const PxException&) {
        }
    }
    return pairs;
}

// ONOMIX_BENCH_ITERATIONS when set, else one pass over the cold pairs.
void coldIterations(benchmark::internal::Benchmark* b) {
    const char* n = std::getenv("ONOMIX_BENCH_ITERATIONS");
    b->Iterations(n && std::atol(n) > 0 ? std::atol(n) : long(ColdNames / 2));
}

// BM_CompareScriptsCold/script:S: as BM_CompareScripts, but every pair of
// names new to the service (a stream of 100,000 texts of the script, 50,000
// pairs, each compared once): what a screening of names never seen before
// pays, the caches' misses included. BM_CompareScriptsWarm/script:S: 2,000
// pairs of the stream's next 4,000 texts (with their Latin spellings, a
// working set of 4,000 names), cycled: a working set as large as the
// service's cache of compared names holds, all of it found there once the
// first round is done.
void compareStream(benchmark::State& state, bool cold) {
    const int script = static_cast<int>(state.range(0));
    data();  // the corpus first: the service's start-up changes the working folder
    Scoring& s = scoring();
    // The warm texts are the stream's last, however few it has.
    const size_t warmFrom = streamOf(script).size() - std::min(streamOf(script).size(), WarmNames);
    const std::vector<std::pair<Name, Name>> pairs =
        cold ? streamPairs(s, script, 0, warmFrom) : streamPairs(s, script, warmFrom, warmFrom + WarmNames);
    if (pairs.empty()) {
        state.SkipWithError("no pairs");
        return;
    }
    if (!cold) {
        CompareData d;
        for (const auto& p : pairs) s.compare(p.first, p.second, L"", false, d);
    }
    state.SetLabel(ScriptNames[script]);
    const long sum = comparePairs(state, s, pairs);
    state.counters["pairs"] = double(pairs.size());
    state.counters["working_set_names"] = double(2 * pairs.size());
    state.counters["stream_texts"] = double(streamOf(script).size());
    state.counters["mean_score"] = double(sum) / double(state.iterations());
}

void BM_CompareScriptsCold(benchmark::State& state) { compareStream(state, true); }
BENCHMARK(BM_CompareScriptsCold)
    ->DenseRange(0, SCRIPT_COUNT - 1)
    ->ArgName("script")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(coldIterations);

void BM_CompareScriptsWarm(benchmark::State& state) { compareStream(state, false); }
BENCHMARK(BM_CompareScriptsWarm)
    ->DenseRange(0, SCRIPT_COUNT - 1)
    ->ArgName("script")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(fixedIterations);

// Preprocessed names of the pairs in turn, one comparison an iteration.
void comparePreprocessedPairs(benchmark::State& state, const std::vector<std::pair<Name, Name>>& pairs) {
    Scoring& s = scoring();
    std::vector<std::pair<PreprocessedName, PreprocessedName>> blobs;
    for (const auto& p : pairs)
        blobs.emplace_back(s.createPreprocessedName(p.first), s.createPreprocessedName(p.second));
    PreprocessedNameCompareData d;
    size_t i = 0;
    long sum = 0;
    for (auto _ : state) {
        const auto& p = blobs[i++ % blobs.size()];
        s.compare(p.first, p.second, L"", d);
        sum += d.nameScore;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    state.counters["pairs"] = double(pairs.size());
    state.counters["mean_score"] = double(sum) / double(state.iterations());
}

void BM_ComparePreprocessed(benchmark::State& state) { comparePreprocessedPairs(state, personPairs(true)); }
BENCHMARK(BM_ComparePreprocessed)->Unit(benchmark::kMicrosecond)->Apply(fixedIterations);

void BM_ComparePreprocessedScripts(benchmark::State& state) {
    const int script = static_cast<int>(state.range(0));
    const std::vector<std::pair<Name, Name>> pairs = scriptPairs(script);
    if (pairs.empty()) {
        state.SkipWithError("no pairs");
        return;
    }
    state.SetLabel(ScriptNames[script]);
    comparePreprocessedPairs(state, pairs);
}
BENCHMARK(BM_ComparePreprocessedScripts)
    ->DenseRange(0, SCRIPT_COUNT - 1)
    ->ArgName("script")
    ->Unit(benchmark::kMicrosecond)
    ->Apply(fixedIterations);

void BM_ComparePreprocessedOrganisations(benchmark::State& state) {
    const std::vector<std::wstring>& texts = data().organisations;
    Scoring& s = scoring();
    std::vector<std::pair<Name, Name>> pairs;
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        const Name a = s.createName(texts[i]);
        if (a.category != ORGANIZATIONSET) continue;
        const Name b = s.createName(i % 2 ? texts[i + 1] : swapped(texts[i]));
        if (b.category == ORGANIZATIONSET) pairs.emplace_back(a, b);
    }
    comparePreprocessedPairs(state, pairs);
}
BENCHMARK(BM_ComparePreprocessedOrganisations)->Unit(benchmark::kMicrosecond)->Apply(fixedIterations);

void BM_CreateName(benchmark::State& state) {
    const Data& d = data();
    const std::vector<std::wstring>* lists[] = {&d.personTexts, &d.organisations, &d.cyrillic, &d.latinMarks,
                                                &d.scripts};
    const std::vector<std::wstring>& texts = *lists[state.range(0)];
    Scoring& s = scoring();
    size_t i = 0, organisations = 0;
    for (auto _ : state) {
        const Name n = s.createName(texts[i++ % texts.size()]);
        organisations += n.category == ORGANIZATIONSET;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["texts"] = double(texts.size());
    state.counters["organisation_share"] = double(organisations) / double(state.iterations());
}
BENCHMARK(BM_CreateName)->DenseRange(0, 4)->ArgName("kind")->Unit(benchmark::kMicrosecond)->Apply(fixedIterations);

double oneCallerRate[2] = {0, 0};

void BM_RawPairs(benchmark::State& state) {
    const int callers = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<std::wstring>& texts = kind == 0 ? data().personTexts : data().scripts;
    Scoring& s = scoring();
    const size_t perCaller = 5000;
    double rate = 0, waited = 0;
    for (auto _ : state) {
        std::atomic<size_t> done{0};
        lockwait::reset();
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int t = 0; t < callers; ++t)
            threads.emplace_back([&, t] {
                CompareData d;
                for (size_t i = 0; i < perCaller; ++i) {
                    const size_t k = (static_cast<size_t>(t) * 131 + i) % (texts.size() - 1);
                    // A text the service refuses (a script no module reads)
                    // still counts: the service did its work on it.
                    try {
                        const Name a = s.createName(texts[k]), b = s.createName(texts[k + 1]);
                        s.compare(a, b, L"", false, d);
                    } catch (const PxException&) {
                    }
                    ++done;
                }
            });
        for (std::thread& t : threads) t.join();
        const double seconds = benchlists::msSince(t0) / 1000.0;
        waited = lockwait::totalSeconds();
        state.SetIterationTime(seconds);
        rate = double(done) / seconds;
    }
    state.counters["pairs_per_second"] = rate;
    state.counters["lock_wait_s"] = waited;
    if (callers == 1) oneCallerRate[kind] = rate;
    if (callers > 1 && oneCallerRate[kind] > 0) state.counters["ratio_to_one_caller"] = rate / oneCallerRate[kind];
    std::cerr << callers << " callers" << (kind ? ", several scripts" : "") << ": ";
    lockwait::report(std::cerr, 6);
}
BENCHMARK(BM_RawPairs)
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({1, 1})
    ->Args({8, 1})
    ->ArgNames({"callers", "scripts"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
