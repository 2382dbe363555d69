// The field scorer: token similarity (digraph measure, Jaro through the
// scorer, initials, variants, term weights, the short-names switch), field
// states, exact texts, the stem-pair matrix with its score modes, anchors and
// factors, missing stems, the compressed comparison and the regularized cap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/ShortNames.h"
#include "support/fresh_process.h"
#include "support/packed_names.h"

using namespace onomix::questor;
using namespace packtest;

namespace {

BufString view(const char* s) { return BufString(s, s + std::strlen(s)); }
BufString view(const std::string& s) { return BufString(s.data(), s.data() + s.size()); }

// Entries of the log with the key, in logging order.
std::vector<const ScoreLog::Entry*> entries(const ScoreLog& log, const std::string& key) {
    std::vector<const ScoreLog::Entry*> out;
    for (const ScoreLog::Entry& e : log.entries())
        if (e.key() == key) out.push_back(&e);
    return out;
}

double number(const ScoreLog::Entry* e, const std::string& name) {
    auto it = e->values().find(name);
    if (it == e->values().end()) {
        ADD_FAILURE() << "no value " << name << " in " << e->key();
        return -1;
    }
    return it->second.kind() == onomix::questor::LogValue::Int ? it->second.intValue() : it->second.doubleValue();
}

std::string text(const ScoreLog::Entry* e, const std::string& name) {
    auto it = e->values().find(name);
    if (it == e->values().end()) {
        ADD_FAILURE() << "no value " << name << " in " << e->key();
        return std::string();
    }
    return it->second.textValue();
}

class FieldScorerTest : public ::testing::Test {
protected:
    FieldScorerTest() : gnParms(0, 1), snParms(0, 2), onParms(0, 3) { log.enable(); }

    // Given-name field scores with the given-name parameters `parms`.
    double gnScore(const std::string& q, const std::string& d, const CompParms& parms, bool reg = false) {
        FieldScorer fs(1, engine, parms, log);
        return fs.fieldScore(givenName(field(1, parms.culture, q)), givenName(field(1, parms.culture, d)), reg);
    }
    double gnScore(const std::string& q, const std::string& d, bool reg = false) { return gnScore(q, d, gnParms, reg); }

