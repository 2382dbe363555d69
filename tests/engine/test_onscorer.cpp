#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/OnScorer.h"
#include "engine/PackedName.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"
#include "engine/Variants.h"

using namespace onomix::questor;

namespace {

std::vector<std::string> keys(const ScoreLog& log) {
    std::vector<std::string> out;
    for (const ScoreLog::Entry& e : log.entries()) out.push_back(e.key());
    return out;
}

// A pair of organisation names held to its least and its most score.
struct Bound {
    const char* a;
    const char* b;
    double least;
    double most;
};

// Cultures the name culture decision gives.
const Culture Arabic = 2;
const Culture Farsi = 12;
const Culture Pakistani = 13;

class OnScorerTest : public ::testing::Test {
protected:
    OnScorerTest() : on(0, 3), scorer(engine, on, log) {}

    PackedName org(const std::string& text, Culture culture = 0) {
        PackedName packed;
        engine.parser().createOn(text, packed, culture);
        return packed;
    }

    // The pair scores within its bounds either way round.
    void expectWithin(const Bound& c) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        const PackedName q = org(c.a), d = org(c.b);
        for (double s : {scorer.nameScore(q, d, q, d, false).nmScore, scorer.nameScore(d, q, d, q, false).nmScore}) {
            EXPECT_GE(s, c.least);
            EXPECT_LE(s, c.most);
        }
    }

    // An abbreviation never pairs with a person's given names and surname
    // (either way round, under `most`), while the same words as a firm's
    // are what it stands for (85 or more).
    void expectSparesPerson(const char* letters, const char* given, const char* surname, double most) {
        SCOPED_TRACE(std::string(letters) + " | " + given + " " + surname);
        PackedName person, regularized;
        bool hasReg = false;
        engine.parser().createPn(given, surname, person, regularized, hasReg, 0, 0);
        const PackedName abbreviation = org(letters), firm = org(std::string(given) + " " + surname);
        EXPECT_LT(scorer.nameScore(abbreviation, person, abbreviation, person, false).nmScore, most);
        EXPECT_LT(scorer.nameScore(person, abbreviation, person, abbreviation, false).nmScore, most);
        EXPECT_GE(scorer.nameScore(abbreviation, firm, abbreviation, firm, false).nmScore, 0.85);
    }

    QuestorImpl engine;
    CompParms on;
    ScoreLog log;
    OnScorer scorer;
};

}  // namespace

TEST_F(OnScorerTest, NameScoreFillsTheWholeNameOnly) {
    const PackedName q = org("ACME TRADING"), d = org("ACME TRADING");
    const ScoreInfo s = scorer.nameScore(q, d, q, d, false);
    EXPECT_EQ(s.nmScore, 1.0);
    EXPECT_EQ(s.gnScore, 0.0);
    EXPECT_EQ(s.snScore, 0.0);
    EXPECT_TRUE(log.entries().empty());

    const ScoreInfo other = scorer.nameScore(q, org("BLUE RIVER BANK"), q, q, false);
    EXPECT_LT(other.nmScore, on.nameThreshold);
}

TEST_F(OnScorerTest, NameScoreExplainsItself) {
    log.enable();
    const PackedName q = org("ACME TRADING"), d = org("ACME TRADERS");
    const ScoreInfo s = scorer.nameScore(q, d, q, d, false);
    const std::vector<std::string> k = keys(log);
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[0], "comparing_organization_names");
    EXPECT_EQ(k[1], "bitmap_keys");
    EXPECT_EQ(k.back(), "org_score");
    EXPECT_EQ(log.entries()[0].values().at("query").textValue(), "ACME TRADING");
    EXPECT_EQ(log.entries()[0].values().at("data").textValue(), "ACME TRADERS");
    EXPECT_TRUE(log.entries()[1].values().at("match").boolValue());
    EXPECT_DOUBLE_EQ(log.entries().back().values().at("score").doubleValue(), s.nmScore);
}

TEST_F(OnScorerTest, NameMatchAlwaysReportsRegularizedAndKeepsFieldScores) {
    const PackedName q = org("ACME TRADING"), d = org("ACME TRADING");
    struct Case {
        double nameThreshold;
        bool match;
    };
    for (const Case& c : std::vector<Case>{{0.5499, true}, {1.0, true}, {0.0, true}}) {
        on.nameThreshold = c.nameThreshold;
        ScoreInfo info;
        info.gnScore = 0.25;
        info.snScore = 0.75;
        bool usedReg = false;
        // The factor of an alternative parse never lowers an organisation.
        EXPECT_EQ(scorer.nameMatch(q, d, q, d, true, 0.5, false, info, usedReg), c.match);
        EXPECT_TRUE(usedReg);
        EXPECT_EQ(info.nmScore, 1.0);
        EXPECT_EQ(info.gnScore, 0.25);
        EXPECT_EQ(info.snScore, 0.75);
    }
    on.nameThreshold = 0.5499;
    ScoreInfo info;
    bool usedReg = false;
    EXPECT_FALSE(scorer.nameMatch(q, org("BLUE RIVER BANK"), q, d, false, 1.0, false, info, usedReg));
    EXPECT_TRUE(usedReg);
}

TEST_F(OnScorerTest, ParmsOnCopiesEveryMember) {
    CompParms other(7, 3);
    other.nameThreshold = 0.91;
    other.threshold = 0.33;
    other.message = "QLMH012E threshold";
    scorer.parmsOn(&other);
    EXPECT_EQ(on.nameThreshold, 0.91);
    EXPECT_EQ(on.threshold, 0.33);
    EXPECT_EQ(on.culture, 7);
    EXPECT_EQ(on.message, "QLMH012E threshold");

    // The given-name and surname setters and a null record change nothing.
    CompParms gn(0, 1);
    scorer.parmsGn(&gn);
    scorer.parmsSn(&gn);
    scorer.parmsOn(nullptr);
    scorer.parmsOn(&on);
    EXPECT_EQ(on.nameThreshold, 0.91);
    EXPECT_EQ(on.fieldType, 3);
}

