#ifndef ONOMIX_SERVICE_COMPPARMSEX_H
#define ONOMIX_SERVICE_COMPPARMSEX_H

// Comparison parameters changed by text: the key table that maps a parameter
// key (FIELD_THRESH, threshold, FIELD_THRESH_ADJ, ...) to a member of the
// engine's CompParms, the readers of the values, and the comparison-parameter
// defaults files.
//
// Errors of a key or value are Exception level 2, letter I, with the key as
// written, "=" and the value as message (each quoted as an error shows it,
// runtime/TextCharacters.h): code 40 for an unknown key (and nameThreshold
// where it is refused) or an unknown value word, code 12 for a bad number.

#include <cstddef>
#include <map>
#include <string>

#include "engine/CompParms.h"
#include "engine/DefaultParmsTable.h"
#include "runtime/Configuration.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/export.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"

namespace onomix {

namespace io {
class LogFile;
}

class ONOMIX_API CompParmsEx : public questor::CompParms {
public:
    typedef std::map<std::string, std::string> Overrides;     // UTF-8 key to UTF-8 value
    typedef std::map<std::wstring, std::wstring> WOverrides;  // the public interface's form

    // The engine's current defaults of the culture and field, then the
    // caller's overrides (every entry, empty values included) with
    // nameThreshold refused.
    CompParmsEx(Culture culture, NameFieldType fieldType, const WOverrides& overrides);
    // The same from a service's (or a datalist's) own defaults.
    CompParmsEx(const questor::DefaultParmsTable& defaults, Culture culture, NameFieldType fieldType,
                const WOverrides& overrides);

    // Applies the entries in ascending byte order of their keys; the first bad
    // entry raises, the entries before it stay applied.
    void override(const Overrides& overrides, bool allowNameThreshold);
    // The same after conversion to UTF-8, nameThreshold refused; a key or
    // value that holds what is no text (a NUL, a lone surrogate, a
    // non-character) is refused as that key or value, never read without it.
    void override(const WOverrides& overrides);
    // The refusal (publicError) of the first entry of the caller's
    // overrides that holds what is no text, for overrides that go where
    // they are not read as parameters (a name server): nothing when none
    // does.
    static void requireTexts(const CompParmsOverrides& overrides);

    // One keyed row of the table. `apply` hands the row's member of the record
    // to the row's handler together with the key as written and the value.
    struct Att {
        const char* key;
        void (*apply)(questor::CompParms& parms, const std::string& key, const std::string& value);
    };
    // 57 keyed rows then a row with a null key. Row 0 is nameThreshold, which
    // only a defaults file may set.
    static const Att atts[];
    static const size_t attCount;  // keyed rows

    // Handlers: the member, the key as written, the value text.
    // number: a plain number 0 to 1.
    static void number(double& member, const std::string& key, const std::string& value);
    // adjust: multiplies the member by a non-negative factor, capped at 1.
    static void adjust(double& member, const std::string& key, const std::string& value);
    static void atoBool(bool& member, const std::string& key, const std::string& value);
    static void atoAnchorType(questor::AnchorType& member, const std::string& key, const std::string& value);
    static void atoScoreType(questor::ScoreType& member, const std::string& key, const std::string& value);
    static void atoScoreMode(questor::ScoreMode& member, const std::string& key, const std::string& value);
    // The value of the first word equal to the (untrimmed) value, ASCII case
    // folded; code 40 when none is.
    static int atoType(const std::string& key, const std::string& value, const questor::CompParmsWord* table,
                       size_t size);
    // Digits with at most one period, blanks around allowed; no sign, no
    // exponent; a lone period is 0. With capAtOne a number above 1 fails. A
    // number too long to be finite fails. Failures are code 12.
    static double parseNumber(const std::string& key, const std::string& value, bool capAtOne);

    // How a comparison or a search reports an override error: code 40 as
    // PxException 37, code 12 as 38, anything else as 31, each with the
    // error's message ("QLMW037E: BOGUS=1").
    static PxException publicError(const Exception& error);
};

// The comparison-parameter defaults files: one section per culture and field,
// named "parms", the configuration name of the culture ("Generic" for 0) and
// "Sn", "Gn" or "On".
namespace compparms {

// "parms" + culture name + suffix.
ONOMIX_API std::string sectionName(Culture culture, const char* suffix);
// The lines of a section with a non-empty key and a non-empty value; of two
// lines with the same key the later one counts.
ONOMIX_API CompParmsEx::Overrides gatherEntries(const CfgReader::Entries& entries);

// The line of the entry an override error refused: the last entry whose key,
// "=" and value are the error's message (the entry that counted, as later
// lines win); 0 when none is.
ONOMIX_API unsigned refusedLine(const CfgReader::Entries& entries, const Exception& error);

// Reads a service's defaults file into the service's own defaults (the
// engine's and other services' stay as they are): for every culture 0-20
// and 41-60 in ascending order its "Sn" section, then its "Gn" section; for
// culture 0 also parmsGenericOn. A file that cannot be read raises
// PxException 35 with the path; an error inside a section raises the
// override's Exception, sections before it staying applied. With a log,
// "CompParmsDefaults=" and the path are written once the file is read, then
// the lines the reader remarks on, and a refused entry's file and line.
ONOMIX_API void loadOverrides(const std::string& path, io::LogFile* log, questor::DefaultParmsTable& defaults);
// Applies one section's lines to the built-in values of the culture and field
// (0-20 and 41-60; the table's current record for any other culture) and
// keeps the result in the table (nameThreshold allowed), so that a section
// gives the same record however often it is loaded. A section without a
// usable line changes nothing; a failing one changes nothing either.
ONOMIX_API void overrideCompParms(questor::DefaultParmsTable& defaults, Culture culture, NameFieldType fieldType,
                                  const CfgReader::Entries& entries);

}  // namespace compparms
}  // namespace onomix

#endif
