#ifndef ONOMIX_RUNTIME_ZYLCULTURE_H
#define ONOMIX_RUNTIME_ZYLCULTURE_H

#include <cstdint>
#include <string>

#include "runtime/export.h"

namespace onomix {

// Culture number: 0 Ambiguous ("Generic" in configuration files), 1 to 17 the
// single cultures, 18 to 20 the groups SouthwestAsian, European and Han,
// 21 to 40 not assigned, 41 to 60 Custom1 to Custom20; -1 means not given.
typedef int Culture;

// Categories of a name: not specified, personal, organisation or both.
typedef int NameCategorySet;
const NameCategorySet UNKNOWNSET = 0;
const NameCategorySet PERSONALSET = 1;
const NameCategorySet ORGANIZATIONSET = 2;
const NameCategorySet BOTHSET = 3;

// Field of a name: 1 given name, 2 surname, 3 organisation or whole name.
typedef int NameFieldType;

// Script of a name's original text.
typedef int ScriptType;
const ScriptType NOSCRIPT = 0;
const ScriptType CHINESESCRIPT = 1;
const ScriptType JAPANESESCRIPT = 2;

// The empty culture set: no culture given.
const int64_t NOTSPECIFIEDSET = 0;

// Culture-set constants, bit n standing for culture n. Being constexpr they
// have internal linkage, so every unit that includes this header holds its own
// copy; units that need them include this header rather than defining them
// again.
// They are plain 64-bit values, not CultureSet: ALL covers the unassigned
// cultures 21 to 40 and is no valid set.
constexpr int64_t STANDARD = 0x1fffffLL;          // cultures 0 to 20
constexpr int64_t CUSTOM = 0x1ffffe0000000000LL;  // cultures 41 to 60
constexpr int64_t VALID = 0x1ffffe00001fffffLL;   // 0 to 20 and 41 to 60
constexpr int64_t ALL = 0x1fffffffffffffffLL;     // 0 to 60
constexpr int64_t SouthwestAsianSet = 0x13004LL;  // Arabic, Farsi, Pakistani, Afghani
constexpr int64_t EuropeanSet = 0x192LL;          // Anglo, Hispanic, French, German
constexpr int64_t HanSet = 0x20028LL;             // Chinese, Korean, Vietnamese

// The same constants under the name the engine's common header uses.
namespace common {
using onomix::ALL;
using onomix::CUSTOM;
using onomix::EuropeanSet;
using onomix::HanSet;
using onomix::SouthwestAsianSet;
using onomix::STANDARD;
using onomix::VALID;
}  // namespace common

// A set of cultures as the public interface hands it around. A set that
// exists is valid: building one with a bit outside VALID (cultures 21 to 40,
// bits 61 to 63) raises PxException 31 "invalid culture set", so nothing
// downstream has to test the bits again.
class ONOMIX_API CultureSet {
public:
    CultureSet() : bits_(NOTSPECIFIEDSET) {}
    CultureSet(int64_t bits);  // implicit on purpose: every conversion is checked

    operator int64_t() const { return bits_; }
    int64_t value() const { return bits_; }

    // The bits that no culture set may hold: everything outside VALID.
    static constexpr int64_t INVALIDBITS = ~VALID;
    static bool isValid(int64_t bits) { return (bits & INVALIDBITS) == 0; }

private:
    int64_t bits_;
};

namespace info {

// The built-in culture names, indexed by culture number.
class ONOMIX_API Culture {
public:
    static constexpr int COUNT = 61;
    static const char* const cultureNames[COUNT];
    static const char* const invalid;  // "Invalid": the name of 21 to 40
    static const char* const generic;  // "Generic": configuration name of 0

    // Configuration name to culture: "Generic" gives 0, otherwise the first
    // table name (0 to 60) equal to the text regardless of ASCII case, else
    // -1. "Ambiguous" also gives 0 and "Invalid" gives 21: the caller decides
    // whether 21 to 40 are acceptable.
    static onomix::Culture cultureFromName(const std::string& name);
    // Culture to configuration name: "Generic" for 0, the table name for 1 to
    // 60, "Invalid" for anything else.
    static const char* cultureConfigName(onomix::Culture culture);
    // Built-in display text: the table name for 0 to 60 ("Ambiguous" for 0),
    // "Invalid" for anything else.
    static const char* displayName(onomix::Culture culture);

    // True for 0 to 20 and 41 to 60, the cultures a name or a rule may carry.
    static bool isValid(onomix::Culture culture) {
        return (culture >= 0 && culture <= 20) || (culture >= 41 && culture <= 60);
    }
};

}  // namespace info
}  // namespace onomix

#endif