TEST_F(OnScorerTest, BitmapMatchAnswersForTheLatestDataName) {
    const PackedName q = org("ACME TRADING");
    const PackedName same = org("ACME TRADING");
    const PackedName other = org("BLUE RIVER BANK");
    EXPECT_TRUE(scorer.bitmapMatch(q, same, q, same, false));
    EXPECT_FALSE(scorer.bitmapMatch(q, other, q, other, false));
    EXPECT_TRUE(scorer.bitmapMatch(q, same, q, same, false));
}

// Two names that each hold a stand-alone word of one or two characters the
// other lacks name two bodies: the score is cut by 0.6 after everything
// else (the compressed texts too) had its say, and the explanation says
// so. One side alone lacking such a word, a word both hold in another
// order, light words (OF, DE) and one abbreviation written with and without
// blanks are no such clash.
TEST_F(OnScorerTest, ShortWordsEachNameLacksCutTheScore) {
    struct Case {
        const char* a;
        const char* b;
        bool clash;
    };
    const Case cases[] = {
        {"PLAN B", "PLAN C", true},
        {"ALPHA B BETA", "ALPHA C BETA", true},
        {"FUND 1", "FUND 2", true},
        {"J J K", "J K K", true},                  // each K answers for one K only
        {"FIRST AND BANK", "FIRST D BANK", true},  // AND stands for a letter
        {"US STEEL", "AS STEEL", true},
        {"PLAN B", "PLAN", false},
        {"B PLAN", "PLAN B", false},
        {"BANK OF ALPHA", "BANK DE ALPHA", false},
        {"ALPHA F R", "ALPHA FR", false},
        {"ALPHA AND BETA", "ALPHA BETA", false},
    };
    // Light words, as a terms file makes them (names are packed after).
    ASSERT_TRUE(engine.terms().add("OF", 3, 0, 0.2));
    ASSERT_TRUE(engine.terms().add("DE", 3, 0, 0.2));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        const PackedName q = org(c.a), d = org(c.b);
        log.clear();
        log.enable();
        const double explained = scorer.nameScore(q, d, q, d, false).nmScore;
        const std::vector<std::string> k = keys(log);
        const bool logged = std::find(k.begin(), k.end(), std::string("applying_short_word_clash_factor")) != k.end();
        EXPECT_EQ(logged, c.clash);
        log.disable();
        EXPECT_EQ(scorer.nameScore(q, d, q, d, false).nmScore, explained);
        EXPECT_EQ(scorer.nameScore(d, q, d, q, false).nmScore, explained);
        if (c.clash) {
            EXPECT_LT(explained, 0.6);
        }
    }
}

// The words of two organisation names paired and counted by what they tell,
// on a small fixture of terms (light words at 0.2, descriptive words at
// 0.5): each case is held to its least or its most score, either way round.
TEST_F(OnScorerTest, WordsCountByWhatTheyTell) {
    const Bound cases[] = {
        // A conjunction stands for AND in any language, but two letters
        // stay two letters.
        {"P AND G", "P Y G", 0.95, 1.0},
        {"ALPHA ET BETA", "ALPHA AND BETA", 0.95, 1.0},
        {"ALPHA UND BETA", "ALPHA Y BETA", 0.95, 1.0},
        {"P Y G", "P I G", 0.0, 0.6},
        {"ALPHA Y BETA", "ALPHA E BETA", 0.0, 0.6},
        {"ALPHA Y BETA", "ALPHA D BETA", 0.0, 0.6},
        // The article: a joined article against the article apart and
        // against the word alone; EL and UL without AL in the pair are two
        // words (EL against AL: see LinksAndArticlesFollowTheCulture).
        {"BEIT AL MAL", "BEIT ALMAL", 0.95, 1.0},
        {"DAR AL NUR", "DAR ANNUR", 0.95, 1.0},
        {"DAR ANNUR", "DAR NUR", 0.85, 0.999},
        {"DAR AL NUR", "DAR NUR", 0.85, 0.999},
        {"BEIT EL MAL", "BEIT UL MAL", 0.0, 0.6},
        // A descriptive word added or dropped costs little; names that
        // share only descriptive words, or whose descriptive words differ,
        // stay apart.
        {"ORION GROUP", "ORION", 0.9, 0.99},
        {"ORION KENYA", "ORION", 0.9, 0.99},
        {"ORION GROUP", "VEGA GROUP", 0.0, 0.5},
        {"ORION KENYA", "VEGA UGANDA", 0.0, 0.3},
        {"GROUP OF KENYA", "GROUP OF UGANDA", 0.0, 0.7},
        // A distinctive word dropped costs more than a descriptive one.
        {"ORION NADIR", "ORION", 0.7, 0.95},
    };
    for (const char* light : {"OF", "AND", "ET", "UND"}) ASSERT_TRUE(engine.terms().add(light, 3, 0, 0.2));
    for (const char* descriptive : {"GROUP", "KENYA", "UGANDA"})
        ASSERT_TRUE(engine.terms().add(descriptive, 3, 0, 0.5));
    for (const Bound& c : cases) expectWithin(c);
    // A dropped distinctive word costs more than a dropped descriptive one.
    const PackedName orion = org("ORION");
    EXPECT_LT(scorer.nameScore(org("ORION NADIR"), orion, orion, orion, false).nmScore,
              scorer.nameScore(org("ORION GROUP"), orion, orion, orion, false).nmScore);
}

