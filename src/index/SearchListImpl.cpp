#include "index/SearchListImpl.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/QuestorImpl.h"
#include "index/PackedId.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

const NameFieldType WholeName = 3;

// The detail number of an error is an int; a count beyond it is reported as
// the largest int rather than as a negative number.
int detailCount(uint64_t count) { return count > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(count); }

}  // namespace

SearchListImpl::SearchListImpl(QuestorImpl* engine)
    : parser_(*engine), keepOrig_(true), pnAsOn_(engine->onToPNListSearch()), stats_(), names_(stats_, true),
      pnIndex_(&engine->variants(), engine->compressedBitsig(), engine->compressedSingleToken(), stats_, pnIndexKey,
               pnIndexId),
      onIndex_(&engine->variants(), engine->compressedBitsig(), stats_, onIndexKey, onIndexId),
      pnAsOnIndex_(&engine->variants(), engine->compressedBitsig(), stats_, pnAsOnIndexKey, pnAsOnIndexId), added_(0) {}

SearchListImpl::~SearchListImpl() {}

bool SearchListImpl::add(const Name& name, const std::string& id, int scriptType, bool altParse) {
    PackedName packed, regName;
    bool hasReg = false;
    parser_.createPackedName(name, packed, regName, hasReg);

    // Only an original that says something the Latin text does not is kept.
    std::string origGn, origSn;
    bool chineseOrig = false;
    const bool anyOrig = !name.origGn.empty() || !name.origSn.empty();
    if (name.category == 2) {
        // An organisation is packed in the form its rules write (HARBOUR AND
        // FIELD for HARBOUR & FIELD): a match shows the text it was given,
        // its original or else its name, unless that is what is packed.
        const std::string& given = name.origGn.empty() ? name.gn : name.origGn;
        if (!given.empty() && given != packed.fieldText(WholeName)) origGn = given;
    } else if (anyOrig &&
               ((!name.origSn.empty() && name.origSn != name.sn) || (!name.gn.empty() && name.gn != name.origGn))) {
        origGn = name.origGn;
        origSn = name.origSn;
        chineseOrig = name.scriptType == CHINESESCRIPT;
    }
    return addCommon(packed, regName, hasReg, id, scriptType, altParse, origGn, origSn, chineseOrig);
}

bool SearchListImpl::add(const std::string& gn, const std::string& sn, const std::string& origGn,
                         const std::string& origSn, const std::string& id, Culture gnCulture, Culture snCulture,
                         int scriptType, bool altParse) {
    PackedName packed, regName;
    bool hasReg = false;
    parser_.createPn(gn, sn, packed, regName, hasReg, gnCulture, snCulture);
    return addCommon(packed, regName, hasReg, id, scriptType, altParse, origGn, origSn, false);
}

bool SearchListImpl::add(const std::string& gn, const std::string& sn, const std::string& id, Culture gnCulture,
                         Culture snCulture, int scriptType, bool altParse) {
    return add(gn, sn, gn, sn, id, gnCulture, snCulture, scriptType, altParse);
}

bool SearchListImpl::add(const std::string& fullName, const std::string& id, Culture gnCulture, Culture snCulture,
                         int scriptType, bool altParse) {
    PackedName packed, regName;
    bool hasReg = false;
    parser_.createPn(fullName, packed, regName, hasReg, gnCulture, snCulture);
    return addCommon(packed, regName, hasReg, id, scriptType, altParse, std::string(), fullName, false);
}

bool SearchListImpl::addCommon(const PackedName& name, const PackedName& regName, bool hasReg, const std::string& id,
                               int scriptType, bool altParse, const std::string& origGn, const std::string& origSn,
                               bool chineseOrig) {
    if (name.empty() || name.store()[PackedName::nameTextBeg] == name.store()[PackedName::nameTextEnd]) {
        errCode_ = BlankNameCode;
        errMsg_ = Exception::identifier(ListBlankName);
        return false;
    }

    const bool organisation = isOrganisation(name);
    // A regularized form is filed only where it is also stored, so that
    // remove, which reads it back from the store, takes out what add filed.
    const bool withReg = !organisation && hasReg && !regName.empty();
    uint32_t location = 0;
    bool stored = false;
    try {
        location = names_.add(&name, withReg ? &regName : nullptr, id, scriptType, altParse, origGn, origSn,
                              organisation ? false : chineseOrig);
        stored = true;
        if (organisation) {
            onIndex_.add(name, regName, false, location);
        } else {
            pnIndex_.add(name, regName, withReg, location);
            if (pnAsOn_) pnAsOnIndex_.add(name, regName, false, location);
        }
    } catch (const std::exception& e) {
        if (stored) undoAdd(location, name, regName, withReg, organisation);
        const Exception* own = dynamic_cast<const Exception*>(&e);
        errCode_ = Exception::identifier(ListAddFailed);
        errMsg_ = own && !own->message().empty() ? own->message() : e.what();
        throw Exception(ListAddFailed, "", detailCount(added_));
    } catch (...) {
        if (stored) undoAdd(location, name, regName, withReg, organisation);
        errCode_ = Exception::identifier(ListAddFailed);
        errMsg_.clear();
        throw Exception(ListAddFailed, "", detailCount(added_));
    }

    ++added_;
    errCode_.clear();
    errMsg_.clear();
    return true;
}

