#ifndef ONOMIX_ENGINE_TAQFACTORS_H
#define ONOMIX_ENGINE_TAQFACTORS_H

#include <map>
#include <ostream>
#include <string>

#include "engine/EngineErrors.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Kind of a TAQ factor: 1 for two TAQs of one type whose texts differ, 2 for
// a TAQ that only one of the names carries.
typedef int TaqFactorType;
const TaqFactorType TaqFactorDiffer = 1;
const TaqFactorType TaqFactorUnpaired = 2;

// Factor used when the table holds no entry for a key.
const double DefaultTaqFactorDiffer = 0.99;
const double DefaultTaqFactorUnpaired = 0.98;

struct TaqFactorKey {
    TokenType type;
    TaqFactorType kind;
    Culture culture;
    bool operator<(const TaqFactorKey& o) const {
        if (type != o.type) return type < o.type;
        if (kind != o.kind) return kind < o.kind;
        return culture < o.culture;
    }
};

// Factors by which the TAQ comparison multiplies a score, per TAQ type,
// factor kind and culture. Lookups are exact: no group or culture-0 fall-back.
class ONOMIX_API TaqFactors {
public:
    TaqFactors() : error_(NoTableError) {}

    // Inserts or overwrites. False with error 12 for a factor outside 0-1;
    // throws QLMH015E for a culture outside 0-20 and 41-60.
    bool add(TokenType type, TaqFactorType kind, double factor, Culture culture);
    // The stored factor, else 0.98 for kind 2 and 0.99 for any other kind.
    double factor(TokenType type, TaqFactorType kind, Culture culture) const;
    // Reads the "[taqFactors]" section ("type,kind,factor,cultures" lines).
    // Throws at the first bad line; earlier lines stay.
    void load(const std::string& path);
    void dump(std::ostream& out) const;
    bool validateEntry(TokenType type, TaqFactorType kind, double factor, Culture culture);

    size_t size() const { return factors_.size(); }
    int errorCode() const { return error_.code; }
    const std::string& errorMessage() const { return errorMessage_; }
    std::string errorText() const;

private:
    std::map<TaqFactorKey, double> factors_;
    std::string errorMessage_;
    MessageId error_;
};

}  // namespace questor
}  // namespace onomix

#endif
