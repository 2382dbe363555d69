// Kinds of person pairs through the public Scoring class over the sample
// configuration, each with the same person and different persons: a word
// written joined by one name and apart by the other, a family word one name
// reads among its given names, two Spanish surnames, different persons
// written in two scripts, and a surname that is a trade's word before the
// comma (the name filter). All names are our own.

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
    expectScores({
        // One surname left out is the same person.
        {L"Lucia Barrantes Olmedo", L"Lucia Barrantes", 90, 100},
        {L"BARRANTES OLMEDO, Lucia", L"BARRANTES, Lucia", 90, 100},
        {L"Jorge Ibarrola Mendizabal", L"Jorge Ibarrola", 90, 100},
        // A spelling of either surname is the same person.
        {L"Lucia Barrantes Olmedo", L"Lucia Barrantes Olmeda", 85, 100},
        {L"Jorge Ibarrola Mendizabal", L"Jorge Ybarrola Mendizabal", 85, 100},
        // Siblings share both surnames, a parent and a child one: a second
        // surname that differs counts (it did not, scoring 100). Known
        // limit: the culture's anchored average keeps it at 77 with the
        // same given name, not under 70 (the shared sanctions set holds many
        // true aliases that differ so).
        {L"Lucia Barrantes Olmedo", L"Lucia Barrantes Quiroga", 0, 80},
        {L"BARRANTES OLMEDO, Lucia", L"BARRANTES QUIROGA, Lucia", 0, 80},
        {L"Jorge Ibarrola Mendizabal", L"Jorge Ibarrola Echeverri", 0, 80},
        // Both surnames other: another person.
        {L"Lucia Barrantes Olmedo", L"Lucia Quiroga Echeverri", 0, 69},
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
