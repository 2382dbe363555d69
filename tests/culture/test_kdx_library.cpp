// The name-data library libKordex.so as the trie reader meets it: the image
// built from the name corpus and embedded, and the ONOMIX_KDX_IMAGE switch.
// The library reads the switch once per process: a case that points it at
// another image runs in a fresh process (support/fresh_process.h), and the
// cases run where the program runs read the embedded image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "culture/KDX.h"
#include "culture/kdx_images.h"
#include "runtime/pxexcept.h"
#include "support/fresh_process.h"
#include "support/kdx_fixture.h"
#include "support/scratch_files.h"

extern "C" const void* rawKDX(void);

using namespace onomix;
using namespace onomix::kdx;
using kdxtest::Recorder;

namespace {

std::string constructionError() {
    try {
        KDX kdx;
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(KordexLibrary, AFixtureImageFromThePath) {
    IN_A_FRESH_PROCESS();
    setenv("ONOMIX_KDX_IMAGE", ONOMIX_KDX_FIXTURE, 1);
    KDX kdx;
    struct Case {
        const char* key;
        std::vector<std::string> calls;
    } cases[] = {
        {"SMITH", {"reset", "75:433,0,0,0", "237:1301,0,0,0"}},
        {"JOHN", {"reset", "237:0,0,0,228"}},
        {"MARIA", {"reset", "47:0,900,0,0", "236:0,0,0,40"}},  // female, then unknown gender
        {"JOSE", {"reset", "47:0,0,700,0"}},
        {"KIM", {"reset", "117:16777215,0,0,0"}},  // 20,000,000 clipped
        {"O'NEIL", {"reset", "34:42,0,0,0"}},      // O'NEIL and ONEIL are one key
        {"van-der-berg", {"reset", "30:12,0,0,0"}},
    };
    for (const auto& c : cases) {
        Recorder r;
        EXPECT_TRUE(kdx.containsKey(c.key, r)) << c.key;
        EXPECT_EQ(c.calls, r.calls) << c.key;
    }
    FieldCounts none;
    EXPECT_FALSE(kdx.containsKey("JONES", none));
    // The builder writes the image length into the header.
    std::ifstream file(ONOMIX_KDX_FIXTURE, std::ios::binary | std::ios::ate);
    EXPECT_EQ(static_cast<std::uint64_t>(file.tellg()), kdx.length());
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A test's own image, built in-process: from a CSV file it is the very image
// kdxbuild wrote from that file at build time.
TEST(KordexLibrary, AnImageWrittenByTheTest) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("kdx_own_", ".kdx");
    const std::string path = kdxfixture::useImageOf(files, ONOMIX_TEST_DATA "/culture/kdx_small.csv");
    EXPECT_EQ(fileBytes(ONOMIX_KDX_FIXTURE), fileBytes(path));
    KDX kdx;
    FieldCounts counts;
    ASSERT_TRUE(kdx.containsKey("JOSE", counts));
    EXPECT_EQ(700, counts.gnCount);
}

TEST(KordexLibrary, AnImageFromABuilder) {
    IN_A_FRESH_PROCESS();
    onomix::kordex::ImageBuilder b;
    onomix::kordex::Counts c;
    c.sn = 5;
    b.add("SMITH", onomix::kordex::countryNumber("GB"), c);
    scratch::Files files("kdx_builder_", ".kdx");
    kdxfixture::useImage(files, b);
    Recorder r;
    ASSERT_TRUE(KDX().containsKey("SMITH", r));
    EXPECT_EQ((std::vector<std::string>{"reset", "75:5,0,0,0"}), r.calls);
}

TEST(KordexLibrary, SetButEmptyMeansNoNameData) {
    IN_A_FRESH_PROCESS();
    setenv("ONOMIX_KDX_IMAGE", "", 1);
    EXPECT_EQ(nullptr, rawKDX());
    EXPECT_EQ("QLMN056E Could not load KDX Library", constructionError());
}

TEST(KordexLibrary, AnUnreadableFileMeansNoNameData) {
    IN_A_FRESH_PROCESS();
    setenv("ONOMIX_KDX_IMAGE", "/nonexistent/names.kdx", 1);
    EXPECT_EQ("QLMN056E Could not load KDX Library", constructionError());
}

// A file shorter than the header is followed by zero bytes, so the header
// check fails where the zeros begin instead of reading past the file.
TEST(KordexLibrary, AShortFileFailsTheHeaderCheck) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("kdx_short_", ".kdx");
    setenv("ONOMIX_KDX_IMAGE", files.write("Q.V.R.Org.").c_str(), 1);
    EXPECT_EQ("QLMS057E 1", constructionError());
}

TEST(KordexLibrary, AFileCutInsideTheHeader) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("kdx_cut_", ".kdx");
    setenv("ONOMIX_KDX_IMAGE",
           files
               .write(std::string("Q.V.R.Org.\0\n1234\0\0\0\x48"
                                  "20",
                                  22))
               .c_str(),
           1);
    EXPECT_EQ("QLMS057E 4", constructionError());  // byte 23 is a zero, not LF
}

TEST(KordexLibrary, TheSwitchIsReadOnce) {
    IN_A_FRESH_PROCESS();
    setenv("ONOMIX_KDX_IMAGE", ONOMIX_KDX_FIXTURE, 1);
    const void* first = rawKDX();
    ASSERT_NE(nullptr, first);
    setenv("ONOMIX_KDX_IMAGE", "", 1);
    EXPECT_EQ(first, rawKDX());
    KDX kdx;
    EXPECT_EQ(first, static_cast<const void*>(kdx.image()));
}

TEST(KordexLibrary, TheEmbeddedImageNumbersCountriesItsOwnWay) {
    unsetenv("ONOMIX_KDX_IMAGE");
    KDX kdx;
    EXPECT_GT(kdx.length(), static_cast<std::uint64_t>(HEADER_LENGTH));
    // KIM in the corpus: given names of Anglo, Russian and German countries
    // and of Vietnam, surnames of Korea (117 here), Vietnam, Cambodia and
    // Kazakhstan; the United States keep their 237.
    Recorder r;
    ASSERT_TRUE(kdx.containsKey("Kim", r));
    EXPECT_EQ((std::vector<std::string>{"reset", "22:0,0,0,2138", "30:0,0,0,18988", "34:0,0,0,1138", "49:0,0,0,1430",
                                        "61:0,0,0,1441", "63:42274,0,0,981", "66:0,0,0,31115", "69:0,0,0,3013",
                                        "75:0,0,0,14514", "76:44800,0,0,0", "108:130933,0,0,98200", "117:414400,0,0,0",
                                        "192:0,0,0,5262", "194:0,0,0,986", "228:0,0,0,6817", "237:0,0,0,59908"}),
              r.calls);
}

// Summed counts per key and country code, as read independently of the
// builder from the corpus files (names.csv with a culture column,
// names_other.csv without), and as the dump of the embedded image shows.
typedef std::tuple<long, long, long, long> Four;
typedef std::map<std::string, std::map<std::string, Four>> Table;

Table corpusTable() {
    Table table;
    std::map<std::string, std::map<std::string, std::pair<long long, long long>>> raw;
    for (const char* path : {ONOMIX_NAME_CORPUS, ONOMIX_OTHER_NAMES}) {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);  // header
        const std::size_t columns = std::count(line.begin(), line.end(), ',') + 1;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string s; std::getline(fields, s, ',');) f.push_back(s);
            if (f.size() != columns || columns < 4) continue;
            std::string key;
            for (char c : f[0]) {
                if (c == ' ' || c == '-') key += '-';
                if (c >= 'A' && c <= 'Z') key += c;
            }
            auto& pair = raw[key][f[columns - 2]];
            (f[1] == "surname" ? pair.first : pair.second) += std::stoll(f[columns - 1]);
        }
    }
    for (const auto& k : raw) {
        for (const auto& c : k.second) {
            table[k.first][c.first] =
                Four(std::min(c.second.first, 16777215LL), 0, 0, std::min(c.second.second, 16777215LL));
        }
    }
    return table;
}

