#ifndef ONOMIX_INDEX_SEARCHLISTIMPL_H
#define ONOMIX_INDEX_SEARCHLISTIMPL_H

#include <cstdint>
#include <ostream>
#include <string>

#include "engine/NameInfo.h"

#include "engine/PackedName.h"
#include "engine/Parser.h"
#include "engine/qsMisc.h"
#include "index/IndexErrors.h"
#include "index/NameList.h"
#include "index/OnBitmapList.h"
#include "index/PnBitmapList.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;

// One searchable in-memory list of names: the packed names and ids in a name
// store, filed under their location numbers in a person index, an
// organisation index and, when the engine asks for it, a second organisation
// index of the persons (pn-as-on).
//
// No lock of its own: the indexes lock themselves, but the store and the
// counters do not, so the owner keeps add, remove and clear apart from each
// other and from every search of the list.
class ONOMIX_API SearchListImpl {
public:
    // Reads the engine's compressed-signature, compressed-single-token and
    // pn-as-on flags once; later changes on the engine do not reach the list.
    explicit SearchListImpl(QuestorImpl* engine);
    ~SearchListImpl();
    SearchListImpl(const SearchListImpl&) = delete;
    SearchListImpl& operator=(const SearchListImpl&) = delete;

    // Adds one name under id (every add makes an entry of its own, even for
    // an id already stored). False, with errCode "zylqs-001" and errMsg
    // QLMH008E, for a name whose packed text is blank. A failure while the
    // entry is stored or filed is raised as QLMH007E (detail: the count of
    // names added before it) after what was stored for it is taken out
    // again; errMsg then holds the failure's own text. Failures of the engine parser pass through unchanged.
    // An organisation is packed in the form its regularization rules write;
    // its original text (or, without one, its name as given) is kept when it
    // differs from that form, so that its matches show what was stored.
    bool add(const Name& name, const std::string& id, int scriptType, bool altParse);
    // A personal name from its two texts, with its own original texts.
    bool add(const std::string& gn, const std::string& sn, const std::string& origGn, const std::string& origSn,
             const std::string& id, Culture gnCulture, Culture snCulture, int scriptType, bool altParse);
    // A personal name from its two texts, which are also kept as its original.
    bool add(const std::string& gn, const std::string& sn, const std::string& id, Culture gnCulture, Culture snCulture,
             int scriptType, bool altParse);
    // A personal name from one full-name text (split by the engine parser),
    // the text being kept as the original surname part.
    bool add(const std::string& fullName, const std::string& id, Culture gnCulture, Culture snCulture, int scriptType,
             bool altParse);
    // Stores one packed name and files it. An organisation (category byte 2)
    // is stored without regularized form and without the Chinese mark.
    bool addCommon(const PackedName& name, const PackedName& regName, bool hasReg, const std::string& id,
                   int scriptType, bool altParse, const std::string& origGn, const std::string& origSn,
                   bool chineseOrig);

    // Removes every entry stored under exactly this id; true when there was
    // one.
    bool remove(const std::string& id);
    bool remove(const char* id);
    // The live locations filed under exactly this id.
    std::vector<uint32_t> entries(const std::string& id) const;
    // Removes those of the given locations that are live and filed under
    // exactly this id; true when one was. The id's other entries stay filed.
    bool removeEntries(const std::string& id, const std::vector<uint32_t>& locations);

    // Location slots used so far, removed ones included until an add reuses
    // them.
    unsigned long size() const { return names_.size(); }
    // Empties the store and the indexes; the count of names added and the
    // last error stay.
    void clear();
    void dump(std::ostream& os) { names_.dump(os); }
    unsigned long indexSize() const { return 0; }

    std::string errCode() const { return errCode_; }
    std::string errMsg() const { return errMsg_; }
    uint64_t namesAdded() const { return added_; }

    // Memory of the store and the three indexes.
    const StorageStats& stats() const { return stats_; }

    // What the list search reads.
    bool keepOrig() const { return keepOrig_; }
    bool pnAsOn() const { return pnAsOn_; }
    NameList& names() { return names_; }
    const NameList& names() const { return names_; }
    PnBitmapList& personIndex() { return pnIndex_; }
    OnBitmapList& organisationIndex() { return onIndex_; }
    OnBitmapList& pnAsOnIndex() { return pnAsOnIndex_; }

    // The one category test of add and remove: which index an entry lives in.
    static bool isOrganisation(const PackedName& name) { return name.nameCategory() == 2; }

private:
    // Undoes a failed add: takes the entry out of every index it may have
    // reached and out of the store. Never throws.
    void undoAdd(uint32_t location, const PackedName& name, const PackedName& regName, bool hasReg,
                 bool organisation) noexcept;
    void unfile(uint32_t location, const PackedName& name, const PackedName& regName, bool hasReg, bool organisation);
    // Refiles the delete map's pairs of id with only the locations that are
    // still live and not `except`. Must run before any further add, while
    // the freed id records still hold their texts.
    void refileId(const std::string& id, uint32_t except);

    Parser parser_;
    bool keepOrig_;
    bool pnAsOn_;
    StorageStats stats_;
    NameList names_;
    PnBitmapList pnIndex_;
    OnBitmapList onIndex_;
    OnBitmapList pnAsOnIndex_;
    uint64_t added_;
    std::string errCode_;
    std::string errMsg_;
};

}  // namespace questor
}  // namespace onomix

#endif