// A legal form of three letters or more counts at either end of the name,
// whatever place its entry gives it; one of two letters a word (AS, S A)
// counts only where its entry says, since such words also start names.
// E, I and YE between two words are one link, and EL before a word is AL,
// only where the culture decision makes a name Arabic, Persian or Urdu;
// elsewhere they are letters, conjunctions or words of their own. The
// culture is given to the first name, the second, or both; each case either
// way round.
TEST_F(OnScorerTest, LinksAndArticlesFollowTheCulture) {
    struct Case {
        const char* a;
        const char* b;
        Culture culture;
        double least;
        double most;
    };
    const Case cases[] = {
        // The Persian and Urdu link written three ways.
        {"KHANEH E HONAR", "KHANEH I HONAR", Farsi, 0.95, 1.0},
        {"KHANEH YE HONAR", "KHANEH E HONAR", Farsi, 0.95, 1.0},
        {"ANJUMAN I TAMEER", "ANJUMAN E TAMEER", Pakistani, 0.95, 1.0},
        {"DARVAZEH E NOOR", "DARVAZEH I NOOR", Arabic, 0.95, 1.0},
        // One link, but the words it joins differ.
        {"KHANEH E HONAR", "KHANEH I DANESH", Farsi, 0.0, 0.69},
        // Letters stay letters, and without the culture E and I are two
        // letters or two conjunctions.
        {"J E K", "J I K", Farsi, 0.0, 0.69},
        {"KHANEH E HONAR", "KHANEH I HONAR", 0, 0.0, 0.69},
        {"J E K", "J I K", 0, 0.0, 0.69},
        // EL against AL: the article in an Arabic name, else two words
        // (known limit: the EL one name lacks counts on its own side only,
        // so the pair stays high, though short of the article).
        {"BEIT AL MAL", "BEIT EL MAL", Arabic, 0.95, 1.0},
        {"QASR AL ZANBAQ", "QASR EL ZANBAQ", Arabic, 0.95, 1.0},
        {"QASR AL ZANBAQ", "QASR EL ZANBAQ", 0, 0.0, 0.94},
        {"TORRE EL MIRADOR", "TORRE AL MIRADOR", 0, 0.0, 0.94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b + " culture " + std::to_string(c.culture));
        // The culture on the first name, on the second, on both.
        const PackedName pairs[3][2] = {{org(c.a, c.culture), org(c.b)},
                                        {org(c.a), org(c.b, c.culture)},
                                        {org(c.a, c.culture), org(c.b, c.culture)}};
        for (const auto& p : pairs) {
            for (double s :
                 {scorer.organisationScore(p[0], p[1], false), scorer.organisationScore(p[1], p[0], false)}) {
                EXPECT_GE(s, c.least);
                EXPECT_LE(s, c.most);
            }
        }
    }
    // A comparison run under such a culture reads its names so.
    const PackedName e = org("KHANEH E HONAR"), i = org("KHANEH I HONAR");
    const double plain = scorer.organisationScore(e, i, false);
    on.culture = Farsi;
    EXPECT_GE(scorer.organisationScore(e, i, false), 0.95);
    on.culture = 0;
    EXPECT_EQ(scorer.organisationScore(e, i, false), plain);
    EXPECT_LT(plain, 0.7);
}

TEST_F(OnScorerTest, LegalFormsCountAtEitherEnd) {
    ASSERT_TRUE(engine.addTaq("LLC", 0, 10, 'L'));
    ASSERT_TRUE(engine.addTaq("AS", 0, 10, 'L'));
    ASSERT_TRUE(engine.addTaq("GUP", 0, 10, 'F'));
    const auto firstType = [&](const std::string& text) { return org(text).token(3, 0)[PackedName::tokenType]; };
    const auto lastType = [&](const std::string& text) {
        const PackedName p = org(text);
        return p.token(3, p.numTokens(3) - 1)[PackedName::tokenType];
    };
    EXPECT_EQ(firstType("LLC ORION"), 10);
    EXPECT_EQ(lastType("ORION LLC"), 10);
    EXPECT_EQ(lastType("ORION GUP"), 10);
    EXPECT_EQ(firstType("AS ORION"), 1);
    EXPECT_EQ(lastType("ORION AS"), 10);
    EXPECT_EQ(scorer.nameScore(org("LLC ORION"), org("ORION LLC"), org("ORION"), org("ORION"), false).nmScore, 1.0);
}

