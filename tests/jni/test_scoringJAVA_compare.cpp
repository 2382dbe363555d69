// The compare operations of a director, without a Java VM: a native
// subclass records what reaches the two result callbacks, and every result is
// checked against the service called directly. Also the sharing of the
// service between the director and the calls using it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "jni/flat_name_checks.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

using onomix::CompareData;
using onomix::CompParmsOverrides;
using onomix::FlatName;
using onomix::JavaHandle;
using onomix::Name;
using onomix::PreprocessedName;
using onomix::PreprocessedNameCompareData;
using onomix::PxException;
using onomix::Scoring;
using onomix::ScoringDirector;

namespace {

using flatcheck::expectSame;

// Records the two compare callbacks; each returns a handle of its own.
class Recorder : public ScoringDirector {
public:
    struct Compared {
        FlatName name1, name2;
        int nameScore, surnameScore, givenNameScore;
        bool sameCategory;
        std::wstring log;
    };
    std::vector<Compared> compared;
    std::vector<PreprocessedNameCompareData> preprocessed;
    int handle = 0;
    // Run inside createCompareData, as a Java callback could.
    std::function<void()> duringCallback;

    JavaHandle createCompareData(int c1, int nc1, int sc1, int gc1, int64_t ns1, int64_t ss1, int64_t gs1,
                                 const std::wstring& f1, const std::wstring& s1, const std::wstring& g1,
                                 const std::wstring& gt1, const std::wstring& st1, const std::wstring& os1,
                                 const std::wstring& og1, int sct1, int c2, int nc2, int sc2, int gc2, int64_t ns2,
                                 int64_t ss2, int64_t gs2, const std::wstring& f2, const std::wstring& s2,
                                 const std::wstring& g2, const std::wstring& gt2, const std::wstring& st2,
                                 const std::wstring& os2, const std::wstring& og2, int sct2, int nameScore,
                                 int surnameScore, int givenNameScore, bool sameCategory,
                                 const std::wstring& log) override {
        if (duringCallback) duringCallback();
        compared.push_back({FlatName{c1, nc1, sc1, gc1, ns1, ss1, gs1, f1, s1, g1, gt1, st1, os1, og1, sct1},
                            FlatName{c2, nc2, sc2, gc2, ns2, ss2, gs2, f2, s2, g2, gt2, st2, os2, og2, sct2}, nameScore,
                            surnameScore, givenNameScore, sameCategory, log});
        return &handle;
    }

    JavaHandle createPreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore) override {
        preprocessed.push_back({nameScore, surnameScore, givenNameScore});
        return &handle;
    }

    size_t callbacks() const { return compared.size() + preprocessed.size(); }
};

// A service without reference files, and one strategy with an override.
const wchar_t* const STRATEGIES = L"Strict$90$10$3$0$-1$-1$-1$-1$FIELD_THRESH=0.95$$";

void initialize(ScoringDirector& d) {
    d.initialize(0, true, -1.0, L"", L"", L"", L"", L"", L"", STRATEGIES, L"???????", L"", L"");
}

FlatName person(const std::wstring& surname, const std::wstring& givenName) {
    FlatName f;
    f.category = onomix::PERSONALSET;
    f.surname = surname;
    f.givenName = givenName;
    f.givenNameTaq = L"Dr";
    return f;
}

FlatName organization(const std::wstring& name) {
    FlatName f;
    f.category = onomix::ORGANIZATIONSET;
    f.fullName = name;
    return f;
}

void expectReported(const CompareData& expected, const Recorder::Compared& got) {
    expectSame(onomix::jni::toFlatName(expected.name1), got.name1);
    expectSame(onomix::jni::toFlatName(expected.name2), got.name2);
    EXPECT_EQ(expected.nameScore, got.nameScore);
    EXPECT_EQ(expected.surnameScore, got.surnameScore);
    EXPECT_EQ(expected.givenNameScore, got.givenNameScore);
    EXPECT_EQ(expected.sameCategory, got.sameCategory);
    EXPECT_EQ(expected.log, got.log);
}

