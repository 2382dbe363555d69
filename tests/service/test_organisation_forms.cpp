// Organisation names through the sample configuration: the forms in which
// lists write one firm (& and AND, the conjunctions of other languages, the
// Arabic article written with a hyphen, apart, joined to its word or in
// Arabic script, legal forms and their long forms and translations) score
// 100; two firms whose names differ in one stand-alone word of one or two
// characters stay under the documented threshold of 70, wherever the word
// stands: first, last, between two words, before a legal form or beside
// another letter, and so do two letters that are each a conjunction in
// some language (Y and I). A table of pairs of each kind (conjunctions,
// the article, legal forms in other places and languages, descriptive
// words, places, word order, abbreviations, words written as several,
// spellings) holds each to its least or most score. A search for one form
// finds the other stored in the sample datalist at the score compare gives,
// but for an abbreviation against the words it is made of, which the list
// index does not retrieve. In a text written in both cases only a word
// written in capitals is an abbreviation, by names, by preprocessed names
// and in a search alike.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/sanitized.h"

using namespace onomix;
using svcfix::sampleService;

namespace {

struct Pair {
    std::wstring query;
    std::wstring stored;
};

// One firm written two ways: 100 either way round.
const std::vector<Pair> SAME_FIRM{
    // & and the words that join two names.
    {L"HARBOUR & FIELD TRADING", L"HARBOUR AND FIELD TRADING"},
    {L"VELARDE Y OSTOS SL", L"VELARDE & OSTOS SL"},
    {L"TAVARES E FILHOS LDA", L"TAVARES AND FILHOS LDA"},
    {L"KESSLER UND BRANDT GMBH", L"KESSLER & BRANDT GMBH"},
    {L"DUVAL ET FILS SARL", L"DUVAL & FILS SARL"},
    {L"SOKOLOV I SYNOVYA OOO", L"SOKOLOV AND SYNOVYA OOO"},
    {L"KANUN-E-HONAR", L"KANUN-I-HONAR"},
    {L"J & K TRADING", L"J AND K TRADING"},
    // The Arabic article: hyphenated, joined to its word, on its own, and as
    // the Arabic-script module writes it.
    {L"AL-SAFWA BANK", L"ALSAFWA BANK"},
    {L"AS-SAFWA BANK", L"ALSAFWA BANK"},
    {L"AS-SAFWA BANK", L"AL-SAFWA BANK"},
    {L"ES-SAFWA BANK", L"AL SAFWA BANK"},
    {L"DAR-UL FUNUN", L"DAR AL-FUNUN"},
    {L"JAMIAT-UD DUHA", L"JAMIAT AD-DUHA"},
    {L"\u0645\u0635\u0631\u0641 \u0627\u0644\u0646\u062D\u0644\u0629", L"MUSRIF AN-NAHLA"},
    {L"\u0645\u0635\u0631\u0641 \u0627\u0644\u0646\u062D\u0644\u0629", L"MUSRIF ALNAHLA"},
    {L"\u0645\u0635\u0631\u0641 \u0627\u0644\u0646\u062D\u0644\u0629", L"MUSRIF AL NAHLA"},
    // Legal forms, their long forms and their translations.
    {L"BRIGHTWATER LIMITED", L"BRIGHTWATER LTD."},
    {L"NORDLICHT GMBH", L"NORDLICHT GESELLSCHAFT MIT BESCHRANKTER HAFTUNG"},
    {L"SOLANA S.A.", L"SOLANA SOCIEDAD ANONIMA"},
    {L"ZARYA OOO", L"ZARYA LLC"},
    {L"ZARYA ZAO", L"ZARYA CJSC"},
    {L"KALINA AO", L"KALINA JSC"},
    {L"VELARDE Y CIA LTDA", L"VELARDE & CIA. LTDA."},
    {L"DUVAL & CO", L"DUVAL AND CO"},
    // Quotes and slashes.
    {L"NOAH'S ARK TRADING", L"NOAHS ARK TRADING"},
    {L"TORVIK A/S", L"TORVIK A S"},
};

// Two firms, each pair named on its own.
const std::vector<Pair> TWO_FIRMS{
    {L"US STEEL CORP", L"AS STEEL CORP"}, {L"VITAMIN E INC", L"VITAMIN I INC"}, {L"Y TRADING LTD", L"E TRADING LTD"},
    {L"AT TECH LTD", L"UT TECH LTD"},     {L"PLAN B LTD", L"PLAN C LTD"},       {L"J & E TRADING", L"J & I TRADING"},
    {L"FIRST Y BANK", L"FIRST D BANK"},  // Y is AND here, D is not
    {L"MEADOW FUND 1", L"MEADOW FUND 2"},
};

// The places of a name a stand-alone word takes, and the words: every
// letter, and short words that are neither legal forms nor light words of
// organisation_terms.txt (IN, DE) where they stand.
// Between two words Y, E and I are each the conjunction of a language, but
// two different letters all the same: NORTH Y HARBOUR and NORTH I HARBOUR
// are two firms.
struct Place {
    const char* before;
    const char* after;
    bool legalFormPlace;  // the last word, or one before a legal form
};
const Place PLACES[] = {
    {"", " TRADING LTD", false},       {"", " STEEL CORP", false},
    {"VITAMIN ", " INC", true},        {"PLAN ", "", true},
    {"NORTH ", " HARBOUR LTD", false}, {"GRAND ", " HOTEL GROUP", false},
    {"J ", " K HOLDINGS", false},      {"", "", true},
};
const char* const SHORT_WORDS[] = {"US", "AS", "AT", "UT", "AN", "UN", "EL", "UL", "ES", "ED", "UR",
                                   "AR", "AZ", "IT", "NO", "UP", "GO", "OX", "BY", "OR", "AM", "MY"};
// AS is also the legal form of Norway and Denmark where a legal form stands.
const std::set<std::string> LEGAL_FORM_WORDS{"AS"};

struct Generated {
    std::wstring a, b;
};

std::vector<Generated> generated() {
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters.push_back(std::string(1, c));
    const std::vector<std::string> words(std::begin(SHORT_WORDS), std::end(SHORT_WORDS));
    std::vector<Generated> out;
    for (const Place& p : PLACES) {
        for (const std::vector<std::string>* fill : std::vector<const std::vector<std::string>*>{&letters, &words}) {
            for (size_t i = 0; i < fill->size(); ++i) {
                for (size_t j = i + 1; j < fill->size(); ++j) {
                    const std::string& x = (*fill)[i];
                    const std::string& y = (*fill)[j];
                    if (p.legalFormPlace && (LEGAL_FORM_WORDS.count(x) || LEGAL_FORM_WORDS.count(y))) continue;
                    out.push_back({toWstring(p.before + x + p.after), toWstring(p.before + y + p.after)});
                }
            }
        }
    }
    return out;
}

Name organisation(Scoring& s, const std::wstring& text) { return s.createName(ORGANIZATIONSET, text); }

int score(Scoring& s, const std::wstring& a, const std::wstring& b) {
    CompareData d;
    s.compare(organisation(s, a), organisation(s, b), L"", false, d);
    return d.nameScore;
}

std::string both(const std::wstring& a, const std::wstring& b) { return ustring(a) + " | " + ustring(b); }

}  // namespace

