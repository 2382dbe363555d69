/*
 * Stores TermLists in a map keyed by field type and culture, mirrored in a fixed array of
 * pointers, and copies each added term to the group culture of its culture. Lists share their
 * tables through shared pointers. This lets load give an empty Terms the lists of an earlier
 * identical file, still held elsewhere, instead of parsing it. Every write to several lists goes
 * through changeTogether, which copies a table first whenever a holder outside the written lists
 * would see the change. changes_ counts list changes for callers that keep what they read.
 */
#include "engine/Terms.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/RefFile.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"

namespace onomix {
namespace questor {

// The culture is checked before the blank test, so a refused culture always throws, with text,
// weight and culture as the message.
bool Terms::validateEntry(const std::string& cleanedText, NameFieldType, Culture culture, double weight) {
    if (!isValidCulture(culture)) {
        std::ostringstream msg;
        msg << cleanedText << "," << weight << "," << culture;
        throw Exception(CultureRefused, msg.str());
    }
    errorMessage_.clear();
    if (cleanedText.empty()) {
        error_ = TermBlank;
        errorMessage_ = "," + std::to_string(culture);
        return false;
    }
    // Written so that a weight that is not a number is refused as well.
    if (!(weight >= 0.0 && weight <= 1.0)) {
        error_ = ValueOutOfRange;
        return false;
    }
    return true;
}

bool Terms::add(const std::string& text, NameFieldType fieldType, Culture culture, double weight) {
    std::string cleaned = clean(text, categoryOf(fieldType));
    if (!validateEntry(cleaned, fieldType, culture, weight)) return false;
    listFor(TermKey{fieldType, culture}).add(cleaned, weight);
    ++changes_;
    // The member list is changed before the group list, and changes_ rises once for each.
    addGroup(cleaned, fieldType, culture, weight);
    return true;
}

Culture Terms::groupOf(Culture culture) {
    // Only 0-20 can have a group. The set tests run in the order SouthwestAsian, European, Han,
    // and the first hit wins.
    if (culture < 0 || culture > 20) return -1;
    CultureBits bit = cultureBit(culture);
    return (bit & common::SouthwestAsianSet) ? 18 : (bit & common::EuropeanSet) ? 19 : (bit & common::HanSet) ? 20 : -1;
}

void Terms::addGroup(const std::string& cleanedText, NameFieldType fieldType, Culture culture, double weight) {
    const Culture group = groupOf(culture);
    // No step copies a term added for a group culture down to its members.
    if (group >= 0) {
        listFor(TermKey{fieldType, group}).add(cleanedText, weight);
        ++changes_;
    }
}

void Terms::remove(const std::string& text, NameFieldType fieldType, Culture culture) {
    if (!isValidCulture(culture)) throw Exception(CultureRefused, text + ",0," + std::to_string(culture));
    auto it = lists_.find(TermKey{fieldType, culture});
    if (it != lists_.end()) it->second.remove(clean(text, categoryOf(fieldType)));
    // changes_ rises even when there was no list or no such text.
    ++changes_;
}

Terms::Terms(const Terms& other)
    : lists_(other.lists_),
      origin_(other.origin_),
      changes_(other.changes_),
      errorMessage_(other.errorMessage_),
      error_(other.error_) {
    refile();
}

Terms& Terms::operator=(const Terms& other) {
    if (this == &other) return *this;
    lists_ = other.lists_;
    origin_ = other.origin_;
    changes_ = other.changes_;
    errorMessage_ = other.errorMessage_;
    error_ = other.error_;
    refile();
    return *this;
}

void Terms::file(const TermKey& key, const TermList* list) {
    if (key.fieldType >= 0 && key.fieldType < TABLE_FIELDS && key.culture >= 0 && key.culture < TABLE_CULTURES)
        table_[static_cast<size_t>(key.fieldType * TABLE_CULTURES + key.culture)] = list;
}

TermList& Terms::listFor(const TermKey& key) {
    // operator[] creates an absent list on the shared empty table. Filing again is harmless, since
    // the slot just gets the same pointer.
    TermList& list = lists_[key];
    file(key, &list);
    return list;
}

void Terms::refile() {
    table_.fill(nullptr);
    for (const auto& e : lists_) file(e.first, &e.second);
}

const TermList* Terms::list(NameFieldType fieldType, Culture culture) const {
    if (fieldType >= 0 && fieldType < TABLE_FIELDS && culture >= 0 && culture < TABLE_CULTURES)
        return table_[static_cast<size_t>(fieldType * TABLE_CULTURES + culture)];
    auto it = lists_.find(TermKey{fieldType, culture});
    return it == lists_.end() ? nullptr : &it->second;
}

bool Terms::weight(const BufString& text, NameFieldType fieldType, Culture culture, double& weight) const {
    const TermList* l = list(fieldType, culture);
    return l && l->weight(text, weight);
}

bool Terms::weight(const std::string& text, NameFieldType fieldType, Culture culture, double& weight) const {
    return this->weight(BufString(text), fieldType, culture, weight);
}

bool Terms::isTerm(const BufString& text, NameFieldType fieldType, Culture culture) const {
    const TermList* l = list(fieldType, culture);
    return l && l->isTerm(text);
}

bool Terms::isTerm(const std::string& text, NameFieldType fieldType, Culture culture) const {
    return isTerm(BufString(text), fieldType, culture);
}

// Lists reading one table are gathered so that the table is changed once for them all, and they
// keep sharing it afterwards.
void Terms::changeTogether(const std::vector<TermList*>& lists, const std::function<void(TermList::Table&)>& change) {
    std::vector<std::pair<TermList::Table*, std::vector<TermList*>>> byTable;
    for (TermList* l : lists) {
        auto at = std::find_if(
            byTable.begin(), byTable.end(),
            [&](const std::pair<TermList::Table*, std::vector<TermList*>>& g) { return g.first == l->table_.get(); });
        if (at == byTable.end()) {
            byTable.push_back({l->table_.get(), {l}});
        } else {
            at->second.push_back(l);
        }
    }
    for (auto& group : byTable) {
        std::shared_ptr<TermList::Table>& table = group.second.front()->table_;
        // When the group's lists hold every reference, no outside reader sees the change, so the
        // table is changed in place. Example: three lists on table T while a loaded Terms also
        // holds T gives a count of 4 against 3, so T is copied. The static empty table holds one
        // reference of its own, so lists still on it always get a copy.
        if (table.use_count() == static_cast<long>(group.second.size())) {
            change(*table);
            continue;
        }
        const std::shared_ptr<TermList::Table> copy = std::make_shared<TermList::Table>(*table);
        change(*copy);
        // All lists of the group move to the one copy, so they still share; outside holders keep
        // the old table.
        for (TermList* l : group.second) l->table_ = copy;
    }
}

void Terms::addToAll(const std::string& cleanedText, NameFieldType fieldType, const std::vector<Culture>& cultures,
                     double weight) {
    std::vector<TermList*> receivers;
    const auto take = [&](Culture c) {
        TermList* l = &listFor(TermKey{fieldType, c});
        // A list reached twice, as from a member culture and from its group, is changed only once.
        if (std::find(receivers.begin(), receivers.end(), l) == receivers.end()) receivers.push_back(l);
    };
    for (Culture c : cultures) {
        take(c);
        const Culture group = groupOf(c);
        if (group >= 0) take(group);
    }
    changeTogether(receivers, [&](TermList::Table& t) { t.add(cleanedText, weight); });
    // changes_ rises by the number of distinct lists written.
    changes_ += receivers.size();
}

void Terms::removeFromAll(const std::string& cleanedText, NameFieldType fieldType,
                          const std::vector<Culture>& cultures) {
    std::vector<TermList*> holders;
    for (Culture c : cultures) {
        auto it = lists_.find(TermKey{fieldType, c});
        // Only lists that hold the term are written, so no shared table is copied for nothing.
        // Group lists are not searched.
        if (it == lists_.end() || !it->second.isTerm(cleanedText)) continue;
        if (std::find(holders.begin(), holders.end(), &it->second) == holders.end()) holders.push_back(&it->second);
    }
    changeTogether(holders, [&](TermList::Table& t) { t.terms.erase(BufString(cleanedText)); });
    // This counts the listed cultures, not the lists changed.
    changes_ += cultures.size();
}

namespace {

// The term files read so far: their field type and bytes, and the terms
// they gave while some engine still holds them.
struct LoadedFile {
    NameFieldType fieldType;
    std::string bytes;
    std::weak_ptr<const Terms> terms;
};

std::mutex loadedMutex;
std::vector<LoadedFile>& loadedFiles() {
    static std::vector<LoadedFile>* files = new std::vector<LoadedFile>;  // outlives every engine
    return *files;
}

// Reads the whole file as binary bytes; false when it cannot be opened or a read fails.
bool readBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) return false;
    bytes = all.str();
    return true;
}

}  // namespace

