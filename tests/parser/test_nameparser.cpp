#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <random>
#include <thread>

#include "fake_classifier.h"
#include "parser/NameParser.h"
#include "parser_test_util.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::parser;
using namespace parsertest;

namespace {

std::string describe(const ParsedName& name) {
    static const char letters[] = "-GSTQC";
    std::string n;
    for (const NameField& f : name.fields) {
        if (!n.empty()) n += " | ";
        n += letters[f.fieldType];
        n += ':';
        n += f.getTransformedText();
    }
    return n;
}

std::string describe(const ParsedNames& names) {
    std::string s;
    for (const ParsedName& name : names.names) s += (s.empty() ? "" : " || ") + describe(name);
    return s;
}

NamephrasePtr w(const char* text, TokenType type = TT_NAME, int gn = 0, int sn = 0) { return word(text, type, gn, sn); }

ParsedName name(std::initializer_list<NameField> fields) { return ParsedName(std::vector<NameField>(fields)); }

class NameParserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useFixtureNameData(); }
    void SetUp() override { parser.reset(new NameParser(classifier)); }

    FakeClassifier classifier;
    std::unique_ptr<NameParser> parser;
};

}  // namespace

TEST(Validity, AverageShareOfTheFieldsCounts) {
    const double initialAsSurname = 1.0 - 0.8;
    struct Case {
        ParsedName n;
        double validity;
    } cases[] = {
        {name({field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)}), field(FT_SURNAME, {w("DOE", TT_NAME, 10, 90)})}),
         0.825},
        // An initial counts 0.8 as a given name; a phrase without counts not at all.
        {name({field(FT_GIVEN_NAMES, {w("A", TT_INITIAL, 0, -1)}), field(FT_SURNAME, {w("QXQ", TT_UNKNOWN)})}), 0.8},
        {name({field(FT_SURNAME, {w("A", TT_INITIAL, 0, -1)})}), initialAsSurname},
        {name({field(FT_GIVEN_NAMES, {w("QXQ", TT_UNKNOWN)}), field(FT_SURNAME, {w("QYQ", TT_UNKNOWN)})}), 0.5},
        {name({}), 0.5},
        // A qualifier stranded in a name costs 35 %.
        {name({field(FT_GIVEN_NAMES, {w("QXQ", TT_UNKNOWN)}),
               field(FT_SURNAME, {w("QYQ", TT_UNKNOWN), w("PHD", TT_QUALIFIER)})}),
         0.325},
        // A title last in its field only when it may be a name (a vowel).
        {name({field(FT_SURNAME, {w("JONES", TT_NAME, 0, 10), w("DR", TT_TITLE)})}), 0.65},
        {name({field(FT_SURNAME, {w("JONES", TT_NAME, 0, 10), w("MADAM", TT_TITLE)})}), 1.0},
        {name({field(FT_SURNAME, {w("JONES", TT_NAME, 0, 10), w("MME", TT_TITLE)})}), 0.65},
        {name({field(FT_SURNAME, {w("JONES", TT_NAME, 0, 10), w("MLLE", TT_TITLE)})}), 0.65},
        {name({field(FT_SURNAME, {w("MADAM", TT_TITLE), w("JONES", TT_NAME, 0, 10)})}), 0.65},
        // One letter is never misplaced; a title with counts counts.
        {name({field(FT_SURNAME, {w("JONES", TT_NAME, 0, 10), w("M", TT_TITLE, 0, 10)})}), 1.0},
        {name({field(FT_GIVEN_NAMES, {w("MADAM", TT_TITLE, 1, 3)})}), 0.25},
        // Title and qualifier fields are not looked at.
        {name({field(FT_TITLE, {w("DR", TT_TITLE)}), field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)}),
               field(FT_QUALIFIER, {w("PHD", TT_QUALIFIER)})}),
         0.75},
        // Large counts do not overflow.
        {name({field(FT_GIVEN_NAMES, {w("X", TT_NAME, 2147483647, 2147483647)})}), 0.5},
    };
    for (Case& c : cases) EXPECT_DOUBLE_EQ(c.validity, calculateValidity(c.n)) << plain(c.n);
    ParsedName initial = name({field(FT_SURNAME, {w("A", TT_INITIAL, 0, -1)})});
    EXPECT_EQ(initialAsSurname, calculateValidity(initial));
    EXPECT_NE(0.2, calculateValidity(initial));
    EXPECT_EQ(ParsedName::SCORE_NOT_AVAILABLE, initial.validity);  // not stored

    NamephrasePtr bad = w("XX");
    bad->stemIndex = 9;
    ParsedName broken = name({field(FT_SURNAME, {bad})});
    EXPECT_THROW(calculateValidity(broken), std::out_of_range);
}

