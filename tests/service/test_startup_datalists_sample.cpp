// The sample configuration's embedded datalist end to end: loaded at
// start-up from the two sample list files, searched through Scoring.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "service/EmbeddedDatalist.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::sampleService;

std::vector<SearchMatch> search(const std::wstring& text, const std::wstring& strategy = L"") {
    SearchResults r;
    sampleService().search(-1, sampleService().createName(text), {L"sample"}, strategy, UNKNOWNSET, 0, -1, r);
    return r.matches;
}

bool has(const std::vector<SearchMatch>& m, const wchar_t* id) {
    for (const SearchMatch& s : m)
        if (s.nameId == id) return true;
    return false;
}

}  // namespace

TEST(StartupDatalistsSample, LoadsBothListFilesInOrderWithTheWatchListForAdditions) {
    Datalist& d = sampleService().implementation().catalog.find(L"sample");
    ASSERT_TRUE(d.isEmbedded());
    EmbeddedDatalist& e = static_cast<EmbeddedDatalist&>(d);
    ASSERT_EQ(e.listCount(), 2u);
    EXPECT_FALSE(e.lists[0]->addable);
    EXPECT_TRUE(e.lists[1]->addable);
    EXPECT_EQ(e.findAddList(), e.lists[1].get());
    // Its own defaults file.
    ASSERT_NE(e.defaultParms(EmbeddedDatalist::ORGANISATION_ROW, 0), nullptr);
    EXPECT_EQ(e.defaultParms(EmbeddedDatalist::ORGANISATION_ROW, 0)->threshold, 0.7);
    EXPECT_GE(IScoring::runningWorkers(), 2);  // MaxThreads=2
}

TEST(StartupDatalistsSample, FindsNamesOfBothListsAcrossScriptsAndSpellings) {
    // The watch list's John Smith for a misspelt query (the datalist's own
    // variant file knows JON).
    const std::vector<SearchMatch> smith = search(L"Jon Smyth");
    EXPECT_TRUE(has(smith, L"W10"));
    EXPECT_TRUE(has(smith, L"W1"));
    // Cyrillic and Chinese script against their stored forms.
    EXPECT_TRUE(has(search(L"Иван Петров"), L"W3"));
    EXPECT_TRUE(has(search(L"Ivan Petrov"), L"W3"));
    EXPECT_TRUE(has(search(L"张伟"), L"W7"));
    // A generated name of the first list, searched by its own spelling.
    EXPECT_TRUE(has(search(L"Somchai Thongsuk"), L"2"));
    // An organisation of the watch list.
    const std::vector<SearchMatch> acme = search(L"ACME Trading");
    ASSERT_TRUE(has(acme, L"W2"));
    for (const SearchMatch& m : acme) {
        if (m.nameId == L"W2") {
            EXPECT_EQ(m.category, ORGANIZATIONSET);
        }
    }
}

TEST(StartupDatalistsSample, StrategiesCutAndRaiseTheThreshold) {
    const std::vector<SearchMatch> screening = search(L"Jon Smyth", L"Screening");
    for (const SearchMatch& m : screening) EXPECT_GE(m.nameScore, 70);
    const std::vector<SearchMatch> strict = search(L"Jon Smyth", L"Strict");
    EXPECT_LE(strict.size(), 10u);
    for (const SearchMatch& m : strict) EXPECT_GE(m.nameScore, 90);
}