void Terms::load(const std::string& path, NameFieldType fieldType) {
    std::string bytes;
    // Only an empty Terms can share. A non-empty one, or an unreadable file, is parsed by loadFile
    // and is not registered.
    if (!lists_.empty() || !readBytes(path, bytes)) {
        loadFile(path, fieldType);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(loadedMutex);
        std::vector<LoadedFile>& files = loadedFiles();
        // Entries whose Terms no holder keeps any more are dropped before the search.
        files.erase(std::remove_if(files.begin(), files.end(), [](const LoadedFile& f) { return f.terms.expired(); }),
                    files.end());
        for (const LoadedFile& f : files) {
            // The path is not compared: two paths with the same bytes and field type share.
            if (f.fieldType != fieldType || f.bytes != bytes) continue;
            if (std::shared_ptr<const Terms> shared = f.terms.lock()) {
                // The assignment would take the shared Terms' count. This object's own count is
                // kept and raised by one, as from 4 to 5, so callers see a change.
                const std::uint64_t changes = changes_;
                *this = *shared;
                origin_ = shared;
                changes_ = changes + 1;
                return;
            }
        }
    }
    loadFile(path, fieldType);
    // Only a whole file is shared: a failing one has thrown above.
    std::shared_ptr<const Terms> loaded = std::make_shared<const Terms>(*this);
    origin_ = loaded;
    std::lock_guard<std::mutex> lock(loadedMutex);
    loadedFiles().push_back(LoadedFile{fieldType, std::move(bytes), loaded});
}

