// Cutting names into tokens: the normalised name text, the tokens and their
// fields for each way of handing a name over, the token cursor, the
// classifier's own accessors and the process-wide instance.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "culture/BiTrigramClassifier.h"
#include "culture/test_classifier_fixture.h"
#include "runtime/pxexcept.h"

using namespace onomix::classifier;
using classifier_fixture::FixtureModel;

namespace {

struct Deleter {
    const Classifier* c;
    // Hands the Results back to the classifier that allocated it.
    void operator()(Results* r) const { c->release(r); }
};
typedef std::unique_ptr<Results, Deleter> ResultsPtr;

// Wrapping in unique_ptr releases the Results on every exit, including a failed ASSERT.
ResultsPtr allocate(const Classifier& c) { return ResultsPtr(c.allocate(), Deleter{&c}); }

// "TEXT/field" of every token, read back from the name text by the cursor.
std::vector<std::string> tokensOf(Results& r) {
    std::vector<std::string> out;
    const std::string text = r.name();
    // tokens() restarts the cursor, so the list can be read again after each association.
    for (TokenCursor* t = r.tokens(); t->valid(); t->advance()) {
        // Each token is cut from the normalised name by its begin and end offsets; field is 2
        // before the comma, 1 after it, 0 when no comma position is given.
        out.push_back(text.substr(t->begin(), t->end() - t->begin()) + "/" + std::to_string(t->field()));
    }
    return out;
}

typedef std::vector<std::string> Tokens;

}  // namespace

TEST(ClassifierPipelines, SurnameAndGivenName) {
    struct Case {
        const char* surname;
        const char* given;
        const char* name;
        Tokens tokens;
    };
    // Punctuation is dropped: the apostrophe joins OBRIEN, the hyphen splits SMITH off, and the
    // lone initial J stays lower case without a token.
    const Case cases[] = {
        {"Smith", "John", "SMITH, JOHN", {"SMITH/2", "JOHN/1"}},
        {"O'Brien-Smith", "J. Paul", "OBRIEN SMITH, j PAUL", {"OBRIEN/2", "SMITH/2", "PAUL/1"}},
        {nullptr, "John", ", JOHN", {"JOHN/1"}},
        {"Smith", nullptr, "SMITH,", {"SMITH/2"}},
        {nullptr, nullptr, ",", {}},
        {"", "", ",", {}},
        // Titles and placeholders are kept in lower case and not scored.
        {"Miss Lnu", "Mr Dr Mme Jr", "miss lnu, mr dr mme jr", {}},
        {"D~Angelo", "Ms Jo", "DANGELO, ms JO", {"DANGELO/2", "JO/1"}},
        // Digits, hyphens and bytes of 128 or above end a token.
        {"M\xC3\x9CLLER", "Anne2Marie", "m LLER, ANNE MARIE", {"LLER/2", "ANNE/1", "MARIE/1"}},
    };
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    for (const Case& k : cases) {
        // associate returns true for null or empty parts too; only the name and token list differ.
        EXPECT_TRUE(c.associate(r.get(), k.surname, k.given, true, false));
        EXPECT_STREQ(r->name(), k.name);
        EXPECT_EQ(tokensOf(*r), k.tokens) << k.name;
    }
}

TEST(ClassifierPipelines, TextForms) {
    struct Case {
        const char* text;
        bool fielded, isSurname;
        const char* name;
        Tokens tokens;
    };
    const Case cases[] = {
        {"Garcia Lopez, Maria", true, false, "GARCIA LOPEZ, MARIA", {"GARCIA/2", "LOPEZ/2", "MARIA/1"}},
        {"Smith John", true, false, "SMITH JOHN,", {"SMITH/2", "JOHN/2"}},  // no comma: all surname
        {"Ab,Cd,Ef", true, true, "AB, CD EF", {"AB/2", "CD/1", "EF/1"}},    // the first comma splits
        {"Smith, John", false, true, "SMITH JOHN,", {"SMITH/2", "JOHN/2"}},
        {"Smith, John", false, false, ", SMITH JOHN", {"SMITH/1", "JOHN/1"}},
        {"", true, false, ",", {}},
        {nullptr, false, true, ",", {}},
    };
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    for (const Case& k : cases) {
        // isGiven is not consulted: both values give the same reading.
        for (bool isGiven : {false, true}) {
            EXPECT_TRUE(c.associate(k.text, r.get(), k.fielded, k.isSurname, isGiven, true, false));
            EXPECT_STREQ(r->name(), k.name);
            EXPECT_EQ(tokensOf(*r), k.tokens) << k.name;
        }
    }
}

