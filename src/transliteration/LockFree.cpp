// lockFree: a transliterator rebuilt to run without ICU's lock where its
// rules allow (RuleRunner.h), the rest left to ICU (IcuRun) and recorded.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <unicode/parsepos.h>
#include <unicode/strenum.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include "runtime/pxexcept.h"
#include "transliteration/RuleForms.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/RuleSet.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

thread_local std::vector<IcuRuleSet>* collecting = nullptr;

icu::UnicodeFilter* filterCopy(const icu::Transliterator& t) {
    const icu::UnicodeFilter* f = t.getFilter();
    return f == nullptr ? nullptr : f->clone();
}

std::string idOf(const icu::Transliterator& t) {
    std::string id;
    t.getID().toUTF8String(id);
    return id;
}

// What ICU compiled t from, where lockFree's caller compiled it: the rules
// handed over, or for a pass of them what the pass writes (which reads back
// as the pass once the rules are judged). Null for ICU's own transliterators.
icu::Transliterator* leftToIcu(const icu::Transliterator& t, const std::string& ruleSet, const std::string& form,
                               const icu::UnicodeString* rules) {
    if (collecting != nullptr) collecting->push_back(IcuRuleSet{ruleSet, form});
    icu::Transliterator* made = new IcuRun(t, rules);
    if (made == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    return made;
}

// The name a rule set is recorded under: its id, or for a pass without a
// name of its own ("%Pass1") that of the rule set that holds it.
std::string nameOf(const icu::Transliterator& t, const std::string& holder) {
    const std::string id = idOf(t);
    return id.empty() || id[0] == '%' ? holder : id;
}

const int MaxDepth = 16;

// What lockFree made of ICU's transliterators by their ids while modules
// install (ReusedRebuilds): the rules files of a configuration name the same
// ICU ids (Devanagari-Latin, Cyrillic-Latin, ...) in many sections, and each
// rebuild reads every pass of them back. A copy of the first rebuild is what
// a second gives, so long as the registry answers those ids as it did: the
// ids every rebuild met are kept, and registering one of them, or any id the
// registry already answers to (an alias of ICU's data may lead through it),
// drops everything kept.
struct Rebuilt {
    std::unique_ptr<icu::Transliterator> made;  // never run, only copied
    std::vector<IcuRuleSet> leftToIcu;          // what the rebuild recorded
};

struct Rebuilds {
    std::mutex lock;
    int users = 0;             // ReusedRebuilds alive
    uint64_t registering = 0;  // ids registered so far: a rebuild made across one is not kept
    std::map<std::string, Rebuilt> kept;
    std::set<icu::UnicodeString> met;  // folded ids, with and without a variant
};

Rebuilds& rebuilds() {
    static Rebuilds* r = new Rebuilds;  // used until the process ends
    return *r;
}

// The id folded, and without its variant ("/BGN"), which ICU falls back to.
void addForms(const icu::UnicodeString& id, std::set<icu::UnicodeString>& to) {
    icu::UnicodeString folded(id);
    folded.foldCase();
    to.insert(folded);
    const int32_t slash = folded.indexOf(static_cast<char16_t>('/'));
    if (slash >= 0) to.insert(icu::UnicodeString(folded, 0, slash));
}

bool sharing() {
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.users > 0;
}

// Rebuilds to be kept under way on this thread: the ids met while one is
// are what it depends on.
thread_local int keeping = 0;

void noteMet(const icu::UnicodeString& id) {
    if (keeping == 0) return;
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.users > 0) addForms(id, r.met);
}

// What decides a rebuild of t by id, where t is what ICU's registry gives
// for the id (a step of a compound, or the one id of rules): empty where
// the filter is not a set, which is then not kept.
std::string rebuildKey(const icu::Transliterator& t, const icu::UnicodeString& id, const std::string& holder,
                       int depth) {
    std::string key;
    auto add = [&](const icu::UnicodeString& text) {
        std::string utf8;
        text.toUTF8String(utf8);
        key += std::to_string(utf8.size());
        key += ':';
        key += utf8;
    };
    auto addFilter = [&](const icu::Transliterator& x) {
        const icu::UnicodeFilter* f = x.getFilter();
        if (f == nullptr) {
            key += "-";
            return true;
        }
        const icu::UnicodeSet* set = dynamic_cast<const icu::UnicodeSet*>(f);
        if (set == nullptr) return false;
        icu::UnicodeString pattern;
        set->toPattern(pattern, true);
        add(pattern);
        return true;
    };
    add(id);
    add(t.getID());
    add(icu::UnicodeString::fromUTF8(holder));
    key += std::to_string(depth);
    key += ':';
    key += std::to_string(reinterpret_cast<uintptr_t>(t.getDynamicClassID()));
    key += ':';
    if (!addFilter(t)) return std::string();
    if (Steps::isCompound(t)) {
        key += std::to_string(t.countElements());
        for (int32_t i = 0; i < t.countElements(); ++i) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::Transliterator& e = t.getElement(i, status);
            if (U_FAILURE(status)) return std::string();
            add(e.getID());
            if (!addFilter(e)) return std::string();
        }
    }
    return key;
}