TEST(Validity, UnknownWordsCountAsSurnamesTwoTimesInThree) {
    const double asSurname = 2.0 / 3.0, asGiven = 1.0 - 2.0 / 3.0;
    struct Case {
        ParsedName n;
        double validity;
    } cases[] = {
        // An unknown word counts beside the known ones, on the side of its
        // field.
        {name({field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)}), field(FT_SURNAME, {w("QXQ", TT_UNKNOWN)})}),
         (0.75 + asSurname) / 2},
        {name({field(FT_GIVEN_NAMES, {w("QXQ", TT_UNKNOWN)}), field(FT_SURNAME, {w("DOE", TT_NAME, 10, 90)})}),
         (asGiven + 0.9) / 2},
        {name({field(FT_GIVEN_NAMES, {w("A", TT_INITIAL, 0, -1), w("QXQ", TT_UNKNOWN)}),
               field(FT_SURNAME, {w("QYQ", TT_UNKNOWN)})}),
         (0.8 + asGiven + asSurname) / 3},
        // Only unknown words: they alone count.
        {name({field(FT_SURNAME, {w("QXQ", TT_UNKNOWN)})}), asSurname},
        // A single letter, or a name word without counts, is no unknown word.
        {name({field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)}), field(FT_SURNAME, {w("Q", TT_UNKNOWN)})}), 0.75},
        {name({field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)}), field(FT_SURNAME, {w("QXQ", TT_NAME)})}), 0.75},
        // A misplaced qualifier still costs 35 %; titles and qualifiers in
        // their own fields are not looked at.
        {name({field(FT_GIVEN_NAMES, {w("QXQ", TT_UNKNOWN)}),
               field(FT_SURNAME, {w("QYQ", TT_UNKNOWN), w("PHD", TT_QUALIFIER)})}),
         (asGiven + asSurname) / 2 * 0.65},
        {name({field(FT_TITLE, {w("DR", TT_TITLE)}), field(FT_SURNAME, {w("QXQ", TT_UNKNOWN)}),
               field(FT_QUALIFIER, {w("JR", TT_QUALIFIER)})}),
         asSurname},
        {name({}), 0.5},
    };
    for (Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.validity, validityCountingUnknownWords(c.n)) << plain(c.n);
        // It decides between readings only: the name's validity is not set.
        EXPECT_EQ(ParsedName::SCORE_NOT_AVAILABLE, c.n.validity) << plain(c.n);
    }
}

TEST_F(NameParserTest, ValidityIsStoredOnce) {
    ParsedName n = name({field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)})});
    EXPECT_EQ(0.75, parser->getValidityScore(n));
    EXPECT_EQ(0.75, n.validity);
    n.validity = 0.1;
    EXPECT_EQ(0.1, parser->getValidityScore(n));
}

namespace {

bool initialAt(const NamephraseVector& v, size_t i) { return int64_t(v[i]->gnCount) + v[i]->snCount < 0; }

// Position i is an initial of a run with a word before it and a word after it.
bool middleInitialAt(const NamephraseVector& v, size_t i) {
    if (!initialAt(v, i)) return false;
    size_t a = i, b = i;
    while (a > 0 && initialAt(v, a - 1)) --a;
    while (b + 1 < v.size() && initialAt(v, b + 1)) ++b;
    return a > 0 && b + 1 < v.size();
}

// The rotation rule written out step by step: rotation r cuts the list
// between r - 1 and r, never next to a middle initial.
void rotateNaively(NamephraseVector& stems) {
    const size_t n = stems.size();
    int64_t best = 0;
    size_t bestR = 0;
    NamephraseVector v = stems;
    for (size_t r = 0; r < n; ++r) {
        if (r > 0 && (middleInitialAt(stems, r) || middleInitialAt(stems, r - 1))) {
            std::rotate(v.begin(), v.begin() + 1, v.end());
            continue;
        }
        size_t split = 1;
        for (size_t p = 1; p + 2 <= n; ++p)
            if (v[p]->gnCount > v[p]->snCount) split = p + 1;
        int64_t score = 0;
        for (size_t i = 0; i < n; ++i) {
            int64_t total = int64_t(v[i]->gnCount) + v[i]->snCount;
            if (total == 0) continue;
            if (total < 0)
                score += i < split ? 1000 : 0;
            else
                score += i < split ? v[i]->gnCount * int64_t(1000) / total : v[i]->snCount * int64_t(1000) / total;
        }
        if (score > best) {
            best = score;
            bestR = r;
        }
        std::rotate(v.begin(), v.begin() + 1, v.end());
    }
    std::rotate(stems.begin(), stems.begin() + bestR, stems.end());
}

}  // namespace

