// Comparison parameters changed by text: the key table, the value readers,
// the order of application, the defaults file and its lock.

#include "service/CompParmsEx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "runtime/zylio.h"
#include "support/default_parms.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;
using questor::CompParms;

namespace {

// Every member the key table reaches, read as a number, by its member name.
struct Member {
    // Member name as spelled in code; `changed` reports it and `valueOf` looks members up by it.
    const char* name;
    // Reads the member and widens it to double, so bool, enum and double members compare the same
    // way.
    double (*get)(const CompParms&);
};
// Stringizes the member for the name and builds a capture-less lambda, which converts to the plain
// function pointer `get` expects.
#define MEMBER(m)                                                                                                      \
    {                                                                                                                  \
#m, [](const CompParms& p) { return static_cast<double>(p.m); }                                                \
    }
// Only the 22 members listed here are seen by `changed` and `valueOf`, so a member reached by a
// new key must be added here or its change would go unreported.
const Member members[] = {
    MEMBER(nameThreshold),
    MEMBER(threshold),
    MEMBER(weight),
    MEMBER(scoreType),
    MEMBER(leftBias),
    MEMBER(noNameScore),
    MEMBER(nameUnknownScore),
    MEMBER(matchVariants),
    MEMBER(matchInitials),
    MEMBER(initialOnTokenScore),
    MEMBER(initialOnInitialScore),
    MEMBER(oopsFactor),
    MEMBER(anchorType),
    MEMBER(anchorFactor),
    MEMBER(doCompressedScore),
    MEMBER(compressedScoreMax),
    MEMBER(compressedScoreFactor),
    MEMBER(scoreMode),
    MEMBER(missingStemFactor),
    MEMBER(regularizeScoreMax),
    MEMBER(crossFactor),
    MEMBER(alignedFactor),
};
#undef MEMBER

// Names of the members whose values differ.
std::vector<std::string> changed(const CompParms& a, const CompParms& b) {
    // Names come out in the order of the `members` table, so expected vectors with several names
    // must follow that order, e.g. threshold before matchInitials.
    std::vector<std::string> out;
    // Comparison is on the widened doubles with !=, so a NaN member always counts as changed.
    for (const Member& m : members)
        if (m.get(a) != m.get(b)) out.push_back(m.name);
    return out;
}

// Linear search by exact name; an unknown name records a non-fatal failure and returns NaN, which
// makes any comparison with it fail as well.
double valueOf(const CompParms& p, const std::string& member) {
    for (const Member& m : members)
        if (member == m.name) return m.get(p);
    ADD_FAILURE() << "no member " << member;
    return NAN;
}

// The error text of applying the map, "" when it applies.
std::string errorOf(CompParmsEx& parms, const CompParmsEx::Overrides& map, bool allowNameThreshold = false) {
    // `parms` is changed in place, and a refused map can leave earlier entries applied, so callers
    // that need the defaults again build a new object.
    try {
        // Only `Exception` is caught here; any other exception type propagates out of the test.
        parms.override(map, allowNameThreshold);
    } catch (const Exception& e) {
        // Every refusal checked through this helper must carry level 2 and module 'I', whatever
        // its message.
        EXPECT_EQ(e.level(), 2);
        EXPECT_EQ(e.module(), 'I');
        return e.what();
    }
    return "";
}

// An empty wide map means the result is just the constructor's defaults for the culture and field
// type.
CompParmsEx defaults(Culture c, NameFieldType ft) { return CompParmsEx(c, ft, CompParmsEx::WOverrides()); }

}  // namespace

