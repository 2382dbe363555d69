#ifndef ONOMIX_RUNTIME_CONFIGPARSER_H
#define ONOMIX_RUNTIME_CONFIGPARSER_H

#include "runtime/Configuration.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/export.h"
#include "runtime/ustring.h"

namespace onomix {

// Reader of the main configuration file into a Configuration.
//
// Every problem raises PxException and ends the parse:
//   1  "path: cannot be read: why"  the file cannot be opened or read
//                        (CfgReader::unreadable: no such file, a folder, no
//                        permission ...)
//   1  "path: line N: why: line"  a file the reader cannot read whole
//                        (CfgReader::remarks: a NUL byte, bytes that are not
//                        text, a header without ']', a line without '=', a
//                        line above every header)
//   8  name=value        custom token with an unknown type word
//   18 name=value        date rule name that is not in the rule table
//   22 "Missing Server Tag"  server datalist without Server entries
//   22 datalist:value    Server with fewer than three pieces, List with more than two
//   31 key=value         malformed typed value, integer beyond its field, date score
//                        outside 1 to 100, unknown culture name, malformed
//                        NativeVar, PNREG or ONREG, port beyond 65535
//   31 key=number        negative MaxThreads, SearchOpt outside -1 to 3, strategy
//                        culture outside -1, 0 to 20 and 41 to 60
//   31 "invalid culture" "Culture Names" entry for cultures 21 to 40
//   39 (table text)      Type other than 0 to 2, List in a server datalist,
//                        Server in an embedded one
//   39 datalist name     List and Server together without Type
//   40 (no text)         a strategy or datalist name defined twice
//
// Texts of the file are quoted in errors as runtime/TextCharacters.h quotes
// them (a key in 40 bytes, a value in 160, control characters shown).
//
// The record is only changed when the whole file was accepted.
class ONOMIX_API Util {
public:
    // Fills cfg (normally default-constructed) from the file at path; lists
    // are appended to and maps extended, the rest replaced.
    // With `remarks`, the lines the reader remarks on (CfgReader::remarks)
    // are copied there, also when the parse fails, together with the keys
    // and sections this version does not read (a file in use may carry
    // those of other versions: they are passed over, not refused) and the
    // second sections of a name, which are not read; in line order.
    static void parseConfig(Configuration& cfg, const char* path, std::vector<CfgReader::Remark>* remarks = nullptr);

    // Appends the comparison files named in one section (the global
    // "Comparison Files" or an embedded datalist's own section).
    static void getComparisonFiles(CfgReader& reader, const ustring& section, Configuration::ComparisonFiles& files);

    // The date rules that the file may set, in RuleType order.
    struct Tag {
        const char* name;
        Configuration::RuleType rule;
    };
    static constexpr int TAG_COUNT = 45;
    static const Tag tags[TAG_COUNT];
};

}  // namespace onomix

#endif
