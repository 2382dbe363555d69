// A TAQ list turns a text down before hashing it when no stored text has its
// shape (first byte, last byte, length). The turn-down must never hide a
// stored text, whatever list it is in.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/TaqList.h"
#include "engine/Taqs.h"

using namespace onomix::questor;

namespace {

// The stored texts of a list, from its dump ("text,type,position,culture";
// a text may hold commas of its own).
std::vector<std::string> textsOf(const TaqList& list) {
    std::ostringstream out;
    list.dump(out);
    std::istringstream lines(out.str());
    std::vector<std::string> texts;
    for (std::string line; std::getline(lines, line);) {
        std::size_t cut = line.size();
        for (int commas = 0; commas < 3; ++commas) cut = line.rfind(',', cut - 1);
        texts.push_back(line.substr(0, cut));
    }
    return texts;
}

TEST(TaqListShapes, EveryTextOfTheSampleListsIsLookedUp) {
    Taqs taqs;
    taqs.load(std::string(ONOMIX_SAMPLE_DIR) + "/taqs.txt");
    std::size_t lists = 0, texts = 0;
    for (int category = 0; category < 4; ++category) {
        for (int culture = 0; culture <= 60; ++culture) {
            const TaqList* list = taqs.list(category, culture);
            if (list == nullptr) continue;
            ++lists;
            const std::vector<std::string> stored = textsOf(*list);
            EXPECT_EQ(list->size(), stored.size());
            for (const std::string& text : stored) {
                ++texts;
                const BufString b(text);
                EXPECT_TRUE(list->mayHold(b)) << text << " in " << category << "/" << culture;
                TokenPosition position = 'E';
                TokenType type = 0;
                EXPECT_TRUE(list->isTaqAnyPos(b, position, type)) << text << " in " << category << "/" << culture;
            }
        }
    }
    EXPECT_GT(lists, 0u);
    EXPECT_GT(texts, 0u);
}

TEST(TaqListShapes, TextsOfShapesNeverStoredAreTurnedDown) {
    TaqList list(1);
    for (const char* text : {"MR", "DR", "VON DER", "BIN", "AL"}) list.add(text, 5, 'E');
    struct Case {
        const char* text;
        bool mayHold;
        bool found;
    } cases[] = {
        {"MR", true, true},
        {"VON DER", true, true},
        {"AL", true, true},
        {"MR ", false, false},  // one byte longer
        {"M", false, false},
        {"ZHANG", false, false},
        {"WEI", false, false},
        {"ZHANG WEI", false, false},
        {"", false, false},
        {"MUR", false, false},  // first and last bytes of MR, another length
        {"VAN DER", true, false},  // the shape of VON DER: looked up, not found
    };
    for (const Case& c : cases) {
        // A view: the text it reads must outlive it.
        const std::string text(c.text);
        const BufString b(text);
        EXPECT_EQ(c.mayHold, list.mayHold(b)) << c.text;
        TokenPosition position = 'E';
        TokenType type = 0;
        EXPECT_EQ(c.found, list.isTaqAnyPos(b, position, type)) << c.text;
        position = 'F';
        EXPECT_EQ(c.found, list.isTaq(b, position, type)) << c.text;
    }

    // A removed text is not found, whatever its shape still says; stored
    // again, it is found again. The empty text is a text like any other.
    list.remove("MR");
    TokenPosition position = 'E';
    TokenType type = 0;
    EXPECT_FALSE(list.isTaqAnyPos(BufString(std::string("MR")), position, type));
    list.add("MR", 5, 'E');
    EXPECT_TRUE(list.isTaqAnyPos(BufString(std::string("MR")), position, type));
    list.add("", 6, 'E');
    EXPECT_TRUE(list.isTaqAnyPos(BufString(std::string()), position, type));
    EXPECT_EQ(6, type);

    // A copy keeps the shapes of the texts it holds.
    const TaqList copy(list);
    EXPECT_TRUE(copy.isTaqAnyPos(BufString(std::string("VON DER")), position, type));
    EXPECT_FALSE(copy.mayHold(BufString(std::string("ZHANG"))));
}

}  // namespace