void SearchListImpl::unfile(uint32_t location, const PackedName& name, const PackedName& regName, bool hasReg,
                            bool organisation) {
    if (organisation) {
        onIndex_.remove(location, name, regName, false);
        return;
    }
    pnIndex_.remove(location, name, regName, hasReg);
    if (pnAsOn_) pnAsOnIndex_.remove(location, name, regName, false);
}

void SearchListImpl::undoAdd(uint32_t location, const PackedName& name, const PackedName& regName, bool hasReg,
                             bool organisation) noexcept {
    // Each index on its own: one that cannot take the entry out again (the
    // failing term fails again) must not keep the others filed.
    try {
        if (organisation) {
            onIndex_.remove(location, name, regName, false);
        } else {
            pnIndex_.remove(location, name, regName, hasReg);
        }
    } catch (...) {
    }
    if (!organisation && pnAsOn_) {
        try {
            pnAsOnIndex_.remove(location, name, regName, false);
        } catch (...) {
        }
    }
    try {
        NameLocationInfo& info = names_.getInfo(location);
        PackedId idRecord;
        names_.getPackedId(info, idRecord);
        const std::string id = idRecord.text();
        refileId(id, location);
        names_.remove(info, location);
    } catch (...) {
    }
}

void SearchListImpl::refileId(const std::string& id, uint32_t except) {
    NameDeleteMap& map = names_.deleteMap();
    std::vector<uint32_t> locations;
    map.get(id.c_str(), locations);
    map.remove(id.c_str());
    for (uint32_t location : locations) {
        const NameLocationInfo& info = names_.getInfo(location);
        if (location == except || info.deleted) continue;
        PackedId idRecord;
        names_.getPackedId(info, idRecord);
        map.insert(idRecord.text(), location);
    }
}

bool SearchListImpl::remove(const std::string& id) { return removeEntries(id, entries(id)); }

std::vector<uint32_t> SearchListImpl::entries(const std::string& id) const {
    std::vector<uint32_t> locations;
    names_.deleteMap().get(id.c_str(), locations);
    std::vector<uint32_t> live;
    for (uint32_t location : locations)
        if (!names_.getInfo(location).deleted) live.push_back(location);
    return live;
}

bool SearchListImpl::removeEntries(const std::string& id, const std::vector<uint32_t>& locations) {
    std::vector<uint32_t> filed;
    names_.deleteMap().get(id.c_str(), filed);
    bool removed = false;
    try {
        for (uint32_t location : locations) {
            // Only an entry of this id that is still stored: the caller's
            // locations may be older than the last change of the list.
            if (std::find(filed.begin(), filed.end(), location) == filed.end()) continue;
            NameLocationInfo& info = names_.getInfo(location);
            if (info.deleted) continue;
            PackedName name, regName;
            names_.getPackedName(info, name);
            const bool hasReg = names_.getPackedRegName(info, regName);
            unfile(location, name, regName, hasReg, isOrganisation(name));
            names_.remove(info, location);
            removed = true;
        }
    } catch (...) {
        // The entries removed so far must not stay in the delete map: their
        // slots and id records are handed out again by the next add.
        refileId(id, UINT32_MAX);
        throw;
    }
    if (!filed.empty()) refileId(id, UINT32_MAX);
    return removed;
}

bool SearchListImpl::remove(const char* id) { return id ? remove(std::string(id)) : false; }

void SearchListImpl::clear() {
    names_.clear();
    pnIndex_.clear();
    pnAsOnIndex_.clear();
    onIndex_.clear();
}

}  // namespace questor
}  // namespace onomix