void Terms::loadFile(const std::string& path, NameFieldType fieldType) {
    RefFile file;
    if (!file.open(path)) throw Exception(FileUnreadable, path);
    std::string line, term, weightField, rest, piece;
    std::uint64_t lineCount = 0;
    std::vector<Culture> cultures;
    try {
        while (file.getline(line, lineCount, TermsHeader)) {
            size_t pos = 0;
            getToken(line, pos, term, ',');
            getToken(line, pos, weightField, ',');
            if (!isFactor(weightField)) throw Exception(ValueOutOfRange, line);
            double w = io::natof(weightField.c_str());

            // The rest of the line is the culture list; a ',' inside it belongs
            // to its piece.
            getRest(line, pos, rest);
            cultures.clear();
            size_t cpos = 0;
            // The first piece must be present and non-empty.
            if (!getToken(rest, cpos, piece, ':') || piece.empty()) throw Exception(CultureRefused, line);
            if (piece == AllCultures) {
                cultures = validCultures();
            } else {
                do {
                    // For the rest "3::5" the list holds 3 only.
                    if (piece.empty()) break;  // an empty piece ends the list
                    std::string t(piece);
                    allTrim(t);
                    // Only a first piece that is exactly "A" stands for every
                    // culture; "A" anywhere else is refused, not read as 0.
                    if (!isCulture(piece) || t == AllCultures) throw Exception(CultureRefused, line);
                    Culture c = decimalValue(piece);
                    if (!isValidCulture(c)) throw Exception(CultureRefused, line);
                    cultures.push_back(c);
                } while (getToken(rest, cpos, piece, ':'));
            }

            const std::string cleaned = clean(term, categoryOf(fieldType));
            // Every culture is validated before addToAll writes, so a failing line changes no
            // list.
            if (w > 0.0) {
                for (Culture c : cultures)
                    if (!validateEntry(cleaned, fieldType, c, w)) throw Exception(error_, errorMessage_);
                addToAll(cleaned, fieldType, cultures, w);
            } else {
                // A weight of 0 deletes without the blank check of validateEntry.
                removeFromAll(cleaned, fieldType, cultures);
            }
        }
    } catch (const Exception& e) {
        throw FileError(e, path, static_cast<long long>(file.lineNumber()));
    }
}

void Terms::dump(std::ostream& out) const {
    for (const auto& e : lists_) {
        out << "fieldType = " << e.first.fieldType << ", culture = " << e.first.culture << "\n";
        out << std::string(28, '-') << "\n";
        e.second.dump(out);
        out << "\n";
    }
}

std::string Terms::errorText() const { return Exception::formatMessage(error_, errorMessage_); }

}  // namespace questor
}  // namespace onomix