TEST(CompParmsEx, EveryKeySetsItsOwnMember) {
    // Each key with the member it reaches and how: set to 0.125 (numbers),
    // halved (adjusting keys), or changed from the default (words).
    struct Case {
        const char* key;
        const char* member;
        const char* value;
    };
    // Each pair yields three cases below: the upper-case key, the member name used as a key, and
    // the key with _ADJ appended.
    const char* numeric[][2] = {
        {"ANCHOR_FACTOR", "anchorFactor"},
        {"COMPRESSED_SCORE_MAX", "compressedScoreMax"},
        {"COMPRESSED_SCORE_FACTOR", "compressedScoreFactor"},
        {"FIELD_THRESH", "threshold"},
        {"FIELD_WEIGHT", "weight"},
        {"INITIAL_INITIAL_SCORE", "initialOnInitialScore"},
        {"INITIAL_TOKEN_SCORE", "initialOnTokenScore"},
        {"MISSING_STEM_FACTOR", "missingStemFactor"},
        {"NAME_UNKNOWN_SCORE", "nameUnknownScore"},
        {"NO_NAME_SCORE", "noNameScore"},
        {"OOPS_FACTOR", "oopsFactor"},
        {"REGULARIZE_SCORE_MAX", "regularizeScoreMax"},
        {"CROSS_FACTOR", "crossFactor"},
        {"ALIGNED_FACTOR", "alignedFactor"},
    };
    // nameThreshold is accepted only because the loop passes `allowNameThreshold` as true; word
    // values are chosen to differ from the culture-0 given-name defaults checked below.
    std::vector<Case> cases = {
        {"nameThreshold", "nameThreshold", "0.125"},
        {"ANCHOR_TYPE", "anchorType", "LAST"},
        {"anchorType", "anchorType", "LAST"},
        {"SCORE_MODE", "scoreMode", "HIGHEST"},
        {"scoreMode", "scoreMode", "HIGHEST"},
        {"SCORE_TYPE", "scoreType", "JW"},
        {"scoreType", "scoreType", "JW"},
        {"DO_COMPRESSED_SCORE", "doCompressedScore", "N"},
        {"doCompressedScore", "doCompressedScore", "N"},
        {"LEFT_BIAS", "leftBias", "Y"},
        {"leftBias", "leftBias", "Y"},
        {"MATCH_INITIALS", "matchInitials", "N"},
        {"matchInitials", "matchInitials", "N"},
        {"MATCH_VARIANTS", "matchVariants", "N"},
        {"matchVariants", "matchVariants", "N"},
    };
    std::vector<std::string> adjusting;
    // The capacity equals the exact number of pushes in the loop, so no reallocation moves a
    // string whose `c_str()` a case already holds.
    adjusting.reserve(sizeof numeric / sizeof numeric[0]);  // cases keep pointers into it
    for (auto& n : numeric) {
        cases.push_back({n[0], n[1], "0.125"});
        cases.push_back({n[1], n[1], "0.125"});
        adjusting.push_back(std::string(n[0]) + "_ADJ");
        cases.push_back({adjusting.back().c_str(), n[1], "0.5"});
    }
    // 15 listed cases plus 14 numeric pairs times 3 gives 57, and matching `attCount` means every
    // key of the table is exercised once.
    ASSERT_EQ(cases.size(), 57u);
    ASSERT_EQ(CompParmsEx::attCount, 57u);
    EXPECT_STREQ(CompParmsEx::atts[0].key, "nameThreshold");
    // `atts` holds 57 keys followed by an entry with a null key at index 57.
    EXPECT_EQ(CompParmsEx::atts[57].key, nullptr);

    // Given names of culture 0: every numeric default is above 0, every word
    // default differs from the value used.
    const CompParmsEx base = defaults(0, 1);
    // If any word default already equalled the value used, `changed` would return nothing and the
    // one-member check would fail.
    ASSERT_FALSE(base.leftBias);
    ASSERT_TRUE(base.doCompressedScore && base.matchInitials && base.matchVariants);
    // Each case starts from a fresh copy of `base`, so effects never accumulate across keys.
    for (const Case& c : cases) {
        CompParmsEx p = base;
        ASSERT_EQ(errorOf(p, {{c.key, c.value}}, true), "") << c.key;
        // Exactly one name is expected, which catches a key that reaches the wrong member or
        // touches a second one.
        EXPECT_EQ(changed(base, p), std::vector<std::string>{c.member}) << c.key;
        std::string key = c.key;
        // The size check keeps `compare` inside the string; only the _ADJ keys carry factor 0.5.
        if (key.size() > 4 && key.compare(key.size() - 4, 4, "_ADJ") == 0) {
            // Halving traces as value times 0.5, e.g. a default of 0.8 becomes 0.4; DOUBLE_EQ
            // allows for rounding in the multiplication.
            EXPECT_DOUBLE_EQ(valueOf(p, c.member), valueOf(base, c.member) * 0.5) << c.key;
        } else if (std::string(c.value) == "0.125") {
            EXPECT_EQ(valueOf(p, c.member), 0.125) << c.key;
        }
    }
}