// Words that stand for other words than one for one, on a small fixture of
// terms (light words at 0.2, kinds of body or trade at 0.3, places at 1.0):
// an abbreviation for the words it is made of, a word written as several,
// two spellings romanizations give one word, distinctive words written
// apart in other ways; and what a descriptive word counts where the names
// differ. Each case is held to its least or its most score, either way
// round.
TEST_F(OnScorerTest, WordsStandForOtherWords) {
    const Bound cases[] = {
        // The first letters of the words, light words left out, written as
        // one word or as single letters; the first syllables.
        {"PRAXA TELLUR CORVINA", "PTC", 0.85, 0.95},
        {"PRAXA TELLUR CORVINA TRADING", "PTC TRADING", 0.85, 0.95},
        {"PRAXA TELLUR CORVINA TRADING", "P T C TRADING", 0.85, 0.95},
        {"ISLE OF SUNDA AND LEVANT", "ISL", 0.85, 0.95},
        {"BRAMOR ELVINA COSTERA", "BRELCO", 0.8, 0.9},
        {"MERIDIANA DE TEXTILES", "MERITEX", 0.8, 0.9},
        // The first word given whole; a second letter that begins a later
        // word (A of ANDREK) where the syllables take three letters first.
        {"KORD VELMAR ASTIN", "KORDVELAS", 0.8, 0.9},
        {"TARVO ANDREK LIMOS", "TARANLI", 0.8, 0.9},
        // An abbreviation stands for two words or more that are no light
        // words, in their order, and all of its letters count.
        {"WELKIN AND UNITY", "WA", 0.0, 0.5},
        {"PRAXA TELLUR CORVINA", "PTX", 0.0, 0.5},
        {"PRAXA TELLUR CORVINA", "CTP", 0.0, 0.5},
        {"TELLUR", "TELLURIAN", 0.0, 0.85},
        // A word written as several.
        {"BLUEHARBOR TRADING", "BLUE HARBOR TRADING", 0.95, 1.0},
        {"KDM TRADING", "K D M TRADING", 0.95, 1.0},
        // The spellings romanizations give one word.
        {"QARVENTA AVIATION", "GHARVENTA AVIATION", 0.9, 0.99},
        {"ZERVAIN RELIEF", "ZERVAYN RELIEF", 0.9, 0.99},
        {"MURYA MEDIA", "MOURIA MEDIA", 0.8, 0.99},
        {"VELTELAM NUR", "VILTILEM NUR", 0.85, 0.99},
        // Where the spellings differ in their first letters.
        {"OUDJAHIR MEDIA", "UJAHIR MEDIA", 0.9, 0.99},
        {"PHARUZEH MEDIA", "FAROUZE MEDIA", 0.9, 0.99},
        {"GHOUDSI MEDIA", "QUDSI MEDIA", 0.9, 0.99},
        {"CAMRELI MEDIA", "KAMRELY MEDIA", 0.9, 0.99},
        {"EMRANOU MEDIA", "IMRANU MEDIA", 0.9, 0.99},
        {"DJEMALOUN MEDIA", "JIMALOON MEDIA", 0.9, 0.99},
        // Distinctive words written apart in other ways, and two names
        // alike as wholes whose one differing word stays a difference.
        {"GRAVSTROY SAINT MAURITZBURG", "GRAVSTROY SANKT MAURIZBURG", 0.85, 0.99},
        {"NOBEX EXPORTACIONES ZAFIRA", "NOBEX EXPORTACIONES LOMBARDA", 0.0, 0.7},
        // Kinds of body or trade that differ say little; places that
        // differ, or a place against a distinctive word, say much.
        {"ORION GROUP", "ORION TRADING", 0.7, 0.85},
        {"ORION TRADING KENYA", "ORION TRADING UGANDA", 0.0, 0.6},
        {"ORION KENYA", "ORION NADIR", 0.0, 0.6},
        {"ORION KENYA", "ORION", 0.9, 0.99},
        // Two places are two words however alike their spellings, unless
        // one is the other with an ending.
        {"ORION IRAN", "ORION IRAQ", 0.0, 0.6},
        {"ORION KOREA", "ORION KOREAN", 0.9, 0.99},
    };
    for (const char* light : {"OF", "AND", "DE"}) ASSERT_TRUE(engine.terms().add(light, 3, 0, 0.2));
    for (const char* kind : {"GROUP", "TRADING", "AVIATION", "RELIEF", "MEDIA"})
        ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    for (const char* place : {"KENYA", "UGANDA", "IRAN", "IRAQ", "KOREA", "KOREAN"})
        ASSERT_TRUE(engine.terms().add(place, 3, 0, 1.0));
    for (const Bound& c : cases) expectWithin(c);
}

// Letters stand for words only where they can be an abbreviation and leave
// nothing unexplained: a short word beside other words matches almost any
// name of two words by their first letters, so an abbreviation counts only
// where, with what else the names pair, no distinctive word of either name
// is left without a partner; a word the name data knows as a name, or the
// dictionary as a common word, is that rather than initials, while letters
// written apart stay initials; and a
// person's given name and surname are never what an abbreviation stands
// for. Terms: TRADING and HOLDINGS kinds of trade (0.3). Each case is held
// to its least or its most score, either way round.
TEST_F(OnScorerTest, AbbreviationsExplainTheWholeOfBothNames) {
    const Bound cases[] = {
        // The other words of the abbreviating name find no partner.
        {"KV AND DRELLOW CO", "KASPAR VOLNEY", 0.0, 0.6},
        {"ZT POWERED LOGISTRA", "ZENDRIK TOLVAN", 0.0, 0.6},
        {"DVR MELKOR", "DORVAL VENTIK ROSSEN", 0.0, 0.6},
        {"DVR", "DORVAL VENTIK ROSSEN QUARN", 0.0, 0.6},
        // The whole of both names explained: one body.
        {"DVR", "DORVAL VENTIK ROSSEN", 0.85, 0.95},
        {"DVR TRADING", "DORVAL VENTIK ROSSEN TRADING", 0.85, 0.95},
        {"DVR HOLDINGS", "DORVAL VENTIK ROSSEN TRADING", 0.7, 0.95},
        {"KIRO", "KILMAR ROSTEK", 0.8, 0.9},
        // A known name is no abbreviation; the same letters written apart are.
        {"MA TRADING", "MORVEN ALTISKA TRADING", 0.0, 0.6},
        {"KIRA", "KILMAR RADEVO", 0.0, 0.6},
        {"M A TRADING", "MORVEN ALTISKA TRADING", 0.85, 0.95},
        // A common word of the dictionary is a word, not initials nor
        // syllables; written apart, its letters are initials again. A word
        // the dictionary also writes as an abbreviation (CAD) may be one.
        {"FAN", "FELDOR ARVIK NOSTRAM", 0.0, 0.6},
        {"SUN TRADING", "SELVAR ULMIK NORDAN TRADING", 0.0, 0.6},
        {"ARMOR", "ARVALD MORTEK", 0.0, 0.6},
        {"F A N", "FELDOR ARVIK NOSTRAM", 0.85, 0.95},
        {"ARMEK", "ARVALD MEKTOR", 0.8, 0.9},
        {"CAD", "CORVEL ANDRIK DELTAN", 0.85, 0.95},
        // Two letters stand for some two words of a great many names: they
        // count only where the names do not each hold a word the other
        // lacks. Three letters, or a word only one name adds, still count.
        {"V M TRADING", "VARNO MELKAS HOLDINGS", 0.0, 0.6},
        {"VM TRADING", "VARNO MELKAS HOLDINGS", 0.0, 0.6},
        {"V M TRADING", "VARNO MELKAS", 0.85, 0.95},
        {"V M", "VARNO MELKAS HOLDINGS", 0.85, 0.95},
        {"V M TRADING", "VARNO MELKAS TRADING", 0.85, 0.95},
        {"V M K TRADING", "VARNO MELKAS KORDIN HOLDINGS", 0.7, 0.95},
    };
    ASSERT_TRUE(engine.terms().add("AND", 3, 0, 0.2));
    for (const char* kind : {"TRADING", "HOLDINGS"}) ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    ASSERT_TRUE(engine.variants().add(std::vector<std::string>{"KIRA", "KYRA"}, 1, std::vector<Culture>{0}, 0.9));
    ASSERT_TRUE(engine.variants().add(std::vector<std::string>{"MA", "MAH"}, 2, std::vector<Culture>{0}, 0.9));
    for (const Bound& c : cases) expectWithin(c);

    // The same letters against a person's given name and surname, and
    // against the same words as an organisation's.
    expectSparesPerson("KV", "KASPAR", "VOLNEY", 0.6);
}

