// Comparisons of names and preprocessed names under strategies and explicit
// overrides: parameters, strategies, explanations, errors, preprocessed
// bytes from callers, and the compare mutex.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/CompParms.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::errorText;

// The sample configuration with two strategies: Loose folds titles and gives
// default cultures, Strict keeps titles apart and has overrides.
Configuration strategies() {
    Configuration c = svcfix::sampleConfiguration();
    Configuration::Strategy loose;
    loose.snCulture = 4;
    loose.gnCulture = 7;
    c.strategies[L"Loose"] = loose;
    Configuration::Strategy strict;
    strict.includeTAQs = false;
    strict.overrides.snOverrides[L"FIELD_THRESH"] = L"0.9";
    strict.overrides.gnOverrides[L"MATCH_INITIALS"] = L"no";
    c.strategies[L"Strict"] = strict;
    return c;
}

Scoring& service() {
    static Scoring s(strategies());
    return s;
}

Name person(const wchar_t* surname, const wchar_t* given) { return service().createName(surname, given, -1, -1); }
Name organisation(const wchar_t* text) { return service().createName(ORGANIZATIONSET, text); }

CompareData compared(const Name& a, const Name& b, const std::wstring& strategy = L"") {
    CompareData d;
    service().compare(a, b, strategy, false, d);
    return d;
}

CompParmsOverrides bogusIn(std::map<std::wstring, std::wstring> CompParmsOverrides::*field) {
    CompParmsOverrides o;
    (o.*field)[L"BOGUS"] = L"1";
    return o;
}

}  // namespace

TEST(Compare, IdenticalNamesScore100) {
    for (const Name& n :
         {person(L"Smith", L"John"), organisation(L"Acme Trading Ltd"), service().createName(L"张伟")}) {
        CompareData d = compared(n, n);
        EXPECT_EQ(d.nameScore, 100);
        EXPECT_TRUE(d.sameCategory);
    }
}

TEST(Compare, ResultHoldsTheValidatedCopies) {
    const Name a = person(L"Smith", L"John"), b = person(L"Smyth", L"Jon");
    CompareData d = compared(a, b);
    EXPECT_EQ(d.name1.surname, L"SMITH");
    EXPECT_EQ(d.name2.surname, L"SMYTH");
    EXPECT_NE(d.name1.surnameCulture, -1);  // decided during validation
    EXPECT_EQ(a.surnameCulture, -1);        // the caller's name is untouched
    EXPECT_GT(d.nameScore, 50);
    EXPECT_LT(d.nameScore, 100);
    EXPECT_GT(d.givenNameScore, 0);
    EXPECT_GT(d.surnameScore, 0);
}

TEST(Compare, PersonAgainstOrganisationUsesTheOrganisationRecord) {
    const Name p = person(L"Smith", L"John"), o = organisation(L"Acme Trading");
    CompareData d;
    // Only the organisation map is read: a bad key elsewhere goes unnoticed.
    service().compare(p, o, bogusIn(&CompParmsOverrides::snOverrides), false, d);
    EXPECT_FALSE(d.sameCategory);  // the person comes first
    service().compare(o, p, bogusIn(&CompParmsOverrides::gnOverrides), false, d);
    EXPECT_TRUE(d.sameCategory);  // the organisation comes first
    EXPECT_EQ(errorText([&] { service().compare(p, o, bogusIn(&CompParmsOverrides::onOverrides), false, d); }),
              "QLMW037E: BOGUS=1");
}

TEST(Compare, TwoBothSetNamesAreScoredAsPersons) {
    const Name a = service().createName(BOTHSET, L"John Smith"), b = service().createName(BOTHSET, L"Jon Smith");
    CompareData d;
    service().compare(a, b, bogusIn(&CompParmsOverrides::onOverrides), false, d);
    EXPECT_TRUE(d.sameCategory);
    EXPECT_GT(d.surnameScore, 0);
    EXPECT_EQ(errorText([&] { service().compare(a, b, bogusIn(&CompParmsOverrides::snOverrides), false, d); }),
              "QLMW037E: BOGUS=1");
}

