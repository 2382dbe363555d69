#ifndef ONOMIX_ENGINE_TRANSLITERATORIFC_H
#define ONOMIX_ENGINE_TRANSLITERATORIFC_H

#include <cstddef>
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
// A pair outside the table (a category other than 0-2, a culture other than
// 0-20 and 41-60, such as -1 for "not given" or 21 for "Invalid") never has a
// rule set: regularize leaves such texts untouched.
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

    // One loaded rule set.
    struct Regularizer {
        explicit Regularizer(xlit::FileBasedTransliteratorModule* m);
        ~Regularizer();
        Regularizer(const Regularizer&) = delete;
        Regularizer& operator=(const Regularizer&) = delete;

        xlit::FileBasedTransliteratorModule* module;
        std::vector<xlit::NameTransliterator*> transliterators;
        Mutex mutex;  // guards transliterators
        SafeQueue<xlit::NameTransliterator*> idle;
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

    // On: a new, empty cache replaces any cache in place. Off: no cache.
    void regCache(bool on);

    // Transliterators created so far for the pair's rule set (0 without one).
    size_t transliteratorCount(NameCategory category, Culture culture) const;

    // The load lock of the whole process: rule files are read and installed
    // one at a time across all regularizers.
    static Mutex mLoadMutex;

private:
    Regularizer* entry(NameCategory category, Culture culture) const;
    xlit::NameTransliterator* acquire(Regularizer& rules);

    Regularizer* table_[NumCategories][NumCultures];
    std::unique_ptr<std::map<RegCacheKey, std::string>> cache_;
    Mutex cacheMutex_;
};

}  // namespace questor
}  // namespace onomix

#endif