// A name often writes out again a word its letters already stand for (the T
// of BKT TRADING is the TRADING of BALVIN KORREL TRADING): the repeat pairs
// with that word and the letters with the rest, which must be two words or
// more, the same rules kept as for any abbreviation. Terms: TRADING,
// TRADERS, GROUP, HOLDINGS and MASON kinds of trade or body (0.3).
TEST_F(OnScorerTest, AnAbbreviationMayStandForAWordItsNameRepeats) {
    const Bound cases[] = {
        // One firm: a trade word, a kind-of-body word, the letters dotted,
        // the repeat spelled another way, a word only the long name adds.
        {"BKT TRADING", "BALVIN KORREL TRADING", 0.85, 0.95},
        {"BKG GROUP", "BALVIN KORREL GROUP", 0.85, 0.95},
        {"SVH HOLDINGS", "SELMARO VINTEK HOLDINGS", 0.85, 0.95},
        {"B.K.T. TRADING", "BALVIN KORREL TRADING", 0.85, 0.95},
        {"B K T TRADING", "BALVIN KORREL TRADING", 0.85, 0.95},
        {"BKT TRADERS", "BALVIN KORREL TRADING", 0.85, 0.95},
        {"BKT TRADING", "BALVIN KORREL TRADING HOLDINGS", 0.85, 0.95},
        {"BKT Trading", "Balvin Korrel Trading", 0.85, 0.95},
        // Letters that spell another name, the repeated word the only
        // thing shared.
        {"MKT TRADING", "BALVIN KORREL TRADING", 0.0, 0.7},
        {"BKT TRADING", "DORVAL MENTIK TRADING", 0.0, 0.7},
        {"BKG GROUP", "BALVIN KORREL TRADING", 0.0, 0.7},
        // Besides the repeat the letters stand for one word: no
        // abbreviation.
        {"BT TRADING", "BALVIN TRADING", 0.0, 0.7},
        // A distinctive word left without a partner.
        {"BKT NOSTRAM TRADING", "BALVIN KORREL TRADING", 0.0, 0.7},
        {"BKT TRADING", "BALVIN KORREL NOSTRAM TRADING", 0.0, 0.7},
        // A word written with small letters in a text of both cases, and
        // a known name, are no abbreviations.
        {"Bkt Trading", "Balvin Korrel Trading", 0.0, 0.7},
        {"KIT TRADING", "KILMAR IRVEN TRADING", 0.0, 0.7},
    };
    for (const char* kind : {"TRADING", "TRADERS", "GROUP", "HOLDINGS", "MASON"})
        ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    ASSERT_TRUE(engine.variants().add(std::vector<std::string>{"KIT", "KITT"}, 1, std::vector<Culture>{0}, 0.9));
    for (const Bound& c : cases) expectWithin(c);

    // A person's given names and surname, the surname a trade word the
    // abbreviating firm repeats, against the same words as a firm's.
    expectSparesPerson("BKM MASON", "BALVIN KORREL", "MASON", 0.7);
}