TEST(ReparseText, RotationPutsGivenNamesFirst) {
    NamephraseVector stems{w("A", TT_NAME, 900, 100), w("B", TT_NAME, 10, 990), w("C", TT_NAME, 800, 200)};
    rotateStemPhrases(stems);
    EXPECT_EQ("C | A | B", texts(stems));

    struct Case {
        NamephraseVector stems;
        const char* rotated;
    } cases[] = {
        {{}, ""},
        {{w("A", TT_NAME, 900, 100)}, "A"},
        // Two phrases: the split is after the first; the earlier rotation
        // wins a tie.
        {{w("SMITH", TT_NAME, 1000, 900000), w("JOHN", TT_NAME, 300, 100)}, "JOHN | SMITH"},
        {{w("X", TT_NAME, 1, 1), w("Y", TT_NAME, 1, 1)}, "X | Y"},
        // Nothing counted: no rotation scores above 0.
        {{w("X"), w("Y"), w("Z")}, "X | Y | Z"},
        // An initial weighs fully as a given name; one that ends the list
        // may lead it.
        {{w("SMITH", TT_NAME, 1000, 900000), w("J", TT_INITIAL, 0, -1)}, "J | SMITH"},
        {{w("SMITH", TT_NAME, 1000, 900000), w("J", TT_INITIAL, 0, -1), w("K", TT_INITIAL, 0, -1)}, "J | K | SMITH"},
        // A middle initial stays after the given name it follows: neither
        // T FLETCHER OWEN nor FLETCHER OWEN T, though both score more.
        {{w("OWEN", TT_NAME, 300, 600), w("T", TT_INITIAL, 0, -1), w("FLETCHER")}, "OWEN | T | FLETCHER"},
        {{w("OWEN", TT_NAME, 300, 600), w("T", TT_INITIAL, 0, -1), w("E", TT_INITIAL, 0, -1),
          w("FLETCHER", TT_NAME, 10, 990)},
         "OWEN | T | E | FLETCHER"},
        // Cuts away from the initial stay open: SMITH JOHN A WARD reads
        // JOHN A WARD SMITH.
        {{w("SMITH", TT_NAME, 1000, 900000), w("JOHN", TT_NAME, 300, 100), w("A", TT_INITIAL, 0, -1),
          w("WARD", TT_NAME, 100, 300)},
         "JOHN | A | WARD | SMITH"},
        {{w("X", TT_NAME, 2147483647, 2147483647), w("Y", TT_NAME, 0, 2147483647)}, "X | Y"},
    };
    for (Case& c : cases) {
        rotateStemPhrases(c.stems);
        EXPECT_EQ(c.rotated, texts(c.stems));
    }

    // Random lists against the rule written out.
    std::mt19937 random(7);
    const char* names[] = {"P0", "P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8"};
    for (int round = 0; round < 2000; ++round) {
        NamephraseVector v;
        size_t n = 1 + random() % 9;
        for (size_t i = 0; i < n; ++i) {
            int kind = random() % 5;
            int gn = kind == 0 ? 0 : int(random() % 1000);
            int sn = kind == 0 ? (random() % 2 ? -1 : 0) : int(random() % 1000);
            v.push_back(w(names[i], TT_NAME, gn, sn));
        }
        NamephraseVector expected = v;
        rotateNaively(expected);
        rotateStemPhrases(v);
        ASSERT_EQ(texts(expected), texts(v)) << "round " << round;
    }
}

TEST(ReparseText, WordsInCanonicalOrder) {
    NamephrasePtr vdb =
        phrase({{"VAN", TT_PREFIX}, {" ", TT_WHITESPACE}, {"DER", TT_PREFIX}, {" ", TT_WHITESPACE}, {"BERG", TT_NAME}},
               4, 0, 50000);
    ParsedName a = name({field(FT_LEADING_CONJUNCTION, {w("AND", TT_CONJUNCTION)}),
                         field(FT_TITLE, {w("DR", TT_TITLE)}), field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)}),
                         field(FT_SURNAME, {vdb}), field(FT_QUALIFIER, {w("JR", TT_QUALIFIER)})});
    // The conjunction's own blank and the blank before the next word.
    EXPECT_EQ("AND  DR JOHN VAN-DER-BERG JR", doReparse(a));

    // Surname first in the name: the rotation still puts JOHN first.
    ParsedName b = name({field(FT_SURNAME, {w("SMITH", TT_NAME, 1000, 900000)}),
                         field(FT_GIVEN_NAMES, {w("JOHN", TT_NAME, 300, 100)})});
    EXPECT_EQ("JOHN SMITH", doReparse(b));

    // Hyphenated runs are rebuilt as one word; a hyphenated phrase keeps its
    // hyphen; commas become blanks.
    NamephrasePtr jean = phrase({{"JEAN", TT_NAME}, {" ", TT_WHITESPACE}}, 0, 80000, 3000, true);
    NamephrasePtr pierre = phrase({{"PIERRE", TT_NAME}}, 0, 60000, 8000);
    NamephrasePtr smithJones = phrase({{"SMITH", TT_NAME}, {"-", TT_HYPHEN}, {"JONES", TT_NAME}}, 2, 500, 400000);
    NamephrasePtr comma = phrase({{"MARY", TT_NAME}, {",", TT_COMMA}, {"ANN", TT_NAME}}, 0, 300000, 100);
    ParsedName c = name({field(FT_GIVEN_NAMES, {jean, pierre, comma}), field(FT_SURNAME, {smithJones})});
    EXPECT_EQ("JEAN-PIERRE MARY- -ANN SMITH-JONES", doReparse(c));

    NamephraseVector titles, stems, qualifiers;
    collectPhrases(c.fields[0], titles, stems, qualifiers);
    ASSERT_EQ(2u, stems.size());
    EXPECT_EQ("JEAN-PIERRE", texts(NamephraseVector{stems[0]}));
    EXPECT_EQ(TT_NAME, stems[0]->stemType());
    EXPECT_FALSE(stems[0]->hyphenated);
    EXPECT_EQ(0, stems[0]->gnCount);
    // A collapsed phrase keeps its counts.
    EXPECT_EQ(300000, stems[1]->gnCount);
    // The field handed in is unchanged.
    EXPECT_TRUE(jean->hyphenated);

    std::string text = "X";
    appendPhrases(NamephraseVector{w("A"), w("B")}, text);
    EXPECT_EQ("X A B", text);
}

