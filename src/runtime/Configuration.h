#ifndef ONOMIX_RUNTIME_CONFIGURATION_H
#define ONOMIX_RUNTIME_CONFIGURATION_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {

// Comparison-parameter overrides as texts: parameter key to value, for
// surname, given-name and organisation comparisons. Whoever applies them
// checks keys and values.
struct ONOMIX_API CompParmsOverrides {
    std::map<std::wstring, std::wstring> snOverrides;
    std::map<std::wstring, std::wstring> gnOverrides;
    std::map<std::wstring, std::wstring> onOverrides;
};

// The whole configuration of one scoring object as plain values, filled from
// the configuration file (Util::parseConfig) or by the Java binding, then
// copied into the service. Texts are wide strings (one UTF-16 unit per wide
// character); maps iterate in key order. The record itself checks nothing:
// whoever fills it checks the values.
struct ONOMIX_API Configuration {
    // Custom-token types, named in the file by the words "Givenname" to
    // "Conjunction".
    enum TermType {
        GIVENNAME = 0,
        SURNAME = 1,
        INITIAL = 2,
        TITLE = 3,
        PREFIX = 4,
        SUFFIX = 5,
        QUALIFIER = 6,
        CONJUNCTION = 7
    };

    // Date-comparison rules; ESS to IEE are also the keys of their scores in
    // the file's "DateCompare" section. EEE cannot be set from the file.
    enum RuleType {
        EEE,
        ESS,
        EET,
        ETE,
        ETT,
        EEI,
        EIE,
        ETI,
        EIT,
        VEE,
        VET,
        VTT,
        EII,
        TEE,
        TET,
        TTE,
        TTT,
        TII,
        VII,
        XEE,
        XET,
        XTE,
        XTT,
        XII,
        OB1,
        OB2,
        OB3,
        OB4,
        OB5,
        EEC,
        EEN,
        ECE,
        ENE,
        PEE,
        SEE,
        HEE,
        BEE,
        CEE,
        REE,
        DEE,
        NEE,
        EEM,
        EME,
        EMM,
        MEE,
        IEE,
        RULE_COUNT
    };

    // The reference files of one engine: the service's own, or an embedded
    // datalist's.
    //
    // pnRegFiles and onRegFiles may hold culture 21: the configuration name
    // "Invalid" maps there, and configuration files written that way are kept
    // readable. 21 is no culture a name can carry, so the engine must treat
    // such an entry as no rule set for any culture (never as an index into its
    // per-culture tables). Every other key is 0 to 20 or 41 to 60.
    struct ONOMIX_API ComparisonFiles {
        std::vector<std::wstring> taqFiles;
        std::vector<std::wstring> onTermFiles;
        std::vector<std::wstring> snvFiles;
        std::vector<std::wstring> gnvFiles;
        std::vector<std::wstring> onvFiles;
        // The configuration file produces CHINESESCRIPT only.
        std::vector<std::pair<ScriptType, std::wstring>> nativeVarFiles;
        std::map<Culture, std::wstring> pnRegFiles;
        std::map<Culture, std::wstring> onRegFiles;
    };

    struct ONOMIX_API Datalist {
        struct Server {
            std::wstring host;
            int port = 0;
            bool add = false;  // this server receives added names
        };
        struct List {
            std::wstring file;
            bool add = false;  // this list receives added names
        };

        Datalist();

        // 0 embedded (held in memory), 1 and 2 served by external name
        // servers; -1 while not yet decided.
        int type;
        std::wstring compParmsDefaults;   // embedded only; empty: none
        std::vector<Server> servers;      // types 1 and 2
        std::vector<List> lists;          // type 0
        ComparisonFiles comparisonFiles;  // type 0
        bool compressedBitSig;
        bool includeTAQs;
        bool onToPn;
        bool multiLine;  // list files may hold quoted line breaks; never set by the file
    };

    struct ONOMIX_API Strategy {
        Strategy();

        int minScore;           // threshold when a search gives a negative one
        int maxReplies;         // maximum count when a search gives 0 or less
        int searchOpt;          // NameCategorySet used when a search gives 0
        bool includeTAQs;       // fold titles and affixes into the name fields
        double altScoreFactor;  // negative: the service's factor
        Culture snCulture;      // default cultures, -1 none
        Culture gnCulture;
        Culture onCulture;
        CompParmsOverrides overrides;
    };

    Configuration();

    int maxThreads;
    bool overrideFPU;                // carried only
    double defaultAltScoreFactor;    // negative: the service's built-in factor
    std::wstring compParmsDefaults;  // empty: no defaults file
    std::wstring sievraRules;        // empty: no name filter
    std::vector<std::wstring> transliterationModules;
    std::map<std::wstring, TermType> customTokens;  // upper-case token text
    std::map<RuleType, int> dateRules;              // scores 1 to 100
    std::map<std::wstring, Datalist> datalists;
    std::map<std::wstring, Strategy> strategies;
    std::map<Culture, std::wstring> cultureTexts;  // display text overrides
    std::vector<std::wstring> customCultures;
    ComparisonFiles comparisonFiles;
};

}  // namespace onomix

#endif