// A text written in both cases tells an abbreviation from a word: there
// only a word written in capitals stands for words of the other name (DVR
// in "DVR Trading"; Dvr in "Dvr Trading" is a word, and the pair two
// bodies). A text written in one case, either case, reads as ever; letters
// written apart (dotted or not) are initials whatever their case; the long
// name's own case does not matter. Terms: TRADING and HOLDINGS kinds of
// trade (0.3).
TEST_F(OnScorerTest, InATextOfBothCasesAnAbbreviationIsWrittenInCapitals) {
    const Bound cases[] = {
        {"DVR Trading", "Dorval Ventik Rossen Trading", 0.85, 0.95},
        {"DVR Trading", "DORVAL VENTIK ROSSEN TRADING", 0.85, 0.95},
        {"Trading DVR", "Dorval Ventik Rossen Trading", 0.85, 0.95},
        {"ARMEK", "Arvald Mektor", 0.8, 0.9},
        {"Dvr Trading", "Dorval Ventik Rossen Trading", 0.0, 0.6},
        {"Dvr Trading", "DORVAL VENTIK ROSSEN TRADING", 0.0, 0.6},
        {"dVR Trading", "Dorval Ventik Rossen Trading", 0.0, 0.6},
        {"Armek", "Arvald Mektor", 0.0, 0.6},
        {"Armek Holdings", "ARVALD MEKTOR HOLDINGS", 0.0, 0.6},
        // One case throughout.
        {"dvr trading", "dorval ventik rossen trading", 0.85, 0.95},
        {"dvr trading", "DORVAL VENTIK ROSSEN TRADING", 0.85, 0.95},
        {"armek", "arvald mektor", 0.8, 0.9},
        // Letters written apart.
        {"d.v.r. Trading", "Dorval Ventik Rossen Trading", 0.85, 0.95},
        {"d v r Trading", "Dorval Ventik Rossen Trading", 0.85, 0.95},
        {"D.V.R. Trading", "Dorval Ventik Rossen Trading", 0.85, 0.95},
    };
    for (const char* kind : {"TRADING", "HOLDINGS"}) ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    for (const Bound& c : cases) expectWithin(c);
}

// Which words of an organisation's text its caller wrote with small letters,
// where the text is written in both cases: words of two letters or more,
// matched to the caller's words by their letters and in their order. The
// mark travels in the packed record, whose other flags read as before.
TEST_F(OnScorerTest, WordsWrittenWithSmallLettersAreMarked) {
    const NameFieldType Whole = 3;
    struct Marks {
        const char* text;
        std::vector<bool> lowered;  // a token each
    };
    const Marks cases[] = {
        {"KVM Nordhaven Werke", {false, true, true}},
        {"KVM NORDHAVEN WERKE", {false, false, false}},
        {"kvm nordhaven werke", {false, false, false}},
        {"Kvm NORDHAVEN", {true, false}},
        // The same word written twice, in either order.
        {"KVM Kvm", {false, true}},
        {"Kvm KVM", {true, false}},
        // Single letters are initials however written; a word with a digit
        // is no abbreviation.
        {"m.a. Trading", {false, false, true}},
        {"M A Trading", {false, false, true}},
        {"Kvm 3M Ltd", {true, false, true}},
        // Words parted by other characters than blanks.
        {"KVM-Nordhaven,Werke", {false, true, true}},
        // Brackets go without parting words (WERKEOST), and a character
        // beyond ASCII without a letter in its place (MRK for Mörk, where
        // no transliteration wrote MORK): neither is a word the caller
        // wrote, and each reads as in a text of one case.
        {"KVM Werke(Ost)", {false, false}},
        {"KVM M\xC3\xB6rk", {false, false}},
    };
    for (const Marks& c : cases) {
        SCOPED_TRACE(c.text);
        const PackedName p = org(c.text);
        ASSERT_EQ(p.numTokens(Whole), c.lowered.size());
        for (unsigned t = 0; t < c.lowered.size(); ++t)
            EXPECT_EQ(PackedName::lowered(p.token(Whole, t)), c.lowered[t]) << p.tokenText(Whole, t);
    }

    // A marked word keeps its variants: MGMT and MANAGEMENT pair as
    // variants written in any case.
    ASSERT_TRUE(
        engine.variants().add(std::vector<std::string>{"MANAGEMENT", "MGMT"}, 3, std::vector<Culture>{0}, 0.95));
    const PackedName mixed = org("KORVEL Mgmt"), upper = org("KORVEL MGMT"), whole = org("KORVEL MANAGEMENT");
    ASSERT_TRUE(PackedName::lowered(mixed.token(Whole, 1)));
    EXPECT_TRUE(PackedName::hasVariants(mixed.token(Whole, 1)));
    EXPECT_EQ(scorer.organisationScore(mixed, whole, false), scorer.organisationScore(upper, whole, false));
    EXPECT_EQ(scorer.organisationScore(whole, mixed, false), scorer.organisationScore(whole, upper, false));
    EXPECT_GT(scorer.organisationScore(mixed, whole, false), 0.9);

    // The scorer keeps the words of its last query by their bytes, marks
    // included: the same letters in capitals and in small letters, one
    // after the other, each score as written.
    ASSERT_TRUE(engine.terms().add("TRADING", 3, 0, 0.3));
    const PackedName longForm = org("DORVAL VENTIK ROSSEN TRADING");
    const PackedName capitals = org("DVR Trading"), small = org("Dvr Trading");
    const double first = scorer.organisationScore(capitals, longForm, false);
    EXPECT_GE(first, 0.85);
    EXPECT_LT(scorer.organisationScore(small, longForm, false), 0.6);
    EXPECT_EQ(scorer.organisationScore(capitals, longForm, false), first);
}

