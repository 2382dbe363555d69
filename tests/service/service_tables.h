#ifndef ONOMIX_TESTS_SERVICE_SERVICE_TABLES_H
#define ONOMIX_TESTS_SERVICE_SERVICE_TABLES_H

// The inputs of the pinned tables of the service path (test_service_tables):
// texts for createName in every script the sample modules read, pairs for
// compare, list files and queries for a search. Everything comes from the
// repository's data (the name corpus, the native and popular-name lists,
// the evaluation tables, the sample lists and transliteration modules)
// through seeded random choices of our own, so the same inputs come out on
// every platform.

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/ustring.h"
#include "runtime/zylculture.h"
#include "support/name_pairs.h"

namespace svctables {

using onomix::Culture;
using onomix::toWstring;
namespace namegen = onomix::namegen;

// The repository's folders, from the sample folder the tests are built with.
inline std::string root() { return std::string(ONOMIX_SAMPLE_DIR) + "/../.."; }
inline std::string rootFile(const std::string& relative) { return root() + "/" + relative; }

// The fields of a CSV line; a field in double quotes may hold commas, two
// double quotes inside one stand for one.
inline std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else if (c != '\r') {
            out.back() += c;
        }
    }
    return out;
}

typedef std::map<std::string, std::string> Row;

// The rows of a CSV file with a header line, by column name; lines starting
// with "#" are comments, a byte order mark before the header is dropped.
inline std::vector<Row> csvRows(const std::string& path) {
    std::ifstream in(path);
    std::vector<Row> rows;
    std::vector<std::string> header;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (header.empty()) {
            if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            header = csvFields(line);
            continue;
        }
        const std::vector<std::string> f = csvFields(line);
        Row row;
        for (size_t i = 0; i < f.size() && i < header.size(); ++i) row[header[i]] = f[i];
        rows.push_back(row);
    }
    return rows;
}

// The records of a headerless CSV file (the sample lists).
inline std::vector<std::vector<std::string>> csvRecords(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out.push_back(csvFields(line));
    return out;
}

// A text to make a name of, and the parts a caller that knows them would
// hand over. Empty parts: the text is split at its last blank.
struct Text {
    std::string text;
    std::string surname, givenName;
    Culture surnameCulture = -1, givenNameCulture = -1;
    bool organisation = false;
};

inline std::string upper(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// ASCII upper case to "Title Case" word by word.
inline std::string titleCase(const std::string& s) {
    std::string out(s);
    bool start = true;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z' && !start) c = static_cast<char>(c - 'A' + 'a');
        start = c == ' ' || c == '-';
    }
    return out;
}

inline std::string lowerCase(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The surname and given name of a given-name-first text: the last word and
// everything before it.
inline void splitParts(const Text& t, std::string& surname, std::string& givenName) {
    if (!t.surname.empty() || !t.givenName.empty()) {
        surname = t.surname;
        givenName = t.givenName;
        return;
    }
    const size_t blank = t.text.find_last_of(' ');
    if (blank == std::string::npos) {
        surname = t.text;
        givenName.clear();
        return;
    }
    surname = t.text.substr(blank + 1);
    givenName = t.text.substr(0, blank);
}

// A culture of the sample's defaults for a text that has none of its own.
inline Culture someCulture(size_t i) {
    static const Culture cultures[] = {1, 4, 6, 7, 8, 19, 2, 3, 5, 14, 0, 41, 17, 12};
    return cultures[i % (sizeof cultures / sizeof cultures[0])];
}

// Words drawn from the letters (and marks after a letter) a module reads:
// those of its handled set that its rules file names, or, for a module that
// leaves its script to ICU's own transliterators, the set's letters in the
// blocks of everyday writing. Only characters assigned in Unicode 6.0 are
// drawn, so that a newer ICU draws the same ones.
class ScriptWords {
public:
    ScriptWords(const std::string& handledPattern, const std::string& rulesText) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeSet handled(icu::UnicodeString::fromUTF8("[" + handledPattern + "&[:Age=6.0:]]"), status);
        const icu::UnicodeSet letter(icu::UnicodeString::fromUTF8("[[:L:]-[:Lu:]]"), status);
        const icu::UnicodeSet mark(icu::UnicodeString::fromUTF8("[:M:]"), status);
        if (U_FAILURE(status)) return;
        icu::UnicodeSet named;
        const icu::UnicodeString rules = icu::UnicodeString::fromUTF8(rulesText).unescape();
        for (int32_t i = 0; i < rules.length(); i = rules.moveIndex32(i, 1)) named.add(rules.char32At(i));
        named.retainAll(handled);
        for (int32_t i = 0; i < named.size(); ++i) {
            const UChar32 c = named.charAt(i);
            if (letter.contains(c)) letters_.push_back(c);
            if (mark.contains(c)) marks_.push_back(c);
        }
        if (letters_.size() >= 20) return;
        letters_.clear();
        marks_.clear();
        icu::UnicodeSet everyday(
            icu::UnicodeString::fromUTF8(
                "[[\\u0000-\\u1FFF \\u3041-\\u30FF \\u4E00-\\u9FA5 \\uAC00-\\uD7A3]&[:NFKC_QC=Yes:]]"),
            status);
        everyday.retainAll(handled);
        everyday.retainAll(letter);
        for (int32_t i = 0; i < everyday.size() && i < 20000; ++i) letters_.push_back(everyday.charAt(i));
    }
    bool empty() const { return letters_.empty(); }

    std::string words(namegen::Random& random) {
        icu::UnicodeString out;
        const unsigned count = 1 + static_cast<unsigned>(random.below(3));
        for (unsigned w = 0; w < count; ++w) {
            if (w > 0) out.append(random.below(8) == 0 ? UChar(',') : UChar(' '));
            const unsigned length = 2 + static_cast<unsigned>(random.below(6));
            for (unsigned k = 0; k < length; ++k) {
                out.append(letters_[random.below(letters_.size())]);
                if (!marks_.empty() && random.below(4) == 0) out.append(marks_[random.below(marks_.size())]);
            }
        }
        std::string utf8;
        out.toUTF8String(utf8);
        return utf8;
    }

private:
    std::vector<UChar32> letters_, marks_;
};

