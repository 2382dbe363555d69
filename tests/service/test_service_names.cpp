// Names from caller text: creation, copying, validation, the engine's forms,
// search analysis and categorisation.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::errorText;

// The culture-set value these tests expect in both field sets of a Chinese-script name, always
// alongside field culture 3.
const int64_t CHINESE_SET = 8;

// One service for the tests of a process: the sample filter, reference data
// and custom cultures, the test modules for Cyrillic and a few Han
// characters.
Scoring& service() {
    // A function-local static is built on the first call and shared by every test in the process.
    // The sample configuration is therefore loaded once, and each test reads the same service.
    static Scoring s(svcfix::sampleConfiguration());
    return s;
}

// Gives the tests the implementation behind the service. Through it they reach forms the Scoring
// calls don't show here: validateName, createQSName, the shared classifier and the appending
// analyzeForSearch.
IScoring& impl() { return service().implementation(); }

// A name with no culture given and none decided has -1 in each of the three culture codes and 0 in
// each of the three culture sets.
void expectNoCultures(const Name& n) {
    EXPECT_EQ(n.nameCulture, -1);
    EXPECT_EQ(n.surnameCulture, -1);
    EXPECT_EQ(n.givenNameCulture, -1);
    EXPECT_EQ(n.nameCultureSet.value(), 0);
    EXPECT_EQ(n.surnameCultureSet.value(), 0);
    EXPECT_EQ(n.givenNameCultureSet.value(), 0);
}

// Runs the shared culture decision directly on upper-cased parts. Tests then compare a name's
// cultures with whatever the decision gives, rather than with fixed numbers.
NCData decided(const std::string& surname, const std::string& givenName) {
    NCData d;
    impl().shared.classify(surname, givenName, d);
    return d;
}

}  // namespace

// ---- creation ----

TEST(CreateName, FromLatinParts) {
    // Passing -1 for both culture codes gives no culture. Creation upper-cases the parts, keeps
    // the typed text as the originals and decides no culture.
    Name n = service().createName(L"Smith", L"John", -1, -1);
    EXPECT_EQ(n.category, PERSONALSET);
    EXPECT_EQ(n.fullName, L"JOHN SMITH");
    EXPECT_EQ(n.surname, L"SMITH");
    EXPECT_EQ(n.givenName, L"JOHN");
    EXPECT_EQ(n.originalSurname, L"Smith");
    EXPECT_EQ(n.originalGivenName, L"John");
    EXPECT_EQ(n.scriptType, NOSCRIPT);
    expectNoCultures(n);
}

TEST(CreateName, FromPartsWithTitleAndAffix) {
    // The title goes to givenNameTaq and the affix to surnameTaq. The full name orders them as
    // title, given name, surname, affix, and the given codes 1 and 8 are stored with nameCulture
    // left at -1.
    Name n = service().createName(L"Smith", L"John", L"Dr", L"Jr", 1, 8);
    EXPECT_EQ(n.fullName, L"DR JOHN SMITH JR");
    EXPECT_EQ(n.givenNameTaq, L"DR");
    EXPECT_EQ(n.surnameTaq, L"JR");
    EXPECT_EQ(n.surnameCulture, 1);
    EXPECT_EQ(n.givenNameCulture, 8);
    EXPECT_EQ(n.nameCulture, -1);
    // Cultures are checked as the Name constructor checks them.
    EXPECT_EQ(errorText([] { service().createName(L"Smith", L"John", 21, -1); }),
              "QLMW031E: invalid surname culture code: 21");
}

TEST(CreateName, FromChineseScriptParts) {
    // Given codes pass through, and a missing one (-1) becomes 3. nameCulture is 3 only when
    // neither part had a code. For example, {5, -1} gives surname 5, given 3 and nameCulture -1.
    struct Case {
        Culture surname, given;
        Culture nameOut, surnameOut, givenOut;
    } cases[] = {{-1, -1, 3, 3, 3}, {5, -1, -1, 5, 3}, {-1, 17, 3, 3, 17}, {5, 17, -1, 5, 17}};
    for (const Case& c : cases) {
        Name n = service().createName(L"张", L"伟", c.surname, c.given);
        EXPECT_EQ(n.scriptType, CHINESESCRIPT);
        EXPECT_EQ(n.surname, L"ZHANG");
        EXPECT_EQ(n.givenName, L"WEI");
        EXPECT_EQ(n.originalSurname, L"张");
        EXPECT_EQ(n.originalGivenName, L"伟");
        EXPECT_EQ(n.nameCulture, c.nameOut) << c.surname << "/" << c.given;
        EXPECT_EQ(n.surnameCulture, c.surnameOut) << c.surname << "/" << c.given;
        EXPECT_EQ(n.givenNameCulture, c.givenOut) << c.surname << "/" << c.given;
        // Culture 3 is filled in without touching the sets: the surname set stays 0 in every case,
        // unlike the whole-text form below.
        EXPECT_EQ(n.surnameCultureSet.value(), 0);
    }
}

