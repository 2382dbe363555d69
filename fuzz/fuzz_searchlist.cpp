// A search list under adds and removes of any names and ids, with searches
// in between: every add either stores the name or refuses it as blank (a
// failure is raised only with QLMH007E and leaves nothing behind), a removal
// reports whether the id had entries and leaves none, and a search finds only
// live entries.

#include <cstring>
#include <map>
#include <string>

#include "engine/Questor.h"
#include "fuzz_support.h"
#include "index/SearchList.h"
#include "index/SearchListImpl.h"
#include "index/Searcher.h"
#include "runtime/pxexcept.h"

using namespace onomix::questor;

namespace {

// Ids are C strings: the list keeps them up to their first NUL.
std::string idText(const std::string& id) { return std::string(id.c_str()); }

// Live entries per id, counted from the store itself.
std::map<std::string, int> liveIds(SearchList& list) {
    std::map<std::string, int> ids;
    NameList& names = list.impl()->names();
    for (uint32_t slot = 0; slot < names.size(); ++slot) {
        const NameLocationInfo& info = names.getInfo(slot);
        if (info.deleted) continue;
        PackedId id;
        names.getPackedId(info, id);
        ++ids[id.text()];
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Questor* engine = [] {
        Questor* q = new Questor();
        q->addVariant("JOHN", "JON", 1, 0, 0.9);
        q->addTaq("MR", 0, 3, 'E');
        return q;
    }();
    fuzz::Reader in(data, size);
    engine->onToPNListSearch(in.byte() & 1);
    SearchList list(engine);
    Searcher searcher(engine);
    std::map<std::string, int> model;

    for (int op = 0; op < 64 && !in.done(); ++op) {
        const uint8_t kind = in.byte();
        Name name;
        name.category = kind & 4 ? 2 : 1;
        name.gn = in.text(300);
        name.sn = name.category == 1 ? in.text(300) : std::string();
        name.gnCulture = static_cast<int>(in.byte() % 62) - 1;
        name.snCulture = static_cast<int>(in.byte() % 62) - 1;
        if (kind & 8) {
            name.origGn = in.text();
            name.origSn = in.text();
            name.scriptType = kind & 16 ? 1 : 2;
        }
        const std::string id = in.text();
        switch (kind % 4) {
        case 0:
        case 1: {
            bool added = false;
            try {
                added = list.add(name, id, name.scriptType, kind & 32);
            } catch (const onomix::Exception& e) {
                FUZZ_CHECK(e.module() == 'H' && e.code() == 7);
            }
            if (added) {
                ++model[idText(id)];
                FUZZ_CHECK(list.errMsg().empty());
            } else {
                FUZZ_CHECK(list.errMsg().empty() || list.errMsg() == "QLMH008E");
            }
            break;
        }
        case 2: {
            const bool removed = list.remove(id);
            FUZZ_CHECK(removed == (model[idText(id)] > 0));
            model.erase(idText(id));
            break;
        }
        default: {
            SearchMatchList matches;
            searcher.search(list, matches, name, 1 + kind % 3);
            for (const SearchMatch& m : matches) FUZZ_CHECK(model.count(m.id) && model[m.id] > 0);
            break;
        }
        }
    }
    for (auto it = model.begin(); it != model.end();) it = it->second ? std::next(it) : model.erase(it);
    FUZZ_CHECK(liveIds(list) == model);
    return 0;
}
