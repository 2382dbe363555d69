// Persons written in another script against Latin names, through the public
// Scoring class over the sample configuration: each name in its own script
// against the same person's Latin name and against another person's who
// shares its given names (or its surname) and differs in the rest. Names of
// our own, built from common given names and family names.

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

int compared(Scoring& s, const wchar_t* script, const wchar_t* latin) {
    CompareData d;
    s.compare(s.createName(PERSONALSET, script), s.createName(PERSONALSET, latin), L"", false, d);
    return d.nameScore;
}

}  // namespace

TEST(PersonsAcrossScripts, OtherPersonsSharingGivenNamesStayUnderTheSamePerson) {
    Scoring& s = sampleService();
    struct Case {
        const wchar_t *script, *same, *other;
        // Why the other person still reaches 70 today; null where it does
        // not.
        const char* limit;
    };
    const std::vector<Case> cases{
        {L"أحمد محمد علي", L"AHMED MUHAMMAD ALI", L"AHMED MUHAMMAD HADDAD", nullptr},
        {L"يوسف إبراهيم الحداد", L"YUSUF IBRAHIM AL-HADDAD", L"YUSUF IBRAHIM MANSOUR", nullptr},
        {L"سعيد محمد علي النجار", L"SAEED MOHAMMED ALI AL-NAJJAR", L"SAID MUHAMMAD ALI HADDAD", nullptr},
        {L"محمد محمود الشامي", L"MOHAMMED MAHMOUD AL-SHAMI", L"MUHAMMAD MAHMOUD NASSER", nullptr},
        {L"علي عبد الله صالح", L"ALI ABDULLAH SALEH", L"ALI ABDULLAH AL-HADDAD", nullptr},
        // The same family name, other given names.
        {L"محمد علي الزهراني", L"AL-ZAHRANI, Mohammed Ali", L"AL-ZAHRANI, Ahmed Saeed", nullptr},
        {L"محمد رضا احمدی", L"MOHAMMAD REZA AHMADI", L"MOHAMMAD REZA KARIMI", nullptr},
        {L"Сергей Иванович Петров", L"SERGEY IVANOVICH PETROV", L"SERGEY IVANOVICH SMIRNOV", nullptr},
        {L"Владимир Николаевич Попов", L"POPOV, Vladimir Nikolayevich", L"VLADIMIR NIKOLAYEVICH LEBEDEV", nullptr},
        {L"Иван Петров", L"IVAN PETROV", L"IVAN SOKOLOV", nullptr},
        // The sound rules leave LI without a sound.
        {L"李明", L"LI MING", L"WANG MING", nullptr},
        {L"陈静", L"CHEN JING", L"LIU JING", nullptr},
        {L"עמית כהן", L"AMIT COHEN", L"AMIT LEVI", nullptr},
        {L"Γιώργος Παπαδόπουλος", L"GIORGOS PAPADOPOULOS", L"GIORGOS NIKOLAIDIS", nullptr},
        // Known limits.
        {L"محمد علي الخطيب", L"AL-KHATIB, Muhammad Ali", L"MUHAMMAD ALI AL-NAJJAR",
         "the sounds write the particle AL as a word both surnames share"},
        {L"علي حسن المصري", L"ALI HASSAN AL-MASRI", L"ALI HASSAN AL-SHAMI",
         "the sounds write the particle AL as a word both surnames share"},
        {L"عبد الله محمد الزهراني", L"AL-ZAHRANI, Abdullah Mohammed", L"ABDULLAH MUHAMMAD AL-QAHTANI",
         "ZAHRANI and QAHTANI share most of their letters, and both surnames the particle"},
        {L"محمد أحمد عبد الله", L"MOHAMMED AHMED ABDULLAH", L"MUHAMMAD AHMED ABDUL KARIM",
         "the sounds of ABDULLAH keep ABDUL alone"},
        {L"王伟", L"WANG WEI", L"ZHANG WEI", "WANG and ZHANG share the letters ANG"},
        // A name of two words against one of three that holds them both:
        // watch lists write many a person's aliases so, without the family
        // name, and no reading can tell those from another person's name.
        {L"محمد عبد الله", L"MUHAMMAD ABDULLAH", L"MUHAMMAD ABDULLAH AL-TAMIMI",
         "a name without the family name of the other"},
        {L"علي محمد", L"ALI MUHAMMAD", L"ALI MUHAMMAD AL-ZAHRANI", "a name without the family name of the other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.script) + " / " + narrow(c.same) + " / " + narrow(c.other) +
                     (c.limit ? std::string(" (known limit: ") + c.limit + ")" : std::string()));
        const int same = compared(s, c.script, c.same);
        const int other = compared(s, c.script, c.other);
        EXPECT_GE(same, 85);
        EXPECT_LT(other, same);
        if (!c.limit) {
            EXPECT_LT(other, 70);
        }
    }
}