// Whole Chinese-script text is split into ZHANG and WEI and stored as a person whatever category
// is asked for. Its whole text is kept as the original surname, and both field sets get
// CHINESE_SET while the name's own culture stays -1.
TEST(CreateName, ChineseScriptTextIsAPersonWhateverTheCategory) {
    for (NameCategorySet category : {ORGANIZATIONSET, PERSONALSET, BOTHSET}) {
        Name n = service().createName(category, L"张伟");
        EXPECT_EQ(n.category, PERSONALSET) << category;
        EXPECT_EQ(n.scriptType, CHINESESCRIPT);
        EXPECT_EQ(n.surname, L"ZHANG");
        EXPECT_EQ(n.givenName, L"WEI");
        EXPECT_EQ(n.fullName, L"WEI ZHANG");
        EXPECT_EQ(n.originalSurname, L"张伟");
        EXPECT_EQ(n.originalGivenName, L"");
        EXPECT_EQ(n.surnameCulture, 3);
        EXPECT_EQ(n.givenNameCulture, 3);
        EXPECT_EQ(n.surnameCultureSet.value(), CHINESE_SET);
        EXPECT_EQ(n.givenNameCultureSet.value(), CHINESE_SET);
        EXPECT_EQ(n.nameCulture, -1);
        EXPECT_EQ(n.nameCultureSet.value(), 0);
    }
    // The form without a category gives a person for this text too.
    EXPECT_EQ(service().createName(L"张伟").category, PERSONALSET);
}

TEST(CreateName, PersonTextIsParsedIntoItsParts) {
    // The category asked for is kept as BOTHSET; the parser still sorts title, given name, surname
    // and affix. The whole typed text becomes the original surname.
    Name n = service().createName(BOTHSET, L"Dr John Smith Jr");
    EXPECT_EQ(n.category, BOTHSET);
    EXPECT_EQ(n.fullName, L"DR JOHN SMITH JR");
    EXPECT_EQ(n.givenNameTaq, L"DR");
    EXPECT_EQ(n.givenName, L"JOHN");
    EXPECT_EQ(n.surname, L"SMITH");
    EXPECT_EQ(n.surnameTaq, L"JR");
    EXPECT_EQ(n.originalSurname, L"Dr John Smith Jr");
    EXPECT_EQ(n.originalGivenName, L"");
    EXPECT_EQ(n.scriptType, NOSCRIPT);
    expectNoCultures(n);
}

// An organisation is not parsed: the whole upper-cased text is both the full name and the surname.
TEST(CreateName, OrganisationTextKeepsItsWholeText) {
    Name n = service().createName(ORGANIZATIONSET, L"Acme Trading Ltd");
    EXPECT_EQ(n.category, ORGANIZATIONSET);
    EXPECT_EQ(n.fullName, L"ACME TRADING LTD");
    EXPECT_EQ(n.surname, L"ACME TRADING LTD");
    EXPECT_EQ(n.givenName, L"");
    EXPECT_EQ(n.originalSurname, L"Acme Trading Ltd");
    expectNoCultures(n);
    // Neither bit: an organisation too.
    EXPECT_EQ(service().createName(UNKNOWNSET, L"John Smith").category, ORGANIZATIONSET);
}

TEST(CreateName, PersonTextWithoutAnyParsedName) {
    // Nothing for the parser: the name keeps empty parts rather than failing.
    Name n = service().createName(PERSONALSET, L"123");
    // Text with no name in it still yields a Name with empty parts and the category asked for. The
    // full name is the text itself.
    EXPECT_EQ(n.category, PERSONALSET);
    EXPECT_EQ(n.fullName, L"123");
    EXPECT_EQ(n.surname, L"");
    EXPECT_EQ(n.givenName, L"");
    EXPECT_EQ(n.givenNameTaq, L"");
}

// The category each text gets from the filter is the category createName gives when none is
// passed. d.category is printed only when the two differ.
TEST(CreateName, CategoryFromTheFilter) {
    struct Case {
        const wchar_t* text;
        NameCategorySet category;
    } cases[] = {
        {L"John Smith", PERSONALSET},
        {L"Acme Trading Ltd", ORGANIZATIONSET},
        {L"X", BOTHSET},  // the filter cannot tell
    };
    for (const Case& c : cases) {
        CategorizeData d;
        service().categorize(c.text, d);
        Name n = service().createName(c.text);
        EXPECT_EQ(n.category, c.category) << d.category;
        EXPECT_EQ(n.originalSurname, c.text);
    }
}

TEST(CreateName, ScriptWithoutModule) {
    // rfind(prefix, 0) == 0 checks that the error text starts with both codes. Greek script, with
    // no module configured for it, fails creation with the transliteration error wrapped in the
    // service's own.
    EXPECT_EQ(errorText([] { service().createName(L"Αλέξης Τσίπρας"); }).rfind("QLMW004E: QLMT049E", 0), 0u);
}

