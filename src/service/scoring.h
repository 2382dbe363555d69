#ifndef ONOMIX_SERVICE_SCORING_H
#define ONOMIX_SERVICE_SCORING_H

// The public scoring interface: the class Scoring, the names a caller passes
// in and the results it gets back. The values are plain values owned by
// whoever holds them; texts are wide strings holding one UTF-16 unit per wide
// character.

#include <string>
#include <vector>

#include "runtime/Configuration.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {

// A name as the caller gives it or as the service completes it.
//
// The constructors and set() take the cultures and culture sets in the order
// whole name, surname, given name, and surname before given name, which is not
// the order of the fields below.
class ONOMIX_API Name {
public:
    NameCategorySet category;
    std::wstring fullName;
    std::wstring givenName;
    std::wstring surname;
    std::wstring givenNameTaq;     // title and affix words before the given name
    std::wstring surnameTaq;       // affix and qualifier words after the surname
    std::wstring originalSurname;  // original script; an organisation's whole name
    std::wstring originalGivenName;
    ScriptType scriptType;
    Culture surnameCulture;  // -1: not given
    Culture givenNameCulture;
    Culture nameCulture;
    CultureSet surnameCultureSet;
    CultureSet givenNameCultureSet;
    CultureSet nameCultureSet;

    // Unknown category, empty texts, no script, cultures -1, empty sets.
    Name();
    Name(NameCategorySet category, const std::wstring& fullName, const std::wstring& surname,
         const std::wstring& givenName, const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
         const std::wstring& originalSurname, const std::wstring& originalGivenName, ScriptType scriptType,
         Culture nameCulture, Culture surnameCulture, Culture givenNameCulture, CultureSet nameCultureSet,
         CultureSet surnameCultureSet, CultureSet givenNameCultureSet);
    // A personal name: no full name (it is built from the parts), no TAQ
    // parts, whole-name culture -1 and no whole-name set.
    Name(const std::wstring& surname, const std::wstring& givenName, const std::wstring& originalSurname,
         const std::wstring& originalGivenName, ScriptType scriptType, Culture surnameCulture, Culture givenNameCulture,
         CultureSet surnameCultureSet, CultureSet givenNameCultureSet);
    virtual ~Name();

    Name(const Name&) = default;
    Name& operator=(const Name&) = default;

    // Replaces every field. Each culture must be -1, 0-20 or 41-60; a bad one
    // raises PxException 31 naming the field ("invalid name culture code: 21"),
    // the whole name checked first, then the surname, then the given name.
    // All three are checked before anything is stored, so a refused set()
    // leaves the name as it was. An empty fullName is built from
    // givenNameTaq, givenName, surname and surnameTaq, one blank between
    // non-empty parts; a non-empty one is kept as given.
    void set(NameCategorySet category, const std::wstring& fullName, const std::wstring& surname,
             const std::wstring& givenName, const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
             const std::wstring& originalSurname, const std::wstring& originalGivenName, ScriptType scriptType,
             Culture nameCulture, Culture surnameCulture, Culture givenNameCulture, CultureSet nameCultureSet,
             CultureSet surnameCultureSet, CultureSet givenNameCultureSet);
};

// One reading of a searched text: a personal name with the quality of the
// parse behind it.
class ONOMIX_API QueryName : public Name {
public:
    int parseScore;  // 0-100: the parser's validity times 100
    bool altParse;   // an alternative parse rather than the primary reading

    QueryName();
    // Cultures and sets come in the order whole name, given name, surname
    // (unlike Name's constructors).
    QueryName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
              const std::wstring& surnameTaq, const std::wstring& originalSurname,
              const std::wstring& originalGivenName, ScriptType scriptType, Culture nameCulture,
              Culture givenNameCulture, Culture surnameCulture, CultureSet nameCultureSet,
              CultureSet givenNameCultureSet, CultureSet surnameCultureSet, int parseScore, bool altParse);
    ~QueryName() override;

    QueryName(const QueryName&) = default;
    QueryName& operator=(const QueryName&) = default;
};

// A stored name as a fetch returns it. An organisation has its name in
// fullName, empty givenName and surname and cultures 0.
struct ONOMIX_API OriginalName {
    NameCategorySet category = UNKNOWNSET;
    std::wstring fullName;
    std::wstring givenName;
    std::wstring surname;
    Culture surnameCulture = -1;
    Culture givenNameCulture = -1;
    std::wstring nameId;
    bool altParse = false;  // the stored entry is an alternative parse
    bool isReg = false;     // the score was reached on the regularised forms
};

