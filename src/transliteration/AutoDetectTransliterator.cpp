#include "transliteration/AutoDetectTransliterator.h"

#include <memory>

#include <unicode/utf16.h>

#include "runtime/pxexcept.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

TransliteratorListEntry::TransliteratorListEntry(const icu::Transliterator& t, const icu::UnicodeSet& handled_,
                                                 const icu::UnicodeSet& tolerated_)
    : transliterator(t.clone()), handled(handled_), tolerated(tolerated_) {
    if (transliterator == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
}

TransliteratorListEntry::TransliteratorListEntry(const TransliteratorListEntry& other)
    : transliterator(other.transliterator != nullptr ? other.transliterator->clone() : nullptr), handled(other.handled),
      tolerated(other.tolerated) {}

TransliteratorListEntry& TransliteratorListEntry::operator=(const TransliteratorListEntry& other) {
    if (this != &other) {
        icu::Transliterator* copy = other.transliterator != nullptr ? other.transliterator->clone() : nullptr;
        delete transliterator;
        transliterator = copy;
        handled = other.handled;
        tolerated = other.tolerated;
    }
    return *this;
}

TransliteratorListEntry::~TransliteratorListEntry() { delete transliterator; }

AutoDetectTransliterator::AutoDetectTransliterator()
    : icu::Transliterator(TranslitUtils::stdStringToUString(NameTransliterator::AUTO_DETECT), nullptr),
      unknownCharAction(NameTransliterator::REPORT) {}

AutoDetectTransliterator::AutoDetectTransliterator(const AutoDetectTransliterator& other)
    : icu::Transliterator(other), lastIdUsed(other.lastIdUsed), entries(other.entries),
      unknownCharAction(other.unknownCharAction) {}

AutoDetectTransliterator::~AutoDetectTransliterator() {}

AutoDetectTransliterator* AutoDetectTransliterator::clone() const { return new AutoDetectTransliterator(*this); }

UClassID AutoDetectTransliterator::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID AutoDetectTransliterator::getDynamicClassID() const { return getStaticClassID(); }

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
    if (t == nullptr) return;
    entries.emplace_back(*t, handled, tolerated);
}

std::string AutoDetectTransliterator::moduleFor(const icu::UnicodeString& text) const {
    for (const TransliteratorListEntry& e : entries) {
        bool sawHandled = false;
        int32_t i = 0;
        while (i < text.length()) {
            const UChar32 c = text.char32At(i);
            if (!e.tolerated.contains(c)) break;
            if (e.handled.contains(c)) sawHandled = true;
            i += U16_LENGTH(c);
        }
        if (sawHandled && i >= text.length()) {
            std::string id;
            TranslitUtils::uStringToStdString(e.transliterator->getID(), id);
            return id;
        }
    }
    return std::string();
}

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
            if (i > furthestBad) furthestBad = i;
            if (pass == 2) {
                chosen = &e;
                wholly = false;
                break;
            }
        }
    }

    if (chosen == nullptr) {
        if (unknownCharAction == NameTransliterator::REPORT) throw Exception(2, 'T', 49, "", furthestBad);
        if (unknownCharAction == NameTransliterator::REMOVE) {
            int32_t removed = pos.limit - start;
            text.handleReplaceBetween(start, pos.limit, icu::UnicodeString());
            pos.limit = start;
            pos.contextLimit -= removed;
        }
        pos.start = pos.limit;
        lastIdUsed = NameTransliterator::AUTO_DETECT;
        return;
    }

    icu::Transliterator& t = *chosen->transliterator;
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
        icu::UnicodeFilter* previous = t.orphanFilter();
        t.adoptFilter(new icu::UnicodeSet(chosen->tolerated));
        t.filteredTransliterate(text, pos, incremental);
        t.adoptFilter(previous);
    } else {
        t.filteredTransliterate(text, pos, incremental);
    }
    TranslitUtils::uStringToStdString(t.getID(), lastIdUsed);
}

}  // namespace xlit
}  // namespace onomix
