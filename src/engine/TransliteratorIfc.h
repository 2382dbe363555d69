#ifndef ONOMIX_ENGINE_TRANSLITERATORIFC_H
#define ONOMIX_ENGINE_TRANSLITERATORIFC_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/qsMisc.h"
#include "runtime/Thread.h"
#include "runtime/export.h"

namespace onomix {
namespace xlit {
class FileBasedTransliteratorModule;
class NameTransliterator;
}  // namespace xlit

namespace questor {

// The engine's regularizer: one transliteration rule set per name category
// (0-2) and culture, loaded from a rules file, with a small pool of
// transliterators per rule set shared by the threads that regularize at the
// same moment. An optional cache remembers results per (category, culture,
// text).
//
// Besides, each thread remembers its last results (64 of them, whatever
// regularizer and rule set gave them): a caller comparing one name with
// many packs the first afresh for every comparison, and its fields are then
// transliterated once. A result is remembered with the rule set that gave
// it, so rules loaded later are never answered with it.
//
// A pair outside the table (a category other than 0-2, a culture other than
// 0-20 and 41-60, such as -1 for "not given" or 21 for "Invalid") never has a
// rule set: regularize leaves such texts untouched.
//
// Locking contract:
// - The rule table (table_) has no lock. regularize, transliteratorCount and
//   waitingCount read it; loadRegRules replaces a cell and frees the rule set
//   it held. So loadRegRules must not run while any other operation of the
//   same object runs: load every rule set first, then regularize from as many
//   threads as wanted. (mLoadMutex does not guard the table: it only keeps
//   the loads of all regularizers of the process, and with them the
//   transliteration registry, one at a time.)
// - Each rule set's pool is safe for concurrent regularize calls: its mutex
//   guards the list of created transliterators, its queue hands idle ones
//   out, and a transliterator serves one thread at a time.
// - The cache and its on/off switch are guarded by cacheMutex_; regCache may
//   run at any time. A call finds the cache off without taking the lock.
// - The results each thread remembers are its own: no lock.
class ONOMIX_API TransliteratorIfc {
public:
    static constexpr int NumCategories = 3;
    static constexpr int NumCultures = 61;
    // Transliterators a rule set creates at most; further threads wait for
    // one of them to come back.
    static constexpr size_t MaxTransliterators = 32;

    struct RegCacheKey {
        NameCategory category;
        Culture culture;
        std::string text;
        // Category, then culture, then the text bytewise as unsigned bytes.
        bool operator<(const RegCacheKey& o) const;
    };

    // One loaded rule set with its pool.
    struct Regularizer {
        explicit Regularizer(std::unique_ptr<xlit::FileBasedTransliteratorModule> m);
        ~Regularizer();
        Regularizer(const Regularizer&) = delete;
        Regularizer& operator=(const Regularizer&) = delete;

        std::unique_ptr<xlit::FileBasedTransliteratorModule> module;
        // Every transliterator created for the rule set, busy or idle.
        std::vector<std::unique_ptr<xlit::NameTransliterator>> transliterators;
        Mutex mutex;  // guards transliterators
        SafeQueue<xlit::NameTransliterator*> idle;
        // Threads waiting for an idle transliterator at this moment.
        std::atomic<size_t> waiting{0};
        // Tells this rule set from every other loaded in the process, also
        // from one loaded later at the same address.
        const std::uint64_t serial;
    };

    TransliteratorIfc();
    ~TransliteratorIfc();
    TransliteratorIfc(const TransliteratorIfc&) = delete;
    TransliteratorIfc& operator=(const TransliteratorIfc&) = delete;

    // Loads the rules file as the rule set of (category, culture), replacing
    // one loaded before. A file that cannot be opened raises QLMH002E with
    // the path and leaves the table as it was; errors of reading and
    // installing the rules (a different file claiming an id already
    // registered: QLMT046E) pass through, the earlier rule set staying in
    // use. For a pair outside the table only the file's presence is checked.
    void loadRegRules(const std::string& path, NameCategory category, Culture culture);

    // True when a rule set is loaded for the pair: the text is then replaced
    // by its regularized, cleaned form (also when the rules change nothing).
    // False, text untouched, otherwise.
    bool regularize(std::string& text, NameCategory category, Culture culture);
    // Whether regularize treats every text of the category alike under the
    // two cultures: neither has a rule set, or both hold rules of one
    // fingerprint (one rules file loaded for several cultures).
    bool sameRules(NameCategory category, Culture a, Culture b) const;

    // On: a new, empty cache replaces any cache in place. Off: no cache.
    void regCache(bool on);

    // Transliterators created so far for the pair's rule set (0 without one).
    size_t transliteratorCount(NameCategory category, Culture culture) const;
    // Threads waiting at this moment for one of those transliterators to come
    // back (0 without a rule set).
    size_t waitingCount(NameCategory category, Culture culture) const;

    // The load lock of the whole process: rule files are read and installed
    // one at a time across all regularizers.
    static Mutex mLoadMutex;

private:
    Regularizer* entry(NameCategory category, Culture culture) const;
    xlit::NameTransliterator* acquire(Regularizer& rules);

    std::unique_ptr<Regularizer> table_[NumCategories][NumCultures];
    std::unique_ptr<std::map<RegCacheKey, std::string>> cache_;
    std::atomic<bool> cacheOn_{false};  // whether cache_ is set; written under cacheMutex_
    Mutex cacheMutex_;
};

}  // namespace questor
}  // namespace onomix

#endif
