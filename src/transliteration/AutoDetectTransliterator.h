#ifndef ONOMIX_TRANSLITERATION_AUTODETECTTRANSLITERATOR_H
#define ONOMIX_TRANSLITERATION_AUTODETECTTRANSLITERATOR_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unicode/translit.h>
#include <unicode/uniset.h>

#include "runtime/export.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleRunner.h"

namespace onomix {
namespace xlit {

// One auto-detect module: its (filter-checking) transliterator and sets.
class ONOMIX_API TransliteratorListEntry {
public:
    // Keeps a clone of t.
    TransliteratorListEntry(const icu::Transliterator& t, const icu::UnicodeSet& handled,
                            const icu::UnicodeSet& tolerated);
    TransliteratorListEntry(const TransliteratorListEntry& other);
    TransliteratorListEntry& operator=(const TransliteratorListEntry& other);
    ~TransliteratorListEntry();

    icu::Transliterator* transliterator;
    icu::UnicodeSet handled;
    icu::UnicodeSet tolerated;
};

// "AutoDetect-ASCII": for each text, picks the first module (in installation
// order) whose tolerated set covers the text and whose handled set meets it,
// runs it and remembers its id. When no module covers the whole text, the
// unknown-character action decides: report (QLMT049E), or take the first
// module that handles the text up to its first foreign character and remove
// or leave the foreign characters.
class ONOMIX_API AutoDetectTransliterator : public icu::Transliterator, public LockFreeParts {
public:
    AutoDetectTransliterator();
    AutoDetectTransliterator(const AutoDetectTransliterator& other);
    ~AutoDetectTransliterator() override;

    AutoDetectTransliterator* clone() const override;

    // Appends an entry with a clone of t; the caller keeps t.
    void addTransliterator(icu::Transliterator* t, const icu::UnicodeSet& handled, const icu::UnicodeSet& tolerated);
    void setUnknownCharAction(NameTransliterator::UnknownCharAction action) { unknownCharAction = action; }
    NameTransliterator::UnknownCharAction getUnknownCharAction() const { return unknownCharAction; }
    std::string lastTransliteratorIDUsed() const { return lastIdUsed; }
    // The id of the module that would transliterate the whole text: the
    // first whose tolerated set covers it and whose handled set meets it;
    // empty when none does. Only reads the entries.
    std::string moduleFor(const icu::UnicodeString& text) const;
    size_t entryCount() const { return entries.size(); }

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void rebuildLockFree() override;

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    AutoDetectTransliterator& operator=(const AutoDetectTransliterator&) = delete;
    void detect(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const;
    // moduleFor asking each entry's sets in turn, for more entries than it
    // keeps bits for.
    std::string moduleForEntryByEntry(const icu::UnicodeString& text) const;

    // What the entries' sets say of every code point, a bit an entry (up
    // to 64 entries), by runs of code points that every set holds whole or
    // not at all: the run of a code point is found by one search, where
    // each set would be searched in turn.
    struct SetRuns {
        std::vector<UChar32> starts;  // ascending, from 0
        std::vector<std::uint64_t> tolerated, handled;  // handled: tolerated too
        void of(UChar32 c, std::uint64_t& tolerated, std::uint64_t& handled) const;
    };
    static std::shared_ptr<const SetRuns> runsOf(const std::vector<TransliteratorListEntry>& entries);

    // Written by the (const) transliteration: the instance is used by one
    // thread at a time.
    mutable std::string lastIdUsed;
    std::vector<TransliteratorListEntry> entries;
    NameTransliterator::UnknownCharAction unknownCharAction;
    // Changes with the entries.
    std::uint64_t setsSerial;
    // Made anew with the entries; null beyond 64 of them. Copies share it.
    std::shared_ptr<const SetRuns> runs;
};

}  // namespace xlit
}  // namespace onomix

#endif
