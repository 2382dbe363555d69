/*
 * Keeps multipliers in 0-1 in an ordered map keyed by TAQ type, factor kind and culture, and
 * answers a missing key with a default chosen by kind alone. load checks each line's type, kind
 * and factor, then calls add once per listed culture. add relies on validateEntry, which throws
 * for a refused culture and returns false with error_ set for an out-of-range factor.
 */
#include "engine/TaqFactors.h"

#include <vector>

#include "engine/EngineErrors.h"
#include "engine/RefFile.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"

namespace onomix {
namespace questor {

bool TaqFactors::validateEntry(TokenType, TaqFactorType, double factor, Culture culture) {
    if (!isValidCulture(culture)) throw Exception(CultureRefused, "", culture);
    // Written so that a value that is not a number is refused as well.
    if (!(factor >= 0.0 && factor <= 1.0)) {
        error_ = ValueOutOfRange;
        return false;
    }
    return true;
}

bool TaqFactors::add(TokenType type, TaqFactorType kind, double factor, Culture culture) {
    if (!validateEntry(type, kind, factor, culture)) return false;
    // operator[] overwrites an existing key, so a later line for the same type, kind and culture
    // replaces the earlier factor.
    factors_[TaqFactorKey{type, kind, culture}] = factor;
    return true;
}

double TaqFactors::factor(TokenType type, TaqFactorType kind, Culture culture) const {
    auto it = factors_.find(TaqFactorKey{type, kind, culture});
    if (it != factors_.end()) return it->second;
    // Any kind other than TaqFactorUnpaired gets 0.99, not only TaqFactorDiffer.
    return kind == TaqFactorUnpaired ? DefaultTaqFactorUnpaired : DefaultTaqFactorDiffer;
}

void TaqFactors::load(const std::string& path) {
    RefFile file;
    if (!file.open(path)) throw Exception(FileUnreadable, path);
    std::string line, typeField, kindField, factorField, cultureField;
    std::uint64_t lineCount = 0;
    std::vector<Culture> cultures;
    try {
        while (file.getline(line, lineCount, TaqFactorsHeader)) {
            size_t pos = 0;
            getToken(line, pos, typeField, ',');
            getToken(line, pos, kindField, ',');
            getToken(line, pos, factorField, ',');
            getToken(line, pos, cultureField, ',');

            if (!isTaqType(typeField)) throw Exception(TaqTypeRefused, line);
            TokenType type = decimalValue(typeField);
            TaqFactorType kind = decimalValue(kindField);
            // decimalValue accepts any number, so kinds other than 1 and 2 are refused here rather
            // than stored.
            if (kind != TaqFactorDiffer && kind != TaqFactorUnpaired) throw Exception(TaqFactorKindRefused, line);
            if (!isFactor(factorField)) throw Exception(ValueOutOfRange, line);
            double value = io::natof(factorField.c_str());
            parseCultureField(cultureField, line, cultures);

            for (Culture c : cultures)
                if (!add(type, kind, value, c)) throw Exception(error_);
        }
    } catch (const Exception& e) {
        // Every Exception from the loop, including the one thrown on a failed add, leaves with the
        // path and the line number.
        throw FileError(e, path, static_cast<long long>(file.lineNumber()));
    }
}

void TaqFactors::dump(std::ostream& out) const {
    // Entries come out in key order: type, then kind, then culture.
    for (const auto& e : factors_)
        out << e.first.type << "," << e.first.kind << "," << e.first.culture << "," << e.second << "\n";
}

std::string TaqFactors::errorText() const { return Exception::formatMessage(error_, errorMessage_); }

}  // namespace questor
}  // namespace onomix
