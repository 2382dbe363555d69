// The search, analysis and list operations of a director, without a Java
// VM: a native subclass records what reaches the callbacks, checked against
// the service called directly; and a report ends once the director says a
// callback has failed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"
#include "support/scratch_files.h"

using onomix::CompParmsOverrides;
using onomix::FlatName;
using onomix::JavaHandle;
using onomix::Name;
using onomix::QueryName;
using onomix::Scoring;
using onomix::ScoringDirector;
using onomix::SearchMatch;
using onomix::SearchResults;

namespace {

// A director whose callbacks record their arguments instead of building Java objects. Each factory
// stores its count and returns the address of the handle field, so a test can check that every
// setter got that same handle back. Each setter appends its data to a vector and then calls
// record, which logs the handle and the index in call order.
class Recorder : public ScoringDirector {
public:
    int handle = 0;
    // Starts at a value no test passes, so after a search given -1, EXPECT_GE(queryId, 0) shows
    // createSearchResults ran and received a non-negative id.
    int queryId = -2;
    FlatName query;
    // -1 until a factory runs. QueryChecksComeBeforeTheService resets it to -1 and expects it
    // unchanged, which proves no factory was reached.
    int count = -1;
    std::vector<SearchMatch> matches;
    std::vector<QueryName> readings;
    std::vector<std::wstring> names;
    // Holds one entry per setter call of any kind. Its size is what reportAborted compares against
    // abortAfter.
    std::vector<int> indexes;
    std::vector<const void*> handles;
    // The report counts as failed once this many setters have been called.
    size_t abortAfter = SIZE_MAX;

    // With abortAfter = 2 this turns true after the second setter. A director that checks it after
    // each setter then stops at exactly min(abortAfter, available) calls, and abortAfter = 0 stops
    // it before the first one.
    bool reportAborted() const override { return indexes.size() >= abortAfter; }

    JavaHandle createSearchResults(int id, int c, int nc, int sc, int gc, int64_t ns, int64_t ss, int64_t gs,
                                   const std::wstring& f, const std::wstring& s, const std::wstring& g,
                                   const std::wstring& os, const std::wstring& og, int sct, int n) override {
        queryId = id;
        // The factory receives nothing for the two fields between givenName and originalSurname,
        // so they are filled with empty strings.
        query = FlatName{c, nc, sc, gc, ns, ss, gs, f, s, g, L"", L"", os, og, sct};
        count = n;
        return &handle;
    }

    void setSearchMatch(JavaHandle h, int index, int category, int nameScore, int surnameScore, int givenNameScore,
                        int nameCount, bool altParse, bool isReg, const std::wstring& fullName,
                        const std::wstring& surname, const std::wstring& givenName, int surnameCulture,
                        int givenNameCulture, const std::wstring& nameId, const std::wstring& datalist) override {
        SearchMatch m;
        m.category = category;
        m.nameScore = nameScore;
        m.surnameScore = surnameScore;
        m.givenNameScore = givenNameScore;
        m.nameCount = nameCount;
        m.altParse = altParse;
        m.isReg = isReg;
        m.fullName = fullName;
        m.surname = surname;
        m.givenName = givenName;
        m.surnameCulture = surnameCulture;
        m.givenNameCulture = givenNameCulture;
        m.nameId = nameId;
        m.datalist = datalist;
        matches.push_back(m);
        record(h, index);
    }

    JavaHandle createQueryNameList(int n) override {
        count = n;
        return &handle;
    }

    void setQueryName(JavaHandle h, int index, int c, int nc, int sc, int gc, int64_t ns, int64_t ss, int64_t gs,
                      int parseScore, bool altParse, const std::wstring& f, const std::wstring& s,
                      const std::wstring& g, const std::wstring& gt, const std::wstring& st, const std::wstring& os,
                      const std::wstring& og, int sct) override {
        // The constructor takes its arguments in a different order from the callback: surname and
        // given name first, then tags, originals and script, then cultures and sets in
        // given-before-surname order. category and fullName are not among them, so they are
        // assigned afterwards.
        readings.emplace_back(s, g, gt, st, os, og, sct, nc, gc, sc, ns, gs, ss, parseScore, altParse);
        readings.back().category = c;
        readings.back().fullName = f;
        record(h, index);
    }

