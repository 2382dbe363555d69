// Persons whose two spellings put a word in different fields, through the
// public Scoring class over the sample configuration: the aligned reading
// pairs their words across the fields in compare and in search, and keeps
// apart different persons who share one word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::sampleService;

std::string narrow(const std::wstring& w) { return ustring(w); }

CompareData compared(const std::wstring& a, const std::wstring& b, const CompParmsOverrides& o = CompParmsOverrides(),
                     bool explain = false) {
    Scoring& s = sampleService();
    CompareData d;
    s.compare(s.createName(PERSONALSET, a), s.createName(PERSONALSET, b), o, explain, d);
    return d;
}

}  // namespace

TEST(AlignedNames, ShortFormsScoreHighAndPersonsSharingOneWordStayUnder70) {
    struct Case {
        const wchar_t *a, *b;
        int least, most;
        bool aligned;
    };
    const std::vector<Case> cases{
        // The short form reads its second given name as its surname.
        {L"Abdul Wahid Noori", L"Abdul Wahid", 80, 90, true},
        // The long form's middle word stays a given name, so the straight
        // reading pairs the fields and the aligned one is not needed.
        {L"Jan Agha Popal", L"Agha Popal", 80, 100, false},
        // The same texts against persons sharing one word with them.
        {L"Abdul Wahid Noori", L"Abdul Samad", 0, 69, false},
        {L"Abdul Wahid Noori", L"Wahid Sultani", 0, 69, false},
        {L"Abdul Wahid Noori", L"Noori Jan", 0, 69, false},
        {L"Jan Agha Popal", L"Gul Agha", 0, 69, false},
        {L"Jan Agha Popal", L"Jan Mohammad", 0, 69, false},
        {L"Jan Agha Popal", L"Popal Zadran", 0, 69, false},
        // A straight pair keeps its reading.
        {L"John Smith", L"Jon Smith", 95, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.a) + " / " + narrow(c.b));
        const CompareData d = compared(c.a, c.b, CompParmsOverrides(), true);
        EXPECT_GE(d.nameScore, c.least);
        EXPECT_LE(d.nameScore, c.most);
        const std::string log = narrow(d.log);
        EXPECT_EQ(log.find("using_aligned_words") != std::string::npos, c.aligned) << log;
        if (c.aligned) {
            // The reading stands for both fields.
            EXPECT_EQ(d.givenNameScore, d.nameScore);
            EXPECT_EQ(d.surnameScore, d.nameScore);
        }
    }
}

TEST(AlignedNames, TheFactorIsAnOverrideOfEachField) {
    const std::wstring a = L"Abdul Wahid Noori", b = L"Abdul Wahid";
    const int plain = compared(a, b).nameScore;
    CompParmsOverrides off;
    off.gnOverrides[L"ALIGNED_FACTOR"] = L"0";
    off.snOverrides[L"alignedFactor"] = L"0";
    const int straight = compared(a, b, off).nameScore;
    ASSERT_LT(straight, plain);
    struct Case {
        const wchar_t *gnKey, *gnValue, *snKey, *snValue;
        int score;
    };
    const std::vector<Case> cases{
        {L"ALIGNED_FACTOR", L"0.85", L"ALIGNED_FACTOR", L"0.85", plain},
        // Words of the pair missing on one side cost 0.98: 0.9 * 0.98.
        {L"ALIGNED_FACTOR", L"0.9", L"ALIGNED_FACTOR", L"0.9", 88},
        {L"ALIGNED_FACTOR_ADJ", L"0.5", L"ALIGNED_FACTOR_ADJ", L"0.5", straight},
        {L"ALIGNED_FACTOR", L"0", L"alignedFactor", L"0", straight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.gnKey) + "=" + narrow(c.gnValue));
        CompParmsOverrides o;
        o.gnOverrides[c.gnKey] = c.gnValue;
        o.snOverrides[c.snKey] = c.snValue;
        EXPECT_EQ(compared(a, b, o).nameScore, c.score);
    }
    // A value out of range is refused as every factor is.
    CompParmsOverrides bad;
    bad.gnOverrides[L"ALIGNED_FACTOR"] = L"-0.1";
    EXPECT_THROW(compared(a, b, bad), PxException);
}

TEST(AlignedNames, SearchFindsEntriesWhoseWordsStandInOtherFieldsOnce) {
    Scoring& s = sampleService();
    // Surname first: the short form and the long form of one person.
    s.addName(L"sample", s.createName(L"WAHID", L"ABDUL", -1, -1), L"X58S", false);
    s.addName(L"sample", s.createName(L"POPAL", L"JAN AGHA", -1, -1), L"X58L", false);
    struct Case {
        const wchar_t* text;
        const wchar_t* id;  // null: neither entry
    };
    const std::vector<Case> cases{
        {L"Abdul Wahid Noori", L"X58S"}, {L"Jan Agha Popal", L"X58L"}, {L"Agha Popal", L"X58L"},
        {L"Abdul Samad", nullptr},       {L"Jan Mohammad", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        const Name query = s.createName(PERSONALSET, c.text);
        SearchResults found;
        s.search(-1, query, {L"sample"}, L"", UNKNOWNSET, 100, -1, found);
        int hits = 0, score = -1;
        for (const SearchMatch& m : found.matches) {
            if (m.nameId == L"X58S" || m.nameId == L"X58L") {
                EXPECT_TRUE(c.id && m.nameId == c.id) << narrow(m.nameId);
            }
            if (!c.id || m.nameId != c.id) continue;
            ++hits;
            score = m.nameScore;
        }
        if (!c.id) continue;
        EXPECT_EQ(hits, 1);
        EXPECT_GE(score, 70);
        // The search scores as compare does.
        const Name entry = c.id == std::wstring(L"X58S") ? s.createName(L"WAHID", L"ABDUL", -1, -1)
                                                         : s.createName(L"POPAL", L"JAN AGHA", -1, -1);
        CompareData d;
        s.compare(query, entry, L"", false, d);
        EXPECT_EQ(score, d.nameScore);
    }
    s.deleteName(L"sample", L"X58S");
    s.deleteName(L"sample", L"X58L");
}