TEST(Compare, BadOverridesLeaveValidatedCopiesAndNoScores) {
    CompareData d;
    d.nameScore = d.surnameScore = d.givenNameScore = -7;
    CompParmsOverrides o;
    o.gnOverrides[L"FIELD_THRESH"] = L"1.2";
    EXPECT_EQ(errorText([&] { service().compare(person(L"Smith", L"John"), person(L"Smith", L"Jon"), o, false, d); }),
              "QLMW038E: FIELD_THRESH=1.2");
    EXPECT_EQ(d.name1.fullName, L"JOHN SMITH");
    EXPECT_EQ(d.name2.givenName, L"JON");
    EXPECT_EQ(d.nameScore, -7);
    EXPECT_EQ(d.surnameScore, -7);
    EXPECT_EQ(d.givenNameScore, -7);
    EXPECT_EQ(errorText([&] {
                  service().compare(organisation(L"Acme"), organisation(L"Acme"),
                                    bogusIn(&CompParmsOverrides::onOverrides), false, d);
              }),
              "QLMW037E: BOGUS=1");
    // A strategy with such an override never gets this far: the service
    // refuses it at start-up.
    Configuration c = strategies();
    c.strategies[L"BogusOn"].overrides.onOverrides[L"BOGUS"] = L"1";
    EXPECT_EQ(errorText([&] { Scoring refused(c); }), "QLMW031E: strategy BogusOn: BOGUS=1");
}

TEST(Compare, OverridesChangeTheScore) {
    // Given names that differ: a given-name weight of 0 leaves the surname
    // alone to decide.
    const Name a = person(L"Smith", L"John"), b = person(L"Smith", L"Peter");
    CompareData plain, weighted;
    service().compare(a, b, CompParmsOverrides(), false, plain);
    CompParmsOverrides o;
    o.gnOverrides[L"FIELD_WEIGHT"] = L"0";
    service().compare(a, b, o, false, weighted);
    EXPECT_LT(plain.nameScore, 100);
    EXPECT_GT(weighted.nameScore, plain.nameScore);
}

TEST(Compare, StrategyLookup) {
    const Name a = person(L"Smith", L"John");
    CompareData d;
    EXPECT_EQ(errorText([&] { service().compare(a, a, L"strict", false, d); }), "QLMW024E: strict");
    EXPECT_EQ(errorText([&] { service().compare(a, a, L"Nowhere", false, d); }), "QLMW024E: Nowhere");
    EXPECT_EQ(d.name1.fullName, L"JOHN SMITH");  // the copies stand in the result already
    service().compare(a, a, L"Strict", false, d);
    EXPECT_EQ(d.nameScore, 100);
    const Configuration::Strategy& def = service().implementation().findStrategy(L"");
    EXPECT_TRUE(def.includeTAQs);
    EXPECT_EQ(def.searchOpt, 3);
    EXPECT_EQ(def.snCulture, -1);
    EXPECT_EQ(def.minScore, -1);
    EXPECT_EQ(def.maxReplies, -1);
    EXPECT_EQ(def.altScoreFactor, -1.0);
    EXPECT_TRUE(def.overrides.snOverrides.empty());
}

TEST(Compare, StrategyFoldsTitlesAndGivesDefaultCultures) {
    const Name a = service().createName(L"Smith", L"John", L"Dr", L"Jr", -1, -1);
    CompareData folded = compared(a, a, L""), loose = compared(a, a, L"Loose"), strict = compared(a, a, L"Strict");
    EXPECT_EQ(folded.name1.givenName, L"DR JOHN");
    EXPECT_EQ(folded.name1.surname, L"SMITH JR");
    EXPECT_EQ(folded.name1.givenNameTaq, L"");
    EXPECT_EQ(strict.name1.givenName, L"JOHN");
    EXPECT_EQ(strict.name1.givenNameTaq, L"DR");
    EXPECT_EQ(strict.name1.surnameTaq, L"JR");
    // The strategy's cultures fill both fields: no decision, no name culture.
    EXPECT_EQ(loose.name1.surnameCulture, 4);
    EXPECT_EQ(loose.name1.givenNameCulture, 7);
    EXPECT_EQ(loose.name1.nameCulture, -1);
    EXPECT_NE(folded.name1.nameCulture, -1);
}

TEST(Compare, ExplanationOnlyWhenAsked) {
    const Name a = person(L"Smith", L"John"), b = person(L"Smyth", L"Jon");
    CompareData d;
    service().compare(a, b, L"", true, d);
    ASSERT_FALSE(d.log.empty());
    EXPECT_TRUE(d.log[0] == L'{' || d.log[0] == L'[');  // JSON
    EXPECT_NE(d.log.find(L"SMYTH"), std::wstring::npos);
    d.log = L"kept";
    service().compare(a, b, L"", false, d);
    EXPECT_EQ(d.log, L"kept");
    // Logging is off again: a later call without the request stores nothing.
    EXPECT_EQ(service().implementation().engine.logString(questor::Questor::LogJson), "");
}

