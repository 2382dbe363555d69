// Kinds of person pairs through the public Scoring class over the sample
// configuration, each with the same person and different persons: a word
// written joined by one name and apart by the other, a family word one name
// reads among its given names, two Spanish surnames, different persons
// written in two scripts, and a surname that is a trade's word before the
// comma (the name filter). All names are our own.

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::compared;
using svcfix::narrow;
using svcfix::sampleService;

struct Pair {
    const wchar_t *a, *b;
    int least, most;  // the whole-name score lies in [least, most]
};

void expectScores(const std::vector<Pair>& pairs) {
    for (const Pair& p : pairs) {
        SCOPED_TRACE(narrow(p.a) + " / " + narrow(p.b));
        // Either name may be the query.
        for (const CompareData& d : {compared(p.a, p.b), compared(p.b, p.a)}) {
            EXPECT_GE(d.nameScore, p.least);
            EXPECT_LE(d.nameScore, p.most);
        }
    }
}

// A Spanish name by its given name and its surnames, and another; the
// whole-name score lies in [least, most] written either way.
struct SpanishPair {
    const wchar_t *given, *surnames, *otherGiven, *otherSurnames;
    int least, most;
};

// Given name first, or the surnames in capitals before a comma.
std::wstring written(const wchar_t* given, const std::wstring& surnames, bool commaFirst) {
    if (!commaFirst) return std::wstring(given) + L" " + surnames;
    std::wstring upper(surnames);
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    return upper + L", " + given;
}

std::wstring firstWord(const std::wstring& text) { return text.substr(0, text.find(L' ')); }

void expectInBothOrders(const std::vector<SpanishPair>& pairs) {
    for (const SpanishPair& p : pairs) {
        for (bool commaFirst : {false, true}) {
            const std::wstring a = written(p.given, p.surnames, commaFirst);
            const std::wstring b = written(p.otherGiven, p.otherSurnames, commaFirst);
            SCOPED_TRACE(narrow(a) + " / " + narrow(b));
            for (const CompareData& d : {compared(a, b), compared(b, a)}) {
                EXPECT_GE(d.nameScore, p.least);
                EXPECT_LE(d.nameScore, p.most);
            }
        }
    }
}

}  // namespace

TEST(PersonKinds, AWordWrittenJoinedAndApartIsOneWord) {
    expectScores({
        // Joined in the surname on one side and in the given name on the
        // other: each name has a word more in another field, and neither
        // is a word of its own.
        {L"KORAMI ZADEH, Mohsenali", L"KORAMIZADEH, Mohsen Ali", 90, 100},
        {L"VELANI POUR, Farhadreza", L"VELANIPOUR, Farhad Reza", 90, 100},
        {L"Abdulsamir Tavakoli Nasab", L"Abdul Samir Tavakolinasab", 90, 100},
        // Joined in one field only.
        {L"Abdul Samir Dorvani", L"Abdulsamir Dorvani", 90, 100},
        // Another family is another person, the given names joined or not.
        {L"KORAMI ZADEH, Mohsenali", L"SADEGHI POUR, Mohsen Ali", 0, 69},
    });
}

TEST(PersonKinds, AFamilyWordReadAmongTheGivenNamesStillMeetsItsPartner) {
    expectScores({
        // KHAN stands among the given names of one and as the surname of the
        // other, every other word where it stands: the reading that pairs
        // the words wherever they stand counts half its factor.
        {L"DARVISHI, Mulla Abdul Basir Khan", L"KHAN, Mulla Abdul Basir", 85, 100},
        {L"NOORZAD, Haji Gul Rahim Khan", L"KHAN, Haji Gul Rahim", 85, 100},
        {L"Mirvan Talib Osmar Khan Zubek", L"Mirvan Talib Osmar Khan", 85, 100},
        {L"ZUBEK, Mirvan Talib Osmar Khan", L"KHAN, Mirvan Talib Osmar", 85, 100},
        // Another last given name is another person.
        {L"DARVISHI, Mulla Abdul Basir Khan", L"KHAN, Mulla Abdul Hamid", 0, 69},
        {L"NOORZAD, Haji Gul Rahim Khan", L"KHAN, Haji Gul Nabi", 0, 69},
        {L"ZUBEK, Mirvan Talib Osmar Khan", L"KHAN, Mirvan Talib Idris", 0, 69},
        // Another family word that moved is another person.
        {L"ZUBEK, Mirvan Talib Osmar Khan", L"BEG, Mirvan Talib Osmar", 0, 69},
    });
    // The readings keep apart what they mended: another middle word scores
    // under the same names with it left out.
    const struct {
        const wchar_t *a, *other, *without;
    } middles[] = {
        {L"Tariq Faruq Hamidi", L"Tariq Samir Hamidi", L"Tariq Hamidi"},
        {L"HAMIDI, Tariq Faruq", L"HAMIDI FARUQ, Tariq Samir", L"HAMIDI, Tariq"},
    };
    for (const auto& m : middles) {
        SCOPED_TRACE(narrow(m.a) + " / " + narrow(m.other));
        EXPECT_LT(compared(m.a, m.other).nameScore, 80);
        EXPECT_LT(compared(m.a, m.other).nameScore, compared(m.a, m.without).nameScore);
    }
}

