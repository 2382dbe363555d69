#include "engine/TransliteratorIfc.h"

#include <cstdio>
#include <cstring>

#include "engine/EngineErrors.h"
#include "runtime/fnv1a.h"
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

std::atomic<std::uint64_t> nextSerial{1};

// The last results of one thread: 256 sets of 4, the least recently used
// of a set giving way. A name that comes back at every call (the query of a
// screening run) stays, whatever else passes through its set in between.
// A comparison packs more than its two names (their sounds, the readings
// under the other's cultures, the words moved between fields), each field
// under one or more cultures: with 16 sets the fields of one pair pushed
// those of the next out of their sets, and the same words went through the
// rules again. Given names come back across a stream of new names far more
// often than whole names do (a romanized Han or Hangul given name is one of
// a few thousand runs of syllables, each given name paired with many
// surnames), but hundreds of pairs apart: 64 sets kept too few of them.
// About 80 KB a thread, and the heap of texts and results past the
// strings' inline length (up to about 1 MB more: texts and results longer
// than any field are not kept, so that the storage stays small).
class RecentResults {
public:
    static constexpr size_t Sets = 256, Ways = 4, MaxText = 256;
    static_assert(Sets == 256, "setOf takes the top eight bits of the hash");

    // Replaces text by the result remembered for it, if any.
    bool find(std::uint64_t serial, std::uint32_t hash, std::string& text) {
        for (Entry& e : entries_[setOf(hash)]) {
            if (e.serial != serial || e.hash != hash || e.text != text) continue;
            e.used = ++clock_;
            text = e.result;
            return true;
        }
        return false;
    }

    void remember(std::uint64_t serial, std::uint32_t hash, const std::string& text, const std::string& result) {
        if (text.size() > MaxText || result.size() > MaxText) return;
        Entry* victim = nullptr;
        for (Entry& e : entries_[setOf(hash)])
            if (victim == nullptr || e.used < victim->used) victim = &e;
        victim->serial = serial;
        victim->hash = hash;
        victim->text = text;
        victim->result = result;
        victim->used = ++clock_;
    }

private:
    // The top bits: FNV-1a's low bits depend only on the low bits of the text.
    static size_t setOf(std::uint32_t hash) { return hash >> 24; }

    struct Entry {
        std::uint64_t serial = 0;  // none: rule sets count from 1
        std::uint32_t hash = 0;
        std::uint32_t used = 0;
        std::string text, result;
    };
    Entry entries_[Sets][Ways];
    std::uint32_t clock_ = 0;
};

RecentResults& recentResults() {
    thread_local RecentResults recent;
    return recent;
}

}  // namespace

bool TransliteratorIfc::RegCacheKey::operator<(const RegCacheKey& o) const {
    if (category != o.category) return category < o.category;
    if (culture != o.culture) return culture < o.culture;
    // std::string compares through char_traits<char>, which orders as
    // unsigned bytes, a proper prefix first.
    return text.compare(o.text) < 0;
}

TransliteratorIfc::Regularizer::Regularizer(std::unique_ptr<FileBasedTransliteratorModule> m)
    : module(std::move(m)), serial(nextSerial.fetch_add(1)) {}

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
    NameTransliterator* idle = nullptr;
    if (rules.idle.tryTake(idle)) return idle;
    {
        MutexGuard guard(rules.mutex);
        if (rules.transliterators.size() < MaxTransliterators) {
            std::unique_ptr<NameTransliterator> fresh(
                new NameTransliterator(rules.module->getName(), NameTransliterator::LEAVE));
            rules.transliterators.push_back(std::move(fresh));
            return rules.transliterators.back().get();
        }
    }
    // The pool is full: wait.
    ++rules.waiting;
    NameTransliterator* t = rules.idle.take();
    --rules.waiting;
    return t;
}

bool TransliteratorIfc::regularize(std::string& text, NameCategory category, Culture culture) {
    Regularizer* rules = entry(category, culture);
    if (rules == nullptr) return false;

    if (cacheOn_.load(std::memory_order_acquire)) {
        MutexGuard guard(cacheMutex_);
        if (cache_) {
            auto found = cache_->find(RegCacheKey{category, culture, text});
            if (found != cache_->end()) {
                text = found->second;
                return true;
            }
        }
    }
    RecentResults& recent = recentResults();
    const std::uint32_t hash = fnv1a(text);
    if (recent.find(rules->serial, hash, text)) return true;

    const std::string original = text;

    NameTransliterator* transliterator = acquire(*rules);
    try {
        transliterator->transliterate(text);
    } catch (...) {
        rules->idle.put(transliterator);
        throw;
    }
    rules->idle.put(transliterator);

    text = clean(text, category);
    recent.remember(rules->serial, hash, original, text);

    if (!cacheOn_.load(std::memory_order_acquire)) return true;
    MutexGuard guard(cacheMutex_);
    if (cache_) cache_->insert(std::make_pair(RegCacheKey{category, culture, original}, text));
    return true;
}

bool TransliteratorIfc::sameRules(NameCategory category, Culture a, Culture b) const {
    const Regularizer* x = entry(category, a);
    const Regularizer* y = entry(category, b);
    if (x == nullptr || y == nullptr) return x == y;
    // A rule set's transliterators are made from the installed module of
    // its name, which rules of another fingerprint cannot take.
    return x == y || NameTransliterator::fingerprint(*x->module) == NameTransliterator::fingerprint(*y->module);
}

void TransliteratorIfc::regCache(bool on) {
    MutexGuard guard(cacheMutex_);
    cache_.reset();
    if (on) cache_.reset(new std::map<RegCacheKey, std::string>());
    cacheOn_.store(on, std::memory_order_release);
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
