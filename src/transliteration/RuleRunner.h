#ifndef ONOMIX_TRANSLITERATION_RULERUNNER_H
#define ONOMIX_TRANSLITERATION_RULERUNNER_H

// Transliteration by the rules ICU compiled, without ICU's process-wide lock.
//
// ICU runs every rule-based transliterator of the process under one mutex
// (its compiled rules keep the state of a match in shared objects), copies
// and clones alike: callers on many threads wait for each other whatever
// copies they hold. A RuleRunner runs the same rules itself: it reads them
// back from the transliterator ICU compiled (toRules) into structures of
// its own, which it only reads, and matches and replaces as ICU's rule
// engine does, keeping the state of a match on the stack. Its results are
// those of the ICU transliterator it was made from, character for
// character (tests hold every sample module to it).
//
// lockFree() rebuilds a whole transliterator: rule-based steps become
// RuleRunners, compound ones a Steps of rebuilt steps, the library's own
// transliterators rebuild what they wrap (LockFreeParts), and any other
// ICU transliterator (normalization, case mapping, Null, Remove) is cloned:
// those take no lock.

#include <memory>
#include <string>
#include <vector>

#include <unicode/translit.h>

#include "runtime/export.h"

namespace onomix {
namespace xlit {

struct RuleSet;

// One pass of rules, as ICU's rule-based transliterator runs it.
class ONOMIX_API RuleRunner : public icu::Transliterator {
public:
    // The rules of `compiled`, a rule-based transliterator of ICU, with its
    // id and filter. Functions the rules call (&Id(...)) are created by id
    // from ICU's registry and rebuilt with lockFree. QLMT044E when the
    // rules cannot be read back (a syntax this reader does not know).
    //
    // ICU writes two rare forms back ambiguously, and they are read as ICU's
    // own parser reads what it wrote: a quantified string of several
    // characters ('ab'+ written ab+, read as a, b+) and a segment that ends
    // in a quoted character ((a'-') written (a)'-'). The shipped rules have
    // neither; a test holds each of their passes to ICU's results.
    explicit RuleRunner(const icu::Transliterator& compiled);
    RuleRunner(const RuleRunner& other);
    ~RuleRunner() override;
    RuleRunner* clone() const override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    // Whether t is one of ICU's rule-based transliterators (a single pass of
    // rules, not a compound of several).
    static bool isRuleBased(const icu::Transliterator& t);

    // How many rules the pass has.
    size_t size() const;

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    RuleRunner& operator=(const RuleRunner&) = delete;
    void copyFunctions(const RuleSet& rs);

    std::shared_ptr<const RuleSet> rules_;  // read only, shared by copies
    // Copies of the transliterators of the functions the rules call, of
    // this runner's own: a transliterator is used by one caller at a time.
    std::vector<std::unique_ptr<icu::Transliterator>> functions_;
};

// Steps run one after the other over the same range, as ICU runs a
// compound transliterator.
class ONOMIX_API Steps : public icu::Transliterator {
public:
    // Takes ownership of the steps.
    Steps(const icu::UnicodeString& id, std::vector<icu::Transliterator*> steps);
    Steps(const Steps& other);
    ~Steps() override;
    Steps* clone() const override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    // Whether t is one of ICU's compound transliterators.
    static bool isCompound(const icu::Transliterator& t);

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    Steps& operator=(const Steps&) = delete;

    std::vector<std::unique_ptr<icu::Transliterator>> steps_;
};

// Implemented by the library's transliterators that wrap others: rebuilds
// what they wrap with lockFree, in place (on a copy of their own).
class ONOMIX_API LockFreeParts {
public:
    virtual void rebuildLockFree() = 0;

protected:
    ~LockFreeParts() = default;
};

// A new transliterator, owned by the caller, that gives the results of t
// without ICU's lock (see above). Rules a RuleRunner cannot read back stay
// with ICU (a copy of the ICU transliterator, which takes the lock).
ONOMIX_API icu::Transliterator* lockFree(const icu::Transliterator& t);

}  // namespace xlit
}  // namespace onomix

#endif