TEST(CompParmsEx, KeysIgnoreCaseButNotBlanks) {
    CompParmsEx p = defaults(0, 2);
    // Key lookup ignores letter case, so the lower-case key reaches threshold.
    EXPECT_EQ(errorOf(p, {{"field_thresh", "0.7"}}), "");
    EXPECT_EQ(p.threshold, 0.7);
    // Mixed case works for _ADJ keys too; 0.5 after halving means the weight default for culture
    // 0, field type 2 is 1.0.
    EXPECT_EQ(errorOf(p, {{"Field_Weight_Adj", "0.5"}}), "");
    EXPECT_EQ(p.weight, 0.5);
    // Keys are not trimmed: the trailing blank makes the key unknown, and the message quotes it
    // verbatim before the "=".
    EXPECT_EQ(errorOf(p, {{"FIELD_THRESH ", "0.5"}}), "QLMI040E FIELD_THRESH =0.5");
    // Unknown keys are refused with code 040 as "key=value".
    EXPECT_EQ(errorOf(p, {{"BOGUS", "1"}}), "QLMI040E BOGUS=1");
}

TEST(CompParmsEx, NameThresholdOnlyFromDefaultsFiles) {
    CompParmsEx p = defaults(0, 2);
    // Without `allowNameThreshold`, nameThreshold is refused with the same 040 message as an
    // unknown key.
    EXPECT_EQ(errorOf(p, {{"nameThreshold", "0.5"}}), "QLMI040E nameThreshold=0.5");
    // Once allowed, the key matches in any case, like the others.
    EXPECT_EQ(errorOf(p, {{"NAMETHRESHOLD", "0.5"}}, true), "");
    EXPECT_EQ(p.nameThreshold, 0.5);
    // The wide form is the callers' form: refused there too.
    EXPECT_THROW(CompParmsEx(0, 2, {{L"nameThreshold", L"0.5"}}), Exception);
}

TEST(CompParmsEx, Numbers) {
    struct Case {
        const char* value;
        double expected;  // NAN: refused with 12
    };
    // Accepted: digits with at most one point, surrounding whitespace trimmed, a lone "." reading
    // as 0, values up to 1. Refused: signs, exponents, blanks only, a second point, values above
    // 1, commas, hex.
    const Case cases[] = {
        {"1.", 1.0},     {".5", 0.5},    {"0", 0.0},    {" 0.25\t\r\n", 0.25}, {".", 0.0},
        {"1", 1.0},      {"0.7", 0.7},   {"-0.5", NAN}, {"1e-3", NAN},         {"", NAN},
        {"  ", NAN},     {"0.5.1", NAN}, {"1.2", NAN},  {"+0.5", NAN},         {"0,5", NAN},
        {"1.0001", NAN}, {"0x1", NAN},
    };
    for (const Case& c : cases) {
        CompParmsEx p = defaults(0, 2);
        std::string error = errorOf(p, {{"FIELD_THRESH", c.value}});
        // A refused number quotes the value as given under code 012 and leaves threshold at its
        // default.
        if (std::isnan(c.expected)) {
            EXPECT_EQ(error, std::string("QLMI012E FIELD_THRESH=") + c.value) << "[" << c.value << "]";
            EXPECT_EQ(p.threshold, defaults(0, 2).threshold);
        } else {
            EXPECT_EQ(error, "") << "[" << c.value << "]";
            EXPECT_EQ(p.threshold, c.expected) << "[" << c.value << "]";
        }
    }
    // Without the cap any non-negative number is a factor.
    EXPECT_EQ(CompParmsEx::parseNumber("K", "12.5", false), 12.5);
    // The last argument is the cap at 1: the same 12.5 accepted above is refused when it is true.
    EXPECT_THROW(CompParmsEx::parseNumber("K", "12.5", true), Exception);
}

