/*
 * Picks, for each text, the first registered entry whose tolerated set holds every character and
 * whose handled set holds at least one, and runs that entry's transliterator over it. Each entry
 * owns a clone of its transliterator. moduleFor answers the same question without changing text.
 * For up to 64 entries it uses a table of code-point runs built by runsOf and a per-thread cache
 * tied to setsSerial, so addTransliterator must renew both. handleTransliterate calls detect,
 * which applies the unknown-character action, and records any exception rather than letting it
 * pass through ICU.
 */
#include "transliteration/AutoDetectTransliterator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#include <unicode/utf16.h>

#include "runtime/pxexcept.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

namespace {

// Tells one list of entries' sets from another in what moduleFor keeps.
std::atomic<std::uint64_t> nextSetsSerial{1};

}  // namespace

// The entry keeps its own clone, so the caller still owns t; a failed clone is reported as an
// allocation error.
TransliteratorListEntry::TransliteratorListEntry(const icu::Transliterator& t, const icu::UnicodeSet& handled_,
                                                 const icu::UnicodeSet& tolerated_)
    : transliterator(t.clone()), handled(handled_), tolerated(tolerated_) {
    if (transliterator == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
}

// Deep copy, so each entry deletes only its own transliterator.
TransliteratorListEntry::TransliteratorListEntry(const TransliteratorListEntry& other)
    : transliterator(other.transliterator != nullptr ? other.transliterator->clone() : nullptr), handled(other.handled),
      tolerated(other.tolerated) {}

TransliteratorListEntry& TransliteratorListEntry::operator=(const TransliteratorListEntry& other) {
    if (this != &other) {
        // The copy is made before the old transliterator is deleted, so the entry always points at
        // a live object or at null.
        icu::Transliterator* copy = other.transliterator != nullptr ? other.transliterator->clone() : nullptr;
        delete transliterator;
        transliterator = copy;
        handled = other.handled;
        tolerated = other.tolerated;
    }
    return *this;
}

TransliteratorListEntry::~TransliteratorListEntry() { delete transliterator; }

// A fresh serial ensures no thread's cached answers from another transliterator are taken as this
// one's.
AutoDetectTransliterator::AutoDetectTransliterator()
    : icu::Transliterator(TranslitUtils::stdStringToUString(NameTransliterator::AUTO_DETECT), nullptr),
      unknownCharAction(NameTransliterator::REPORT), setsSerial(nextSetsSerial.fetch_add(1)) {}

// A copy has the same sets, so it reads what the original found of them.
AutoDetectTransliterator::AutoDetectTransliterator(const AutoDetectTransliterator& other)
    : icu::Transliterator(other), lastIdUsed(other.lastIdUsed), entries(other.entries),
      unknownCharAction(other.unknownCharAction), setsSerial(other.setsSerial), runs(other.runs) {}

AutoDetectTransliterator::~AutoDetectTransliterator() {}

AutoDetectTransliterator* AutoDetectTransliterator::clone() const { return new AutoDetectTransliterator(*this); }

// The address of a function-local static is unique to this class and serves as its ICU class ID.
UClassID AutoDetectTransliterator::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID AutoDetectTransliterator::getDynamicClassID() const { return getStaticClassID(); }

// Only the transliterators are replaced; the sets, serial and runs stay as they are, so cached
// answers remain valid.
void AutoDetectTransliterator::rebuildLockFree() {
    for (TransliteratorListEntry& e : entries) {
        if (e.transliterator == nullptr) continue;
        icu::Transliterator* rebuilt = lockFree(*e.transliterator);
        delete e.transliterator;
        e.transliterator = rebuilt;
    }
}

void AutoDetectTransliterator::addTransliterator(icu::Transliterator* t, const icu::UnicodeSet& handled,
                                                 const icu::UnicodeSet& tolerated) {
    // A null transliterator is ignored.
    if (t == nullptr) return;
    entries.emplace_back(*t, handled, tolerated);
    // A new serial voids every thread's cached answers for the old entry list, and the runs are
    // rebuilt to cover the new entry.
    setsSerial = nextSetsSerial.fetch_add(1);
    runs = runsOf(entries);
}

std::shared_ptr<const AutoDetectTransliterator::SetRuns> AutoDetectTransliterator::runsOf(
    const std::vector<TransliteratorListEntry>& entries) {
    // One bit per entry must fit in 64 bits. With no entries or with more than 64, there are no
    // runs.
    if (entries.empty() || entries.size() > 64) return nullptr;
    std::shared_ptr<SetRuns> made = std::make_shared<SetRuns>();
    // Where any set's ranges start or end.
    std::vector<UChar32>& starts = made->starts;
    // Starting at 0 ensures every code point falls inside some run.
    starts.push_back(0);
    for (const TransliteratorListEntry& e : entries)
        for (const icu::UnicodeSet* set : {&e.tolerated, &e.handled})
            for (int32_t r = 0; r < set->getRangeCount(); ++r) {
                starts.push_back(set->getRangeStart(r));
                // A range's end plus one starts a new run. For example, 0x41–0x5A adds the starts
                // 0x41 and 0x5B.
                if (set->getRangeEnd(r) < 0x10FFFF) starts.push_back(set->getRangeEnd(r) + 1);
            }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Whether each set holds each run: its ranges walked beside the runs.
    const auto holds = [&starts](const icu::UnicodeSet& set, std::vector<std::uint64_t>& bits, std::uint64_t bit) {
        // Every range boundary is a run boundary, so each run lies wholly inside or wholly outside
        // a set. Testing a run's first code point therefore settles it, and both lists ascend, so
        // one pass suffices.
        int32_t r = 0;
        const int32_t ranges = set.getRangeCount();
        for (size_t j = 0; j < starts.size(); ++j) {
            while (r < ranges && set.getRangeEnd(r) < starts[j]) ++r;
            if (r < ranges && set.getRangeStart(r) <= starts[j]) bits[j] |= bit;
        }
    };
    made->tolerated.assign(starts.size(), 0);
    made->handled.assign(starts.size(), 0);
    for (size_t k = 0; k < entries.size(); ++k) {
        holds(entries[k].tolerated, made->tolerated, std::uint64_t(1) << k);
        holds(entries[k].handled, made->handled, std::uint64_t(1) << k);
    }
    // A character an entry handles but does not tolerate still stops that entry, as in the
    // entry-by-entry scan, so it is not counted as handled.
    for (size_t j = 0; j < starts.size(); ++j) made->handled[j] &= made->tolerated[j];
    return made;
}

void AutoDetectTransliterator::SetRuns::of(UChar32 c, std::uint64_t& t, std::uint64_t& h) const {
    // The last run that starts at or before c (the first starts at 0).
    const size_t j = static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), c) - starts.begin()) - 1;
    t = tolerated[j];
    h = handled[j];
}