// A copy of what was kept under key, its records collected again; null when
// nothing is.
icu::Transliterator* keptRebuild(const std::string& key) {
    Rebuilds& r = rebuilds();
    std::vector<IcuRuleSet> records;
    icu::Transliterator* made = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        const auto found = r.kept.find(key);
        if (found == r.kept.end()) return nullptr;
        made = found->second.made->clone();
        if (made == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
        records = found->second.leftToIcu;
    }
    if (collecting != nullptr) collecting->insert(collecting->end(), records.begin(), records.end());
    return made;
}

uint64_t registeringSoFar() {
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.registering;
}

void keepRebuild(const std::string& key, const icu::Transliterator& made, std::vector<IcuRuleSet> records,
                 uint64_t registeringBefore) {
    std::unique_ptr<icu::Transliterator> copy(made.clone());
    if (!copy) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    if (r.users == 0 || r.registering != registeringBefore || r.kept.count(key)) return;
    Rebuilt& kept = r.kept[key];
    kept.made = std::move(copy);
    kept.leftToIcu = std::move(records);
}

// Whether ICU's registry answers to id already.
bool registered(const icu::UnicodeString& id) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> ids(icu::Transliterator::getAvailableIDs(status));
    // Not knowing counts as answering: what is kept is dropped.
    if (U_FAILURE(status) || !ids) return true;
    while (const icu::UnicodeString* known = ids->snext(status)) {
        if (U_FAILURE(status)) return true;
        if (known->caseCompare(id, U_FOLD_CASE_DEFAULT) == 0) return true;
    }
    return U_FAILURE(status);
}

// Where the rules of a rule-based or compound transliterator come from.
struct Origin {
    const icu::UnicodeString* rules = nullptr;  // null: a pass of rules already judged
    bool reverse = false;
    bool own = false;  // compiled by lockFree's caller from these rules (forward)
    std::string holder;
    int depth = 0;
};

icu::Transliterator* byId(const icu::Transliterator& t, const icu::UnicodeString& id, const std::string& holder,
                          int depth);
icu::Transliterator* sharedById(const icu::Transliterator& t, const icu::UnicodeString& id, const std::string& holder,
                                int depth);
icu::Transliterator* fromRules(const icu::Transliterator& t, const Origin& origin);
icu::Transliterator* steps(const icu::Transliterator& t, bool passesJudged, const Origin& origin);