TEST(CopyName, TakesExactlyTheValuesGiven) {
    // Arguments run: category, full name, surname, given name, given-name title, surname affix,
    // the two originals, script, the three culture codes (name, surname, given), then the three
    // sets in the same order. Every value is stored as given, with no upper-casing.
    Name n = service().copyName(ORGANIZATIONSET, L"full", L"sn", L"gn", L"gt", L"st", L"osn", L"ogn", CHINESESCRIPT, 1,
                                2, 3, CultureSet(2), CultureSet(4), CultureSet(8));
    EXPECT_EQ(n.fullName, L"full");  // not transliterated
    EXPECT_EQ(n.surname, L"sn");
    EXPECT_EQ(n.givenName, L"gn");
    EXPECT_EQ(n.nameCulture, 1);
    EXPECT_EQ(n.surnameCulture, 2);
    EXPECT_EQ(n.givenNameCulture, 3);
    EXPECT_EQ(n.surnameCultureSet.value(), 4);
    // Even a copied name has its culture codes range-checked: 40 in the given-name slot raises an
    // error.
    EXPECT_EQ(errorText([] {
                  service().copyName(PERSONALSET, L"", L"sn", L"gn", L"", L"", L"", L"", NOSCRIPT, -1, -1, 40, 0, 0, 0);
              }),
              "QLMW031E: invalid given name culture code: 40");
}

// ---- validation ----

TEST(ValidateName, ChineseScriptNameIsLeftAlone) {
    // A name already marked Chinese script keeps its parts and full name untouched by validation.
    // The defaults 1 and 1 are not applied and no culture is decided.
    Name n =
        service().copyName(PERSONALSET, L"", L"zhang", L"wei", L"", L"", L"", L"", CHINESESCRIPT, -1, -1, -1, 0, 0, 0);
    Name before = n;
    impl().validateName(n, 1, 1);
    EXPECT_EQ(n.surname, before.surname);
    EXPECT_EQ(n.fullName, before.fullName);
    expectNoCultures(n);
}

TEST(ValidateName, OrganisationGetsCulturesZeroWithoutADecision) {
    // The two numbers passed to validateName are default surname and given-name cultures, as
    // DefaultCulturesSpareTheDecision shows. An organisation ignores them: its full name is
    // upper-cased, the original surname filled from it, the original given name cleared and all
    // three codes set to 0.
    Name n = service().copyName(ORGANIZATIONSET, L"Acme Trading", L"x", L"", L"", L"", L"", L"ogn", NOSCRIPT, 5, 6, 7,
                                CultureSet(2), CultureSet(4), CultureSet(8));
    impl().validateName(n, 1, 1);
    EXPECT_EQ(n.fullName, L"ACME TRADING");
    EXPECT_EQ(n.originalSurname, L"Acme Trading");
    EXPECT_EQ(n.originalGivenName, L"");
    EXPECT_EQ(n.nameCulture, 0);
    EXPECT_EQ(n.surnameCulture, 0);
    EXPECT_EQ(n.givenNameCulture, 0);
    EXPECT_EQ(n.scriptType, NOSCRIPT);
    // Sets and the other texts stay: the culture decision is not asked.
    EXPECT_EQ(n.nameCultureSet.value(), 2);
    EXPECT_EQ(n.surnameCultureSet.value(), 4);
    EXPECT_EQ(n.surname, L"x");
    // A kept original is not replaced.
    Name kept = service().copyName(ORGANIZATIONSET, L"Acme", L"", L"", L"", L"", L"ACME AG", L"", NOSCRIPT, -1, -1, -1,
                                   0, 0, 0);
    // An original surname already present ("ACME AG") survives validation even though the full
    // name differs.
    impl().validateName(kept, -1, -1);
    EXPECT_EQ(kept.originalSurname, L"ACME AG");
}

TEST(ValidateName, OrganisationOfChineseScriptBecomesAPerson) {
    // Chinese-script text in an organisation's full name turns it into a person split into ZHANG
    // and WEI. The full name is emptied and the whole text becomes the original surname.
    Name n = service().copyName(ORGANIZATIONSET, L"张伟", L"", L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1, 0, 0, 0);
    impl().validateName(n, -1, -1);
    EXPECT_EQ(n.category, PERSONALSET);
    EXPECT_EQ(n.surname, L"ZHANG");
    EXPECT_EQ(n.givenName, L"WEI");
    EXPECT_EQ(n.fullName, L"");
    EXPECT_EQ(n.originalSurname, L"张伟");
    EXPECT_EQ(n.scriptType, CHINESESCRIPT);
    EXPECT_EQ(n.surnameCulture, 3);
    EXPECT_EQ(n.givenNameCultureSet.value(), CHINESE_SET);
}