Table dumpTable(const KDX& kdx) {
    std::ostringstream out;
    kdx.dumpKDX(out);
    std::istringstream in(out.str());
    Table table;
    std::string key;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 4, "    ") != 0) {
            key = line;
            table[key];
            continue;
        }
        int country = 0;
        char code[3] = {0, 0, 0};
        long sn, f, m, un;
        const int read =
            std::sscanf(line.c_str(), "    %d(%2c): SN=%ld F=%ld M=%ld UN=%ld", &country, code, &sn, &f, &m, &un);
        EXPECT_EQ(6, read) << line;
        EXPECT_STREQ(countryCodeIndex[country], code) << line;
        table[key][code] = Four(sn, f, m, un);
    }
    return table;
}

TEST(KordexLibrary, BuildThenDumpGivesBackTheCorpusCounts) {
    unsetenv("ONOMIX_KDX_IMAGE");
    KDX kdx;
    const Table fromCorpus = corpusTable();
    const Table fromImage = dumpTable(kdx);
    EXPECT_GT(fromCorpus.size(), 10000u);  // the corpus was read
    EXPECT_EQ(fromCorpus.size(), fromImage.size());
    EXPECT_TRUE(fromCorpus == fromImage);
    // A few keys spelled out, so a failure names them.
    for (const char* key : {"SMITH", "AL-SAYED", "DANGELO", "KIM"}) {
        ASSERT_TRUE(fromCorpus.count(key)) << key;
        EXPECT_TRUE(fromImage.count(key) && fromImage.at(key) == fromCorpus.at(key)) << key;
    }
}

}  // namespace