icu::Transliterator* ownClass(const icu::Transliterator& t) {
    icu::Transliterator* made = t.clone();
    if (made == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    if (LockFreeParts* parts = dynamic_cast<LockFreeParts*>(made)) {
        try {
            parts->rebuildLockFree();
        } catch (...) {
            delete made;
            throw;
        }
    }
    return made;
}

bool ruleBasedOrCompound(const icu::Transliterator& t) { return RuleRunner::isRuleBased(t) || Steps::isCompound(t); }

// Takes the global filter ("::[...];", which ICU writes first when there is
// one) off rules a compound wrote: the Steps keep the compound's filter.
void dropGlobalFilter(icu::UnicodeString& written) {
    int32_t pos = 0;
    while (pos < written.length() && u_isWhitespace(written.charAt(pos))) ++pos;
    if (written.compare(pos, 2, u"::") != 0) return;
    pos += 2;
    while (pos < written.length() && u_isWhitespace(written.charAt(pos))) ++pos;
    if (!icu::UnicodeSet::resemblesPattern(written, pos)) return;
    icu::ParsePosition pp(pos);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet filter(written, pp, USET_IGNORE_SPACE, nullptr, status);
    if (U_FAILURE(status)) return;
    pos = pp.getIndex();
    while (pos < written.length() && u_isWhitespace(written.charAt(pos))) ++pos;
    // A filter of a step of its own ("::[a-c] Upper;") stays.
    if (pos < written.length() && written.charAt(pos) == ';') written.remove(0, pos + 1);
}

// A compound of one step: ICU hands it out as that step itself, so the step
// is made again from the rules the compound writes ("::Id;" or the rules of
// an anonymous pass), without the compound's filter, which the Steps keeps.
// When the compound's rules were judged those read back as what the step
// is; else only ids, which are judged again.
icu::Transliterator* single(const icu::Transliterator& t, bool passesJudged, const Origin& origin) {
    icu::UnicodeString written;
    t.toRules(written, true);
    dropGlobalFilter(written);
    // Rules of unknown origin may write something else than they are.
    if (!passesJudged && readRuleForms(written, false).rules)
        return leftToIcu(t, origin.holder, "a pass of rules of unknown origin", origin.own ? origin.rules : nullptr);
    std::unique_ptr<icu::Transliterator> step(compile(t.getID(), written));
    std::vector<icu::Transliterator*> one;
    if (origin.depth > MaxDepth || (Steps::isCompound(*step) && step->countElements() == 1)) {
        // A compound again: kept as ICU runs it.
        one.push_back(leftToIcu(*step, origin.holder, "a compound of one step that writes itself", &written));
    } else {
        Origin again;
        again.rules = &written;
        again.own = true;
        again.holder = origin.holder;
        again.depth = origin.depth + 1;
        one.push_back(fromRules(*step, again));
    }
    icu::Transliterator* made = new Steps(t.getID(), one);
    if (made == nullptr) {
        delete one.front();
        TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    }
    made->adoptFilter(filterCopy(t));
    return made;
}

// The steps of a compound, each rebuilt: a pass of rules (its id begins with
// "%") of the rules judged for the compound when `passesJudged` (else left
// to ICU, with the compound's rules when they are its caller's), a step
// that names another transliterator by its own id.
icu::Transliterator* steps(const icu::Transliterator& t, bool passesJudged, const Origin& origin) {
    if (t.countElements() == 1) return single(t, passesJudged, origin);
    std::vector<icu::Transliterator*> made;
    try {
        for (int32_t i = 0; i < t.countElements(); ++i) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::Transliterator& e = t.getElement(i, status);
            TranslitUtils::checkStatus(status);
            const std::string name = nameOf(e, origin.holder);
            noteMet(e.getID());
            if (!ruleBasedOrCompound(e)) {
                made.push_back(ownClass(e));
            } else if (!e.getID().startsWith(u"%")) {
                made.push_back(sharedById(e, e.getID(), name, origin.depth + 1));
            } else if (!passesJudged || !RuleRunner::isRuleBased(e)) {
                for (icu::Transliterator* m : made) delete m;
                made.clear();
                return leftToIcu(t, origin.holder, "a pass of rules of unknown origin",
                                 origin.own ? origin.rules : nullptr);
            } else {
                Origin pass;
                pass.holder = name;
                pass.depth = origin.depth + 1;
                made.push_back(fromRules(e, pass));
            }
        }
        icu::Transliterator* all = new Steps(t.getID(), made);
        if (all == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
        made.clear();
        all->adoptFilter(filterCopy(t));
        return all;
    } catch (...) {
        for (icu::Transliterator* m : made) delete m;
        throw;
    }
}

// t, rule-based or compound, judged by the rules it was built from.
icu::Transliterator* fromRules(const icu::Transliterator& t, const Origin& origin) {
    icu::UnicodeString written;
    // The rules an IcuRun of t is given. A pass of judged rules: what it
    // writes reads back as what it is; written only where t is left to ICU,
    // as the runner reads the pass from ICU's writing again.
    auto kept = [&]() -> const icu::UnicodeString* {
        if (origin.rules != nullptr) return origin.own ? origin.rules : nullptr;
        t.toRules(written, true);
        return &written;
    };
    if (origin.depth > MaxDepth) return leftToIcu(t, origin.holder, "transliterators nested too deep", kept());
    if (origin.rules != nullptr) {
        const RuleForms read = readRuleForms(*origin.rules, origin.reverse);
        if (!read.form.empty()) return leftToIcu(t, origin.holder, read.form, kept());
        // "::" statements alone: ICU built t from the one id as that id's
        // transliterator, or from several as a compound of them.
        if (!read.rules && read.ids.size() == 1)
            return sharedById(t, read.ids.front(), origin.holder, origin.depth + 1);
        if (!read.rules) {
            return Steps::isCompound(t) ? steps(t, false, origin)
                                        : leftToIcu(t, origin.holder, "a pass of rules of unknown origin", kept());
        }
    }
    if (RuleRunner::isRuleBased(t)) {
        try {
            return new RuleRunner(t);
        } catch (const Exception& e) {
            return leftToIcu(t, origin.holder, "rules the runner cannot read back: " + e.message(), kept());
        }
    }
    return steps(t, true, origin);
}

// t judged by the rules ICU's data hold under id.
icu::Transliterator* byId(const icu::Transliterator& t, const icu::UnicodeString& id, const std::string& holder,
                          int depth) {
    noteMet(id);
    noteMet(t.getID());
    if (!ruleBasedOrCompound(t)) return ownClass(t);
    if (depth > MaxDepth) return leftToIcu(t, holder, "transliterators nested too deep", nullptr);
    icu::UnicodeString rules;
    Origin origin;
    origin.holder = holder;
    origin.depth = depth;
    bool idsOnly = false;
    if (!icuOwnRules(id, rules, origin.reverse, idsOnly)) {
        // A compound of other ids still has its steps judged by theirs.
        if (Steps::isCompound(t)) return steps(t, false, origin);
        std::string name;
        id.toUTF8String(name);
        return leftToIcu(t, holder, "rules of unknown origin (ICU's data hold none under " + name + ")", nullptr);
    }
    if (idsOnly)
        return Steps::isCompound(t) ? steps(t, false, origin)
                                    : leftToIcu(t, holder, "a pass of rules of unknown origin", nullptr);
    origin.rules = &rules;
    return fromRules(t, origin);
}

// byId, where t is what ICU's registry gives for id: a copy of an earlier
// rebuild of the same while ReusedRebuilds live.
icu::Transliterator* sharedById(const icu::Transliterator& t, const icu::UnicodeString& id, const std::string& holder,
                                int depth) {
    if (!ruleBasedOrCompound(t) || !sharing()) return byId(t, id, holder, depth);
    const std::string key = rebuildKey(t, id, holder, depth);
    if (key.empty()) return byId(t, id, holder, depth);
    // What a kept rebuild depends on was met while it was made, and stays
    // known while it is kept: a rebuild that takes a copy depends on it too.
    if (icu::Transliterator* made = keptRebuild(key)) return made;
    const uint64_t registeringBefore = registeringSoFar();
    // What the rebuild leaves to ICU, kept with it and handed on.
    std::vector<IcuRuleSet> records;
    std::vector<IcuRuleSet>* outer = collecting;
    collecting = &records;
    std::unique_ptr<icu::Transliterator> made;
    ++keeping;
    try {
        noteMet(id);
        noteMet(t.getID());
        made.reset(byId(t, id, holder, depth));
        --keeping;
    } catch (...) {
        --keeping;
        collecting = outer;
        if (outer != nullptr) outer->insert(outer->end(), records.begin(), records.end());
        throw;
    }
    collecting = outer;
    if (outer != nullptr) outer->insert(outer->end(), records.begin(), records.end());
    keepRebuild(key, *made, std::move(records), registeringBefore);
    return made.release();
}

}  // namespace