TEST(ValidateName, ChineseScriptPartsOfAPerson) {
    // Chinese-script parts make a BOTHSET name a person. The given surname code 5 is kept with set
    // 0, while the missing given-name code becomes 3 with CHINESE_SET.
    Name n = service().copyName(BOTHSET, L"", L"张", L"伟", L"", L"", L"", L"", NOSCRIPT, -1, 5, -1, 0, 0, 0);
    impl().validateName(n, 1, 1);  // defaults play no part for Chinese script
    EXPECT_EQ(n.category, PERSONALSET);
    EXPECT_EQ(n.scriptType, CHINESESCRIPT);
    EXPECT_EQ(n.originalSurname, L"张");
    EXPECT_EQ(n.originalGivenName, L"伟");
    EXPECT_EQ(n.surname, L"ZHANG");
    EXPECT_EQ(n.givenName, L"WEI");
    EXPECT_EQ(n.fullName, L"");
    EXPECT_EQ(n.surnameCulture, 5);
    EXPECT_EQ(n.surnameCultureSet.value(), 0);
    EXPECT_EQ(n.givenNameCulture, 3);
    EXPECT_EQ(n.givenNameCultureSet.value(), CHINESE_SET);
    EXPECT_EQ(n.nameCulture, -1);
}

TEST(ValidateName, DefaultCulturesSpareTheDecision) {
    // Defaults for both fields fill both codes without the culture decision, so the sets stay 0
    // and nameCulture stays -1.
    Name n = service().createName(L"Smith", L"John", -1, -1);
    impl().validateName(n, 7, 8);
    EXPECT_EQ(n.surnameCulture, 7);
    EXPECT_EQ(n.givenNameCulture, 8);
    EXPECT_EQ(n.nameCulture, -1);
    EXPECT_EQ(n.surnameCultureSet.value(), 0);
}

TEST(ValidateName, MissingCulturesFromTheDecision) {
    // If the decided whole-name culture were 0, the later check that the surname took it could not
    // be told apart from the surname simply keeping its default 0.
    const NCData d = decided("SMITH", "JOHN");
    ASSERT_NE(d.nameCulture, 0);

    Name n = service().createName(L"Smith", L"John", -1, -1);
    impl().validateName(n, -1, -1);
    EXPECT_EQ(n.surnameCulture, d.surnameCulture);
    EXPECT_EQ(n.givenNameCulture, d.givenNameCulture);
    EXPECT_EQ(n.nameCulture, d.nameCulture);
    EXPECT_EQ(n.surnameCultureSet.value(), d.surnameCultureSet.value());
    EXPECT_EQ(n.givenNameCultureSet.value(), d.givenNameCultureSet.value());
    EXPECT_EQ(n.nameCultureSet.value(), d.nameCultureSet.value());

    // An Ambiguous field culture (here the default) takes the whole-name
    // culture once the decision runs for the other field.
    Name partly = service().createName(L"Smith", L"John", -1, -1);
    // Surname default 0 and given default -1: the decision runs for the given name only. The
    // surname takes the decided whole-name culture, but its set stays 0.
    impl().validateName(partly, 0, -1);
    EXPECT_EQ(partly.surnameCulture, d.nameCulture);
    EXPECT_EQ(partly.surnameCultureSet.value(), 0);
    EXPECT_EQ(partly.givenNameCulture, d.givenNameCulture);
    EXPECT_EQ(partly.nameCulture, d.nameCulture);
}

TEST(ValidateName, TextsAreTransliteratedAndOriginalsFilled) {
    // Originals come from the parts when either is given ...
    Name parts = service().copyName(PERSONALSET, L"Иван Петров", L"Петров", L"Иван", L"Dr", L"", L"", L"", NOSCRIPT, -1,
                                    6, 6, 0, 0, 0);
    // The parts are given, so the originals come from them and the parts are transliterated. The
    // full name is rebuilt from the new parts without the title ("IVAN PETROV"), while the title
    // itself is upper-cased.
    impl().validateName(parts, -1, -1);
    EXPECT_EQ(parts.originalSurname, L"Петров");
    EXPECT_EQ(parts.originalGivenName, L"Иван");
    EXPECT_EQ(parts.surname, L"PETROV");
    EXPECT_EQ(parts.givenName, L"IVAN");
    EXPECT_EQ(parts.fullName, L"IVAN PETROV");
    EXPECT_EQ(parts.givenNameTaq, L"DR");
    // ... else from the full name.
    Name full =
        service().copyName(PERSONALSET, L"Иван Петров", L"", L"", L"", L"", L"", L"", NOSCRIPT, -1, 6, 6, 0, 0, 0);
    // Without parts, the whole full text becomes the original surname and the original given name
    // stays empty.
    impl().validateName(full, -1, -1);
    EXPECT_EQ(full.originalSurname, L"Иван Петров");
    EXPECT_EQ(full.originalGivenName, L"");
    // Originals already there are kept.
    Name kept =
        service().copyName(PERSONALSET, L"", L"Petrov", L"Ivan", L"", L"", L"Петров", L"", NOSCRIPT, -1, 6, 6, 0, 0, 0);
    // The existing original surname stops the filling of both originals, so the original given
    // name stays empty rather than becoming "Ivan".
    impl().validateName(kept, -1, -1);
    EXPECT_EQ(kept.originalSurname, L"Петров");
    EXPECT_EQ(kept.originalGivenName, L"");
}