TEST_F(NameParserTest, ParsesTextsIntoNames) {
    struct Case {
        const char* text;
        const char* names;
    } cases[] = {
        {"MR SMITH, JOHN A", "T:MR | G:JOHN A | S:SMITH"},
        {"SMITH, JOHN", "G:JOHN | S:SMITH"},
        {"JOHN SMITH AND MARY JONES", "G:JOHN | S:SMITH || C:AND | G:MARY | S:JONES"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ParsedNames> names = parser->parseName(c.text, true, true);
        EXPECT_EQ(c.names, describe(*names)) << c.text;
        for (const ParsedName& n : names->names) EXPECT_NE(ParsedName::SCORE_NOT_AVAILABLE, n.validity);
    }
    std::unique_ptr<ParsedNames> names = parser->parseName("MR SMITH, JOHN A", true, true);
    // JOHN 0.75, the initial 0.8, SMITH 900000 of 901000.
    EXPECT_DOUBLE_EQ((0.75 + 0.8 + 900000.0 / 901000.0) / 3, names->names[0].validity);
    names = parser->parseName("MR SMITH, JOHN A", true, false);
    EXPECT_EQ(ParsedName::SCORE_NOT_AVAILABLE, names->names[0].validity);

    EXPECT_EQ("G:JOHN | S:SMITH", describe(*parser->parseName("SMITH", "JOHN", true)));
    EXPECT_EQ("T:MR | G:JOHN | S:SMITH", describe(*parser->parseName("MR", "JOHN", "SMITH", false)));
    EXPECT_EQ("JOHN | SMITH", texts(parser->getNameStats("SMITH", "JOHN")->phrases));
    EXPECT_EQ("MR | JOHN | SMITH", texts(parser->getNameStats("MR", "JOHN", "SMITH")->phrases));
    EXPECT_EQ("SMITH | JOHN", texts(parser->getNameStats("SMITH, JOHN")->phrases));
    // The statistics read the words the parse reads: a nickname is none of
    // them, whatever its bytes (malformed ones included, which the parse of
    // the same text does not see either).
    EXPECT_EQ("JOHN | SMITH", texts(parser->getNameStats("JOHN 'JACK' SMITH")->phrases));
    const std::string malformed = "J. R. 'R\xff\xff. TOLKIEN' SMITH";
    EXPECT_EQ(parser->parseName(malformed, true, false)->names.size(), 1u);
    EXPECT_EQ("J | R | SMITH", texts(parser->getNameStats(malformed)->phrases));
}

TEST_F(NameParserTest, ReparseOffersABetterReading) {
    std::unique_ptr<ParsedNames> names;
    ParsedNameList reparses;
    // Given names first reads SMITH as the given name: weak.
    parser->parseAndReparse("SMITH JOHN", names, reparses, 0.5, true);
    ASSERT_EQ(1u, names->names.size());
    EXPECT_EQ("G:SMITH | S:JOHN", describe(names->names[0]));
    EXPECT_LT(names->names[0].validity, 0.5);
    ASSERT_EQ(1u, reparses.size());
    ASSERT_TRUE(reparses[0]);
    EXPECT_EQ("G:JOHN | S:SMITH", describe(*reparses[0]));
    EXPECT_DOUBLE_EQ((0.75 + 900000.0 / 901000.0) / 2, reparses[0]->validity);

    // Threshold 0: no attempt, one empty slot per name.
    parser->parseAndReparse("SMITH JOHN AND MARY JONES", names, reparses, 0.0, true);
    ASSERT_EQ(2u, names->names.size());
    ASSERT_EQ(2u, reparses.size());
    EXPECT_FALSE(reparses[0]);
    EXPECT_FALSE(reparses[1]);

    // Above 1 every name is tried; a good reading is not replaced by an
    // equal one.
    parser->parseAndReparse("JOHN SMITH AND SMITH JOHN", names, reparses, 2.0, true);
    ASSERT_EQ(2u, reparses.size());
    EXPECT_FALSE(reparses[0]);
    ASSERT_TRUE(reparses[1]);
    EXPECT_EQ("C:AND | G:JOHN | S:SMITH", describe(*reparses[1]));

    // The reparse entry itself, and a name whose reading is already best.
    ParsedName good = names->names[0];
    EXPECT_FALSE(parser->reparse(good));
    EXPECT_NE(ParsedName::SCORE_NOT_AVAILABLE, good.validity);
}

TEST_F(NameParserTest, SecondReadingMustWinClearly) {
    // Every name is tried (threshold above 1); "-" for no second reading.
    // PETTIGREW is not in the name data.
    struct Case {
        const char* text;
        const char* reparse;
    } cases[] = {
        // Decisive counts move the words, an unknown word with them.
        {"SMITH JOHN", "G:JOHN | S:SMITH"},
        {"PETTIGREW JOHN", "G:JOHN | S:PETTIGREW"},
        {"DOE PETTIGREW", "G:PETTIGREW | S:DOE"},
        // RUSSELL is a given name 35 % of the time: read as the surname it
        // would push the unknown word into the given names, which an unknown
        // word is only one time in three.
        {"RUSSELL PETTIGREW", "-"},
        // TAYLOR MORGAN scores 0.505 to MORGAN TAYLOR's 0.495: a tie, and
        // the order stays as written.
        {"MORGAN TAYLOR", "-"},
        {"JOHN SMITH", "-"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ParsedNames> names;
        ParsedNameList reparses;
        parser->parseAndReparse(c.text, names, reparses, 2.0, true);
        ASSERT_EQ(1u, reparses.size()) << c.text;
        EXPECT_EQ(c.reparse, reparses[0] ? describe(*reparses[0]) : std::string("-")) << c.text;
    }
    // The tie and the unknown word are what keep the order: the second
    // readings are there and score higher on the known words alone.
    for (const char* text : {"RUSSELL PETTIGREW", "MORGAN TAYLOR"}) {
        std::unique_ptr<ParsedNames> names = parser->parseName(text, true, true);
        std::unique_ptr<ParsedNames> turned = parser->parseName(doReparse(names->names[0]), true, true);
        EXPECT_NE(describe(names->names[0]), describe(turned->names[0])) << text;
        EXPECT_GT(turned->names[0].validity, names->names[0].validity) << text;
    }
}

TEST_F(NameParserTest, SingleNameForm) {
    std::unique_ptr<ParsedName> n(new ParsedName(std::vector<NameField>()));
    std::unique_ptr<ParsedName> reparsed(new ParsedName(std::vector<NameField>()));
    parser->parseAndReparse("SMITH JOHN", n, reparsed, 0.5, true);
    ASSERT_TRUE(n);
    EXPECT_EQ("G:SMITH | S:JOHN", describe(*n));
    ASSERT_TRUE(reparsed);
    EXPECT_EQ("G:JOHN | S:SMITH", describe(*reparsed));

    parser->parseAndReparse("JOHN SMITH", n, reparsed, 0.5, true);
    ASSERT_TRUE(n);
    EXPECT_FALSE(reparsed);

    // Two names: neither is handed back.
    parser->parseAndReparse("JOHN SMITH AND MARY JONES", n, reparsed, 2.0, true);
    EXPECT_FALSE(n);
    EXPECT_FALSE(reparsed);
}

TEST_F(NameParserTest, CustomTokensAreFoldedAndChecked) {
    TokenCountMap tokens;
    tokens["VAN  DER"] = TokenCounts{TT_TITLE, 1, 2};
    tokens["van der"] = TokenCounts{TT_PREFIX, 3, 4};
    tokens["A (B)"] = TokenCounts{static_cast<TokenType>(42), -5, 7};
    tokens["(("] = TokenCounts{TT_NAME, 1, 1};
    tokens["M\xC3\xBCller"] = TokenCounts{static_cast<TokenType>(-3), 5, -1};
    parser->setExternalTokenList(tokens);

    TokenCountMap back;
    parser->getExternalTokenList(back);
    ASSERT_EQ(3u, back.size());
    ASSERT_EQ(1u, back.count("VAN DER"));
    EXPECT_EQ(TT_PREFIX, back["VAN DER"].type);  // van der comes later in key order
    EXPECT_EQ(3, back["VAN DER"].snCount);
    ASSERT_EQ(1u, back.count("A  B "));
    EXPECT_EQ(TT_NAME, back["A  B "].type);
    EXPECT_EQ(0, back["A  B "].snCount);
    EXPECT_EQ(7, back["A  B "].gnCount);
    ASSERT_EQ(1u, back.count("MULLER"));
    EXPECT_EQ(TT_NAME, back["MULLER"].type);
    EXPECT_EQ(0, back["MULLER"].gnCount);

    // A malformed key fails the whole call and keeps the previous tokens.
    TokenCountMap bad;
    bad["GOOD"] = TokenCounts{TT_TITLE, 0, 0};
    bad["BAD\xC3"] = TokenCounts{TT_TITLE, 0, 0};
    try {
        parser->setExternalTokenList(bad);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string("QLMP026E 3:BAD\xC3"), e.what());
    }
    parser->getExternalTokenList(back);
    EXPECT_EQ(3u, back.size());
    EXPECT_EQ(0u, back.count("GOOD"));

    // Custom tokens take part in the parse.
    TokenCountMap titles;
    titles["HON JUDGE"] = TokenCounts{TT_TITLE, 0, 0};
    parser->setExternalTokenList(titles);
    EXPECT_EQ("T:HON JUDGE | G:JOHN | S:SMITH", describe(*parser->parseName("Hon. Judge John Smith", true, false)));
}

// Some letters fold to a blank (U+037A) and letters of other scripts to
// nothing: a key made only of such words is no phrase. It is dropped and
// reported, and names parse as if it had never been given; a blank that such
// a letter leaves before the first word that keeps a character goes too.
TEST_F(NameParserTest, CustomTokensThatFoldToNothingAreDropped) {
    const std::string blankLetter = "\xCD\xBA";  // U+037A
    const std::string cyrillic = "\xD1\xBE";     // U+047E
    TokenCountMap nothing;
    nothing[cyrillic + blankLetter + "\xD3\x93"] = TokenCounts{TT_TITLE, 0, 0};
    nothing[blankLetter] = TokenCounts{TT_CONJUNCTION, 0, 0};
    nothing["( " + blankLetter + " " + cyrillic + " )"] = TokenCounts{TT_QUALIFIER, 0, 0};
    nothing["(("] = TokenCounts{TT_TITLE, 0, 0};
    TokenCountMap kept;
    kept["JUDGE"] = TokenCounts{TT_TITLE, 0, 0};
    kept["VAN  DER"] = TokenCounts{TT_PREFIX, 0, 0};
    TokenCountMap given = nothing;
    given[blankLetter + "JUDGE"] = kept["JUDGE"];
    given["( " + blankLetter + " VAN (DER"] = kept["VAN  DER"];

    std::vector<std::string> dropped;
    parser->setExternalTokenList(given, &dropped);
    TokenCountMap back;
    parser->getExternalTokenList(back);
    std::vector<std::string> keys;
    for (const auto& t : back) keys.push_back(t.first);
    EXPECT_EQ((std::vector<std::string>{"JUDGE", "VAN  DER"}), keys);
    std::vector<std::string> expected;
    for (const auto& t : nothing) expected.push_back(t.first);
    EXPECT_EQ(expected, dropped);

    NameParser without(classifier);
    without.setExternalTokenList(kept);
    for (const std::string& text : std::vector<std::string>{
             "JOHN " + blankLetter + " SMITH", blankLetter + " SMITH, JOHN", "Judge John van der Berg",
             "MARY " + cyrillic + blankLetter + " JONES " + blankLetter + " JR", blankLetter + blankLetter + " LEE"}) {
        EXPECT_EQ(describe(*without.parseName(text, true, true)), describe(*parser->parseName(text, true, true)))
            << text;
    }
}

TEST_F(NameParserTest, MalformedTextLeavesTheParserUsable) {
    std::unique_ptr<ParsedNames> names;
    ParsedNameList reparses;
    try {
        parser->parseAndReparse("AB\xC3", names, reparses, 0.5, true);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string("QLMP026E 2:AB\xC3"), e.what());
    }
    EXPECT_FALSE(names);
    parser->parseAndReparse("JOHN SMITH", names, reparses, 0.5, true);
    EXPECT_EQ("G:JOHN | S:SMITH", describe(*names));
}