    QuestorImpl engine;
    ScoreLog log;
    CompParms gnParms;
    CompParms snParms;
    CompParms onParms;
};

// --- token similarity -------------------------------------------------------

TEST_F(FieldScorerTest, DigraphMeasure) {
    FieldScorer fs(1, engine, gnParms, log);
    const struct {
        const char* a;
        const char* b;
        double plain;
        double leftBias;
    } cases[] = {
        {"JOHN", "JON", 6.0 / 9.0, 5.1 / 7.4},
        {"SMITH", "SMYTH", 8.0 / 12.0, 6.0 / 9.0},
        {"A", "A", 1.0, 1.0},
        {"A", "B", 0.0, 0.0},
        {"AB", "BA", 0.0, 0.0},
        {"MARIE", "ANNMARIE", 10.0 / 15.0, -1},
        {"ANNMARIE", "ANNMARIE", 1.0, 1.0},
        // Blanks at the end are not counted.
        {"JOHN  ", "JON ", 6.0 / 9.0, 5.1 / 7.4},
        // A data digraph is used once: the second AB of the query finds none.
        {"ABAB", "AB", 6.0 / 8.0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_NEAR(c.plain, fs.digraphScore(view(c.a), view(c.b), false), 1e-12);
        if (c.leftBias >= 0) {
            EXPECT_NEAR(c.leftBias, fs.digraphScore(view(c.a), view(c.b), true), 1e-12);
        }
    }
}

TEST_F(FieldScorerTest, DigraphLoggingAndEmptyTexts) {
    FieldScorer fs(1, engine, gnParms, log);
    EXPECT_EQ(0.0, fs.digraphScore(view(""), view("JOHN"), false));
    EXPECT_EQ(0.0, fs.digraphScore(view("JOHN"), view(""), true));
    // All blank: length 0 after the trailing blanks go, and nothing read
    // before the text.
    EXPECT_EQ(0.0, fs.digraphScore(view("   "), view("JOHN"), false));
    EXPECT_EQ(0.0, fs.digraphScore(view("JOHN"), view("  "), true));
    EXPECT_TRUE(log.entries().empty());

    fs.digraphScore(view("JOHN"), view("JON"), false);
    fs.digraphScore(view("JOHN"), view("JON"), true);
    ASSERT_EQ(2u, log.entries().size());
    EXPECT_EQ("score_without_left_bias", log.entries()[0].key());
    EXPECT_NEAR(6.0 / 9.0, number(&log.entries()[0], "score"), 1e-12);
    EXPECT_EQ("score_with_left_bias", log.entries()[1].key());
}

TEST_F(FieldScorerTest, DigraphReadsAtMost128DataBytes) {
    FieldScorer fs(1, engine, gnParms, log);
    // AB at bytes 128-129 of the data lies outside: no digraph, no last byte.
    const std::string beyond = std::string(128, 'X') + "AB";
    EXPECT_EQ(0.0, fs.digraphScore(view("AB"), view(beyond), false));
    EXPECT_EQ(0.0, fs.digraphScore(view("AB"), view(beyond), true));
    // AB at bytes 126-127 is the end of the part compared.
    const std::string inside = std::string(126, 'X') + "ABZZZ";
    EXPECT_NEAR(4.0 / 132.0, fs.digraphScore(view("AB"), view(inside), false), 1e-12);
    // Left bias: both records lie past position 16 and count 0.2 each.
    EXPECT_NEAR(0.4 / (2.7 + 5.5 + 0.1 * (128 - 9)), fs.digraphScore(view("AB"), view(inside), true), 1e-12);
    // Long query texts are read in full.
    const std::string longQuery = std::string(250, 'Q') + "AB";
    EXPECT_GT(fs.digraphScore(view(longQuery), view("AB"), true), 0.0);
}

// The digraph measure written as plainly as its definition: every query
// digraph scans the data from the left for the first equal digraph not yet
// taken. Returns the score without left bias; the recorded positions go to
// `records` (-1 where none).
double plainDigraph(const std::string& a, std::string b, std::vector<int>& records) {
    if (b.size() > 128) b.resize(128);
    size_t na = a.size(), nb = b.size();
    while (na > 0 && a[na - 1] == ' ') --na;
    while (nb > 0 && b[nb - 1] == ' ') --nb;
    records.assign(128, -1);
    if (na == 0 || nb == 0) return 0.0;
    int m = 0;
    for (size_t j = 0; j + 1 < na; ++j)
        for (size_t l = 0; l + 1 < nb; ++l)
            if (records[l] == -1 && a[j] == b[l] && a[j + 1] == b[l + 1]) {
                records[l] = static_cast<int>(j + l);
                m += 2;
                break;
            }
    if (a[0] == b[0]) m += 2;
    if (a[na - 1] == b[nb - 1]) m += 2;
    return double(m) / double(na + nb + 2);
}

TEST_F(FieldScorerTest, DigraphMeasureAgreesWithThePlainScan) {
    // Few letters, so that digraphs repeat and compete for partners; lengths
    // up to the longest compressed text and past the 128 data bytes read,
    // and either side of the 16 bytes that short texts are scanned within.
    FieldScorer fs(1, engine, gnParms, log);
    log.disable();
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    std::vector<int> records;
    for (int round = 0; round < 3000; ++round) {
        const size_t maxLength = round % 10 == 0 ? 255 : round % 5 == 2 ? 20 : 12;
        std::string a(1 + next() % maxLength, ' '), b(1 + next() % maxLength, ' ');
        const char* alphabet = round % 2 ? "AB " : "ABC";
        for (char& c : a) c = alphabet[next() % 3];
        for (char& c : b) c = alphabet[next() % 3];
        SCOPED_TRACE(a + " / " + b);
        const double expected = plainDigraph(a, b, records);
        ASSERT_DOUBLE_EQ(expected, fs.digraphScore(view(a), view(b), false));
        // The left-biased score reads the same records.
        std::string bb = b.substr(0, 128);
        size_t na = a.size(), nb = bb.size();
        while (na > 0 && a[na - 1] == ' ') --na;
        while (nb > 0 && bb[nb - 1] == ' ') --nb;
        if (na == 0 || nb == 0) continue;
        double sum = a[0] == bb[0] ? 2.0 : 0.0;
        if (a[na - 1] == bb[nb - 1]) records[nb - 1] = static_cast<int>(na + nb - 2);
        for (size_t i = 0; i < nb; ++i)
            if (records[i] != -1) sum += i <= 16 ? std::max(0.2, 1.8 - 0.1 * records[i]) : 0.2;
        auto total = [](size_t n) {
            static const double t[10] = {1.0, 1.9, 2.7, 3.4, 4.0, 4.5, 4.9, 5.2, 5.4, 5.5};
            return n <= 9 ? t[n] : 5.5 + 0.1 * (double(n) - 9);
        };
        ASSERT_NEAR(sum / (total(na) + total(nb)), fs.digraphScore(view(a), view(b), true), 1e-12);
    }
}

TEST_F(FieldScorerTest, DigraphLeftBiasWeighsByPosition) {
    FieldScorer fs(1, engine, gnParms, log);
    // ZAB against XAB: AB at query 1, data 1, record 2 (1.6); last bytes
    // record 2 + 3 - 2 = 4 at data position 2 (1.4); no first-byte match.
    EXPECT_NEAR(3.0 / 6.8, fs.digraphScore(view("ZAB"), view("XAB"), true), 1e-12);
    // The same digraph far to the right counts the floor of 0.2.
    const std::string far = std::string(20, 'X') + "AB";
    EXPECT_NEAR(0.4 / (3.4 + 5.5 + 0.1 * 13), fs.digraphScore(view("ZAB"), view(far), true), 1e-12);
}

TEST_F(FieldScorerTest, JaroWinklerThroughTheScorer) {
    FieldScorer fs(1, engine, gnParms, log);
    EXPECT_DOUBLE_EQ(0.960, fs.jaroWinklerScore(view("MARTHA"), view("MARHTA"), true));
    EXPECT_DOUBLE_EQ(0.944, fs.jaroWinklerScore(view("MARTHA"), view("MARHTA"), false));
    EXPECT_EQ(0.0, fs.jaroWinklerScore(view(""), view("MARHTA"), true));
    ASSERT_EQ(3u, log.entries().size());
    EXPECT_EQ("scoring_with_jaro_winkler", log.entries()[0].key());
    EXPECT_EQ("scoring_with_jaro", log.entries()[1].key());
    EXPECT_DOUBLE_EQ(0.944, number(&log.entries()[1], "score"));
}

TEST_F(FieldScorerTest, Initials) {
    const struct {
        const char* a;
        const char* b;
        bool scored;
        double score;
        const char* key;
    } cases[] = {
        {"J", "JOHN", true, 0.85, "initial_on_token_match"},
        {"JOHN", "J", true, 0.85, "initial_on_token_match"},
        {"J", "J", true, 0.9, "initial_on_initial_match"},
        {"7", "7A", false, 0, nullptr},
        {"J", "K", false, 0, nullptr},
        {"JO", "JOHN", false, 0, nullptr},
        {"", "J", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        log.clear();
        FieldScorer fs(1, engine, gnParms, log);
        double score = -1;
        EXPECT_EQ(c.scored, fs.initialScore(view(c.a), view(c.b), score));
        if (c.scored) {
            EXPECT_DOUBLE_EQ(c.score, score);
            ASSERT_EQ(1u, log.entries().size());
            EXPECT_EQ(c.key, log.entries()[0].key());
        } else {
            EXPECT_TRUE(log.entries().empty());
        }
    }
    CompParms off = gnParms;
    off.matchInitials = false;
    FieldScorer fs(1, engine, off, log);
    double score = -1;
    EXPECT_FALSE(fs.initialScore(view("J"), view("JOHN"), score));
}

TEST_F(FieldScorerTest, Variants) {
    ASSERT_TRUE(engine.addVariant("JON", "JOHN", 1, 0, 0.9));
    FieldScorer fs(1, engine, gnParms, log);
    const PackedName withVars = givenName(field(1, 0, "JON JOHN PAUL", {stem(true), stem(true), stem(true)}));
    const PackedName noVars = givenName(field(1, 0, "JON JOHN"));
    double score = -1;
    EXPECT_TRUE(fs.variantScore(withVars, withVars, 0, 1, score));
    EXPECT_DOUBLE_EQ(0.9, score);
    auto logged = entries(log, "variant_match");
    ASSERT_EQ(1u, logged.size());
    EXPECT_EQ("JON", text(logged[0], "query"));
    EXPECT_EQ("JOHN", text(logged[0], "data"));
    EXPECT_DOUBLE_EQ(0.9, number(logged[0], "score"));

    // Both tokens must carry the variants flag.
    EXPECT_FALSE(fs.variantScore(withVars, noVars, 0, 1, score));
    EXPECT_FALSE(fs.variantScore(noVars, withVars, 0, 1, score));
    // Flags alone are not enough: the table decides.
    EXPECT_FALSE(fs.variantScore(withVars, withVars, 0, 2, score));
    EXPECT_EQ(0.0, score);
    // Another field type's table entry does not count.
    FieldScorer surnames(2, engine, snParms, log);
    const PackedName sn = surname(field(2, 0, "JON JOHN", {stem(true), stem(true)}));
    EXPECT_FALSE(surnames.variantScore(sn, sn, 0, 1, score));

    CompParms off = gnParms;
    off.matchVariants = false;
    FieldScorer noMatch(1, engine, off, log);
    EXPECT_FALSE(noMatch.variantScore(withVars, withVars, 0, 1, score));
    EXPECT_EQ(1u, entries(log, "variant_match").size());
}

TEST_F(FieldScorerTest, TermWeights) {
    ASSERT_TRUE(engine.addTerm("ABDUL", 1, 0, 0.4));
    ASSERT_TRUE(engine.addTerm("MOHAMMED", 1, 0, 0.5));
    ASSERT_TRUE(engine.addTerm("ALLAH", 1, 0, 0.3));
    FieldScorer fs(1, engine, gnParms, log);
    const PackedName q = givenName(field(1, 0, "ALI MOHAMMED", {stem(), stem(false, true)}));
    const Tok term = stem(false, true);
    const PackedName d = givenName(field(1, 0, "ABDUL ALLAH OMAR", {term, term, term}));

    // Only the data token is a term.
    double score = 0.8, weight = 1.0;
    fs.applyTermWeight(q, d, 0, 0, score, weight);
    EXPECT_DOUBLE_EQ(0.8 * 0.4, score);
    EXPECT_DOUBLE_EQ(0.4, weight);
    auto logged = entries(log, "applying_term_weight");
    ASSERT_EQ(1u, logged.size());
    EXPECT_DOUBLE_EQ(0.4, number(logged[0], "term_weight"));
    EXPECT_DOUBLE_EQ(0.8 * 0.4, number(logged[0], "score"));

    // Both are terms: the smaller weight.
    score = 1.0;
    weight = 1.0;
    fs.applyTermWeight(q, d, 1, 1, score, weight);
    EXPECT_DOUBLE_EQ(0.3, score);
    EXPECT_DOUBLE_EQ(0.3, weight);

    // Marked as a term but not in the table (OMAR), or in the table but not
    // marked (MOHAMMED in a token without the flag): nothing changes.
    score = 0.7;
    weight = 1.0;
    fs.applyTermWeight(q, d, 0, 2, score, weight);
    EXPECT_DOUBLE_EQ(0.7, score);
    EXPECT_DOUBLE_EQ(1.0, weight);
    const PackedName unmarked = givenName(field(1, 0, "MOHAMMED"));
    fs.applyTermWeight(unmarked, unmarked, 0, 0, score, weight);
    EXPECT_DOUBLE_EQ(0.7, score);
    EXPECT_EQ(2u, entries(log, "applying_term_weight").size());
}

// --- field states and exact texts ---------------------------------------------

TEST_F(FieldScorerTest, FieldStates) {
    const struct {
        FieldState q;
        FieldState d;
        double score;
        const char* key;
    } cases[] = {
        {FIELD_UNKNOWN, FIELD_UNKNOWN, 0.8, "comparing_unknown_to_unknown"},
        {FIELD_UNKNOWN, FIELD_KNOWN, 0.6, "comparing_unknown_to_known"},
        {FIELD_UNKNOWN, FIELD_NONE, 0.8, "comparing_unknown_to_none"},
        {FIELD_KNOWN, FIELD_UNKNOWN, 0.6, "comparing_known_to_unknown"},
        {FIELD_KNOWN, FIELD_NONE, 0.6, "comparing_known_to_none"},
        {FIELD_NONE, FIELD_UNKNOWN, 0.8, "comparing_none_to_unknown"},
        {FIELD_NONE, FIELD_KNOWN, 0.6, "comparing_none_to_known"},
        {FIELD_NONE, FIELD_NONE, 1.0, "comparing_none_to_none"},
    };
    auto make = [](FieldState s) {
        if (s == FIELD_UNKNOWN) return givenName(placeholder(1, "FNU", FIELD_UNKNOWN));
        if (s == FIELD_NONE) return givenName(placeholder(1, "NFN", FIELD_NONE));
        return givenName(field(1, 0, "JOHN"));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        log.clear();
        FieldScorer fs(1, engine, gnParms, log);
        EXPECT_DOUBLE_EQ(c.score, fs.fieldScore(make(c.q), make(c.d), false));
        ASSERT_EQ(2u, log.entries().size());
        EXPECT_EQ("comparing_fields", log.entries()[0].key());
        EXPECT_EQ(c.key, log.entries()[1].key());
        // Regularized forms are capped at 0.98.
        EXPECT_DOUBLE_EQ(std::min(c.score, 0.98), fs.fieldScore(make(c.q), make(c.d), true));
    }
    // Known against known is left to the comparison.
    FieldScorer fs(1, engine, gnParms, log);
    double score = -1;
    EXPECT_FALSE(fs.unknownScore(FIELD_KNOWN, FIELD_KNOWN, score));
    EXPECT_FALSE(fs.unknownScore(7, FIELD_NONE, score));
    EXPECT_EQ(-1, score);
    // A blank field (none) against a known one.
    EXPECT_DOUBLE_EQ(0.6, fs.fieldScore(givenName(field(1, 0, "")), givenName(field(1, 0, "JOHN")), false));
}

TEST_F(FieldScorerTest, EqualTextsWithoutInitials) {
    EXPECT_DOUBLE_EQ(1.0, gnScore("JOHN PAUL", "JOHN PAUL"));
    EXPECT_EQ(1u, entries(log, "exact_string_match").size());
    EXPECT_TRUE(entries(log, "comparing_tokens").empty());
    log.clear();
    EXPECT_DOUBLE_EQ(0.98, gnScore("JOHN PAUL", "JOHN PAUL", true));
    EXPECT_EQ(1u, entries(log, "comparing_regularized_fields").size());
    auto capped = entries(log, "applying_regularize_score_max");
    ASSERT_EQ(1u, capped.size());
    EXPECT_DOUBLE_EQ(0.98, number(capped[0], "score"));
}

TEST_F(FieldScorerTest, EqualTextsWithAnInitialGoThroughThePairs) {
    // J/J as initials 0.9, SMITH/SMITH 1; average 0.95; the compressed texts
    // offer min(0.95, 1) = 0.95, which is no gain.
    EXPECT_NEAR(0.95, gnScore("J SMITH", "J SMITH"), 1e-12);
    EXPECT_EQ(1u, entries(log, "initial_on_initial_match").size());
    EXPECT_EQ(5u, entries(log, "comparing_tokens").size());  // four pairs and the compressed texts
    EXPECT_TRUE(entries(log, "using_compressed_score").empty());
    // Without initial matching two equal one-letter tokens are exact.
    CompParms off = gnParms;
    off.matchInitials = false;
    EXPECT_DOUBLE_EQ(1.0, gnScore("J SMITH", "J SMITH", off));
}

TEST_F(FieldScorerTest, ContainsInitial) {
    const struct {
        const char* text;
        bool initial;
    } cases[] = {
        {"", false},     {"J", true}, {"J SMITH", true}, {"SMITH J", true}, {"JO SMITH", false}, {"A B", true},
        {"AB  C", true}, {" ", true}, {"  ", false},     {"  X  ", true},   {"ANNMARIE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.initial, FieldScorer::containsInitial(view(c.text))) << c.text;
}

// --- the pair matrix ------------------------------------------------------------

TEST_F(FieldScorerTest, SwappedStemsPayTheOopsFactor) {
    EXPECT_NEAR(0.97, gnScore("JOHN PAUL", "PAUL JOHN"), 1e-12);
    auto oops = entries(log, "applying_oops_factor");
    ASSERT_EQ(2u, oops.size());
    EXPECT_DOUBLE_EQ(0.97, number(oops[0], "factor"));
    auto avg = entries(log, "using_score_mode_average");
    ASSERT_EQ(1u, avg.size());
    EXPECT_NEAR(1.94, number(avg[0], "total"), 1e-12);
    EXPECT_DOUBLE_EQ(2.0, number(avg[0], "maximum"));
    auto best = entries(log, "applying_best_score_algorithm");
    ASSERT_EQ(1u, best.size());
    EXPECT_EQ(2, number(best[0], "x"));
    EXPECT_EQ(2, number(best[0], "y"));
}

TEST_F(FieldScorerTest, SpacesRemovedComparison) {
    // MARIE/ANNMARIE (10/15) x oops 0.97 is the best pair, times the missing
    // stem factor 0.99; the equal compressed texts then give min(0.95, 1).
    EXPECT_NEAR(0.95, gnScore("ANN MARIE", "ANNMARIE"), 1e-12);
    auto missing = entries(log, "applying_missing_stem_factor");
    ASSERT_EQ(1u, missing.size());
    EXPECT_NEAR(10.0 / 15.0 * 0.97 * 0.99, number(missing[0], "score"), 1e-12);
    EXPECT_TRUE(entries(log, "applying_best_score_algorithm").empty());
    auto used = entries(log, "using_compressed_score");
    ASSERT_EQ(1u, used.size());
    EXPECT_DOUBLE_EQ(1.0, number(used[0], "factor"));
    EXPECT_DOUBLE_EQ(0.95, number(used[0], "maximum"));
    auto tokens = entries(log, "comparing_tokens");
    ASSERT_EQ(3u, tokens.size());
    EXPECT_EQ("ANNMARIE", text(tokens[2], "query"));
    EXPECT_EQ("ANNMARIE", text(tokens[2], "data"));

    // Switched off, or with a single token on each side, the pairs decide.
    CompParms off = gnParms;
    off.doCompressedScore = false;
    EXPECT_NEAR(10.0 / 15.0 * 0.97 * 0.99, gnScore("ANN MARIE", "ANNMARIE", off), 1e-12);
    log.clear();
    EXPECT_NEAR(14.0 / 17.0, gnScore("ANNMARIE", "ANNMARI"), 1e-12);
    EXPECT_EQ(1u, entries(log, "comparing_tokens").size());

    // A score at or above the factor is never touched: organisation names
    // take the compressed texts only below 0.9.
    FieldScorer fs(3, engine, onParms, log);
    double score = 0.9;
    const PackedName q = organisation(field(3, 0, "ACME HOLDING"));
    const PackedName d = organisation(field(3, 0, "ACMEHOLDING"));
    fs.compressedScore(q, d, score, false);
    EXPECT_DOUBLE_EQ(0.9, score);
    score = 0.5;
    fs.compressedScore(q, d, score, false);
    EXPECT_DOUBLE_EQ(0.9, score);  // min(0.95, 1 x 0.9)
}

TEST_F(FieldScorerTest, OneQueryStemOfThreeMatches) {
    // PAUL/JOHN 0, JOHN/JOHN 1 x 0.97, PETER/JOHN 0; then 0.99 twice.
    EXPECT_NEAR(0.97 * 0.99 * 0.99, gnScore("PAUL JOHN PETER", "JOHN"), 1e-12);
    EXPECT_EQ(2u, entries(log, "applying_missing_stem_factor").size());
    EXPECT_TRUE(entries(log, "applying_best_score_algorithm").empty());
}

TEST_F(FieldScorerTest, ScoreModes) {
    // WEI/WEI 1 and MING/MIN 6/9, the crossed pairs 0.
    const struct {
        ScoreMode mode;
        double score;
        const char* key;
    } cases[] = {
        {ScoreModeAverage, (1.0 + 6.0 / 9.0) / 2.0, "using_score_mode_average"},
        {ScoreModeHighest, 1.0, "using_score_mode_highest"},
        {ScoreModeLowest, 6.0 / 9.0, "using_score_mode_lowest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        log.clear();
        CompParms parms = gnParms;
        parms.scoreMode = c.mode;
        parms.doCompressedScore = false;
        EXPECT_NEAR(c.score, gnScore("WEI MING", "WEI MIN", parms), 1e-12);
        EXPECT_EQ(1u, entries(log, c.key).size());
    }
    // Chinese given names aggregate by the lowest pair, then take the
    // compressed texts (12/15) as the better score.
    CompParms chinese(3, 1);
    log.clear();
    EXPECT_NEAR(12.0 / 15.0, gnScore("WEI MING", "WEI MIN", chinese), 1e-12);
    auto low = entries(log, "using_score_mode_lowest");
    ASSERT_EQ(1u, low.size());
    EXPECT_NEAR(6.0 / 9.0, number(low[0], "score"), 1e-12);
}

TEST_F(FieldScorerTest, NoPairAboveZero) {
    CompParms parms = gnParms;
    parms.doCompressedScore = false;
    EXPECT_EQ(0.0, gnScore("AAA BBB", "CCC DDD", parms));
    parms.scoreMode = ScoreModeLowest;
    EXPECT_EQ(0.0, gnScore("AAA BBB", "CCC DDD", parms));
}

TEST_F(FieldScorerTest, ArabicGivenNamesAnchorTheFirstStem) {
    CompParms arabic(2, 1);
    ASSERT_EQ(AnchorFirst, arabic.anchorType);
    // Equal stems in place: 1 and 1 x 0.9, over the weight sum 2 - 0.1.
    // A title on one side only keeps the texts apart and costs 0.98.
    FieldScorer fs(1, engine, arabic, log);
    const PackedName q = givenName(field(1, 2, "MOHAMMED ALI DR", {stem(), stem(), taq(3)}));
    const PackedName d = givenName(field(1, 2, "MOHAMMED ALI"));
    EXPECT_NEAR(0.98, fs.fieldScore(q, d, false), 1e-12);
    auto avg = entries(log, "using_score_mode_average");
    ASSERT_EQ(1u, avg.size());
    EXPECT_NEAR(1.0, number(avg[0], "score"), 1e-12);
    EXPECT_NEAR(1.9, number(avg[0], "maximum"), 1e-12);
    // Every pair but the first stems: (0,1), (1,0), (1,1).
    EXPECT_EQ(3u, entries(log, "applying_anchor_first_factor").size());

    // Equal texts are exact.
    EXPECT_DOUBLE_EQ(1.0, gnScore("MOHAMMED ALI", "MOHAMMED ALI", arabic));

    // Swapped: each equal pair pays oops 0.85 and anchor 0.9.
    log.clear();
    EXPECT_NEAR(2 * 0.85 * 0.9 / 1.9, gnScore("ALI MOHAMMED", "MOHAMMED ALI", arabic), 1e-12);
}

TEST_F(FieldScorerTest, AverageFallsBackToThePairCountWhenTheTotalExceedsTheWeights) {
    // MOHAMMED is a term of weight 0.5: the anchored pair ALI/ALI scores 1
    // with weight 1, MOHAMMED/MOHAMMED 1 x 0.9 x 0.5 with weight 0.5. The
    // total 1.45 exceeds 1.5 - 0.1, so the divisor becomes 2.
    ASSERT_TRUE(engine.addTerm("MOHAMMED", 1, 2, 0.5));
    CompParms arabic(2, 1);
    arabic.doCompressedScore = false;
    FieldScorer fs(1, engine, arabic, log);
    const PackedName q = givenName(field(1, 2, "ALI MOHAMMED DR", {stem(), stem(false, true), taq(3)}));
    const PackedName d = givenName(field(1, 2, "ALI MOHAMMED", {stem(), stem(false, true)}));
    EXPECT_NEAR(1.45 / 2.0 * 0.98, fs.fieldScore(q, d, false), 1e-12);
    auto avg = entries(log, "using_score_mode_average");
    ASSERT_EQ(1u, avg.size());
    EXPECT_DOUBLE_EQ(2.0, number(avg[0], "maximum"));
}

TEST_F(FieldScorerTest, TermWeightsWeighTheAverage) {
    ASSERT_TRUE(engine.addTerm("MOHAMMED", 1, 0, 0.5));
    CompParms parms = gnParms;
    parms.doCompressedScore = false;
    FieldScorer fs(1, engine, parms, log);
    const PackedName q = givenName(field(1, 0, "MOHAMMED ALI", {stem(false, true), stem()}));
    const PackedName d = givenName(field(1, 0, "MOHAMMED ALY", {stem(false, true), stem()}));
    // MOHAMMED pair 1 x 0.5 (weight 0.5), ALI/ALY 4/8 (weight 1).
    EXPECT_NEAR(1.0 / 1.5, fs.fieldScore(q, d, false), 1e-12);
}

// A pair left without a match counts with its own weight, not with that of
// the light first pair: two names that share only a light word and a common
// one stay far apart.
TEST_F(FieldScorerTest, AnUnmatchedPairKeepsItsOwnWeight) {
    ASSERT_TRUE(engine.addTerm("AL", 1, 0, 0.2));
    CompParms parms = gnParms;
    parms.doCompressedScore = false;
    FieldScorer fs(1, engine, parms, log);
    const PackedName q = givenName(field(1, 0, "AL ZUHRAAN BRIGADES", {stem(false, true), stem(), stem()}));
    const PackedName d = givenName(field(1, 0, "AL KETBOLI BRIGADES", {stem(false, true), stem(), stem()}));
    // AL/AL 1 x 0.2 (weight 0.2), BRIGADES 1 (weight 1), ZUHRAAN/KETBOLI
    // nothing (weight 1).
    EXPECT_NEAR(1.2 / 2.2, fs.fieldScore(q, d, false), 1e-12);
    auto avg = entries(log, "using_score_mode_average");
    ASSERT_EQ(1u, avg.size());
    EXPECT_NEAR(2.2, number(avg[0], "maximum"), 1e-12);
}

TEST_F(FieldScorerTest, ZeroWeightsGiveZeroNotNaN) {
    ASSERT_TRUE(engine.addTerm("ALI", 1, 0, 0.0));
    ASSERT_TRUE(engine.addTerm("OMAR", 1, 0, 0.0));
    CompParms parms = gnParms;
    parms.doCompressedScore = false;
    FieldScorer fs(1, engine, parms, log);
    const PackedName q = givenName(field(1, 0, "ALI OMAR DR", {stem(false, true), stem(false, true), taq(3)}));
    const PackedName d = givenName(field(1, 0, "ALI OMAR", {stem(false, true), stem(false, true)}));
    const double score = fs.fieldScore(q, d, false);
    EXPECT_FALSE(std::isnan(score));
    EXPECT_EQ(0.0, score);
}

TEST_F(FieldScorerTest, AngloSurnamesAnchorTheLastStem) {
    CompParms anglo(1, 2);
    ASSERT_EQ(AnchorLast, anglo.anchorType);
    FieldScorer fs(2, engine, anglo, log);
    // JONES/JONES is the last pair of both (query stem 1 of 2, data 0 of 1):
    // only oops 0.97, then missing stem 0.98.
    EXPECT_NEAR(0.97 * 0.98, fs.fieldScore(surname(field(2, 1, "SMITH JONES")), surname(field(2, 1, "JONES")), false),
                1e-12);
    EXPECT_EQ(1u, entries(log, "applying_anchor_last_factor").size());  // SMITH/JONES only
    // Leading the query, JONES is no anchor: 0.7 instead of oops.
    EXPECT_NEAR(0.7 * 0.98, fs.fieldScore(surname(field(2, 1, "JONES SMITH")), surname(field(2, 1, "JONES")), false),
                1e-12);
}

TEST_F(FieldScorerTest, FieldMatchUsesTheThreshold) {
    FieldScorer fs(1, engine, gnParms, log);
    double score = -1;
    EXPECT_TRUE(fs.fieldMatch(givenName(field(1, 0, "JOHN PAUL")), givenName(field(1, 0, "PAUL JOHN")), score, false));
    EXPECT_NEAR(0.97, score, 1e-12);
    EXPECT_FALSE(fs.fieldMatch(givenName(field(1, 0, "AB")), givenName(field(1, 0, "XY")), score, false));
    EXPECT_EQ(0.0, score);
    // Exactly at the threshold is a match; (0.97 + 0.97) / 2 is 0.97 exactly.
    CompParms parms = gnParms;
    parms.threshold = 0.97;
    FieldScorer at(1, engine, parms, log);
    EXPECT_TRUE(at.fieldMatch(givenName(field(1, 0, "JOHN PAUL")), givenName(field(1, 0, "PAUL JOHN")), score, false));
    parms.threshold = 0.9700001;
    EXPECT_FALSE(at.fieldMatch(givenName(field(1, 0, "JOHN PAUL")), givenName(field(1, 0, "PAUL JOHN")), score, false));
}

TEST_F(FieldScorerTest, RegularizedComparisonLogsItsOwnKeysAndCaps) {
    FieldScorer fs(1, engine, gnParms, log);
    EXPECT_NEAR(0.97, fs.fieldScore(givenName(field(1, 0, "JOHN PAUL")), givenName(field(1, 0, "PAUL JOHN")), true),
                1e-12);
    EXPECT_EQ(1u, entries(log, "comparing_regularized_fields").size());
    EXPECT_EQ(5u, entries(log, "comparing_regularized_tokens").size());  // four pairs and the compressed texts
    EXPECT_TRUE(entries(log, "comparing_tokens").empty());
    EXPECT_TRUE(entries(log, "applying_regularize_score_max").empty());  // 0.97 is below the cap
}

TEST_F(FieldScorerTest, ParametersAreReadAtEveryCall) {
    CompParms parms = gnParms;
    FieldScorer fs(1, engine, parms, log);
    const PackedName q = givenName(field(1, 0, "JOHN PAUL"));
    const PackedName d = givenName(field(1, 0, "PAUL JOHN"));
    EXPECT_NEAR(0.97, fs.fieldScore(q, d, false), 1e-12);
    parms.oopsFactor = 0.5;
    parms.doCompressedScore = false;
    EXPECT_NEAR(0.5, fs.fieldScore(q, d, false), 1e-12);
}

TEST_F(FieldScorerTest, LoggingSwitch) {
    FieldScorer fs(1, engine, gnParms, log);
    fs.loggingOff();
    EXPECT_FALSE(log.enabled());
    fs.fieldScore(givenName(field(1, 0, "JOHN PAUL")), givenName(field(1, 0, "PAUL JOHN")), false);
    EXPECT_TRUE(log.entries().empty());
    fs.loggingOn();
    EXPECT_TRUE(log.enabled());
    fs.fieldScore(givenName(field(1, 0, "JOHN PAUL")), givenName(field(1, 0, "PAUL JOHN")), false);
    EXPECT_FALSE(log.entries().empty());
}

TEST_F(FieldScorerTest, OrganisationNames) {
    FieldScorer fs(3, engine, onParms, log);
    // The trailing qualifier (type 9) is outside the compressed span, so
    // neither side has two compressed tokens.
    const PackedName acme = organisation(field(3, 0, "ACME"));
    const PackedName acmeInc = organisation(field(3, 0, "ACME INC", {stem(), taq(9)}));
    EXPECT_NEAR(0.98, fs.fieldScore(acme, acmeInc, false), 1e-12);
    EXPECT_EQ(1u, entries(log, "comparing_tokens").size());
    // Two initials of organisations score initialOnInitialScore 1.
    const PackedName initial = organisation(field(3, 0, "A ACME"));
    EXPECT_DOUBLE_EQ(1.0, fs.fieldScore(initial, initial, false));
}

TEST_F(FieldScorerTest, WholeNameOfAPersonWithMoreThanSixteenStems) {
    // The whole-name field reaches over both token arrays (20 stems here);
    // stems past the sixteenth stay out of the matrix.
    std::string gn, sn;
    for (int i = 0; i < 10; ++i) {
        gn += std::string(i ? " " : "") + char('A' + i) + char('A' + i);
        sn += std::string(i ? " " : "") + char('K' + i) + char('K' + i);
    }
    std::vector<Tok> taqEnd(11);
    taqEnd[10] = taq(3);
    CompParms parms = onParms;
    parms.doCompressedScore = false;
    FieldScorer fs(3, engine, parms, log);
    const PackedName q = person(field(1, 0, gn), field(2, 0, sn + " DR", taqEnd));
    const PackedName d = person(field(1, 0, gn), field(2, 0, sn));
    EXPECT_NEAR(0.98, fs.fieldScore(q, d, false), 1e-12);
    auto best = entries(log, "applying_best_score_algorithm");
    ASSERT_EQ(1u, best.size());
    EXPECT_EQ(16, number(best[0], "x"));
    EXPECT_EQ(16 * 16, static_cast<int>(entries(log, "comparing_tokens").size()));
}

TEST_F(FieldScorerTest, ShortNamesSwitchSelectsJaroForShortTexts) {
    IN_A_FRESH_PROCESS();
    setenv("ZYL_SHORT_NAMES", "enable", 1);
    if (!shortNamesEnabled()) GTEST_SKIP() << "the short-names switch was read before this test set it";
    // JOHN/JON: Jaro (no left bias) 722 instead of the digraph 6/9.
    EXPECT_NEAR(0.722, gnScore("JOHN", "JON"), 1e-12);
    EXPECT_EQ(1u, entries(log, "scoring_with_jaro").size());
    // Both longer than five bytes: still the digraph measure.
    log.clear();
    EXPECT_NEAR(14.0 / 18.0, gnScore("JONATHAN", "JONATHON"), 1e-12);
    EXPECT_TRUE(entries(log, "scoring_with_jaro").empty());
    EXPECT_EQ(1u, entries(log, "score_without_left_bias").size());
}

TEST_F(FieldScorerTest, WithoutShortNamesTheScoreTypeSelects) {
    unsetenv("ZYL_SHORT_NAMES");
    if (shortNamesEnabled()) GTEST_SKIP() << "the short-names switch is on in this process";
    EXPECT_NEAR(6.0 / 9.0, gnScore("JOHN", "JON"), 1e-12);
    CompParms jw = gnParms;
    jw.scoreType = ScoreTypeJW;
    jw.leftBias = true;
    log.clear();
    // JOHN/JON: Jaro 722 with prefix 2 -> 722 + 278 x 2 / 10 = 777.
    EXPECT_NEAR(0.777, gnScore("JOHN", "JON", jw), 1e-12);
    EXPECT_EQ(1u, entries(log, "scoring_with_jaro_winkler").size());
}

}  // namespace
