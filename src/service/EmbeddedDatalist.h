#ifndef ONOMIX_SERVICE_EMBEDDEDDATALIST_H
#define ONOMIX_SERVICE_EMBEDDEDDATALIST_H

// A datalist held in memory: its own comparison engine with its own reference
// data, its own per-culture default comparison parameters, and one or more
// name lists, each one searchable engine list loaded from a list file or
// filled through additions.
//
// Searches of a list run side by side; an addition or deletion waits until
// no search and no other change runs on that list, and searches arriving
// meanwhile wait for it. A replacement (replaceName) is one step for every
// reader and writer: the searches of the service's fan-out hold the
// datalist's search gate over all its lists, and a replacement waits until
// none runs and then holds every list, so no search finds the record in
// neither form (nor in both), and two replacements of one id leave one
// entry. The set of lists is fixed once start-up has loaded them; only
// their contents change afterwards.
//
// List files (UTF-8, one record a line, fields separated by commas, double
// quotes around fields that hold commas, quotes doubled inside them):
//
//   id,code,surname-or-organisation[,given name[,surname culture,given-name
//   culture[,original surname[,original given name[,script flag[,alternative
//   parse flag[,no personal entry]]]]]]]
//
// The code is P (person), O (organisation) or B (both), in either case; an
// empty code is P, or, when there is no given name, the name filter's answer
// for the text. Cultures are numbers 0-20 or 41-60. Records without fixed
// cultures are classified, and records of 3 to 6 fields also stored in every
// other reading the parser finds. The first bad record stops the load:
// PxException 33 with its number, why and its text ("QLMW033E: 12: field 2
// (category code): not B, P or O: 7,X,SMITH,JOHN"); a file that cannot be
// opened is 32 with its path.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/CompParms.h"
#include "engine/DefaultParmsTable.h"
#include "engine/NameInfo.h"
#include "index/SearchList.h"
#include "runtime/Configuration.h"
#include "runtime/Thread.h"
#include "runtime/export.h"
#include "runtime/ustring.h"
#include "runtime/zylculture.h"
#include "service/Datalist.h"
#include "service/QuestorEx.h"
#include "service/searcher.h"

namespace onomix {

class ISShared;

class ONOMIX_API EmbeddedDatalist : public Datalist {
public:
    // One searchable list with its readers/writer gate.
    class ONOMIX_API NameList {
    public:
        NameList(QuestorEx& engine, bool addable);
        ~NameList();
        NameList(const NameList&) = delete;
        NameList& operator=(const NameList&) = delete;

        // Searches enter and leave through the reader side, additions and
        // deletions through the writer side. Leaving wakes every waiter.
        void beginRead();
        void endRead();
        void beginWrite();
        void endWrite();

        int readers;   // searches running on the list
        bool writing;  // an addition or deletion runs
        Mutex mutex;   // guards readers and writing
        Condition condition;
        questor::SearchList list;
        bool addable;  // additions through the service may come here
    };

    // Rows of the default-parameter table.
    enum { SURNAME_ROW = 0, GIVEN_NAME_ROW = 1, ORGANISATION_ROW = 2, ROWS = 3, COLUMNS = 64 };

    // A gate that any number of searches pass at once and a replacement
    // alone. A replacement that waits keeps new searches out, so a steady
    // stream of searches cannot hold it off; a search that passes the gates
    // of several datalists therefore passes them in one order (see
    // SearchPass).
    class ONOMIX_API SearchGate {
    public:
        void beginSearch();
        void endSearch();
        void beginReplace();
        void endReplace();

    private:
        Mutex mutex_;
        Condition changed_;
        int searches_ = 0;
        int replacing_ = 0;  // running or waiting
        bool replaceRuns_ = false;
    };

    // Holds the search gates of the datalists one search reads, from its
    // first searcher's start to its last one's end: each gate once, in the
    // order of the datalists' addresses, whatever order the search names
    // them in.
    class ONOMIX_API SearchPass {
    public:
        explicit SearchPass(std::vector<EmbeddedDatalist*> datalists);
        ~SearchPass();
        SearchPass(const SearchPass&) = delete;
        SearchPass& operator=(const SearchPass&) = delete;

