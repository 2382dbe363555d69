/*
 * Unit tests for QuestorImpl cover several areas: its default and settable flags, the environment
 * switch it reads when built, the table loaders and their coded errors, single-entry additions
 * with their per-table error strings, the stored log, and building preprocessed name blobs. Each
 * blob test checks the blob, attaches records to a copy of it, and then inspects the packed text,
 * the regularized form and the original-script text. Tests that depend on
 * ZYL_DISABLE_COMP_SINGLE_TOKEN set or unset it themselves, because the process environment is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/CompParms.h"
#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/PreprocessedName.h"
#include "engine/QuestorImpl.h"
#include "runtime/pxexcept.h"
#include "test_ref_util.h"

using namespace onomix::questor;

namespace {

// Builds a category 1 name; the cultures default to 1, and tests pass other values to see their
// order in the blob and which rules apply.
Name person(const std::string& gn, const std::string& sn, int gnCulture = 1, int snCulture = 1) {
    Name n;
    n.gn = gn;
    n.sn = sn;
    n.gnCulture = gnCulture;
    n.snCulture = snCulture;
    n.category = 1;
    return n;
}

// The records are attached to the blob's bytes, so the blob stays with them.
struct Attached {
    PreprocessedName blob;
    PackedName packed, reg;
    PackedOrigName orig;
    // Set by attach to show whether the regularized and original-script records exist; tests read
    // reg or orig only after checking these.
    bool hasReg = false, hasOrig = false;
};

void attach(const PreprocessedName& blob, Attached& a) {
    a.blob = blob;
    ASSERT_EQ(PreprocessedName::check(a.blob.data(), a.blob.size()), "");
    PreprocessedName::attach(a.blob, a.packed, a.reg, a.hasReg, a.orig, a.hasOrig);
}

}  // namespace

TEST(QuestorImpl, NewContextHasDefaultFlags) {
    // Unset first so a value left by another test cannot turn single-token compression off.
    unsetenv("ZYL_DISABLE_COMP_SINGLE_TOKEN");
    QuestorImpl q;
    EXPECT_FALSE(q.regularize());
    EXPECT_FALSE(q.onToPNListSearch());
    EXPECT_FALSE(q.mapBlanksToUnknown());
    EXPECT_FALSE(q.scoreLogging());
    EXPECT_TRUE(q.compressedBitsig());
    EXPECT_TRUE(q.compressedSingleToken());
    // The context's version and PreprocessedName's version must agree, here both 1.
    EXPECT_EQ(QuestorImpl::PreprocessedNameVersion(), 1);
    EXPECT_EQ(QuestorImpl::PreprocessedNameVersion(), PreprocessedName::version());
}

TEST(QuestorImpl, FlagSettersAreIndependent) {
    QuestorImpl q;
    q.regularize(true);
    q.compressedBitsig(false);
    q.compressedSingleToken(false);
    q.onToPNListSearch(true);
    q.mapBlanksToUnknown(true);
    q.scoreLoggingOn();
    EXPECT_TRUE(q.regularize());
    EXPECT_FALSE(q.compressedBitsig());
    EXPECT_FALSE(q.compressedSingleToken());
    EXPECT_TRUE(q.onToPNListSearch());
    EXPECT_TRUE(q.mapBlanksToUnknown());
    EXPECT_TRUE(q.scoreLogging());
    q.regularize(false);
    q.mapBlanksToUnknown(false);
    q.scoreLoggingOff();
    EXPECT_FALSE(q.regularize());
    EXPECT_FALSE(q.mapBlanksToUnknown());
    EXPECT_FALSE(q.scoreLogging());
    // compressedBitsig stays false after the other flags are reset, so each setter changes only
    // its own flag.
    EXPECT_FALSE(q.compressedBitsig());
    EXPECT_TRUE(q.onToPNListSearch());
}

TEST(QuestorImpl, SingleTokenSwitchReadAtConstruction) {
    struct Case {
        const char* value;  // null: unset
        bool expected;
    };
    // Unset and empty both keep compression on; any non-empty value, even "0" or "no", turns it
    // off.
    const Case cases[] = {{nullptr, true}, {"", true}, {"1", false}, {"0", false}, {"no", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("ZYL_DISABLE_COMP_SINGLE_TOKEN", c.value, 1);
        else
            unsetenv("ZYL_DISABLE_COMP_SINGLE_TOKEN");
        QuestorImpl q;
        EXPECT_EQ(q.compressedSingleToken(), c.expected);
        // Later changes of the environment do not reach this context.
        if (c.expected)
            setenv("ZYL_DISABLE_COMP_SINGLE_TOKEN", "1", 1);
        else
            unsetenv("ZYL_DISABLE_COMP_SINGLE_TOKEN");
        // The context built before the change keeps its value, while a new one sees the flipped
        // environment, hence the negated expectation.
        EXPECT_EQ(q.compressedSingleToken(), c.expected);
        QuestorImpl later;
        EXPECT_EQ(later.compressedSingleToken(), !c.expected);
    }
}

TEST(QuestorImpl, ParserIsBoundToThisContext) {
    // Only a maps blanks, so its empty type-1 field becomes FIELD_UNKNOWN while b's stays
    // FIELD_NONE; each parser reads its own context's flag.
    QuestorImpl a, b;
    a.mapBlanksToUnknown(true);
    NameFieldInfo fa, fb;
    fa.fieldType = fb.fieldType = 1;
    a.parser().parseField(fa);
    b.parser().parseField(fb);
    EXPECT_EQ(fa.state, FIELD_UNKNOWN);
    EXPECT_EQ(fb.state, FIELD_NONE);
}

TEST(QuestorImpl, LoadTaqsFillsThreeTables) {
    QuestorImpl q;
    q.loadTaqs(reftest::fixture("taq_full.txt"));
    // p and t start at values the lookup must overwrite: 'E' becomes 'F' and 0 becomes 4.
    TokenPosition p = 'E';
    TokenType t = 0;
    EXPECT_TRUE(q.taqs().isTaqAnyPos(std::string("DR"), 1, 1, p, t));
    EXPECT_EQ(t, 4);
    EXPECT_EQ(p, 'F');
    EXPECT_TRUE(q.taqVariants().related("MR", "MISTER", 4, 5));
    // loadTaqs fills the taq, taq-variant and taq-factor tables but leaves the general variants
    // table empty.
    EXPECT_FALSE(q.variants().hasVariants(std::string("MR"), 4));
    EXPECT_DOUBLE_EQ(q.taqFactors().factor(3, 1, 1), 0.5);
}

TEST(QuestorImpl, LoadersFillTheirTablesAndPassErrors) {
    QuestorImpl q;
    q.loadVariants(reftest::fixture("variants.txt"), 1);
    q.loadTerms(reftest::fixture("terms.txt"), 3);
    // Variants were loaded with argument 1, so only a query with 1 in that position finds the
    // pair; terms likewise match only for the 3 they were loaded with.
    EXPECT_TRUE(q.variants().related("JON", "JOHN", 1, 1));
    EXPECT_FALSE(q.variants().related("JON", "JOHN", 2, 1));
    EXPECT_TRUE(q.terms().isTerm(std::string("TRADING"), 3, 6));
    EXPECT_FALSE(q.terms().isTerm(std::string("TRADING"), 1, 6));

    const std::string missing = reftest::fixture("no_such_file.txt");
    // A missing file raises code QLMH002E followed by the path, from both loaders.
    EXPECT_EQ(reftest::errorOf([&] { q.loadVariants(missing, 1); }), "QLMH002E " + missing);
    EXPECT_EQ(reftest::errorOf([&] { q.loadRegRules(missing, 1, 1); }), "QLMH002E " + missing);
}

TEST(QuestorImpl, LoadRegRulesTakesCultureThenCategory) {
    QuestorImpl q;
    // The loader takes culture 4, then category 1, and returns 0; a query must give category 1
    // first, then culture 4. The text is rewritten in place, PHIL to FIL.
    EXPECT_EQ(q.loadRegRules(reftest::fixture("regularizer/ph_to_f.txt"), 4, 1), 0);
    std::string text = "PHIL";
    EXPECT_FALSE(q.regularizer().regularize(text, 4, 1));
    EXPECT_TRUE(q.regularizer().regularize(text, 1, 4));
    EXPECT_EQ(text, "FIL");
}

TEST(QuestorImpl, NativeVariantsOnlyForChineseScript) {
    QuestorImpl q;
    int code = 0, detail = 0, level = -1;
    // Script type 2 is refused with QLMH068E, detail 2 and level 2, and loads no groups; script
    // type 1 is accepted.
    std::string what = reftest::errorOf([&] { q.loadNativeVariants(reftest::fixture("orig_variants.txt"), 2); }, &code,
                                        &detail, &level);
    EXPECT_EQ(what.substr(0, 8), "QLMH068E");
    EXPECT_EQ(detail, 2);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(q.origVariants().groupCount(), 0);
    q.loadNativeVariants(reftest::fixture("orig_variants.txt"), 1);
    EXPECT_GT(q.origVariants().groupCount(), 0);
}

TEST(QuestorImpl, SingleEntriesAndTheirErrors) {
    QuestorImpl q;
    // The lower-case input with a trailing dot is stored as JON.
    EXPECT_TRUE(q.addVariant("jon.", "john", 1, 1, 0.9));  // cleaned as organisation text
    EXPECT_TRUE(q.variants().related("JON", "JOHN", 1, 1));
    EXPECT_TRUE(q.addTaqVariant("MR", "MISTER", 0.9, 1));
    EXPECT_TRUE(q.taqVariants().related("MR", "MISTER", 4, 1));
    EXPECT_TRUE(q.addTaq("sir", 1, 3, 'F'));
    EXPECT_TRUE(q.addTerm("ali", 1, 2, 0.4));
    EXPECT_TRUE(q.terms().isTerm(std::string("ALI"), 1, 2));

    // A weight of 1.5, a term weight of -0.1 and a taq factor of 2.0 all give QLMH012E, each kept
    // in its own table's error string.
    EXPECT_FALSE(q.addVariant("x", "y", 1, 1, 1.5));
    EXPECT_EQ(q.variantError().substr(0, 8), "QLMH012E");
    EXPECT_FALSE(q.addTaq("..", 1, 3, 'E'));
    EXPECT_EQ(q.taqError().substr(0, 8), "QLMH021E");
    EXPECT_FALSE(q.addTerm("a", 1, 1, -0.1));
    EXPECT_EQ(q.termError().substr(0, 8), "QLMH012E");
    EXPECT_FALSE(q.addTaqFactor(3, 1, 2.0, 1));
    EXPECT_EQ(q.taqFactorError().substr(0, 8), "QLMH012E");
    EXPECT_FALSE(q.addTaqVariant("", "MISTER", 0.9, 1));
    EXPECT_EQ(q.taqVariantError().substr(0, 8), "QLMH061E");
}

TEST(QuestorImpl, StoredExplanation) {
    QuestorImpl q;
    // Level 1 returns the first stored string; any other level, 0 or 2, returns the second.
    // clearLog empties both.
    EXPECT_EQ(q.logString(1), "");
    q.storeLog("{\"a\":1}", "a=1");
    EXPECT_EQ(q.logString(1), "{\"a\":1}");
    EXPECT_EQ(q.logString(0), "a=1");
    EXPECT_EQ(q.logString(2), "a=1");
    q.clearLog();
    EXPECT_EQ(q.logString(1), "");
    EXPECT_EQ(q.logString(0), "");
}

TEST(QuestorImpl, PreprocessedPersonName) {
    QuestorImpl q;
    PreprocessedName blob = q.createPreprocessedName(person("John", "Smith", 4, 6));
    // The blob reserves at least 1024 bytes even though this name is short.
    EXPECT_GE(blob.capacity(), 1024u);
    ASSERT_GE(blob.size(), 5u);
    EXPECT_EQ(blob[0], 1);
    EXPECT_EQ(blob[1], 1);
    EXPECT_EQ(blob[2], 6);  // surname culture first
    EXPECT_EQ(blob[3], 4);
    Attached a;
    attach(blob, a);
    // Text is upper-cased, with the given name then the surname, joined by a space.
    EXPECT_EQ(a.packed.nameText(), "JOHN SMITH");
    EXPECT_FALSE(a.hasReg);
    EXPECT_FALSE(a.hasOrig);
}

TEST(QuestorImpl, PreprocessedNameCarriesRegularizedForm) {
    QuestorImpl q;
    // Rules are loaded for culture 6, the surname's, so only PHELPS becomes FELPS; PHILIP, in
    // culture 4, stays. The packed record keeps the unregularized text.
    q.loadRegRules(reftest::fixture("regularizer/ph_to_f.txt"), 6, 1);
    q.regularize(true);
    Attached a;
    attach(q.createPreprocessedName(person("Philip", "Phelps", 4, 6)), a);
    EXPECT_TRUE(a.hasReg);
    EXPECT_EQ(a.packed.nameText(), "PHILIP PHELPS");
    EXPECT_EQ(a.reg.nameText(), "PHILIP FELPS");
}

TEST(QuestorImpl, PreprocessedOrganisationHasNoRegularizedForm) {
    QuestorImpl q;
    // For category 2 the organisation rules rewrite the packed text itself to PHELPS & CO, and no
    // separate regularized record appears.
    q.loadRegRules(reftest::fixture("regularizer/org_company.txt"), 0, 2);
    q.loadRegRules(reftest::fixture("regularizer/ph_to_f.txt"), 0, 1);
    q.regularize(true);
    Name n;
    n.gn = "Phelps and Company";
    n.category = 2;
    n.gnCulture = 1;
    Attached a;
    attach(q.createPreprocessedName(n), a);
    EXPECT_FALSE(a.hasReg);
    EXPECT_EQ(a.packed.nameCategory(), 2);
    EXPECT_EQ(a.packed.nameText(), "PHELPS & CO");
}

TEST(QuestorImpl, PreprocessedChineseNameKeepsOriginalText) {
    QuestorImpl q;
    Name n = person("Xiaoming", "Wang", 3, 3);
    // Script type 1 with original texts adds a record whose first text is the surname and second
    // the given name.
    n.scriptType = 1;
    n.origSn = "\xe7\x8e\x8b";              // surname
    n.origGn = "\xe5\xb0\x8f\xe6\x98\x8e";  // given name
    Attached a;
    attach(q.createPreprocessedName(n), a);
    ASSERT_TRUE(a.hasOrig);
    EXPECT_EQ(a.orig.first(), n.origSn);
    EXPECT_EQ(a.orig.second(), n.origGn);

    // Another script type gives no original-script record.
    n.scriptType = 2;
    Attached b;
    attach(q.createPreprocessedName(n), b);
    EXPECT_FALSE(b.hasOrig);
}

TEST(QuestorImpl, PreprocessedNameOfBadInputIsValidOrCodedError) {
    QuestorImpl q;
    const std::string longWords = [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "ABCDEFGHIJ ";
        return s;
    }();
    struct Case {
        std::string gn, sn, origGn, origSn;
        int category, scriptType;
        bool fits;  // false: the packed name exceeds a length byte
    };
    // Invalid UTF-8, punctuation or whitespace only, 500-byte texts and category 0 must all give a
    // valid blob; only the two-long-texts case must fail with QLMH081E.
    const Case cases[] = {
        {"", "", "", "", 1, 0, true},
        {",.-", " \t\r\n", "", "", 1, 0, true},
        {"\xff\xfe\xc3", "\xc3(", "\xc3(\xff", "\xe5\xb0", 1, 1, true},
        {std::string(500, 'a'), "", std::string(500, '\xe5'), std::string(500, '\x80'), 1, 1, true},
        // Two texts of 120 bytes: 241 bytes of text leave no room for the
        // field records within 255 bytes.
        {std::string(500, 'a'), std::string(500, 'b'), "", "", 1, 0, false},
        {longWords, "SMITH", "", "", 1, 0, true},
        {std::string(500, 'x'), "", std::string(500, '\xc3'), "", 2, 1, true},
        {"", "", "", "", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gn.substr(0, 20));
        Name n = person(c.gn, c.sn);
        n.origGn = c.origGn;
        n.origSn = c.origSn;
        n.category = c.category;
        n.scriptType = c.scriptType;
        PreprocessedName blob;
        // errorOf returns the thrown message, or empty on success; on a throw, blob keeps its
        // default value.
        std::string what = reftest::errorOf([&] { blob = q.createPreprocessedName(n); });
        if (c.fits) {
            EXPECT_EQ(what, "");
            EXPECT_EQ(PreprocessedName::check(blob.data(), blob.size()), "");
        } else {
            EXPECT_EQ(what.substr(0, 8), "QLMH081E");
        }
    }

    // Two long fields of sixteen tokens each no longer fit a length byte.
    std::string many;
    // Sixteen copies of "ABCDEF " make 112 bytes per field, 224 across both fields.
    for (int i = 0; i < 16; ++i) many += "ABCDEF ";
    std::string what = reftest::errorOf([&] { q.createPreprocessedName(person(many, many)); });
    EXPECT_EQ(what.substr(0, 8), "QLMH081E");
}