// The handled-set pattern and the text of each sample transliteration
// module, in the configuration's order.
inline std::vector<std::pair<std::string, std::string>> sampleModules() {
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream cfg(rootFile("data/sample/onomix.cfg"));
    for (std::string line; std::getline(cfg, line);) {
        if (line.compare(0, 7, "Module=") != 0) continue;
        std::ifstream rules(rootFile(line.substr(7)));
        std::string pattern, text;
        for (std::string l; std::getline(rules, l);) {
            if (l.compare(0, 14, "Chars-Handled:") == 0) {
                pattern = l.substr(14);
                pattern.erase(0, pattern.find_first_not_of(' '));
            } else if (!l.empty() && l[0] != '#') {
                text += l.substr(0, l.find('#')) + "\n";
            }
        }
        out.emplace_back(pattern, text);
    }
    return out;
}

// Latin letters with marks, and the odd characters the Latin module reads
// with a rule of its own.
inline std::string latinWithMarks(namegen::Random& random) {
    static const char* const letters[] = {
        "\xC3\xA9",     "\xC3\xA8", "\xC3\xBC",   "\xC3\xB6", "\xC3\xA4",     "\xC3\x9F", "\xC3\xB1",
        "\xC3\xA7",     "\xC3\xB8", "\xC3\xA5",   "\xC3\xA6", "\xC5\x82",     "\xC5\x9B", "\xC5\xBE",
        "\xC4\x8D",     "\xC5\x99", "\xC4\x9F",   "\xC4\xB1", "\xC5\x91",     "\xC3\xB0", "\xC3\xBE",
        "\xE1\xBA\xBF", "\xC6\xA1", "\xC6\xB0",   "\xC8\x99", "\xC8\x9B",     "\xC3\x89", "\xC3\x96",
        "\xC5\x81",     "\xC4\x90", "l\xC2\xB7l", "\xC2\xB7", "\xEA\x9C\xB2", "\xC9\x99", "\xC5\x93"};
    std::string out;
    const unsigned words = 1 + static_cast<unsigned>(random.below(3));
    for (unsigned w = 0; w < words; ++w) {
        if (w > 0) out += random.below(6) == 0 ? "-" : " ";
        const unsigned length = 2 + static_cast<unsigned>(random.below(7));
        for (unsigned k = 0; k < length; ++k) {
            if (random.below(3) == 0)
                out += letters[random.below(sizeof letters / sizeof letters[0])];
            else
                out += static_cast<char>((k == 0 ? 'A' : 'a') + random.below(26));
        }
    }
    return out;
}

// Texts the service refuses or treats apart: blank, too long, format
// characters, mixed scripts, Han with a comma, digits.
inline std::vector<Text> edgeTexts() {
    std::vector<Text> out;
    auto add = [&](const std::string& s) {
        Text t;
        t.text = s;
        out.push_back(t);
    };
    for (const char* s : {"", " ", "---", ", ,", "@.", "12345", "JOHN \xE2\x80\x8FSMITH",
                          "\xE2\x80\x8E\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "JOHN \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                          "\xE7\x8E\x8B,\xE5\xB0\x8F\xE6\x98\x8E", "\xE7\x8E\x8B \xE5\xB0\x8F\xE6\x98\x8E",
                          "O'NEIL-SMITH, MARY ANN", "SMITH  ,  JOHN -- A", "DR. JOHN A. SMITH JR.", "ACME & SONS LTD.",
                          "J.R.R. TOLKIEN", "\xEF\xBC\xAA\xEF\xBC\xAF\xEF\xBC\xA8\xEF\xBC\xAE",
                          "Mc\xC2\xB7"
                          "Donald",
                          "\xEE\x84\x91JOHN"}) {
        add(s);
    }
    std::string words;
    for (int i = 0; i < 65; ++i) words += i % 2 ? "SMITH " : "JOHN ";
    add(words);
    add(std::string(4097, 'A'));
    add(std::string(1025, 'B'));
    return out;
}