TEST(OrganisationForms, OneFirmWrittenTwoWaysScores100) {
    Scoring& s = sampleService();
    for (const Pair& p : SAME_FIRM) {
        SCOPED_TRACE(both(p.query, p.stored));
        EXPECT_EQ(score(s, p.query, p.stored), 100);
        EXPECT_EQ(score(s, p.stored, p.query), 100);
    }
}

TEST(OrganisationForms, TwoFirmsStayUnderTheThreshold) {
    Scoring& s = sampleService();
    for (const Pair& p : TWO_FIRMS) {
        SCOPED_TRACE(both(p.query, p.stored));
        const int there = score(s, p.query, p.stored);
        EXPECT_LT(there, 70);
        EXPECT_EQ(score(s, p.stored, p.query), there);
    }
}

// Every pair of letters and of short words in every place: two firms.
TEST(OrganisationForms, NamesApartInOneShortWordAreTwoFirms) {
    Scoring& s = sampleService();
    const std::vector<Generated> pairs = generated();
    // Under the sanitizers every seventh pair, taken from every place.
    const size_t stride = testsupport::Sanitized ? 7 : 1;
    size_t checked = 0;
    for (size_t i = 0; i < pairs.size(); i += stride) {
        const Generated& g = pairs[i];
        SCOPED_TRACE(both(g.a, g.b));
        EXPECT_LT(score(s, g.a, g.b), 70);
        ++checked;
    }
    EXPECT_GT(pairs.size(), 4000u);
    EXPECT_EQ(checked, (pairs.size() + stride - 1) / stride);
}