template <typename F>
std::string errorOf(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The String of the compare forms for a preprocessed form: one character per
// byte, plus whatever the caller adds above the low 8 bits.
std::wstring chars(const PreprocessedName& bytes, wchar_t high = 0) {
    std::wstring s;
    for (unsigned char b : bytes) s += static_cast<wchar_t>(high | b);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Flat names.

TEST(DirectorCompare, FlatNamesReachTheServiceAndComeBackInOrder) {
    Recorder d;
    initialize(d);
    Scoring& service = *d.scoring();
    const FlatName a = person(L"Smith", L"John"), b = person(L"Smyth", L"Jon");
    const FlatName org = organization(L"Acme Trading Ltd");
    struct Case {
        FlatName first, second;
        const wchar_t* strategy;
        bool explain;
    };
    const Case cases[] = {
        {a, b, L"", true},
        {b, a, L"Strict", false},
        {a, org, L"", false},
        {org, a, L"Strict", true},
    };
    for (const Case& c : cases) {
        CompareData expected;
        service.compare(onomix::jni::toName(c.first), onomix::jni::toName(c.second), c.strategy, c.explain, expected);
        EXPECT_EQ(&d.handle, d.directorCompare(c.first, c.second, c.strategy, c.explain));
        ASSERT_FALSE(d.compared.empty());
        expectReported(expected, d.compared.back());
        EXPECT_EQ(c.explain, !d.compared.back().log.empty());
    }
    // The default strategy folds the title into the given name; Strict does not.
    EXPECT_EQ(L"DR JOHN", d.compared[0].name1.givenName);
    EXPECT_EQ(L"DR", d.compared[1].name1.givenNameTaq);
}

TEST(DirectorCompare, OverrideStringsReachTheServiceMalformedItemsRefused) {
    Recorder d;
    initialize(d);
    const FlatName a = person(L"Smith", L"John"), b = person(L"Smithe", L"John");
    struct Case {
        const wchar_t* surnameOverrides;
        const char* error;  // "" when the compare runs
    };
    const Case cases[] = {
        {L"", ""},
        {L"NO_SUCH_KEY", "QLMW037E: NO_SUCH_KEY"},
        {L"NO_SUCH_KEY=1=2", "QLMW037E: NO_SUCH_KEY=1=2"},
        {L"FIELD_THRESH=0.9^", ""},
        {L"^^", ""},
        {L"NO_SUCH_KEY=1", "QLMW037E: NO_SUCH_KEY=1"},
        {L"FIELD_THRESH=0.9^NO_SUCH_KEY=1", "QLMW037E: NO_SUCH_KEY=1"},
        // Items are read before the service checks any key.
        {L"FIELD_THRESH=0.9^NO_SUCH_KEY=1^x", "QLMW037E: x"},
        // The later of two items with one key is used.
        {L"MATCH_VARIANTS=perhaps^MATCH_VARIANTS=no", ""},
        {L"MATCH_VARIANTS=no^MATCH_VARIANTS=perhaps", "QLMW037E: MATCH_VARIANTS=perhaps"},
    };
    for (const Case& c : cases) {
        const size_t before = d.callbacks();
        const std::string error = errorOf([&] { d.directorCompare(a, b, c.surnameOverrides, L"", L"", false); });
        EXPECT_EQ(c.error, error) << onomix::ustring(c.surnameOverrides);
        EXPECT_EQ(before + (error.empty() ? 1 : 0), d.callbacks());
    }
    // The three strings go to their own fields: an organisation compare reads
    // only the organisation overrides.
    const FlatName org = organization(L"Acme");
    EXPECT_EQ("", errorOf([&] { d.directorCompare(org, org, L"NO_SUCH_KEY=1", L"NO_SUCH_KEY=1", L"", false); }));
    EXPECT_EQ("QLMW037E: NO_SUCH_KEY=1",
              errorOf([&] { d.directorCompare(org, org, L"", L"", L"NO_SUCH_KEY=1", false); }));
    EXPECT_EQ("QLMW037E: NO_SUCH_KEY=1", errorOf([&] { d.directorCompare(a, b, L"", L"NO_SUCH_KEY=1", L"", false); }));

    // With valid overrides the scores are the service's own.
    CompParmsOverrides overrides;
    overrides.snOverrides[L"FIELD_THRESH"] = L"0.99";
    CompareData expected;
    d.scoring()->compare(onomix::jni::toName(a), onomix::jni::toName(b), overrides, true, expected);
    d.directorCompare(a, b, L"^FIELD_THRESH=0.5^FIELD_THRESH=0.99^", L"", L"", true);
    expectReported(expected, d.compared.back());
    // As strict as the C++ call: an item the map could not hold is refused.
    EXPECT_EQ("QLMW037E: x", errorOf([&] { d.directorCompare(a, b, L"x^FIELD_THRESH=0.99", L"", L"", true); }));
}

TEST(DirectorCompare, ParseCompParmStringsSplitsEachItemAtItsFirstEquals) {
    CompParmsOverrides o;
    o.gnOverrides[L"KEPT"] = L"1";
    // Empty items are passed over; the rest goes to the service as a C++
    // caller's map would (which checks keys and values).
    ScoringDirector::parseCompParmStrings(L"A=1^^C=1=2^ D = 2 ^A=3^=e^f=^", L"", L"X=Y", o);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{
                  {L"A", L"3"}, {L"C", L"1=2"}, {L" D ", L" 2 "}, {L"", L"e"}, {L"f", L""}}),
              o.snOverrides);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"KEPT", L"1"}}), o.gnOverrides);
    EXPECT_EQ((std::map<std::wstring, std::wstring>{{L"X", L"Y"}}), o.onOverrides);
    // An item without '=' has no value to give: refused, naming it.
    const struct {
        const wchar_t* text;
        const char* error;
    } bads[] = {{L"B", "QLMW037E: B"}, {L"A=1^B", "QLMW037E: B"}, {L"FIELD_THRESH 0.5^", "QLMW037E: FIELD_THRESH 0.5"}};
    for (const auto& bad : bads) {
        CompParmsOverrides none;
        EXPECT_EQ(errorOf([&] { ScoringDirector::parseCompParmStrings(L"", bad.text, L"", none); }), bad.error)
            << bad.error;
    }
}