TEST_F(NameParserTest, ResultsOutliveTheParser) {
    std::unique_ptr<ParsedNames> names = parser->parseName("MR SMITH, JOHN A", true, true);
    std::unique_ptr<NameStats> stats = parser->getNameStats("MR SMITH, JOHN A");
    parser.reset();
    EXPECT_EQ("T:MR | G:JOHN A | S:SMITH", describe(*names));
    EXPECT_EQ("MR | SMITH | JOHN | A", texts(stats->phrases));
}

TEST_F(NameParserTest, VersionText) { EXPECT_STREQ("5.0.0.1-KQ-VRX-uPak005", NameParser::getVersion()); }

namespace {

struct ManyNames {
    NameParser* parser;
    std::string text;
    std::unique_ptr<ParsedNames> names;
    ParsedNameList reparses;
    std::string error;
};

void* parseOnSmallStack(void* arg) {
    ManyNames& job = *static_cast<ManyNames*>(arg);
    try {
        job.parser->parseAndReparse(job.text, job.names, job.reparses, 0.5, true);
    } catch (const std::exception& e) {
        job.error = e.what();
    }
    return nullptr;
}

}  // namespace

// A JVM thread has a small stack: a text of very many conjunctions divides
// into a bounded number of names and does not recurse deeper.
TEST_F(NameParserTest, TenThousandNamesOnASmallStack) {
    ManyNames job;
    job.parser = parser.get();
    for (int i = 0; i < 10000; ++i) job.text += i == 0 ? "JOHN SMITH" : i % 2 ? " AND MARY JONES" : " AND JOHN SMITH";
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, &attr, parseOnSmallStack, &job));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_EQ("", job.error);
    ASSERT_TRUE(job.names);
    // 32 divisions give 33 names; the last one keeps the rest, its
    // conjunctions read as words.
    ASSERT_EQ(33u, job.names->names.size());
    EXPECT_EQ(33u, job.reparses.size());
    EXPECT_EQ("G:JOHN | S:SMITH", describe(job.names->names[0]));
    EXPECT_EQ("C:AND | G:MARY | S:JONES", describe(job.names->names[31]));
    const ParsedName& rest = job.names->names[32];
    EXPECT_EQ(FT_LEADING_CONJUNCTION, rest.fields[0].fieldType);
    size_t phrases = 0;
    for (const NameField& f : rest.fields) phrases += f.phrases.size();
    EXPECT_EQ(3u * (10000 - 32), phrases);
}