TEST(CompParmsEx, AdjustingScalesTheCurrentValueAndCapsAtOne) {
    CompParmsEx p = defaults(0, 1);
    const double weight = p.weight;  // 0.8
    // The factor multiplies the current value: 0.8 times 1.2 gives 0.96.
    EXPECT_EQ(errorOf(p, {{"FIELD_WEIGHT_ADJ", "1.2"}}), "");
    EXPECT_DOUBLE_EQ(p.weight, weight * 1.2);
    // 0.96 times 1000 is 960, which the cap brings down to 1.0.
    EXPECT_EQ(errorOf(p, {{"FIELD_WEIGHT_ADJ", "1000"}}), "");
    EXPECT_EQ(p.weight, 1.0);
    // A factor of 0 is accepted and zeroes the member.
    EXPECT_EQ(errorOf(p, {{"FIELD_WEIGHT_ADJ", "0"}}), "");
    EXPECT_EQ(p.weight, 0.0);

    // A factor too long to be finite would turn a member of 0 into NaN.
    const std::string huge(400, '9');
    // The message quotes the value's first 160 bytes.
    EXPECT_EQ(errorOf(p, {{"FIELD_WEIGHT_ADJ", huge}}),
              "QLMI012E FIELD_WEIGHT_ADJ=" + huge.substr(0, 160) + "...(cut)");
    // The refusal leaves the member at the 0 the previous step gave it.
    EXPECT_EQ(p.weight, 0.0);

    // A member that is negative already cannot be adjusted.
    p.anchorFactor = -0.5;
    // The factor 2 is itself valid, but the negative current value makes the entry refused under
    // 012, and anchorFactor keeps -0.5.
    EXPECT_EQ(errorOf(p, {{"ANCHOR_FACTOR_ADJ", "2"}}), "QLMI012E ANCHOR_FACTOR_ADJ=2");
    EXPECT_EQ(p.anchorFactor, -0.5);
}

TEST(CompParmsEx, EntriesApplyInByteOrderOfTheirKeys) {
    // FIELD_THRESH < FIELD_THRESH_ADJ < threshold.
    CompParmsEx a = defaults(0, 2);
    // Upper-case letters sort before lower-case ones. Here 0.8 is set first, then halved to 0.4.
    EXPECT_EQ(errorOf(a, {{"FIELD_THRESH", "0.8"}, {"FIELD_THRESH_ADJ", "0.5"}}), "");
    EXPECT_DOUBLE_EQ(a.threshold, 0.4);
    CompParmsEx b = defaults(0, 2);
    // FIELD_THRESH_ADJ halves the default first, then "threshold" sorts last and sets 0.8 over it.
    EXPECT_EQ(errorOf(b, {{"threshold", "0.8"}, {"FIELD_THRESH_ADJ", "0.5"}}), "");
    EXPECT_EQ(b.threshold, 0.8);
    // The first bad entry stops; the ones before it stay applied.
    CompParmsEx c = defaults(0, 2);
    // Sorted, the keys run FIELD_THRESH, ZZZ, noNameScore, since 'Z' sorts before 'n'. So 0.3 is
    // applied, ZZZ stops the map, and noNameScore is never reached.
    EXPECT_EQ(errorOf(c, {{"FIELD_THRESH", "0.3"}, {"ZZZ", "1"}, {"noNameScore", "0.1"}}), "QLMI040E ZZZ=1");
    EXPECT_EQ(c.threshold, 0.3);
    EXPECT_EQ(c.noNameScore, defaults(0, 2).noNameScore);
}

