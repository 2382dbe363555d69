#ifndef ONOMIX_SERVICE_ISCORING_H
#define ONOMIX_SERVICE_ISCORING_H

// The scoring service behind the public Scoring class: the shared analysis
// engines, the engine of direct comparisons with the global comparison files,
// the date comparison and the catalogue of datalists, and the operations that
// create, analyse, validate and compare names.
//
// Start-up, on the calling thread: the shared engines (see isshared.h), then
// the comparison-parameter defaults file and the global comparison files
// (any failure: PxException 19 carrying the underlying error's text, for a
// comparison file "QLMW031E: KEY=path"), then the date-rule scores, then the
// strategies are checked (31 "strategy NAME: KEY=value"), then the datalists.
// A failure releases everything built so far.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/DefaultParmsTable.h"
#include "engine/NameForms.h"
#include "engine/NameInfo.h"
#include "runtime/Configuration.h"
#include "runtime/Thread.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/export.h"
#include "service/BoundedCache.h"
#include "service/Datalist.h"
#include "service/DateCompare.h"
#include "service/NameLayout.h"
#include "service/QuestorEx.h"
#include "service/isshared.h"
#include "service/scoring.h"
#include "service/searcher.h"

namespace onomix {

class ONOMIX_API IScoring {
public:
    explicit IScoring(const Configuration& configuration);
    // The configuration file at that path (wide; read as UTF-8).
    explicit IScoring(const std::wstring& configurationPath);
    ~IScoring();
    IScoring(const IScoring&) = delete;
    IScoring& operator=(const IScoring&) = delete;

    // ---- names: creation, validation, analysis ----
    //
    // Creation and analysis take their texts through the gate below (31
    // "name too long", 4 for a character no module reads) and refuse a name
    // without a letter or digit (31 "blank name").

    // The filter picks the category: person, organisation, or both when it
    // cannot tell. Chinese script is a person in every form.
    Name createName(const std::wstring& fullName);
    // Persons (and BOTHSET) are parsed at 70, the first reading taken;
    // everything else is an organisation.
    Name createName(NameCategorySet category, const std::wstring& fullName);
    Name createName(const std::wstring& surname, const std::wstring& givenName, Culture surnameCulture,
                    Culture givenNameCulture);
    Name createName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                    const std::wstring& surnameTaq, Culture surnameCulture, Culture givenNameCulture);

    // Transliterates and completes a name in place before it reaches the
    // engine: field cultures of -1 take the defaults, then the culture
    // decision. Every text is admitted first (see below); names already of
    // Chinese script are then only held to the length limits.
    void validateName(Name& name, Culture defaultSurnameCulture, Culture defaultGivenNameCulture);
    // The engine's form of a validated name.
    questor::Name createQSName(const Name& name) const;
    // The same into an engine name whose strings keep their room.
    void createQSName(const Name& name, questor::Name& result) const;
    // Folds the title part into the given name and the affix part into the
    // surname, and empties both parts.
    static void addTaqs(Name& name);
    // The engine's bytes of the validated name; engine errors pass unchanged.
    PreprocessedName createPreprocessedName(const Name& name);

    // Every plausible reading of a text, appended to `result`.
    void analyzeForSearch(const std::wstring& fullName, int threshold, std::vector<QueryName>& result);
    void analyzeForSearch(const std::wstring& fullName, int threshold, bool useFilter, std::vector<QueryName>& result);
    void analyzeForSearch(const std::wstring& surname, const std::wstring& givenName, int threshold,
                          std::vector<QueryName>& result);
    void analyzeForSearch(NameCategorySet category, const std::wstring& fullName, int threshold,
                          std::vector<QueryName>& result);
    void categorize(const std::wstring& text, CategorizeData& result);

    // ---- comparisons ----