// The process-wide classifier decides the cultures; the parse of a plain
// Western name does not depend on which European culture it picks.
TEST(NameParserWithItsClassifier, ParsesAWesternName) {
    useFixtureNameData();
    NameParser parser;
    std::unique_ptr<ParsedNames> names = parser.parseName("MR SMITH, JOHN A", true, true);
    EXPECT_EQ("T:MR | G:JOHN A | S:SMITH", describe(*names));
    std::unique_ptr<ParsedName> name, reparsed;
    parser.parseAndReparse("DR. JOHN O'NEIL-SMITH JR.", name, reparsed, 0.5, true);
    ASSERT_TRUE(name);
    // The hyphenated surname is segmented again into two words.
    EXPECT_EQ("T:DR | G:JOHN | S:ONEIL SMITH | Q:JR", describe(*name));
    EXPECT_TRUE(name->field(FT_SURNAME).phrases[0]->hyphenated);
}

// A parse reads the parser only, with a classifier result object of its
// own: eight threads parsing the same texts at once get what one thread
// gets, names, validities and second readings alike.
TEST(NameParserThreads, ParsesOnManyThreadsMatchOneThread) {
    useFixtureNameData();
    NameParser parser;
    const std::vector<std::string> texts = {
        "JOHN SMITH",
        "SMITH, JOHN A",
        "DR. JOHN O'NEIL-SMITH JR.",
        "MARY AND JOHN JONES",
        "LI WEI",
        "KIM MIN JUNG",
        "JOHN SMITH & MARY JONES",
        "VAN DER BERG, PIETER",
        "MR AND MRS SMITH",
        "NGUYEN VAN AN",
        "ABDUL RAHMAN AL SAUD",
        "J. R. R. TOLKIEN",
        "SMITH JOHN",
        "GARCIA LOPEZ, MARIA JOSE",
        "X",
        "JONES-SMITH MARY ANN",
    };
    auto run = [&](size_t shift, std::vector<std::string>& out) {
        out.assign(texts.size(), "");
        for (int round = 0; round < 4; ++round) {
            for (size_t n = 0; n < texts.size(); ++n) {
                const size_t k = (n + shift) % texts.size();
                std::unique_ptr<ParsedNames> names;
                ParsedNameList reparses;
                parser.parseAndReparse(texts[k], names, reparses, 0.9, true);
                std::string d = describe(*names);
                for (size_t i = 0; i < names->names.size(); ++i)
                    d += " /" + std::to_string(names->names[i].validity) + " " +
                         (reparses[i] ? describe(*reparses[i]) : std::string("-"));
                out[k] = d;
            }
        }
    };
    std::vector<std::string> expected;
    run(0, expected);
    std::vector<std::vector<std::string>> got(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) threads.emplace_back([&, t] { run(t * 3, got[t]); });
    for (std::thread& t : threads) t.join();
    for (const std::vector<std::string>& g : got) EXPECT_EQ(expected, g);
}

