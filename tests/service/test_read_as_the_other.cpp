// Persons read from one text each, through the public Scoring class over the
// sample configuration: where the culture decisions of the two texts read
// their words different ways round (one surname first, the other given
// names first), each is also read as the other was, in compare and in
// search.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::compared;
using svcfix::narrow;
using svcfix::sampleService;

bool readSurnameFirst(const Name& n) {
    // The surname is the first word of the text.
    return !n.surname.empty() && n.fullName.compare(0, n.surname.size(), n.surname) == 0;
}

}  // namespace

TEST(ReadAsTheOther, OneSyllableApartScoresAsReadAlikeWhateverTheDecisions) {
    struct Case {
        const wchar_t *base, *close, *far;  // one letter apart, a wholly different syllable
    };
    // East Asian names whose two writings the culture decisions read
    // different ways round.
    const std::vector<Case> cases{
        {L"Kim Tae Ho", L"Kim Tae Hoon", L"Kim Tae Gyu"},   {L"Park Ji On", L"Park Ji Un", L"Park Ji Seok"},
        {L"Yoon Ha Na", L"Yoon Ha Ni", L"Yoon Ha Kyung"},   {L"Cho Eun Bi", L"Cho Eun Bin", L"Cho Eun Sook"},
        {L"Huang Li Na", L"Huang Li Ni", L"Huang Li Ping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.base) + " / " + narrow(c.close));
        const CompareData there = compared(c.base, c.close, true), back = compared(c.close, c.base);
        // The case is one the decisions read apart.
        ASSERT_NE(readSurnameFirst(there.name1), readSurnameFirst(there.name2));
        EXPECT_GE(there.nameScore, 75);
        EXPECT_GE(back.nameScore, 75);
        EXPECT_NE(narrow(there.log).find("read_as_name"), std::string::npos);
        // Never under the same name with a wholly different syllable.
        EXPECT_GE(there.nameScore, compared(c.base, c.far).nameScore);
        EXPECT_GE(back.nameScore, compared(c.close, c.far).nameScore);
    }
}

TEST(ReadAsTheOther, NamesReadAlikeAreNotReadAgainAndACommaTextNever) {
    // Read the same way round: the readings of the engine alone.
    for (const auto& pair : std::vector<std::pair<const wchar_t*, const wchar_t*>>{
             {L"Kim Tae Hoon", L"Kim Tae Gyu"}, {L"John Michael Carter", L"John Carter"}}) {
        SCOPED_TRACE(narrow(pair.first) + " / " + narrow(pair.second));
        const CompareData d = compared(pair.first, pair.second, true);
        ASSERT_EQ(readSurnameFirst(d.name1), readSurnameFirst(d.name2));
        EXPECT_EQ(narrow(d.log).find("read_as_name"), std::string::npos);
    }
    // The comma states the surname: the other text is read as the comma
    // text reads, whichever name comes first, never the comma text as the
    // other.
    struct Case {
        const wchar_t *a, *b;
        const char* reader;
    };
    for (const Case& c : std::vector<Case>{{L"KIM, Tae Ho", L"Kim Tae Ho", "\"name\" : 1"},
                                           {L"Kim Tae Ho", L"KIM, Tae Ho", "\"name\" : 2"}}) {
        SCOPED_TRACE(narrow(c.a) + " / " + narrow(c.b));
        const CompareData d = compared(c.a, c.b, true);
        ASSERT_NE(readSurnameFirst(d.name1), readSurnameFirst(d.name2));
        EXPECT_GE(d.nameScore, 95);
        EXPECT_NE(narrow(d.log).find(c.reader), std::string::npos) << narrow(d.log);
    }
}

TEST(ReadAsTheOther, NamesFromPartsKeepTheFieldsTheirCallerGave) {
    Scoring& s = sampleService();
    // The caller put KIM among the given names: no text to read again.
    CompareData d;
    s.compare(s.createName(L"HO", L"KIM TAE", -1, -1), s.createName(PERSONALSET, L"Kim Tae Hoon"), L"", true, d);
    EXPECT_EQ(narrow(d.log).find("read_as_name"), std::string::npos);
}

TEST(ReadAsTheOther, SearchFindsAnEntryTheOtherDecisionRead) {
    Scoring& s = sampleService();
    const Name stored = s.createName(PERSONALSET, L"Kim Tae Hoon");
    s.addName(L"sample", stored, L"X64R", false);
    const Name query = s.createName(PERSONALSET, L"Kim Tae Ho");
    SearchResults found;
    s.search(-1, query, {L"sample"}, L"", UNKNOWNSET, 100, -1, found);
    const auto [hits, score] = svcfix::hitsOf(found, L"X64R");
    EXPECT_EQ(hits, 1);
    EXPECT_GE(score, 75);
    // As compare reads the pair.
    CompareData d;
    s.compare(query, stored, L"", false, d);
    EXPECT_EQ(score, d.nameScore);
    s.deleteName(L"sample", L"X64R");
}