    // Scores (0-100, truncated) of two names after validation and, with the
    // strategy's or overrides' flag, TAQ folding; the validated copies go to
    // the result. Errors: 24 unknown strategy, those of validation (31 "name
    // too long", 4, 14), 31 "blank name", 37 and 38 bad overrides, 31 other
    // parameter errors (cultures outside 0-60), 20 engine errors.
    void compare(const Name& name1, const Name& name2, const CompParmsOverrides& overrides, bool explain,
                 CompareData& result);
    void compare(const Name& name1, const Name& name2, const std::wstring& strategy, bool explain, CompareData& result);
    // Preprocessed names: shorter than 4 bytes or of another version, 31
    // "invalid preprocessed name"; otherwise the engine checks them (20).
    void compare(const PreprocessedName& name1, const PreprocessedName& name2, const CompParmsOverrides& overrides,
                 PreprocessedNameCompareData& result);
    void compare(const PreprocessedName& name1, const PreprocessedName& name2, const std::wstring& strategy,
                 PreprocessedNameCompareData& result);

    // The configured strategy of exactly that name, the default strategy for
    // an empty name; PxException 24 with the name otherwise.
    const Configuration::Strategy& findStrategy(const std::wstring& name) const;

    // A name as a comparison takes it, made once for each name (and default
    // cultures and TAQ folding) and kept in a bounded cache of the service
    // (comparedName), so that a name compared with many others is validated,
    // parsed and regularized once.
    struct ComparedName {
        // The validated name (before TAQ folding), as the result shows it.
        Name validated;
        // Whether it holds a letter or a digit (requireLetters).
        bool letters = false;
        // The engine's form of the name after TAQ folding where asked.
        questor::Name engineName;
        // The module that reads it (scriptModule), for persons when the
        // service has sound rules; empty otherwise.
        std::string module;
        // The engine forms of engineName, packed with the name and kept in
        // its own entry (they serve no other key); null where packing
        // refused the name.
        const questor::NameForms* forms() const { return packed ? &ownForms : nullptr; }
        bool packed = false;
        questor::NameForms ownForms;
        // How a person's text was read (after TAQ folding where asked), for
        // reading it as another name was: whether it begins with its given
        // name (NameLayout::givenNameFirst), and its layout (layoutOf).
        bool givenNameFirst = false;
        // Whether TAQ folding changed the name.
        bool foldsTaqs = false;
        // The layout is wanted only by pairs of which a name does not begin
        // with its given name: it is made the first time one asks, once.
        mutable std::once_flag laidOut;
        mutable bool hasLayout = false;
        mutable NameLayout layout;
    };
    // The layout of a compared name where it has one (NameLayout::of), made
    // on the first ask; null otherwise.
    const NameLayout* layoutOf(const ComparedName& name);
    // The compared name of `name`; a miss validates it in place (as a
    // comparison always did, so that a refused name is left as validation
    // leaves it) and keeps the result unless validation fails.
    std::shared_ptr<const ComparedName> comparedName(Name& name, Culture defaultSurnameCulture,
                                                     Culture defaultGivenNameCulture, bool includeTaqs);
    // Fills the compared name of a name just validated.
    void fillComparedName(const Name& name, bool includeTaqs, ComparedName& made);
    // The engine forms of an engine name, from the service's cache.
    std::shared_ptr<const questor::NameForms> formsOf(const questor::Name& name);
    // A text in the sounds of a module (ISShared::sounds), from the cache.
    std::shared_ptr<const std::string> soundOf(const std::string& module, const std::string& text);
    // The comparison of two compared names, whose validated copies stand in
    // the result.
    void compareCore(const ComparedName& one, const ComparedName& two, const CompParmsOverrides& overrides,
                     bool includeTaqs, bool explain, CompareData& result);
    void compareCore(const PreprocessedName& name1, const PreprocessedName& name2, const CompParmsOverrides& overrides,
                     PreprocessedNameCompareData& result);

    // Two persons each read from one text whose readings go different ways
    // round (one surname first, the other given names first, or turned: the
    // culture decisions their parse read them under differ so that the
    // surname moved) are also compared read alike: the second read as the
    // first was, then the first as the second was (NameLayout), each name
    // keeping its cultures, under the pair's parameter records; the best of
    // these and `info` stays in `info` (and its explanation in `json`).
    void readAsTheOther(const ComparedName& one, const ComparedName& two, questor::CompParms* gn,
                        questor::CompParms* sn, bool explain, questor::ScoreInfo& info, std::string& json);