TEST(ValidateName, UntransliterableTextLeavesTheNameAsItWas) {
    // Here the full name is Greek while the parts are Latin, and validation throws.
    Name n =
        service().copyName(PERSONALSET, L"Αλέξης", L"Smith", L"John", L"", L"", L"", L"", NOSCRIPT, -1, 1, 1, 0, 0, 0);
    const Name before = n;
    // After the throw, surname and original surname are unchanged: the failed validation left
    // these fields as they were.
    EXPECT_EQ(errorText([&] { impl().validateName(n, -1, -1); }).rfind("QLMW004E: ", 0), 0u);
    EXPECT_EQ(n.surname, before.surname);
    EXPECT_EQ(n.originalSurname, before.originalSurname);
}

// ---- engine forms ----

TEST(EngineName, PersonAndOrganisation) {
    Name p =
        service().copyName(BOTHSET, L"F", L"Smith", L"John", L"", L"", L"OSN", L"OGN", CHINESESCRIPT, 1, 4, 7, 0, 0, 0);
    // A person keeps its parts as stored (not upper-cased), its field cultures, originals and
    // script. Category 1 marks a person.
    questor::Name qp = impl().createQSName(p);
    EXPECT_EQ(qp.category, 1);
    EXPECT_EQ(qp.sn, "Smith");
    EXPECT_EQ(qp.gn, "John");
    EXPECT_EQ(qp.snCulture, 4);
    EXPECT_EQ(qp.gnCulture, 7);
    EXPECT_EQ(qp.origSn, "OSN");
    EXPECT_EQ(qp.origGn, "OGN");
    EXPECT_EQ(qp.scriptType, CHINESESCRIPT);

    // An organisation in engine form carries its full name in gn and its original surname in
    // origGn, with sn empty. Both cultures are 0, the category is 2, and the script is NOSCRIPT
    // even though CHINESESCRIPT was given.
    Name o = service().copyName(ORGANIZATIONSET, L"ACME", L"x", L"y", L"", L"", L"Acme", L"z", CHINESESCRIPT, 1, 4, 7,
                                0, 0, 0);
    questor::Name qo = impl().createQSName(o);
    EXPECT_EQ(qo.category, 2);
    EXPECT_EQ(qo.gn, "ACME");
    EXPECT_EQ(qo.sn, "");
    EXPECT_EQ(qo.gnCulture, 0);
    EXPECT_EQ(qo.snCulture, 0);
    EXPECT_EQ(qo.origGn, "Acme");
    EXPECT_EQ(qo.origSn, "");
    EXPECT_EQ(qo.scriptType, NOSCRIPT);
}

// The title joins before the given name and the affix after the surname, each with one space only
// when both sides are non-empty. Both title fields are then emptied.
TEST(AddTaqs, FoldsAndEmptiesTheParts) {
    struct Case {
        const wchar_t *gnTaq, *gn, *sn, *snTaq;
        const wchar_t *gnOut, *snOut;
    } cases[] = {
        {L"DR", L"JOHN", L"SMITH", L"JR", L"DR JOHN", L"SMITH JR"},
        {L"DR", L"", L"SMITH", L"", L"DR", L"SMITH"},
        {L"", L"JOHN", L"", L"JR", L"JOHN", L"JR"},
        {L"", L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        Name n =
            service().copyName(PERSONALSET, L"", c.sn, c.gn, c.gnTaq, c.snTaq, L"", L"", NOSCRIPT, -1, -1, -1, 0, 0, 0);
        const std::wstring full = n.fullName;
        // The full name is left as it was; only the parts absorb the title and affix.
        IScoring::addTaqs(n);
        EXPECT_EQ(n.givenName, c.gnOut);
        EXPECT_EQ(n.surname, c.snOut);
        EXPECT_EQ(n.givenNameTaq, L"");
        EXPECT_EQ(n.surnameTaq, L"");
        EXPECT_EQ(n.fullName, full);
        // The title fields were emptied by the first fold, so a second fold finds nothing to add.
        IScoring::addTaqs(n);  // a second fold changes nothing
        EXPECT_EQ(n.givenName, c.gnOut);
        EXPECT_EQ(n.surname, c.snOut);
    }
}

TEST(PreprocessedName, BytesOfTheValidatedName) {
    const Name n = service().createName(L"Smith", L"John", -1, -1);
    // Byte 1 is 1 for a person and 2 for an organisation. Bytes 2 and 3 hold the field cultures
    // the name gets from validation with -1 defaults, so the bytes follow the validated name
    // rather than the -1 codes of n.
    PreprocessedName p = service().createPreprocessedName(n);
    ASSERT_GE(p.size(), 5u);
    // The buffer holds at least 1024 bytes of capacity beyond the few bytes filled.
    EXPECT_GE(p.capacity(), 1024u);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 1);  // person
    Name validated = n;
    impl().validateName(validated, -1, -1);
    EXPECT_EQ(p[2], validated.surnameCulture);
    EXPECT_EQ(p[3], validated.givenNameCulture);
    EXPECT_EQ(service().createPreprocessedName(service().createName(ORGANIZATIONSET, L"Acme Ltd"))[1], 2);
}

// ---- search analysis ----