TEST_F(NameParserTest, NoSecondReadingAcrossAComma) {
    std::unique_ptr<ParsedNames> names;
    ParsedNameList reparses;
    parser->parseAndReparse("DOE, JOHN SMITH", names, reparses, 2.0, true);
    ASSERT_EQ(1u, names->names.size());
    EXPECT_EQ("G:JOHN SMITH | S:DOE", describe(names->names[0]));
    EXPECT_NE(ParsedName::SCORE_NOT_AVAILABLE, names->names[0].validity);
    ASSERT_EQ(1u, reparses.size());
    EXPECT_FALSE(reparses[0]);

    std::unique_ptr<ParsedName> n, reparsed;
    parser->parseAndReparse("DOE, JOHN SMITH", n, reparsed, 2.0, true);
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->commaOrder);
    EXPECT_FALSE(reparsed);
    // A copy keeps the mark.
    ParsedName copy(*n);
    EXPECT_TRUE(copy.commaOrder);
    EXPECT_FALSE(parser->reparse(copy));
    // Unmarked, the same fields are read again; one word (SMITH) speaking
    // for moving over to DOE is not enough in a name of three words to
    // replace the written order: the reading is only an alternative.
    copy.commaOrder = false;
    std::unique_ptr<ParsedName> moved = parser->reparse(copy);
    ASSERT_TRUE(moved);
    EXPECT_NE("G:JOHN SMITH | S:DOE", describe(*moved));
    EXPECT_TRUE(moved->alternative);
    // In a name of two, the mark alone keeps "JOHN, SMITH" as written.
    parser->parseAndReparse("JOHN, SMITH", n, reparsed, 2.0, true);
    ASSERT_TRUE(n);
    EXPECT_EQ("G:SMITH | S:JOHN", describe(*n));
    EXPECT_FALSE(reparsed);
    ParsedName two(*n);
    two.commaOrder = false;
    std::unique_ptr<ParsedName> across = parser->reparse(two);
    ASSERT_TRUE(across);
    EXPECT_EQ("G:JOHN | S:SMITH", describe(*across));
    EXPECT_FALSE(across->alternative);
}