TEST(DirectorCompare, FaultyFlatNamesFailBeforeTheServiceAndCallNothing) {
    Recorder d;
    initialize(d);
    FlatName badSet = person(L"Smith", L"John");
    badSet.nameCultureSet = int64_t(1) << 21;
    FlatName badCulture = person(L"Smith", L"John");
    badCulture.surnameCulture = 21;
    const FlatName good = person(L"Smith", L"John");
    const std::string setError = "QLMW031E: invalid culture set";
    const std::string cultureError = errorOf([&] { onomix::jni::toName(badCulture); });
    ASSERT_NE("", cultureError);
    ASSERT_NE(setError, cultureError);

    // Strategy form: the first name is built first; override form: the second.
    EXPECT_EQ(setError, errorOf([&] { d.directorCompare(badSet, badCulture, L"", false); }));
    EXPECT_EQ(cultureError, errorOf([&] { d.directorCompare(badSet, badCulture, L"", L"", L"", false); }));
    EXPECT_EQ(setError, errorOf([&] { d.directorCompare(good, badSet, L"Strict", false); }));
    EXPECT_EQ(setError, errorOf([&] { d.directorCreatePreprocessedName(badSet); }));
    EXPECT_EQ("QLMW024E: Lenient", errorOf([&] { d.directorCompare(good, good, L"Lenient", false); }));
    // Strategies are found by their exact name.
    EXPECT_EQ("QLMW024E: strict", errorOf([&] { d.directorCompare(good, good, L"strict", false); }));
    EXPECT_EQ("QLMW037E: NO_SUCH_KEY=1",
              errorOf([&] { d.directorCompare(good, good, L"", L"NO_SUCH_KEY=1", L"", false); }));
    EXPECT_EQ(0u, d.callbacks());

    // A category beyond the two low bits keeps only them.
    FlatName five = person(L"Smith", L"John");
    five.category = 5;
    d.directorCompare(five, good, L"", false);
    ASSERT_EQ(1u, d.compared.size());
    EXPECT_EQ(onomix::PERSONALSET, d.compared[0].name1.category);
}

// ---------------------------------------------------------------------------
// Preprocessed names.

