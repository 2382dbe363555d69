#include "engine/TransliteratorIfc.h"

#include <cstdio>
#include <cstring>

#include "engine/EngineErrors.h"
#include "runtime/pxexcept.h"
#include "transliteration/FileBasedTransliteratorModule.h"
#include "transliteration/NameTransliterator.h"

namespace onomix {
namespace questor {

using xlit::FileBasedTransliteratorModule;
using xlit::NameTransliterator;

Mutex TransliteratorIfc::mLoadMutex;

namespace {

bool inTable(NameCategory category, Culture culture) {
    return category >= 0 && category < TransliteratorIfc::NumCategories && isValidCulture(culture) &&
           culture < TransliteratorIfc::NumCultures;
}

}  // namespace

bool TransliteratorIfc::RegCacheKey::operator<(const RegCacheKey& o) const {
    if (category != o.category) return category < o.category;
    if (culture != o.culture) return culture < o.culture;
    // std::string compares through char_traits<char>, which orders as
    // unsigned bytes, a proper prefix first.
    return text.compare(o.text) < 0;
}

TransliteratorIfc::Regularizer::Regularizer(std::unique_ptr<FileBasedTransliteratorModule> m) : module(std::move(m)) {}

TransliteratorIfc::Regularizer::~Regularizer() = default;

TransliteratorIfc::TransliteratorIfc() = default;

TransliteratorIfc::~TransliteratorIfc() = default;

TransliteratorIfc::Regularizer* TransliteratorIfc::entry(NameCategory category, Culture culture) const {
    return inTable(category, culture) ? table_[category][culture].get() : nullptr;
}

void TransliteratorIfc::loadRegRules(const std::string& path, NameCategory category, Culture culture) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr) throw Exception(RuleFileUnreadable, path);
    std::fclose(probe);

    // A pair that can never be regularized keeps no rule set.
    if (!inTable(category, culture)) return;

    MutexGuard guard(mLoadMutex);
    std::unique_ptr<FileBasedTransliteratorModule> module(new FileBasedTransliteratorModule(path));
    NameTransliterator::installModule(*module);

    std::unique_ptr<Regularizer> loaded(new Regularizer(std::move(module)));
    table_[category][culture] = std::move(loaded);
}

NameTransliterator* TransliteratorIfc::acquire(Regularizer& rules) {
    if (rules.idle.isEmpty()) {
        MutexGuard guard(rules.mutex);
        if (rules.transliterators.size() < MaxTransliterators) {
            std::unique_ptr<NameTransliterator> fresh(
                new NameTransliterator(rules.module->getName(), NameTransliterator::LEAVE));
            rules.transliterators.push_back(std::move(fresh));
            return rules.transliterators.back().get();
        }
    }
    // The pool is full (or another thread took the idle one first): wait.
    ++rules.waiting;
    NameTransliterator* t = rules.idle.take();
    --rules.waiting;
    return t;
}

bool TransliteratorIfc::regularize(std::string& text, NameCategory category, Culture culture) {
    Regularizer* rules = entry(category, culture);
    if (rules == nullptr) return false;

    const std::string original = text;
    {
        MutexGuard guard(cacheMutex_);
        if (cache_) {
            auto found = cache_->find(RegCacheKey{category, culture, text});
            if (found != cache_->end()) {
                text = found->second;
                return true;
            }
        }
    }

    NameTransliterator* transliterator = acquire(*rules);
    try {
        transliterator->transliterate(text);
    } catch (...) {
        rules->idle.put(transliterator);
        throw;
    }
    rules->idle.put(transliterator);

    text = clean(text, category);

    MutexGuard guard(cacheMutex_);
    if (cache_) cache_->insert(std::make_pair(RegCacheKey{category, culture, original}, text));
    return true;
}

void TransliteratorIfc::regCache(bool on) {
    MutexGuard guard(cacheMutex_);
    cache_.reset();
    if (on) cache_.reset(new std::map<RegCacheKey, std::string>());
}

size_t TransliteratorIfc::transliteratorCount(NameCategory category, Culture culture) const {
    Regularizer* rules = entry(category, culture);
    if (rules == nullptr) return 0;
    MutexGuard guard(rules->mutex);
    return rules->transliterators.size();
}

size_t TransliteratorIfc::waitingCount(NameCategory category, Culture culture) const {
    Regularizer* rules = entry(category, culture);
    return rules == nullptr ? 0 : rules->waiting.load();
}

}  // namespace questor
}  // namespace onomix