    // An engine score (0-1) as the public interface gives it: times 100,
    // truncated toward zero (0.999 is 99).
    static int percent(double score);

    // A person's name read from another script is also compared in the
    // sounds that script can tell apart (ISShared::sounds): when one name's
    // original text is in the script of a module with sound rules and the
    // other's is Latin, both names' fields go through those rules and are
    // scored again; the better of the two scores counts, the sound one
    // times this factor, which keeps a meeting of sounds under an exact
    // match of spellings.
    static constexpr double SOUND_FACTOR = 0.95;
    // The module that reads a validated name's original text (its fields
    // when it has none); empty for a text of two scripts.
    std::string scriptModule(const Name& name) const;
    // Whether the configuration gives person regularization rules for the
    // culture (PNREG). Two persons whose field cultures differ, where those
    // of one name have rules, are also compared with both names under that
    // name's cultures, so that the same rules bring both to one form (a
    // Wade-Giles spelling the culture decision does not take for Chinese
    // against its pinyin); the better score counts.
    bool hasPersonRules(Culture culture) const {
        return culture >= 0 && culture < 64 && ((personRules_ >> culture) & 1) != 0;
    }
    // Whether the engine packs a person's field of the type (1 given name,
    // 2 surname) alike under the two cultures but for the culture its record
    // holds (Parser::packsAlike): a name compared under the other's cultures
    // then takes its own forms with the cultures changed, and is not parsed
    // or regularized again. Cultures outside -1..60 are alike only to
    // themselves.
    bool packsAlike(NameFieldType fieldType, Culture a, Culture b) const {
        if (a == b) return true;
        if (a < -1 || a > MaxCulture || b < -1 || b > MaxCulture || fieldType < 1 || fieldType > 2) return false;
        return packingClass_[fieldType - 1][a + 1] == packingClass_[fieldType - 1][b + 1];
    }

    // ---- search ----

