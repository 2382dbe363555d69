/*
 * Turns a rule's category and score back into rule-file text. strFromCat names the category, and
 * writeCategoryAndScore writes the " == " tail; for example, category 1 with score 75 gives " ==
 * PERSON,75".
 */
#include "filter/RuleCatInfo.h"

namespace onomix {
namespace sievra {

void strFromCat(Category category, std::string& text) {
    switch (category) {
    case UNKNOWN:
        text = "UNKNOWN";
        break;
    case PERSON:
        text = "PERSON";
        break;
    case ORGANIZATION:
        text = "ORGANIZATION";
        break;
    case BOTH:
        text = "BOTH";
        break;
    default:
        text.clear();
        break;
    }
}

void writeCategoryAndScore(const RuleCatInfo& info, std::ostream& out) {
    // With neither a category nor a score, nothing is written.
    if (info.category == -1 && info.score < 0) return;
    out << " == ";
    if (info.category != -1) {
        std::string word;
        strFromCat(static_cast<Category>(info.category), word);
        out << word;
        // The comma appears only when both values are present.
        if (info.score >= 0) out << ',';
    }
    if (info.score >= 0) out << info.score;
}

}  // namespace sievra
}  // namespace onomix