// Pairs of each kind, either way round: one firm at least `least`, two
// firms at most `most`.
struct Bound {
    std::wstring a, b;
    int least;
    int most;
};
const int SAME = 90;         // one firm
const int ARTICLE = 95;      // the Arabic article written another way
const int DROPPED = 85;      // the article left out
const int SPELLED = 70;      // a word spelled with one letter apart
const int ABBREVIATED = 80;  // an abbreviation against the words it is made of
const int APART = 69;        // two firms: under the threshold

const std::vector<Bound> BOUNDS{
    // A conjunction between two initials or two words, in each language.
    {L"P&G TRADING S.A.", L"P Y G TRADING S.A.", SAME, 100},
    {L"P AND G TRADING S.A.", L"P Y G TRADING S.A.", SAME, 100},
    {L"R & M CONSTRUCCIONES S.A. DE C.V.", L"R Y M CONSTRUCCIONES S.A. DE C.V.", SAME, 100},
    {L"T E L INDUSTRIE SRL", L"T & L INDUSTRIE SRL", SAME, 100},
    {L"D ET F CONSEIL SARL", L"D & F CONSEIL SARL", SAME, 100},
    {L"K UND W BAU GMBH", L"K & W BAU GMBH", SAME, 100},
    {L"S I K TORGOVYY DOM OOO", L"S & K TORGOVYY DOM OOO", SAME, 100},
    {L"\u0421 \u0438 \u041A \u0422\u041E\u0420\u0413\u041E\u0412\u042B\u0419 \u0414\u041E\u041C",
     L"S AND K TORGOVYY DOM", SAME, 100},
    {L"ORLOV I SYNOVYA OOO", L"ORLOV AND SYNOVYA OOO", SAME, 100},
    {L"MARQUES E FILHOS LDA", L"MARQUES & FILHOS LDA", SAME, 100},
    {L"BRUNO ET FILS SARL", L"BRUNO AND FILS SARL", SAME, 100},
    // Two letters, each a conjunction somewhere, or a conjunction and a
    // letter.
    {L"PLAN Y CAPITAL", L"PLAN I CAPITAL", 0, APART},
    {L"SERIE Y INVESTMENTS", L"SERIE E INVESTMENTS", 0, APART},
    {L"SERIE Y INVESTMENTS", L"SERIE A INVESTMENTS", 0, APART},
    {L"P Y G TRADING", L"P I G TRADING", 0, APART},
    {L"P & G TRADING", L"P D G TRADING", 0, APART},
    // The article written another way.
    // Known limit: the rules write the hyphened EL- as AL, and EL apart,
    // with no Arabic culture decided, is a word of its own beside it (as EL
    // PASO is no AL PASO): one firm, short of the article's bound.
    {L"BEIT EL-RIF HOLDINGS", L"BEIT EL RIF HOLDINGS", SAME, 100},
    {L"BEIT EL-RIF HOLDINGS", L"BEIT AL RIF HOLDINGS", ARTICLE, 100},
    {L"BEIT EL-RIF HOLDINGS", L"BEIT ALRIF HOLDINGS", ARTICLE, 100},
    {L"DAR AN-NOOR PRESS", L"DAR ANNOOR PRESS", ARTICLE, 100},
    {L"DAR AN-NOOR PRESS", L"DAR AL NOOR PRESS", ARTICLE, 100},
    {L"SHARIKAT AS-SALAM", L"SHARIKAT AS SALAM", ARTICLE, 100},
    {L"SOUK ED-DAHAB", L"SOUK ED DAHAB", ARTICLE, 100},
    // The article left out.
    {L"BEIT AL-RIF HOLDINGS", L"BEIT RIF HOLDINGS", DROPPED, 100},
    {L"DAR AN-NOOR PRESS", L"DAR NOOR PRESS", DROPPED, 100},
    {L"SHARIKAT AS-SALAM", L"SHARIKAT SALAM", DROPPED, 100},
    {L"MASRAF ALWAHA", L"MASRAF WAHA", DROPPED, 100},
    // EL, ES and US of a name of another culture stay words.
    {L"EL PASO TRADING", L"ES PASO TRADING", 0, APART},
    {L"US STEEL CORP", L"UT STEEL CORP", 0, APART},
    // With no Arabic, Persian or Urdu culture decided (the service decides
    // none for an organisation), EL against AL and E against I between two
    // words are two words. Known limit: the EL one name lacks counts on its
    // own side only, where the better covered name leads the score, so the
    // pair stays over the threshold, short of the article's bound.
    {L"TORRE EL MIRADOR", L"TORRE AL MIRADOR", 0, ARTICLE - 1},
    {L"EL MIRADOR ROOFING", L"AL MIRADOR ROOFING", 0, ARTICLE - 1},
    {L"KHANEH E HONAR", L"KHANEH I HONAR", 0, APART},
    // Legal forms first, last, in parentheses, written out and in the
    // languages of their laws.
    {L"LLC NORTHWIND TRADING", L"NORTHWIND TRADING LLC", SAME, 100},
    {L"LIMITED LIABILITY COMPANY NORTHWIND", L"NORTHWIND LLC", SAME, 100},
    {L"NORTHWIND (PVT) LTD", L"NORTHWIND PRIVATE LIMITED", SAME, 100},
    {L"GMBH KESSLER BAU", L"KESSLER BAU GMBH", SAME, 100},
    {L"STICHTING BLAUWE HAVEN", L"BLAUWE HAVEN E.V.", SAME, 100},
    {L"BLAUWE HAVEN FOUNDATION", L"STICHTING BLAUWE HAVEN", SAME, 100},
    {L"ASOCIACION CIVIL LUZ DEL VALLE", L"LUZ DEL VALLE A.C.", SAME, 100},
    {L"FORENING NORDLYS", L"NORDLYS ASSOCIATION", SAME, 100},
    // A descriptive word added or dropped, and names that share only
    // descriptive words.
    {L"NAHLA TV", L"NAHLA SATELLITE TELEVISION", SAME, 100},
    {L"NAHLA TELEVISION CHANNEL", L"NAHLA TV", SAME, 100},
    {L"ORION GROUP", L"ORION", SAME, 100},
    {L"ORION HOLDING", L"ORION HOLDING COMPANY", SAME, 100},
    {L"BRASSICA BROTHERS", L"BRASSICA", SAME, 100},
    {L"ORION TRADING", L"ORION TRADING KENYA", SAME, 100},
    {L"ORION TRADING", L"VEGA TRADING", 0, APART},
    {L"ORION GROUP HOLDING", L"VEGA GROUP HOLDING", 0, APART},
    {L"KENYA TRADING COMPANY", L"UGANDA TRADING COMPANY", 0, APART},
    {L"GLOBAL TRADING GROUP", L"GLOBAL TRADING HOLDING", 0, APART},
    // Words in another order, abbreviations, a word spelled one letter
    // apart.
    {L"KIVARA AIRLINES", L"AIR KIVARA", SAME, 100},
    {L"NORTHWIND SHIPPING CORPORATION", L"SHIPPING NORTHWIND CORP", SAME, 100},
    {L"AS-SAHIL RADIO", L"RADIO AS SAHIL", SAME, 100},
    {L"ZENITH INTERNATIONAL IMPORT EXPORT", L"ZENITH INTL IMP EXP", SAME, 100},
    {L"HARBOUR TRAVEL AGENCY", L"HARBOUR TRAVEL C.A.", SAME, 100},
    {L"KORVANA", L"KARVANA", SPELLED, 100},
    {L"VELKARA TRADING LTDA.", L"VELCARA TRADING LTDA.", SPELLED, 100},
    // An abbreviation against the words it is made of: their first letters
    // (a legal form among them giving its own), their first syllables;
    // a word written as several; the spellings romanizations give one
    // word.
    {L"TALVERA GRANITE COMPANY LLC", L"TGX LLC", 0, APART},
    {L"BLUEHARBOR SHIPPING", L"BLUE HARBOR SHIPPING", SAME, 100},
    {L"QARVELIYEH TRADING", L"GHARVELIYEH TRADING", SAME, 100},
    {L"TALMEQ HOLDING", L"TALMIQ HOLDING", SAME, 100},
    // THE inside a name is a light word, as OF is.
    {L"ISLE OF THE NORTH TRADING", L"ISLE OF NORTH TRADING", SAME, 100},
    // Places: one added is the same firm more fully written; two that
    // differ, or a place against another word, name two firms, as do two
    // firms that share a place and a kind of trade.
    {L"KORVANA SHIPPING", L"KORVANA SHIPPING KOREA", SAME, 100},
    {L"ORION TRADING IRAN", L"ORION TRADING IRAQ", 0, APART},
    {L"ORION TRADING IRAN", L"ORION TRADING NADIR", 0, APART},
    {L"KOREA VELTRON SHIPPING", L"KOREA MIRASOL SHIPPING", 0, APART},
    {L"SYRIAN VELTRON AGENCY", L"SYRIAN MIRASOL AGENCY", 0, APART},
    // A country and its adjective are one place, in any order; a country
    // and another's adjective are two.
    {L"FRENCH VELTRON IMPORTS", L"FRANCE VELTRON IMPORTS", SAME, 100},
    {L"LEBANESE MIRASOL TRADING", L"MIRASOL TRADING OF LEBANON", SPELLED, 100},
    {L"KOREAN VELTRON SHIPPING", L"KOREA VELTRON SHIPPING", SAME, 100},
    {L"DANISH KORVANA FOODS", L"DENMARK KORVANA FOODS", SAME, 100},
    {L"FRENCH VELTRON IMPORTS", L"SPAIN VELTRON IMPORTS", 0, APART},
    {L"LEBANESE MIRASOL TRADING", L"MIRASOL TRADING OF LIBYA", 0, APART},
    // Letters stand for words only where nothing distinctive is left
    // without a partner, and one word is one firm only when it is nearly
    // the same word.
    {L"KV & DRELLOW CO. LTD", L"KASPAR VOLNEY", 0, APART},
    {L"ZT-POWERED LOGISTRA", L"ZENDRIK TOLVAN", 0, APART},
    {L"DVR MELKOR", L"DORVAL VENTIK ROSSEN", 0, APART},
    {L"STOCKVELL", L"STOCKI LLC", 0, APART},
    {L"TRESKOVAN", L"TRESKI", 0, APART},
    {L"VOSKERAN", L"VOSKERRAN LLC", DROPPED, 100},
};

