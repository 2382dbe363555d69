// The engine's name and parse records: their fresh values, which the parser
// relies on, and value semantics (a copy owns its texts and tokens).

#include <gtest/gtest.h>

#include "engine/NameInfo.h"

using namespace onomix::questor;

// A default TokenInfo covers no text, since both offsets are 0. Its type is 1 and its position is
// 'E', and all three flags are off, so a parser that sets only some members still gets a defined
// token.
TEST(ParseRecords, FreshTokenIsAStemAnywhereWithoutFlags) {
    TokenInfo t;
    EXPECT_EQ(t.textBeg, 0u);
    EXPECT_EQ(t.textEnd, 0u);
    EXPECT_EQ(t.type, 1);
    EXPECT_EQ(t.position, 'E');
    EXPECT_FALSE(t.hasVars);
    EXPECT_FALSE(t.isTerm);
    EXPECT_FALSE(t.inPhrase);
}

// A fresh field starts as FIELD_KNOWN rather than FIELD_UNKNOWN (0). Every count and every span
// offset is 0, and both the token list and the text are empty.
TEST(ParseRecords, FreshFieldIsKnownAndEmpty) {
    NameFieldInfo f;
    EXPECT_EQ(f.fieldType, 0);
    EXPECT_EQ(f.culture, 0);
    EXPECT_EQ(f.state, FIELD_KNOWN);
    EXPECT_FALSE(f.hasTaqs);
    EXPECT_EQ(f.numTokens, 0u);
    EXPECT_EQ(f.numStems, 0u);
    EXPECT_TRUE(f.tokens.empty());
    EXPECT_TRUE(f.text.empty());
    EXPECT_EQ(f.compTextBeg, 0u);
    EXPECT_EQ(f.compTextEnd, 0u);
    EXPECT_EQ(f.numCompTokens, 0u);
}

TEST(ParseRecords, FieldStatesHaveTheirStoredNumbers) {
    // The numbers travel in the packed form's state byte.
    EXPECT_EQ(static_cast<int>(FIELD_UNKNOWN), 0);
    // The parser and the packed form depend on these exact values, so reordering the enum's
    // members changes what a stored state byte means.
    EXPECT_EQ(static_cast<int>(FIELD_KNOWN), 1);
    EXPECT_EQ(static_cast<int>(FIELD_NONE), 2);
    // The enum has a four-byte underlying size, even though only its value travels in the packed
    // form's state byte.
    EXPECT_EQ(sizeof(FieldState), 4u);
}

// After the copy, b changes its text, a token's end, the token list's length and the surname. None
// of this may reach a, which holds only if the texts and the token vector are copied rather than
// shared.
TEST(ParseRecords, CopyOfANameInfoOwnsItsTextsAndTokens) {
    NameInfo a;
    a.category = 1;
    a.gn.text = "JOHN";
    a.gn.tokens.resize(1);
    a.gn.tokens[0].textEnd = 4;
    a.gn.numTokens = 1;
    a.sn.text = "DOE";

    // Scalar members such as category and numTokens come over as they were set, as checked below.
    NameInfo b = a;
    b.gn.text = "JANE";
    b.gn.tokens[0].textEnd = 2;
    b.gn.tokens.push_back(TokenInfo());
    b.sn.text.clear();

    EXPECT_EQ(a.gn.text, "JOHN");
    ASSERT_EQ(a.gn.tokens.size(), 1u);
    EXPECT_EQ(a.gn.tokens[0].textEnd, 4u);
    EXPECT_EQ(a.sn.text, "DOE");
    EXPECT_EQ(b.category, 1);
    EXPECT_EQ(b.gn.numTokens, 1u);
}

TEST(ParseRecords, EngineNameIsAnAggregateInMemberOrder) {
    // Brace initialization follows declaration order: gn, sn, gnCulture, snCulture, category, two
    // further strings, then scriptType. Reordering Name's members would silently reassign these
    // values wherever the types still fit.
    Name n{"MARY", "SMITH", 1, 4, 1, "", "", 0};
    EXPECT_EQ(n.gn, "MARY");
    EXPECT_EQ(n.sn, "SMITH");
    EXPECT_EQ(n.gnCulture, 1);
    EXPECT_EQ(n.snCulture, 4);
    EXPECT_EQ(n.category, 1);
    EXPECT_EQ(n.scriptType, 0);

    // The sixth value lands in origGn, so the first of the two strings after category is the
    // original given name. Its bytes are stored unchanged.
    Name org{"ACME & CO", "", 0, 0, 2, "\xE4\xB8\xAD", "", 1};
    EXPECT_EQ(org.category, 2);
    EXPECT_EQ(org.origGn, "\xE4\xB8\xAD");
    EXPECT_EQ(org.scriptType, 1);
}