TEST(CompParmsEx, ValueWords) {
    struct Case {
        const char* key;
        const char* value;
        double expected;  // NAN: refused with 40
    };
    // Booleans take yes/on/t/true/1 or their opposites in any case. Enums take the short word or
    // the prefixed name in any case. Unlike numbers, words are not trimmed, and refusals use 040
    // rather than 012.
    const Case cases[] = {
        {"LEFT_BIAS", "yes", 1},
        {"LEFT_BIAS", "Yes", 1},
        {"LEFT_BIAS", "1", 1},
        {"LEFT_BIAS", "on", 1},
        {"LEFT_BIAS", "t", 1},
        {"LEFT_BIAS", "TRUE", 1},
        {"LEFT_BIAS", "2", NAN},
        {"LEFT_BIAS", " yes", NAN},
        {"LEFT_BIAS", "", NAN},
        {"MATCH_VARIANTS", "off", 0},
        {"MATCH_VARIANTS", "No", 0},
        {"MATCH_VARIANTS", "f", 0},
        {"SCORE_TYPE", "jw", 1},
        {"SCORE_TYPE", "ScoreTypeJW", 1},
        {"SCORE_TYPE", "2", NAN},
        {"SCORE_MODE", "lowest", 2},
        {"SCORE_MODE", "SCOREMODEHIGHEST", 1},
        {"SCORE_MODE", "MAX", NAN},
        {"ANCHOR_TYPE", "first", 1},
        {"ANCHOR_TYPE", "ANCHORLAST", 2},
        {"ANCHOR_TYPE", "LAST ", NAN},
    };
    for (const Case& c : cases) {
        CompParmsEx p = defaults(1, 2);
        // Start values opposite to the expected boolean results make a value that is silently
        // ignored fail the check.
        p.leftBias = false;
        p.matchVariants = true;
        std::string error = errorOf(p, {{c.key, c.value}});
        // Maps each key of the table above to the member it reaches.
        std::string member = std::string(c.key) == "LEFT_BIAS"        ? "leftBias"
                             : std::string(c.key) == "MATCH_VARIANTS" ? "matchVariants"
                             : std::string(c.key) == "SCORE_TYPE"     ? "scoreType"
                             : std::string(c.key) == "SCORE_MODE"     ? "scoreMode"
                                                                      : "anchorType";
        if (std::isnan(c.expected)) {
            EXPECT_EQ(error, std::string("QLMI040E ") + c.key + "=" + c.value);
        } else {
            EXPECT_EQ(error, "") << c.key << "=" << c.value;
            // Expected enum numbers come from the table: JW 1, HIGHEST 1, LOWEST 2, FIRST 1, LAST
            // 2.
            EXPECT_EQ(valueOf(p, member), c.expected) << c.key << "=" << c.value;
        }
    }
}

TEST(CompParmsEx, WideConstructorStartsFromTheCultureDefaults) {
    // Wide keys and values go through the same key table as the narrow `override`.
    CompParmsEx p(4, 2, {{L"FIELD_THRESH", L"0.7"}, {L"MATCH_INITIALS", L"N"}});
    const CompParms d(4, 2);
    EXPECT_EQ(p.culture, 4);
    EXPECT_EQ(p.fieldType, 2);
    // Only these two members differ from `CompParms(4, 2)`, so the constructor begins from exactly
    // those defaults; matchInitials appearing means its default there is not "N".
    EXPECT_EQ(changed(d, p), (std::vector<std::string>{"threshold", "matchInitials"}));
    EXPECT_EQ(p.threshold, 0.7);
    // Empty values count too: a caller's empty value is a bad number.
    EXPECT_THROW(CompParmsEx(4, 2, {{L"FIELD_THRESH", L""}}), Exception);
}