TEST(AnalyzeForSearch, OrganisationTextGivesOneReading) {
    std::vector<QueryName> q;
    // The filter settles it before the parser runs: no threshold check.
    service().analyzeForSearch(L"Acme Trading Ltd", 101, q);
    // The threshold 101, out of range for person text, is accepted here. The single organisation
    // reading has parse score 100 and an empty original surname, unlike createName.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].category, ORGANIZATIONSET);
    EXPECT_EQ(q[0].fullName, L"ACME TRADING LTD");
    EXPECT_EQ(q[0].surname, L"ACME TRADING LTD");
    EXPECT_EQ(q[0].givenName, L"");
    EXPECT_EQ(q[0].originalSurname, L"");
    EXPECT_EQ(q[0].parseScore, 100);
    EXPECT_FALSE(q[0].altParse);
    expectNoCultures(q[0]);

    // Digits alone, read as a person: no name in them.
    service().analyzeForSearch(PERSONALSET, L"123", 50, q);
    // The public form empties the vector first, so an unparseable person text leaves it empty
    // rather than holding the previous reading.
    EXPECT_TRUE(q.empty());
}

TEST(AnalyzeForSearch, PersonReadingsWithScoresAndCultures) {
    std::vector<QueryName> q;
    // With threshold 50, every person reading has a parse score from 0 to 100. The SMITH, JOHN
    // reading carries the title MR and the cultures that the decision gives for those parts.
    service().analyzeForSearch(L"Mr John Smith", 50, q);
    ASSERT_FALSE(q.empty());
    const NCData d = decided("SMITH", "JOHN");
    bool found = false;
    for (const QueryName& r : q) {
        EXPECT_EQ(r.category, PERSONALSET);
        EXPECT_EQ(r.originalSurname, L"Mr John Smith");
        EXPECT_GE(r.parseScore, 0);
        EXPECT_LE(r.parseScore, 100);
        if (r.surname == L"SMITH" && r.givenName == L"JOHN") {
            found = true;
            EXPECT_EQ(r.givenNameTaq, L"MR");
            EXPECT_EQ(r.surnameCulture, d.surnameCulture);
            EXPECT_EQ(r.givenNameCulture, d.givenNameCulture);
            EXPECT_EQ(r.nameCultureSet.value(), d.nameCultureSet.value());
        }
    }
    EXPECT_TRUE(found);
    // Person text is checked against the threshold range, and 101 is refused with an error.
    EXPECT_EQ(errorText([&] { service().analyzeForSearch(L"John Smith", 101, q); }), "QLMW031E: Parse threshold range");
}

TEST(AnalyzeForSearch, TwoNamesOfOneText) {
    std::vector<QueryName> q;
    // One text holding two persons yields readings for both.
    service().analyzeForSearch(PERSONALSET, L"John Smith and Mary Jones", 50, q);
    bool john = false, mary = false;
    for (const QueryName& r : q) {
        john = john || (r.surname == L"SMITH" && r.givenName == L"JOHN");
        mary = mary || (r.surname == L"JONES" && r.givenName == L"MARY");
    }
    EXPECT_TRUE(john && mary);
}

TEST(AnalyzeForSearch, ReParseComesBeforeItsName) {
    // Read given names first, "PETROV IVAN" parses weakly and gets a second
    // reading that swaps the fields; it comes first, flagged alternative.
    std::vector<QueryName> q;
    // With threshold 100 the weak given-name-first reading also gets a swapped reading. That
    // alternative is placed before the reading it came from and scores higher.
    service().analyzeForSearch(PERSONALSET, L"Петров Иван", 100, q);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_TRUE(q[0].altParse);
    EXPECT_EQ(q[0].surname, L"PETROV");
    EXPECT_EQ(q[0].givenName, L"IVAN");
    EXPECT_FALSE(q[1].altParse);
    EXPECT_EQ(q[1].surname, L"IVAN");
    EXPECT_EQ(q[1].givenName, L"PETROV");
    EXPECT_GT(q[0].parseScore, q[1].parseScore);
}

TEST(AnalyzeForSearch, ChineseScriptText) {
    std::vector<QueryName> q;
    // Unlike createName, search analysis of Chinese-script text sets nameCulture 3 as well as the
    // surname culture.
    service().analyzeForSearch(L"张伟", 50, q);
    ASSERT_FALSE(q.empty());
    bool split = false;
    for (const QueryName& r : q) {
        EXPECT_EQ(r.originalSurname, L"张伟");
        EXPECT_EQ(r.originalGivenName, L"");
        EXPECT_EQ(r.scriptType, CHINESESCRIPT);
        EXPECT_EQ(r.surnameCulture, 3);
        EXPECT_EQ(r.nameCulture, 3);
        EXPECT_EQ(r.givenNameCultureSet.value(), CHINESE_SET);
        split = split || (r.surname == L"ZHANG" && r.givenName == L"WEI" && !r.altParse);
    }
    EXPECT_TRUE(split);
}

