// The comparison of sounds, through the public Scoring class over the
// sample configuration: a name read from another script meets a Latin one
// in the sounds that script tells apart, but what namesakes share (their own
// names differ, or one word among others in its field is all they have in
// common) keeps the score its spelling gives.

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

}  // namespace

TEST(SoundsOfNamesakes, WhatNamesakesShareKeepsItsSpelledScore) {
    Scoring& s = sampleService();
    struct Case {
        const wchar_t *script, *latin;
        bool namesakes;
    };
    const std::vector<Case> cases{
        // Brothers: their own names differ, the father's and the family's
        // meet.
        {L"هادي سمير فاروق", L"ZIAD SAMIR FAROUK", true},
        // One word in common, among others in its field.
        {L"عيسى", L"EISA NABIL KHALIL FARID", true},
        {L"شريف", L"CHERIF SAMIR AZIZ HADI", true},
        // One person written in two scripts: the sounds still count.
        {L"هادي سمير فاروق", L"HADY SAMIR FAROUK", false},
        {L"عيسى نبيل خليل", L"EISA NABIL KHALIL", false},
        {L"شريف سمير", L"CHERIF SAMIR", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.script) + " / " + narrow(c.latin));
        CompareData d;
        s.compare(s.createName(PERSONALSET, c.script), s.createName(PERSONALSET, c.latin), L"", true, d);
        // The spelled score: the script name's Latin spelling against the
        // other, which has no sounds to meet in.
        CompareData spelled;
        s.compare(s.createName(PERSONALSET, d.name1.fullName), s.createName(PERSONALSET, c.latin), L"", false, spelled);
        const bool sounds = narrow(d.log).find("comparing_sound_forms") != std::string::npos;
        if (c.namesakes) {
            EXPECT_FALSE(sounds);
            // Brothers whose own given names fail their field's threshold
            // are held under a match across scripts, below the spelled
            // score; others keep it.
            if (narrow(d.log).find("given_names_fail_across_scripts") != std::string::npos)
                EXPECT_LT(d.nameScore, spelled.nameScore);
            else
                EXPECT_EQ(d.nameScore, spelled.nameScore);
            EXPECT_LT(d.nameScore, 70);
        } else {
            EXPECT_TRUE(sounds);
            EXPECT_GT(d.nameScore, spelled.nameScore);
        }
    }
}

TEST(SoundsOfNamesakes, AFieldSilencedInOneNameOnlyKeepsTheSpelledScore) {
    // The sound rules leave some short surnames without a sound (LI): such
    // a surname against a sounding one would be scored as a surname the
    // name does not have, well above what two differing surnames score.
    Scoring& s = sampleService();
    struct Case {
        const wchar_t *script, *latin;
    };
    const std::vector<Case> cases{
        {L"李明", L"WANG MING"},
        {L"李伟", L"ZHANG WEI"},
        {L"李强", L"HUANG QIANG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.script) + " / " + narrow(c.latin));
        CompareData d;
        s.compare(s.createName(PERSONALSET, c.script), s.createName(PERSONALSET, c.latin), L"", true, d);
        CompareData spelled;
        s.compare(s.createName(PERSONALSET, d.name1.fullName), s.createName(PERSONALSET, c.latin), L"", false, spelled);
        EXPECT_EQ(narrow(d.log).find("comparing_sound_forms"), std::string::npos);
        EXPECT_EQ(d.nameScore, spelled.nameScore);
        EXPECT_LT(d.nameScore, 70);
    }
    // The same persons still meet.
    for (const wchar_t* latin : {L"LI MING", L"LEE MING"}) {
        CompareData d;
        s.compare(s.createName(PERSONALSET, L"李明"), s.createName(PERSONALSET, latin), L"", false, d);
        EXPECT_GE(d.nameScore, 85) << narrow(latin);
    }
}