TEST(CompParmsEx, PublicErrorCodes) {
    // Internal I040 maps to public QLMW037E and I012 to QLMW038E, each followed by ": " and the
    // internal text.
    EXPECT_STREQ(CompParmsEx::publicError(Exception(2, 'I', 40, "BOGUS=1")).what(), "QLMW037E: BOGUS=1");
    EXPECT_STREQ(CompParmsEx::publicError(Exception(2, 'I', 12, "FIELD_THRESH=1.2")).what(),
                 "QLMW038E: FIELD_THRESH=1.2");
    // Other internal codes map to QLMW031E with code `PX_INVALID_PARAMETER`; the text "77" passes
    // through verbatim.
    PxException other = CompParmsEx::publicError(Exception(2, 'H', 15, "77"));
    EXPECT_EQ(other.code(), PX_INVALID_PARAMETER);
    EXPECT_STREQ(other.what(), "QLMW031E: 77");
    // With empty text and a number given, the public message carries the internal form "QLMH015E
    // 77".
    EXPECT_STREQ(CompParmsEx::publicError(Exception(2, 'H', 15, "", 77)).what(), "QLMW031E: QLMH015E 77");
}

TEST(CompParmsEx, StartsFromTheDefaultsItIsGiven) {
    // A table of defaults owned by the test, separate from the engine's own defaults.
    questor::DefaultParmsTable table;
    CompParms anglo = table.record(1, 2);
    anglo.threshold = 0.3;
    table.set(anglo);
    // The table record's 0.3 is halved to 0.15, so the constructor reads this table rather than
    // the engine's defaults.
    const CompParmsEx own(table, 1, 2, {{L"FIELD_THRESH_ADJ", L"0.5"}});
    EXPECT_DOUBLE_EQ(own.threshold, 0.15);
    EXPECT_EQ(changed(own, table.record(1, 2)), std::vector<std::string>{"threshold"});
    // The engine's defaults are other records.
    EXPECT_DOUBLE_EQ(CompParmsEx(1, 2, {{L"FIELD_THRESH_ADJ", L"0.5"}}).threshold, 0.4899 * 0.5);
    // Culture 61 lies beyond the 0..60 range the other tests walk, and the constructor refuses it.
    EXPECT_THROW(CompParmsEx(table, 61, 2, {}), Exception);
}

TEST(CompParmsDefaults, GlobalFileRewritesTheServiceDefaults) {
    // The engine's defaults are compared with the built-in ones below: a
    // service of a defaults file started earlier in this process rewrote them.
    if (!testsupport::compiledInDefaults()) IN_A_FRESH_PROCESS();
    const std::string path = std::string(ONOMIX_TEST_DATA) + "/service/compparms_defaults.ini";
    // A table as constructed holds the compiled-in records and serves as the reference for
    // everything the file must not touch.
    const questor::DefaultParmsTable builtIn;
    questor::DefaultParmsTable table;
    // A null log means nothing is written about the read.
    compparms::loadOverrides(path, nullptr, table);

    const CompParms& angloSn = table.record(1, 2);
    EXPECT_EQ(angloSn.threshold, 0.3);  // the later of two lines
    EXPECT_EQ(angloSn.nameThreshold, 0.55);
    const CompParms& angloGn = table.record(1, 1);
    EXPECT_TRUE(angloGn.leftBias);
    EXPECT_EQ(angloGn.scoreType, questor::ScoreTypeJW);
    // Sections for culture 0 also reach field type 3, here its weight.
    EXPECT_EQ(table.record(0, 3).weight, 0.5);
    // Organisation sections of other cultures are not read from this file.
    EXPECT_EQ(changed(builtIn.record(1, 3), table.record(1, 3)), std::vector<std::string>{});
    // A section of empty values changes nothing.
    EXPECT_EQ(changed(builtIn.record(7, 2), table.record(7, 2)), std::vector<std::string>{});
    EXPECT_EQ(changed(builtIn.record(0, 2), table.record(0, 2)), std::vector<std::string>{});
    // Custom cultures are reached by their configuration names.
    EXPECT_EQ(table.record(43, 1).anchorType, questor::AnchorLast);
    // The file halves this value by an _ADJ key, measured against the built-in record.
    EXPECT_DOUBLE_EQ(table.record(43, 1).initialOnTokenScore, builtIn.record(43, 1).initialOnTokenScore * 0.5);
    // The engine's own defaults stay the built-in ones.
    for (int ft = 1; ft <= 3; ++ft)
        for (int c = 0; c <= 60; ++c)
            EXPECT_EQ(changed(builtIn.record(c, ft), CompParms(c, ft)), std::vector<std::string>{})
                << "culture " << c << ", field type " << ft;
}