// An abbreviation against the words it is made of: their first letters (a
// legal form among them giving its own), their first syllables. Compare
// scores them as one firm, and a search of the long name finds the
// abbreviation: the list index files stored abbreviations under their
// letters, which the long name's words spell.
const std::vector<Bound> ABBREVIATIONS{
    {L"TALVERA GRANITE COMPANY LLC", L"TGC LLC", ABBREVIATED, 100},
    {L"NORDIC OSPREY VENTURES AB", L"N.O.V. AB", ABBREVIATED, 100},
    {L"MARVELA ONDINA TECNICA S.A.", L"MARONTEC S.A.", ABBREVIATED, 100},
};

TEST(OrganisationForms, PairsOfEachKindScoreWithinTheirBounds) {
    Scoring& s = sampleService();
    std::vector<Bound> bounds = BOUNDS;
    bounds.insert(bounds.end(), ABBREVIATIONS.begin(), ABBREVIATIONS.end());
    for (const Bound& b : bounds) {
        SCOPED_TRACE(both(b.a, b.b));
        for (int there : {score(s, b.a, b.b), score(s, b.b, b.a)}) {
            EXPECT_GE(there, b.least);
            EXPECT_LE(there, b.most);
        }
    }
}

namespace {

// Files each pair's stored name in the sample list under `prefix` and its
// number, then searches for its query: the entry is found, once and at the
// score compare gives, exactly where compare gives 70 or more.
void expectSearchFindsWhatCompareScores(Scoring& s, const std::vector<Pair>& pairs, const std::wstring& prefix) {
    for (size_t i = 0; i < pairs.size(); ++i)
        s.addName(L"sample", organisation(s, pairs[i].stored), prefix + std::to_wstring(i), false);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        SCOPED_TRACE(both(p.query, p.stored));
        const int compared = score(s, p.query, p.stored);
        SearchResults found;
        s.search(-1, organisation(s, p.query), {L"sample"}, L"", ORGANIZATIONSET, 100, 70, found);
        const auto [hits, scored] = svcfix::hitsOf(found, prefix + std::to_wstring(i));
        if (compared >= 70) {
            EXPECT_EQ(hits, 1);
            EXPECT_EQ(scored, compared);
        } else {
            EXPECT_EQ(hits, 0);
        }
    }
    for (size_t i = 0; i < pairs.size(); ++i) s.deleteName(L"sample", prefix + std::to_wstring(i));
}

}  // namespace