// A word of the kind of body or trade, or a place, written cut short (ENG,
// ZIM) is that word; the first letters of a distinctive word, a word cut
// short by one letter or of two letters, and a word starting as none of the
// other name's do are no such word. Terms: ENGINEERING, CONSTRUCTION and
// HOLDINGS kinds of trade (0.3), ZIMBABWE a place (1.0).
TEST_F(OnScorerTest, DescriptiveWordsCutShort) {
    const Bound cases[] = {
        {"HALVERO ENGINEERING AND CONSTRUCTION", "HALVERO ENG AND CON", 0.85, 0.99},
        {"SORVEL ZIM HOLDINGS", "SORVEL ZIMBABWE HOLDINGS", 0.85, 0.99},
        {"HALVERO ENGINEERING", "HALVERO ENGINEERIN", 0.85, 1.0},
        // Cut short, a word says less than written out.
        {"HALVERO ENGINEERING", "HALVERO ENG", 0.85, 0.99},
        // Not the word cut short.
        {"HALVERO ENGINEERING", "HALVERO EG", 0.0, 0.9},
        {"HALVERO ENGINEERING", "HALVERO EN", 0.0, 0.9},
        {"HALVERO ENGINEERING", "HALVERO ENX", 0.0, 0.9},
        {"HALVERO ENGINEERING", "HALVERO GIN", 0.0, 0.9},
        // A distinctive word cut short stays another word.
        {"HALVERO CORDIMA", "HAL CORDIMA", 0.0, 0.7},
        {"TRELMONDO", "TREL", 0.0, 0.7},
    };
    ASSERT_TRUE(engine.terms().add("AND", 3, 0, 0.2));
    for (const char* kind : {"ENGINEERING", "CONSTRUCTION", "HOLDINGS"})
        ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    ASSERT_TRUE(engine.terms().add("ZIMBABWE", 3, 0, 1.0));
    for (const Bound& c : cases) expectWithin(c);
    // Cut short, ENG pairs less than the whole word does.
    const PackedName whole = org("HALVERO ENGINEERING");
    EXPECT_LT(scorer.nameScore(org("HALVERO ENG"), whole, whole, whole, false).nmScore, 1.0);
}

// Two names of one word each (legal forms aside) have nothing else to tell
// the bodies apart: the word counts as a surname alone does, where words of
// longer names that are spelled two ways count for more than their
// similarity. The legal form LLC is a TAQ here.
TEST_F(OnScorerTest, OneWordNamesNeedOneWord) {
    const Bound cases[] = {
        {"KASPERINO", "KASPARI", 0.0, 0.7},
        {"KASPERINO", "KASPARI LLC", 0.0, 0.7},
        {"TRESKOVAN", "TRESKI", 0.0, 0.7},
        {"STOCKVELL", "STOCKI LLC", 0.0, 0.7},
        {"BRONDELLO", "BRONDA", 0.0, 0.7},
        {"KASPERINO", "KASPERINNO", 0.85, 1.0},
        {"VOSKERAN", "VOSKERRAN LLC", 0.85, 1.0},
        // Beside a word the names share, one spelled two ways pairs as it
        // does in any longer name.
        {"KASPERINO MALTEK", "KASPARI MALTEK", 0.85, 0.95},
    };
    ASSERT_TRUE(engine.addTaq("LLC", 0, 10, 'L'));
    for (const Bound& c : cases) expectWithin(c);
}

// Spellings romanizations give one sound fold alike throughout: the words
// are one word. A folded word that only begins the other (UDAI against
// ODEYEMI folded UDAIMI) shares a few first letters, which the similarity
// measure lifts; that is another word, in a name of one word or of several.
// Terms: the kinds of trade below (0.3); LIMITED and LLC legal forms.
TEST_F(OnScorerTest, FoldedWordsAreAlikeThroughout) {
    const Bound cases[] = {
        // Spelled two ways, folded alike.
        {"KHOURAMEH TRADING", "KHURAMI TRADING", 0.85, 1.0},
        {"GHOLVANDEH ENERGY", "QOLVANDE ENERGY", 0.85, 1.0},
        {"TEYMAROUN", "TAIMARUN", 0.85, 1.0},
        {"MELDOVA ZEYNAROUK", "MELDOVA ZAINAROK", 0.85, 1.0},
        // Folded, one the start of the other.
        {"ODEYEMI", "UDAI JHA LIMITED", 0.0, 0.7},
        {"ODEYEMI", "UDAI LIMITED", 0.0, 0.7},
        {"STOCKERT", "STUCKI LLC", 0.0, 0.7},
        {"QORVATELLI HOLDINGS", "GHORVAT HOLDINGS", 0.0, 0.7},
        {"PHEROUZAN", "FIRUZANDEKO TRADING", 0.0, 0.7},
        {"ZEYNAROUK", "ZAINAR HOLDINGS", 0.0, 0.7},
        {"MELDOVA ZEYNAROUK", "MELDOVA ZAINAR", 0.0, 0.7},
    };
    for (const char* kind : {"TRADING", "ENERGY", "HOLDINGS"}) ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    ASSERT_TRUE(engine.addTaq("LIMITED", 0, 10, 'L'));
    ASSERT_TRUE(engine.addTaq("LLC", 0, 10, 'L'));
    for (const Bound& c : cases) expectWithin(c);
}

// A firm two names share only through a personal name many people carry
// (GARCIA, NGUYEN, SMITH, TRAN, MARIA: over a million each in the name
// data) is two firms of namesakes where a distinctive word of either name
// has no partner, whichever name is better covered. Sharing a rarer word,
// or both words of the firm, is still one firm. Terms: the kinds of trade
// below (0.3).
TEST_F(OnScorerTest, APersonalNameManyCarryIsNoFirmAlone) {
    const Bound cases[] = {
        // A partner of the shared name, or a word of its own, left over.
        {"KORVANE AND GARCIA TRADING", "GARCIA HOLDINGS", 0.0, 0.7},
        {"GARCIA", "GARCIA KORVANE", 0.0, 0.7},
        {"TRAN", "TRAN AND OSKEVI", 0.0, 0.7},
        {"VELTARO NGUYEN", "NGUYEN LOGISTICS", 0.0, 0.7},
        {"SMITH BRELDON SUPPLIES", "SMITH FREIGHT", 0.0, 0.7},
        {"MARIA LUNDERBAY FOODS", "MARIA FOODS", 0.0, 0.7},
        // Both partners present, or only kinds of trade apart.
        {"GARCIA AND KORVANE", "GARCIA AND KORVANE TRADING", 0.85, 1.0},
        {"KORVANE NGUYEN TRADING", "KORVANE NGUYEN HOLDINGS", 0.85, 0.95},
        {"NGUYEN SHIPPING", "NGUYEN SHIPPING HOLDINGS", 0.85, 1.0},
        // The word paired is rare, the common name the one left over.
        {"MELDRIX TRADING", "NGUYEN MELDRIX TRADING", 0.85, 0.95},
        // A made-up word, or a name far fewer people carry (AMIN), tells
        // the firm: the long name written short.
        {"MELDRIX AND KORVANE", "MELDRIX", 0.85, 0.95},
        {"AMIN AND KORVANE", "AMIN", 0.85, 0.95},
    };
    for (const char* kind : {"TRADING", "HOLDINGS", "LOGISTICS", "SUPPLIES", "FREIGHT", "FOODS", "SHIPPING"})
        ASSERT_TRUE(engine.terms().add(kind, 3, 0, 0.3));
    for (const Bound& c : cases) expectWithin(c);
}