    private:
        std::vector<EmbeddedDatalist*> held_;
    };

    // An empty datalist: its own engine, no lists, no defaults of its own;
    // the defaults its records start from (a service's, or the built-in
    // values).
    EmbeddedDatalist(int type, bool includeTaqs,
                     const questor::DefaultParmsTable& serviceDefaults = questor::DefaultParmsTable());
    ~EmbeddedDatalist() override;

    // ---- lists ----

    // Appends one empty list that accepts additions.
    void addList();
    // Loads a list file into a new list and appends it (see above).
    // multiLine keeps line breaks inside quoted fields; addable marks the list
    // for additions; the shared engines transliterate, categorise, parse and
    // classify the records.
    void addList(const ustring& path, bool multiLine, bool addable, ISShared& shared);
    // Reserves `count` list positions (returning the first), to be filled by
    // fillList, so that lists loaded side by side keep the order in which
    // they were configured, whatever order their loads finish in.
    size_t reserveLists(size_t count);
    // As addList with a path, into a reserved position.
    void fillList(size_t position, const ustring& path, bool multiLine, bool addable, ISShared& shared);
    size_t listCount() const { return lists.size(); }

    // Receives the entries of a list file in file order: the name, its id and
    // its alternative-parse flag; false refuses the entry and so its record.
    typedef std::function<bool(const questor::Name& name, const std::string& id, bool altParse)> EntrySink;
    // Reads a list file into entries (addList with a path stores them in the
    // new list). includeTaqs folds the titles and qualifiers the parser finds
    // into the other readings' given names and surnames. `helpers` threads
    // turn records into entries beside the reading one (-1: for a file of 1
    // MiB or more, as many as the cores that other loads leave free, at most
    // 3; none for a smaller one); the sink is called on
    // the calling thread in file order whatever their number, and a refused
    // record is reported as without them.
    static void readListFile(const ustring& path, bool multiLine, bool includeTaqs, ISShared& shared,
                             const EntrySink& sink, int helpers = -1);
    // The category code of a list-file text without one: "P" for a Chinese
    // name, otherwise the name filter's answer ("B" when it cannot tell).
    static ustring getCategory(ISShared& shared, const ustring& text);
    // A record as a list file would hold it: its number, ":", then its
    // fields joined by commas, quoted as a list file would need them.
    static ustring makeRecord(long long number, const std::vector<std::string>& fields);
    // How a refused record is reported (PxException 33 after the path): its
    // number, ": ", why it is refused (which field and what is wrong with
    // it), then ": " and its fields as makeRecord joins them, quoted as an
    // error quotes a text (at most 200 bytes, a NUL shown as <U+0000>):
    // "12: field 2 (category code): not B, P or O: 7,X,SMITH".
    static std::string refusedRecord(long long number, const std::vector<std::string>& fields, const std::string& why);

    // The datalist's own comparison-parameter defaults file: one section per
    // culture and field ("parmsAngloSn", "parmsGenericOn", ...), each record
    // starting from the service's defaults. An empty path does nothing. A
    // file that cannot be read is PxException 35 with the path; a bad line
    // 35 with the path, ": " and the line's error.
    void loadDefaultCompParms(const ustring& path);
    // The datalist's default record of a row and culture; null when the
    // service's default holds.
    const questor::CompParms* defaultParms(int row, Culture culture) const { return defaults[row][culture].get(); }

    // ---- names ----

