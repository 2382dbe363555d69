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

// Relatives across scripts: a name in its own script against the same
// person's Latin name and against a relative's who shares the family name
// in full and one given name, at another place or beside another given
// name (a father's name in the son's chain). The surname alone lifted such
// pairs to 70-77. Written in Latin letters on both sides the pair is not
// held (the last column), so the hold is the only difference.
TEST(PersonsAcrossScripts, RelativesSharingTheFamilyNameStayUnderAMatch) {
    Scoring& s = sampleService();
    struct Case {
        const wchar_t *script, *same, *relative;
        // Why the relative still reaches 70; null where it does not.
        const char* limit;
    };
    const std::vector<Case> cases{
        {L"علي حسن الحداد", L"ALI HASSAN AL-HADDAD", L"HASSAN MAHMOUD AL-HADDAD", nullptr},
        {L"خالد عبد الله النجار", L"KHALID ABDULLAH AL-NAJJAR", L"ABDULLAH YUSUF AL-NAJJAR", nullptr},
        {L"يوسف إبراهيم الشامي", L"YUSUF IBRAHIM AL-SHAMI", L"IBRAHIM KHALIL AL-SHAMI", nullptr},
        {L"محمد رضا احمدی", L"MOHAMMAD REZA AHMADI", L"ALI REZA AHMADI", nullptr},
        // Known limits: the given names meet their field's threshold.
        {L"أحمد محمد التميمي", L"AHMED MUHAMMAD AL-TAMIMI", L"MUHAMMAD SAEED AL-TAMIMI",
         "MUHAMMAD, moved to the first place, meets its partner: the given names score 64"},
        {L"سعيد أحمد القحطاني", L"SAEED AHMED AL-QAHTANI", L"AHMED ALI AL-QAHTANI",
         "AHMED, moved to the first place, meets its partner: the given names score 52"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.script) + " / " + narrow(c.same) + " / " + narrow(c.relative) +
                     (c.limit ? std::string(" (known limit: ") + c.limit + ")" : std::string()));
        const int same = compared(s, c.script, c.same);
        const int relative = compared(s, c.script, c.relative);
        EXPECT_GE(same, 85);
        EXPECT_LT(relative, same);
        if (!c.limit) {
            EXPECT_LT(relative, 70);
            // The hold belongs to pairs across scripts: the same person's
            // Latin name against the relative keeps its own score.
            EXPECT_GT(compared(s, c.same, c.relative), relative);
        }
        // Explained, the pair scores as it does plain.
        CompareData explained;
        s.compare(s.createName(PERSONALSET, c.script), s.createName(PERSONALSET, c.relative), L"", true, explained);
        EXPECT_EQ(explained.nameScore, relative);
    }
}

// A person of another script whose given name is missing, or written as an
// initial, on the Latin side is still the same person: a given name that is
// not there fails no threshold.
TEST(PersonsAcrossScripts, AGivenNameLeftOutOrInitialledIsNoRelative) {
    Scoring& s = sampleService();
    struct Case {
        const wchar_t *script, *latin;
        int atLeast;
    };
    const std::vector<Case> cases{
        {L"محمد الحداد", L"AL-HADDAD", 80},
        {L"Сергей Петров", L"PETROV", 80},
        {L"Сергей Петров", L"S. PETROV", 90},
        {L"عزيز الرحمن النجار", L"AZIZURRAHMAN AL-NAJJAR", 90},
        {L"عبد الرحمن يوسف الحداد", L"ABDURRAHMAN YUSUF AL-HADDAD", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.script) + " / " + narrow(c.latin));
        EXPECT_GE(compared(s, c.script, c.latin), c.atLeast);
    }
}
