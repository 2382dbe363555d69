// A person's forms under other field cultures, made from its forms under its
// own without parsing it again: only where the parser packs each field alike
// under the old and the new culture, and then byte for byte what packing it
// afresh gives.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/Comparer.h"
#include "engine/EngineErrors.h"
#include "engine/NameForms.h"
#include "engine/PackedName.h"
#include "engine/Parser.h"
#include "engine/QuestorImpl.h"
#include "support/names.h"

using namespace onomix::questor;
using nametest::person;

namespace {

const std::string RulesDir = std::string(ONOMIX_TEST_DATA) + "/engine/regularizer/";

// Cultures of the context below: 6 and 12 read one rules file, 7 another;
// 1 has a title of its own, 9 a given-name term of its own; 4, 8 and 10
// have nothing of their own.
class ReculturedForms : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.loadRegRules(RulesDir + "ph_to_f.txt", 6, 1);
        ctx.loadRegRules(RulesDir + "ph_to_f.txt", 12, 1);
        ctx.loadRegRules(RulesDir + "ck_to_k.txt", 7, 1);
        ctx.regularize(true);
        for (Culture c : {1, 4, 6, 7, 8, 9, 10, 12}) ctx.addTaq("DR", c, 5, 'F');
        ctx.addTaq("SIR", 1, 5, 'F');
        ctx.addTerm("BIN", 1, 9, 0.5);
    }
    NameForms formsOf(const std::string& gn, const std::string& sn, Culture gnCulture, Culture snCulture) {
        Name n = person(gn, sn);
        n.gnCulture = gnCulture;
        n.snCulture = snCulture;
        NameForms forms;
        makeNameForms(ctx.parser(), n, forms);
        return forms;
    }
    QuestorImpl ctx;
};

bool sameRecord(const PackedName& a, const PackedName& b) {
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.store(), b.store(), a.size()) == 0);
}

}  // namespace

TEST_F(ReculturedForms, FieldsPackAlikeWithTheSameTaqsTermsAndRules) {
    const struct {
        NameFieldType field;
        Culture a, b;
        bool alike;
        const char* why;
    } cases[] = {
        {1, 4, 4, true, "one culture"},
        {1, 4, 8, true, "nothing of their own"},
        {2, 8, 10, true, "nothing of their own"},
        {1, 6, 12, true, "one rules file"},
        {2, 12, 6, true, "one rules file"},
        {1, 6, 7, false, "two rules files"},
        {2, 6, 4, false, "rules under one only"},
        {1, 1, 4, false, "a title under one only"},
        {2, 4, 1, false, "a title under one only, which surnames read too"},
        {1, 9, 4, false, "a given-name term under one only"},
        {2, 9, 4, true, "a given-name term leaves surnames alike"},
        {1, -1, 4, false, "no culture has no TAQs"},
        {1, -1, 30, true, "neither has any table"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ctx.parser().packsAlike(c.field, c.a, c.b), c.alike)
            << c.why << ": field " << c.field << ", cultures " << c.a << " and " << c.b;
        EXPECT_EQ(ctx.parser().packsAlike(c.field, c.b, c.a), c.alike) << c.why << " (the other way round)";
    }
}

TEST_F(ReculturedForms, AlikeCulturesGiveTheFormsOfAFreshPacking) {
    const struct {
        const char* gn;
        const char* sn;
    } names[] = {
        {"PHILIP", "PHELPS"}, {"SIR JOHN", "MCKAY"}, {"DR ALI BIN", "RASHID"}, {"", "PHAM"}, {"JACK", ""},
    };
    const std::vector<Culture> cultures = {-1, 1, 4, 6, 7, 8, 9, 12};
    int recultured = 0, differing = 0;
    for (const auto& n : names)
        for (Culture gnFrom : cultures)
            for (Culture snFrom : cultures)
                for (Culture gnTo : cultures)
                    for (Culture snTo : cultures) {
                        const NameForms fresh = formsOf(n.gn, n.sn, gnTo, snTo);
                        const NameForms own = formsOf(n.gn, n.sn, gnFrom, snFrom);
                        const std::string what = std::string(n.gn) + " / " + n.sn + " from " + std::to_string(gnFrom) +
                                                 "," + std::to_string(snFrom) + " to " + std::to_string(gnTo) + "," +
                                                 std::to_string(snTo);
                        if (!ctx.parser().packsAlike(1, gnFrom, gnTo) || !ctx.parser().packsAlike(2, snFrom, snTo)) {
                            if (!sameRecord(own.packed, fresh.packed)) ++differing;
                            continue;
                        }
                        NameForms made;
                        reculturedForms(own, gnTo, snTo, made);
                        ++recultured;
                        EXPECT_TRUE(sameRecord(made.packed, fresh.packed)) << what;
                        ASSERT_EQ(made.hasReg, fresh.hasReg) << what;
                        if (fresh.hasReg) {
                            EXPECT_TRUE(sameRecord(made.regularized, fresh.regularized)) << what;
                        }
                        EXPECT_EQ(made.gnCulture, gnTo) << what;
                        EXPECT_EQ(made.snCulture, snTo) << what;
                        EXPECT_EQ(made.category, fresh.category) << what;
                    }
    // Both ways are taken: names moved to alike cultures, and names whose
    // records differ under cultures that are not.
    EXPECT_GT(recultured, 0);
    EXPECT_GT(differing, 0);
}

TEST(PackedRecultured, ReplacesTheFieldCulturesOnly) {
    QuestorImpl ctx;
    PackedName under4, underOthers, reg;
    bool hasReg = false;
    ctx.parser().createPn("ANNA MARIA", "SILVA", under4, reg, hasReg, 4, 4);
    ctx.parser().createPn("ANNA MARIA", "SILVA", underOthers, reg, hasReg, -1, 60);

    PackedName made;
    made.packRecultured(under4, -1, 60);
    ASSERT_EQ(made.size(), underOthers.size());
    EXPECT_EQ(std::memcmp(made.store(), underOthers.store(), made.size()), 0);
    EXPECT_EQ(made.fieldByte(1, PackedName::fieldCulture), 255u);
    EXPECT_EQ(made.fieldByte(2, PackedName::fieldCulture), 60u);
    EXPECT_EQ(made.fieldByte(3, PackedName::fieldCulture), 0u);
    // The record it was made from stays as it was.
    EXPECT_EQ(under4.fieldByte(1, PackedName::fieldCulture), 4u);

    // A culture that does not fit a byte is refused, and the record keeps
    // what it held.
    for (Culture bad : {-2, 256}) {
        try {
            made.packRecultured(under4, 4, bad);
            ADD_FAILURE() << "culture " << bad << " taken";
        } catch (const onomix::Exception& e) {
            EXPECT_EQ(e.code(), PackedRecordRefused.code) << bad;
        }
        ASSERT_EQ(made.size(), underOthers.size());
        EXPECT_EQ(std::memcmp(made.store(), underOthers.store(), made.size()), 0) << bad;
    }

    // An empty record makes an empty one.
    made.packRecultured(PackedName(), 4, 4);
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(made.size(), 0u);
}