// At least 20,000 texts: persons and organisations of the corpus generator
// written as callers write them; the corpus's other names; native and
// popular names in their own scripts and romanized; the evaluation tables;
// the sample lists; words of every sample module's script; Latin with
// marks; the edge cases.
inline std::vector<Text> createTexts() {
    std::vector<Text> out;
    namegen::Random random(4101);

    {
        const namegen::Corpus corpus = namegen::Corpus::load(rootFile("data/names"));
        namegen::Options options;
        options.count = 7000;
        options.seed = 4102;
        options.orgPercent = 25;
        namegen::Generator generator(corpus, options);
        std::vector<std::string> r;
        static const char* const titles[] = {"DR", "Mr.", "MRS", "Prof.", "HRH", "Sir"};
        static const char* const qualifiers[] = {"JR", "Sr.", "III", "PhD", "ESQ"};
        for (size_t i = 0; i < options.count; ++i) {
            generator.next(r);
            Text t;
            if (r[1] != "P" || r.size() < 6) {
                t.organisation = true;
                t.text = r[2];
                if (i % 5 == 1) t.text = titleCase(t.text);
                if (i % 7 == 2) t.text = "The " + t.text;
                out.push_back(t);
                continue;
            }
            const std::string& sn = r[2];
            const std::string& gn = r[3];
            t.surname = sn;
            t.givenName = gn;
            t.surnameCulture = std::atoi(r[4].c_str());
            t.givenNameCulture = std::atoi(r[5].c_str());
            switch (i % 9) {
            case 0:
                t.text = gn + " " + sn;
                break;
            case 1:
                t.text = titleCase(gn + " " + sn);
                break;
            case 2:
                t.text = sn + ", " + gn;
                break;
            case 3:
                t.text = std::string(titles[random.below(6)]) + " " + titleCase(gn) + " " + titleCase(sn);
                break;
            case 4:
                t.text = gn + " " + static_cast<char>('A' + random.below(26)) + ". " + sn + " " +
                         qualifiers[random.below(5)];
                break;
            case 5:
                t.text = lowerCase(gn + " " + sn);
                break;
            case 6:
                t.text = sn + " " + gn;
                break;
            case 7:
                t.text = gn.substr(0, 1) + ". " + sn;
                break;
            default:
                t.text = gn + "  " + sn + " ";
            }
            out.push_back(t);
        }
    }

    for (const Row& row : csvRows(rootFile("data/names/names_other.csv"))) {
        Text t;
        t.text = row.at("text");
        out.push_back(t);
    }

    {
        // Native spellings alone, romanized alone, and given name with
        // surname of one country in either form.
        const std::vector<Row> rows = csvRows(rootFile("data/names/native_names.csv"));
        std::map<std::string, std::vector<const Row*>> given, surnames;
        for (const Row& row : rows) {
            Text native, romanized;
            native.text = row.at("native");
            romanized.text = row.at("text");
            out.push_back(native);
            out.push_back(romanized);
            (row.at("field") == "given" ? given : surnames)[row.at("country")].push_back(&row);
        }
        for (const auto& country : given) {
            const auto s = surnames.find(country.first);
            if (s == surnames.end()) continue;
            for (size_t i = 0; i < country.second.size(); ++i) {
                const Row& g = *country.second[i];
                const Row& f = *s->second[(i * 7) % s->second.size()];
                Text native, romanized;
                native.text = g.at("native") + " " + f.at("native");
                native.surname = f.at("native");
                native.givenName = g.at("native");
                romanized.text = g.at("text") + " " + f.at("text");
                out.push_back(native);
                out.push_back(romanized);
            }
        }
    }

    {
        const std::string dir = rootFile("data/names/popular-names-by-country/");
        const std::vector<Row> forenames = csvRows(dir + "common-forenames-by-country.csv");
        const std::vector<Row> surnames = csvRows(dir + "common-surnames-by-country.csv");
        std::map<std::string, std::vector<const Row*>> byCountry;
        for (const Row& row : surnames) byCountry[row.at("Country")].push_back(&row);
        for (size_t i = 0; i < forenames.size(); ++i) {
            const Row& g = forenames[i];
            const auto s = byCountry.find(g.at("Country"));
            Text native, romanized;
            native.text = g.at("Localized Name");
            romanized.text = g.at("Romanized Name");
            if (s != byCountry.end()) {
                const Row& f = *s->second[(i * 5) % s->second.size()];
                native.surname = f.at("Localized Name");
                native.givenName = g.at("Localized Name");
                native.text += " " + native.surname;
                romanized.text += " " + f.at("Romanized Name");
            }
            out.push_back(native);
            out.push_back(romanized);
        }
        for (const Row& f : surnames) {
            Text native;
            native.text = f.at("Localized Name");
            out.push_back(native);
        }
    }

    for (const Row& row : csvRows(rootFile("tests/data/eval/cross_script_pairs.csv"))) {
        Text a, b;
        a.text = row.at("name1");
        b.text = row.at("name2");
        a.organisation = b.organisation = row.at("schema") != "Person";
        out.push_back(a);
        out.push_back(b);
    }
    for (const Row& row : csvRows(rootFile("tests/data/eval/real_person_names.csv"))) {
        Text t;
        t.text = row.at("text");
        t.surname = row.at("surname");
        t.givenName = row.at("given");
        out.push_back(t);
    }
    for (const Row& row : csvRows(rootFile("tests/data/eval/well_known_names.csv"))) {
        Text t;
        t.text = row.at("text");
        out.push_back(t);
    }

    for (const char* list : {"data/sample/names_list.csv", "data/sample/watchlist.csv"}) {
        for (const std::vector<std::string>& r : csvRecords(rootFile(list))) {
            if (r.size() < 3) continue;
            Text t;
            if (r.size() >= 4 && r[1] == "P") {
                t.surname = r[2];
                t.givenName = r[3];
                t.text = r[3] + " " + r[2];
                if (r.size() >= 6) {
                    t.surnameCulture = std::atoi(r[4].c_str());
                    t.givenNameCulture = std::atoi(r[5].c_str());
                }
            } else {
                t.text = r[2];
                t.organisation = r[1] == "O";
            }
            out.push_back(t);
        }
    }

    for (const auto& module : sampleModules()) {
        ScriptWords words(module.first, module.second);
        if (words.empty()) continue;
        for (int i = 0; i < 40; ++i) {
            Text t;
            t.text = words.words(random);
            out.push_back(t);
        }
    }
    for (int i = 0; i < 600; ++i) {
        Text t;
        t.text = latinWithMarks(random);
        out.push_back(t);
    }
    for (const Text& t : edgeTexts()) out.push_back(t);
    return out;
}