TEST(CompParmsDefaults, LoadingTheFileAgainGivesTheSameRecords) {
    // Loaded again into the same defaults, the file leaves the same records
    // (an _ADJ key must not multiply the value of the previous load).
    const std::string path = std::string(ONOMIX_TEST_DATA) + "/service/compparms_defaults.ini";
    const questor::DefaultParmsTable builtIn;
    questor::DefaultParmsTable table;
    compparms::loadOverrides(path, nullptr, table);
    // Copy of the records after one load, compared with each later load.
    const questor::DefaultParmsTable first = table;
    for (int load = 2; load <= 5; ++load) {
        // Each reload must leave `first` unchanged, so an _ADJ key scales the built-in value, not
        // the value the previous load left.
        compparms::loadOverrides(path, nullptr, table);
        for (int ft = 1; ft <= 3; ++ft)
            for (int c = 0; c <= 60; ++c)
                EXPECT_EQ(changed(first.record(c, ft), table.record(c, ft)), std::vector<std::string>{})
                    << "load " << load << ", culture " << c << ", field type " << ft;
    }
    // After five loads the value is still the built-in one times 0.5, not times 0.5 to the fifth
    // power.
    EXPECT_DOUBLE_EQ(table.record(43, 1).initialOnTokenScore, builtIn.record(43, 1).initialOnTokenScore * 0.5);
}

TEST(CompParmsDefaults, LogsThePathOnceRead) {
    scratch::Files files("compparms_log", ".txt");
    // Starts from an empty file whose path is returned.
    const std::string logPath = files.write("");
    const std::string path = std::string(ONOMIX_TEST_DATA) + "/service/compparms_defaults.ini";
    {
        // The block ends the log's lifetime before the file is read back below.
        io::LogFile log(logPath.c_str());
        questor::DefaultParmsTable table;
        compparms::loadOverrides(path, &log, table);
    }
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    // The log entry has the form " CompParmsDefaults=<path>" ending in a newline.
    EXPECT_NE(text.str().find(" CompParmsDefaults=" + path + "\n"), std::string::npos) << text.str();
}

