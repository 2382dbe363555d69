// What the name transliterator tells of installed modules: the sections a
// module read from a rules file installed, and which of an auto-detecting
// transliterator's modules would read a text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <unicode/utf16.h>

#include "transliteration/FileBasedTransliteratorModule.h"
#include "transliteration/LatinTransliteratorModule.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/TranslitUtils.h"

using namespace onomix::xlit;

namespace {

std::string sample(const std::string& file) { return std::string(ONOMIX_SAMPLE_DIR) + "/translit/" + file; }

}  // namespace

TEST(ModuleSections, AModuleFromARulesFileKeepsItsSectionsInOrder) {
    const std::string id = NameTransliterator::installModule(sample("hebrew.rules"));
    EXPECT_EQ(NameTransliterator::sectionsOf(id),
              (std::vector<std::string>{"HebrewNames-Letters", "HebrewNames-Spell", "HebrewNames-Lookup"}));
    // Installing it again records nothing new.
    NameTransliterator::installModule(sample("hebrew.rules"));
    EXPECT_EQ(3u, NameTransliterator::sectionsOf(id).size());
    // The built-in module has no file, an unknown id no module.
    EXPECT_TRUE(NameTransliterator::sectionsOf("Latin-VRX").empty());
    EXPECT_TRUE(NameTransliterator::sectionsOf("No-Such-Module").empty());
}

TEST(ModuleSections, TheModuleThatWouldReadAText) {
    const std::string cyrillic = NameTransliterator::installModule(sample("cyrillic.rules"));
    NameTransliterator::installModule(sample("han.rules"));
    // The Han module is installed in the process but not this chooser's.
    std::unique_ptr<NameTransliterator> t = NameTransliterator::autoDetectOf({cyrillic}, NameTransliterator::REPORT);
    const struct {
        const char* text;
        const char* module;
    } cases[] = {
        {"Иван Петров", "Cyrillic-Names"}, {"John Smith", "Latin-VRX"}, {"Иван, 1", "Cyrillic-Names"},
        {"Иван John", ""},                 {"张伟", ""},                {"", ""},
        {"Иван 𠀀", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.module, t->moduleFor(c.text)) << c.text;
        // The same text in UTF-16 reads alike.
        EXPECT_EQ(c.module, t->moduleForUnicode(icu::UnicodeString::fromUTF8(c.text))) << c.text;
    }
    // Another transliterator than an auto-detecting one tells nothing.
    NameTransliterator plain(cyrillic, NameTransliterator::REPORT);
    EXPECT_EQ("", plain.moduleFor("Иван"));
    EXPECT_EQ("", plain.moduleForUnicode(icu::UnicodeString::fromUTF8("Иван")));
}

TEST(ModuleSections, ChoosersOfOtherModulesAnswerEachForItsOwn) {
    // Asked in turn, each text twice and the choosers interleaved: what one
    // chooser found of a character never answers for another, and a second
    // asking answers as the first.
    const std::string cyrillic = NameTransliterator::installModule(sample("cyrillic.rules"));
    const std::string han = NameTransliterator::installModule(sample("han.rules"));
    std::unique_ptr<NameTransliterator> one = NameTransliterator::autoDetectOf({cyrillic}, NameTransliterator::REPORT);
    std::unique_ptr<NameTransliterator> both =
        NameTransliterator::autoDetectOf({cyrillic, han}, NameTransliterator::REPORT);
    std::unique_ptr<NameTransliterator> hanFirst =
        NameTransliterator::autoDetectOf({han, cyrillic}, NameTransliterator::REPORT);
    const struct {
        const NameTransliterator* chooser;
        const char* text;
        const char* module;
    } cases[] = {
        {one.get(), "张伟", ""},
        {both.get(), "张伟", "Han-Names"},
        {one.get(), "张伟", ""},
        {hanFirst.get(), "张伟", "Han-Names"},
        {both.get(), "张伟 Иван", ""},
        {both.get(), "Иван Петров", "Cyrillic-Names"},
        {hanFirst.get(), "Иван Петров", "Cyrillic-Names"},
        {one.get(), "Иван Петров", "Cyrillic-Names"},
        {both.get(), "Иван, 张", ""},
        {both.get(), "伟", "Han-Names"},
        {both.get(), "", ""},
    };
    for (int round = 1; round <= 2; ++round)
        for (const auto& c : cases) EXPECT_EQ(c.module, c.chooser->moduleFor(c.text)) << c.text << ", round " << round;
    // A copy chooses as its original.
    std::unique_ptr<NameTransliterator> copy = both->copy();
    for (const auto& c : cases) {
        if (c.chooser != both.get()) continue;
        EXPECT_EQ(c.module, copy->moduleFor(c.text)) << c.text << ", copy";
    }
}