    // Searches the datalists (in the order given) for the query and fills
    // `results`: its query id (-1 asks for the next one of the process), the
    // validated query, and the matches at or above the threshold, merged,
    // duplicates dropped, best first, cut to the maximum.
    //
    // Under a strategy: categories 0 take its SearchOpt, a maximum of 0 or
    // less its MaxReplies, a threshold below 0 its MinScore; its cultures are
    // the query's defaults and its IncludeTAQs folds titles and affixes in.
    // Errors: 24 unknown strategy, those of validation, 31 "blank name", 21
    // unknown datalist (before any search runs), 31 a threshold outside
    // -1..100, 26 any datalist failing
    // ("QLMW026E: people|111;" names each failed list or server).
    void search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                const std::wstring& strategy, NameCategorySet categories, int maxResults, int threshold,
                SearchResults& results);
    // With explicit overrides: both categories unless one is asked for, titles
    // and affixes folded in, the default alternative-score factor, and the
    // maximum and threshold as given (0 or less: no cut).
    void search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                const CompParmsOverrides& overrides, NameCategorySet categories, int maxResults, int threshold,
                SearchResults& results);
    // The part both forms share, on the query standing in the results.
    void searchCore(const std::vector<std::wstring>& datalists, Culture surnameCulture, Culture givenNameCulture,
                    const CompParmsOverrides& overrides, double altScoreFactor, NameCategorySet categories,
                    int maxResults, int threshold, bool foldTaqs, SearchResults& results);

    // The next query id of the process: 0, 1, ... up to the largest int, then
    // 0 again.
    static int nextQueryId();
    // The id that follows `id` in that count.
    static int queryIdAfter(int id);

    // The body of every worker thread: runs queued searchers for ever. `arg`
    // carries the worker's index among those its service started.
    static int runSearches(void* arg);
    // Starts `count` workers into the pool (indexes 0 to count - 1) and
    // returns how many of them started; a thread that does not start stays
    // in the pool, is written to the debug log and is not counted.
    static int startWorkers(int count);
    // Workers of the process that started. Searches are queued only when
    // there is at least one.
    static int runningWorkers();
    // A service's share of the pool: `count` workers, taken first from those
    // no living service holds (left by destroyed services), the rest started
    // (startWorkers). Returns how many it holds; 0 for a count of 0 or less.
    static int claimWorkers(int count);
    // Hands `count` workers back when their service goes; they keep running
    // and wait for the next service to claim them.
    static void releaseWorkers(int count);
    // Started workers that no living service holds.
    static int idleWorkers();

    // The process-wide search queue and worker threads: they serve every
    // service of the process and are never stopped, deleted or joined.
    static SearcherQueue& searcherQueue;
    static std::vector<Thread*>& threadPool;

    // ---- datalist maintenance ----

    // The name is validated (no default cultures) and stored under nameId;
    // a server-backed datalist sends it to its first server that accepts
    // additions. Errors: those of validation, 21 unknown datalist, 23 no
    // servers, 27 refused (a blank name too; with "name|code" entries for
    // failed servers), 31 a control character in a text.
    void addName(const std::wstring& datalist, const Name& name, const std::wstring& nameId, bool altParse);
    // Replaces the record with the name under nameId, on every server. 31
    // "blank name" before anything changes when the name has no text to
    // store; 28 for failed servers.
    void updateName(const std::wstring& datalist, const std::wstring& recordId, const Name& name,
                    const std::wstring& nameId, bool altParse);
    // 29 for failed servers.
    void deleteName(const std::wstring& datalist, const std::wstring& recordId);
    // The names stored under the id on every server of a type-2 datalist,
    // replacing the vector's content. 39 for any other datalist, 30 for
    // failed servers.
    void dataFetch(const std::wstring& datalist, const std::wstring& recordId, std::vector<OriginalName>& result);

    // ---- small operations ----

    void dateCompare(const std::wstring& date1, const std::wstring& date2, int& score) const;
    void dateDifference(const std::wstring& date1, const std::wstring& date2, int& days) const;
    // The configured names, ascending; the vector is emptied first.
    void datalistNames(std::vector<std::wstring>& names) const;
    void strategyNames(std::vector<std::wstring>& names) const;
    std::wstring getVersion() const;
    // The configured display text of a culture, else its built-in name
    // ("Invalid" outside 0-60 and for 21-40).
    std::wstring getCultureNameText(Culture culture) const;
    CultureSet getDefinedCultureSet() const;

    // The comparison-parameter defaults file, into this service's own
    // defaults (see CompParmsEx.h).
    void loadOverrides(const std::string& path);
    void overrideCompParms(Culture culture, NameFieldType fieldType, const CfgReader::Entries& entries);

    const Configuration& configuration() const { return shared.configuration(); }

    // Members in construction order; destroyed in reverse, the datalists
    // first and the shared engines last.
    ISShared shared;
    // The cultures the configuration gives person regularization rules
    // (PNREG), one bit each; set at start-up.
    uint64_t personRules_ = 0;
    // For each person field type and culture -1..60 (at culture + 1), the
    // class of cultures the engine packs that field alike under
    // (packsAlike); set at start-up, once the comparison files are loaded.
    static constexpr Culture MaxCulture = 60;
    uint8_t packingClass_[2][MaxCulture + 2] = {};
    QuestorEx engine;  // global comparison files; direct comparisons and preprocessing
    // The comparison-parameter defaults of this service: the built-in values
    // with its defaults file applied. Every comparison starts from them, and
    // every embedded datalist starts its own from them; no other service of
    // the process reads or changes them.
    questor::DefaultParmsTable parmsDefaults;
    datecompare::DateCompare dateComparison;
    bool overrideFPU;
    double defaultAltScoreFactor;  // 0.97 when configured negative
    DatalistCatalog catalog;