std::string AutoDetectTransliterator::moduleFor(const icu::UnicodeString& text) const {
    const size_t n = entries.size();
    // With more than 64 entries the bit masks cannot hold them, so each set is asked directly.
    if (n > 64) return moduleForEntryByEntry(text);
    // What the entries' sets say of a character, a bit an entry, kept by
    // this thread: a name's characters come back from name to name (a
    // family name, a common syllable), and the sets answer each one only
    // after a search through their ranges, entry by entry. Only the entries
    // still in question are asked, as when each entry read the text in turn.
    struct CharSets {
        std::uint64_t serial = 0;  // none: serials count from 1
        UChar32 c = 0;
        std::uint64_t known = 0, tolerated = 0, handled = 0;
    };
    // 512 slots per thread, one per hash value; a collision simply overwrites the slot.
    thread_local CharSets seen[512];
    // All entries start as candidates. Shifting by 64 is undefined, hence the special case; with
    // no entries the mask is 0 and the result is empty.
    std::uint64_t tolerated = n == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1, handled = 0;
    // The loop stops as soon as no entry tolerates everything seen so far.
    for (int32_t i = 0; i < text.length() && tolerated != 0;) {
        const UChar32 c = text.char32At(i);
        // Shifting the 32-bit product right by 23 leaves 9 bits, an index from 0 to 511.
        CharSets& s = seen[(static_cast<std::uint32_t>(c) * 2654435761u) >> 23];
        if (s.serial != setsSerial || s.c != c) {
            s.serial = setsSerial;
            s.c = c;
            s.known = s.tolerated = s.handled = 0;
            // Without runs, nothing is known yet and the loop below asks the sets lazily.
            if (runs && c >= 0) {
                // Every entry's answer at once.
                runs->of(c, s.tolerated, s.handled);
                s.known = ~std::uint64_t(0);
            }
        }
        // Only candidates whose answer is not yet known are asked; ask &= ask - 1 clears the
        // lowest set bit each round.
        for (std::uint64_t ask = tolerated & ~s.known; ask != 0; ask &= ask - 1) {
            size_t k = 0;
            while (!(ask & (std::uint64_t(1) << k))) ++k;
            const std::uint64_t bit = std::uint64_t(1) << k;
            s.known |= bit;
            if (!entries[k].tolerated.contains(c)) continue;
            s.tolerated |= bit;
            if (entries[k].handled.contains(c)) s.handled |= bit;
        }
        // An entry drops out at its first untolerated character, while handled collects across the
        // text. For example, a text tolerated by entries 0 and 1 but handled only by 1 gives 0b11
        // & 0b10, which chooses entry 1.
        tolerated &= s.tolerated;
        handled |= s.handled;
        i += U16_LENGTH(c);
    }
    // The first entry that tolerates every character and handles one.
    const std::uint64_t both = tolerated & handled;
    if (both == 0) return std::string();
    // The lowest bit belongs to the earliest added entry, which matches the order of the
    // entry-by-entry scan.
    size_t k = 0;
    while (!(both & (std::uint64_t(1) << k))) ++k;
    std::string id;
    TranslitUtils::uStringToStdString(entries[k].transliterator->getID(), id);
    return id;
}

