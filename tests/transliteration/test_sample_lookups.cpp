// The names the sample modules look up whole (data/sample/translit/) leave
// out the part of the name dataset held out for the check sets
// (data/names/held_out.csv): no entry writes a held-out name's text, and no
// entry is keyed on a held-out name's native form. A cross-script check on
// the held-out names then measures the modules' rules, not a table filled
// from the names it checks.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/zylio.h"

namespace {

std::string sampleDir() { return std::string(ONOMIX_SAMPLE_DIR); }

struct HeldOut {
    std::set<std::string> texts;
    std::set<std::string> natives;
};

HeldOut readHeldOut() {
    HeldOut out;
    onomix::io::CsvReader in((sampleDir() + "/../names/held_out.csv").c_str(), false);
    std::vector<std::string> f;
    bool header = true;
    while (in.readRecord(f)) {
        if (header) {
            header = false;
            continue;
        }
        if (f.size() != 5) continue;
        out.texts.insert(f[4]);
        if (!f[2].empty()) out.natives.insert(f[2]);
    }
    return out;
}

std::string trim(const std::string& s) {
    const std::size_t b = s.find_first_not_of(" \t'");
    if (b == std::string::npos) return "";
    const std::size_t e = s.find_last_not_of(" \t'");
    return s.substr(b, e - b + 1);
}

// A spelling an entry writes: capitals, blanks, hyphens and apostrophes,
// two letters or more.
bool isSpelling(const std::string& s) {
    int letters = 0;
    for (char c : s) {
        if (c >= 'A' && c <= 'Z') {
            ++letters;
        } else if (c != ' ' && c != '-' && c != '\'') {
            return false;
        }
    }
    return letters >= 2;
}

// The runs of non-ASCII bytes of a text: the native letters a rule or a
// lookup comment names.
std::vector<std::string> nativeRuns(const std::string& s) {
    std::vector<std::string> runs;
    std::string run;
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            run += c;
        } else if (!run.empty()) {
            runs.push_back(run);
            run.clear();
        }
    }
    if (!run.empty()) runs.push_back(run);
    return runs;
}

struct Entry {
    std::string where;
    std::string natives;  // the native runs, joined
    std::string spelling;
};

// Sections that read characters by a published table of sounds, not names:
// the Han module's reading of a foreign name by the transcription table
// (约 YO, 翰 HAN), whose syllables may spell a name (朗 LANG) without
// reading one.
const char* const SOUND_TABLES[] = {"HanNames-Foreign"};

// The entries of a rules file that turn a name in its script into a Latin
// spelling: rules and lookup lines whose left side (or, in a lookup list,
// whose comment) names native letters and whose right side is a spelling.
std::vector<Entry> lookupEntries(const std::string& path, const std::string& file, const HeldOut& seen, int& examined) {
    std::vector<Entry> hits;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    int lineNo = 0;
    bool soundTable = false;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.rfind("%%", 0) == 0) {
            soundTable = false;
            for (const char* section : SOUND_TABLES)
                soundTable = soundTable || line.compare(2, std::string(section).size() + 1, std::string(section) + ":") == 0;
            continue;
        }
        if (line.empty() || line[0] == '#' || soundTable) continue;
        std::string code = line, comment;
        const std::size_t hash = line.find(" #");
        if (hash != std::string::npos) {
            code = line.substr(0, hash);
            comment = line.substr(hash + 2);
        }
        std::size_t start = 0;
        while (start < code.size()) {
            std::size_t end = code.find(';', start);
            if (end == std::string::npos) end = code.size();
            const std::string rule = code.substr(start, end - start);
            start = end + 1;
            const std::size_t arrow = rule.find('>');
            if (arrow == std::string::npos) continue;
            const std::string spelling = trim(rule.substr(arrow + 1));
            std::vector<std::string> natives = nativeRuns(rule.substr(0, arrow));
            for (const std::string& n : nativeRuns(comment)) natives.push_back(n);
            if (!isSpelling(spelling) || natives.empty()) continue;
            ++examined;
            bool held = seen.texts.count(spelling) > 0;
            std::string joined;
            for (const std::string& n : natives) {
                held = held || seen.natives.count(n) > 0;
                joined += (joined.empty() ? "" : " ") + n;
            }
            if (held) hits.push_back({file + ":" + std::to_string(lineNo), joined, spelling});
        }
    }
    return hits;
}

}  // namespace

TEST(SampleLookups, HoldNoHeldOutName) {
    const HeldOut heldOut = readHeldOut();
    ASSERT_GT(heldOut.texts.size(), 300u);
    ASSERT_GT(heldOut.natives.size(), 300u);
    // The modules whose tables hold names or name syllables. Not read here:
    // the Myanmar module's syllables, which part the syllables of a word and
    // are no names (see data/sample/README.md).
    const char* files[] = {"arabic.rules",   "armenian.rules", "bengali.rules",   "cyrillic.rules", "devanagari.rules",
                           "ethiopic.rules", "georgian.rules", "greek.rules",     "gujarati.rules", "gurmukhi.rules",
                           "han.rules",      "hangul.rules",   "hebrew.rules",    "kana.rules",     "kannada.rules",
                           "khmer.rules",    "lao.rules",      "malayalam.rules", "oriya.rules",    "sinhala.rules",
                           "syriac.rules",   "tamil.rules",    "telugu.rules",    "thaana.rules",   "thai.rules",
                           "tibetan.rules"};
    int examined = 0;
    for (const char* file : files) {
        for (const Entry& e : lookupEntries(sampleDir() + "/translit/" + file, file, heldOut, examined)) {
            ADD_FAILURE() << e.where << ": " << e.natives << " > " << e.spelling << " is a held-out name";
        }
    }
    // The Thai, Hebrew, Khmer, Hangul, Bengali and Oriya tables alone hold
    // several hundred names: a reading that finds few has lost its way.
    EXPECT_GT(examined, 400);
}

// The reading above finds what it should: a held-out text or native form
// in a rule, in a lookup line or in a lookup comment.
TEST(SampleLookups, ReadingFindsHeldOutEntries) {
    HeldOut heldOut;
    heldOut.texts = {"CHHORN", "SOMSAK"};
    heldOut.natives = {"ជាម", "דוד"};
    const std::string path = testing::TempDir() + "onomix_lookup_probe.rules";
    {
        std::ofstream out(path);
        out << "# \u1786\u1793 > CHHORN is a comment\n"
               "%%Probe: Rules\n"
               "$edge { \u1786\u1793 } $edge > CHHORN;\n"
               "$edge { \u1787\u17B6\u1798 } $edge > CHEAM;\n"
               "\uAE40 > KIM; \uC870 > CHO;\n"
               "SMSAKDI > SOMSAK   # \u0E2A\u0E21\n"
               "dwd > DAVID   # \u05D3\u05D5\u05D3\n"
               "\u1780 > k;\n";
    }
    int examined = 0;
    const std::vector<Entry> hits = lookupEntries(path, "probe", heldOut, examined);
    std::set<std::string> spellings;
    for (const Entry& e : hits) spellings.insert(e.spelling);
    EXPECT_EQ((std::set<std::string>{"CHHORN", "CHEAM", "SOMSAK", "DAVID"}), spellings);
    EXPECT_EQ(6, examined);
}
