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
// engine does, keeping the state of a match on the stack.
//
// It runs a rule set only where that gives ICU's result, character for
// character. ICU's writing of its rules reads back as what it compiled for
// every form of the rule syntax but a few (RuleForms.h): a quantifier on a
// quoted string or a variable of several characters ('ab'+, $v+), a segment
// that ends in quoted characters ((a '-')), a quantified quoted character
// right after quoted text ('-' '-'+), and a segment reference or a variable
// holding a segment in a pattern ((a) $1). Rules with one of these, rules
// of which the source is not known (neither handed over nor in ICU's data),
// and rules the reader cannot take back stay with ICU's own transliterator
// (an IcuRun, which takes ICU's lock), and lockFree records them with the
// form (IcuRuleSets). Every other form runs without the lock: literals,
// sets (with strings too), variables, quantifiers on characters, sets and
// segments, segments and their references in the output, contexts,
// anchors, the cursor and its offsets, functions (&Id(...)), filters, and
// passes of several steps ("::Id;", "::Null;", a global filter).
//
// lockFree() rebuilds a whole transliterator: rule-based steps become
// RuleRunners, compound ones a Steps of rebuilt steps, the library's own
// transliterators rebuild what they wrap (LockFreeParts), and any other
// ICU transliterator (normalization, case mapping, Null, Remove) is cloned:
// those take no lock.

#include <memory>
#include <mutex>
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
    // id and filter, read as ICU's own parser reads what it wrote. Functions
    // the rules call (&Id(...)) are created by id from ICU's registry and
    // rebuilt with lockFree. QLMT044E when the rules cannot be read back (a
    // syntax this reader does not know). The caller makes sure that the
    // writing reads back as what ICU compiled (lockFree does).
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
    // Which rules this runner (or the one it was copied from) has applied:
    // ICU places a cursor inside an output of text alone differently the
    // first time it applies the rule, and a copy of ICU's transliterator
    // takes over what the original applied.
    mutable std::vector<char> applied_;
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

// An ICU transliterator run by ICU (and under its lock): rules a RuleRunner
// does not run exactly. Its id and filter are those of the transliterator.
//
// ICU's copy of a rule-based transliterator compiled from rules is not the
// same transliterator: a copy's rules keep pointing at the segments of the
// original (whose matches they reset while they fill their own), so a
// segment that matched nothing hands out what it matched before, or, the
// original deleted, freed memory. An IcuRun of such rules therefore compiles
// them again for each copy, when the copy first runs (a copy may be made
// under the lock of ICU's registry, which compiling takes again); one of
// ICU's own transliterators (ICU's data, shared by its copies) is copied.
// ICU runs over a copy of the text that cannot grow past the bound of the
// name being transliterated (TranslitUtils::TextBound), as a RuleRunner
// stops there; once the name's steps are spent, the copy reads to ICU as
// characters none of its rules match, so that its run ends soon.
class ONOMIX_API IcuRun : public icu::Transliterator {
public:
    // t, compiled by ICU from `rules` (forward) when they are given, else
    // one of ICU's own.
    IcuRun(const icu::Transliterator& t, const icu::UnicodeString* rules);
    IcuRun(const IcuRun& other);
    ~IcuRun() override;
    IcuRun* clone() const override;
    icu::UnicodeString& toRules(icu::UnicodeString& result, UBool escapeUnprintable) const override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    IcuRun& operator=(const IcuRun&) = delete;
    // icu_, compiled from rules_ first if this copy has not yet.
    const icu::Transliterator& compiled() const;

    // Without a filter; null in a copy of rules until it first runs. The
    // first run may come from several threads at once, as ICU lets one
    // transliterator serve them: it is compiled once.
    mutable std::unique_ptr<icu::Transliterator> icu_;
    mutable std::once_flag compiled_;
    std::shared_ptr<const icu::UnicodeString> rules_;
    char16_t unmatched_;  // a unit no literal of the rules is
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
// without ICU's lock where it can (see above). A rule-based or compound
// transliterator of ICU is judged by the rules ICU built it from: those its
// id names in ICU's data, or, for the second form, `rules` themselves (t
// compiled from exactly these, forward). Its steps that name other
// transliterators ("::Id;") are judged by their own ids.
ONOMIX_API icu::Transliterator* lockFree(const icu::Transliterator& t);
ONOMIX_API icu::Transliterator* lockFree(const icu::Transliterator& t, const icu::UnicodeString& rules);

// While one lives (on any thread), lockFree rebuilds a transliterator that
// ICU's registry gives for an id once and hands out copies of it, as the
// rules files of one configuration name the same ICU ids in many sections.
// Held while modules install; what was kept goes with the last one.
class ONOMIX_API ReusedRebuilds {
public:
    ReusedRebuilds();
    ~ReusedRebuilds();
    ReusedRebuilds(const ReusedRebuilds&) = delete;
    ReusedRebuilds& operator=(const ReusedRebuilds&) = delete;
};

// Called before the library registers a transliterator or an alias under
// id with ICU: a rebuild kept for an id the registration may answer
// differently is dropped.
ONOMIX_API void registeringId(const icu::UnicodeString& id);

// Drops every rebuild kept (before ICU's data are released).
ONOMIX_API void dropRebuilds();

// A rule set that lockFree left to ICU: its id (that of the rule set that
// holds it, for a pass without a name of its own) and why.
struct IcuRuleSet {
    std::string id;
    std::string form;
};

// While one lives, the rule sets lockFree leaves to ICU on this thread are
// collected in it (the innermost one, when several are nested).
class ONOMIX_API IcuRuleSets {
public:
    IcuRuleSets();
    ~IcuRuleSets();
    IcuRuleSets(const IcuRuleSets&) = delete;
    IcuRuleSets& operator=(const IcuRuleSets&) = delete;

    const std::vector<IcuRuleSet>& collected() const { return collected_; }

private:
    std::vector<IcuRuleSet> collected_;
    std::vector<IcuRuleSet>* outer_;
};

}  // namespace xlit
}  // namespace onomix

#endif
