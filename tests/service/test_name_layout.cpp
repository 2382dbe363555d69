// How a person's name read from one text divided its words (NameLayout):
// the reading found from the fields and the text, and the same words read
// as another name's reading, or the other way round.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/NameLayout.h"
#include "service/scoring.h"

using namespace onomix;

namespace {

Name person(const std::wstring& full, const std::wstring& given, const std::wstring& surname) {
    return Name(PERSONALSET, full, surname, given, L"", L"", full, L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
                NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

std::string fields(const NameLayout& l) {
    std::string given, surname;
    l.fields(given, surname);
    return given + " / " + surname;
}

}  // namespace

TEST(NameLayout, WordsOfATextAreItsLettersAndDigitsApostrophesLeftOut) {
    std::vector<std::string> words;
    NameLayout::wordsOf(L"O'NEIL-SMITH, jean  paul\u2019s 2nd", words);
    EXPECT_EQ(words, (std::vector<std::string>{"ONEIL", "SMITH", "JEAN", "PAULS", "2ND"}));
    NameLayout::wordsOf(L" ,.- ", words);
    EXPECT_TRUE(words.empty());
    NameLayout::wordsOf(L"ÇELİK ÖZ", words);
    ASSERT_EQ(words.size(), 2u);
}

TEST(NameLayout, WordsOfTextsWithMarksApostrophesAndBreaks) {
    struct Case {
        const wchar_t* text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases{
        // Letters beyond ASCII stay as they are (in UTF-8), ASCII letters
        // beside them are capitals.
        {L"d'\u00c7elik \u00d6z",
         {"D\xc3\x87"
          "ELIK",
          "\xc3\x96Z"}},
        {L"\u00e9MILE", {"\xc3\xa9MILE"}},
        // Apostrophes alone, first or last make no word and break none.
        {L"'ANNA' '' \u2019", {"ANNA"}},
        {L"MC\u02bcBRIDE`S", {"MCBRIDES"}},
        // A no-break blank and general punctuation break words.
        {L"LUKA\u00a0PETRIC\u2014ROSSI", {"LUKA", "PETRIC", "ROSSI"}},
        {L"", {}},
    };
    // One vector for every text: a text of fewer words than the one before
    // leaves none of the earlier words behind.
    std::vector<std::string> words{"LEFT", "OVER", "FROM", "BEFORE", "HERE", "TOO"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ustring(std::wstring(c.text))));
        NameLayout::wordsOf(c.text, words);
        EXPECT_EQ(words, c.words);
    }
}

TEST(NameLayout, TheReadingIsFoundFromTheFieldsAndTheText) {
    struct Case {
        const wchar_t *full, *given, *surname;
        bool found;
        unsigned start, given_;
        NameLayout::Kind kind;
        bool comma;
    };
    const std::vector<Case> cases{
        {L"PARK JI ON", L"PARK JI", L"ON", true, 0, 2, NameLayout::GivenFirst, false},
        {L"PARK JI UN", L"JI UN", L"PARK", true, 1, 2, NameLayout::SurnameFirst, false},
        // A reading that turned the words: given name HASSAN AHMED, surname
        // MAHMOOD, of AHMED MAHMOOD HASSAN.
        {L"AHMED MAHMOOD HASSAN", L"HASSAN AHMED", L"MAHMOOD", true, 2, 2, NameLayout::Turned, false},
        {L"PARK, JI UN", L"JI UN", L"PARK", true, 1, 2, NameLayout::SurnameFirst, true},
        {L"AL-KARRADI WALID", L"WALID", L"AL KARRADI", true, 2, 1, NameLayout::SurnameFirst, false},
        // A word of the text in neither field (a nickname), a field empty,
        // words in another order: no reading.
        {L"DANIEL 'DANNY' WHITCOMBE", L"DANIEL", L"WHITCOMBE", false, 0, 0, NameLayout::GivenFirst, false},
        {L"WHITCOMBE", L"", L"WHITCOMBE", false, 0, 0, NameLayout::GivenFirst, false},
        {L"A B C D", L"B D", L"A C", false, 0, 0, NameLayout::GivenFirst, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ustring(std::wstring(c.full))));
        NameLayout l;
        ASSERT_EQ(NameLayout::of(person(c.full, c.given, c.surname), l), c.found);
        if (!c.found) continue;
        EXPECT_EQ(l.start, c.start);
        EXPECT_EQ(l.given, c.given_);
        EXPECT_EQ(l.kind(), c.kind);
        EXPECT_EQ(l.comma, c.comma);
        // The fields of the reading are the name's own.
        EXPECT_EQ(fields(l), std::string(ustring(std::wstring(c.given) + L" / " + c.surname)));
    }
}