TEST(ClassifierPipelines, RangeFormReadsOnlyItsRange) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    const std::string text = "Garcia, Maria Jones";
    // The range stops inside "Jones": a comma after it must not be looked for.
    const char* b = text.data();
    EXPECT_TRUE(c.associate(b, b + 16, r.get(), true, false, false, true, false));
    EXPECT_STREQ(r->name(), "GARCIA, MARIA JO");
    EXPECT_EQ(tokensOf(*r), (Tokens{"GARCIA/2", "MARIA/1", "JO/1"}));
    // Not fielded, as surname: only "Maria" (8 to 13) is read, giving "MARIA,".
    EXPECT_TRUE(c.associate(b + 8, b + 13, r.get(), false, true, false, true, false));
    EXPECT_STREQ(r->name(), "MARIA,");
}

TEST(ClassifierPipelines, CommaPositionForm) {
    struct Case {
        const char* text;
        int commaPos;
        const char* name;
        Tokens tokens;
    };
    // A position of -1 means no split, so the name gets no comma; 0 puts every word in the given
    // name.
    const Case cases[] = {
        {"Dr. J. K.", -1, "dr j k", {}},
        {"Smith John", -1, "SMITH JOHN", {"SMITH/0", "JOHN/0"}},
        {"Smith John", 5, "SMITH, JOHN", {"SMITH/2", "JOHN/1"}},
        {"Smith John", 0, ", SMITH JOHN", {"SMITH/1", "JOHN/1"}},
        {"Smith John", 3, "SMI, TH JOHN", {"SMI/2", "TH/1", "JOHN/1"}},  // the position cuts a word
        {"SMITH", 5, "SMITH,", {"SMITH/2"}},
        {"SMITH", 99, "SMITH,", {"SMITH/2"}},  // beyond the text: its end
        {nullptr, 3, "", {}},
        {nullptr, -1, "", {}},
    };
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    for (const Case& k : cases) {
        EXPECT_TRUE(c.associate(r.get(), k.text, k.commaPos, true, false));
        EXPECT_STREQ(r->name(), k.name);
        EXPECT_EQ(tokensOf(*r), k.tokens) << k.name;
    }
}

TEST(ClassifierPipelines, CommaPositionBeyondTheTextReadsNothingPastIt) {
    // A heap copy without spare bytes: the sanitizer build reports any read
    // past the NUL.
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    std::unique_ptr<char[]> text(new char[6]);
    // Exactly the six bytes of "SMITH" and its NUL, so clamping the comma position to the text's
    // end must stop at the NUL.
    std::memcpy(text.get(), "SMITH", 6);
    EXPECT_TRUE(c.associate(r.get(), text.get(), 1 << 30, true, false));
    EXPECT_STREQ(r->name(), "SMITH,");
    EXPECT_EQ(r->decision(false), DECISION_CULTURE);
    // 1 is the Anglo culture, as the cursor test labels it.
    EXPECT_EQ(r->marked(), 1);
}

TEST(ClassifierPipelines, TitlesAndInitialsAloneDecideNothing) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    EXPECT_STREQ(r->name(), "");  // before the first association
    EXPECT_FALSE(r->tokens()->valid());
    EXPECT_TRUE(c.associate(r.get(), "Dr. J. K.", -1, true, false));
    EXPECT_STREQ(r->name(), "dr j k");
    // Titles and one-letter initials are kept lower case and give no tokens, so there is nothing
    // to decide and no culture is marked.
    EXPECT_EQ(r->decision(false), DECISION_NONE);
    EXPECT_EQ(r->marked(), 0);
    EXPECT_FALSE(r->tokens()->valid());
}

TEST(ClassifierPipelines, EachAssociationStartsAfresh) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    c.associate(r.get(), "Garcia Smith Li", "John", false, false);
    EXPECT_EQ(tokensOf(*r).size(), 4u);
    // Tokens, name and marks from the earlier call are all replaced, not added to.
    c.associate(r.get(), "Li", nullptr, false, false);
    EXPECT_STREQ(r->name(), "LI,");
    EXPECT_EQ(tokensOf(*r), (Tokens{"LI/2"}));
    EXPECT_EQ(r->marked(), 3);  // Chinese
}