    // The list that receives additions: the only list whatever its flag,
    // else the first addable one; PxException 27 "Datalist add: no list of
    // the datalist takes additions" when there is none.
    NameList* findAddList() const;
    // Adds under the writer side of the gate; false when the engine refuses
    // the name (a blank one). Engine failures pass.
    bool coreAddName(NameList* list, const questor::Name& name, const ustring& id, int scriptType, bool altParse);
    // An organisation. A refusal is PxException 27 "Datalist add: " and why:
    // the field and what is wrong with it ("name: nothing to store", "id:
    // too long to store: 1000000 bytes, at most 999998"), or the failure's
    // text.
    void addName(const ustring& id, const ustring& name, const ustring& originalName);
    // A person. Refused as an organisation is ("surname and given name: no
    // letter to store").
    void addName(const ustring& id, const ustring& surname, const ustring& givenName, Culture surnameCulture,
                 Culture givenNameCulture, const ustring& originalSurname, const ustring& originalGivenName,
                 ScriptType scriptType, bool altParse);
    // Removes every entry of the id from every list; an id stored nowhere is
    // no error. A failure is PxException 29 with the id.
    void deleteName(const ustring& id);
    // Replaces every entry of recordId with the name under id, in one step
    // (see above), all or nothing: no list to add to is PxException 27, a
    // recordId stored in no list 28 with recordId, and an addition the
    // engine refuses or that fails 27 as addName words it, each with nothing
    // changed; a failing removal is 29 with recordId, the new entry taken
    // out again.
    void replaceName(const ustring& recordId, const questor::Name& name, const ustring& id, int scriptType,
                     bool altParse);
    // The engine's entries of an organisation and of a person, as addName
    // stores them.
    static questor::Name organisationEntry(const ustring& name, const ustring& originalName);
    static questor::Name personEntry(const std::string& surname, const std::string& givenName, Culture surnameCulture,
                                     Culture givenNameCulture, const std::string& originalSurname,
                                     const std::string& originalGivenName, ScriptType scriptType);

    // ---- search ----

    // Searches list `listIndex` (nothing for an index past the last list) and
    // appends its matches, best first, to `results`. Parameters: the
    // datalist's defaults of the query's cultures (a culture of -1 counts as
    // 0; one outside 0-60 is PxException 31), then the overrides (37 unknown
    // key or word, 38 bad number, 31 otherwise); a threshold of 0 or more
    // replaces the three name thresholds (80 is 0.8). A maximum above 1 cuts
    // the list's matches, otherwise up to 100 come back. An alternative-score
    // factor from 0 to 1 applies (a NaN or a negative one leaves the engine's;
    // one above 1 raises the engine's QLMH012E). An engine failure is 26 with
    // its text. A person query may bring its other reading (the surname and
    // given name of its words divided another way, see
    // questor::Searcher::otherReading).
    void search(const ustring& datalistName, unsigned listIndex, const CompParmsOverrides& overrides,
                double altScoreFactor, NameCategorySet categories, int maxResults, int threshold,
                NameCategorySet queryCategory, const ustring& surname, const ustring& givenName,
                const ustring& fullName, Culture surnameCulture, Culture givenNameCulture, Culture orgCulture,
                const ustring& originalSurname, const ustring& originalGivenName, unsigned char scriptType,
                std::vector<MatchedName>& results, const ustring* otherSurname = nullptr,
                const ustring* otherGivenName = nullptr);

    QuestorEx engine;
    Mutex mutex;                                   // held while a list is appended and while the datalist goes
    std::vector<std::unique_ptr<NameList>> lists;  // the position is the list index searchers carry
    // The service's defaults as the datalist was made with them; the records
    // of its own file start from them.
    const questor::DefaultParmsTable serviceDefaults;
    std::unique_ptr<questor::CompParms> defaults[ROWS][COLUMNS];  // null: the service's default
    SearchGate searchGate;  // the service's searches of the datalist, and replacements

private:
    // Adds to a list whose writer side the caller holds; a refusal is
    // PxException 27 with its reason (see addName).
    static void addOrRefuse(NameList& list, const questor::Name& name, const ustring& id, int scriptType,
                            bool altParse);
    void load(NameList& list, const ustring& path, bool multiLine, ISShared& shared);
};

}  // namespace onomix

#endif