std::string AutoDetectTransliterator::moduleForEntryByEntry(const icu::UnicodeString& text) const {
    for (const TransliteratorListEntry& e : entries) {
        bool sawHandled = false;
        int32_t i = 0;
        while (i < text.length()) {
            const UChar32 c = text.char32At(i);
            if (!e.tolerated.contains(c)) break;
            if (e.handled.contains(c)) sawHandled = true;
            i += U16_LENGTH(c);
        }
        // The scan reached the end without a break. An empty text has nothing handled, so it
        // chooses no entry.
        if (sawHandled && i >= text.length()) {
            std::string id;
            TranslitUtils::uStringToStdString(e.transliterator->getID(), id);
            return id;
        }
    }
    return std::string();
}

// Once a failure is pending, later calls do nothing. pos.start is always moved to the limit so ICU
// treats the range as consumed.
void AutoDetectTransliterator::handleTransliterate(icu::Replaceable& text, UTransPosition& pos,
                                                   UBool incremental) const {
    if (!TranslitUtils::failurePending()) {
        try {
            detect(text, pos, incremental);
        } catch (...) {
            TranslitUtils::recordFailure(std::current_exception());
        }
    }
    pos.start = pos.limit;
}

void AutoDetectTransliterator::detect(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const {
    const int32_t start = pos.start;
    int32_t furthestBad = start;
    // REPORT accepts only whole matches; the other actions get a second pass that accepts an entry
    // covering only a leading part of the text.
    const int passes = unknownCharAction == NameTransliterator::REPORT ? 1 : 2;
    const TransliteratorListEntry* chosen = nullptr;
    bool wholly = true;

    for (int pass = 1; pass <= passes && chosen == nullptr; ++pass) {
        for (const TransliteratorListEntry& e : entries) {
            bool sawHandled = false;
            int32_t i = start;
            while (i < pos.limit) {
                UChar32 c = text.char32At(i);
                if (!e.tolerated.contains(c)) break;
                if (e.handled.contains(c)) sawHandled = true;
                i += U16_LENGTH(c);
            }
            if (!sawHandled) continue;
            if (i >= pos.limit) {
                chosen = &e;
                break;
            }
            // The furthest UTF-16 offset any handling entry reached before an untolerated
            // character becomes the position reported.
            if (i > furthestBad) furthestBad = i;
            if (pass == 2) {
                chosen = &e;
                wholly = false;
                break;
            }
        }
    }

    if (chosen == nullptr) {
        // With REMOVE the whole range is deleted; any other action leaves the text unchanged.
        if (unknownCharAction == NameTransliterator::REPORT) throw Exception(2, 'T', 49, "", furthestBad);
        if (unknownCharAction == NameTransliterator::REMOVE) {
            int32_t removed = pos.limit - start;
            text.handleReplaceBetween(start, pos.limit, icu::UnicodeString());
            pos.limit = start;
            pos.contextLimit -= removed;
        }
        pos.start = pos.limit;
        // When no entry was chosen, lastIdUsed reports the auto-detect ID itself.
        lastIdUsed = NameTransliterator::AUTO_DETECT;
        return;
    }

    icu::Transliterator& t = *chosen->transliterator;
    // Characters outside the tolerated set are first deleted through a filter on its complement. A
    // copy of pos is used, and only the shrunken limits are taken back, so the main pass starts
    // where it should.
    if (!wholly && unknownCharAction == NameTransliterator::REMOVE) {
        std::unique_ptr<icu::Transliterator> remove(TranslitUtils::createTransliteratorFromID("Remove"));
        icu::UnicodeSet* foreign = chosen->tolerated.cloneAsThawed();
        if (foreign == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
        foreign->complement();
        remove->adoptFilter(foreign);
        UTransPosition range = pos;
        remove->filteredTransliterate(text, range, false);
        pos.limit = range.limit;
        pos.contextLimit = range.contextLimit;
        t.filteredTransliterate(text, pos, incremental);
    } else if (!wholly && unknownCharAction == NameTransliterator::LEAVE) {
        // The filter is swapped only for this call, so untolerated characters pass through
        // unchanged; the entry's earlier filter is then put back.
        icu::UnicodeFilter* previous = t.orphanFilter();
        t.adoptFilter(new icu::UnicodeSet(chosen->tolerated));
        t.filteredTransliterate(text, pos, incremental);
        t.adoptFilter(previous);
    } else {
        t.filteredTransliterate(text, pos, incremental);
    }
    // lastIdUsed names the entry that ran.
    TranslitUtils::uStringToStdString(t.getID(), lastIdUsed);
}

}  // namespace xlit
}  // namespace onomix