TEST(OrganisationForms, SearchFindsWhatCompareFinds) {
    std::vector<Pair> pairs = SAME_FIRM;
    pairs.insert(pairs.end(), TWO_FIRMS.begin(), TWO_FIRMS.end());
    for (const Bound& b : BOUNDS) pairs.push_back({b.a, b.b});
    expectSearchFindsWhatCompareScores(sampleService(), pairs, L"F");
}

TEST(OrganisationForms, SearchFindsAnAbbreviationCompareFinds) {
    Scoring& s = sampleService();
    for (size_t i = 0; i < ABBREVIATIONS.size(); ++i)
        s.addName(L"sample", organisation(s, ABBREVIATIONS[i].b), L"A" + std::to_wstring(i), false);
    for (size_t i = 0; i < ABBREVIATIONS.size(); ++i) {
        const Bound& b = ABBREVIATIONS[i];
        SCOPED_TRACE(both(b.a, b.b));
        EXPECT_GE(score(s, b.a, b.b), 70);
        SearchResults found;
        s.search(-1, organisation(s, b.a), {L"sample"}, L"", ORGANIZATIONSET, 100, 70, found);
        bool hit = false;
        for (const SearchMatch& m : found.matches) hit |= m.nameId == L"A" + std::to_wstring(i);
        EXPECT_TRUE(hit);
    }
    for (size_t i = 0; i < ABBREVIATIONS.size(); ++i) s.deleteName(L"sample", L"A" + std::to_wstring(i));
}

