#ifndef ONOMIX_CULTURE_NC_COAIMPL_H
#define ONOMIX_CULTURE_NC_COAIMPL_H

// The workings of the culture decision, step by step. Every operation takes
// an optional diagnostic stream; decideSegment writes the statistics it
// weighs there (the facade passes none).
//
// Country shares and partition sums are in thousandths of a percent: 100000
// is the whole of a phrase's occurrences, 30000 is 30 %.

#include <array>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "culture/COA.h"
#include "culture/COAImpl.h"
#include "culture/COATableData.h"
#include "culture/Classifier.h"
#include "culture/CultureRollup.h"
#include "culture/NC_COA.h"
#include "culture/OverrideDictionary.h"
#include "culture/ResultsPool.h"
#include "culture/RuleBook.h"
#include "runtime/export.h"

namespace onomix {
namespace cc {

// A piece of a field split by overrides.
struct ONOMIX_API ParseInfo {
    std::string text;
    CultureSet overrides;  // empty when the piece has no override
};

// What the classifier says of a phrase.
const int NC_CERTAIN = 0;  // a dictionary hit of a decided culture
const int NC_NONE = 1;
const int NC_CULTURE = 2;
const int NC_GROUP = 3;
const int NC_CULTURES = 4;

// What the country statistics say of a phrase.
const int COA_NONE = 0;  // no statistics
const int COA_NO_CULTURE = 1;
const int COA_PARTITION = 2;
const int COA_PARTITIONS = 3;

// Partition 0 gathers the countries without a culture, 1 to 17 the cultures.
const int PARTITIONS = 18;

class ONOMIX_API NC_COAImpl {
public:
    explicit NC_COAImpl(std::ostream* log = nullptr);

    void setOverride(const std::string& name, NameFieldType field, CultureSet cultures, std::ostream* log = nullptr);
    void setRule(const std::vector<std::string>& countryCodes, CultureSet cultures, NameFieldType field,
                 int significance, int frequency, int marginalPercent, std::ostream* log = nullptr);
    void decide(const char* surname, const char* givenName, Decision& decision, std::ostream* log = nullptr) const;
    void decide(const std::string& surname, const std::string& givenName, Decision& decision,
                std::ostream* log = nullptr) const;
    void decide(const char* surname, const char* givenName, DecisionVector& decision,
                std::ostream* log = nullptr) const;
    void decide(const std::string& surname, const std::string& givenName, DecisionVector& decision,
                std::ostream* log = nullptr) const;
    // Both forms from one decision of the fields: what the two calls above
    // give. `scratch` as for decideFields.
    void decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionVector& lists,
                std::ostream* log = nullptr, classifier::Results* scratch = nullptr) const;
    void decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionSets& sets,
                std::ostream* log = nullptr, classifier::Results* scratch = nullptr) const;
    CultureSet getDefinedCultures() const { return defined_; }

    // The rollups of both fields, each the join of its phrases' rollups.
    // `scratch` is a result object of the decision's classifier
    // (Classifier::instance()) lent to this call alone; the token scores it
    // keeps are used and added to. Null: one of the decision's own is
    // borrowed for the call.
    void decideFields(const std::string& surname, const std::string& givenName, CultureRollup& surnameRollup,
                      CultureRollup& givenNameRollup, std::ostream* log = nullptr,
                      classifier::Results* scratch = nullptr) const;

    // The raw segments of a field: phrases of user overrides with their
    // cultures, the rest split by the name data.
    void parseField(const std::string& text, std::vector<coa::RawSegment>& out, NameFieldType field,
                    std::ostream* log = nullptr) const;
    // The same segments handed to `each` one at a time, in order; each lives
    // until the next one comes and may be changed.
    void eachSegment(const std::string& text, NameFieldType field, const std::function<void(coa::RawSegment&)>& each,
                     std::ostream* log = nullptr) const;
    // Splits a cleaned text into the longest overridden runs of words from
    // the left; the other words become pieces of their own.
    void parseOverrides(const std::string& text, std::vector<ParseInfo>& out, NameFieldType field) const;
    // Decides one phrase into its rollup. The segment is as the segmentation
    // hands it out (entry i holds country i's statistics or nothing); its
    // statistics are replaced by shares and sorted on the way.
    void decideSegment(coa::RawSegment& segment, classifier::Results* results, CultureRollup& rollup,
                       std::ostream* log = nullptr) const;
    // The classifier's verdict on the phrase, its cultures into the rollup.
    int getNCStatus(const coa::RawSegment& segment, classifier::Results* results, CultureRollup& rollup) const;
    // Sorts the statistics as RawCOAStat::operator< orders them, the few
    // countries with a share or a count sorted, the empty ones behind them
    // by country.
    static void sortStats(std::array<coa::RawCOAStat, coa::COA_STAT_COUNT>& stats);
    // The same for a segment, reading only the entries it marks written and
    // marking where they go: the statistics come out as the other gives them.
    static void sortStats(coa::RawSegment& segment);
    // Sums the shares of the sorted statistics by culture partition and
    // orders the partitions; PARTITIONS entries each.
    static int getCOAStatus(const coa::RawSegment& segment, int* sums, int* order);
    // Frequency classes and whole-percent significances for the rules.
    void signify(coa::RawSegment& segment) const;
    // Each country's share of the phrase's bearers: its count scaled by the
    // country's population over the country's total of names.
    void percentify(coa::RawSegment& segment) const;
    // Weighs the classifier's verdict (with k its one culture) against the
    // partitions into the rollup, for the statuses that both have.
    static void weigh(int ncStatus, Culture k, int coaStatus, const int* sums, const int* order,
                      CultureRollup classifierRollup, CultureRollup& rollup);

    // Final reductions; they work on their own copy of the rollup.
    static void groupTranslation(int* cultures, int& count);
    static Culture findCommonGroup(const int* cultures);
    static Culture forceRollup(CultureRollup rollup);
    static void listRollup(CultureRollup rollup, std::vector<Culture>& out);
    // The same list as a set: bit k for culture k.
    static CultureSet listSet(CultureRollup rollup);

private:
    coa::COAImpl coa_;
    CultureSet defined_;
    const classifier::Classifier* classifier_;
    OverrideDictionary overrides_;
    RuleBook rules_;
    coa::COATableData tables_;
    bool option_;  // ignore the classifier's dictionary
    // The classifier's per-call state for calls that bring none; decisions
    // otherwise only read this object, so any number may run at once.
    mutable classifier::ResultsPool results_;
};

}  // namespace cc
}  // namespace onomix

#endif