// A stored name found by a search, with its scores (0-100).
struct ONOMIX_API SearchMatch : OriginalName {
    std::wstring datalist;
    int nameScore = 0;
    int surnameScore = 0;
    int givenNameScore = 0;
    int nameCount = 0;
};

struct ONOMIX_API SearchResults {
    int queryId = -1;
    Name queryName;  // the query as the search validated and completed it
    std::vector<SearchMatch> matches;
};

// Scores are 0-1 values times 100, truncated toward zero.
struct ONOMIX_API CompareData {
    Name name1;
    Name name2;
    int nameScore = 0;
    int surnameScore = 0;
    int givenNameScore = 0;
    bool sameCategory = false;
    std::wstring log;  // the score explanation, when asked for
};

struct ONOMIX_API PreprocessedNameCompareData {
    int nameScore = 0;
    int surnameScore = 0;
    int givenNameScore = 0;
};

struct ONOMIX_API CategorizeData {
    int category = 0;   // 0 unknown, 1 person, 2 organisation, 3 both
    std::wstring rule;  // label of the rule or reason that decided
    int score = 0;
};

// A name prepared once for repeated comparison. The comparison engine defines
// its bytes; callers keep them and hand them back unchanged.
class ONOMIX_API PreprocessedName : public std::vector<unsigned char> {
public:
    using std::vector<unsigned char>::vector;
    PreprocessedName() = default;
    explicit PreprocessedName(const std::vector<unsigned char>& bytes) : std::vector<unsigned char>(bytes) {}

    // The engine's format version of the bytes.
    static int version();
};

class IScoring;