TEST(AnalyzeForSearch, TwoPartsReproducedByTheParser) {
    std::vector<QueryName> q;
    // Readings matching the caller's split are plain, and every other reading is flagged altParse.
    // Because one reading reproduced the split, no extra entry with parse score 0 was appended.
    service().analyzeForSearch(L"Smith", L"John", 50, q);
    ASSERT_FALSE(q.empty());
    int reproduced = 0;
    for (const QueryName& r : q) {
        EXPECT_EQ(r.originalSurname, L"Smith");
        EXPECT_EQ(r.originalGivenName, L"John");
        const bool same = r.surname == L"SMITH" && r.givenName == L"JOHN";
        // For example, a reading SMITH, JOHN must have altParse false, and any other reading must
        // have it true.
        EXPECT_EQ(r.altParse, !same);
        reproduced += same;
    }
    EXPECT_GE(reproduced, 1);
    // Nothing of the caller's own split was added (it would score 0).
    for (const QueryName& r : q) EXPECT_NE(r.parseScore, 0);
}

TEST(AnalyzeForSearch, TwoPartsNotReproducedAddTheCallersSplit) {
    // "MR SMITH" reads MR as a title: no reading has the given name MR.
    std::vector<QueryName> q(1);
    // No reading reproduces given name MR, so the caller's split is appended with parse score 0.
    // It has no title and gets its cultures from the decision on SMITH and MR.
    impl().analyzeForSearch(L"Smith", L"Mr", 50, q);
    ASSERT_EQ(q.size(), 3u);  // the entry that was there, the reading, the split
    EXPECT_EQ(q[1].givenNameTaq, L"MR");
    EXPECT_EQ(q[1].surname, L"SMITH");
    EXPECT_TRUE(q[1].altParse);
    const QueryName& own = q[2];
    EXPECT_EQ(own.surname, L"SMITH");
    EXPECT_EQ(own.givenName, L"MR");
    EXPECT_EQ(own.givenNameTaq, L"");
    EXPECT_EQ(own.parseScore, 0);
    EXPECT_FALSE(own.altParse);
    EXPECT_EQ(own.originalSurname, L"Smith");
    EXPECT_EQ(own.originalGivenName, L"Mr");
    const NCData d = decided("SMITH", "MR");
    EXPECT_EQ(own.surnameCulture, d.surnameCulture);
    EXPECT_EQ(own.givenNameCultureSet.value(), d.givenNameCultureSet.value());

    // With threshold 0 the split stands alone, earlier entries gone too.
    std::vector<QueryName> alone(2);
    // With threshold 0 the entries already there are removed too, and only the caller's split
    // remains.
    impl().analyzeForSearch(L"Smith", L"Mr", 0, alone);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].givenName, L"MR");
    EXPECT_EQ(alone[0].parseScore, 0);
}

TEST(AnalyzeForSearch, InitialsWithPeriods) {
    std::vector<QueryName> q;
    // Periods in initials are dropped whether spaced or not: "J. R." and "J.R." both give given
    // name "J R".
    service().analyzeForSearch(L"Smith", L"J. R.", 0, q);
    ASSERT_FALSE(q.empty());
    bool found = false;
    for (const QueryName& r : q) found = found || (r.givenName == L"J R" && r.surname == L"SMITH");
    EXPECT_TRUE(found);
    service().analyzeForSearch(L"Smith", L"J.R.", 0, q);
    found = false;
    for (const QueryName& r : q) found = found || (r.givenName == L"J R" && r.surname == L"SMITH");
    EXPECT_TRUE(found);
}

TEST(AnalyzeForSearch, ChineseScriptParts) {
    std::vector<QueryName> q;
    // Chinese-script parts keep their originals as typed and mark every reading with script
    // CHINESESCRIPT and given-name culture 3.
    service().analyzeForSearch(L"张", L"伟", 50, q);
    ASSERT_FALSE(q.empty());
    for (const QueryName& r : q) {
        EXPECT_EQ(r.originalSurname, L"张");
        EXPECT_EQ(r.originalGivenName, L"伟");
        EXPECT_EQ(r.scriptType, CHINESESCRIPT);
        EXPECT_EQ(r.givenNameCulture, 3);
    }
}

TEST(AnalyzeForSearch, KnownCategory) {
    std::vector<QueryName> q;
    // A known organisation category skips the parser and the threshold check, so 101 passes.
    service().analyzeForSearch(ORGANIZATIONSET, L"John Smith", 101, q);  // no parse, no threshold check
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].category, ORGANIZATIONSET);
    EXPECT_EQ(q[0].fullName, L"JOHN SMITH");

    // BOTHSET puts the organisation reading first, followed by the person readings.
    service().analyzeForSearch(BOTHSET, L"John Smith", 50, q);
    ASSERT_GE(q.size(), 2u);
    EXPECT_EQ(q[0].category, ORGANIZATIONSET);
    EXPECT_EQ(q[1].category, PERSONALSET);

    // Persons only, although the filter calls the text an organisation.
    service().analyzeForSearch(PERSONALSET, L"Acme Trading", 50, q);
    // A person category is obeyed even when the filter would call the text an organisation.
    ASSERT_FALSE(q.empty());
    for (const QueryName& r : q) EXPECT_EQ(r.category, PERSONALSET);

    // Unknown: the filter decides, as in the text form.
    std::vector<QueryName> viaText;
    // UNKNOWNSET leaves the category to the filter, giving the same readings as the form without a
    // category.
    service().analyzeForSearch(UNKNOWNSET, L"Acme Trading Ltd", 50, q);
    service().analyzeForSearch(L"Acme Trading Ltd", 50, viaText);
    ASSERT_EQ(q.size(), viaText.size());
    EXPECT_EQ(q[0].fullName, viaText[0].fullName);

    // The category value 4 yields no readings, and the public form leaves q empty.
    service().analyzeForSearch(4, L"John Smith", 50, q);
    EXPECT_TRUE(q.empty());
}