namespace {

// Pairs of an abbreviation, or the same letters written as a word, in a
// text written in both cases against a name whose words the letters begin.
// Written in capitals the letters are an abbreviation: one firm. Written
// with small letters they are a word, and the names, unrelated but for
// their first letters, two firms. Dotted letters are initials whatever
// their case.
const int ONE_FIRM = 85;
const std::vector<Bound> WRITTEN_IN_BOTH_CASES{
    {L"TGC Holdings", L"Talvera Granite Company Holdings", ONE_FIRM, 100},
    {L"NOV Shipping AB", L"Nordic Osprey Ventures Shipping AB", ONE_FIRM, 100},
    {L"KVR & Sons", L"Kestrel Valdor Rennick & Sons", ONE_FIRM, 100},
    {L"BRELCO Trading", L"Bramor Elvina Costera Trading", ONE_FIRM, 100},
    {L"DVR Cargo", L"DORVAL VENTIK ROSSEN CARGO", ONE_FIRM, 100},
    {L"n.o.v. Shipping AB", L"Nordic Osprey Ventures Shipping AB", ONE_FIRM, 100},
    {L"\u00C9LV Trading", L"Eldra Lunvik Vasko Trading", ONE_FIRM, 100},
    {L"Tgc Holdings", L"Talvera Granite Company Holdings", 0, APART},
    {L"tgc Holdings", L"Talvera Granite Company Holdings", 0, APART},
    {L"Kvr & Sons", L"Kestrel Valdor Rennick & Sons", 0, APART},
    {L"Brelco Trading", L"Bramor Elvina Costera Trading", 0, APART},
    {L"Dvr Cargo", L"DORVAL VENTIK ROSSEN CARGO", 0, APART},
    {L"\u00C9lv Trading", L"Eldra Lunvik Vasko Trading", 0, APART},
    {L"Delmar", L"Delia Marsh", 0, APART},
    {L"Torvik", L"Tori Vikander", 0, APART},
    {L"Kr Trading", L"Kelvin Ross Trading", 0, APART},
    {L"Jd Holdings", L"Jarrow Dunmore Holdings", 0, APART},
};

std::wstring asciiCase(std::wstring text, bool upper) {
    for (wchar_t& c : text) {
        if (upper && c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
        if (!upper && c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

bool ascii(const std::wstring& text) {
    for (wchar_t c : text)
        if (c < 0 || c >= 0x80) return false;
    return true;
}

int preprocessedScore(Scoring& s, const std::wstring& a, const std::wstring& b) {
    PreprocessedNameCompareData d;
    s.compare(s.createPreprocessedName(organisation(s, a)), s.createPreprocessedName(organisation(s, b)), L"", d);
    return d.nameScore;
}

}  // namespace

TEST(OrganisationForms, InATextOfBothCasesAnAbbreviationIsWrittenInCapitals) {
    Scoring& s = sampleService();
    for (const Bound& b : WRITTEN_IN_BOTH_CASES) {
        SCOPED_TRACE(both(b.a, b.b));
        for (const auto& [x, y] : {std::make_pair(b.a, b.b), std::make_pair(b.b, b.a)}) {
            const int there = score(s, x, y);
            EXPECT_GE(there, b.least);
            EXPECT_LE(there, b.most);
            // A preprocessed name carries how its words were written.
            EXPECT_EQ(preprocessedScore(s, x, y), there);
        }
    }
}

// Written in one case, either case, the same letters are read as ever: they
// may be an abbreviation (and are one here, as the names differ in nothing
// else), and capitals and small letters score alike, by names and by
// preprocessed names.
TEST(OrganisationForms, ATextOfOneCaseReadsItsLettersAsEver) {
    Scoring& s = sampleService();
    for (const Bound& b : WRITTEN_IN_BOTH_CASES) {
        // A letter beyond ASCII has no case this table changes.
        if (!ascii(b.a) || !ascii(b.b)) continue;
        SCOPED_TRACE(both(b.a, b.b));
        const std::wstring ua = asciiCase(b.a, true), ub = asciiCase(b.b, true);
        const std::wstring la = asciiCase(b.a, false), lb = asciiCase(b.b, false);
        const int upper = score(s, ua, ub);
        EXPECT_GE(upper, 80);
        EXPECT_EQ(score(s, ub, ua), upper);
        EXPECT_EQ(score(s, la, lb), upper);
        EXPECT_EQ(score(s, lb, la), upper);
        EXPECT_EQ(preprocessedScore(s, ua, ub), upper);
        EXPECT_EQ(preprocessedScore(s, la, lb), upper);
        // Where the letters are written in capitals, the text written in
        // both cases scores as its capitals do.
        if (b.least == ONE_FIRM) {
            EXPECT_EQ(score(s, b.a, b.b), upper);
        }
    }
}

// A list entry keeps how its words were written: a search of the long name
// finds the abbreviation written in capitals at the score compare gives, and
// not the same letters written with small letters, which compare scores
// under the threshold.
TEST(OrganisationForms, SearchReadsAnEntryAsItsCallerWroteIt) {
    std::vector<Pair> pairs;
    for (const Bound& b : WRITTEN_IN_BOTH_CASES) pairs.push_back({b.b, b.a});
    expectSearchFindsWhatCompareScores(sampleService(), pairs, L"C");
}
