// The shipped sample configuration (data/sample/onomix.cfg) end to end
// through the public Scoring class: it builds, transliterates every script
// it has a module for, and scores persons and organisations sensibly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::sampleService;

CompareData compared(const Name& a, const Name& b) {
    CompareData d;
    sampleService().compare(a, b, L"", false, d);
    return d;
}

// The whole-name score at which the service's defaults call two persons (of
// the first one's surname culture) or two organisations a match.
int matchLine(const CompareData& d) {
    const questor::DefaultParmsTable& defaults = sampleService().implementation().parmsDefaults;
    if (d.name1.category & PERSONALSET) {
        const Culture c = d.name1.surnameCulture < 0 ? 0 : d.name1.surnameCulture;
        return static_cast<int>(defaults.record(c, 2).nameThreshold * 100);
    }
    return static_cast<int>(defaults.record(0, 3).nameThreshold * 100);
}

}  // namespace

TEST(SampleConfiguration, BuildsWithItsStrategiesAndCultures) {
    std::vector<std::wstring> names;
    sampleService().strategyNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Screening", L"Strict"}));
    sampleService().datalistNames(names);
    EXPECT_EQ(names, std::vector<std::wstring>{L"sample"});
    EXPECT_EQ(sampleService().getCultureNameText(41), L"Alpine");
    EXPECT_NE(sampleService().getDefinedCultureSet().value() & (int64_t(1) << 41), 0);
    // The defaults file rewrote the service's defaults.
    EXPECT_EQ(sampleService().implementation().parmsDefaults.record(0, 3).nameThreshold, 0.70);
}

TEST(SampleConfiguration, CyrillicPersonAndItsLatinSpelling) {
    const Name cyrillic = sampleService().createName(PERSONALSET, L"Владимир Путин");
    EXPECT_EQ(cyrillic.surname, L"PUTIN");
    EXPECT_EQ(cyrillic.givenName, L"VLADIMIR");
    const CompareData same = compared(cyrillic, sampleService().createName(PERSONALSET, L"Vladimir Putin"));
    EXPECT_GE(same.nameScore, 90);
    EXPECT_GE(same.nameScore, matchLine(same));
    const CompareData other = compared(cyrillic, sampleService().createName(PERSONALSET, L"Борис Ельцин"));
    EXPECT_LT(other.nameScore, matchLine(other));
    EXPECT_LT(other.nameScore, 50);
}

TEST(SampleConfiguration, ChineseScriptSplitsIntoSurnameAndGivenName) {
    for (const Name& n : {sampleService().createName(L"张伟"), sampleService().createName(L"张", L"伟", -1, -1)}) {
        EXPECT_EQ(n.surname, L"ZHANG");
        EXPECT_EQ(n.givenName, L"WEI");
        EXPECT_EQ(n.scriptType, CHINESESCRIPT);
    }
    const CompareData d =
        compared(sampleService().createName(L"张伟"), sampleService().createName(PERSONALSET, L"Wei Zhang"));
    EXPECT_GE(d.nameScore, matchLine(d));
}

TEST(SampleConfiguration, ScriptWithoutModuleIsRefused) {
    try {
        sampleService().createName(L"ᠪᠠᠲᠤ ᠮᠥᠩᠬᠡ");  // Mongolian script: no module
        FAIL();
    } catch (const PxException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("QLMW004E: ", 0), 0u) << e.what();
    }
}

