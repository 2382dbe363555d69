// The module a text is read by, the sound rules of the service's modules,
// and the pools of transliterators.

#include <cstdint>
#include <set>

#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include "runtime/pxexcept.h"
#include "service/isshared.h"
#include "transliteration/LatinFastPath.h"
#include "transliteration/NameTransliterator.h"

namespace onomix {

void ISShared::startSounds(const std::vector<std::string>& modules) {
    // Sound rules are sections of the modules this service names,
    // whatever other services of the process installed.
    std::set<std::string> sections;
    for (const std::string& module : modules)
        for (const std::string& s : xlit::NameTransliterator::sectionsOf(module)) sections.insert(s);
    for (const std::string& module : modules) {
        // ICU's ids have one hyphen: Cyrillic-Names has CyrillicNames-Sounds.
        std::string id;
        for (char c : module)
            if (c != '-') id += c;
        id += "-Sounds";
        if (sounds_.count(module) || !sections.count(id)) continue;
        sounds_[module].first.reset(new xlit::NameTransliterator(id, xlit::NameTransliterator::LEAVE));
        log("Xlit: sound rules ", id);
    }
}

std::string ISShared::moduleOf(const std::wstring& first, const std::wstring& second) const {
    // ASCII letters, the most common, are the built-in module's at once.
    bool ascii = true, letter = false;  // letter: anything but the separators
    for (const std::wstring* text : {&first, &second})
        for (wchar_t c : *text) {
            ascii = ascii && c < 0x80;
            letter = letter || !(c == L' ' || c == L',' || c == L'-' || c == L'.' || c == L'\'');
        }
    if (ascii) return letter ? "Latin-VRX" : std::string();
    // Latin texts are told without joining them.
    const std::string a = moduleOf(first), b = moduleOf(second);
    if (a == b || b.empty()) return a.empty() ? b : a;
    if (a.empty()) return b;
    return moduleOf(first + L" " + second);
}

std::string ISShared::moduleOf(const std::wstring& text) const {
    bool empty = true, latin = true;
    for (wchar_t c : text) {
        if (c == L' ' || c == L',' || c == L'-' || c == L'.' || c == L'\'') continue;
        empty = false;
        latin = latin && xlit::LatinFastPath::inRange(static_cast<uint32_t>(c)) &&
                xlit::LatinFastPath::instance().reads(static_cast<uint32_t>(c));
    }
    if (empty) return std::string();
    // What the Latin table reads, the built-in module transliterates.
    if (latin) return "Latin-VRX";
    // Every name of another script comes here once, when it is first
    // compared: its characters go to UTF-16 directly rather than through
    // UTF-8. A unit that is no character (a surrogate, or past the last
    // character) takes the UTF-8 road, whose repairs decide what is read.
    for (wchar_t c : text) {
        const uint32_t u = static_cast<uint32_t>(c);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return transliterator_->moduleFor(ustring(text));
    }
    icu::UnicodeString units;
    // Two units a character at most; written in place, not appended one by one.
    UChar* at = units.getBuffer(static_cast<int32_t>(2 * text.size()));
    if (at == nullptr) return transliterator_->moduleFor(ustring(text));
    int32_t length = 0;
    for (wchar_t c : text) U16_APPEND_UNSAFE(at, length, static_cast<UChar32>(c));
    units.releaseBuffer(length);
    return transliterator_->moduleForUnicode(units);
}

void ISShared::sounds(const std::string& module, std::string& latin) {
    const auto found = sounds_.find(module);
    if (found == sounds_.end()) return;
    SoundRules& rules = found->second;
    std::unique_ptr<xlit::NameTransliterator> t = rules.idle.borrow(*rules.first);
    try {
        t->transliterate(latin);
    } catch (const std::exception& e) {
        rules.idle.giveBack(std::move(t));
        throw PxException(PX_TRANSLITERATION, std::string(e.what()));
    }
    rules.idle.giveBack(std::move(t));
}

ISShared::TransliteratorPool::~TransliteratorPool() {
    while (xlit::NameTransliterator* t = idle_.take()) delete t;
}

std::unique_ptr<xlit::NameTransliterator> ISShared::TransliteratorPool::borrow(const xlit::NameTransliterator& first) {
    if (xlit::NameTransliterator* t = idle_.take()) return std::unique_ptr<xlit::NameTransliterator>(t);
    return first.copy();
}

void ISShared::TransliteratorPool::giveBack(std::unique_ptr<xlit::NameTransliterator> transliterator) {
    xlit::NameTransliterator* t = transliterator.release();
    if (!idle_.put(t)) delete t;
}

}  // namespace onomix