    JavaHandle createDatalistNameList(int n) override {
        count = n;
        return &handle;
    }

    void setDatalistName(JavaHandle h, int index, const std::wstring& name) override {
        names.push_back(name);
        record(h, index);
    }

private:
    void record(JavaHandle h, int index) {
        handles.push_back(h);
        indexes.push_back(index);
    }
};

// Three datalists of one list file each: "B" holding five persons of
// surname SMITH, "A" and "C" one each.
struct Service {
    // Each write makes a new scratch file and returns its path.
    scratch::Files files{"director_search_", ".csv"};
    Recorder d;

    Service() {
        const std::string b = files.write("1,P,SMITH,JOHN,1,1\n2,P,SMITH,JON,1,1\n3,P,SMYTH,JOHN,1,1\n"
                                          "4,P,SMITH,JOHNNY,1,1\n5,P,SMITHE,JOHN,1,1\n");
        const std::string a = files.write("A1,P,SMITH,JOHN,1,1\n");
        std::wstring lists;
        // Entries are joined with "^". Each entry is the datalist name, a fixed field string, the
        // file path and "|0". "C" reuses the file of "A", and the path is widened byte by byte.
        for (const auto& l : {std::make_pair(L"B", b), std::make_pair(L"A", a), std::make_pair(L"C", a)}) {
            if (!lists.empty()) lists += L"^";
            lists += std::wstring(l.first) + L"$0$$1$1$0$0$???????$$" + std::wstring(l.second.begin(), l.second.end()) +
                     L"|0";
        }
        d.initialize(0, true, -1.0, L"", L"", L"", L"", L"", lists, L"", L"???????", L"", L"");
    }

    // Dereferences without a check, so initialize must have set up a service.
    Scoring& scoring() { return *d.scoring(); }
};

// Only category, both cultures, surname and given name are set; every other field keeps its
// default.
FlatName smith() {
    FlatName q;
    q.category = onomix::PERSONALSET;
    q.surnameCulture = q.givenNameCulture = 1;
    q.surname = L"SMITH";
    q.givenName = L"JOHN";
    return q;
}

void expectSameMatch(const SearchMatch& a, const SearchMatch& b, size_t i) {
    // Tags any failing field with the index of the match it belongs to.
    SCOPED_TRACE(i);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.nameScore, b.nameScore);
    EXPECT_EQ(a.surnameScore, b.surnameScore);
    EXPECT_EQ(a.givenNameScore, b.givenNameScore);
    EXPECT_EQ(a.nameCount, b.nameCount);
    EXPECT_EQ(a.altParse, b.altParse);
    EXPECT_EQ(a.isReg, b.isReg);
    EXPECT_EQ(a.fullName, b.fullName);
    EXPECT_EQ(a.surname, b.surname);
    EXPECT_EQ(a.givenName, b.givenName);
    EXPECT_EQ(a.surnameCulture, b.surnameCulture);
    EXPECT_EQ(a.givenNameCulture, b.givenNameCulture);
    EXPECT_EQ(a.nameId, b.nameId);
    EXPECT_EQ(a.datalist, b.datalist);
}

}  // namespace

