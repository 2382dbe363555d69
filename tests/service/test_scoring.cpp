// The public name values: culture checks, the composed full name, the
// argument orders of the constructors.

#include "service/scoring.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "runtime/pxexcept.h"

using namespace onomix;

namespace {

// Builds a personal name of surname Smith and given name John with the three cultures given. The
// constructor checks the culture codes, so a bad code throws from here.
Name fullForm(Culture nameC, Culture snC, Culture gnC) {
    return Name(PERSONALSET, L"", L"Smith", L"John", L"", L"", L"", L"", NOSCRIPT, nameC, snC, gnC, NOTSPECIFIEDSET,
                NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

// Returns the message of the refusal, or an empty string when the name is accepted. A refusal must
// carry PX_INVALID_PARAMETER. An exception of any type other than PxException is not caught and
// fails the test.
std::string refusal(Culture nameC, Culture snC, Culture gnC) {
    try {
        fullForm(nameC, snC, gnC);
    } catch (const PxException& e) {
        EXPECT_EQ(e.code(), PX_INVALID_PARAMETER);
        return e.what();
    }
    return "";
}

}  // namespace

// A default name has the unknown category, empty texts, culture -1 and unspecified culture sets
// for all three parts.
TEST(Name, DefaultIsUnknownWithoutCultures) {
    Name n;
    EXPECT_EQ(n.category, UNKNOWNSET);
    EXPECT_TRUE(n.fullName.empty() && n.givenName.empty() && n.surname.empty());
    EXPECT_EQ(n.scriptType, NOSCRIPT);
    EXPECT_EQ(n.nameCulture, -1);
    EXPECT_EQ(n.surnameCulture, -1);
    EXPECT_EQ(n.givenNameCulture, -1);
    EXPECT_EQ(n.nameCultureSet.value(), NOTSPECIFIEDSET);
    EXPECT_EQ(n.surnameCultureSet.value(), NOTSPECIFIEDSET);
    EXPECT_EQ(n.givenNameCultureSet.value(), NOTSPECIFIEDSET);
}

TEST(Name, FullConstructorPutsEachArgumentInItsField) {
    // Surname before given name, cultures and sets whole name first: every
    // value distinct so that a swap shows.
    Name n(ORGANIZATIONSET, L"FULL", L"SN", L"GN", L"GTAQ", L"STAQ", L"OSN", L"OGN", CHINESESCRIPT, 1, 2, 3,
           CultureSet(0x10), CultureSet(0x20), CultureSet(0x40));
    EXPECT_EQ(n.category, ORGANIZATIONSET);
    EXPECT_EQ(n.fullName, L"FULL");
    EXPECT_EQ(n.surname, L"SN");
    EXPECT_EQ(n.givenName, L"GN");
    EXPECT_EQ(n.givenNameTaq, L"GTAQ");
    EXPECT_EQ(n.surnameTaq, L"STAQ");
    EXPECT_EQ(n.originalSurname, L"OSN");
    EXPECT_EQ(n.originalGivenName, L"OGN");
    EXPECT_EQ(n.scriptType, CHINESESCRIPT);
    EXPECT_EQ(n.nameCulture, 1);
    EXPECT_EQ(n.surnameCulture, 2);
    EXPECT_EQ(n.givenNameCulture, 3);
    EXPECT_EQ(n.nameCultureSet.value(), 0x10);
    EXPECT_EQ(n.surnameCultureSet.value(), 0x20);
    EXPECT_EQ(n.givenNameCultureSet.value(), 0x40);
}

// The full name joins the non-empty parts with single blanks in the order given-name title, given
// name, surname, surname affix. For example, {Dr, "", Smith, ""} gives "Dr Smith" with no double
// blank, and all-empty parts give an empty full name.
TEST(Name, EmptyFullNameIsComposedFromTheParts) {
    struct Case {
        const wchar_t *gnTaq, *gn, *sn, *snTaq, *full;
    };
    const Case cases[] = {
        {L"Dr", L"John", L"Smith", L"Jr", L"Dr John Smith Jr"},
        {L"", L"", L"Smith", L"", L"Smith"},
        {L"Dr", L"", L"Smith", L"", L"Dr Smith"},
        {L"", L"John", L"", L"Jr", L"John Jr"},
        {L"", L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        Name n(PERSONALSET, L"", c.sn, c.gn, c.gnTaq, c.snTaq, L"", L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
               NOTSPECIFIEDSET, NOTSPECIFIEDSET);
        EXPECT_EQ(n.fullName, c.full);
    }
    // A full name given by the caller stays, even when the parts disagree.
    Name kept(PERSONALSET, L"Someone Else", L"Smith", L"John", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1,
              NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    EXPECT_EQ(kept.fullName, L"Someone Else");
}

// Accepted and refused codes sit side by side (20 and 21, 40 and 41, 60 and 61), so a shift in the
// accepted codes shows here. For {0, 99, 25}: the name code 0 passes, the surname code 99 is
// refused first, and 25 is never reported.
TEST(Name, CultureCodesAreCheckedInTheOrderWholeNameSurnameGivenName) {
    for (Culture ok : {-1, 0, 20, 41, 60}) EXPECT_EQ(refusal(ok, ok, ok), "") << ok;
    struct Case {
        Culture nameC, snC, gnC;
        const char* text;
    };
    const Case cases[] = {
        {21, 0, 0, "QLMW031E: invalid name culture code: 21"},
        {0, 40, 0, "QLMW031E: invalid surname culture code: 40"},
        {0, 0, 61, "QLMW031E: invalid given name culture code: 61"},
        {-2, 0, 0, "QLMW031E: invalid name culture code: -2"},
        // Several bad codes: the first field in check order decides.
        {0, 99, 25, "QLMW031E: invalid surname culture code: 99"},
        {30, 99, 25, "QLMW031E: invalid name culture code: 30"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.nameC, c.snC, c.gnC), c.text);
}

// The given-name culture 33 is refused, which the QueryName test below also shows. Every field
// must still hold its old value, so set must check all codes before it assigns any field.
TEST(Name, RefusedSetLeavesTheNameUnchanged) {
    Name n = fullForm(1, 2, 3);
    const Name before = n;
    EXPECT_THROW(n.set(ORGANIZATIONSET, L"X", L"Y", L"Z", L"", L"", L"", L"", CHINESESCRIPT, 4, 5, 33, 0x2, 0x4, 0x8),
                 PxException);
    EXPECT_EQ(n.category, before.category);
    EXPECT_EQ(n.fullName, before.fullName);
    EXPECT_EQ(n.surname, before.surname);
    EXPECT_EQ(n.givenName, before.givenName);
    EXPECT_EQ(n.scriptType, before.scriptType);
    EXPECT_EQ(n.nameCulture, 1);
    EXPECT_EQ(n.surnameCulture, 2);
    EXPECT_EQ(n.givenNameCulture, 3);
}

// The arguments are references to n's own fields. The swap comes out right only if set has read
// every argument before it overwrites a field. The empty full name is recomposed from the new
// order, given name Smith then surname John.
TEST(Name, SetFromItsOwnFieldsSwapsCleanly) {
    Name n = fullForm(-1, -1, -1);
    // Given name and surname passed the other way round, read from the name
    // being changed.
    n.set(n.category, L"", n.givenName, n.surname, n.givenNameTaq, n.surnameTaq, n.originalSurname, n.originalGivenName,
          n.scriptType, n.nameCulture, n.surnameCulture, n.givenNameCulture, n.nameCultureSet, n.surnameCultureSet,
          n.givenNameCultureSet);
    EXPECT_EQ(n.surname, L"John");
    EXPECT_EQ(n.givenName, L"Smith");
    EXPECT_EQ(n.fullName, L"Smith John");
}

// This constructor takes no category and no whole-name culture: it always makes a person, and
// leaves nameCulture at -1 with an unspecified set. Its first culture argument is the surname's,
// so 21 is refused there.
TEST(Name, PersonalConstructor) {
    Name n(L"Smith", L"John", L"OS", L"OG", CHINESESCRIPT, 3, 5, CultureSet(0x8), CultureSet(0x20));
    EXPECT_EQ(n.category, PERSONALSET);
    EXPECT_EQ(n.fullName, L"John Smith");
    EXPECT_EQ(n.surname, L"Smith");
    EXPECT_EQ(n.givenName, L"John");
    EXPECT_EQ(n.originalSurname, L"OS");
    EXPECT_EQ(n.originalGivenName, L"OG");
    EXPECT_EQ(n.nameCulture, -1);
    EXPECT_EQ(n.nameCultureSet.value(), NOTSPECIFIEDSET);
    EXPECT_EQ(n.surnameCulture, 3);
    EXPECT_EQ(n.givenNameCulture, 5);
    EXPECT_EQ(n.surnameCultureSet.value(), 0x8);
    EXPECT_EQ(n.givenNameCultureSet.value(), 0x20);
    EXPECT_THROW(Name(L"Smith", L"John", L"", L"", NOSCRIPT, 21, 0, 0, 0), PxException);
}

// Unlike Name's full constructor, QueryName takes its cultures as whole name, given name, surname,
// and its sets in the same order. A swap of the last two would pass every other test.
TEST(QueryName, CulturesComeWholeNameGivenNameSurname) {
    QueryName q(L"Smith", L"John", L"Dr", L"Jr", L"OS", L"OG", NOSCRIPT, 1, 2, 3, CultureSet(0x2), CultureSet(0x4),
                CultureSet(0x8), 87, true);
    EXPECT_EQ(q.category, PERSONALSET);
    EXPECT_EQ(q.fullName, L"Dr John Smith Jr");
    EXPECT_EQ(q.nameCulture, 1);
    EXPECT_EQ(q.givenNameCulture, 2);
    EXPECT_EQ(q.surnameCulture, 3);  // the tenth argument
    EXPECT_EQ(q.nameCultureSet.value(), 0x2);
    EXPECT_EQ(q.givenNameCultureSet.value(), 0x4);
    EXPECT_EQ(q.surnameCultureSet.value(), 0x8);
    EXPECT_EQ(q.parseScore, 87);
    EXPECT_TRUE(q.altParse);

    // A bad given-name culture (eighth argument) is reported as such.
    try {
        // The second culture argument, 33, is the given name's, so the message names the given
        // name.
        QueryName(L"S", L"G", L"", L"", L"", L"", NOSCRIPT, 0, 33, 0, 0, 0, 0, 50, false);
        ADD_FAILURE() << "no refusal";
    } catch (const PxException& e) {
        EXPECT_STREQ(e.what(), "QLMW031E: invalid given name culture code: 33");
    }
}

// These checks fail the build, not the run, if a type gains or loses virtual functions or its
// base.
TEST(PublicValues, ShapesAndDefaults) {
    static_assert(std::has_virtual_destructor<Name>::value, "Name is polymorphic");
    static_assert(std::is_base_of<Name, QueryName>::value, "QueryName is a Name");
    static_assert(!std::is_polymorphic<OriginalName>::value, "OriginalName is plain");
    static_assert(std::is_base_of<OriginalName, SearchMatch>::value && !std::is_polymorphic<SearchMatch>::value,
                  "SearchMatch is a plain OriginalName");

    // A default CompareData holds default names for both sides and an empty log.
    CompareData cd;
    EXPECT_TRUE(cd.log.empty());
    EXPECT_EQ(cd.name1.nameCulture, -1);
    EXPECT_EQ(cd.name2.category, UNKNOWNSET);

    // The engine's format version of the bytes.
    EXPECT_EQ(PreprocessedName::version(), 1);
}