// A pair of texts to compare, both as full texts (cultures -1, as createName
// returns them) and as parts with cultures.
struct PairCase {
    Text a, b;
};

inline Text fromEngineName(const onomix::questor::Name& n) {
    Text t;
    if (n.category == 2) {
        t.organisation = true;
        t.text = n.gn;
        return t;
    }
    t.surname = n.sn;
    t.givenName = n.gn;
    t.surnameCulture = n.snCulture;
    t.givenNameCulture = n.gnCulture;
    t.text = n.gn.empty() ? n.sn : n.sn.empty() ? n.gn : n.gn + " " + n.sn;
    return t;
}

// `count` pairs: mostly the corpus pairs the engine's score table uses
// (persons and organisations against a misspelt, shortened, titled,
// variant or unrelated form), then native spellings against their
// romanized forms and the evaluation table's cross-script pairs.
inline std::vector<PairCase> comparePairs(size_t count) {
    std::vector<PairCase> out;
    std::vector<PairCase> crossScript;
    for (const Row& row : csvRows(rootFile("tests/data/eval/cross_script_pairs.csv"))) {
        PairCase p;
        p.a.text = row.at("name1");
        p.b.text = row.at("name2");
        p.a.organisation = p.b.organisation = row.at("schema") != "Person";
        crossScript.push_back(p);
    }
    for (const Row& row : csvRows(rootFile("data/names/native_names.csv"))) {
        PairCase p;
        p.a.text = row.at("native");
        p.b.text = row.at("text");
        crossScript.push_back(p);
    }
    namepairs::PairMaker maker(rootFile("data/names"), rootFile("data/sample"), 4103);
    size_t cross = 0;
    for (size_t i = 0; out.size() < count; ++i) {
        if (i % 8 == 5 && cross < crossScript.size()) {
            PairCase p = crossScript[cross++];
            p.a.surnameCulture = p.a.givenNameCulture = someCulture(i);
            p.b.surnameCulture = p.b.givenNameCulture = someCulture(i + 3);
            out.push_back(p);
            continue;
        }
        const namepairs::Pair pair = maker.next();
        PairCase p;
        p.a = fromEngineName(pair.query);
        p.b = fromEngineName(pair.data);
        out.push_back(p);
    }
    return out;
}

}  // namespace svctables

#endif