private:
    // Workers of the pool this service claimed at start-up, released at
    // teardown.
    int workers_ = 0;

    // The caches of the comparisons (see comparedName). Their keys hold
    // every input the value depends on; the engine and the shared engines
    // do not change once the service started, so a value stays true. The
    // byte bounds keep the three within a few MB whatever names come: a
    // name near the longest text a name may have costs ten to twenty times
    // a short one, which the entry bounds alone would let grow past 100 MB.
    static size_t bytesOf(const ComparedName& name);
    static size_t bytesOf(const questor::NameForms& forms);
    static size_t bytesOf(const std::string& sound);
    BoundedCache<ComparedName> comparedNames_{4096, size_t(8) << 20, bytesOf};
    BoundedCache<questor::NameForms> nameForms_{8192, size_t(5) << 20, bytesOf};
    BoundedCache<std::string> soundForms_{8192, size_t(3) << 20, bytesOf};

    void initialize();
    void loadComparisonFiles();
    // Fills packingClass_ from the engine's tables as loaded.
    void findPackingClasses();
    // Every configured strategy as its calls would use it: MinScore -1 to
    // 100, cultures -1 or valid, AltScoreFactor at most 1, and overrides the
    // comparison parameters take. PxException 31 naming the strategy and the
    // key otherwise ("strategy Screening: FIELD_THRESH=7").
    void checkStrategies() const;
    // The datalists of the configuration in ascending name order, then the
    // loaders of the embedded ones (each datalist, and each list file of a
    // datalist, on a thread of its own when there are several), then a claim
    // of MaxThreads workers. Failures pass unchanged: list files 32 and 33,
    // the datalist's own comparison files 31 ("TAQ=path"), its defaults
    // file 35.
    void startDatalists();

    // Loads one embedded datalist: its own comparison files, its engine's
    // switches, then its list files (or one empty list for additions).
    class EdLoader;
    // Loads one list file into its reserved place among the datalist's lists.
    class SubLoader;

    void appendReading(const parser::ParsedName& reading, const std::wstring& text, bool altParse,
                       std::vector<QueryName>& result, ISShared::Scratch& scratch);

    // ---- texts of the public operations ----
    //
    // Every text is admitted first (ISShared::admit: 31 "name too long" over
    // 4,096 UTF-8 bytes, format characters removed); what is kept of it as
    // the original is the admitted text. Transliterations are checked
    // (ISShared::checkLatin: 4 for a character no module reads, 31 "name too
    // long" over 1,024 bytes or 64 words).

    // Every text of the name admitted in place.
    static void admit(Name& name);
    // ISShared's transliterations of admitted texts, checked.
    void latin(const std::wstring& text, std::string& result);
    void latinCore(const std::wstring& text, std::string& first, std::string& second, bool& split);
    void latinCore(const std::wstring& surname, const std::wstring& givenName, std::string& first, std::string& second,
                   bool& split);
    // PxException 31 "blank name" when neither the full name, the surname
    // nor the given name holds a letter or a digit: such a name would match
    // every other one.
    static void requireLetters(const Name& name);
    // The transliterated text a person's parse and the name filter read: the
    // text without nicknames in quotes or brackets, which the transliteration
    // would keep as plain words. `first` when the text has none; otherwise
    // the text without them, transliterated into `buffer`.
    const std::string& withoutNicknames(const std::wstring& original, const std::string& first, std::string& buffer);

    // Name creation from a transliterated text of known category (the
    // admitted text is the original). `readable`, when given, is the text
    // withoutNicknames returned for it, which a person's parse then reads.
    Name createFromLatin(NameCategorySet category, const std::wstring& original, const std::string& first,
                         const std::string& second, bool chinese, const std::string* readable = nullptr);
    // The full-text analysis of a transliterated text (the admitted text is
    // the original). Its parse and culture decisions work in the scratch
    // given, else in one of their own.
    void analyzeLatin(const std::wstring& original, const std::string& first, const std::string& second, bool chinese,
                      int threshold, bool useFilter, std::vector<QueryName>& result,
                      ISShared::Scratch* scratch = nullptr);
};

}  // namespace onomix

#endif
