#ifndef ONOMIX_FILTER_RULECATINFO_H
#define ONOMIX_FILTER_RULECATINFO_H

// What a rule carries besides its body, and the filter's answer for a name.

#include <ostream>
#include <string>

#include "runtime/export.h"

namespace onomix {
namespace sievra {

enum Category { UNKNOWN = 0, PERSON = 1, ORGANIZATION = 2, BOTH = 3 };

struct ONOMIX_API RuleCatInfo {
    RuleCatInfo() {}
    RuleCatInfo(int c, const std::string& l, int s) : category(c), label(l), score(s) {}

    // True when the rule supplies all three values.
    bool isComplete() const { return category != -1 && !label.empty() && score != -1; }
    bool isEmpty() const { return category == -1 && label.empty() && score == -1; }

    int category = -1;  // -1 none, else a Category
    std::string label;  // empty: none
    int score = -1;     // -1 none, else 0 or more
};

// The answer of a categorisation. The label points into the filter's own
// storage (or a constant text) and stays valid while the filter lives.
struct ONOMIX_API CategoryData {
    int category;
    const char* label;
    int score;
};

// "UNKNOWN", "PERSON", "ORGANIZATION", "BOTH"; any other value the empty text.
ONOMIX_API void strFromCat(Category category, std::string& text);

// The category and score as a rule file writes them after the body:
// " == PERSON,75", " == PERSON", " == 75", or nothing.
ONOMIX_API void writeCategoryAndScore(const RuleCatInfo& info, std::ostream& out);

}  // namespace sievra
}  // namespace onomix

#endif
