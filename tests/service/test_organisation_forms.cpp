// Organisation names in the forms lists write them: quotes and apostrophes,
// & and the words that join two names, the Arabic article, legal forms of
// other countries, abbreviations and words in another order, through the
// sample configuration. compare scores each pair as one organisation, and a
// search for one form finds the other stored in the sample datalist, at the
// score compare gives; two different firms that share only a common word and
// a legal form stay apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;
using svcfix::sampleService;

namespace {

struct Pair {
    const wchar_t* query;
    const wchar_t* stored;
    int least;  // the least whole-name score; -1: a pair of different firms
    int most;   // for different firms: the most they may score
};

const std::vector<Pair> PAIRS{
    {L"KATA'IB HIZBALLAH", L"KATAIB HIZBALLAH", 100, 100},
    {L"OOO 'DSK'", L"OOO DSK", 100, 100},
    {L"J & E TRADING", L"J AND E TRADING", 100, 100},
    {L"RAMIREZ Y CIA LTDA", L"RAMIREZ & CIA. LTDA.", 100, 100},
    {L"LASHKAR I JHANGVI", L"LASHKAR E JHANGVI", 100, 100},
    {L"HOUMAT ED-DAAWA", L"HOUMAT AL-DAAWA", 100, 100},
    {L"HILAL TRAVEL AGENCY", L"HILAL TRAVEL C.A.", 90, 100},
    {L"ACME INTERNATIONAL IMPORT EXPORT", L"ACME INTL IMP EXP", 90, 100},
    {L"BUTEMBO AIRLINES", L"AIR BUTEMBO", 90, 100},
    {L"AL NOUR RADIO", L"RADIO AN-NOUR", 90, 100},
    {L"GAZPROM OOO", L"GAZPROM LLC", 90, 100},
    // One letter apart in a short name: over the documented threshold.
    {L"TALIBAN", L"TALEBAN", 70, 100},
    {L"VISCAYA LTDA.", L"VIZCAYA LTDA.", 70, 100},
    // Different firms.
    {L"ACME TRADING LTD", L"ZENITH TRADING LTD", -1, 60},
    {L"AL-MUJAHIDIN BRIGADES", L"AL-ASHTAR BRIGADES", -1, 60},
};

Name organisation(Scoring& s, const wchar_t* text) { return s.createName(ORGANIZATIONSET, text); }

}  // namespace

TEST(OrganisationForms, PairsScoreAsOneOrganisation) {
    Scoring& s = sampleService();
    for (const Pair& p : PAIRS) {
        SCOPED_TRACE(ustring(std::wstring(p.query)) + " | " + ustring(std::wstring(p.stored)));
        CompareData d;
        s.compare(organisation(s, p.query), organisation(s, p.stored), L"", false, d);
        if (p.least >= 0) {
            EXPECT_GE(d.nameScore, p.least);
        } else {
            EXPECT_LE(d.nameScore, p.most);
        }
        // Either way round.
        CompareData back;
        s.compare(organisation(s, p.stored), organisation(s, p.query), L"", false, back);
        EXPECT_EQ(back.nameScore, d.nameScore);
    }
}

TEST(OrganisationForms, SearchFindsWhatCompareFinds) {
    Scoring& s = sampleService();
    for (size_t i = 0; i < PAIRS.size(); ++i)
        s.addName(L"sample", organisation(s, PAIRS[i].stored), L"F" + std::to_wstring(i), false);
    for (size_t i = 0; i < PAIRS.size(); ++i) {
        const Pair& p = PAIRS[i];
        SCOPED_TRACE(ustring(std::wstring(p.query)));
        CompareData d;
        s.compare(organisation(s, p.query), organisation(s, p.stored), L"", false, d);
        SearchResults found;
        s.search(-1, organisation(s, p.query), {L"sample"}, L"", ORGANIZATIONSET, 100, 70, found);
        int hits = 0, score = -1;
        for (const SearchMatch& m : found.matches)
            if (m.nameId == L"F" + std::to_wstring(i)) {
                ++hits;
                score = m.nameScore;
            }
        if (d.nameScore >= 70) {
            EXPECT_EQ(hits, 1);
            EXPECT_EQ(score, d.nameScore);
        } else {
            EXPECT_EQ(hits, 0);
        }
    }
    for (size_t i = 0; i < PAIRS.size(); ++i) s.deleteName(L"sample", L"F" + std::to_wstring(i));
}