// A name in its own script against its usual English-language spelling,
// both created from raw text as a person: one pair for every script module
// the sample adds to the first ones.
TEST(SampleConfiguration, NativeFormsMeetTheirUsualSpellings) {
    const struct {
        const wchar_t* native;
        const wchar_t* latin;
    } pairs[] = {
        {L"Գրիգորյան", L"Grigoryan"},
        {L"Արամ Խաչատրյան", L"Aram Khachatryan"},
        {L"ბერიძე", L"Beridze"},
        {L"გიორგი მჭედლიშვილი", L"Giorgi Mchedlishvili"},
        {L"রহমান", L"Rahman"},
        {L"সত্যজিৎ রায়", L"Satyajit Ray"},
        {L"ਅਮਰਿੰਦਰ ਸਿੰਘ", L"Amarinder Singh"},
        {L"નરેન્દ્ર મોદી", L"Narendra Modi"},
        {L"ବିଜୁ ପଟ୍ଟନାୟକ", L"Biju Patnaik"},
        {L"ମହାପାତ୍ର", L"Mahapatra"},
        {L"முருகன்", L"Murugan"},
        {L"వెంకటేశ్", L"Venkatesh"},
        {L"ಸಿದ್ದರಾಮಯ್ಯ", L"Siddaramaiah"},
        {L"മോഹൻലാൽ", L"Mohanlal"},
        {L"ዐቢይ አሕመድ", L"Abiy Ahmed"},
        {L"މުޙައްމަދު ނަޝީދު", L"Mohamed Nasheed"},
        {L"အောင်ဆန်းစုကြည်", L"Aung San Suu Kyi"},
        {L"សុខ", L"Sok"},
        {L"ហ៊ុន សែន", L"Hun Sen"},
        {L"ສຸພານຸວົງ", L"Souphanouvong"},
        {L"මහින්ද රාජපක්ෂ", L"Mahinda Rajapaksa"},
        {L"བསྟན་འཛིན་རྒྱ་མཚོ", L"Tenzin Gyatso"},
        {L"Юлія Тимошенко", L"Yulia Tymoshenko"},
        {L"Нұрислам Абдуллаев", L"Nurislam Abdullaev"},
        {L"曺 예준", L"Cho Ye-jun"},
        {L"林志偉", L"Lin Chih-wei"},
    };
    for (const auto& p : pairs) {
        const CompareData d = compared(sampleService().createName(PERSONALSET, p.native),
                                       sampleService().createName(PERSONALSET, p.latin));
        EXPECT_GE(d.nameScore, 80) << ustring(std::wstring(p.native)) << " | " << ustring(std::wstring(p.latin)) << ": "
                                   << ustring(d.name1.fullName);
    }
}

// A foreign name written in Han characters parts its pieces with a middle
// dot: the text is read as words in their own order, not refused and not
// split at a Chinese surname.
TEST(SampleConfiguration, DottedHanNameIsReadAsWords) {
    const Name n = sampleService().createName(PERSONALSET, L"约翰·史密斯");
    EXPECT_EQ(n.scriptType, 0);
    EXPECT_EQ(n.givenName, L"YOHAN");
    EXPECT_EQ(n.surname, L"SMIS");
}

TEST(SampleConfiguration, LegalFormDoesNotMakeAnotherOrganisation) {
    const CompareData d = compared(sampleService().createName(ORGANIZATIONSET, L"ACME TRADING GMBH"),
                                   sampleService().createName(ORGANIZATIONSET, L"ACME TRADING"));
    EXPECT_GE(d.nameScore, matchLine(d));
    const CompareData other = compared(sampleService().createName(ORGANIZATIONSET, L"ACME TRADING GMBH"),
                                       sampleService().createName(ORGANIZATIONSET, L"GLOBEX TRADING GMBH"));
    EXPECT_LT(other.nameScore, matchLine(other));
}

TEST(SampleConfiguration, IdenticalNamesScore100) {
    for (const wchar_t* text : {L"Dr. John Smith", L"Mr James Wilson Jr.", L"ACME TRADING GMBH", L"Иван Петров",
                                L"张伟", L"Alexis Tsipras"}) {
        const Name n = sampleService().createName(text);
        EXPECT_EQ(compared(n, n).nameScore, 100) << ustring(std::wstring(text));
    }
}

TEST(SampleConfiguration, StrategiesOfTheFile) {
    const Name a = sampleService().createName(L"Dr. John Smith"),
               b = sampleService().createName(L"Smith", L"J", -1, -1);
    CompareData screening, strict;
    sampleService().compare(a, b, L"Screening", false, screening);
    sampleService().compare(a, b, L"Strict", false, strict);
    // An initial weighs less under the strict strategy; titles stay apart.
    EXPECT_LT(strict.givenNameScore, screening.givenNameScore);
    EXPECT_EQ(strict.name1.givenNameTaq, L"DR");
    EXPECT_EQ(screening.name1.givenNameTaq, L"");
}
