// A user's module never crashes or stalls the process: rules ICU's compiler
// or its copy does not survive, and rules whose compiling costs grow out of
// bounds, are refused naming the rule, the file and the line; a name whose
// transliteration grows past its bound is refused naming the module. Each
// case here once crashed the process or kept it busy for minutes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unicode/parseerr.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include "runtime/pxexcept.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/TranslitUtils.h"
#include "xlit_test_util.h"

using namespace onomix;
using namespace onomix::xlit;
using xlit_test::tempFile;

namespace {

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// `n` variables, each defined as the one before twice over.
std::string doublingVariables(int n) {
    std::string out = "$w0 = ᚠ;\n";
    for (int i = 1; i <= n; ++i)
        out += "$w" + std::to_string(i) + " = $w" + std::to_string(i - 1) + " $w" + std::to_string(i - 1) + ";\n";
    return out + "ᚠ > $w" + std::to_string(n) + ";\n";
}

const std::string HEADER_LINES = "Module-Name: Bounded\nTransliterator-ID: {id}\nAuto-Detect: true\n"
                                 "Chars-Handled: [\\u16A0-\\u16FF]\n\n%%{id}: Rules\nᚢ > U;\n";
const int FIRST_RULE_LINE = 8;  // the line after "ᚢ > U;"

// A rules file of a module `id` whose rules after a first, sound one are
// `rules`.
std::string moduleFile(const std::string& id, const std::string& rules) {
    std::string text = HEADER_LINES;
    for (size_t at = text.find("{id}"); at != std::string::npos; at = text.find("{id}", at)) text.replace(at, 4, id);
    return tempFile(id + ".rules", text + rules);
}

// A module's rules and a name to run them on.
struct ModuleCase {
    const char* what;
    std::string rules;
    std::string name;
};

// Installs each case's module as PREFIX and a number, and checks that its
// name is refused with QLMT049E and the message made for the module and the
// name, that the name is left as it was, and that the module still reads a
// short name afterwards.
template <typename Cases, typename Message>
void expectEachRefused(const Cases& cases, const std::string& prefix, Message message) {
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = prefix + std::to_string(++n);
        NameTransliterator::installModule(moduleFile(id, c.rules));
        std::unique_ptr<NameTransliterator> t = NameTransliterator::autoDetectOf({id}, NameTransliterator::LEAVE);
        std::string text = c.name;
        try {
            t->transliterate(text);
            ADD_FAILURE() << "transliterated, " << text.size() << " bytes";
        } catch (const onomix::Exception& e) {
            EXPECT_EQ('T', e.module());
            EXPECT_EQ(49, e.code());
            EXPECT_EQ(message(id, c.name), e.message());
        }
        EXPECT_EQ(c.name, text);  // left as it was
        std::string next = "ᚢᚢ";
        EXPECT_NO_THROW(t->transliterate(next));
        EXPECT_EQ("UU", next);
    }
}

std::string viaIcu(const std::string& rules, const std::string& text) {
    UParseError error;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createFromRules(
        u"BoundedByIcu", icu::UnicodeString::fromUTF8(rules), UTRANS_FORWARD, error, status));
    EXPECT_TRUE(U_SUCCESS(status) && t) << rules;
    if (!t) return std::string();
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(text);
    t->transliterate(s);
    std::string out;
    s.toUTF8String(out);
    return out;
}

}  // namespace