// One configured scoring service: built from a configuration (or its file),
// it turns raw text into names, analyses texts for searching, and compares
// names into 0-100 scores.
//
//   onomix::Scoring scoring(L"data/sample/onomix.cfg");
//   onomix::Name a = scoring.createName(L"Dr. John Smith");
//   onomix::Name b = scoring.createName(L"SMITH, JON");
//   onomix::CompareData result;
//   scoring.compare(a, b, L"", false, result);  // default strategy
//   // result.nameScore, result.surnameScore, result.givenNameScore
//
// Services are built and destroyed one at a time in a process, and any number
// may live side by side: each answers from its own configuration only (its
// own comparison-parameter defaults and transliteration modules), whatever
// other services of the process were configured with or left behind. Once
// built, a service may be used from several threads at once: names are made
// and compared side by side (each comparison on an engine comparer of its
// own), searches run side by side on the process's worker threads, and
// replacing a name of an embedded datalist (updateName) is one step for
// searches and other updates alike. The process may end while calls run
// (exit, a Java System.exit): what they read stays until it is gone. A
// service must not be destroyed while another thread still uses it.
//
// Texts. Every text an operation takes, and every text of a name handed to
// one, loses its format characters (Unicode category Cf: direction marks,
// zero-width characters, soft hyphens ...) before anything reads it, the
// texts kept as originals included. A text over 4,096 UTF-8 bytes as given,
// or over 1,024 bytes or 64 words (runs of letters and digits) once
// transliterated, is refused as "name too long"; a text with a character
// that none of the service's modules turns into Latin is refused (4) by name
// creation as by a comparison. A text holding something that is no
// character (a NUL, a lone surrogate, a non-character such as U+FFFE or
// U+FDD0, a wchar_t below 0 or above 0x10FFFF) is refused, never cut short,
// dropped or stored changed: "invalid character in name: U+D800" (or
// ": 0x80000041"); ids (addName, updateName, deleteName, dataFetch), datalist
// and strategy names, dates and the configuration path alike; an override
// key or value is refused as the key (37) or value (38) it spoils. Characters
// beyond U+FFFF, as surrogate pairs, are accepted everywhere. createName
// holds the name it makes to the limits a comparison holds it to (each of
// full name, surname, given name and the title and qualifier parts, the full
// name built from the parts included): what it returns, compare and search
// accept. Creation, analysis, comparison and search
// refuse a name none of whose full name, surname and given name has a letter
// or a digit: "blank name".
//
// Searches. A datalist named more than once in one search is searched once,
// under its first name in the list: repeats are folded, not refused.
// A refused override or culture fails a search with the error a comparison
// gives (37, 38, 31), not as a failed datalist (26).
//
// Start-up errors name their file: "QLMW002E: PATH: line 2: QLMT036E 2",
// "QLMW033E: PATH: 12: field 2 (category code): not B, P or O: 7,X,SMITH",
// "QLMW001E: PATH: cannot be read: a folder, not a file". Error texts quote a
// refused line, record, value or name in at most 200 bytes ("...(cut)"),
// control characters shown as "<U+0001>". A configuration, custom-culture or
// comparison-parameter defaults file that cannot be read whole (a NUL byte,
// bytes that are not UTF-8 text, a section header without ']', a line that
// is neither header, key line nor comment, a line above every header) is
// refused with its place: "QLMW001E: PATH: line 3: a section header without
// its closing ']': [DateCompare". Keys and sections of the configuration file
// that this version does not read are passed over and named in the debug log.
//
// Failures. Operations raise onomix::PxException, whose what() is
// "QLMWnnnE: message" and whose code() is nnn; two pass the internal
// onomix::Exception of a layer below unchanged (its what() is the layer's
// message id and text, "QLMS053E ..."): the constructor for a name-filter
// rule file that is missing, not a file or malformed, and
// createPreprocessedName for the engine's refusal of a name. Both classes
// derive from std::exception. Any operation may also raise std::bad_alloc.
// By operation (31 stands for PxException 31 with the text given):
//
//   constructor     1 the file cannot be read or be read whole, 2
//                   transliteration modules,
//                   5 custom tokens, 12 the culture decision, 41 and 31
//                   custom-culture files, 19 comparison-parameter defaults
//                   and comparison files; then the datalists: 32 a list
//                   file that cannot be opened, 33 a refused record
//                   ("QLMW033E: PATH: 12: why: 7,X,SMITH": a record the
//                   loader cannot read, or over the limits of a caller's
//                   text),
//                   4 a record no module reads,
//                   31 a datalist's own comparison file, 35 its defaults
//                   file; the filter's onomix::Exception
//   createName      31 "name too long" (also for the fields it makes), 31
//                   "invalid character in name", 4, 31 "blank name", 7
//                   parser errors,
//                   31 a culture code outside -1, 0-20 and 41-60
//   copyName        31 a culture code outside -1, 0-20 and 41-60
//   createPreprocessedName
//                   31 "name too long", 4, 14 culture-decision errors; the
//                   engine's onomix::Exception
//   analyzeForSearch
//                   31 "name too long", 4, 31 "blank name", 31 "Parse
//                   threshold range", 7, 14
//   categorize      31 "name too long", 4
//   compare (names) 24 unknown strategy, 31 "name too long", 4, 14, 31
//                   "blank name", 37 and 38 refused overrides, 31 a culture
//                   outside 0-60, 20 engine errors
//   compare (preprocessed names)
//                   24, 31 "invalid preprocessed name", 37, 38, 31, 20
//   search          24, 31 "name too long", 4, 14, 31 "blank name", 31 a
//                   threshold outside -1 to 100 (under a strategy too: -1
//                   takes the strategy's), 37 and 38 refused overrides, 21
//                   unknown datalist, 26 a datalist that failed
//                   ("QLMW026E: people|111;")
//   addName         31 "name too long", 4, 14, 21, 23 no servers, 27
//                   refused (a blank name too), 31 "control character in
//                   name"
//   updateName      21, 31 "name too long", 4, 14, 31 "blank name", 23, 27,
//                   28 (from the servers, or "QLMW028E: ID" for a record id
//                   an embedded datalist does not hold: an update is no
//                   insert), 31 "control character in name"
//   deleteName      21, 23, 29
//   dataFetch       21, 39 not a datalist of type 2, 23, 30
//   dateCompare, dateDifference
//                   31 "invalid character in name" (a malformed date gives
//                   -1)
//   datalistNames, strategyNames, getVersion, getCultureNameText,
//   getDefinedCultureSet: none
class ONOMIX_API Scoring {
public:
    explicit Scoring(const Configuration& configuration);
    // The configuration file at that path.
    explicit Scoring(const std::wstring& configurationPath);
    virtual ~Scoring();
    Scoring(const Scoring&) = delete;
    Scoring& operator=(const Scoring&) = delete;

    // ---- names ----