TEST(ClassifierPipelines, CursorReadsTheTokensInOrder) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    c.associate(r.get(), "Smith", "Ali", true, false);
    TokenCursor* t = r->tokens();
    ASSERT_TRUE(t->valid());
    EXPECT_EQ(t->field(), 2);
    EXPECT_TRUE(t->lookup(1));   // Anglo
    EXPECT_FALSE(t->lookup(4));  // Hispanic
    // Valid culture numbers run from 1 to 17; 0, 18 to 21, negatives and larger values never count
    // as a dictionary hit.
    for (int x : {0, 18, 19, 20, 21, -1, 60}) EXPECT_FALSE(t->lookup(x)) << x;
    EXPECT_EQ(t->score(1, false), 1.0);  // a dictionary hit counts 1.0
    // The model score of SMITH's one known pair (SM, ITH): Anglo's share 4 x 373 / (2 x 369 x 5),
    // scaled by the smallest surname total 7379 over Anglo's 166027, then divided by SMITH's 10
    // pairs.
    EXPECT_DOUBLE_EQ(t->score(1, true), 7379.0 * (4.0 * 373 / (2.0 * 369 * 5)) / 166027 / 10);
    // Numbers 18 to 20 are read here as groups, giving the token's confidence where the group is
    // marked.
    EXPECT_EQ(t->score(0, false), 0.95);   // the token's confidence
    EXPECT_EQ(t->score(19, false), 0.95);  // European
    EXPECT_EQ(t->score(18, false), 0.0);   // not marked for SouthwestAsian
    // Numbers outside 0 to 20 give -1 rather than a score.
    EXPECT_EQ(t->score(21, false), -1.0);
    EXPECT_EQ(t->score(-1, false), -1.0);
    t->advance();
    ASSERT_TRUE(t->valid());
    EXPECT_EQ(t->field(), 1);
    EXPECT_TRUE(t->lookup(2) && t->lookup(13) && t->lookup(16));  // Arabic, Pakistani, Afghani
    EXPECT_EQ(t->score(18, false), 0.95);
    t->advance();
    EXPECT_FALSE(t->valid());
    t->advance();  // stays at the end
    EXPECT_FALSE(t->valid());
    EXPECT_TRUE(r->tokens()->valid());  // tokens() starts over
}

TEST(ClassifierPipelines, ScorerFailurePassesAndTheObjectStaysUsable) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    ResultsPtr r = allocate(c);
    // Scoring the fixture's XAV throws, and the exception leaves associate; tokens after it are
    // not read.
    EXPECT_THROW(c.associate(r.get(), "Smith Xav Li", nullptr, true, false), onomix::Exception);
    EXPECT_STREQ(r->name(), "SMITH XAV");  // what was read so far
    EXPECT_EQ(r->decision(false), DECISION_NONE);
    // The Results that saw the throw can be passed to associate again.
    EXPECT_TRUE(c.associate(r.get(), "Smith", nullptr, true, false));
    EXPECT_EQ(r->decision(false), DECISION_CULTURE);
    EXPECT_EQ(r->marked(), 1);
}

TEST(ClassifierPipelines, DecideGivesTheCultureRow) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    // decide gives a culture row, counted from 0, or -1 when no single culture is found.
    EXPECT_EQ(c.decide("Smith", "John"), 0);    // Anglo row
    EXPECT_EQ(c.decide("Garcia", nullptr), 1);  // Hispanic row
    EXPECT_EQ(c.decide(nullptr, "Li"), -1);     // LI is a surname only: no hit, no model score
    EXPECT_EQ(c.decide("Ali", nullptr), -1);    // three cultures
    EXPECT_EQ(c.decide(nullptr, nullptr), -1);
}

TEST(ClassifierPipelines, ClassifierAccessors) {
    FixtureModel m;
    BiTrigramClassifier c(m.view);
    EXPECT_EQ(c.count(), 17);
    EXPECT_STREQ(c.culture(0), "Anglo");
    EXPECT_STREQ(c.culture(16), "Afghani");
    EXPECT_EQ(c.culture(17), nullptr);
    EXPECT_EQ(c.culture(-1), nullptr);
    // Releasing null is accepted, and associating into a null Results returns false.
    c.release(nullptr);
    EXPECT_FALSE(c.associate(nullptr, "Smith", "John", true, false));
    ResultsPtr r = allocate(c);
    EXPECT_EQ(r->count(), 17);
    BiTrigramResults& b = static_cast<BiTrigramResults&>(*r);
    EXPECT_EQ(b.message(), nullptr);
    // Ranks outside 0 to 16 give -1 scores and numbers and null names.
    for (int rank : {-1, 17}) {
        EXPECT_EQ(b.score(rank), -1);
        EXPECT_EQ(b.number(rank), -1);
        EXPECT_EQ(b.culture(rank), nullptr);
    }
}

TEST(ClassifierPipelines, ProcessWideInstance) {
    Classifier* c = Classifier::instance();
    ASSERT_NE(c, nullptr);
    // Every call returns the same object, a BiTrigramClassifier bound to the compiled model rather
    // than a fixture.
    EXPECT_EQ(c, Classifier::instance());
    EXPECT_STREQ(Classifier::version(), "5.0.0.1-KQ-VRX-uPak005");
    EXPECT_EQ(&static_cast<BiTrigramClassifier*>(c)->model(), &onomix::classifier::data::compiledModel());
}