TEST(Compare, ScoresAreTruncatedPercentages) {
    // Whatever the engine returns, the three numbers are whole percentages
    // no greater than the engine's own.
    const Name a = person(L"Smith", L"John"), b = person(L"Smithson", L"Johan");
    CompareData d = compared(a, b);
    Name v1 = a, v2 = b;
    IScoring& impl = service().implementation();
    impl.validateName(v1, -1, -1);
    impl.validateName(v2, -1, -1);
    IScoring::addTaqs(v1);
    IScoring::addTaqs(v2);
    questor::CompParms gn(v1.givenNameCulture, 1), sn(v1.surnameCulture, 2);
    const questor::ScoreInfo info = impl.engine.nameScore(impl.createQSName(v1), impl.createQSName(v2), &gn, &sn);
    EXPECT_EQ(d.nameScore, static_cast<int>(info.nmScore * 100));
    EXPECT_EQ(d.givenNameScore, static_cast<int>(info.gnScore * 100));
    EXPECT_EQ(d.surnameScore, static_cast<int>(info.snScore * 100));
    EXPECT_EQ(IScoring::percent(0.999), 99);
    EXPECT_EQ(IScoring::percent(1.0), 100);
    EXPECT_EQ(IScoring::percent(0.0), 0);
}

TEST(Compare, ParameterCulturesOutsideTheTables) {
    // A Chinese-script name keeps cultures of -1 through validation; its
    // records are the generic ones.
    Name chinese = service().copyName(PERSONALSET, L"", L"ZHANG", L"WEI", L"", L"", L"张", L"伟", CHINESESCRIPT, -1, -1,
                                      -1, 0, 0, 0);
    CompareData d;
    service().compare(chinese, chinese, L"", false, d);
    EXPECT_EQ(d.nameScore, 100);
    // A culture set past the checks of the Name class never reaches the
    // engine's tables.
    chinese.surnameCulture = 99;
    EXPECT_EQ(errorText([&] { service().compare(chinese, chinese, L"", false, d); }),
              "QLMW031E: invalid surname culture code: 99");
    chinese.surnameCulture = 3;
    chinese.givenNameCulture = -5;
    EXPECT_EQ(errorText([&] { service().compare(chinese, chinese, L"", false, d); }),
              "QLMW031E: invalid given name culture code: -5");
}

// ---- preprocessed names ----

TEST(ComparePreprocessed, SameScoresAsTheNames) {
    const Name pairs[][2] = {{person(L"Smith", L"John"), person(L"Smyth", L"Jon")},
                             {organisation(L"Acme Trading Ltd"), organisation(L"Acme Trading Limited")},
                             {service().createName(L"张伟"), service().createName(L"张伟")}};
    for (const auto& pair : pairs) {
        CompareData names = compared(pair[0], pair[1]);
        PreprocessedNameCompareData bytes;
        service().compare(service().createPreprocessedName(pair[0]), service().createPreprocessedName(pair[1]), L"",
                          bytes);
        EXPECT_EQ(bytes.nameScore, names.nameScore);
        EXPECT_EQ(bytes.surnameScore, names.surnameScore);
        EXPECT_EQ(bytes.givenNameScore, names.givenNameScore);
    }
}

TEST(ComparePreprocessed, BytesFromCallersAreChecked) {
    const PreprocessedName good = service().createPreprocessedName(person(L"Smith", L"John"));
    PreprocessedName wrongVersion = good;
    wrongVersion[0] = 2;
    const PreprocessedName bad[] = {PreprocessedName(), PreprocessedName{1, 1}, PreprocessedName{1, 1, 1},
                                    wrongVersion};
    PreprocessedNameCompareData d;
    for (const PreprocessedName& p : bad) {
        EXPECT_EQ(errorText([&] { service().compare(p, good, CompParmsOverrides(), d); }),
                  "QLMW031E: invalid preprocessed name")
            << p.size();
        EXPECT_EQ(errorText([&] { service().compare(good, p, CompParmsOverrides(), d); }),
                  "QLMW031E: invalid preprocessed name")
            << p.size();
    }
    // A sound head over cut-short bytes: the engine's own check.
    PreprocessedName cut(good.begin(), good.begin() + 5);
    EXPECT_EQ(errorText([&] { service().compare(good, cut, CompParmsOverrides(), d); }).rfind("QLMW020E: QLMH080E", 0),
              0u);
}