TEST(DirectorCompare, PreprocessedNamesTravelAsHexadecimalOutAndOneCharacterPerByteIn) {
    Recorder d;
    initialize(d);
    Scoring& service = *d.scoring();
    const FlatName a = person(L"Smith", L"John"), b = person(L"Smyth", L"Jon");
    const PreprocessedName pa = service.createPreprocessedName(onomix::jni::toName(a));
    const PreprocessedName pb = service.createPreprocessedName(onomix::jni::toName(b));
    ASSERT_GE(pa.size(), 4u);

    const std::wstring hex = d.directorCreatePreprocessedName(a);
    ASSERT_EQ(2 * pa.size(), hex.size());
    for (size_t i = 0; i < pa.size(); ++i) {
        wchar_t expected[3];
        swprintf(expected, 3, L"%02x", pa[i]);
        EXPECT_EQ(expected, hex.substr(2 * i, 2)) << "byte " << i;
    }

    PreprocessedNameCompareData expected;
    service.compare(pa, pb, L"Strict", expected);
    CompParmsOverrides overrides;
    overrides.snOverrides[L"FIELD_THRESH"] = L"0.99";
    PreprocessedNameCompareData expectedOverrides;
    service.compare(pa, pb, overrides, expectedOverrides);
    EXPECT_EQ(&d.handle, d.directorCompare(chars(pa), chars(pb), L"Strict"));
    EXPECT_EQ(expected.nameScore, d.preprocessed.back().nameScore);
    EXPECT_EQ(expected.surnameScore, d.preprocessed.back().surnameScore);
    EXPECT_EQ(expected.givenNameScore, d.preprocessed.back().givenNameScore);
    d.directorCompare(chars(pa), chars(pb), L"FIELD_THRESH=0.99^", L"", L"");
    EXPECT_EQ(expectedOverrides.nameScore, d.preprocessed.back().nameScore);
    EXPECT_EQ(expectedOverrides.surnameScore, d.preprocessed.back().surnameScore);
    EXPECT_EQ(expectedOverrides.givenNameScore, d.preprocessed.back().givenNameScore);
    // A character above U+00FF is no byte: masked, it would compare another
    // name; refused in either place, with nothing compared.
    const size_t calls = d.callbacks();
    for (wchar_t high : {wchar_t(0x100), wchar_t(0xFF00)}) {
        std::wstring one = chars(pa);
        one[one.size() - 1] = static_cast<wchar_t>(high | one[one.size() - 1]);
        EXPECT_EQ("QLMW031E: invalid preprocessed name", errorOf([&] { d.directorCompare(one, chars(pb), L""); }));
        EXPECT_EQ("QLMW031E: invalid preprocessed name",
                  errorOf([&] { d.directorCompare(chars(pb), one, L"", L"", L""); }));
    }
    EXPECT_EQ(calls, d.callbacks());
    EXPECT_EQ("QLMW037E: NO_SUCH_KEY=1",
              errorOf([&] { d.directorCompare(chars(pa), chars(pb), L"NO_SUCH_KEY=1", L"", L""); }));
}

TEST(DirectorCompare, PreprocessedNamesWithoutAVersionOneHeadAreRefused) {
    Recorder d;
    initialize(d);
    const std::wstring good = chars(d.scoring()->createPreprocessedName(onomix::jni::toName(person(L"Smith", L"J"))));
    ASSERT_EQ(L'\x01', good[0]);
    const std::wstring bad[] = {
        L"",
        std::wstring(L"\x01\x01\x00", 3),
        good.substr(0, 3),
        L"\x02" + good.substr(1),
        L"\x101\x01\x00\x00",
        // The hexadecimal text itself is no preprocessed form.
        d.directorCreatePreprocessedName(person(L"Smith", L"J")),
    };
    for (const std::wstring& b : bad) {
        for (int order = 0; order < 2; ++order) {
            const std::wstring& first = order ? good : b;
            const std::wstring& second = order ? b : good;
            EXPECT_EQ("QLMW031E: invalid preprocessed name", errorOf([&] { d.directorCompare(first, second, L""); }))
                << b.size() << " characters";
            EXPECT_EQ("QLMW031E: invalid preprocessed name",
                      errorOf([&] { d.directorCompare(first, second, L"", L"", L""); }));
        }
    }
    EXPECT_EQ(0u, d.callbacks());
}

// ---------------------------------------------------------------------------
// The service: missing, shared, replaced.