// An abbreviation and a word written as several explain how they paired.
TEST_F(OnScorerTest, WordsPairedAsAGroupExplainThemselves) {
    log.enable();
    scorer.nameScore(org("PRAXA TELLUR CORVINA"), org("PTC"), org("PTC"), org("PTC"), false);
    bool found = false;
    for (const ScoreLog::Entry& e : log.entries()) {
        if (e.key() != "pairing_organization_words") continue;
        found = true;
        EXPECT_EQ(e.values().at("query").textValue(), "PRAXA TELLUR CORVINA");
        EXPECT_EQ(e.values().at("data").textValue(), "PTC");
        EXPECT_DOUBLE_EQ(e.values().at("score").doubleValue(), 0.9);
    }
    EXPECT_TRUE(found);
}

// A scorer keeps the words of the query it last scored, and their folded
// forms once made: against candidate after candidate, from another copy of
// the same name, around a candidate that shows the Arabic article, after
// the term lists change and between queries folded in turn, it scores as a
// scorer that never saw the query.
TEST_F(OnScorerTest, AQueryScoresAsNewAgainstEveryCandidate) {
    const char* candidates[] = {"ORION", "AL ORION GROUP", "VEGA GROUP", "ORION GROUP", "ORION AL GROUP", "ORION"};
    const auto fresh = [&](const PackedName& q, const PackedName& d) {
        OnScorer other(engine, on, log);
        return other.organisationScore(q, d, false);
    };
    std::vector<double> before;
    {
        const PackedName q = org("ORION GROUP");
        for (const char* c : candidates) {
            const PackedName d = org(c);
            before.push_back(scorer.organisationScore(q, d, false));
            EXPECT_EQ(fresh(q, d), before.back()) << c;
        }
    }
    // Another copy of the query's bytes, the first one gone.
    const PackedName q = org("ORION GROUP");
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(before[k], scorer.organisationScore(q, org(candidates[k]), false));
    // GROUP becomes a descriptive word: the kept words are read again.
    ASSERT_TRUE(engine.terms().add("GROUP", 3, 0, 0.5));
    bool changed = false;
    for (size_t k = 0; k < before.size(); ++k) {
        const PackedName d = org(candidates[k]);
        const double now = scorer.organisationScore(q, d, false);
        EXPECT_EQ(fresh(q, d), now) << candidates[k];
        changed = changed || now != before[k];
    }
    EXPECT_TRUE(changed);
    engine.terms().remove("GROUP", 3, 0);
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(before[k], scorer.organisationScore(q, org(candidates[k]), false));
    // The query's words folded against one candidate serve the next; a new
    // query folds its own.
    for (const char* query : {"QARVENTA ORION", "ORION QARVENTA", "ORION ZERVAIN", "ORION QARVENTA"}) {
        const PackedName folding = org(query);
        for (const char* c :
             {"ORION GHARVENTA", "ORION ZERVAYN", "KARVANTI ORION", "ORION GHARVENTA", "ORION ZERVAYN"}) {
            const PackedName d = org(c);
            EXPECT_EQ(fresh(folding, d), scorer.organisationScore(folding, d, false)) << query << " | " << c;
        }
    }
    // What the name data says of a query's word (GARCIA, a name many
    // carry; KORVANE, none), asked for one candidate, serves the next; a
    // new query asks again.
    for (const char* query : {"GARCIA KORVANE", "KORVANE GARCIA", "MELDRIX GARCIA", "GARCIA KORVANE"}) {
        const PackedName asking = org(query);
        for (const char* c : {"GARCIA", "KORVANE", "GARCIA MELDRIX", "KORVANE", "GARCIA", "MELDRIX"}) {
            const PackedName d = org(c);
            EXPECT_EQ(fresh(asking, d), scorer.organisationScore(asking, d, false)) << query << " | " << c;
        }
    }
    EXPECT_LT(scorer.organisationScore(org("GARCIA KORVANE"), org("GARCIA"), false), 0.7);
    EXPECT_GT(scorer.organisationScore(org("GARCIA KORVANE"), org("KORVANE"), false), 0.85);
    // EL is the article only beside a name that shows AL, in a name of
    // Arabic culture.
    const PackedName beit = org("BEIT EL MAL", Arabic);
    double shown = 0, apart = 0;
    for (const char* c : {"BEIT AL MAL", "BEIT UL MAL", "BEIT AL MAL", "BEIT UL MAL"}) {
        const PackedName d = org(c, Arabic);
        const double s = scorer.organisationScore(beit, d, false);
        EXPECT_EQ(fresh(beit, d), s) << c;
        (c[5] == 'A' ? shown : apart) = s;
    }
    EXPECT_GT(shown, apart);
}