TEST(DirectorSearch, ReportsWhatTheServiceFoundFieldByFieldInOrder) {
    Service s;
    SearchResults direct;
    // The service called directly with the same datalists, overrides and trailing arguments (3, 0,
    // 0) as the director call below.
    s.scoring().search(7, onomix::jni::toName(smith()), {L"A", L"B"}, CompParmsOverrides(), 3, 0, 0, direct);
    // One match from "A" plus five from "B" gives at least six.
    ASSERT_GE(direct.matches.size(), 6u);

    const FlatName q = smith();
    // The director takes the datalists as one "^"-separated string, here "A^B".
    JavaHandle h = s.d.directorSearch(7, q.category, q.nameCulture, q.surnameCulture, q.givenNameCulture,
                                      q.nameCultureSet, q.surnameCultureSet, q.givenNameCultureSet, q.fullName,
                                      q.surname, q.givenName, q.givenNameTaq, q.surnameTaq, q.originalSurname,
                                      q.originalGivenName, q.scriptType, L"A^B", L"", L"", L"", 3, 0, 0);
    EXPECT_EQ(h, &s.d.handle);
    EXPECT_EQ(s.d.queryId, 7);
    EXPECT_EQ(s.d.count, static_cast<int>(direct.matches.size()));
    const FlatName expected = onomix::jni::toFlatName(direct.queryName);
    EXPECT_EQ(s.d.query.surname, expected.surname);
    EXPECT_EQ(s.d.query.givenName, expected.givenName);
    EXPECT_EQ(s.d.query.fullName, expected.fullName);
    EXPECT_EQ(s.d.query.surnameCultureSet, expected.surnameCultureSet);
    ASSERT_EQ(s.d.matches.size(), direct.matches.size());
    for (size_t i = 0; i < direct.matches.size(); ++i) {
        expectSameMatch(s.d.matches[i], direct.matches[i], i);
        // Setters must arrive in result order, each with its own index.
        EXPECT_EQ(s.d.indexes[i], static_cast<int>(i));
        EXPECT_EQ(s.d.handles[i], &s.d.handle);
    }
}

TEST(DirectorSearch, ReportsEndOnceTheDirectorSaysACallbackFailed) {
    Service s;
    struct Case {
        const char* what;
        std::function<void(Recorder&)> run;
        size_t available;  // elements the report would hold
    };
    const FlatName q = smith();
    // For example, with abortAfter 2 the analysis, which has one reading, expects min(2, 1) = 1
    // setter call.
    const Case cases[] = {
        {"search", [&](Recorder& d) { d.directorSearch(-1, q, L"B", L"", 3, 0, 0); }, 5},
        {"analysis", [](Recorder& d) { d.directorAnalyzeForSearch(L"SMITH", L"JOHN", 0); }, 1},
        {"datalist names", [](Recorder& d) { d.directorGetDatalistNames(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t after : {size_t(0), size_t(1), size_t(2)}) {
            // Without this, the previous run's entries would count toward reportAborted and end
            // the next report early. matches and names keep growing across runs, but only indexes
            // is checked.
            s.d.indexes.clear();
            s.d.abortAfter = after;
            c.run(s.d);
            EXPECT_EQ(s.d.indexes.size(), std::min(after, c.available)) << "after " << after;
        }
    }
    // Lifts the limit and empties names so the full datalist report can be compared as a whole.
    s.d.abortAfter = SIZE_MAX;
    s.d.indexes.clear();
    s.d.names.clear();
    s.d.directorGetDatalistNames();
    EXPECT_EQ(s.d.count, 3);
    // The datalists were configured as B, A, C, yet they come back as A, B, C.
    EXPECT_EQ(s.d.names, (std::vector<std::wstring>{L"A", L"B", L"C"}));
}

TEST(DirectorSearch, QueryChecksComeBeforeTheService) {
    Service s;
    FlatName q = smith();
    q.category = 7;
    s.d.directorSearch(-1, q, L"A", L"", 4, 0, 0);
    // A category of 7 must reach the factory as 3, and the search must still go ahead.
    EXPECT_EQ(s.d.query.category, 3);
    EXPECT_GE(s.d.queryId, 0);

    struct Case {
        int64_t nameSet, surnameSet, givenNameSet;
    };
    // Each case sets one high bit in exactly one of the three culture sets.
    for (const Case& c : {Case{1LL << 21, 0, 0}, Case{0, 1LL << 21, 0}, Case{0, 0, 1LL << 63}}) {
        FlatName bad = smith();
        bad.nameCultureSet = c.nameSet;
        bad.surnameCultureSet = c.surnameSet;
        bad.givenNameCultureSet = c.givenNameSet;
        // Reset so that an unchanged -1 afterwards shows the error was raised before any factory
        // ran.
        s.d.count = -1;
        try {
            // An unknown datalist too: the sets are looked at first.
            s.d.directorSearch(-1, bad, L"nowhere", L"", 3, 0, 0);
            ADD_FAILURE() << "no error";
        } catch (const onomix::PxException& e) {
            EXPECT_STREQ(e.what(), "QLMW031E: invalid culture set");
        }
        // No results object was created for a rejected query.
        EXPECT_EQ(s.d.count, -1);
    }
}
