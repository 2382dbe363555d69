#ifndef ONOMIX_CULTURE_RULEBOOK_H
#define ONOMIX_CULTURE_RULEBOOK_H

// The users' country rules: when a phrase's country statistics point
// strongly enough to a set of countries, the phrase gets the rule's
// cultures. Rules are kept per name field and filed under each of their
// countries, so evaluating a phrase looks only at the rules of the countries
// where the phrase is found.

#include <memory>
#include <vector>

#include "culture/COA.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace cc {

struct ONOMIX_API Rule {
    CultureSet cultures;         // assigned when the rule fires
    int significance = 0;        // least summed significance of the rule's countries, 1 to 100
    int frequency = 0;           // least average frequency class of the rule's countries, 1 to 100
    int marginalPercent = -1;    // least lead over the strongest other country in percent; -1: no test
    int id = 0;                  // number of the rule within its field
    std::vector<int> countries;  // as given, repeats kept
};

// One rule during the evaluation of one phrase.
struct ONOMIX_API AppliedRule {
    const Rule* rule;
    int significance;  // summed significance of the phrase's countries that hit the rule
    int frequency;     // summed frequency class of those countries
    int hits;          // how many of the phrase's countries hit the rule
};

class ONOMIX_API RuleBook {
public:
    RuleBook();
    ~RuleBook();
    RuleBook(const RuleBook&) = delete;
    RuleBook& operator=(const RuleBook&) = delete;

    // Validates and files one rule of field 1 (given name) or 2 (surname);
    // returns the cultures. Refusals raise QLMN067E with the offending value
    // as detail and store nothing: "Invalid significance value.", "Invalid
    // frequency value.", "Invalid marginalPercent value.", "Invalid rule
    // NameFieldType.", "Invalid country index." (outside 0 to 255). An empty
    // country list stores nothing but uses up a rule number of field 1 or 2.
    CultureSet setRule(const std::vector<int>& countries, CultureSet cultures, NameFieldType field, int significance,
                       int frequency, int marginalPercent);
    // The cultures of every rule of the segment's field that fires on its
    // statistics (frequency classes and significances filled in).
    CultureSet applyRules(const coa::RawSegment& segment) const;
    // False when no rule can fire on the segment whatever its frequency
    // classes and significances: none of its field is filed under a country
    // the phrase occurs in (a positive count, or a significance of 1 or more
    // already). Their computation can then be left out.
    bool mayFire(const coa::RawSegment& segment) const;
    // mayFire for a segment whose entry i holds country i's statistics or
    // nothing at all, as the segmentation hands it out: it reads only the
    // countries that rules are filed under, not all 255.
    bool mayFireByCountry(const coa::RawSegment& segment) const;

    // Set by the first setRule, even a refused one.
    bool hasRules() const { return hasRules_; }

private:
    static const int TABLE_SIZE = 256;
    typedef std::vector<Rule> Rules;

    int counters_[2];                               // rule numbers used: surnames, given names
    std::unique_ptr<Rules> tables_[2][TABLE_SIZE];  // table 0 surnames, 1 given names
    std::vector<int> filedUnder_[2];                // countries with an entry in each table
    bool hasRules_;
};

}  // namespace cc
}  // namespace onomix

#endif
