// A user's transliteration module never crashes or stalls a service: rules
// that ICU does not survive, or that cost time and memory out of bounds, are
// refused at start-up naming the file, the line and the rule; a name whose
// transliteration grows out of bounds is refused naming the module; and what
// a module made is not run through the modules again. Each case once ended
// the process, or kept start-up or the call busy for a minute and more.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/error_text.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A module of runes whose rules, after a first, sound one (line 7), are
// `rules` (from line 8).
std::string module(const std::string& id, const std::string& rules) {
    return "Module-Name: Runes\nTransliterator-ID: " + id +
           "\nAuto-Detect: true\nChars-Handled: [\\u16A0-\\u16FF]\n\n%%" + id + ": Rules\nᚢ > U;\n" + rules;
}

std::string failureOf(const std::function<void()>& action) {
    return testsupport::errorText<std::exception>(action, "(no failure)");
}

}  // namespace

TEST(ModuleRefusals, StartUpRefusesWhatIcuDoesNotSurviveNamingFileLineAndRule) {
    struct Case {
        const char* what;
        std::string rules;
        std::string error;  // after "QLMW002E: {path}: "
    };
    std::string doubling = "$w0 = ᚠ;\n";
    for (int i = 1; i <= 22; ++i)
        doubling += "$w" + std::to_string(i) + " = $w" + std::to_string(i - 1) + " $w" + std::to_string(i - 1) + ";\n";
    const Case cases[] = {
        {"a filter, then a function given a segment the rule does not have", "::[x] 1 > &Any-Upper($1);\n",
         "line 8: QLMT044E 65553:a reference to a segment the rule does not have: 1 > &Any-Upper($1);"},
        {"20 open function calls", "x > " + repeated("&Any-Upper(", 20) + "y;\n",
         "line 8: QLMT044E 1:segments or function arguments nested more than 8 deep: x > &Any-Upper("},
        {"44 open segments", repeated("(", 44) + "a > b;\n",
         "line 8: QLMT044E 1:segments or function arguments nested more than 8 deep: (((("},
        {"22 variables, each the one before twice", doubling,
         "line 21: QLMT044E 1:a rule or variable of more than 16384 characters once its variables are put in: "
         "$w13 = $w12 $w12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch::Files files("module_refusals_", ".rules");
        const std::string path = files.write(module("Runes-Refused", c.rules));
        Configuration cfg = svcfix::scriptConfiguration();
        cfg.transliterationModules.push_back(toWstring(path));
        const std::string error = failureOf([&] { Scoring s(cfg); });
        const std::string expected = "QLMW002E: " + path + ": " + c.error;
        EXPECT_EQ(expected, error.substr(0, expected.size())) << error;
    }
}

// The calls of a service whose module's rules lengthen what they make:
// answered at once, refused naming the module where the name grows past its
// bound, and never refused as a blank name.
TEST(ModuleRefusals, CallsOnModulesThatLengthenTheirTextAreAnswered) {
    struct Case {
        const char* what;
        std::string rules;
        std::string error;
    };
    const std::string grew = "QLMW004E: QLMT049E the rules of module Runes-Grow made the name longer than ";
    const Case cases[] = {
        // Each run lengthens the runes it made: the service once read the
        // result through the module again, and again.
        {"a segment copied behind the cursor", "(ᚠ*) { ᚠ > $1 ᚠ;\n", "QLMW004E: QLMT049E 0"},
        {"a segment copied twice before the cursor", "(ᚠ+) > | $1 $1;\n", grew},
        {"the same in rules ICU runs itself", "(ᚠ+) ([ᚢ]*) $2 > | $1 $1;\n", grew},
        // Within its bound of length, the name is read to its end at each
        // place: time that grows with the square of its length.
        {"a context read to the end of a grown name", "ᚠ > " + repeated("ᚠ", 400) + ";\n::Null;\nᚠ } ᚠ* ᚢ > x;\n",
         "QLMW004E: QLMT049E the rules of module Runes-Grow took more than "},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch::Files files("module_refusals_", ".rules");
        const std::string id = "Runes-Grow";
        Configuration cfg = svcfix::scriptConfiguration();
        // Modules are installed once in the process: an id of its own each.
        std::string rules = module(id, c.rules);
        const std::string own = id + std::to_string(++n);
        for (size_t at = rules.find(id); at != std::string::npos; at = rules.find(id, at + own.size()))
            rules.replace(at, id.size(), own);
        cfg.transliterationModules.push_back(toWstring(files.write(rules)));
        Scoring s(cfg);
        std::string expected = c.error;
        const size_t at = expected.find(id);
        if (at != std::string::npos) expected.replace(at, id.size(), own);
        for (const std::function<void()>& call : std::initializer_list<std::function<void()>>{
                 [&] { s.createName(L"ᚠᚠᚠᚠᚠᚠ"); },
                 [&] { s.createName(L"ᚠᚠᚠ", L"ᚠᚠᚠᚠ", -1, -1); },
             }) {
            const std::string error = failureOf(call);
            EXPECT_EQ(expected, error.substr(0, expected.size())) << error;
            EXPECT_EQ(std::string::npos, error.find("blank name")) << error;
        }
        // The sound rule still reads its name.
        EXPECT_EQ(L"UU", s.createName(NameCategorySet(ORGANIZATIONSET), L"ᚢᚢ").fullName);
    }
}