    // Category by the name filter (person, organisation, or both when it
    // cannot tell); persons are parsed into title, given name, surname and
    // qualifier; other scripts are transliterated, Chinese script becomes a
    // person split into surname and given name.
    Name createName(const std::wstring& fullName);
    Name createName(NameCategorySet category, const std::wstring& fullName);
    Name createName(const std::wstring& surname, const std::wstring& givenName, Culture surnameCulture,
                    Culture givenNameCulture);
    Name createName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                    const std::wstring& surnameTaq, Culture surnameCulture, Culture givenNameCulture);
    // Exactly these values (the full Name constructor): nothing transliterated
    // or decided.
    Name copyName(NameCategorySet category, const std::wstring& fullName, const std::wstring& surname,
                  const std::wstring& givenName, const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                  const std::wstring& originalSurname, const std::wstring& originalGivenName, ScriptType scriptType,
                  Culture nameCulture, Culture surnameCulture, Culture givenNameCulture, CultureSet nameCultureSet,
                  CultureSet surnameCultureSet, CultureSet givenNameCultureSet);
    // The name prepared once for repeated comparison.
    PreprocessedName createPreprocessedName(const Name& name);

    // Every plausible reading of a text (parse threshold 0-100), replacing the
    // vector's content: with the name filter; of a surname and a given name;
    // of a text of known category.
    void analyzeForSearch(const std::wstring& fullName, int threshold, std::vector<QueryName>& result);
    void analyzeForSearch(const std::wstring& surname, const std::wstring& givenName, int threshold,
                          std::vector<QueryName>& result);
    void analyzeForSearch(NameCategorySet category, const std::wstring& fullName, int threshold,
                          std::vector<QueryName>& result);
    void categorize(const std::wstring& text, CategorizeData& result);

    // ---- comparisons ----

    // With explicit overrides (titles and affixes folded in) or a configured
    // strategy (L"" the default one); `explain` adds the score explanation
    // (JSON) to result.log.
    void compare(const Name& name1, const Name& name2, const CompParmsOverrides& overrides, bool explain,
                 CompareData& result);
    void compare(const Name& name1, const Name& name2, const std::wstring& strategy, bool explain, CompareData& result);
    void compare(const PreprocessedName& name1, const PreprocessedName& name2, const CompParmsOverrides& overrides,
                 PreprocessedNameCompareData& result);
    void compare(const PreprocessedName& name1, const PreprocessedName& name2, const std::wstring& strategy,
                 PreprocessedNameCompareData& result);

    // ---- search ----

    // Searches the named datalists for the query (see IScoring::search):
    // queryId -1 takes the next id of the process; results receive the
    // validated query and the matches, best first. With a configured
    // strategy (L"" the default one), or with explicit overrides. A match of
    // an embedded datalist shows the name as it was stored (the texts of its
    // list-file record, or its original texts as given to addName), persons
    // and organisations alike; the search compares the forms the datalist's
    // regularization rules write (an organisation "HARBOUR & FIELD" as
    // HARBOUR AND FIELD); a caller that wants those forms can apply the
    // same rules file (an ICU transliterator) itself.
    void search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                const CompParmsOverrides& overrides, NameCategorySet categories, int maxResults, int threshold,
                SearchResults& results);
    void search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                const std::wstring& strategy, NameCategorySet categories, int maxResults, int threshold,
                SearchResults& results);

    // ---- datalist maintenance ----

    // Adds, replaces, deletes and fetches the names stored under an id in a
    // configured datalist. Embedded datalists change in memory; server-backed
    // ones send the request to their name servers (plain TCP). Fetching works
    // on type-2 datalists only (39). Failures: see the class comment.
    void addName(const std::wstring& datalist, const Name& name, const std::wstring& nameId, bool altParse);
    void updateName(const std::wstring& datalist, const std::wstring& recordId, const Name& name,
                    const std::wstring& nameId, bool altParse);
    void deleteName(const std::wstring& datalist, const std::wstring& recordId);
    void dataFetch(const std::wstring& datalist, const std::wstring& recordId, std::vector<OriginalName>& result);

    // ---- dates and information ----

    void dateCompare(const std::wstring& date1, const std::wstring& date2, int& score);
    void dateDifference(const std::wstring& date1, const std::wstring& date2, int& days);
    void datalistNames(std::vector<std::wstring>& names);
    void strategyNames(std::vector<std::wstring>& names);
    std::wstring getVersion();
    std::wstring getCultureNameText(Culture culture) const;
    CultureSet getDefinedCultureSet() const;

    // The implementation, for the layers built on the service.
    IScoring& implementation() { return *impl_; }

private:
    IScoring* impl_;
};

}  // namespace onomix

#endif
