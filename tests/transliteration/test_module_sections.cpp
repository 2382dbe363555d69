// What the name transliterator tells of installed modules: the sections a
// module read from a rules file installed, and which of an auto-detecting
// transliterator's modules would read a text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "transliteration/NameTransliterator.h"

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