void registeringId(const icu::UnicodeString& id) {
    Rebuilds& r = rebuilds();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        ++r.registering;
        if (r.kept.empty()) return;
        std::set<icu::UnicodeString> forms;
        addForms(id, forms);
        for (const icu::UnicodeString& f : forms)
            if (r.met.count(f)) {
                r.kept.clear();
                r.met.clear();
                return;
            }
    }
    if (!registered(id)) return;
    std::lock_guard<std::mutex> guard(r.lock);
    r.kept.clear();
    r.met.clear();
}

void dropRebuilds() {
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    r.kept.clear();
    r.met.clear();
}

ReusedRebuilds::ReusedRebuilds() {
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    ++r.users;
}

ReusedRebuilds::~ReusedRebuilds() {
    Rebuilds& r = rebuilds();
    std::lock_guard<std::mutex> guard(r.lock);
    if (--r.users > 0) return;
    r.kept.clear();
    r.met.clear();
}

icu::Transliterator* lockFree(const icu::Transliterator& t) {
    noteMet(t.getID());
    if (!ruleBasedOrCompound(t)) return ownClass(t);
    return byId(t, t.getID(), idOf(t), 0);
}

icu::Transliterator* lockFree(const icu::Transliterator& t, const icu::UnicodeString& rules) {
    if (!ruleBasedOrCompound(t)) return ownClass(t);
    Origin origin;
    origin.rules = &rules;
    origin.own = true;
    origin.holder = idOf(t);
    return fromRules(t, origin);
}

IcuRuleSets::IcuRuleSets() : outer_(collecting) { collecting = &collected_; }

IcuRuleSets::~IcuRuleSets() { collecting = outer_; }

}  // namespace xlit
}  // namespace onomix
