#ifndef ONOMIX_CULTURE_NC_COA_H
#define ONOMIX_CULTURE_NC_COA_H

// The culture decision: which cultures a personal name's surname, given name
// and whole name belong to. Each phrase of a field is decided by the first
// source that settles it: a user override, a user rule over the phrase's
// countries, two built-in names, and otherwise the culture classifier
// weighed against the countries where the name data find the phrase.
//
// Texts are Latin ASCII, as the countries of association read them (see
// culture/COA.h): the scoring service passes transliterated names.
//
// Overrides and rules are set up front, then decisions only. A decision
// changes nothing the others read (the classifier's per-call state is lent
// to each call on its own), so any number of threads may decide at once;
// setOverride and setRule must not run beside any other call.

#include <memory>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace classifier {
class Results;
}
namespace cc {

// One culture per field and for the whole name.
struct ONOMIX_API Decision {
    Culture givenName = 0;
    Culture surname = 0;
    Culture wholeName = 0;
};

// The cultures of each field and of the whole name, ascending.
struct ONOMIX_API DecisionVector {
    std::vector<Culture> givenName;
    std::vector<Culture> surname;
    std::vector<Culture> wholeName;
};

// The same cultures as sets: bit k stands for culture k.
struct ONOMIX_API DecisionSets {
    CultureSet givenName;
    CultureSet surname;
    CultureSet wholeName;
};

class NC_COAImpl;

class ONOMIX_API NC_COA {
public:
    // Throws as the name-data reader does when the name data are missing or
    // damaged (QLMN056E, QLMS057E).
    NC_COA();
    ~NC_COA();
    NC_COA(const NC_COA&) = delete;
    NC_COA& operator=(const NC_COA&) = delete;

    // The cultures of a given name (field 1) or surname (2), once cleaned as
    // the decision reads names. Another field raises QLMN067E "Invalid
    // NameFieldType value." (detail: the field).
    void setOverride(const std::string& name, NameFieldType field, CultureSet cultures);
    // A rule over two-letter country codes (upper case; QLMA067E with the
    // code for an unknown one). Refused values raise QLMN067E with the value
    // as detail: significance and frequency 1 to 100, marginalPercent -1 to
    // 10000, field 1 or 2. A refused entry changes nothing.
    void setRule(const std::vector<std::string>& countryCodes, CultureSet cultures, NameFieldType field,
                 int significance, int frequency, int marginalPercent);

    // Two null texts decide Ambiguous everywhere; one null text reads as
    // empty.
    void decide(const char* surname, const char* givenName, Decision& decision) const;
    void decide(const std::string& surname, const std::string& givenName, Decision& decision) const;
    void decide(const char* surname, const char* givenName, DecisionVector& decision) const;
    void decide(const std::string& surname, const std::string& givenName, DecisionVector& decision) const;
    // Both forms at once from one decision of the fields: the results of the
    // two calls above. `scratch`, when given, is a result object of
    // Classifier::instance() that the caller lends to this call alone; the
    // token scores it keeps (Results::keepTokenScores) are used rather than
    // looked up again, and those looked up are added.
    void decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionVector& lists,
                classifier::Results* scratch = nullptr) const;
    // The same with the lists as sets, which need no memory of their own.
    void decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionSets& sets,
                classifier::Results* scratch = nullptr) const;

    // The standard cultures and every culture of an accepted override or
    // rule.
    CultureSet getDefinedCultures() const;

    static std::string version();

private:
    std::unique_ptr<NC_COAImpl> impl_;
};

}  // namespace cc
}  // namespace onomix

#endif
