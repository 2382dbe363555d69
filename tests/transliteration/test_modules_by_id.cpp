// Modules fetched from ICU's registry by their id once installed: by a
// NameTransliterator of that id, by "AutoDetect-ASCII", as a step ("::Id;")
// or a function ("&Id(...)") of another module's rules, and as a section the
// main rules of their file name. ICU hands out a copy of the registered
// transliterator while it holds its registry's lock; a copy that went back to
// the registry (rules ICU runs itself that name a step or call a function
// compiled anew for each copy) waited on that lock for ever, and with it the
// process: every later call that names a transliterator.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using namespace onomix::xlit;
using xlit_test::tempFile;

namespace {

// Rules of a form the rule runner leaves to ICU (a segment referred to in
// the pattern) that reach ICU's registry when they are compiled.
struct RulesCase {
    const char* what;
    std::string rules;  // after "ᚢ > U;"
    std::string name;
    std::string expected;
};

const RulesCase RULES[] = {
    {"a step by id before them", "::Null;\n(ᚠ) $1 > F;\n", "ᚠᚠᚢ ᚠ", "FU ᚠ"},
    {"a function they call", "(ᚠ) $1 > &Any-Lower(F);\n", "ᚠᚠᚢ ᚠ", "fU ᚠ"},
    {"one of ICU's own steps", "::Any-Lower;\n(ᚠ) $1 > F;\n", "ᚠᚠᚢ ᚠ", "Fu ᚠ"},
};

const std::string HANDLED = "Auto-Detect: true\nChars-Handled: [\\u16A0-\\u16FF]\n";

// Installs the module `id` whose rules are "ᚢ > U;" and those of c.
std::string installRules(const std::string& id, const RulesCase& c) {
    return NameTransliterator::installModule(tempFile(id + ".rules", "Transliterator-ID: " + id + "\n" + HANDLED +
                                                                         "\n%%" + id + ": Rules\nᚢ > U;\n" + c.rules));
}

std::string through(NameTransliterator& t, std::string text) {
    t.transliterate(text);
    return text;
}

// Each way of reaching a module by id, run on every case in one process:
// each case after the first finds the modules of those before it installed.
TEST(ModulesById, RulesIcuRunsItselfAreReachedByTheirId) {
    NameTransliterator::startUp();
    int n = 0;
    for (const RulesCase& c : RULES) {
        SCOPED_TRACE(c.what);
        const std::string k = std::to_string(++n);
        const std::string id = "ById-Rules" + k;
        ASSERT_EQ(id, installRules(id, c));

        NameTransliterator byId(id, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(byId, c.name));
        std::unique_ptr<NameTransliterator> copy = byId.copy();
        EXPECT_EQ(c.expected, through(*copy, c.name));
        EXPECT_TRUE(TranslitUtils::isTransliteratorInstalled(id));

        // Made of every module installed so far, this one among them.
        NameTransliterator detect(NameTransliterator::AUTO_DETECT, NameTransliterator::LEAVE);
        EXPECT_EQ("SMITH", through(detect, "smith"));
        std::unique_ptr<NameTransliterator> own = NameTransliterator::autoDetectOf({id}, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(*own, c.name));
        EXPECT_EQ(id, own->lastTransliteratorIDUsed());

        // Named by the rules of other modules, as a step and as a function.
        const std::string outer = "ById-Outer" + k;
        ASSERT_EQ(outer, NameTransliterator::installModule(
                             tempFile(outer + ".rules",
                                      "Transliterator-ID: " + outer + "\n\n%%" + outer + ": Rules\n::" + id + ";\n")));
        NameTransliterator step(outer, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(step, c.name));
        const std::string caller = "ById-Caller" + k;
        ASSERT_EQ(caller, NameTransliterator::installModule(
                              tempFile(caller + ".rules", "Transliterator-ID: " + caller + "\n\n%%" + caller +
                                                              ": Rules\n([^\\ ]+) > &" + id + "($1);\n")));
        NameTransliterator function(caller, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(function, c.name));
    }
}

// The same rules as a section of a module's file that its main rules run
// by id, and that a service reads by its own id as it reads sound rules.
TEST(ModulesById, ASectionOfRulesIcuRunsItselfIsReachedByItsId) {
    NameTransliterator::startUp();
    int n = 0;
    for (const RulesCase& c : RULES) {
        SCOPED_TRACE(c.what);
        const std::string k = std::to_string(++n);
        const std::string id = "ById-Main" + k, section = "ByIdSection-Sounds" + k;
        ASSERT_EQ(id, NameTransliterator::installModule(
                          tempFile(id + ".rules", "Transliterator-ID: " + id + "\n" + HANDLED + "\n%%" + section +
                                                      ": Rules\nᚢ > U;\n" + c.rules + "\n%%" + id +
                                                      ": Rules\n::" + section + ";\n")));
        NameTransliterator main(id, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(main, c.name));
        NameTransliterator sounds(section, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(sounds, c.name));
        std::unique_ptr<NameTransliterator> own = NameTransliterator::autoDetectOf({id}, NameTransliterator::LEAVE);
        EXPECT_EQ(c.expected, through(*own, c.name));
    }
}

}  // namespace
