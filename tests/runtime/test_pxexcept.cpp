/*
 * Tests the message text of Exception and PxException. An Exception text is "QLM", then the module
 * letter, then the code padded to three digits or more, then "E" and a blank. After that comes the
 * detail, with a colon only if a message follows, and then the message. A MessageId bundles the
 * letter, the code and a level. PxException texts are "QLMW" messages whose words come either from
 * the caller or from the messages table, which is also checked for size and order.
 */
#include <gtest/gtest.h>

#include "runtime/pxexcept.h"

using namespace onomix;

TEST(Exception, TextLayout) {
    struct Case {
        char module;
        int code;
        int detail;
        const char* message;
        const char* text;
    } cases[] = {
        {'S', 52, -1, "bad category string", "QLMS052E bad category string"},
        {'S', 52, 12, "bad category string", "QLMS052E 12:bad category string"},
        {'T', 33, 17, "", "QLMT033E 17"},
        {'L', 1, -1, "", "QLML001E "},
        {'H', 7, 0, "", "QLMH007E 0"},
        {'P', 1234, -1, "x", "QLMP1234E x"},
    };
    for (const Case& c : cases) {
        // Detail -1 means none, while 0 is still printed. The blank after the identifier stays
        // even when nothing follows it. A code of 1234 prints four digits.
        Exception e(1, c.module, c.code, c.message, c.detail);
        EXPECT_STREQ(c.text, e.what());
        EXPECT_EQ(c.module, e.module());
        EXPECT_EQ(c.code, e.code());
        EXPECT_EQ(c.detail, e.detail());
    }
}

TEST(Exception, NamedIdentifierGivesLetterCodeAndLevel) {
    const MessageId culture{'H', 15, 2};
    const MessageId full{'H', 70, 0};
    // The level comes from the MessageId. is() fails when either the letter or the code differs.
    const Exception a(culture, "1,X", 3);
    EXPECT_STREQ("QLMH015E 3:1,X", a.what());
    EXPECT_EQ(2, a.level());
    EXPECT_TRUE(a.is(culture));
    EXPECT_FALSE(a.is(full));
    EXPECT_FALSE(a.is(MessageId{'T', 15, 2}));  // another component's 15
    // Built from just an id, the exception has detail -1 and takes level 0 from full.
    const Exception b(full);
    EXPECT_STREQ("QLMH070E ", b.what());
    EXPECT_EQ(0, b.level());
    EXPECT_EQ(-1, b.detail());
    // identifier() gives the bare identifier, and formatMessage omits any detail.
    EXPECT_EQ("QLMH070E", Exception::identifier(full));
    EXPECT_EQ("QLMH015E 1,X", Exception::formatMessage(culture, "1,X"));
}

TEST(Exception, FormatMessageHasNoTrailingBlank) {
    // Unlike what(), formatMessage drops the blank when the message is empty.
    EXPECT_EQ("QLMH012E", Exception::formatMessage('H', 12, ""));
    EXPECT_EQ("QLMH012E threshold", Exception::formatMessage('H', 12, "threshold"));
}

TEST(Exception, ZylThrowInputIsLevelTwo) {
    try {
        // With a null message only the detail is printed; the level is 2.
        ZylThrowInput('T', 31, 5, nullptr);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(2, e.level());
        EXPECT_STREQ("QLMT031E 5", e.what());
    }
}

TEST(Exception, ThreadingErrorIsL001) {
    try {
        // ThreadingError raises module L, code 1, at level 0.
        ThreadingError();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(0, e.level());
        EXPECT_STREQ("QLML001E ", e.what());
    }
}

TEST(PxException, TableAndTexts) {
    // With a null message the table text follows ": ". Entries whose table text is empty give the
    // bare identifier.
    EXPECT_STREQ("QLMW001E: Could not load configuration file", PxException(PX_CONFIG_LOAD, nullptr).what());
    EXPECT_STREQ("QLMW040E", PxException(PX_DUPLICATE_NAME, nullptr).what());
    EXPECT_STREQ("QLMW022E", PxException(PX_DATALIST_CONFIG, nullptr).what());
    EXPECT_STREQ("QLMW031E: invalid culture set", PxException(PX_INVALID_PARAMETER, "invalid culture set").what());
    // The string form never consults the table.
    EXPECT_STREQ("QLMW005E", PxException(PX_PARSER_CONSTRUCTION, std::string()).what());
    std::string withNul("abc\0def", 7);
    // The std::string text ends at its first NUL, so only "abc" appears.
    EXPECT_STREQ("QLMW026E: abc", PxException(PX_SEARCH_FAILURE, withNul).what());

    // findMessage returns "" for entries that have no text.
    EXPECT_STREQ("", PxException::findMessage(PX_DATALIST_CONFIG));
    EXPECT_STREQ("Invalid datalist type", PxException::findMessage(PX_INVALID_DATALIST_TYPE));
    EXPECT_STREQ("Sievra construction", PxException::findMessage(PX_SIEVRA_CONSTRUCTION));
    EXPECT_STREQ("Feature not implemented", PxException::findMessage(PX_NOT_IMPLEMENTED));
}

TEST(PxException, TableHasThirtyTwoEntriesInCodeOrder) {
    // There are 32 entries in strictly increasing code order, and the last is code 39, so some
    // codes up to 39 have no entry.
    ASSERT_EQ(32u, sizeof(messages) / sizeof(messages[0]));
    for (size_t i = 1; i < 32; ++i) EXPECT_LT(messages[i - 1].code, messages[i].code);
    EXPECT_EQ(39, messages[31].code);
}
