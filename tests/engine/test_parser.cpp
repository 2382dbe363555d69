/*
 * Exercises the name parser through a fresh QuestorImpl per test, whose parser sees every TAQ,
 * variant, term and rule set the test adds before parsing. Small helpers build one field through
 * createFieldInfo and render its tokens as text, so each case compares a single string. The tests
 * follow a field from cleaning, clipping and tokenizing, through placeholders, TAQ positions,
 * phrases and compressed spans, to whole-name records, packed and regularized records, and
 * full-name splitting. The last tests check that reused records and malformed input still give
 * well-formed packed names.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/NameInfo.h"
#include "engine/PackedName.h"
#include "engine/Parser.h"
#include "engine/QuestorImpl.h"
#include "engine/qsMisc.h"
#include "support/names.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

// Resolves a rule file under the regularizer directory of the test fixtures; the result is passed
// straight to loadRegRules.
std::string rules(const std::string& name) { return reftest::fixture("regularizer/" + name); }

// "TEXT:type" per token, with V for hasVars and T for isTerm, joined by '|'.
std::string describe(const NameFieldInfo& f) {
    std::string out;
    for (const TokenInfo& t : f.tokens) {
        if (!out.empty()) out += '|';
        // Token text is the half-open byte range [textBeg, textEnd) of the field text, so a
        // placeholder token with textBeg == textEnd renders as ":1".
        out += f.text.substr(t.textBeg, t.textEnd - t.textBeg) + ":" + std::to_string(t.type);
        if (t.hasVars) out += 'V';
        if (t.isTerm) out += 'T';
    }
    return out;
}

// Keeps only the first output field; the applied flag and the second field are dropped because no
// caller here checks them.
NameFieldInfo parsed(const Parser& p, const std::string& text, NameFieldType type, Culture culture) {
    NameFieldInfo f, unused;
    bool applied = false;
    p.createFieldInfo(text, type, culture, applied, f, unused);
    return f;
}

// Joins count copies with single blanks, so the length is count*word + count-1: words(20, "AB") is
// 59 bytes, and count 0 gives an empty string.
std::string words(int count, const std::string& word) {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? " " : "") + word;
    return s;
}

// Fails the test when the record is not a well-formed packed name.
void expectWellFormed(const PackedName& p) {
    // An ASSERT here returns only from this helper, so an empty record stops the size check below
    // but not the calling test.
    ASSERT_FALSE(p.empty());
    size_t size = 0;
    // check returns nullptr for a well-formed record, otherwise a reason, and writes the size it
    // read; that size must equal the record's own, so trailing bytes also fail.
    const char* why = PackedName::check(p.store(), p.size(), &size);
    EXPECT_EQ(why, nullptr) << why;
    EXPECT_EQ(size, p.size());
}

std::string bytesOf(const PackedName& p) {
    // Byte copies let tests compare whole records; an empty record maps to an empty string and
    // never reads its store.
    return p.empty() ? std::string() : std::string(reinterpret_cast<const char*>(p.store()), p.size());
}

// p is bound to q's parser after q is built, because members are set up in declaration order. Each
// TEST_F gets its own fixture, so entries added to q never leak into another test.
class ParserTest : public ::testing::Test {
protected:
    QuestorImpl q;
    const Parser& p = q.parser();
};

}  // namespace

// Text longer than the maximum is cut to max bytes, and only then are trailing blanks dropped:
// "ABC DEF" at 4 gives "ABC " and then "ABC", while "   ABC" at 2 leaves only blanks and becomes
// "".
TEST(ParserClip, ClipToMax) {
    struct Case {
        const char* in;
        size_t max;
        const char* out;
    };
    const Case cases[] = {
        {"ABC DEF", 5, "ABC D"},
        {"ABC DEF", 4, "ABC"},
        {"ABC DEF", 7, "ABC DEF"},
        {"ABC DEF", 100, "ABC DEF"},
        {"ABC  DEF", 5, "ABC"},
        {"   ABC", 2, ""},
        {"", 0, ""},
        {"ABC", 0, ""},
        {"ABC ", 4, "ABC "},  // not longer than the maximum: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in) + "/" + std::to_string(c.max));
        std::string text = c.in;
        EXPECT_EQ(clipToMax(text, c.max), c.out);
        // An lvalue argument is clipped in place as well as returned.
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(clipToMax(std::string(c.in), c.max), c.out);  // on a copy
    }
    // A const string is returned clipped but itself stays unchanged.
    const std::string kept = "ABC DEF";
    EXPECT_EQ(clipToMax(kept, 5), "ABC D");
    EXPECT_EQ(kept, "ABC DEF");
}

TEST_F(ParserTest, TokenizeStopsAtMaximumAndKeepsText) {
    NameFieldInfo f;
    f.fieldType = 1;
    f.text = "AB CD EF";
    // The second argument caps the token count: with 2, tokenizing stops after CD, while the text
    // keeps EF.
    p.tokenize(f, 2);
    EXPECT_EQ(f.text, "AB CD EF");
    EXPECT_EQ(describe(f), "AB:1|CD:1");
    ASSERT_EQ(f.tokens.size(), 2u);
    EXPECT_EQ(f.tokens[1].group, 1);
    EXPECT_EQ(f.tokens[1].position, 'E');
    EXPECT_FALSE(f.tokens[1].inPhrase);
    // Tokenizing the same field again rebuilds its tokens instead of appending to them, so the
    // result is three tokens, not five.
    p.tokenize(f, 16);
    EXPECT_EQ(describe(f), "AB:1|CD:1|EF:1");
}

// The cases show FNU marks an unknown given name only in field type 1 and LNU an unknown surname
// only in type 2; NLN and nfn give FIELD_NONE, while N.L.N. or a placeholder next to another word
// stays ordinary text. Empty or punctuation-only text gives no tokens, with state FIELD_NONE or,
// when blanks map to unknown, FIELD_UNKNOWN.
TEST_F(ParserTest, PlaceholderFields) {
    struct Case {
        NameFieldType type;
        const char* text;
        bool blanksUnknown;
        FieldState state;
        const char* tokens;  // "" for the one empty placeholder token
        unsigned numTokens;
    };
    const Case cases[] = {
        {1, "FNU", false, FIELD_UNKNOWN, ":1", 1},        {1, "nfn", false, FIELD_NONE, ":1", 1},
        {2, "LNU", false, FIELD_UNKNOWN, ":1", 1},        {2, "N.L.N.", false, FIELD_KNOWN, "N:1|L:1|N:1", 3},
        {2, "NLN", false, FIELD_NONE, ":1", 1},           {1, "LNU", false, FIELD_KNOWN, "LNU:1", 1},
        {2, "FNU", false, FIELD_KNOWN, "FNU:1", 1},       {3, "FNU", false, FIELD_KNOWN, "FNU:1", 1},
        {1, "FNU X", false, FIELD_KNOWN, "FNU:1|X:1", 2}, {1, "", false, FIELD_NONE, "", 0},
        {1, " ,.- ", false, FIELD_NONE, "", 0},           {1, "", true, FIELD_UNKNOWN, "", 0},
        {2, "\xc3\xa9", true, FIELD_UNKNOWN, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.text + "'");
        // The flag stays set on q from one case to the next, so every case sets it.
        q.mapBlanksToUnknown(c.blanksUnknown);
        NameFieldInfo f = parsed(p, c.text, c.type, 1);
        EXPECT_EQ(f.state, c.state);
        EXPECT_EQ(f.numTokens, c.numTokens);
        // Placeholder states carry one empty token with no flags, which describe cannot tell apart
        // from an empty text, so its fields are checked one by one.
        if (c.numTokens == 1 && std::string(c.tokens) == ":1") {
            ASSERT_EQ(f.tokens.size(), 1u);
            EXPECT_EQ(f.tokens[0].textBeg, 0u);
            EXPECT_EQ(f.tokens[0].textEnd, 0u);
            EXPECT_EQ(f.tokens[0].position, 'E');
            EXPECT_FALSE(f.tokens[0].hasVars || f.tokens[0].isTerm || f.tokens[0].inPhrase);
        } else {
            EXPECT_EQ(describe(f), c.tokens);
        }
    }
}

TEST_F(ParserTest, PlaceholderStatesReachThePackedName) {
    PackedName packed, reg;
    bool hasReg = true;
    // Regularization is off here, so hasReg is cleared even though it starts true.
    p.createPn("fnu", "NLN", packed, reg, hasReg, 1, 1);
    expectWellFormed(packed);
    EXPECT_FALSE(hasReg);
    // The given name's unknown state and the surname's none state reach the packed field-state
    // bytes as 0 and 2.
    EXPECT_EQ(packed.fieldByte(1, PackedName::fieldState), 0u);
    EXPECT_EQ(packed.fieldByte(2, PackedName::fieldState), 2u);
    EXPECT_EQ(packed.numTokens(1), 1u);
    EXPECT_EQ(packed.tokenText(1, 0), "");

    // An organisation written FNU is an ordinary text.
    PackedName on;
    // Placeholder detection does not apply to an organisation: FNU is kept as a token and the
    // state byte reads 1.
    p.createOn("FNU", on, 0);
    expectWellFormed(on);
    EXPECT_EQ(on.fieldByte(3, PackedName::fieldState), 1u);
    EXPECT_EQ(on.tokenText(1, 0), "FNU");
}

TEST_F(ParserTest, LongFieldsKeepSixteenTokensAnd120Bytes) {
    // 20 short words fit the 120 bytes: the text keeps them all.
    NameFieldInfo f = parsed(p, words(20, "AB"), 1, 1);
    EXPECT_EQ(f.text, words(20, "AB"));
    EXPECT_EQ(f.numTokens, 16u);
    EXPECT_EQ(f.tokens.size(), 16u);
    EXPECT_EQ(f.numStems, 16u);
    EXPECT_EQ(f.tokens.back().textEnd, 47u);  // 16 words of 2 bytes and 15 blanks

    // 20 words of nine letters: the cut at 120 bytes ends on a blank, which goes.
    f = parsed(p, words(20, "ABCDEFGHI"), 2, 1);
    EXPECT_EQ(f.text, words(12, "ABCDEFGHI"));
    EXPECT_EQ(f.numTokens, 12u);

    // A cut inside a word keeps the word's beginning.
    f = parsed(p, std::string(500, 'a'), 1, 1);
    EXPECT_EQ(f.text, std::string(120, 'A'));
    EXPECT_EQ(describe(f), std::string(120, 'A') + ":1");
}

TEST_F(ParserTest, TaqPositionsFirstAndLast) {
    // The last number becomes the token type. The cases show that 'L' TAQs are recognised only in
    // a trailing run, as JR in "SMITH JR ESQ", and 'F' TAQs only in a leading run, as "PROF DR";
    // an 'E' TAQ is recognised anywhere.
    q.addTaq("JR", 1, 6, 'L');
    q.addTaq("ESQ", 1, 6, 'L');
    q.addTaq("MR", 1, 3, 'E');
    q.addTaq("DR", 1, 4, 'F');
    q.addTaq("PROF", 1, 4, 'F');
    struct Case {
        NameFieldType type;
        const char* text;
        const char* tokens;
        bool hasTaqs;
    };
    const Case cases[] = {
        {2, "SMITH JR", "SMITH:1|JR:6", true},
        {2, "SMITH JR JONES", "SMITH:1|JR:1|JONES:1", false},
        {2, "JR SMITH", "JR:1|SMITH:1", false},
        {2, "SMITH JR ESQ", "SMITH:1|JR:6|ESQ:6", true},
        {2, "SMITH JR MR", "SMITH:1|JR:6|MR:3", true},  // MR may stand anywhere, also last
        {1, "DR JOHN", "DR:4|JOHN:1", true},
        {1, "JOHN DR", "JOHN:1|DR:1", false},
        {1, "PROF DR JOHN", "PROF:4|DR:4|JOHN:1", true},
        {1, "JOHN MR SMITH", "JOHN:1|MR:3|SMITH:1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NameFieldInfo f = parsed(p, c.text, c.type, 1);
        EXPECT_EQ(describe(f), c.tokens);
        EXPECT_EQ(f.hasTaqs, c.hasTaqs);
    }
    // Another culture has no such TAQs.
    EXPECT_EQ(describe(parsed(p, "SMITH JR", 2, 6)), "SMITH:1|JR:1");
}

TEST_F(ParserTest, TaqVariantsMarkTaqTokens) {
    q.addTaq("MR", 1, 3, 'E');
    q.addTaqVariant("MR", "MISTER", 0.9, 1);
    q.addVariant("MR", "MISTER", 1, 1, 0.9);  // a name variant under the same text is not consulted
    // The V flag, inPhrase and group 0 on MR come from the TAQ variant.
    NameFieldInfo f = parsed(p, "MR JOHN", 1, 1);
    EXPECT_EQ(describe(f), "MR:3V|JOHN:1");
    EXPECT_TRUE(f.tokens[0].inPhrase);
    EXPECT_EQ(f.tokens[0].group, 0);
}

TEST_F(ParserTest, SurnameOfOnlyATaqGetsItPromoted) {
    // Every case's field holds only TAQs, so one token is promoted to type 1. The promoted BIN
    // then shows its name variant and term as VT, while BIN kept as type 3 shows neither.
    q.addTaq("BIN", 2, 3, 'E');
    q.addTaq("AL", 2, 3, 'E');
    q.addTaq("ABU", 2, 4, 'E');
    q.addTaq("HAJI", 2, 5, 'E');
    q.addVariant("BIN", "IBN", 2, 2, 0.8);
    q.addTerm("BIN", 2, 2, 0.3);
    struct Case {
        NameFieldType type;
        const char* text;
        const char* tokens;
    };
    const Case cases[] = {
        // Surname: last type 3, else first type 4, else the first other.
        {2, "BIN", "BIN:1VT"},
        {2, "AL BIN", "AL:3|BIN:1VT"},
        {2, "BIN AL", "BIN:3|AL:1"},
        {2, "ABU BIN", "ABU:4|BIN:1VT"},
        {2, "ABU ABU", "ABU:1|ABU:4"},
        // Given name: first type 4, else last type 3, else the first other.
        {1, "BIN ABU", "BIN:3|ABU:1"},
        {1, "AL BIN", "AL:3|BIN:1"},
        {1, "HAJI HAJI", "HAJI:1|HAJI:5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.text);
        NameFieldInfo f = parsed(p, c.text, c.type, 2);
        EXPECT_EQ(describe(f), c.tokens);
        EXPECT_TRUE(f.hasTaqs);
        // Exactly one stem per field: only the promoted token counts, however many TAQs there are.
        EXPECT_EQ(f.numStems, 1u);
    }
}

TEST_F(ParserTest, MultiWordTermBecomesOneStem) {
    // The phrase becomes one token spanning "ABDUL RAHMAN", bytes 0 to 12 of the cleaned text, so
    // two tokens and two stems remain.
    q.addTerm("ABDUL RAHMAN", 1, 2, 0.5);
    NameFieldInfo f = parsed(p, "Abdul Rahman Khan", 1, 2);
    EXPECT_EQ(describe(f), "ABDUL RAHMAN:1T|KHAN:1");
    EXPECT_EQ(f.numTokens, 2u);
    EXPECT_EQ(f.numStems, 2u);
    EXPECT_EQ(f.tokens[0].textEnd, 12u);
    EXPECT_TRUE(f.tokens[0].inPhrase);
    // Terms are kept per culture and field type.
    EXPECT_EQ(describe(parsed(p, "Abdul Rahman Khan", 1, 1)), "ABDUL:1|RAHMAN:1|KHAN:1");
    EXPECT_EQ(describe(parsed(p, "Abdul Rahman Khan", 2, 2)), "ABDUL:1|RAHMAN:1|KHAN:1");
}

TEST_F(ParserTest, LongestThenRightmostPhraseWins) {
    // Both phrases are two words long and overlap on LA; the rightmost one, LA CRUZ, is taken and
    // DE stays alone.
    q.addVariant("DE LA", "DELA", 2, 4, 0.9);
    q.addVariant("LA CRUZ", "LACRUZ", 2, 4, 0.9);
    EXPECT_EQ(describe(parsed(p, "DE LA CRUZ", 2, 4)), "DE:1|LA CRUZ:1V");
    EXPECT_EQ(describe(parsed(p, "DE LA CRUZ ROMERO", 2, 4)), "DE:1|LA CRUZ:1V|ROMERO:1");

    // A separate instance without LA CRUZ shows the three-word phrase beating the two-word DE LA,
    // and the whole field then counts one stem.
    QuestorImpl other;
    other.addVariant("DE LA", "DELA", 2, 4, 0.9);
    other.addVariant("DE LA CRUZ", "DELACRUZ", 2, 4, 0.9);
    NameFieldInfo f = parsed(other.parser(), "DE LA CRUZ", 2, 4);
    EXPECT_EQ(describe(f), "DE LA CRUZ:1V");
    EXPECT_EQ(f.numStems, 1u);
}

// The compressed span [compTextBeg, compTextEnd) drops leading and trailing TAQs, however many
// there are, but keeps type 3 TAQs inside. A field that is only TAQs keeps its promoted stem, so
// "HAJI SAHIB" keeps HAJI.
TEST_F(ParserTest, CompressedSpanLeavesOutOuterTaqs) {
    q.addTaq("HAJI", 2, 5, 'E');
    q.addTaq("SAHIB", 2, 6, 'E');
    q.addTaq("MR", 2, 3, 'E');
    q.addTaq("LTD", 0, 9, 'E');
    q.addTaq("THE", 0, 10, 'F');
    struct Case {
        NameFieldType type;
        int culture;
        const char* text;
        const char* comp;
        unsigned numComp;
    };
    const Case cases[] = {
        {1, 2, "HAJI AHMED", "AHMED", 1},
        {1, 2, "HAJI AHMED SAHIB", "AHMED", 1},
        {1, 2, "HAJI HAJI AHMED ALI SAHIB", "AHMED ALI", 2},
        {1, 2, "MR AHMED", "MR AHMED", 2},  // type 3 stays inside
        {1, 2, "HAJI SAHIB", "HAJI", 1},    // HAJI became the stem
        {1, 2, "AHMED", "AHMED", 1},
        {3, 0, "THE ACME TRADING LTD", "ACME TRADING", 2},
        {3, 0, "LTD", "LTD", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NameFieldInfo f = parsed(p, c.text, c.type, c.culture);
        EXPECT_EQ(f.text.substr(f.compTextBeg, f.compTextEnd - f.compTextBeg), c.comp);
        EXPECT_EQ(f.numCompTokens, c.numComp);
    }
    // "HAJI " is five bytes, so the span starts at 5 and holds one token fewer than the field.
    NameFieldInfo f = parsed(p, "HAJI AHMED", 1, 2);
    EXPECT_EQ(f.compTextBeg, 5u);
    EXPECT_EQ(f.numCompTokens, f.numTokens - 1);
}

TEST_F(ParserTest, WholeNameRecordSumsFields) {
    q.addTaq("HAJI", 2, 5, 'E');
    q.addTaq("SAHIB", 2, 6, 'E');
    NameInfo record;
    record.category = 1;
    NameFieldInfo unused;
    bool applied = false;
    p.createFieldInfo("Haji Ahmed", 1, 2, applied, record.gn, unused);
    p.createFieldInfo("Khan Sahib", 2, 2, applied, record.sn, unused);
    // createFullName sums the two fields into a type 3 record of culture 0: 2+2 tokens, 1+1 stems
    // and 1+1 compressed tokens. It keeps no text of its own, so compTextBeg is an offset into the
    // given-name text and compTextEnd one into the surname text.
    p.createFullName(record, 1);
    EXPECT_EQ(record.name.fieldType, 3);
    EXPECT_EQ(record.name.culture, 0);
    EXPECT_EQ(record.name.state, FIELD_KNOWN);
    EXPECT_TRUE(record.name.hasTaqs);
    EXPECT_EQ(record.name.numTokens, 4u);
    EXPECT_EQ(record.name.numStems, 2u);
    EXPECT_EQ(record.name.numCompTokens, 2u);
    EXPECT_EQ(record.name.compTextBeg, 5u);  // in the given-name text
    EXPECT_EQ(record.name.compTextEnd, 4u);  // in the surname text
    EXPECT_TRUE(record.name.text.empty());
    EXPECT_TRUE(record.name.tokens.empty());

    PackedName packed, reg;
    bool hasReg = false;
    p.createPn("Haji Ahmed", "Khan Sahib", packed, reg, hasReg, 2, 2);
    expectWellFormed(packed);
    // The packed whole-name span joins the two field spans with a blank.
    EXPECT_EQ(packed.compText(3), "AHMED KHAN");
    EXPECT_EQ(packed.compText(1), "AHMED");
    EXPECT_EQ(packed.compText(2), "KHAN");

    // An organisation whose text is empty has no whole name.
    NameInfo on;
    on.category = 2;
    // With no fields parsed, an organisation's whole name is FIELD_NONE, while a person's whole
    // name is still FIELD_KNOWN.
    p.createFullName(on, 2);
    EXPECT_EQ(on.name.state, FIELD_NONE);
    NameInfo pn;
    pn.category = 1;
    p.createFullName(pn, 1);
    EXPECT_EQ(pn.name.state, FIELD_KNOWN);
}

TEST_F(ParserTest, RegularizationOffLeavesRegularizedFormAlone) {
    // Rules are loaded for culture 6, but regularize(true) is never called in this test.
    q.loadRegRules(rules("ph_to_f.txt"), 6, 1);
    PackedName packed, reg;
    bool hasReg = false;
    // packed and reg are passed in swapped positions, so reg is filled with a real record and any
    // later write to it would show.
    p.createPn("Anna", "Berg", reg, packed, hasReg, 1, 1);  // something to keep
    const std::string before = bytesOf(reg);
    hasReg = true;
    // With regularization off, hasReg is cleared and reg keeps its earlier bytes.
    p.createPn("Philip", "Phelps", packed, reg, hasReg, 4, 6);
    EXPECT_FALSE(hasReg);
    EXPECT_EQ(bytesOf(reg), before);
    EXPECT_EQ(packed.nameText(), "PHILIP PHELPS");
}

TEST_F(ParserTest, RegularizedFormHoldsFieldsWithRuleSets) {
    // Rules exist only for culture 6, so only a field of that culture is rewritten; when neither
    // field's culture has rules, no regularized form is made and reg stays empty.
    q.loadRegRules(rules("ph_to_f.txt"), 6, 1);
    q.regularize(true);
    struct Case {
        int gnCulture, snCulture;
        bool hasReg;
        const char* regText;
    };
    const Case cases[] = {
        {4, 6, true, "PHILIP FELPS"}, {6, 4, true, "FILIP PHELPS"}, {6, 6, true, "FILIP FELPS"}, {4, 4, false, ""},
        {-1, 21, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gnCulture) + "/" + std::to_string(c.snCulture));
        PackedName packed, reg;
        // hasReg starts opposite to the expected value, which proves the call sets it.
        bool hasReg = !c.hasReg;
        p.createPn("Philip", "Phelps", packed, reg, hasReg, c.gnCulture, c.snCulture);
        expectWellFormed(packed);
        EXPECT_EQ(packed.nameText(), "PHILIP PHELPS");
        EXPECT_EQ(hasReg, c.hasReg);
        if (c.hasReg) {
            expectWellFormed(reg);
            EXPECT_EQ(reg.nameText(), c.regText);
            // The regularized record keeps the surname culture it was given.
            EXPECT_EQ(reg.fieldByte(2, PackedName::fieldCulture), static_cast<unsigned>(c.snCulture));
        } else {
            EXPECT_TRUE(reg.empty());
        }
    }
}

// Rules of the field's culture that leave its text as it was still give a
// regularized form: the field as parsed for the packed form, token for token.
TEST_F(ParserTest, RulesThatChangeNothingGiveTheFieldAsParsed) {
    q.loadRegRules(rules("ph_to_f.txt"), 6, 1);
    q.regularize(true);
    struct Case {
        const char *gn, *sn, *regText;
        // Whether the regularized record is the packed one byte for byte.
        bool samePacked;
    };
    // A field its rules do not change packs as parsed, so when neither field changes the two
    // records are identical byte for byte.
    const Case cases[] = {
        {"Anna Maria", "Berg", "ANNA MARIA BERG", true},
        {"Philip", "Berg", "FILIP BERG", false},
        {"Anna", "Phelps", "ANNA FELPS", false},
        {"O'Neil-Berg", "von Berg", "ONEIL BERG VON BERG", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gn) + " / " + c.sn);
        PackedName packed, reg, fresh, freshReg;
        bool hasReg = false;
        p.createPn(c.gn, c.sn, packed, reg, hasReg, 6, 6);
        ASSERT_TRUE(hasReg);
        expectWellFormed(reg);
        EXPECT_EQ(reg.nameText(), c.regText);
        EXPECT_EQ(bytesOf(reg) == bytesOf(packed), c.samePacked);
        // A field the rules left alone reads as the packed form reads it.
        for (NameFieldType f : {1, 2}) {
            if (reg.fieldText(f) != packed.fieldText(f)) continue;
            EXPECT_EQ(reg.numTokens(f), packed.numTokens(f));
            EXPECT_EQ(reg.fieldByte(f, PackedName::fieldNumStems), packed.fieldByte(f, PackedName::fieldNumStems));
            EXPECT_EQ(reg.fieldByte(f, PackedName::fieldCulture), 6u);
        }
        // Made again, after other names, it packs the same.
        p.createPn("Philip", "Phelps", fresh, freshReg, hasReg, 6, 6);
        p.createPn(c.gn, c.sn, fresh, freshReg, hasReg, 6, 6);
        EXPECT_EQ(bytesOf(freshReg), bytesOf(reg));
    }
}

TEST_F(ParserTest, RegularizedTextIsCutAndTokenLimited) {
    // Every Q becomes "K." and so "K " after cleaning: 120 Qs would double.
    q.loadRegRules(rules("q_to_lower.txt"), 45, 1);
    q.regularize(true);
    PackedName packed, reg;
    bool hasReg = false;
    // The 200 Qs are first cut to 120 bytes; the rules then lengthen the text, and the result is
    // cut again to 119 bytes and capped at 16 tokens.
    p.createPn(std::string(200, 'Q'), "QUINN", packed, reg, hasReg, 45, 45);
    ASSERT_TRUE(hasReg);
    expectWellFormed(reg);
    EXPECT_EQ(reg.fieldText(1).size(), 119u);  // 120 bytes, the last a blank
    EXPECT_EQ(reg.numTokens(1), 16u);
    EXPECT_EQ(reg.fieldText(2), "K UINN");
}

TEST_F(ParserTest, OrganisationUsesCultureZeroRulesWhateverTheFlag) {
    // The organisation rules are loaded for culture 0 and category 2; the culture-5 rules are
    // never used for this name, as "PHELPS" stays unchanged below.
    q.loadRegRules(rules("org_company.txt"), 0, 2);
    q.loadRegRules(rules("ph_to_f.txt"), 5, 2);
    Name n;
    n.category = 2;
    // The organisation's text goes in gn.
    n.gn = "Phelps and Company";
    n.gnCulture = 5;
    n.snCulture = 5;
    PackedName packed, reg;
    bool hasReg = false;
    p.createPn("Anna", "Berg", reg, packed, hasReg, 1, 1);  // something to keep
    const std::string before = bytesOf(reg);
    hasReg = true;
    // The regularize flag is off, yet the organisation rules are applied to the packed record
    // itself; hasReg is cleared and reg keeps its bytes.
    p.createPackedName(n, packed, reg, hasReg);
    expectWellFormed(packed);
    EXPECT_FALSE(hasReg);
    EXPECT_EQ(bytesOf(reg), before);
    EXPECT_EQ(packed.nameCategory(), 2);
    EXPECT_EQ(packed.nameText(), "PHELPS & CO");
    EXPECT_EQ(packed.fieldByte(1, PackedName::fieldCulture), 0u);

    // Without organisation rules for culture 0 the text stays as cleaned.
    QuestorImpl plain;
    // The same records are reused; with no rule set loaded, cleaning alone gives the text.
    plain.parser().createPackedName(n, packed, reg, hasReg);
    EXPECT_EQ(packed.nameText(), "PHELPS AND COMPANY");
}

TEST_F(ParserTest, PersonNameGoesThroughBothTexts) {
    Name n;
    n.category = 0;  // not specified: parsed as a person
    n.gn = "john";
    n.sn = "smith";
    n.gnCulture = 1;
    n.snCulture = 4;
    PackedName packed, reg;
    bool hasReg = true;
    // hasReg starts true and is cleared, since regularization is off.
    p.createPackedName(n, packed, reg, hasReg);
    EXPECT_FALSE(hasReg);
    EXPECT_EQ(packed.nameCategory(), 1);
    EXPECT_EQ(packed.fieldText(1), "JOHN");
    EXPECT_EQ(packed.fieldText(2), "SMITH");
    // Each field keeps its own culture: the surname is packed with 4, not the given name's 1.
    EXPECT_EQ(packed.fieldByte(2, PackedName::fieldCulture), 4u);
}

TEST_F(ParserTest, FullNameSplit) {
    struct Case {
        const char* text;
        const char* gn;
        const char* sn;
    };
    // With a comma, the text before the first comma is the surname and the rest, with any later
    // commas, the given name; without a comma the last word is the surname. Cleaning drops
    // apostrophes and bytes outside ASCII letters and turns hyphens into blanks.
    const Case cases[] = {
        {"SMITH, JOHN PAUL", "JOHN PAUL", "SMITH"},
        {"JOHN PAUL SMITH", "JOHN PAUL", "SMITH"},
        {"  john   paul   smith ", "JOHN PAUL", "SMITH"},
        {"Smith", "", "SMITH"},
        {"SMITH, JOHN, PAUL", "JOHN PAUL", "SMITH"},
        {", JOHN", "JOHN", ""},
        {"SMITH,", "", "SMITH"},
        {",,,", "", ""},
        {"", "", ""},
        {" .-\t", "", ""},
        {"O'Brien-Smith, J.", "J", "OBRIEN SMITH"},
        {"\xc3\xa9mile Zola", "MILE", "ZOLA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // gn and sn are preset so the test sees them overwritten, even to empty.
        std::string gn = "x", sn = "y";
        p.fieldPn(c.text, gn, sn, 1, 1);
        EXPECT_EQ(gn, c.gn);
        EXPECT_EQ(sn, c.sn);

        PackedName packed, reg;
        bool hasReg = true;
        // The full-name form of createPn must split the text the same way fieldPn does.
        p.createPn(std::string(c.text), packed, reg, hasReg, 1, 1);
        expectWellFormed(packed);
        EXPECT_FALSE(hasReg);
        EXPECT_EQ(packed.fieldText(1), c.gn);
        EXPECT_EQ(packed.fieldText(2), c.sn);
    }
}

// Only the first 32 words are read: the 32nd becomes the surname and the first 31 the given name,
// and the last 8 words are dropped.
TEST_F(ParserTest, FullNameSplitReadsThirtyTwoWords) {
    std::vector<std::string> w;
    std::string text;
    for (int i = 0; i < 40; ++i) {
        // Word i is the letter i%26 followed by the letter i/26, giving 40 distinct words AA to
        // ZA, then AB to NB.
        w.push_back(std::string(1, static_cast<char>('A' + i % 26)) + std::string(1, static_cast<char>('A' + i / 26)));
        text += (i ? " " : "") + w.back();
    }
    std::string gn, sn;
    p.fieldPn(text, gn, sn, 1, 1);
    EXPECT_EQ(sn, w[31]);
    std::string expect;
    for (int i = 0; i < 31; ++i) expect += (i ? " " : "") + w[i];
    EXPECT_EQ(gn, expect);

    PackedName packed, reg;
    bool hasReg = false;
    p.createPn(text, packed, reg, hasReg, 1, 1);
    expectWellFormed(packed);
    // The given name of 31 words is packed with only its first 16 tokens.
    EXPECT_EQ(packed.numTokens(1), 16u);
    EXPECT_EQ(packed.fieldText(2), w[31]);
}

TEST_F(ParserTest, FullNameRegularized) {
    q.loadRegRules(rules("ph_to_f.txt"), 6, 1);
    PackedName packed, reg;
    bool hasReg = true;
    // The cultures apply to the fields after splitting: the given name Philip takes 4 and the
    // surname Phelps takes 6.
    p.createPn(std::string("Phelps, Philip"), packed, reg, hasReg, 4, 6);
    EXPECT_FALSE(hasReg);  // flag off
    EXPECT_TRUE(reg.empty());

    q.regularize(true);
    p.createPn(std::string("Phelps, Philip"), packed, reg, hasReg, 4, 6);
    EXPECT_TRUE(hasReg);
    expectWellFormed(reg);
    EXPECT_EQ(packed.nameText(), "PHILIP PHELPS");
    EXPECT_EQ(reg.nameText(), "PHILIP FELPS");

    PackedName reg2;
    // A new reg2 shows that a call with no rule set for either culture leaves an unused record
    // empty.
    p.createPn(std::string("Phelps, Philip"), packed, reg2, hasReg, 4, 4);
    EXPECT_FALSE(hasReg);
    EXPECT_TRUE(reg2.empty());
}

// A thread keeps its working records and a packed name keeps its store from
// one parse to the next: each name must pack to the bytes that a thread
// parsing nothing else, into new packed names, gives it, whatever came before
// (longer or shorter texts, phrases, placeholders, the other category, a
// regularized form or none).
TEST_F(ParserTest, NamesParsedOneAfterAnotherPackAsOnAFreshThread) {
    q.addTaq("JR", 1, 6, 'L');
    q.addTaq("DR", 1, 4, 'F');
    q.addTaq("MR", 1, 3, 'E');
    q.addTerm("VAN DER", 2, 0, 0.5);
    q.loadRegRules(rules("ph_to_f.txt"), 6, 1);
    q.loadRegRules(rules("org_company.txt"), 0, 2);
    q.regularize(true);
    // The names cover long and short texts, a term, placeholders, empty fields, organisations, a
    // regularized form and one without it.
    const std::vector<Name> names = {
        nametest::person("DR JOHN PAUL GEORGE RINGO", "VAN DER BERG SMITH JONES JR", 6),
        nametest::person("JO", "LI"),
        nametest::person("Philip", "Phelps", 6),
        nametest::person("Philip", "Phelps", 4),
        nametest::person("FNU", "LNU"),
        nametest::person("", ""),
        nametest::organisation("THE GREAT NORTHERN PHILATELIC TRADING COMPANY OF " + words(30, "ACME")),
        nametest::person(words(40, "MR"), std::string(150, 'Q')),
        nametest::organisation("ACME CO"),
        nametest::person("ANNA MARIA", "MR BERG", 6),
    };
    struct Packed {
        std::string bytes, regBytes;
        bool hasReg = false;
    };
    // The regularized bytes are recorded only when hasReg is set, since reg is otherwise left with
    // stale bytes.
    auto parse = [this](const Name& name, PackedName& packed, PackedName& reg) {
        Packed out;
        p.createPackedName(name, packed, reg, out.hasReg);
        out.bytes = bytesOf(packed);
        if (out.hasReg) out.regBytes = bytesOf(reg);
        return out;
    };
    PackedName packed, reg;
    // Two passes make each name follow the last name of the list as well as its list neighbour.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE("name " + std::to_string(i) + " pass " + std::to_string(pass));
            const Packed kept = parse(names[i], packed, reg);
            Packed fresh;
            // A new thread with new records gives the reference bytes; join finishes before the
            // comparison reads fresh.
            std::thread([&] {
                PackedName newPacked, newReg;
                fresh = parse(names[i], newPacked, newReg);
            }).join();
            expectWellFormed(packed);
            EXPECT_EQ(kept.hasReg, fresh.hasReg);
            EXPECT_EQ(kept.bytes, fresh.bytes);
            EXPECT_EQ(kept.regBytes, fresh.regBytes);
        }
    }
    // The regularized cases did produce one, so the comparison above saw both.
    PackedName a, b;
    EXPECT_TRUE(parse(names[2], a, b).hasReg);
    EXPECT_FALSE(parse(names[3], a, b).hasReg);
}

TEST_F(ParserTest, TermListRecognisesWithoutCutOrPlaceholder) {
    q.addTaq("MR", 1, 3, 'E');
    q.addTaq("MR", 2, 3, 'E');
    q.addTerm("ABDUL RAHMAN", 1, 2, 0.5);
    NameFieldInfo f;
    // Term lists skip placeholder detection, so fnu stays an ordinary known token.
    p.createTermList("fnu", 1, 1, f);
    EXPECT_EQ(f.state, FIELD_KNOWN);
    EXPECT_EQ(describe(f), "FNU:1");

    p.createTermList("mr abdul rahman", 1, 2, f);
    // TAQs and terms are still recognised, but no compressed span is set.
    EXPECT_EQ(describe(f), "MR:3|ABDUL RAHMAN:1T");
    EXPECT_EQ(f.numStems, 1u);
    EXPECT_EQ(f.compTextEnd, 0u);  // no compressed span

    p.createTermList("mr", 1, 1, f);
    // A field of only a TAQ still gets its token promoted to a stem.
    EXPECT_EQ(describe(f), "MR:1");  // a stem is ensured

    p.createTermList(words(30, "ABCDE"), 1, 1, f);
    // 30 words of five letters make 30*5+29 = 179 bytes, kept whole, while the token count is
    // still capped at 16.
    EXPECT_EQ(f.text.size(), 179u);  // not cut to 120 bytes
    EXPECT_EQ(f.numTokens, 16u);
}

TEST_F(ParserTest, BadInputGivesWellFormedPackedNames) {
    q.addTaq("MR", 1, 3, 'E');
    q.addTaq("LTD", 0, 9, 'E');
    // Every text is tried in both fields, and then as a full name and as an organisation.
    const std::vector<std::string> texts = {
        "",
        " , . - \t\r\n",
        words(20, "JOHN"),
        words(20, "MR"),
        std::string(500, 'z'),
        words(100, "AB"),
        "\xff\xfe\xc3(\xe5\xb0 SMITH \x80",
        std::string("JOHN\0SMITH", 10),
        words(60, "LTD"),
    };
    for (const std::string& gn : texts) {
        for (const std::string& sn : texts) {
            SCOPED_TRACE(gn.substr(0, 16) + "/" + sn.substr(0, 16));
            PackedName packed, reg;
            bool hasReg = false;
            p.createPn(gn, sn, packed, reg, hasReg, 1, 1);
            expectWellFormed(packed);
            EXPECT_LE(packed.numTokens(1), 16u);
            EXPECT_LE(packed.numTokens(2), 16u);
            EXPECT_LE(packed.fieldText(1).size(), 120u);
        }
        SCOPED_TRACE(gn.substr(0, 16));
        PackedName packed, reg;
        bool hasReg = false;
        p.createPn(gn, packed, reg, hasReg, 1, 1);
        expectWellFormed(packed);
        // The organisation packs into the record the full-name call just filled, so its leftover
        // bytes must not show through.
        p.createOn(gn, packed, 0);
        expectWellFormed(packed);
        EXPECT_LE(packed.numTokens(1), 16u);
    }
}
