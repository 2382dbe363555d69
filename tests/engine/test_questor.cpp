/*
 * Exercises the public engine Questor and the Comparer beneath it. Covered are loading reference
 * tables from the heart fixtures, single-entry additions with their error texts, flags forwarded
 * to the context, and stored or returned score explanations. Also tested are threshold decisions,
 * the original-script check for Chinese names, blobs scored with compare, and refusal of bad
 * cultures and blobs. Several tests require that a Comparer reused across calls, or shared among
 * threads, scores exactly like one built for each call, because comparers keep packed and re-read
 * names between calls. raised turns an engine exception into comparable fields.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/CompParms.h"
#include "engine/Comparer.h"
#include "engine/Questor.h"
#include "engine/QuestorImpl.h"
#include "runtime/pxexcept.h"
#include "support/names.h"
#include "support/reference_data.h"
#include "test_ref_util.h"

using namespace onomix::questor;
using onomix::Exception;

namespace {

// Fixture directory under the test data root given at build time by ONOMIX_TEST_DATA.
const std::string HeartDir = std::string(ONOMIX_TEST_DATA) + "/engine/heart";

std::string heartFixture(const std::string& name) { return HeartDir + "/" + name; }

using nametest::chinese;
using nametest::organisation;
using nametest::person;

// Message id, code and detail of the engine error a call raises.
struct Raised {
    std::string text;
    int code = -1;
    int detail = -1;
    char module = 0;
};
// When f throws nothing, the fields keep their defaults (empty text, code and detail -1, module
// 0), so a test expecting an error fails on its text check. Exceptions of other types are not
// caught and propagate.
Raised raised(const std::function<void()>& f) {
    Raised r;
    try {
        f();
    } catch (const Exception& e) {
        r.text = e.what();
        r.code = e.code();
        r.detail = e.detail();
        r.module = e.module();
    }
    return r;
}

void expectSameScores(const ScoreInfo& a, const ScoreInfo& b, const std::string& what) {
    EXPECT_DOUBLE_EQ(a.nmScore, b.nmScore) << what;
    EXPECT_DOUBLE_EQ(a.gnScore, b.gnScore) << what;
    EXPECT_DOUBLE_EQ(a.snScore, b.snScore) << what;
}

class QuestorTest : public ::testing::Test {
protected:
    // Loads every heart table, then the native variants with argument 1, the value the tests show
    // accepted; argument 2 is refused in NativeVariantsOnlyForChineseScript.
    void loadAll() {
        refdata::load(engine, HeartDir);
        engine.loadNativeVariants(heartFixture("native.txt"), 1);
    }
    Questor engine;
};

}  // namespace

TEST_F(QuestorTest, Version) { EXPECT_EQ(engine.version(), "5.0.0.1-KQ-VRX-uPak005"); }

// The expected values come from the fixture files: title DR of type 5, variant scores 0.95 and
// 0.9, taq factor 0.5 and three native variant groups.
TEST_F(QuestorTest, LoadersFillTheContextTables) {
    loadAll();
    const QuestorImpl& ctx = engine.engine();
    TokenPosition pos = 'E';
    TokenType type = 0;
    EXPECT_TRUE(ctx.taqs().isTaqAnyPos("DR", 1, 0, pos, type));
    EXPECT_EQ(type, 5);
    EXPECT_DOUBLE_EQ(ctx.taqVariants().score("LTD", "LIMITED", 4, 0), 1.0);
    EXPECT_DOUBLE_EQ(ctx.taqFactors().factor(6, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(ctx.variants().score("JOHN", "JON", 1, 0), 0.95);
    EXPECT_DOUBLE_EQ(ctx.variants().score("SMITH", "SMYTH", 2, 0), 0.9);
    EXPECT_DOUBLE_EQ(ctx.variants().score("INTERNATIONAL", "INTL", 3, 0), 0.95);
    EXPECT_TRUE(ctx.terms().isTerm("GROUP", 3, 0));
    EXPECT_EQ(ctx.origVariants().groupCount(), 3);
}

// The refusal carries module H, code 68 and detail 2, the refused argument, and no groups are
// loaded.
TEST_F(QuestorTest, NativeVariantsOnlyForChineseScript) {
    const Raised r = raised([&] { engine.loadNativeVariants(heartFixture("native.txt"), 2); });
    EXPECT_EQ(r.text.substr(0, 8), "QLMH068E");
    EXPECT_EQ(r.module, 'H');
    EXPECT_EQ(r.code, 68);
    EXPECT_EQ(r.detail, 2);
    EXPECT_EQ(engine.engine().origVariants().groupCount(), 0);
}

// A path that cannot be opened is raised as QLMH002E rather than read as an empty table.
TEST_F(QuestorTest, MissingFileIsACodedError) {
    const Raised r = raised([&] { engine.loadVariants(heartFixture("no_such_file.txt"), 1); });
    EXPECT_EQ(r.text.substr(0, 8), "QLMH002E");
}

TEST_F(QuestorTest, RefusedLinesCarryTheirFileAndLine) {
    // The text stays the engine's; the file and the line of the refused row
    // come with it, counted from the top of the file (version section,
    // comments and blank lines included).
    const std::string version = "[version]\n1.0\n\n# comment\n";
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(Questor&, const std::string&)> load;
        std::string text;
        long long line;
    } cases[] = {
        {"taqs", version + "[taqs]\nMR,5,F,A\nDR,8,F,A\n", [](Questor& q, const std::string& p) { q.loadTaqs(p); },
         "QLMH016E DR,8,F,A", 7},
        {"taq factors", version + "[taqFactors]\n5,3,0.5,A\n", [](Questor& q, const std::string& p) { q.loadTaqs(p); },
         "QLMH020E 5,3,0.5,A", 6},
        {"terms", version + "[terms]\nAND,0.2,A\n\nLTD,2,A\n",
         [](Questor& q, const std::string& p) { q.loadTerms(p, 3); }, "QLMH012E LTD,2,A", 8},
        {"variants", version + "[variants]\n0.9,JON:JOHN,1\n0.9,JON:JOHN,x\n",
         [](Questor& q, const std::string& p) { q.loadVariants(p, 1); }, "QLMH015E 0.9,JON:JOHN,x", 7},
        {"headerless variants", "0.9,JON:JOHN,1\n0.9,JON:JOHN,x\n",
         [](Questor& q, const std::string& p) { q.loadVariants(p, 1); }, "QLMH015E 0.9,JON:JOHN,x", 2},
        {"native variants", "# c\n0.9,張:张,3\n\n0.9,陳:陈,x\n",
         [](Questor& q, const std::string& p) { q.loadNativeVariants(p, 1); }, "QLMH015E 0.9,陳:陈,x", 4},
    };
    // A new Questor per case keeps rows loaded by one case out of the next. Only FileError is
    // caught, so any other error type fails the test as an uncaught exception.
    for (const Case& c : cases) {
        Questor q;
        const std::string path = reftest::writeFile("refused.txt", c.bytes);
        try {
            c.load(q, path);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const onomix::FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.text) << c.what;
            EXPECT_EQ(e.path(), path) << c.what;
            EXPECT_EQ(e.line(), c.line) << c.what;
        }
    }
}

TEST_F(QuestorTest, SingleEntriesAndTheirErrors) {
    // Each add returns false on a refused entry and leaves the message in its error accessor. Text
    // is cleaned first, so Bob is stored as BOB, while . and ..., which clean to nothing, are
    // refused. Factors, variant scores and term values above 1 are refused.
    EXPECT_TRUE(engine.addTaq("Mr.", 1, 5, 'F'));
    EXPECT_FALSE(engine.addTaq(".", 1, 5, 'F'));
    EXPECT_EQ(engine.taqError(), "QLMH021E ,1");
    EXPECT_TRUE(engine.addTaqFactor(5, 1, 0.5, 1));
    EXPECT_FALSE(engine.addTaqFactor(5, 1, 1.5, 1));
    EXPECT_TRUE(engine.addTaqVariant("MR", "MISTER", 0.9, 1));
    EXPECT_FALSE(engine.addTaqVariant("MR", "MISTER", 1.2, 1));
    EXPECT_EQ(engine.taqVariantError(), "QLMH012E");
    EXPECT_TRUE(engine.addVariant("Bob", "robert", 1, 1, 0.9));
    EXPECT_DOUBLE_EQ(engine.engine().variants().score("BOB", "ROBERT", 1, 1), 0.9);
    EXPECT_FALSE(engine.addVariant("...", "ROBERT", 1, 1, 0.9));
    EXPECT_EQ(engine.variantError(), "QLMH061E");
    EXPECT_TRUE(engine.addTerm("Group", 3, 0, 0.5));
    EXPECT_FALSE(engine.addTerm("Group", 3, 0, 2.0));
    EXPECT_EQ(engine.termError(), "QLMH012E");
}

// Defaults are regularization off, compressedBitsig on and the other two off. Each setter on
// Questor must reach the context it wraps.
TEST_F(QuestorTest, FlagsForwardToTheContext) {
    EXPECT_FALSE(engine.regularize());
    EXPECT_TRUE(engine.compressedBitsig());
    EXPECT_FALSE(engine.onToPNListSearch());
    EXPECT_FALSE(engine.mapBlanksToUnknown());
    engine.regularize(true);
    engine.compressedBitsig(false);
    engine.onToPNListSearch(true);
    engine.mapBlanksToUnknown(true);
    EXPECT_TRUE(engine.engine().regularize());
    EXPECT_FALSE(engine.engine().compressedBitsig());
    EXPECT_TRUE(engine.engine().onToPNListSearch());
    EXPECT_TRUE(engine.engine().mapBlanksToUnknown());
    engine.scoreLoggingOn();
    EXPECT_TRUE(engine.engine().scoreLogging());
    engine.scoreLoggingOff();
    EXPECT_FALSE(engine.engine().scoreLogging());
}

// logString with 1 gives JSON starting with [. Argument 0 gives a different text form, and 2 or -7
// give that same text form.
TEST_F(QuestorTest, StoredExplanation) {
    loadAll();
    EXPECT_EQ(engine.logString(Questor::LogJson), "");
    engine.scoreLoggingOn();
    const ScoreInfo s = engine.nameScore(person("JOHN", "SMITH"), person("JON", "SMYTH"), nullptr, nullptr);
    const std::string json = engine.logString(1);
    const std::string text = engine.logString(0);
    EXPECT_NE(json.find("\"comparing_names\""), std::string::npos);
    EXPECT_NE(json.find("\"scores\""), std::string::npos);
    EXPECT_EQ(json[0], '[');
    EXPECT_NE(text, json);
    EXPECT_NE(text.find("comparing_names"), std::string::npos);
    EXPECT_EQ(engine.logString(2), text);
    EXPECT_EQ(engine.logString(-7), text);
    // The expected value weights the given-name variant score 0.95 by 0.8 and the surname score
    // 0.9 by 1: (0.76 + 0.9) / 1.8, about 0.922.
    EXPECT_DOUBLE_EQ(s.nmScore, (0.8 * 0.95 + 0.9) / 1.8);

    // A comparison without logging leaves the stored explanation alone.
    engine.scoreLoggingOff();
    engine.nameScore(person("MARY", "JONES"), person("MARY", "JONES"), nullptr, nullptr);
    EXPECT_EQ(engine.logString(1), json);

    // A logged nameMatch replaces it.
    engine.scoreLoggingOn();
    engine.nameMatch(organisation("ACME"), organisation("ACME"), nullptr, nullptr, nullptr);
    EXPECT_NE(engine.logString(1).find("comparing_organization_names"), std::string::npos);

    engine.clearLog();
    EXPECT_EQ(engine.logString(1), "");
    EXPECT_EQ(engine.logString(0), "");
}

TEST_F(QuestorTest, ExplanationHandedBackLeavesTheStoredOneAlone) {
    loadAll();
    engine.scoreLoggingOn();
    const ScoreInfo logged = engine.nameScore(person("JOHN", "SMITH"), person("JON", "SMYTH"), nullptr, nullptr);
    const std::string stored = engine.logString(Questor::LogJson);
    engine.scoreLoggingOff();

    // The same comparison, explained to the caller: the same scores and
    // explanation, nothing stored and the switch untouched.
    std::string json;
    // The overload taking a string returns the explanation through it instead of storing it. With
    // logging off it must still give the same JSON and scores as the logged call.
    const ScoreInfo s = engine.nameScore(person("JOHN", "SMITH"), person("JON", "SMYTH"), nullptr, nullptr, json);
    EXPECT_EQ(json, stored);
    EXPECT_DOUBLE_EQ(s.nmScore, logged.nmScore);
    EXPECT_DOUBLE_EQ(s.gnScore, logged.gnScore);
    EXPECT_DOUBLE_EQ(s.snScore, logged.snScore);
    EXPECT_FALSE(engine.engine().scoreLogging());

    engine.clearLog();
    engine.nameScore(organisation("ACME"), organisation("ACME"), nullptr, nullptr, json);
    EXPECT_NE(json.find("comparing_organization_names"), std::string::npos);
    EXPECT_EQ(engine.logString(Questor::LogJson), "");
}

TEST_F(QuestorTest, OrganisationsTakeTheOrganisationRecord) {
    loadAll();
    const Name a = organisation("ACME INTERNATIONAL GROUP"), b = organisation("ACME INTL GROUP");
    ScoreInfo info;
    // An organisation pair fills only the whole-name score; both field scores stay 0.
    EXPECT_TRUE(engine.nameMatch(a, b, nullptr, nullptr, &info));
    EXPECT_GT(info.nmScore, 0.9);
    EXPECT_EQ(info.gnScore, 0.0);
    EXPECT_EQ(info.snScore, 0.0);

    // The caller's first record serves as the organisation record.
    CompParms strict(0, 3);
    strict.nameThreshold = 1.0;
    EXPECT_FALSE(engine.nameMatch(a, b, &strict, nullptr, &info));
    EXPECT_LT(info.nmScore, 1.0);
}

TEST_F(QuestorTest, PersonAgainstOrganisationIsScoredAsOrganisations) {
    // A person on one side and an organisation on the other are scored as two organisations. Field
    // scores stay 0, and the explanation names an organisation comparison.
    const Name p = person("ACME", "TRADING"), o = organisation("ACME TRADING");
    CompParms rec(0, 1);  // whatever its field type, it is the organisation record here
    ScoreInfo info;
    // Threshold 0 lets even the unrelated bank name match, which shows that this record is the one
    // consulted.
    rec.nameThreshold = 0.0;
    EXPECT_TRUE(engine.nameMatch(p, organisation("BLUE RIVER BANK"), &rec, nullptr, &info));
    EXPECT_EQ(info.gnScore, 0.0);
    EXPECT_EQ(info.snScore, 0.0);
    engine.scoreLoggingOn();
    const ScoreInfo s = engine.nameScore(o, p, nullptr, nullptr);
    EXPECT_EQ(s.nmScore, 1.0);  // the same whole-name text
    EXPECT_NE(engine.logString(1).find("comparing_organization_names"), std::string::npos);
}

TEST_F(QuestorTest, GivenNameJustBelowItsThresholdIsNoMatch) {
    loadAll();
    const Name q = person("JOHN", "SMITH"), d = person("JON", "SMITH");
    CompParms gn(0, 1), sn(0, 2);
    gn.weight = 0.0;  // the whole-name score is then the surname score, 1
    ScoreInfo info;
    EXPECT_TRUE(engine.nameMatch(q, d, &gn, &sn, &info));
    EXPECT_DOUBLE_EQ(info.gnScore, 0.95);  // the variant score of JOHN and JON
    EXPECT_EQ(info.nmScore, 1.0);
    const double gnScore = info.gnScore;

    // The threshold is met on equality: exactly 0.95 matches. The next double above it fails while
    // nmScore stays 1, so the field threshold alone decides.
    gn.threshold = gnScore;  // reaching the threshold is enough
    EXPECT_TRUE(engine.nameMatch(q, d, &gn, &sn, &info));
    gn.threshold = std::nextafter(gnScore, 1.0);
    EXPECT_FALSE(engine.nameMatch(q, d, &gn, &sn, &info));
    EXPECT_EQ(info.nmScore, 1.0);

    // The same for the surname threshold.
    gn.threshold = 0.4899;
    sn.threshold = 1.0;
    EXPECT_FALSE(engine.nameMatch(q, person("JOHN", "SMYTH"), &gn, &sn, &info));
}

TEST_F(QuestorTest, ChineseNamesGetTheOriginalScriptCheck) {
    loadAll();
    struct Case {
        const char* what;
        Name q, d;
        double nm;
        bool match;
    };
    // Field scores are 1 in every case, so the whole-name score shown comes from the
    // original-script check: 1, 0.98, 0.86, or 0 with no match. When only one name is in Chinese
    // script, the check is skipped.
    const std::vector<Case> cases{
        {"same characters", chinese("伟", "张"), chinese("伟", "张"), 1.0, true},
        {"variant characters", chinese("伟", "张"), chinese("偉", "張"), 0.98, true},
        {"swapped characters", chinese("伟", "张"), chinese("张", "伟"), 0.86, true},
        {"other characters", chinese("伟", "张"), chinese("薇", "章"), 0.0, false},
        // Only when both names are in Chinese script.
        {"one not Chinese", chinese("伟", "张"), chinese("薇", "章", 0), 1.0, true},
    };
    for (const Case& c : cases) {
        ScoreInfo info;
        EXPECT_EQ(engine.nameMatch(c.q, c.d, nullptr, nullptr, &info), c.match) << c.what;
        EXPECT_DOUBLE_EQ(info.nmScore, c.nm) << c.what;
        EXPECT_EQ(info.gnScore, 1.0) << c.what;
        EXPECT_EQ(info.snScore, 1.0) << c.what;
        // nameScore must return the three scores nameMatch filled in.
        expectSameScores(engine.nameScore(c.q, c.d, nullptr, nullptr), info, c.what);
    }
}

TEST_F(QuestorTest, ChineseCheckNeedsBothFieldScoresToPass) {
    loadAll();
    // Given names WEI against LI fail their threshold: no original-script
    // check, so the differing characters do not zero the score.
    Name q = chinese("伟", "张"), d = chinese("薇", "章");
    // Only the data's given field is changed, so the characters still differ but the given-name
    // score now falls below the threshold tested next.
    d.gn = "LI";
    const ScoreInfo s = engine.nameScore(q, d, nullptr, nullptr);
    EXPECT_LT(s.gnScore, 0.4899);
    EXPECT_GT(s.nmScore, 0.0);
}

TEST_F(QuestorTest, CompareOnBlobsScoresLikeNameScore) {
    loadAll();
    struct Case {
        const char* what;
        Name q, d;
    };
    const std::vector<Case> cases{
        {"persons", person("JOHN", "SMITH", 1), person("JON", "SMYTH", 1)},
        {"persons with an initial", person("J", "SMITH"), person("JOHN", "SMITH")},
        {"persons with titles", person("DR JOHN", "SMITH JR"), person("JOHN", "SMITH SR")},
        {"unknown and none", person("FNU", "SMITH"), person("JOHN", "")},
        {"organisations", organisation("ACME INTERNATIONAL LTD"), organisation("ACME INTL LIMITED")},
        {"person and organisation", person("ACME", "TRADING"), organisation("ACME TRADING")},
        {"Chinese variants", chinese("伟", "张"), chinese("偉", "張")},
        {"Chinese swapped", chinese("伟", "张"), chinese("张", "伟")},
        {"Chinese different", chinese("伟", "张"), chinese("薇", "章")},
        {"culture not given", person("JOHN", "SMITH", -1), person("JON", "SMITH", -1)},
        // The readings past the straight one: fields exchanged, a word of each
        // name left over in different fields, words paired across the fields.
        {"fields exchanged", person("KHEM", "WANNASIRIKUL"), person("WANNASIRIKUL", "KHEM")},
        {"contradicting words", person("TARIQ", "ABDUL SAMADI"), person("TARIQ JAMIL", "SAMADI")},
        {"exchanged and contradicting", person("HAO YU", "HUANG"), person("HUANG", "HAO YUN")},
        {"a family word among the given names", person("HAO YU", "HUANG"), person("HUANG HAO", "YU")},
        {"one field each", person("", "PETROV"), person("PETROV", "")},
    };
    // Each blob pair scored by compare must equal nameScore on the names, first with default
    // records and then with culture-3 records where the given-name weight is 0.3.
    for (const Case& c : cases) {
        const PreprocessedName qb = engine.createPreprocessedName(c.q);
        const PreprocessedName db = engine.createPreprocessedName(c.d);
        expectSameScores(engine.compare(qb, db, nullptr, nullptr), engine.nameScore(c.q, c.d, nullptr, nullptr),
                         c.what);
        CompParms gn(3, 1), sn(3, 2);
        gn.weight = 0.3;
        expectSameScores(engine.compare(qb, db, &gn, &sn), engine.nameScore(c.q, c.d, &gn, &sn), c.what);
    }
}

TEST_F(QuestorTest, CompareSkipsTheOriginalScriptWithoutRecord) {
    loadAll();
    const Name q = chinese("伟", "张"), d = chinese("薇", "章");
    PreprocessedName qb = engine.createPreprocessedName(q);
    PreprocessedName db = engine.createPreprocessedName(d);
    // With both blobs carrying their original-script records, the differing characters zero the
    // score. When either side lacks the record, in either order, the check is skipped and the
    // field scores give 1.
    EXPECT_EQ(engine.compare(qb, db, nullptr, nullptr).nmScore, 0.0);
    // The same names without their original-script records (flag byte 0).
    const PreprocessedName qPlain = engine.createPreprocessedName(chinese("伟", "张", 0));
    EXPECT_EQ(engine.compare(qPlain, db, nullptr, nullptr).nmScore, 1.0);
    EXPECT_EQ(engine.compare(db, qPlain, nullptr, nullptr).nmScore, 1.0);
}

TEST_F(QuestorTest, CompareRefusesBadBlobs) {
    const PreprocessedName good = engine.createPreprocessedName(person("JOHN", "SMITH"));
    // More than 8 bytes, so cutting the last byte, keeping only the 5-byte header and editing byte
    // 4 each give a different blob.
    ASSERT_GT(good.size(), 8u);
    std::vector<std::pair<const char*, PreprocessedName>> bad;
    bad.push_back({"empty", PreprocessedName()});
    PreprocessedName cut(good.begin(), good.end() - 1);
    bad.push_back({"last byte cut", cut});
    bad.push_back({"header only", PreprocessedName(good.begin(), good.begin() + 5)});
    PreprocessedName longer = good;
    longer.push_back(0);
    bad.push_back({"byte after the end", longer});
    PreprocessedName version = good;
    version[0] = 2;
    bad.push_back({"version 2", version});
    PreprocessedName length = good;
    length[4] = 255;
    bad.push_back({"packed length past the end", length});
    // Every malformed blob must be refused with QLMH080E as query and as data. The unchanged blob
    // still scores 1 against itself.
    for (const auto& b : bad) {
        const Raised q = raised([&] { engine.compare(b.second, good, nullptr, nullptr); });
        EXPECT_EQ(q.text.substr(0, 8), "QLMH080E") << b.first;
        const Raised d = raised([&] { engine.compare(good, b.second, nullptr, nullptr); });
        EXPECT_EQ(d.text.substr(0, 8), "QLMH080E") << b.first;
    }
    EXPECT_EQ(engine.compare(good, good, nullptr, nullptr).nmScore, 1.0);
}

TEST_F(QuestorTest, CulturesOutsideTheTablesAreRefused) {
    // Cultures 61, -2 and 100 are refused with the culture as detail; -1, the not-given value, is
    // accepted in other tests.
    for (int culture : {61, -2, 100}) {
        const Raised r = raised(
            [&] { engine.nameScore(person("JOHN", "SMITH", culture), person("JOHN", "SMITH"), nullptr, nullptr); });
        EXPECT_EQ(r.text.substr(0, 8), "QLMH015E") << culture;
        EXPECT_EQ(r.detail, culture);
    }
    // A blob of culture 100 is refused as well.
    const PreprocessedName blob = engine.createPreprocessedName(person("JOHN", "SMITH", 100));
    const Raised r = raised([&] { engine.compare(blob, blob, nullptr, nullptr); });
    EXPECT_EQ(r.text.substr(0, 8), "QLMH015E");
    EXPECT_EQ(r.detail, 100);
}

TEST(SetParmsTest, RecordsFromCallerOrCultureDefaults) {
    QuestorImpl ctx;
    Comparer c(ctx);

    // setParms(gn, sn, gnCulture, snCulture, comparer) fills three records. A null pointer takes
    // the CompParms defaults for that culture and field type, and culture -1 takes culture 0's.
    // With no caller records, the organisation record is CompParms(0, 3).
    setParms(nullptr, nullptr, 5, 2, c);
    const CompParms gn5(5, 1), sn2(2, 2), on0(0, 3);
    EXPECT_EQ(c.gnParms().culture, 5);
    EXPECT_EQ(c.gnParms().nameThreshold, gn5.nameThreshold);
    EXPECT_EQ(c.snParms().culture, 2);
    EXPECT_EQ(c.snParms().noNameScore, sn2.noNameScore);
    EXPECT_EQ(c.onParms().culture, 0);
    EXPECT_EQ(c.onParms().fieldType, 3);
    EXPECT_EQ(c.onParms().nameThreshold, on0.nameThreshold);

    // One caller record serves as given-name and organisation record.
    CompParms mine(7, 2);
    mine.threshold = 0.123;
    mine.message = "mine";
    // A caller's given-name record is copied into the organisation record as well, its field type
    // 2 included.
    setParms(&mine, nullptr, 1, -1, c);
    EXPECT_EQ(c.gnParms().threshold, 0.123);
    EXPECT_EQ(c.gnParms().message, "mine");
    EXPECT_EQ(c.onParms().threshold, 0.123);
    EXPECT_EQ(c.onParms().fieldType, 2);
    // Culture -1 (not given) takes the generic defaults.
    EXPECT_EQ(c.snParms().culture, 0);
    EXPECT_EQ(c.snParms().nameThreshold, CompParms(0, 2).nameThreshold);

    CompParms surname(4, 2);
    surname.weight = 0.25;
    setParms(nullptr, &surname, -1, 60, c);
    EXPECT_EQ(c.snParms().weight, 0.25);
    EXPECT_EQ(c.gnParms().culture, 0);

    // A refused culture leaves the records as they were.
    const Raised r = raised([&] { setParms(&mine, nullptr, 0, 61, c); });
    EXPECT_EQ(r.text.substr(0, 8), "QLMH015E");
    EXPECT_EQ(r.detail, 61);
    EXPECT_EQ(c.snParms().weight, 0.25);

    // Both records from the caller: the given-name record serves the
    // organisation as well.
    CompParms given(9, 1), family(9, 2);
    given.threshold = 0.321;
    family.weight = 0.75;
    setParms(&given, &family, 9, 9, c);
    EXPECT_EQ(c.gnParms().threshold, 0.321);
    EXPECT_EQ(c.gnParms().culture, 9);
    EXPECT_EQ(c.onParms().threshold, 0.321);
    EXPECT_EQ(c.onParms().fieldType, 1);
    EXPECT_EQ(c.snParms().weight, 0.75);
    EXPECT_EQ(c.snParms().fieldType, 2);
    // A refused culture leaves them as they were with both records given too.
    const Raised both = raised([&] { setParms(&mine, &surname, -1, 61, c); });
    EXPECT_EQ(both.text.substr(0, 8), "QLMH015E");
    EXPECT_EQ(both.detail, 61);
    EXPECT_EQ(c.gnParms().threshold, 0.321);
    EXPECT_EQ(c.snParms().weight, 0.75);
}

TEST(ComparerTest, MatchDecisions) {
    QuestorImpl ctx;
    Comparer c(ctx);
    setParms(nullptr, nullptr, 0, 0, c);
    ScoreInfo info;
    // match decides the same with or without an info pointer; info is filled only when given.
    EXPECT_TRUE(c.match(person("JOHN", "SMITH"), person("JOHN", "SMITH"), &info));
    EXPECT_EQ(info.nmScore, 1.0);
    EXPECT_TRUE(c.match(person("JOHN", "SMITH"), person("JOHN", "SMITH"), nullptr));
    EXPECT_FALSE(c.match(person("JOHN", "SMITH"), person("MARY", "JONES"), &info));

    // Organisations: the organisation record's whole-name threshold alone.
    c.onParms().nameThreshold = 1.0;
    c.gnParms().nameThreshold = 0.0;
    EXPECT_TRUE(c.match(organisation("ACME"), organisation("ACME"), &info));
    EXPECT_FALSE(c.match(organisation("ACME CO"), organisation("ACME"), &info));
    EXPECT_LT(info.nmScore, 1.0);

    // Two Chinese-script names must also reach the surname whole-name
    // threshold, whatever the given-name one says.
    ctx.origVariants().add({"伟", "偉"}, {0}, 0.9);
    c.gnParms().nameThreshold = 0.5;
    c.snParms().nameThreshold = 0.99;  // above the character score (1 + 0.9) / 2
    // Refused while the reported score is 0.95, below the surname threshold 0.99. With the
    // threshold at 0.9 the same pair matches and reports 0.98.
    EXPECT_FALSE(c.match(chinese("伟", "张"), chinese("偉", "张"), &info));
    EXPECT_DOUBLE_EQ(info.nmScore, 0.95);
    c.snParms().nameThreshold = 0.9;
    EXPECT_TRUE(c.match(chinese("伟", "张"), chinese("偉", "张"), &info));
    EXPECT_DOUBLE_EQ(info.nmScore, 0.98);
}

// A comparer keeps the packed forms of its last names: a pair without a
// regularized form scored after one with it, or a short name after a long
// one, must score as on a comparer of its own.
TEST(ComparerTest, ReusedComparerScoresAsAFreshOne) {
    QuestorImpl ctx;
    ctx.loadRegRules(std::string(ONOMIX_TEST_DATA) + "/engine/regularizer/ph_to_f.txt", 6, 1);
    ctx.regularize(true);
    ctx.addTaq("JR", 1, 6, 'L');
    // The order alternates long and short names, persons and an organisation, and regularized and
    // plain forms. Each pair thus follows one that leaves different state in the kept comparer,
    // and the second pass puts the last pair before the first.
    const std::vector<std::pair<Name, Name>> pairs = {
        {person("PHILIP", "PHELPS", 6), person("FILIP", "FELPS", 6)},
        {person("PHILIP", "PHELPS", 4), person("FILIP", "FELPS", 4)},
        {person("PHILIP", "PHELPS", 6), person("FILIP", "FELPS", 4)},
        {person("JOHN PAUL GEORGE RINGO", "WILLIAMSON JONES SMITH JR"), person("JON", "SMITH")},
        {person("JO", "LI"), person("JOE", "LEE")},
        {organisation("PHELPS TRADING COMPANY"), organisation("FELPS TRADING CO")},
        {person("PHILIP", "PHELPS", 4), person("FILIP", "FELPS", 6)},
    };
    Comparer kept(ctx);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < pairs.size(); ++i) {
            // fresh is rebuilt on every iteration, while kept carries state from all earlier
            // pairs. Both get default records, so only that state differs, and scores are compared
            // exactly.
            Comparer fresh(ctx);
            setParms(nullptr, nullptr, 0, 0, fresh);
            setParms(nullptr, nullptr, 0, 0, kept);
            const std::string what = "pair " + std::to_string(i) + " pass " + std::to_string(pass);
            const ScoreInfo expected = fresh.score(pairs[i].first, pairs[i].second);
            const ScoreInfo got = kept.score(pairs[i].first, pairs[i].second);
            EXPECT_EQ(got.nmScore, expected.nmScore) << what;
            EXPECT_EQ(got.gnScore, expected.gnScore) << what;
            EXPECT_EQ(got.snScore, expected.snScore) << what;
        }
    // The regularized forms take part: without them the first pair scores
    // lower (the kept comparer's last pair had none, the fresh one's had).
    const double withRules = kept.score(pairs[0].first, pairs[0].second).nmScore;
    ctx.regularize(false);
    EXPECT_LT(kept.score(pairs[0].first, pairs[0].second).nmScore, withRules);
}

// The records of attached blobs are kept as well: a blob without a
// regularized form or an original-script record attached after one with
// them must score as on a comparer of its own, and as its names do.
TEST(ComparerTest, ReusedComparerScoresBlobsAsAFreshOne) {
    QuestorImpl ctx;
    ctx.loadRegRules(std::string(ONOMIX_TEST_DATA) + "/engine/regularizer/ph_to_f.txt", 6, 1);
    ctx.regularize(true);
    const std::vector<std::pair<Name, Name>> pairs = {
        {person("PHILIP", "PHELPS", 6), person("FILIP", "FELPS", 6)},
        {person("PHILIP", "PHELPS", 4), person("FILIP", "FELPS", 4)},
        {chinese("伟", "张"), chinese("薇", "章")},
        {chinese("伟", "张", 0), chinese("薇", "章")},
        {chinese("薇", "章"), chinese("伟", "张", 0)},
        {person("PHILIP", "PHELPS", 6), person("FILIP", "FELPS", 4)},
        {organisation("PHELPS TRADING COMPANY"), organisation("FELPS TRADING CO")},
        {person("JO", "LI"), person("JOE", "LEE")},
    };
    // Blobs are built once from the same context. Pairs 3 and 4 put a blob without an
    // original-script record after one with it, on either side.
    std::vector<std::pair<PreprocessedName, PreprocessedName>> blobs;
    for (const auto& p : pairs)
        blobs.emplace_back(ctx.createPreprocessedName(p.first), ctx.createPreprocessedName(p.second));
    Comparer kept(ctx);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < pairs.size(); ++i) {
            const std::string what = "pair " + std::to_string(i) + " pass " + std::to_string(pass);
            Comparer fresh(ctx), names(ctx);
            setParms(nullptr, nullptr, 0, 0, fresh);
            setParms(nullptr, nullptr, 0, 0, names);
            setParms(nullptr, nullptr, 0, 0, kept);
            const PreprocessedName& q = blobs[i].first;
            const PreprocessedName& d = blobs[i].second;
            fresh.attachBlobs(q.data(), q.size(), d.data(), d.size());
            kept.attachBlobs(q.data(), q.size(), d.data(), d.size());
            // Each attached pair is checked against a fresh comparer on the same blobs and against
            // a third comparer scoring the names directly.
            const ScoreInfo expected = fresh.scoreAttached();
            const ScoreInfo got = kept.scoreAttached();
            const ScoreInfo named = names.score(pairs[i].first, pairs[i].second);
            EXPECT_EQ(got.nmScore, expected.nmScore) << what;
            EXPECT_EQ(got.gnScore, expected.gnScore) << what;
            EXPECT_EQ(got.snScore, expected.snScore) << what;
            EXPECT_EQ(got.nmScore, named.nmScore) << what;
            EXPECT_EQ(got.gnScore, named.gnScore) << what;
            EXPECT_EQ(got.snScore, named.snScore) << what;
        }
    // A refused blob is never scored, and the next good pair scores as
    // before.
    const PreprocessedName& good = blobs[0].first;
    const PreprocessedName cut(good.begin(), good.end() - 1);
    // The data blob is cut by one byte, so attachBlobs throws. The following good pair must then
    // score as its names do.
    EXPECT_THROW(kept.attachBlobs(good.data(), good.size(), cut.data(), cut.size()), Exception);
    kept.attachBlobs(blobs[2].first.data(), blobs[2].first.size(), blobs[2].second.data(), blobs[2].second.size());
    Comparer names(ctx);
    setParms(nullptr, nullptr, 0, 0, names);
    EXPECT_EQ(kept.scoreAttached().nmScore, names.score(pairs[2].first, pairs[2].second).nmScore);
}

TEST(ComparerTest, LogIsEnabledOnRequestOnly) {
    QuestorImpl ctx;
    Comparer c(ctx);
    setParms(nullptr, nullptr, 0, 0, c);
    // Log entries accumulate only between loggingOn and loggingOff, and clearLog empties them.
    c.score(person("JOHN", "SMITH"), person("JON", "SMITH"));
    EXPECT_TRUE(c.log().entries().empty());
    c.loggingOn();
    c.score(person("JOHN", "SMITH"), person("JON", "SMITH"));
    EXPECT_FALSE(c.log().entries().empty());
    EXPECT_NE(c.json().find("comparing_names"), std::string::npos);
    EXPECT_NE(c.logString().find("comparing_names"), std::string::npos);
    c.clearLog();
    EXPECT_TRUE(c.log().entries().empty());
    c.loggingOff();
    c.score(person("JOHN", "SMITH"), person("JON", "SMITH"));
    EXPECT_TRUE(c.log().entries().empty());
}

// Comparers are kept from call to call and shared out among threads: every
// call must score as a comparer built for it alone would, whatever the
// previous call on that comparer compared (another category, other
// records, a refused culture), on one thread or on many.
TEST(QuestorThreads, KeptComparersScoreAsFreshOnes) {
    Questor engine;
    refdata::load(engine, HeartDir);
    engine.loadNativeVariants(heartFixture("native.txt"), 1);

    CompParms light(0, 1), heavy(0, 2), org(0, 3);
    light.weight = 0.2;
    // scoreType is flipped between JW and DI, so light differs from the default whichever it is;
    // leftBias is flipped below for the same reason.
    light.scoreType = light.scoreType == ScoreTypeJW ? ScoreTypeDI : ScoreTypeJW;
    heavy.weight = 3.0;
    org.leftBias = !org.leftBias;
    struct Case {
        Name q, d;
        CompParms *gn, *sn;
    };
    const std::vector<Case> cases = {
        {person("JOHN", "SMITH"), person("JON", "SMYTH"), nullptr, nullptr},
        {person("JOHN", "SMITH"), person("JON", "SMYTH"), &light, &heavy},
        {person("MARIA LUISA", "GARCIA LOPEZ"), person("MARIA", "GARCIA"), nullptr, &heavy},
        {organisation("ACME INTERNATIONAL GROUP"), organisation("ACME INTL GROUP"), nullptr, nullptr},
        {organisation("ACME INTERNATIONAL GROUP"), organisation("ACME INTL GROUP"), &org, nullptr},
        {person("ACME", "TRADING"), organisation("ACME TRADING CO"), nullptr, nullptr},
        {chinese("伟", "张"), chinese("偉", "张"), nullptr, nullptr},
        {person("ALEXANDER", "WILLIAMSON", 3), person("ALEKSANDR", "WILLIAMS", 3), &light, nullptr},
    };
    // The scores of a comparer built for each call, and of the blobs.
    std::vector<ScoreInfo> fresh, blobs;
    // Expected values are taken on one thread first: a comparer built per case, and compare on
    // prebuilt blobs. run then replays the cases and records each difference as text, so worker
    // failures are reported on the main thread.
    std::vector<PreprocessedName> qBlobs, dBlobs;
    for (const Case& c : cases) {
        Comparer comparer(engine.engine());
        setParms(c.gn, c.sn, c.q.gnCulture, c.q.snCulture, comparer);
        fresh.push_back(comparer.score(c.q, c.d));
        qBlobs.push_back(engine.createPreprocessedName(c.q));
        dBlobs.push_back(engine.createPreprocessedName(c.d));
    }
    for (size_t i = 0; i < cases.size(); ++i)
        blobs.push_back(engine.compare(qBlobs[i], dBlobs[i], cases[i].gn, cases[i].sn));

    const Name refused = person("JOHN", "SMITH", 61);
    auto run = [&](size_t seed, std::vector<std::string>& failures) {
        for (size_t round = 0; round < 200; ++round) {
            // With 8 cases, each seed walks its own order: seed 1 visits cases 7, 4, 1, 6 and so
            // on.
            const size_t i = (seed * 7 + round * 5) % cases.size();
            const Case& c = cases[i];
            const ScoreInfo a = engine.nameScore(c.q, c.d, c.gn, c.sn);
            const ScoreInfo b = engine.compare(qBlobs[i], dBlobs[i], c.gn, c.sn);
            if (a.nmScore != fresh[i].nmScore || a.gnScore != fresh[i].gnScore || a.snScore != fresh[i].snScore)
                failures.push_back("nameScore of case " + std::to_string(i));
            if (b.nmScore != blobs[i].nmScore || b.gnScore != blobs[i].gnScore || b.snScore != blobs[i].snScore)
                failures.push_back("compare of case " + std::to_string(i));
            // Every 17th round also scores culture 61, which must throw. This places a refused
            // call between scored calls.
            if (round % 17 == 0) {
                try {
                    engine.nameScore(refused, c.d, nullptr, nullptr);
                    failures.push_back("culture 61 taken");
                } catch (const Exception&) {
                }
            }
        }
    };
    std::vector<std::string> alone;
    // The single-threaded run comes first, so a fault from reuse alone is told apart from one
    // caused by sharing.
    run(0, alone);
    EXPECT_EQ(std::vector<std::string>(), alone);

    const size_t threads = 8;
    std::vector<std::vector<std::string>> failures(threads);
    std::vector<std::thread> pool;
    // Each thread gets its own failures vector through std::ref, so no container is written by two
    // threads.
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(run, t + 1, std::ref(failures[t]));
    for (std::thread& t : pool) t.join();
    for (size_t t = 0; t < threads; ++t) EXPECT_EQ(std::vector<std::string>(), failures[t]) << "thread " << t;
}

// A kept comparer remembers the names it re-read for a pair (a word moved
// between the fields): a change to the tables the engine reads them with
// must reach the next call, logged or not, as it reaches a new engine.
TEST(QuestorTables, AChangeReachesThePairScoredBefore) {
    struct Change {
        const char* what;
        std::function<void(Questor&)> apply;
    };
    // Each entry is one the moved word meets only where it stands among the
    // given names (a given-name variant or term, a title as the last given
    // name), so the names' own packed forms stay as they were.
    const std::vector<Change> changes = {
        {"given-name variant", [](Questor& e) { EXPECT_TRUE(e.addVariant("ZOKAI", "ZOKEI", 1, 0, 1.0)); }},
        {"given-name term", [](Questor& e) { EXPECT_TRUE(e.addTerm("ZOKAI", 1, 0, 0.1)); }},
        {"title", [](Questor& e) { EXPECT_TRUE(e.addTaq("ZOKAI", 0, 3, 'L')); }},
    };
    // The query's middle word read into its surname, the data's kept among
    // its given names: the pair is read with the word moved.
    const Name q = person("HALVOR", "ZOKAI BRENNIK");
    const Name d = person("HALVOR ZOKEI", "BRENNIK");
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Questor kept;
        // kept scores the pair before the change, so it holds the names re-read for it. fresh
        // takes the change before its first score and gives the expected value, which kept must
        // match on the plain, explained and logged paths.
        const ScoreInfo before = kept.nameScore(q, d, nullptr, nullptr);
        c.apply(kept);
        Questor fresh;
        c.apply(fresh);
        const ScoreInfo expected = fresh.nameScore(q, d, nullptr, nullptr);
        expectSameScores(kept.nameScore(q, d, nullptr, nullptr), expected, "kept engine, no explanation");
        std::string json;
        expectSameScores(kept.nameScore(q, d, nullptr, nullptr, json), expected, "kept engine, explained");
        kept.scoreLoggingOn();
        expectSameScores(kept.nameScore(q, d, nullptr, nullptr), expected, "kept engine, logging on");
        kept.scoreLoggingOff();
        // The match decision must agree as well.
        EXPECT_EQ(kept.nameMatch(q, d, nullptr, nullptr, nullptr), fresh.nameMatch(q, d, nullptr, nullptr, nullptr));
        // The change is one the pair's score sees.
        EXPECT_NE(before.nmScore, expected.nmScore);
    }
}
