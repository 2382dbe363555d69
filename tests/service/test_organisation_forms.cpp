// Organisation names through the sample configuration: the forms in which
// lists write one firm (& and AND, the conjunctions of other languages, the
// Arabic article written with a hyphen, joined to its word or in Arabic
// script, legal forms and their long forms and translations) score 100;
// two firms whose names differ in one stand-alone word of one or two
// characters stay under the documented threshold of 70, wherever the word
// stands: first, last, between two words, before a legal form or beside
// another letter. A search for one form finds the other stored in the
// sample datalist at the score compare gives.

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
    {L"KANUN-E-HONAR", L"KANUN I HONAR"},
    {L"J & K TRADING", L"J AND K TRADING"},
    // The Arabic article: hyphenated, joined to its word, on its own, and as
    // the Arabic-script module writes it.
    {L"AL-SAFWA BANK", L"ALSAFWA BANK"},
    {L"AS-SAFWA BANK", L"ALSAFWA BANK"},
    {L"AS-SAFWA BANK", L"AL-SAFWA BANK"},
    {L"ES-SAFWA BANK", L"AL SAFWA BANK"},
    {L"HARAKAT-UL TAMIR", L"HARAKAT AL-TAMIR"},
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
struct Place {
    const char* before;
    const char* after;
    bool betweenWords;    // Y, E and I here are the conjunction AND
    bool legalFormPlace;  // the last word, or one before a legal form
};
const Place PLACES[] = {
    {"", " TRADING LTD", false, false},      {"", " STEEL CORP", false, false},
    {"VITAMIN ", " INC", false, true},       {"PLAN ", "", false, true},
    {"NORTH ", " HARBOUR LTD", true, false}, {"GRAND ", " HOTEL GROUP", true, false},
    {"J ", " K HOLDINGS", false, false},     {"", "", false, true},
};
const char* const SHORT_WORDS[] = {"US", "AS", "AT", "UT", "AN", "UN", "EL", "UL", "ES", "ED", "UR",
                                   "AR", "AZ", "IT", "NO", "UP", "GO", "OX", "BY", "OR", "AM", "MY"};
// AS is also the legal form of Norway and Denmark where a legal form stands.
const std::set<std::string> LEGAL_FORM_WORDS{"AS"};

struct Generated {
    std::wstring a, b;
    bool sameFirm;
};

std::vector<Generated> generated() {
    std::vector<std::string> letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters.push_back(std::string(1, c));
    const std::vector<std::string> words(std::begin(SHORT_WORDS), std::end(SHORT_WORDS));
    const auto conjunction = [](const std::string& w) { return w == "Y" || w == "E" || w == "I"; };
    std::vector<Generated> out;
    for (const Place& p : PLACES) {
        for (const std::vector<std::string>* fill : std::vector<const std::vector<std::string>*>{&letters, &words}) {
            for (size_t i = 0; i < fill->size(); ++i) {
                for (size_t j = i + 1; j < fill->size(); ++j) {
                    const std::string& x = (*fill)[i];
                    const std::string& y = (*fill)[j];
                    if (p.legalFormPlace && (LEGAL_FORM_WORDS.count(x) || LEGAL_FORM_WORDS.count(y))) continue;
                    out.push_back({toWstring(p.before + x + p.after), toWstring(p.before + y + p.after),
                                   p.betweenWords && conjunction(x) && conjunction(y)});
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

// Every pair of letters and of short words in every place: two firms, but
// for two conjunctions between two words, which are AND both.
TEST(OrganisationForms, NamesApartInOneShortWordAreTwoFirms) {
    Scoring& s = sampleService();
    const std::vector<Generated> pairs = generated();
    // Under the sanitizers every seventh pair, taken from every place.
    const size_t stride = testsupport::Sanitized ? 7 : 1;
    size_t checked = 0, oneFirm = 0;
    for (size_t i = 0; i < pairs.size(); i += stride) {
        const Generated& g = pairs[i];
        SCOPED_TRACE(both(g.a, g.b));
        const int got = score(s, g.a, g.b);
        if (g.sameFirm) {
            EXPECT_EQ(got, 100);
            ++oneFirm;
        } else {
            EXPECT_LT(got, 70);
        }
        ++checked;
    }
    EXPECT_GT(pairs.size(), 4000u);
    EXPECT_EQ(checked, (pairs.size() + stride - 1) / stride);
    EXPECT_GT(oneFirm, 0u);
}

TEST(OrganisationForms, SearchFindsWhatCompareFinds) {
    Scoring& s = sampleService();
    std::vector<Pair> pairs = SAME_FIRM;
    pairs.insert(pairs.end(), TWO_FIRMS.begin(), TWO_FIRMS.end());
    for (size_t i = 0; i < pairs.size(); ++i)
        s.addName(L"sample", organisation(s, pairs[i].stored), L"F" + std::to_wstring(i), false);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Pair& p = pairs[i];
        SCOPED_TRACE(both(p.query, p.stored));
        const int compared = score(s, p.query, p.stored);
        SearchResults found;
        s.search(-1, organisation(s, p.query), {L"sample"}, L"", ORGANIZATIONSET, 100, 70, found);
        int hits = 0, scored = -1;
        for (const SearchMatch& m : found.matches)
            if (m.nameId == L"F" + std::to_wstring(i)) {
                ++hits;
                scored = m.nameScore;
            }
        if (compared >= 70) {
            EXPECT_EQ(hits, 1);
            EXPECT_EQ(scored, compared);
        } else {
            EXPECT_EQ(hits, 0);
        }
    }
    for (size_t i = 0; i < pairs.size(); ++i) s.deleteName(L"sample", L"F" + std::to_wstring(i));
}