TEST(PersonKinds, TwoSpanishSurnamesThatDifferAreNotOne) {
    expectInBothOrders({
        // One surname left out is the same person.
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Barrantes", 90, 100},
        {L"Jorge", L"Ibarrola Mendizabal", L"Jorge", L"Ibarrola", 90, 100},
        {L"Mercedes", L"Solorzano Bermudez", L"Mercedes", L"Solorzano", 90, 100},
        {L"Ignacio", L"Villaseca Carvajal", L"Ignacio", L"Villaseca", 90, 100},
        // A spelling of either surname is the same person.
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Barrantes Olmeda", 85, 100},
        {L"Jorge", L"Ibarrola Mendizabal", L"Jorge", L"Ybarrola Mendizabal", 85, 100},
        {L"Mercedes", L"Solorzano Bermudez", L"Mercedes", L"Solorsano Bermudes", 85, 100},
        {L"Ignacio", L"Villaseca Carvajal", L"Ignacio", L"Villaseca Carbajal", 85, 100},
        {L"Ignacio", L"Villaseca Carvajal", L"Ignacio", L"Billaseca Carvajal", 85, 100},
        // The surnames joined by Y or a hyphen, or a married name after DE.
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Barrantes y Olmedo", 85, 100},
        {L"Jorge", L"Ibarrola Mendizabal", L"Jorge", L"Ibarrola-Mendizabal", 85, 100},
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Barrantes Olmedo de Quiroga", 85, 100},
        // Both surnames other, or the first: another family.
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Quiroga Echeverri", 0, 69},
        {L"Mercedes", L"Solorzano Bermudez", L"Mercedes", L"Arredondo Villaseca", 0, 69},
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Quiroga Olmedo", 0, 69},
        // Siblings share both surnames, a parent and a child one: the given
        // name tells them apart.
        {L"Lucia", L"Barrantes Olmedo", L"Marta", L"Barrantes Olmedo", 0, 69},
        {L"Lucia", L"Barrantes Olmedo", L"Marta", L"Barrantes Quiroga", 0, 69},
    });
    // Known limit: the same given name and first surname with another second
    // surname stays over 69 (77 to 79), though it counts (it scored 100 when
    // the surname took its best pair alone). The shared sanctions set holds
    // true aliases of just this shape, which no reading of the two names can
    // tell from a parent and a child: each measure tried that takes these
    // rows under 70 (the field's lowest pair, or the second surname at full
    // weight with a missing word's factor on each side) lowered persons F1
    // at 70 over the whole set from .885 to .881-.883.
    const std::vector<SpanishPair> secondOther{
        {L"Lucia", L"Barrantes Olmedo", L"Lucia", L"Barrantes Quiroga", 0, 80},
        {L"Jorge", L"Ibarrola Mendizabal", L"Jorge", L"Ibarrola Echeverri", 0, 80},
        {L"Mercedes", L"Solorzano Bermudez", L"Mercedes", L"Solorzano Arredondo", 0, 80},
        {L"Ignacio", L"Villaseca Carvajal", L"Ignacio", L"Villaseca Arredondo", 0, 80},
    };
    expectInBothOrders(secondOther);
    // Well under the same name with its second surname left out.
    for (const SpanishPair& p : secondOther) {
        for (bool commaFirst : {false, true}) {
            const std::wstring full = written(p.given, p.surnames, commaFirst);
            const std::wstring other = written(p.otherGiven, p.otherSurnames, commaFirst);
            const std::wstring left = written(p.given, firstWord(p.surnames), commaFirst);
            SCOPED_TRACE(narrow(full) + " / " + narrow(other));
            EXPECT_LT(compared(full, other).nameScore + 10, compared(full, left).nameScore);
        }
    }
    // Known limit: surnames the name data do not hold, written given name
    // first, read as a European name; the first surname stays a middle given
    // name, and the name with it left out meets only its given names there
    // (83; 97 written SURNAME, GIVEN).
    expectScores({
        {L"Aurelio Zubizarreta Landaburu", L"Aurelio Zubizarreta", 0, 85},
    });
}

