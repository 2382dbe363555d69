// The shipped sample reference data (data/sample) loaded into the engine as
// a first user loads it: legal forms, name variants and organisation terms
// give the scores one expects of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "support/names.h"

using namespace onomix::questor;
using nametest::organisation;
using nametest::person;

namespace {

std::string sample(const char* file) { return std::string(ONOMIX_SAMPLE_DIR) + "/" + file; }

// Which reference files an engine gets.
enum Files { Taqs = 1, GivenNames = 2, Surnames = 4, Organisations = 8, Terms = 16, Native = 32, All = 63 };

void load(Questor& engine, int files) {
    if (files & Taqs) engine.loadTaqs(sample("taqs.txt"));
    if (files & GivenNames) engine.loadVariants(sample("given_names.txt"), 1);
    if (files & Surnames) engine.loadVariants(sample("surnames.txt"), 2);
    if (files & Organisations) engine.loadVariants(sample("organisations.txt"), 3);
    if (files & Terms) engine.loadTerms(sample("organisation_terms.txt"), 3);
    if (files & Native) engine.loadNativeVariants(sample("native_variants.txt"), 1);
}

struct Pair {
    Name query;
    Name data;
    const char* why;
};

// Each pair scores at least `least` with the files and higher than
// without them.
void expectRaised(Questor& with, Questor& without, const std::vector<Pair>& pairs, double least) {
    for (const Pair& p : pairs) {
        const ScoreInfo raised = with.nameScore(p.query, p.data, nullptr, nullptr);
        const ScoreInfo base = without.nameScore(p.query, p.data, nullptr, nullptr);
        EXPECT_GE(raised.nmScore, least) << p.why << ": " << p.query.gn << " / " << p.data.gn;
        EXPECT_GT(raised.nmScore, base.nmScore) << p.why << ": " << p.query.gn << " / " << p.data.gn;
    }
}

TEST(SampleData, AllFilesLoadIntoOneEngine) {
    Questor engine;
    ASSERT_NO_THROW(load(engine, All));
    const QuestorImpl& ctx = engine.engine();
    // A legal form holds for culture 0, the culture of organisation names.
    TokenPosition pos = 'E';
    TokenType type = 0;
    EXPECT_TRUE(ctx.taqs().isTaqAnyPos("GMBH", 2, 0, pos, type));
    EXPECT_EQ(10, type);
    EXPECT_EQ('L', pos);
    EXPECT_TRUE(ctx.taqs().isTaqAnyPos("OOO", 2, 0, pos, type));
    EXPECT_EQ('E', pos);
    EXPECT_TRUE(ctx.taqs().isTaqAnyPos("S A R L", 2, 0, pos, type));
    // Legal forms are no person TAQs.
    EXPECT_FALSE(ctx.taqs().isTaqAnyPos("GMBH", 1, 0, pos, type));
}

// Organisation names that differ only in their legal form, or in how it is
// written, are one organisation: with the legal forms a missing form costs
// little (the factor for a TAQ only one name carries) and an abbreviation
// against its long form nothing.
TEST(SampleData, LegalForms) {
    Questor withForms;
    load(withForms, All);
    Questor without;
    load(without, All & ~Taqs);
    const std::vector<Pair> same = {
        {organisation("ACME TRADING GMBH"), organisation("ACME TRADING"), "a form against none"},
        {organisation("ACME TRADING GMBH"), organisation("ACME TRADING GESELLSCHAFT MIT BESCHRANKTER HAFTUNG"),
         "abbreviation and long form"},
        {organisation("ACME LTD"), organisation("ACME LIMITED"), "abbreviation and long form"},
        {organisation("ACME S.A."), organisation("ACME SOCIEDAD ANONIMA"), "S.A. with full stops"},
        {organisation("ACME L.L.C."), organisation("ACME LIMITED LIABILITY COMPANY"), "L.L.C. with full stops"},
        {organisation("ACME CO PVT LTD"), organisation("ACME PRIVATE LIMITED"), "two forms at the end"},
        {organisation("PT MAJU JAYA"), organisation("MAJU JAYA TBK"), "a form before the name"},
        {organisation("OOO ROMASHKA"), organisation("ROMASHKA LLC"), "the Russian form and its English name"},
        {organisation("ACME AB"), organisation("ACME AKTIEBOLAG"), "Swedish"},
        {organisation("ACME KK"), organisation("ACME KABUSHIKI KAISHA"), "Japanese"},
        {organisation("ACME SIA"), organisation("ACME SABIEDRIBA AR IEROBEZOTU ATBILDIBU"), "Latvian"},
        {organisation("UAB VILKSTA"), organisation("VILKSTA UZDAROJI AKCINE BENDROVE"), "Lithuanian, the form first"},
        {organisation("ACME OU"), organisation("ACME OSAUHING"), "Estonian"},
        {organisation("ACME AS"), organisation("ACME AKTSIASELTS"), "Estonian joint stock"},
        {organisation("ACME J.S.C."), organisation("ACME JOINT STOCK COMPANY"), "J.S.C. with full stops"},
        {organisation("ACME P.J.S."), organisation("ACME PRIVATE JOINT STOCK COMPANY"), "P.J.S. with full stops"},
    };
    for (const Pair& p : same) {
        ScoreInfo with;
        EXPECT_TRUE(withForms.nameMatch(p.query, p.data, nullptr, nullptr, &with)) << p.why;
        const ScoreInfo base = without.nameScore(p.query, p.data, nullptr, nullptr);
        EXPECT_GE(with.nmScore, 0.95) << p.why << ": " << p.query.gn << " / " << p.data.gn;
        EXPECT_GT(with.nmScore, base.nmScore) << p.why << ": " << p.query.gn << " / " << p.data.gn;
    }
    // Written the same way, the forms are equal.
    EXPECT_DOUBLE_EQ(
        1.0, withForms.nameScore(organisation("ACME LTD"), organisation("ACME LIMITED"), nullptr, nullptr).nmScore);
    // Two different forms of one name: still the name, a little lower.
    const double differentForms =
        withForms.nameScore(organisation("ACME TRADING GMBH"), organisation("ACME TRADING AG"), nullptr, nullptr)
            .nmScore;
    EXPECT_GT(differentForms, 0.9);
    EXPECT_LT(
        differentForms,
        withForms.nameScore(organisation("ACME TRADING GMBH"), organisation("ACME TRADING"), nullptr, nullptr).nmScore);
    // A shared legal form does not make two names one, however many words
    // it is written in.
    const std::vector<Pair> different = {
        {organisation("ACME TRADING GMBH"), organisation("BLUE RIVER GMBH"), "a short form"},
        {organisation("SABIEDRIBA AR IEROBEZOTU ATBILDIBU KORVENTA"),
         organisation("SABIEDRIBA AR IEROBEZOTU ATBILDIBU MELDRIS"), "a long form"},
        {organisation("TALVIK P.J.S.C."), organisation("ORSENNA P.J.S.C."), "a form with full stops"},
    };
    for (const Pair& p : different) {
        ScoreInfo with;
        EXPECT_FALSE(withForms.nameMatch(p.query, p.data, nullptr, nullptr, &with)) << p.why;
        EXPECT_LT(with.nmScore, 0.7) << p.why << ": " << p.query.gn << " / " << p.data.gn;
    }
}

// Organisation words in other languages and abbreviated.
TEST(SampleData, OrganisationWords) {
    Questor withWords;
    load(withWords, All);
    Questor without;
    load(without, All & ~Organisations);
    const std::vector<Pair> same = {
        {organisation("NORTHWIND GRUPO"), organisation("NORTHWIND GROUP"), "Spanish"},
        {organisation("ACME MANAGEMENT"), organisation("ACME MGMT"), "abbreviation"},
        {organisation("ACME BROTHERS"), organisation("ACME HERMANOS"), "Spanish"},
        {organisation("FIRST NATIONAL BANK"), organisation("1ST NATIONAL BANK"), "number"},
    };
    expectRaised(withWords, without, same, 0.9);
}

// A word that names a kind of body only in a sense other than its first
// (CONCERN, TRUST, COMMAND, STATE) says what kind of body a firm is, as
// GROUP or AGENCY do: one name adding it, or holding another kind where
// the other name holds it, is the same firm. Two firms that share only
// such a word stay apart, and so do names apart in a colour or a number,
// which WordNet also files under bodies (the Blue and the Grey armies, a
// team of eleven).
TEST(SampleData, WordsOfAKindOfBody) {
    Questor withTerms;
    load(withTerms, All);
    Questor without;
    load(without, All & ~Terms);
    double weight = 0.0;
    for (const char* word : {"CONCERN", "TRUST", "COMMAND", "STATE", "STATES", "FUND"}) {
        EXPECT_TRUE(withTerms.engine().terms().weight(std::string(word), 3, 0, weight)) << word;
        EXPECT_DOUBLE_EQ(0.3, weight) << word;
    }
    for (const char* word : {"BLUE", "GREY", "ELEVEN", "FOOT", "SHIPPER"})
        EXPECT_FALSE(withTerms.engine().terms().weight(std::string(word), 3, 0, weight)) << word;

    const std::vector<Pair> same = {
        {organisation("TARVEN AIR DEFENSE COMMAND"), organisation("TARVEN AIR DEFENSE FORCE"), "command, force"},
        {organisation("KORVALIA NAVAL AIR COMMAND"), organisation("KORVALIA NAVAL AIR FORCE"),
         "command, force"},
        {organisation("MIRVALD GLASS WORKS"), organisation("MIRVALD STATE GLASS WORKS"), "state added"},
        {organisation("ORSAVIK CHARITABLE TRUST"), organisation("ORSAVIK CHARITABLE FOUNDATION"), "trust"},
        {organisation("MIRVALD ENGINEERING CONCERN"), organisation("MIRVALD ENGINEERING"), "concern added"},
    };
    expectRaised(withTerms, without, same, 0.85);
    const std::vector<Pair> different = {
        {organisation("MIRVALD CONCERN"), organisation("TORGEST CONCERN"), "only the kind shared"},
        {organisation("ORSAVIK TRUST"), organisation("BELMARO TRUST"), "only the kind shared"},
        {organisation("KORVALIA NAVAL COMMAND"), organisation("DUNMERA NAVAL COMMAND"), "only the kinds shared"},
        {organisation("KELSARO STATE GLASS WORKS"), organisation("TORGEST STATE GLASS WORKS"),
         "only the kinds shared"},
        {organisation("BLUE KORVINA SHIPPING"), organisation("GREY KORVINA SHIPPING"), "two colours"},
        {organisation("BLUE KORVINA TRADING"), organisation("RED KORVINA TRADING"), "two colours"},
        {organisation("KORVINA ELEVEN"), organisation("KORVINA TWELVE"), "two numbers"},
    };
    for (const Pair& p : different) {
        const ScoreInfo with = withTerms.nameScore(p.query, p.data, nullptr, nullptr);
        EXPECT_LT(with.nmScore, 0.7) << p.why << ": " << p.query.gn << " / " << p.data.gn;
    }
}

// Short forms, spellings and romanizations of given names and surnames,
// among them the spellings the sample transliteration modules write
// (DMITRIY, YULIYA, SOLOVYEV) against those of passports.
TEST(SampleData, NameVariants) {
    Questor withVariants;
    load(withVariants, All);
    Questor without;
    load(without, All & ~GivenNames & ~Surnames);
    const std::vector<Pair> same = {
        {person("BILL", "HARRIS"), person("WILLIAM", "HARRIS"), "English short form"},
        {person("PEGGY", "HARRIS"), person("MARGARET", "HARRIS"), "English nickname"},
        {person("SASHA", "IVANOV"), person("ALEKSANDR", "IVANOV"), "Russian short form, culture unknown"},
        {person("SASHA", "IVANOV", 6), person("ALEKSANDR", "IVANOV", 6), "Russian short form"},
        {person("DMITRIY", "SOLOVYEV"), person("DMITRY", "SOLOVIEV"), "BGN and other spellings"},
        {person("YULIYA", "PETROVA", 6), person("IULIIA", "PETROVA", 6), "BGN and passport spelling"},
        {person("PEPE", "GARCIA", 4), person("JOSE", "GARCIA", 4), "Spanish short form"},
        {person("MOHAMMED", "HUSSEIN", 2), person("MUHAMMAD", "HUSSAIN", 2), "Arabic romanizations"},
        {person("FATEMEH", "HOSSEINI", 12), person("FATIMA", "HUSSEINI", 12), "Farsi romanizations"},
        {person("WEI", "ZHANG", 3), person("WEI", "CHEUNG", 3), "pinyin and Cantonese"},
        {person("HANAKO", "SATO", 15), person("HANAKO", "SATOH", 15), "Japanese long vowel"},
        {person("PRIYA", "CHATTERJEE", 14), person("PRIYA", "CHATTOPADHYAY", 14), "Bengali surname forms"},
        {person("SOMCHAI", "JAIDEE", 9), person("SOMCHAY", "JAIDI", 9), "Thai spellings"},
    };
    for (const Pair& p : same) {
        ScoreInfo with;
        const bool match = withVariants.nameMatch(p.query, p.data, nullptr, nullptr, &with);
        const ScoreInfo base = without.nameScore(p.query, p.data, nullptr, nullptr);
        const std::string what =
            std::string(p.why) + ": " + p.query.gn + " " + p.query.sn + " / " + p.data.gn + " " + p.data.sn;
        EXPECT_TRUE(match) << what;
        EXPECT_GE(with.nmScore, 0.85) << what;
        EXPECT_GT(with.nmScore, base.nmScore) << what;
    }
}

// Groups relate the names they mean to relate, and no more: a nickname
// shared by two names (HARRY for HAROLD and HENRY) does not make the names
// one, and a culture's groups stay within that culture (and culture 0).
TEST(SampleData, VariantGroupsAreNarrow) {
    Questor engine;
    load(engine, All);
    const Variants& v = engine.engine().variants();
    EXPECT_DOUBLE_EQ(0.9, v.score("HAROLD", "HARRY", 1, 0));
    EXPECT_DOUBLE_EQ(0.9, v.score("HENRY", "HARRY", 1, 0));
    EXPECT_DOUBLE_EQ(0.0, v.score("HAROLD", "HENRY", 1, 0));
    EXPECT_DOUBLE_EQ(0.0, v.score("ALBERTO", "ROBERTO", 1, 4));
    // Russian short forms hold for Russian names and names of no known
    // culture, not for names of another culture.
    EXPECT_DOUBLE_EQ(0.9, v.score("SASHA", "ALEKSANDR", 1, 6));
    EXPECT_DOUBLE_EQ(0.9, v.score("SASHA", "ALEKSANDR", 1, 0));
    EXPECT_DOUBLE_EQ(0.0, v.score("SASHA", "ALEKSANDR", 1, 4));
    // The same name in another language holds everywhere, a little lower.
    EXPECT_DOUBLE_EQ(0.8, v.score("PETER", "PEDRO", 1, 4));
    // Given-name groups are no surname groups.
    EXPECT_DOUBLE_EQ(0.0, v.score("BILL", "WILLIAM", 2, 0));
    // Arabic groups hold for the Farsi, Pakistani and Afghani cultures too.
    EXPECT_DOUBLE_EQ(0.95, v.score("AHMED", "AHMAD", 1, 13));
}

}  // namespace