TEST_F(NameParserTest, CommaAfterAMiddleInitialIsASlip) {
    // A surname as written does not end in an initial: a comma after the
    // given name's middle initial, with one word after it, is a slip, and
    // the name reads as written without it. Anywhere else the comma states
    // the surname.
    const struct {
        const char* text;
        const char* fields;
    } cases[] = {
        {"GRETA M, VOSS", "G:GRETA M | S:VOSS"},
        {"GRETA M., VOSS", "G:GRETA M | S:VOSS"},
        {"VOSS, GRETA M", "G:GRETA M | S:VOSS"},
        {"VOSS M, GRETA ANN", "G:GRETA ANN | S:VOSS M"},
        {"VOSS, M", "G:M | S:VOSS"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<ParsedNames> names = parser->parseName(c.text, true, false);
        ASSERT_EQ(1u, names->names.size()) << c.text;
        EXPECT_EQ(c.fields, describe(names->names[0])) << c.text;
    }
}

TEST_F(NameParserTest, SecondReadingOfThreeWordsNeedsTwoWords) {
    // (Counts are surname, given name.) ALIA is a surname and a given name
    // about as often; TAMRUZ more often a given name; OSTERWALD a surname
    // the data know well; PAUL plainly a given name; KING a title of the
    // host's list and a surname.
    TokenCountMap tokens;
    tokens["ALIA"] = {TT_NAME, 6000, 4000};
    tokens["TAMRUZ"] = {TT_NAME, 1000, 3000};
    tokens["OSTERWALD"] = {TT_NAME, 9000, 10};
    tokens["PAUL"] = {TT_NAME, 10, 9000};
    tokens["KING"] = {TT_TITLE, 5000, 100};
    parser->setExternalTokenList(tokens);
    struct Case {
        const char* text;
        const char* reading;  // the second reading offered, or "" for none
        bool alternative;     // offered beside the written order, which stands
    } cases[] = {
        // One word (TAMRUZ) speaks for turning PAUL ALIA TAMRUZ around: the
        // written order stands, the other reading is an alternative.
        {"PAUL ALIA TAMRUZ", "G:TAMRUZ PAUL | S:ALIA", true},
        // Two do: OSTERWALD to the surname, PAUL to the given names.
        {"OSTERWALD ALIA PAUL", "G:PAUL | S:OSTERWALD ALIA", false},
        // An initial left as the surname is evidence enough on its own.
        {"OSTERWALD PAUL A", "G:PAUL A | S:OSTERWALD", false},
        // A name word is not made a title.
        {"PAUL KING", "", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ParsedName> n, reparsed;
        parser->parseAndReparse(c.text, n, reparsed, 2.0, true);
        ASSERT_TRUE(n) << c.text;
        EXPECT_EQ(c.reading, reparsed ? describe(*reparsed) : std::string()) << c.text << " read " << describe(*n);
        if (reparsed) {
            EXPECT_EQ(c.alternative, reparsed->alternative) << c.text;
        }
    }
}