TEST(PersonKinds, DifferentPersonsInTwoScriptsStayApart) {
    expectScores({
        // The same person, written in its own script and in Latin letters.
        {L"محمد علي كرزوني", L"MUHAMMAD ALI KARZONI", 85, 100},
        {L"Мухаммад Али Карзони", L"MUHAMMAD ALI KARZONI", 85, 100},
        {L"روسلان قادر حسين الطورسي", L"RUSLAN QADIR HUSAYN AL-TURSI", 85, 100},
        {L"Хасан Тавасоли", L"HASAN TAVASOLI", 85, 100},
        {L"Ахмед Расули", L"AHMAD RASULI", 85, 100},
        // Common given names shared, another surname.
        {L"محمد علي كرزوني", L"MUHAMMAD ALI TURBANI", 0, 69},
        {L"Мухаммад Али Карзони", L"MUHAMMAD ALI TURBANI", 0, 69},
        // One surname, another own given name and no other word shared.
        {L"Мухаммад Варданов", L"VARDANOV, Zahir Ozal", 0, 69},
        // Chains of as many given names whose words meet only out of place:
        // the texts written together share runs of letters (56 when they
        // counted).
        {L"روسلان قادر حسين الطورسي", L"ZAMIR KADIM HASSAN AL-TAVARSI", 0, 55},
    });
    // Known limits: each kept under what it scores now, with the reason it
    // stays over 69.
    expectScores({
        // A one-word surname found among the five words the long name reads
        // as its surname (its own given names with it), with the common
        // given name it shares: every word left out costs only the
        // missing-word factor (81 and 84).
        {L"محمد وردانی", L"ZAHIR UR RAHMAN VARDANI ALI MUHAMMAD", 0, 86},
        // The short name is a word of the long one's chain of forebears
        // and its surname: the out-of-place and missing-word factors are
        // the culture's own (82).
        {L"Хасан Тавасоли", L"ZAMIR UR RAHMAN ALI HASSAN TAVASOLI", 0, 84},
        // Surnames alike by their letters, two given names shared: the same
        // pair in Latin letters scores 81 as well.
        {L"محمد علي كرزوني", L"MUHAMMAD ALI QARDANI", 0, 83},
        {L"Ахмед Расули", L"AHMED RASHIDI", 0, 74},
        // Namesakes whose own given names share their first part: in Latin
        // letters 79.
        {L"Абдулла Тавасоли", L"ABDUL RAHMAN TAVASOLI", 0, 79},
    });
}

TEST(PersonKinds, ASurnameBeforeTheCommaIsAPersonsWhateverItsWord) {
    Scoring& s = sampleService();
    struct Case {
        const wchar_t* text;
        int category;
    };
    const std::vector<Case> cases{
        // A trade's word (a metal, a timber, a cloth) as the surname.
        {L"Copper, Greta", PERSONALSET},
        {L"Lumber, Zorvan", PERSONALSET},
        {L"Granite, Zorvan B.", PERSONALSET},
        {L"Linen, Zorvan Greta", PERSONALSET},
        // A legal form, a second trade's word or an organisation word with
        // it is a business.
        {L"Granite Works, Inc.", ORGANIZATIONSET},
        {L"Lumber, Granite Works", ORGANIZATIONSET},
        {L"Lumber Linen, Zorvan", ORGANIZATIONSET},
        {L"Copper Linen Traders", ORGANIZATIONSET},
        {L"Zorvan Lumber", ORGANIZATIONSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.text));
        EXPECT_EQ(s.createName(c.text).category, c.category);
    }
}