TEST(CompParmsDefaults, UnreadableFileAndBadSections) {
    questor::DefaultParmsTable table;
    const questor::DefaultParmsTable builtIn;
    try {
        // A missing file is refused with the public file code, not an internal `Exception`.
        compparms::loadOverrides("/nonexistent/defaults.ini", nullptr, table);
        ADD_FAILURE() << "no refusal";
    } catch (const PxException& e) {
        EXPECT_EQ(e.code(), PX_COMP_PARMS_FILE);
        EXPECT_STREQ(e.what(), "QLMW035E: /nonexistent/defaults.ini");
    }

    // Sections are applied culture by culture, Sn before Gn: Generic is
    // written, then the Anglo surname section fails as a whole (its good
    // FIELD_WEIGHT line included) and nothing after it is read.
    scratch::Files files("compparms_bad", ".ini");
    const std::string path = files.write("[parmsGenericSn]\nFIELD_THRESH=0.3\n"
                                         "[parmsAngloSn]\nFIELD_WEIGHT=0.5\nZZZ=1\n"
                                         "[parmsAngloGn]\nFIELD_THRESH=0.1\n");
    try {
        compparms::loadOverrides(path, nullptr, table);
        ADD_FAILURE() << "no refusal";
    } catch (const PxException& e) {
        // Named as a file that cannot be read is: the file, its line, the
        // engine's error.
        EXPECT_EQ(e.code(), PX_COMP_PARMS_FILE);
        // File errors join path, line number and the internal message after QLMW035E.
        EXPECT_EQ(std::string(e.what()), "QLMW035E: " + path + ": line 5: QLMI040E ZZZ=1");
    }
    // The Generic section, read before the failure, stays written.
    EXPECT_EQ(table.record(0, 2).threshold, 0.3);
    // The failing section leaves no trace, its FIELD_WEIGHT line included.
    EXPECT_EQ(changed(builtIn.record(1, 2), table.record(1, 2)), std::vector<std::string>{});
    // The Anglo given-name section follows the failure and is never read.
    EXPECT_EQ(changed(builtIn.record(1, 1), table.record(1, 1)), std::vector<std::string>{});
}

TEST(CompParmsDefaults, SectionNamesAndGatheredLines) {
    // Names join "parms", the culture's name and the field suffix.
    EXPECT_EQ(compparms::sectionName(0, "On"), "parmsGenericOn");
    EXPECT_EQ(compparms::sectionName(20, "Sn"), "parmsHanSn");
    EXPECT_EQ(compparms::sectionName(60, "Gn"), "parmsCustom20Gn");
    CfgReader::Entries entries = {{"A", "1"}, {"", "2"}, {"B", ""}, {"A", "3"}};
    // An empty key or empty value drops a line, and a later duplicate key replaces an earlier one,
    // so only A=3 remains.
    EXPECT_EQ(compparms::gatherEntries(entries), (CompParmsEx::Overrides{{"A", "3"}}));
}

TEST(CompParmsDefaults, ReadersNeverSeeAHalfWrittenRecord) {
    // Two records whose numbers are all alike; a copy taken while the other
    // one is written must still be one of the two.
    CompParms a(5, 1), b(5, 1);
    // Pointers to 14 double members, set to one value in `a` and another in `b`, so any mix of the
    // two differs from both.
    for (double CompParms::*m :
         {&CompParms::threshold, &CompParms::weight, &CompParms::noNameScore, &CompParms::nameUnknownScore,
          &CompParms::initialOnTokenScore, &CompParms::initialOnInitialScore, &CompParms::oopsFactor,
          &CompParms::anchorFactor, &CompParms::compressedScoreMax, &CompParms::compressedScoreFactor,
          &CompParms::missingStemFactor, &CompParms::regularizeScoreMax, &CompParms::crossFactor,
          &CompParms::alignedFactor}) {
        a.*m = 0.25;
        b.*m = 0.75;
    }
    // Installed before the threads start, so the first reads already see `a` or `b` rather than
    // the built-in record; the change stays in effect after the test.
    CompParms::overrideDefaultParms(a);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // 20000 writes alternating between `b` (even i) and `a`.
        for (int i = 0; i < 20000; ++i) CompParms::overrideDefaultParms(i % 2 ? a : b);
        done = true;
    });
    std::vector<std::thread> readers;
    std::atomic<int> torn{0};
    for (int r = 0; r < 2; ++r) {
        readers.emplace_back([&] {
            while (!done) {
                // A record constructed for culture 5, field type 1 copies the current engine
                // defaults that `overrideDefaultParms` installs.
                CompParms c(5, 1);
                // A copy differing from both `a` and `b` mixes the two records and is counted.
                if (!changed(c, a).empty() && !changed(c, b).empty()) ++torn;
            }
        });
    }
    writer.join();
    for (std::thread& t : readers) t.join();
    // Readers stop only after the writer is done, so every copy was checked against a finished
    // pair of records.
    EXPECT_EQ(torn.load(), 0);
}