TEST(DirectorService, EveryOperationOfADirectorWithoutAServiceIsRefused) {
    Recorder d;
    const FlatName n = person(L"Smith", L"John");
    const std::string error = "QLMW031E: director not initialised";
    EXPECT_EQ(error, errorOf([&] { d.directorCompare(n, n, L"", false); }));
    EXPECT_EQ(error, errorOf([&] { d.directorCompare(n, n, L"", L"", L"", false); }));
    EXPECT_EQ(error, errorOf([&] { d.directorCompare(L"\x01\x01\x00\x00", L"\x01\x01\x00\x00", L""); }));
    EXPECT_EQ(error, errorOf([&] { d.directorCompare(L"", L"", L"", L"", L""); }));
    EXPECT_EQ(error, errorOf([&] { d.directorCreatePreprocessedName(n); }));
    EXPECT_EQ(0u, d.callbacks());
}

namespace {

int deletions = 0;
bool failTeardown = false;

void countingDelete(Scoring* s) {
    ++deletions;
    delete s;
    if (failTeardown) throw PxException(onomix::PX_INVALID_PARAMETER, "teardown failed");
}

Scoring* minimalService() {
    return new Scoring(
        ScoringDirector::buildConfiguration(0, true, -1.0, L"", L"", L"", L"", L"", L"", L"", L"???????", L"", L""));
}

}  // namespace

TEST(DirectorService, AReplacedServiceGoesWhenTheLastCallUsingItReturns) {
    deletions = 0;
    failTeardown = false;
    Recorder d;
    d.setScoring(minimalService(), countingDelete);
    const std::weak_ptr<Scoring> first = d.scoring();
    const FlatName n = person(L"Smith", L"John");

    // A callback of a running compare re-initialises the director: the call
    // keeps its service to the end, and the old one goes when it returns.
    d.duringCallback = [&] {
        initialize(d);
        EXPECT_EQ(0, deletions);
        EXPECT_FALSE(first.expired());
        EXPECT_NE(first.lock(), d.scoring());
    };
    d.directorCompare(n, n, L"", false);
    d.duringCallback = nullptr;
    EXPECT_EQ(1, deletions);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(1u, d.compared.size());
    EXPECT_EQ(100, d.compared[0].nameScore);

    // A reference held elsewhere keeps the old service through a
    // replacement; letting go of it destroys the service.
    d.setScoring(minimalService(), countingDelete);
    std::shared_ptr<Scoring> held = d.scoringForCall();
    initialize(d);
    EXPECT_EQ(1, deletions);
    CompareData stillWorks;
    held->compare(onomix::jni::toName(n), onomix::jni::toName(n), L"", false, stillWorks);
    EXPECT_EQ(100, stillWorks.nameScore);
    held.reset();
    EXPECT_EQ(2, deletions);

    // A failing teardown of the replaced service is raised by whoever let go
    // of it last; the new service is in place all the same.
    d.setScoring(minimalService(), countingDelete);
    failTeardown = true;
    Scoring* next = minimalService();
    EXPECT_EQ("QLMW031E: teardown failed", errorOf([&] { d.setScoring(next, countingDelete); }));
    EXPECT_EQ(next, d.scoring().get());
    EXPECT_EQ(nullptr, ScoringDirector::teardownFailure());
    failTeardown = false;
}

TEST(DirectorService, CompareCallsRunSafelyWhileAnotherThreadReinitialises) {
    Recorder d;
    initialize(d);
    const FlatName a = person(L"Smith", L"John"), b = person(L"Smyth", L"Jon");
    const std::wstring pa = chars(d.scoring()->createPreprocessedName(onomix::jni::toName(a)));
    const std::wstring pb = chars(d.scoring()->createPreprocessedName(onomix::jni::toName(b)));
    // A plain director: its callbacks record nothing, so the threads share no
    // state but the director.
    ScoringDirector shared;
    initialize(shared);
    std::atomic<bool> stop{false};
    std::atomic<int> compares{0}, failures{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 3; ++t) {
        callers.emplace_back([&, t] {
            while (!stop) {
                try {
                    if (t == 0) {
                        shared.directorCompare(a, b, L"Strict", true);
                    } else if (t == 1) {
                        shared.directorCompare(pa, pb, L"FIELD_THRESH=0.9", L"", L"");
                    } else {
                        shared.directorCreatePreprocessedName(a);
                    }
                    ++compares;
                } catch (...) {
                    ++failures;
                }
            }
        });
    }
    while (compares < 3) std::this_thread::yield();
    for (int i = 0; i < 200; ++i) initialize(shared);
    const int duringReinitialisation = compares;
    stop = true;
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_GT(duringReinitialisation, 3);
}