TEST(NameLayout, OnlyAPersonMadeFromOneTextHasAReading) {
    NameLayout l;
    // Made from parts: the caller chose the fields.
    Name parts(PERSONALSET, L"", L"ON", L"PARK JI", L"", L"", L"ON", L"PARK JI", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
               NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    EXPECT_FALSE(NameLayout::of(parts, l));
    Name organisation = person(L"PARK JI ON", L"PARK JI", L"ON");
    organisation.category = ORGANIZATIONSET;
    EXPECT_FALSE(NameLayout::of(organisation, l));
    Name han = person(L"PARK JI ON", L"PARK JI", L"ON");
    han.scriptType = CHINESESCRIPT;
    EXPECT_FALSE(NameLayout::of(han, l));
    // A name that is a person and an organisation alike is read as a person.
    Name both = person(L"PARK JI ON", L"PARK JI", L"ON");
    both.category = BOTHSET;
    EXPECT_TRUE(NameLayout::of(both, l));
}

TEST(NameLayout, ANameIsReadAsAnotherWasRead) {
    NameLayout givenFirst, surnameFirst, shortGivenFirst, turned, comma;
    ASSERT_TRUE(NameLayout::of(person(L"PARK JI ON", L"PARK JI", L"ON"), givenFirst));
    ASSERT_TRUE(NameLayout::of(person(L"PARK JI UN", L"JI UN", L"PARK"), surnameFirst));
    ASSERT_TRUE(NameLayout::of(person(L"PARK JI", L"PARK", L"JI"), shortGivenFirst));
    ASSERT_TRUE(NameLayout::of(person(L"AHMED MAHMOOD HASSAN", L"HASSAN AHMED", L"MAHMOOD"), turned));
    ASSERT_TRUE(NameLayout::of(person(L"PARK, JI UN", L"JI UN", L"PARK"), comma));
    NameLayout read;
    // As many words: the same start and length.
    ASSERT_TRUE(givenFirst.readAs(surnameFirst, read));
    EXPECT_EQ(fields(read), "JI ON / PARK");
    ASSERT_TRUE(surnameFirst.readAs(givenFirst, read));
    EXPECT_EQ(fields(read), "PARK JI / UN");
    ASSERT_TRUE(givenFirst.readAs(turned, read));
    EXPECT_EQ(fields(read), "ON PARK / JI");
    // Fewer or more words: as many surname words at the same end.
    ASSERT_TRUE(shortGivenFirst.readAs(surnameFirst, read));
    EXPECT_EQ(fields(read), "JI / PARK");
    ASSERT_TRUE(surnameFirst.readAs(shortGivenFirst, read));
    EXPECT_EQ(fields(read), "PARK JI / UN");
    // No reading of another length follows a turned one, and a reading that
    // is the name's own is none.
    EXPECT_FALSE(shortGivenFirst.readAs(turned, read));
    EXPECT_FALSE(givenFirst.readAs(givenFirst, read));
    // A comma text is read only as written; others are read as it reads.
    EXPECT_FALSE(comma.readAs(givenFirst, read));
    ASSERT_TRUE(givenFirst.readAs(comma, read));
    EXPECT_EQ(fields(read), "JI ON / PARK");
}

TEST(NameLayout, ANameIsReadTheOtherWayRound) {
    struct Case {
        const wchar_t *full, *given, *surname;
        const char* turned;  // null: none
    };
    const std::vector<Case> cases{
        {L"PARK JI ON", L"PARK JI", L"ON", "JI ON / PARK"},
        {L"PARK JI UN", L"JI UN", L"PARK", "PARK JI / UN"},
        {L"ANA LUCIA GARCIA LOPEZ", L"ANA LUCIA", L"GARCIA LOPEZ", "GARCIA LOPEZ / ANA LUCIA"},
        // A turned reading goes back to the order as written.
        {L"AHMED MAHMOOD HASSAN", L"HASSAN AHMED", L"MAHMOOD", "AHMED MAHMOOD / HASSAN"},
        {L"LI WEI", L"LI", L"WEI", "WEI / LI"},
        {L"PARK, JI UN", L"JI UN", L"PARK", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ustring(std::wstring(c.full))));
        NameLayout l, t;
        ASSERT_TRUE(NameLayout::of(person(c.full, c.given, c.surname), l));
        ASSERT_EQ(l.turned(t), c.turned != nullptr);
        if (c.turned) {
            EXPECT_EQ(fields(t), c.turned);
        }
    }
}

TEST(NameLayout, ANameBeginningWithItsGivenNameIsToldWithoutItsWords) {
    struct Case {
        const wchar_t *full, *given;
        bool first;
    };
    const std::vector<Case> cases{
        {L"PARK JI ON", L"PARK JI", true}, {L"park ji on", L"PARK JI", true},
        {L"O'NEIL SMITH", L"ONEIL", true}, {L" -JEAN-PAUL SARTRE", L"JEAN PAUL", true},
        {L"PARK JI UN", L"JI UN", false},  {L"PARKER JONES", L"PARK", false},
        {L"PARK JONES", L"PARKER", false}, {L"SMITH, JOHN", L"JOHN", false},
        {L"JOHN SMITH", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ustring(std::wstring(c.full))));
        EXPECT_EQ(NameLayout::givenNameFirst(person(c.full, c.given, L"SMITH")), c.first);
    }
}