TEST(ModuleSections, AChooserOfEverySampleModuleAnswersAsTheModulesSetsDo) {
    // The chooser's answer against the modules' sets asked one by one: the
    // first module in the chooser's order (the built-in one first) whose
    // tolerated set holds every character of the text and whose handled
    // set holds one of them. The texts: every script of the samples alone
    // and mixed, Latin with and without marks, the characters several
    // modules tolerate (blanks, digits, the middle dot, the grave accent),
    // the first and last code points of the planes, an unpaired surrogate
    // and characters no module tolerates.
    const char* const files[] = {"cyrillic.rules", "greek.rules",  "arabic.rules", "hebrew.rules",
                                 "hangul.rules",   "kana.rules",   "han.rules",    "thai.rules",
                                 "devanagari.rules", "armenian.rules", "georgian.rules"};
    std::vector<std::unique_ptr<TransliteratorModule>> modules;
    modules.emplace_back(new LatinTransliteratorModule());
    std::vector<std::string> ids;
    for (const char* f : files) {
        modules.emplace_back(new FileBasedTransliteratorModule(sample(f)));
        NameTransliterator::installModule(*modules.back());
        ids.push_back(modules.back()->getName());
    }
    std::unique_ptr<NameTransliterator> chooser = NameTransliterator::autoDetectOf(ids, NameTransliterator::REPORT);
    std::vector<icu::UnicodeSet> tolerated, handled;
    for (const auto& m : modules) {
        tolerated.push_back(TranslitUtils::makeUnicodeSet(m->getCharactersTolerated()));
        handled.push_back(TranslitUtils::makeUnicodeSet(m->getCharactersHandled()));
    }
    const auto bySets = [&](const icu::UnicodeString& text) {
        for (size_t k = 0; k < modules.size(); ++k) {
            bool all = true, some = false;
            for (int32_t i = 0; i < text.length() && all; i += U16_LENGTH(text.char32At(i))) {
                all = tolerated[k].contains(text.char32At(i));
                some = some || (all && handled[k].contains(text.char32At(i)));
            }
            if (all && some) return modules[k]->getName();
        }
        return std::string();
    };
    std::vector<icu::UnicodeString> texts;
    for (const char16_t* t :
         {u"", u" ", u"John Smith", u"Jos\u00E9 Garc\u00EDa", u"\u0418\u0432\u0430\u043D", u"\u0418van",
          u"\u0395\u03BB\u03AD\u03BD\u03B7", u"\u0645\u062D\u0645\u062F", u"\u05D3\u05D5\u05D3",
          u"\uAE40\uBBFC\uC218", u"\u30BF\u30ED\u30A6", u"\u5C71\u7530\u592A\u90CE", u"\u5F20`\u4F1F",
          u"\u7EA6\u7FF0\u00B7\u53F2\u5BC6\u65AF", u"\u5F20 Wei", u"\u30BF\u5C71", u"\u0E2A\u0E21",
          u"\u0930\u093E\u092E", u"\u0531\u0580\u0561", u"\u10D2\u10D8", u"\u0645 \u05D3", u"\u5F20\u0418",
          u"123", u"\u00B7", u"`", u"\uFFFF", u"\U00010000", u"\U00020000\u5F20", u"\U0010FFFF",
          u"\U0002A6D6", u"\u2603", u"Smith \u2603"})
        texts.emplace_back(t);
    // Code units that are no characters: a NUL, unpaired surrogates.
    texts.emplace_back(char16_t(0));
    texts.emplace_back(char16_t(0xD800));
    texts.push_back(icu::UnicodeString(u"\u5F20").append(char16_t(0xDC00)));
    for (int round = 1; round <= 2; ++round)
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(bySets(texts[i]), chooser->moduleForUnicode(texts[i])) << "text " << i << ", round " << round;
}