// Refused at installation with QLMT044E, ICU's code, the rule and what is
// wrong with it, and the file and line it stands on.
TEST(ModuleBounds, RulesIcuDoesNotSurviveAreRefusedWithTheirFileAndLine) {
    NameTransliterator::startUp();
    struct Case {
        const char* what;
        std::string rules;
        int line;  // from the first rule after the sound one
        UErrorCode code;
        std::string message;  // how the message starts (characters past ASCII as the file's lines read)
    };
    const std::string missing = "a reference to a segment the rule does not have: ";
    const std::string nested = "segments or function arguments nested more than 8 deep: ";
    const std::string longer = "a rule or variable of more than 16384 characters once its variables are put in: ";
    const Case cases[] = {
        // ICU's compiler crashed on these: a filter that no ";" follows is
        // dropped and the rest read as a rule.
        {"filter then a function given a missing segment", "::[x] 1 > &Any-Upper($1);\n", 0,
         U_UNDEFINED_SEGMENT_REFERENCE, missing + "1 > &Any-Upper($1);"},
        {"the same without the filter", "1 > &Any-Upper($1);\n", 0, U_UNDEFINED_SEGMENT_REFERENCE,
         missing + "1 > &Any-Upper($1);"},
        {"the filter in parentheses", "a > b;\n::([x]) 1 > &Any-Upper($1);\n", 1, U_UNDEFINED_SEGMENT_REFERENCE,
         missing + "1 > &Any-Upper($1);"},
        {"a quantifier with nothing before it, then a function given a missing segment", "+ᚠ 1 > &Any-Upper($1);\n", 0,
         U_MISPLACED_QUANTIFIER, "a quantifier with nothing before it: +\\u16a0 1"},
        {"the same after a filter", "::[x]+ᚠ 1 > &Any-Upper($1);\n", 0, U_MISPLACED_QUANTIFIER,
         "a quantifier with nothing before it: +\\u16a0 1"},
        {"the filter, a comment, the rule on the next line", "::[x] # note\n1 > &Any-Upper($1);\n", 1,
         U_UNDEFINED_SEGMENT_REFERENCE, missing + "1 > &Any-Upper($1);"},
        // ICU spent minutes on these, or gigabytes.
        {"20 open function calls", "x > " + repeated("&Any-Upper(", 20) + "y;\n", 0, U_ILLEGAL_ARGUMENT_ERROR,
         nested + "x > &Any-Upper("},
        {"44 open segments", repeated("(", 44) + "a > b;\n", 0, U_ILLEGAL_ARGUMENT_ERROR, nested + "((((("},
        {"9 closed segments", repeated("(", 9) + "ᚠ" + repeated(")", 9) + " > b;\n", 0, U_ILLEGAL_ARGUMENT_ERROR,
         nested},
        {"9 closed function calls", "ᚠ > " + repeated("&Any-Upper(", 9) + "y" + repeated(")", 9) + ";\n", 0,
         U_ILLEGAL_ARGUMENT_ERROR, nested},
        {"22 variables, each the one before twice", doublingVariables(22), 13, U_ILLEGAL_ARGUMENT_ERROR,
         longer + "$w13 = $w12 $w12"},
        {"one rule of 17000 characters", "ᚠ > " + repeated("ab", 8500) + ";\n", 0, U_ILLEGAL_ARGUMENT_ERROR,
         longer + "\\u16a0 > abab"},
        // What ICU refuses itself says what ICU said and where.
        {"a rule without its operator", "a > b;\n\nabc;\n", 2, U_MISSING_OPERATOR, "U_MISSING_OPERATOR at '"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = moduleFile("Bounded-Refused" + std::to_string(++n), c.rules);
        try {
            NameTransliterator::installModule(path);
            ADD_FAILURE() << "installed";
        } catch (const FileError& e) {
            EXPECT_EQ('T', e.module());
            EXPECT_EQ(44, e.code());
            EXPECT_EQ(static_cast<int>(c.code), e.detail());
            EXPECT_EQ(0u, e.message().find(c.message)) << e.message();
            // ICU's own refusal shows the text before and after its place.
            if (c.code == U_MISSING_OPERATOR) {
                EXPECT_EQ("a > b; |abc;'", e.message().substr(e.message().size() - 13)) << e.message();
            }
            EXPECT_EQ(path, e.path());
            EXPECT_EQ(FIRST_RULE_LINE + c.line, e.line()) << e.message();
        }
    }
}

// Their neighbours within the bounds install and give ICU's results.
TEST(ModuleBounds, RulesWithinTheBoundsGiveIcusResults) {
    NameTransliterator::startUp();
    const ModuleCase cases[] = {
        // ICU copied this one into a crash: the filter is dropped, as ICU
        // drops it, and the variable no rule uses stays unused.
        {"filter then a variable holding a function of a segment", "::[x] $v = &Any-Upper($1);\n", "ᚠᚢ"},
        {"filter then a rule", "::[x] (ᚠ) > &Any-Lower(F $1);\n", "ᚠᚢᚠ"},
        {"8 closed segments", repeated("(", 8) + "ᚠ" + repeated(")", 8) + " > F;\n", "ᚠᚢ"},
        {"ICU's own run within the bound", "(ᚠ+) ([ᚢ]*) $2 > $1 ᚢ;\n", "ᚠᚠᚢᚢ ᚠ"},
        {"8 closed function calls", "ᚠ > " + repeated("&Any-Lower(", 8) + "F" + repeated(")", 8) + ";\n", "ᚠᚢ"},
        {"12 variables, each the one before twice", doublingVariables(12), "ᚢᚠ"},
        // A rule that lengthens its text within one run: the run ends.
        {"a segment copied behind the cursor", "(ᚠ*) { ᚠ > $1 ᚠ;\n", "ᚠᚠᚠᚠᚠᚠ"},
        // A rule that keeps matching stops after sixteen steps a character.
        {"one character copied twice before the cursor", "(ᚠ) > | $1 $1;\n", "ᚠ"},
        // Contexts read to the end of a short name, by the runner and by
        // ICU (two blanks quoted, a segment referred to in the pattern).
        {"a context read to the end of the name", "ᚠ } ᚠ* ᚢ > x;\n", "ᚠᚠᚠᚢ ᚠᚠ"},
        {"the same in rules ICU runs itself", "ᚠ } ᚠ* '  ' > x;\nᚦ > '  ';\n", "ᚠᚠᚦᚠ ᚠᚠ"},
        {"a segment referred to in a context read to the end", "(ᚠ) } ᚠ* $1 ᚢ > x;\n", "ᚠᚠᚠᚢ ᚠᚠᚢ"},
    };
    int n = 0;
    for (const ModuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "Bounded-Kept" + std::to_string(++n);
        const std::string path = moduleFile(id, c.rules);
        std::string text = c.name;
        try {
            NameTransliterator::installModule(path);
            std::unique_ptr<NameTransliterator> t = NameTransliterator::autoDetectOf({id}, NameTransliterator::LEAVE);
            t->transliterate(text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(viaIcu("ᚢ > U;\n" + c.rules, c.name), text);
    }
}

// A name whose transliteration passes its bound is refused naming the
// module (QLMT049E), at once; the next name is transliterated as ever.
TEST(ModuleBounds, ANameThatGrowsPastItsBoundIsRefusedNamingTheModule) {
    NameTransliterator::startUp();
    const ModuleCase cases[] = {
        // Each step doubles the text before the cursor: 2^96 characters.
        {"a segment copied twice before the cursor", "(ᚠ+) > | $1 $1;\n", "ᚠᚠᚠᚠᚠᚠ"},
        {"the copies through a function", "(ᚠ+) > | &Any-Lower($1 $1);\n", "ᚠᚠᚠ"},
        {"after a sound pass", "::Null;\n(ᚠ+) > | $1 $1;\n", "ᚢᚠ"},
        // Rules of forms ICU runs itself (a segment referred to in the
        // pattern, a quantified string), which once took a gigabyte and
        // more than half a minute.
        {"ICU's own run, a segment referred to in the pattern", "(ᚠ+) ([ᚢ]*) $2 > | $1 $1;\n", "ᚠᚠᚠ"},
        {"ICU's own run, a quantified string", "(ᚠ+) 'xy'* > | $1 $1;\n", "ᚠᚠᚠ"},
        // ICU's escaping steps write each character as six: two of them
        // after a pass that grows the name fiftyfold (54,000 characters of
        // thirty runes, the bound 5,536).
        {"escaping steps after a pass that grows",
         "ᚠ > " + repeated("ᚠ", 50) + ";\n::Null;\n::[^U] Any-Hex;\n::[^U] Any-Hex;\n", repeated("ᚠ", 30)},
    };
    expectEachRefused(cases, "Bounded-Grows", [](const std::string& id, const std::string& name) {
        return "the rules of module " + id + " made the name longer than " +
               std::to_string(TranslitUtils::textBoundFor(static_cast<int32_t>(name.size()))) + " characters";
    });
}

// Rules ICU runs itself (a form the rule runner leaves to ICU) over a part of
// a text, the rest its context: the same text and the same end of the range
// as ICU's, wherever the part starts and ends, also where a cursor placed
// past the output moves over what follows the context.
TEST(ModuleBounds, RulesIcuRunsGiveIcusResultsOverAPartOfTheText) {
    const char16_t* cases[] = {
        // The rules of a fuzzer finding (its input is a seed of the rule
        // runner's harness): the run once saw the context alone.
        u"aa.ba > '' '' '';\naAaaaa > '' '' '';\naaaaxx* } ''* $ > |@;\n^''* {  } ''* $ > |@;\n"
        u"^''* {  } ''* > '' '' '';\n\\U0001F600 'x'aa > '' x '';",
        u"x '-' '-'+ > Q; a > @@@|;",
        u"([ab]) x $1 > $1; c > @@|;",
    };
    const icu::UnicodeString texts[] = {u"\n  cacacaca", u"caca'' x--- axa c", u"axa bxb cc ab"};
    for (const char16_t* rules : cases)
        for (const icu::UnicodeString& text : texts)
            for (int32_t start = 0; start <= text.length(); ++start)
                for (int32_t limit = start; limit <= text.length(); ++limit) {
                    // Fresh rules each time, run over the whole text first:
                    // ICU writes a rule's output the long way the first time.
                    UParseError error;
                    UErrorCode status = U_ZERO_ERROR;
                    std::unique_ptr<icu::Transliterator> byIcu(
                        icu::Transliterator::createFromRules(u"BoundedPart", rules, UTRANS_FORWARD, error, status));
                    ASSERT_TRUE(U_SUCCESS(status) && byIcu) << u_errorName(status);
                    IcuRuleSets onIcu;
                    std::unique_ptr<icu::Transliterator> own(lockFree(*byIcu, rules));
                    ASSERT_FALSE(onIcu.collected().empty());  // the case is one ICU runs
                    icu::UnicodeString a(text), b(text);
                    byIcu->transliterate(a);
                    own->transliterate(b);
                    EXPECT_EQ(a, b);
                    a = b = text;
                    const int32_t icuLimit = byIcu->transliterate(a, start, limit);
                    const int32_t ownLimit = own->transliterate(b, start, limit);
                    std::string shown;
                    text.toUTF8String(shown);
                    EXPECT_EQ(a, b) << shown << " from " << start << " to " << limit;
                    EXPECT_EQ(icuLimit, ownLimit) << shown << " from " << start << " to " << limit;
                }
}

// A name whose rules would read it for longer than it may take (a context
// read to the end of the text at each place: time that grows with the
// square of the text's length) is refused naming the module, soon, as the
// runner runs the rules and as ICU does; the next name is transliterated
// as ever.
TEST(ModuleBounds, ANameReadForTooManyStepsIsRefusedNamingTheModule) {
    NameTransliterator::startUp();
    const std::string grows = "ᚠ > " + repeated("ᚠ", 50) + ";\n::Null;\n";
    std::string manyRules;
    for (int k = 0; k < 200; ++k) manyRules += "ᚠ } ᚠ* ᚢ" + std::string(k % 2 == 0 ? "ᚱ" : "ᚲ") + " > x;\n";
    const ModuleCase cases[] = {
        // 400 runes grown to 20,000, then read to the end at each place:
        // 6 s, and 52 s for 1,365 runes (a name of 4,095 bytes).
        {"a context read to the end of a grown name", grows + "ᚠ } ᚠ* ᚢ > x;\n", repeated("ᚠ", 400)},
        {"the same, the longest name", grows + "ᚠ } ᚠ* ᚢ > x;\n", repeated("ᚠ", 1365)},
        // No growth: two hundred rules each read to the end.
        {"many contexts read to the end", manyRules, repeated("ᚠ", 400)},
        // ICU runs these itself, and cannot be stopped: once the steps are
        // spent it reads characters none of the rules match (3 s and 25 s
        // before).
        {"the same in rules ICU runs itself", grows + "ᚠ } ᚠ* '  ' > x;\n", repeated("ᚠ", 400)},
        {"a segment referred to in a context read to the end", grows + "(ᚠ) } ᚠ* $1 ᚢ > x;\n", repeated("ᚠ", 1365)},
        // What ICU reads then is no literal of the rules either.
        {"a quantified noncharacter in rules ICU runs itself", grows + "ᚠ } \\uFDD0* ᚠ* '  ' > x;\n",
         repeated("ᚠ", 1365)},
    };
    expectEachRefused(cases, "Bounded-Reads", [](const std::string& id, const std::string& name) {
        return "the rules of module " + id + " took more than " +
               std::to_string(TranslitUtils::workBoundFor(static_cast<int32_t>(name.size()))) +
               " steps to read the name";
    });
}
