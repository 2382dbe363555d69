// What two persons' names share that namesakes share (PnScorer::
// namesakesOnly): no word, titles and particles only, own given names that
// meet nothing in the other name, or one word that stands among others in
// its field. The aligned reading, and the service's comparison of sounds,
// count for such a pair no more than the spelled readings (the service's
// tests hold the sounds to it).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PackedName.h"
#include "engine/PnScorer.h"
#include "pn_scorer_fixture.h"

using namespace onomix::questor;

namespace {

class Namesakes : public pntest::PnScorerFixture {
protected:
    Namesakes() {
        // A title and a particle of another culture than the names': the
        // names keep them as words.
        engine.taqs().add("SAYED", 18, 5, 'F');
        engine.taqs().add("AL", 18, 3, 'E');
    }
};

}  // namespace

TEST_F(Namesakes, WhatTheNamesShareTellsNamesakesFromOnePerson) {
    struct Case {
        const char *qGn, *qSn, *dGn, *dSn;
        bool namesakes;
    };
    const std::vector<Case> cases{
        // Nothing in common word by word: the fields' business (they may
        // meet written together).
        {"JOHN", "SMITH", "PETER", "BROWN", false},
        {"", "JUNJIE", "", "JUN JIE", false},
        // A title or a particle among other words, alone in common.
        {"SAYED KARIM", "NOORI", "SAYED HAMID", "ZADRAN", true},
        {"HAMID", "AL NOORI", "KARIM", "AL ZADRAN", true},
        // A word that is a particle somewhere and its field's only word is
        // a name.
        {"", "AL", "", "AL", false},
        // Brothers: their own names meet nothing, the father's and the
        // family's meet.
        {"HADI SAMIR", "FAROUK", "ZIAD SAMIR", "FAROUK", true},
        // One word in common, among others in its field.
        {"HAROON", "BAKHTARI", "HAROON ZAKI SEDIQ", "NAWABI", true},
        {"", "EISA", "EISA NABIL KHALIL", "FARID", true},
        // The longer field written as one word is that word.
        {"", "JUN", "", "JUN JIE", true},
        // One person: a short form, one own name left out, a spelling.
        {"ABDUL WAHID", "NOORI", "ABDUL", "WAHID", false},
        {"GABRIEL", "TOVEL RASK", "TOVEL", "RASK", false},
        {"JOHN", "SMITH", "JON", "SMITH", false},
        {"HADI SAMIR", "FAROUK", "HADY SAMIR", "FAROUK", false},
        // One word in common where each field holds one: the spelled
        // reading's own business.
        {"HAROON", "BAKHTARI", "HAROON", "NAWABI", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qGn) + "/" + c.qSn + " against " + c.dGn + "/" + c.dSn);
        const PackedName q = pack(c.qGn, c.qSn), d = pack(c.dGn, c.dSn);
        EXPECT_EQ(scorer.namesakesOnly(q, d), c.namesakes);
        // The same whichever name is the query.
        EXPECT_EQ(scorer.namesakesOnly(d, q), c.namesakes);
    }
}