TEST(AnalyzeForSearch, PublicFormsReplaceTheVectorInternalOnesAppend) {
    // Three default entries are discarded by the public form; the implementation's form then
    // appends to the one reading left, giving two.
    std::vector<QueryName> q(3);
    service().analyzeForSearch(ORGANIZATIONSET, L"Acme", 50, q);
    EXPECT_EQ(q.size(), 1u);
    impl().analyzeForSearch(ORGANIZATIONSET, L"Acme", 50, q);
    EXPECT_EQ(q.size(), 2u);
}

// ---- categorisation ----

TEST(Categorize, FilterChineseScriptAndNoRules) {
    CategorizeData d;
    // A filter decision names the rule that matched and carries a positive score. An organisation
    // is reported as category 2.
    service().categorize(L"Acme Trading Ltd", d);
    EXPECT_EQ(d.category, 2);
    EXPECT_FALSE(d.rule.empty());
    EXPECT_GT(d.score, 0);
    // Chinese-script text is settled with a fixed rule name and score 100, as a person (category
    // 1).
    service().categorize(L"张伟", d);
    EXPECT_EQ(d.category, 1);
    EXPECT_EQ(d.rule, L"Chinese transliteration");
    EXPECT_EQ(d.score, 100);

    // Braces avoid the declaration of a function named noRules. With no filter rules configured,
    // every text is called a person by the "no rules" entry with score 100.
    Scoring noRules{Configuration()};
    noRules.categorize(L"Acme Trading Ltd", d);
    EXPECT_EQ(d.category, 1);
    EXPECT_EQ(d.rule, L"no rules");
    EXPECT_EQ(d.score, 100);
}

// A part without a letter or digit (blanks, a dash) is no part: the name
// reads as the one without it, whichever side it stands on.
TEST(CreateName, BlankPartsReadAsEmptyOnes) {
    struct Case {
        const wchar_t* surname;
        const wchar_t* givenName;
        const wchar_t* emptySurname;
        const wchar_t* emptyGivenName;
    };
    // Blanks of several kinds (tab, no-break, ideographic, em space), a lone dash and a period
    // with blanks. Each is paired with the empty part it must read as, on either side.
    const Case cases[] = {
        {L" ", L"JOHN", L"", L"JOHN"},      {L"\t  ", L"John", L"", L"John"}, {L"\u00a0", L"JOHN", L"", L"JOHN"},
        {L"\u3000", L"JOHN", L"", L"JOHN"}, {L"SMITH", L" ", L"SMITH", L""},  {L"Smith", L"\u2003", L"Smith", L""},
        {L"-", L"JOHN", L"", L"JOHN"},      {L" . ", L"John", L"", L"John"},
    };
    for (const Case& c : cases) {
        // Failures show the pair tested, as UTF-8 so the test output can print it.
        SCOPED_TRACE(std::string(ustring(std::wstring(c.surname) + L"|" + c.givenName)));
        const Name blank = service().createName(c.surname, c.givenName, -1, -1);
        const Name empty = service().createName(c.emptySurname, c.emptyGivenName, -1, -1);
        EXPECT_EQ(std::string(ustring(blank.surname)), std::string(ustring(empty.surname)));
        EXPECT_EQ(std::string(ustring(blank.givenName)), std::string(ustring(empty.givenName)));
        EXPECT_EQ(std::string(ustring(blank.fullName)), std::string(ustring(empty.fullName)));
        EXPECT_EQ(std::string(ustring(blank.originalSurname)), std::string(ustring(empty.originalSurname)));
        EXPECT_EQ(std::string(ustring(blank.originalGivenName)), std::string(ustring(empty.originalGivenName)));
        // Compared, it is the name without the part.
        const Name other = service().createName(L"", L"JOHNNY", -1, -1);
        // Comparing with a given-name-only JOHNNY shows the blank part plays no role in scoring
        // either: each of the three scores equals that of the name without the part.
        CompareData withBlank, withEmpty;
        service().compare(blank, other, CompParmsOverrides(), false, withBlank);
        service().compare(empty, other, CompParmsOverrides(), false, withEmpty);
        EXPECT_EQ(withBlank.nameScore, withEmpty.nameScore);
        EXPECT_EQ(withBlank.givenNameScore, withEmpty.givenNameScore);
        EXPECT_EQ(withBlank.surnameScore, withEmpty.surnameScore);
    }
}