TEST(ComparePreprocessed, EveryCutOfABlobIsRefusedOnEitherSide) {
    // The engine reads the caller's bytes where they lie: each blob cut
    // short at every length is refused before a byte past its end is read
    // (each cut held in a buffer of exactly its size), and the whole blob
    // so held scores as the names do.
    const Name names[] = {person(L"Halvorsen", L"Mirela Dasha"), organisation(L"Vendrake Shipping Ltd"),
                          service().createName(L"\u5F20\u4F1F"), person(L"Abd Al Qadir", L"Yusra")};
    const PreprocessedName other = service().createPreprocessedName(person(L"Smith", L"John"));
    PreprocessedNameCompareData d;
    for (const Name& name : names) {
        const PreprocessedName whole = service().createPreprocessedName(name);
        SCOPED_TRACE(ustring(name.fullName).c_str());
        for (size_t n = 4; n < whole.size(); ++n) {
            std::unique_ptr<PreprocessedName> cut(new PreprocessedName(whole.begin(), whole.begin() + n));
            cut->shrink_to_fit();
            EXPECT_EQ(errorText([&] {
                          service().compare(*cut, other, CompParmsOverrides(), d);
                      }).rfind("QLMW020E: QLMH080E", 0),
                      0u)
                << n;
            EXPECT_EQ(errorText([&] {
                          service().compare(other, *cut, CompParmsOverrides(), d);
                      }).rfind("QLMW020E: QLMH080E", 0),
                      0u)
                << n;
        }
        PreprocessedName exact(whole);
        exact.shrink_to_fit();
        service().compare(exact, exact, L"", d);
        const CompareData byName = compared(name, name);
        EXPECT_EQ(d.nameScore, byName.nameScore);
        EXPECT_EQ(d.surnameScore, byName.surnameScore);
        EXPECT_EQ(d.givenNameScore, byName.givenNameScore);
    }
}

TEST(ComparePreprocessed, RecordsFromTheFirstNamesBytes) {
    const PreprocessedName p = service().createPreprocessedName(person(L"Smith", L"John"));
    const PreprocessedName o = service().createPreprocessedName(organisation(L"Acme"));
    PreprocessedNameCompareData d;
    // Either of them an organisation: the organisation record.
    service().compare(p, o, bogusIn(&CompParmsOverrides::snOverrides), d);
    service().compare(o, p, bogusIn(&CompParmsOverrides::gnOverrides), d);
    EXPECT_EQ(errorText([&] { service().compare(p, o, bogusIn(&CompParmsOverrides::onOverrides), d); }),
              "QLMW037E: BOGUS=1");
    // Two persons: the surname record.
    EXPECT_EQ(errorText([&] { service().compare(p, p, bogusIn(&CompParmsOverrides::snOverrides), d); }),
              "QLMW037E: BOGUS=1");
    // The culture bytes of the first name: 255 (not given) is generic, a
    // culture outside the tables is refused before the engine reads it.
    PreprocessedName noCulture = p;
    noCulture[2] = 255;
    service().compare(noCulture, p, CompParmsOverrides(), d);
    EXPECT_EQ(d.nameScore, 100);
    PreprocessedName outside = p;
    outside[3] = 99;
    EXPECT_EQ(errorText([&] { service().compare(outside, p, CompParmsOverrides(), d); }),
              "QLMW031E: invalid given name culture code: 99");
    // ... and the second name's are never read.
    service().compare(p, outside, CompParmsOverrides(), d);
}

TEST(ComparePreprocessed, StrategyOverridesOnly) {
    const PreprocessedName o = service().createPreprocessedName(organisation(L"Acme"));
    PreprocessedNameCompareData d;
    EXPECT_EQ(errorText([&] { service().compare(o, o, L"Nowhere", d); }), "QLMW024E: Nowhere");
    EXPECT_EQ(errorText([&] { service().compare(o, o, bogusIn(&CompParmsOverrides::onOverrides), d); }),
              "QLMW037E: BOGUS=1");
    service().compare(o, o, L"Strict", d);
    EXPECT_EQ(d.nameScore, 100);
}

TEST(Compare, ComparisonsFromSeveralThreadsKeepTheirExplanations) {
    const wchar_t* surnames[] = {L"Smith", L"Brown", L"Taylor", L"Wilson"};
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &surnames, &wrong] {
            const Name a = person(surnames[t], L"John");
            const std::wstring upper = a.surname;
            for (int i = 0; i < 25; ++i) {
                CompareData d;
                service().compare(a, a, L"", true, d);
                // Each explanation names its own pair and no other.
                for (int o = 0; o < 4; ++o) {
                    const std::wstring other = person(surnames[o], L"John").surname;
                    const bool mentioned = d.log.find(other) != std::wstring::npos;
                    if (mentioned != (o == t)) ++wrong[t];
                }
                if (d.nameScore != 100) ++wrong[t];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int w : wrong) EXPECT_EQ(w, 0);
}
