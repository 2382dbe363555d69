// Embedded datalists: the lists and their gate, additions, deletions, the
// search of one list and the datalist's own parameter defaults. The list-file
// loader is in EmbeddedListLoader.cpp.

#include "service/EmbeddedDatalist.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include "index/IndexErrors.h"
#include "index/Searcher.h"
#include "runtime/TextCharacters.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"
#include "service/CompParmsEx.h"
#include "service/isshared.h"

namespace onomix {

// ---- the gate ----

EmbeddedDatalist::NameList::NameList(QuestorEx& engine, bool addable_)
    : readers(0), writing(false), list(&engine), addable(addable_) {}

// The list refers to the datalist's engine and does not own it.
EmbeddedDatalist::NameList::~NameList() {}

// Every leaving party wakes all waiters and each re-tests: with a single
// wake-up, readers queued behind a writer would come back in one at a time.
void EmbeddedDatalist::NameList::beginRead() {
    // Only a writer that has already begun blocks new readers; a writer that is still waiting lets
    // readers in.
    MutexGuard g(mutex);
    while (writing) condition.wait(mutex);
    ++readers;
}

void EmbeddedDatalist::NameList::endRead() {
    MutexGuard g(mutex);
    --readers;
    // Every reader that leaves wakes all waiters, because a writer waits for the count of readers
    // to reach zero.
    condition.broadcast();
}

void EmbeddedDatalist::NameList::beginWrite() {
    MutexGuard g(mutex);
    while (readers > 0 || writing) condition.wait(mutex);
    writing = true;
}

void EmbeddedDatalist::NameList::endWrite() {
    MutexGuard g(mutex);
    writing = false;
    condition.broadcast();
}

// A replacement waiting or running keeps new searches out: updates of a
// datalist that is searched without pause still get their turn.
void EmbeddedDatalist::SearchGate::beginSearch() {
    MutexGuard g(mutex_);
    while (replacing_ > 0) changed_.wait(mutex_);
    ++searches_;
}

void EmbeddedDatalist::SearchGate::endSearch() {
    MutexGuard g(mutex_);
    // Only replacements wait for searches, and only for a count of zero, so only the last search
    // to leave needs to wake them.
    if (--searches_ == 0) changed_.broadcast();
}

void EmbeddedDatalist::SearchGate::beginReplace() {
    MutexGuard g(mutex_);
    // The count rises before the wait, which is what closes the gate to new searches while this
    // replacement still waits.
    ++replacing_;
    while (searches_ > 0 || replaceRuns_) changed_.wait(mutex_);
    replaceRuns_ = true;
}

void EmbeddedDatalist::SearchGate::endReplace() {
    MutexGuard g(mutex_);
    replaceRuns_ = false;
    --replacing_;
    // Wakes the searches held back and any replacement still waiting.
    changed_.broadcast();
}

// The vector is taken by value, so sorting it leaves the caller's order unchanged.
EmbeddedDatalist::SearchPass::SearchPass(std::vector<EmbeddedDatalist*> datalists) {
    // One order for every search: a search holding one gate and waiting at
    // another can then never wait for a search that waits for it in turn.
    std::sort(datalists.begin(), datalists.end(), std::less<EmbeddedDatalist*>());
    // A datalist named twice is entered once. A second beginSearch could otherwise wait for a
    // replacement that is itself waiting for this search's first entry.
    datalists.erase(std::unique(datalists.begin(), datalists.end()), datalists.end());
    // With capacity reserved, push_back cannot throw after a gate has been entered, so every gate
    // entered is recorded in held_.
    held_.reserve(datalists.size());
    try {
        for (EmbeddedDatalist* d : datalists) {
            d->searchGate.beginSearch();
            held_.push_back(d);
        }
    } catch (...) {
        // Leaves the gates already entered before passing the failure on, so none stays counted
        // for a search that never ran.
        for (EmbeddedDatalist* d : held_) d->searchGate.endSearch();
        throw;
    }
}

EmbeddedDatalist::SearchPass::~SearchPass() {
    // A destructor must not throw, so each gate is left on its own and a failure of one does not
    // keep the rest closed.
    for (EmbeddedDatalist* d : held_) {
        try {
            d->searchGate.endSearch();
        } catch (...) {
            // A lock that fails now leaves that gate closed to replacements;
            // the search itself is done.
        }
    }
}

namespace {

// Leaves the gate on every path out of a read or a write.
class ReadPass {
public:
    explicit ReadPass(EmbeddedDatalist::NameList& l) : list_(l) { list_.beginRead(); }
    // The gate is left even when the read throws.
    ~ReadPass() { list_.endRead(); }

private:
    EmbeddedDatalist::NameList& list_;
};

class WritePass {
public:
    explicit WritePass(EmbeddedDatalist::NameList& l) : list_(l) { list_.beginWrite(); }
    // Same for writes; the write ends before any handler above the scope runs.
    ~WritePass() { list_.endWrite(); }

private:
    EmbeddedDatalist::NameList& list_;
};

// The score is truncated toward zero, so 0.876 becomes 87.
int percent(double score) { return static_cast<int>(score * 100); }

// The column of a query culture in the default table. Names of Chinese
// script may keep -1, which stands for no culture; anything outside the
// engine's cultures would read past the tables.
Culture parmsCulture(Culture culture, const char* field) {
    // Chinese-script names with culture -1 use the generic column 0.
    if (culture == -1) return 0;
    if (culture < 0 || culture > 60) {
        ustring message;
        // For example "invalid surname culture code: 75", raised as an invalid-parameter
        // PxException before any table is read.
        message.format("invalid %s culture code: %d", field, culture);
        throw PxException(PX_INVALID_PARAMETER, std::string(message));
    }
    return culture;
}

// Row order is surname, given name, organisation, with field types 2, 1 and 3 and the section
// suffixes below in the same order; search builds its records with the same types.
const NameFieldType rowFieldType[EmbeddedDatalist::ROWS] = {2, 1, 3};
const char* const rowSuffix[EmbeddedDatalist::ROWS] = {"Sn", "Gn", "On"};

}  // namespace

// ---- the datalist ----

EmbeddedDatalist::EmbeddedDatalist(int type_, bool includeTaqs_, const questor::DefaultParmsTable& serviceDefaults_)
    : Datalist(type_, includeTaqs_), serviceDefaults(serviceDefaults_) {}

EmbeddedDatalist::~EmbeddedDatalist() {
    {
        MutexGuard g(mutex);
        lists.clear();
    }
    for (int r = ROWS - 1; r >= 0; --r)
        for (int c = COLUMNS - 1; c >= 0; --c) defaults[r][c].reset();
}

void EmbeddedDatalist::addList() {
    // The new list shares the datalist's engine and takes additions. It is allocated before the
    // lock, so the lock covers only the push.
    std::unique_ptr<NameList> list(new NameList(engine, true));
    MutexGuard g(mutex);
    lists.push_back(std::move(list));
}

size_t EmbeddedDatalist::reserveLists(size_t count) {
    // The new slots stay null until filled; find, delete, replace and search all skip null slots.
    // The returned index is the first new slot.
    MutexGuard g(mutex);
    const size_t first = lists.size();
    lists.resize(first + count);
    return first;
}

void EmbeddedDatalist::loadDefaultCompParms(const ustring& path) {
    // An empty path loads nothing and leaves every slot as it was.
    if (path.empty()) return;
    ISShared::log("CompParmsDefaults=", path);
    CfgReader reader(path.c_str());
    // An unreadable file raises with the path alone; one the reader marks as faulty raises with
    // the reader's fault text.
    if (!reader.loaded) throw PxException(PX_COMP_PARMS_FILE, std::string(path));
    ISShared::logRemarks("CompParmsDefaults", path, reader.remarks());
    const std::string fault = reader.faultText(path);
    if (!fault.empty()) throw PxException(PX_COMP_PARMS_FILE, fault);
    CfgReader::Entries entries;
    for (int row = 0; row < ROWS; ++row) {
        // Cultures 0 to 60 that the culture table accepts, each once for surnames, given names and
        // organisations.
        for (Culture c = 0; c <= 60; ++c) {
            if (!info::Culture::isValid(c)) continue;
            reader.entries(compparms::sectionName(c, rowSuffix[row]).c_str(), entries);
            const CompParmsEx::Overrides map = compparms::gatherEntries(entries);
            // A section without usable lines leaves its slot untouched, so a value from an earlier
            // load stays.
            if (map.empty()) continue;
            try {
                // Starts from the service's defaults, its global file applied.
                CompParmsEx record(serviceDefaults, c, rowFieldType[row], CompParmsEx::WOverrides());
                record.override(map, true);
                // Only the base record is kept; search copies it over the service defaults as a
                // whole.
                defaults[row][c].reset(new questor::CompParms(record));
            } catch (const Exception& e) {
                // A refused entry is logged with its line, 0 when no line matches the message.
                // Sections stored earlier in this loop stay stored.
                ISShared::logFailure("CompParmsDefaults", path, compparms::refusedLine(entries, e), e);
                throw PxException(PX_COMP_PARMS_FILE, std::string(path) + ": " + e.what());
            } catch (const std::exception& e) {
                throw PxException(PX_COMP_PARMS_FILE, std::string(path) + ": " + e.what());
            }
        }
    }
}

namespace {

const char* const ADD_REFUSED = "Datalist add: ";

// For example "Datalist add: no list of the datalist takes additions".
PxException addRefused(const std::string& why) { return PxException(PX_DATALIST_ADD, ADD_REFUSED + why); }

// Why the engine list did not take a name: it refuses one that leaves
// nothing to store once read (a person's digits and marks are dropped), and
// says which store or index failed otherwise.
std::string whyRefused(const questor::SearchList& list, const questor::Name& name, bool added,
                       const std::exception_ptr& failure) {
    if (!failure) {
        // The empty text is the one case with nothing to report.
        if (added) return std::string();
        // Persons keep letters only, organisations their digits as well.
        return name.category == 2 ? "name: nothing to store" : "surname and given name: no letter to store";
    }
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        // For a list-add failure, the list's own message, when it has one, says which store or
        // index failed.
        if (e.is(questor::ListAddFailed) && !list.errMsg().empty()) return list.errMsg();
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    // Something thrown that is not an exception type gives a fixed text.
    return "the list failed";
}

}  // namespace

EmbeddedDatalist::NameList* EmbeddedDatalist::findAddList() const {
    // A datalist with a single list takes additions there whatever its flag; otherwise the first
    // non-null list marked addable is used.
    if (lists.size() == 1 && lists[0]) return lists[0].get();
    for (const std::unique_ptr<NameList>& l : lists)
        if (l && l->addable) return l.get();
    throw addRefused("no list of the datalist takes additions");
}

void EmbeddedDatalist::addOrRefuse(NameList& list, const questor::Name& name, const ustring& id, int scriptType,
                                   bool altParse) {
    bool added = false;
    std::exception_ptr failure;
    try {
        // false means the list refused the name; a throw is kept so that whyRefused can name the
        // cause.
        added = list.list.add(name, id, scriptType, altParse);
    } catch (...) {
        failure = std::current_exception();
    }
    // A refusal and a failure both end as one PX_DATALIST_ADD error with the reason text.
    if (!added) throw addRefused(whyRefused(list.list, name, added, failure));
}

// Unlike addOrRefuse, this returns the list's answer as it is and lets any exception through
// unchanged.
bool EmbeddedDatalist::coreAddName(NameList* list, const questor::Name& name, const ustring& id, int scriptType,
                                   bool altParse) {
    WritePass pass(*list);
    return list->list.add(name, id, scriptType, altParse);
}

questor::Name EmbeddedDatalist::organisationEntry(const ustring& name, const ustring& originalName) {
    // An organisation is stored in the given-name field, with culture 0 on both sides, category 2
    // and script type 0.
    questor::Name n;
    n.gn = name;
    n.gnCulture = n.snCulture = 0;
    n.category = 2;
    n.origGn = originalName;
    n.scriptType = 0;
    return n;
}

questor::Name EmbeddedDatalist::personEntry(const std::string& surname, const std::string& givenName,
                                            Culture surnameCulture, Culture givenNameCulture,
                                            const std::string& originalSurname, const std::string& originalGivenName,
                                            ScriptType scriptType) {
    // A person is category 1, with both fields, both cultures, both originals and the script type.
    questor::Name n;
    n.gn = givenName;
    n.sn = surname;
    n.gnCulture = givenNameCulture;
    n.snCulture = surnameCulture;
    n.category = 1;
    n.origGn = originalGivenName;
    n.origSn = originalSurname;
    n.scriptType = scriptType;
    return n;
}

void EmbeddedDatalist::addName(const ustring& id, const ustring& name, const ustring& originalName) {
    // The list is chosen before the gate, so a datalist with no list for additions refuses without
    // waiting.
    NameList* list = findAddList();
    try {
        WritePass pass(*list);
        addOrRefuse(*list, organisationEntry(name, originalName), id, 0, false);
    } catch (const PxException&) {
        throw;
    } catch (const std::exception& e) {
        throw addRefused(e.what());
    }
}

void EmbeddedDatalist::addName(const ustring& id, const ustring& surname, const ustring& givenName,
                               Culture surnameCulture, Culture givenNameCulture, const ustring& originalSurname,
                               const ustring& originalGivenName, ScriptType scriptType, bool altParse) {
    NameList* list = findAddList();
    try {
        WritePass pass(*list);
        addOrRefuse(*list,
                    personEntry(surname, givenName, surnameCulture, givenNameCulture, originalSurname,
                                originalGivenName, scriptType),
                    id, scriptType, altParse);
    } catch (const PxException&) {
        throw;
    } catch (const std::exception& e) {
        throw addRefused(e.what());
    }
}

void EmbeddedDatalist::deleteName(const ustring& id) {
    // The lists are written to one at a time, in turn. A failure on one list raises
    // PX_DATALIST_DELETE with the id, while lists before it have already lost the entries.
    try {
        for (const std::unique_ptr<NameList>& l : lists) {
            if (!l) continue;
            WritePass pass(*l);
            l->list.remove(id);
        }
    } catch (...) {
        throw PxException(PX_DATALIST_DELETE, shownText(id));
    }
}

void EmbeddedDatalist::replaceName(const ustring& recordId, const questor::Name& name, const ustring& id,
                                   int scriptType, bool altParse) {
    // The target is chosen before any gate, so a datalist with no list for additions refuses with
    // nothing held.
    NameList* target = findAddList();
    // Lists are taken in their order; deletions and additions take one at a
    // time, so none of them waits for a list this replacement holds while
    // holding one it waits for.
    struct Held {
        EmbeddedDatalist& owner;
        bool gate = false;
        std::vector<NameList*> lists;
        ~Held() {
            // Releases the list writes in reverse order, then the search gate, on every way out.
            for (auto l = lists.rbegin(); l != lists.rend(); ++l) (*l)->endWrite();
            if (gate) owner.searchGate.endReplace();
        }
    } held{*this, false, {}};
    // The old entries are noted first and taken out only once the new one is
    // in: an addition the list refuses leaves the record as it was.
    std::vector<std::vector<uint32_t>> old;
    // Entries under the new id before the addition, so that an undo removes only what this call
    // added.
    std::vector<uint32_t> targetBefore;
    bool stored = false;
    try {
        // The search gate comes first: replacements then wait for running searches and keep new
        // ones out while every list is held for writing.
        searchGate.beginReplace();
        held.gate = true;
        for (const std::unique_ptr<NameList>& l : lists) {
            if (!l) continue;
            l->beginWrite();
            held.lists.push_back(l.get());
            // old[i] belongs to held.lists[i], since both grow together in one loop.
            old.push_back(l->list.entries(recordId));
            // The record counts as stored when any list holds an entry for it.
            stored = stored || !old.back().empty();
        }
        targetBefore = target->list.entries(id);
    } catch (...) {
        // A failure while taking the locks or noting entries raises a delete error; Held releases
        // what was taken.
        throw PxException(PX_DATALIST_DELETE, shownText(recordId));
    }
    // An update replaces a record; one that is not there is refused with
    // nothing changed rather than added as new.
    if (!stored) throw PxException(PX_DATALIST_UPDATE, shownText(recordId));
    // The addition runs while every write is held. If the list refuses, the old entries are
    // untouched and the refusal is raised.
    addOrRefuse(*target, name, id, scriptType, altParse);
    try {
        // Only the noted entries go. When recordId equals id, the entry just added was not noted
        // and stays.
        for (size_t i = 0; i < held.lists.size(); ++i) held.lists[i]->list.removeEntries(recordId, old[i]);
    } catch (...) {
        // The new entry goes again; what the failing removal took out is
        // lost either way, as with a failing deletion.
        try {
            // For example, with entries {3} under id before and {3, 7} after, only 7 is removed.
            std::vector<uint32_t> added = target->list.entries(id);
            added.erase(std::remove_if(added.begin(), added.end(),
                                       [&](uint32_t e) {
                                           return std::find(targetBefore.begin(), targetBefore.end(), e) !=
                                                  targetBefore.end();
                                       }),
                        added.end());
            target->list.removeEntries(id, added);
        } catch (...) {
        }
        // The undo may itself fail silently; a delete error is raised either way.
        throw PxException(PX_DATALIST_DELETE, shownText(recordId));
    }
}

void EmbeddedDatalist::search(const ustring& datalistName, unsigned listIndex, const CompParmsOverrides& overrides,
                              double altScoreFactor, NameCategorySet categories, int maxResults, int threshold,
                              NameCategorySet queryCategory, const ustring& surname, const ustring& givenName,
                              const ustring& fullName, Culture surnameCulture, Culture givenNameCulture,
                              Culture orgCulture, const ustring& originalSurname, const ustring& originalGivenName,
                              unsigned char scriptType, std::vector<MatchedName>& results, const ustring* otherSurname,
                              const ustring* otherGivenName) {
    // An index outside the lists, or a slot not yet filled, adds nothing to results.
    if (listIndex >= lists.size() || !lists[listIndex]) return;
    NameList& list = *lists[listIndex];

    // Each culture is checked before any record is built; -1 maps to column 0.
    const Culture sc = parmsCulture(surnameCulture, "surname");
    const Culture gc = parmsCulture(givenNameCulture, "given name");
    const Culture oc = parmsCulture(orgCulture, "organisation");
    const CompParmsEx::WOverrides none;
    // Each record starts from the service's defaults. A record the datalist loaded for that
    // culture replaces the whole base record, then the caller's overrides apply.
    CompParmsEx sn(serviceDefaults, sc, 2, none), gn(serviceDefaults, gc, 1, none), on(serviceDefaults, oc, 3, none);
    if (defaults[SURNAME_ROW][sc]) static_cast<questor::CompParms&>(sn) = *defaults[SURNAME_ROW][sc];
    if (defaults[GIVEN_NAME_ROW][gc]) static_cast<questor::CompParms&>(gn) = *defaults[GIVEN_NAME_ROW][gc];
    if (defaults[ORGANISATION_ROW][oc]) static_cast<questor::CompParms&>(on) = *defaults[ORGANISATION_ROW][oc];
    try {
        // nameThreshold is refused in caller overrides; a bad key or value stops the search before
        // any list is read.
        sn.override(overrides.snOverrides);
        gn.override(overrides.gnOverrides);
        on.override(overrides.onOverrides);
    } catch (const Exception& e) {
        // Converted to the public error: code 40 as 37, 12 as 38, anything else as 31.
        throw CompParmsEx::publicError(e);
    }
    // The threshold is given in percent: 75 becomes 0.75 on all three records. A negative value
    // keeps the records' own thresholds.
    if (threshold >= 0) sn.nameThreshold = gn.nameThreshold = on.nameThreshold = threshold / 100.0;

    questor::Searcher searcher(&engine);
    searcher.compParmsGn(&gn);
    searcher.compParmsSn(&sn);
    searcher.compParmsOn(&on);
    // A limit of 1 or less leaves the searcher's own limit.
    if (maxResults > 1) searcher.maxResults(static_cast<unsigned long>(maxResults));
    if (altScoreFactor >= 0) searcher.altScoreFactor(altScoreFactor);

    try {
        questor::Name query;
        // A query with the personal bit set is a person; any other query is an organisation built
        // from fullName.
        if (queryCategory & PERSONALSET) {
            query = personEntry(surname, givenName, surnameCulture, givenNameCulture, originalSurname,
                                originalGivenName, scriptType);
        } else {
            query.gn = fullName;
            query.gnCulture = query.snCulture = 0;
            query.category = 2;
            // With both originals empty, the organisation's original text is a single blank.
            query.origGn = originalSurname + " " + originalGivenName;
            query.scriptType = 0;
        }

        questor::Name other;
        // A second reading is searched only for persons, and only when both parts are given; it
        // shares the query's cultures, originals and script type.
        if ((queryCategory & PERSONALSET) && otherSurname && otherGivenName) {
            other = personEntry(*otherSurname, *otherGivenName, surnameCulture, givenNameCulture, originalSurname,
                                originalGivenName, scriptType);
            searcher.otherReading(&other);
        }

        questor::SearchMatchList found;
        {
            // The read covers only the search, so writers can go on while results are converted.
            ReadPass pass(list);
            // Only the two low bits of the category set are passed to the searcher.
            searcher.search(list.list, found, query, categories & 3);
        }

        // Results are appended; earlier entries in the caller's vector stay.
        results.reserve(results.size() + found.size());
        for (const questor::SearchMatch& m : found) {
            MatchedName r;
            r.givenName = m.name.gn;
            r.surname = m.name.sn;
            r.givenNameCulture = m.name.gnCulture;
            r.surnameCulture = m.name.snCulture;
            // An organisation shows its given-name field. A person shows "given surname", or
            // whichever part is not empty: gn "Ann" with an empty sn gives "Ann".
            if (m.name.category == 2)
                r.fullName = m.name.gn;
            else if (m.name.gn.empty())
                r.fullName = m.name.sn;
            else if (m.name.sn.empty())
                r.fullName = m.name.gn;
            else
                r.fullName = m.name.gn + " " + m.name.sn;
            // Category 1 is shown as "P"; any other category as "O".
            r.category = m.name.category == 1 ? "P" : "O";
            r.nameId = m.id;
            r.datalist = datalistName;
            r.nameCount = 0;
            r.score = percent(m.score);
            r.givenNameScore = percent(m.gnScore);
            r.surnameScore = percent(m.snScore);
            r.altParse = m.altParse;
            r.isReg = m.regUsed;
            results.push_back(r);
        }
    } catch (const std::exception& e) {
        // Failures while building the query, searching or converting become PX_SEARCH_FAILURE with
        // their message. Errors raised before this block keep their own codes.
        throw PxException(PX_SEARCH_FAILURE, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_SEARCH_FAILURE, nullptr);
    }
}

}  // namespace onomix
