/*
 * Installs transliterator modules into ICU's process-wide registry and builds NameTransliterator
 * objects that run one transliterator over UTF-8 names. Installation is serialised by one mutex
 * and recorded in heap tables that are never freed: each module's fingerprint (to tell a repeat
 * from a clash), its section names, its auto-detect entry and the rule sets left to ICU. startUp
 * registers the auto-detect prototype and the Latin module once, and installModule and
 * autoDetectOf call it themselves. transliterate runs the held transliterator over a copy of the
 * text through StdStringReplaceable. That adapter edits bytes in place while everything is ASCII,
 * switches to a UnicodeString once non-ASCII appears, and writes back when destroyed; failures
 * recorded during the run are rethrown afterwards as library exceptions.
 */
#include "transliteration/NameTransliterator.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>

#include <unicode/stringpiece.h>
#include <unicode/uclean.h>

#include "runtime/Thread.h"
#include "runtime/pxexcept.h"
#include "runtime/version.h"
#include "transliteration/AutoDetectTransliterator.h"
#include "transliteration/FileBasedTransliteratorModule.h"
#include "transliteration/FilterCheckingTransliterator.h"
#include "transliteration/LatinTransliteratorModule.h"
#include "transliteration/RuleRunner.h"
#include "transliteration/TranslitUtils.h"

namespace onomix {
namespace xlit {

// Null until startUp registers the prototype and after shutDown; ICU's registry, not this pointer,
// owns the object.
AutoDetectTransliterator* autoDetect = nullptr;

namespace {

// Serialises start-up and installation: both test and extend process-wide
// state (the auto-detect prototype, the table below).
// Never destroyed, as what it guards.
Mutex& installMutex() {
    static Mutex* mutex = new Mutex;
    return *mutex;
}

// Id of every module installed by this library, with what it was installed
// from, so that installing the same rules again can be told from a clash.
std::map<std::string, std::string>& installedModules() {
    static std::map<std::string, std::string>* modules = new std::map<std::string, std::string>;
    return *modules;
}

// The sections (sub-transliterators) of every module installed from a rules
// file, by id.
std::map<std::string, std::vector<std::string>>& moduleSections() {
    static std::map<std::string, std::vector<std::string>>* sections =
        new std::map<std::string, std::vector<std::string>>;
    return *sections;
}

// The auto-detect entry of every installed module that takes part in
// automatic choice, by id: what a service's own "AutoDetect-ASCII" is made
// of. Compiled once, whatever number of services installs the module; kept
// until the process ends, as ICU's registry keeps the modules.
std::map<std::string, const TransliteratorListEntry*>& autoDetectEntries() {
    static std::map<std::string, const TransliteratorListEntry*>* entries =
        new std::map<std::string, const TransliteratorListEntry*>;
    return *entries;
}

// Modules installed with rule sets left to ICU, not yet taken.
std::vector<NameTransliterator::ModuleOnIcu>& modulesOnIcu() {
    static std::vector<NameTransliterator::ModuleOnIcu>* modules = new std::vector<NameTransliterator::ModuleOnIcu>;
    return *modules;
}

// Length-prefixed, so fields cannot run together: "a","bc" gives "1:a2:bc" while "ab","c" gives
// "2:ab1:c".
void appendField(std::string& out, const std::string& field) {
    out += std::to_string(field.size());
    out += ':';
    out += field;
}

// Folds only ASCII capitals and leaves every other byte as it is, so section types differing only
// in case fingerprint alike.
std::string lowerCase(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Everything that decides what a module installs.
std::string moduleFingerprint(const TransliteratorModule& module) {
    std::string fp;
    // A rules-file module is identified by every section's name, type and text; any other module
    // by its dynamic type name and, for an alias, the id it points to.
    const FileBasedTransliteratorModule* file = dynamic_cast<const FileBasedTransliteratorModule*>(&module);
    if (file != nullptr) {
        const TransliteratorRulesFile& rules = file->getRulesFile();
        appendField(fp, "rules file");
        for (size_t i = 0; i < rules.getSectionNames().size(); ++i) {
            appendField(fp, rules.getSectionNames()[i]);
            appendField(fp, lowerCase(rules.getSectionTypes()[i]));
            appendField(fp, rules.getSectionTexts()[i]);
        }
    } else {
        appendField(fp, typeid(module).name());
        if (module.isAlias()) appendField(fp, module.getLongID());
    }
    appendField(fp, module.getName());
    appendField(fp, module.getCharactersHandled());
    appendField(fp, module.getCharactersTolerated());
    appendField(fp, module.allowsAutoDetect() ? "auto" : "manual");
    return fp;
}

[[noreturn]] void throwIdTaken(const std::string& id) { throw Exception(2, 'T', 46, id); }

}  // namespace

// ---------------------------------------------------------------------------
// NameTransliterator

void NameTransliterator::startUp() {
    // installModule and autoDetectOf call this while already holding installMutex.
    MutexGuard guard(installMutex());
    if (autoDetect != nullptr) return;
    // ICU classes allocate through ICU's own operator new, which returns null
    // instead of throwing when memory runs out; hence the checks after new.
    AutoDetectTransliterator* prototype = new AutoDetectTransliterator();
    if (prototype == nullptr) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    // autoDetect is set before the Latin module is installed, so the startUp call nested in
    // installModule returns at once instead of recursing.
    autoDetect = prototype;
    registeringId(prototype->getID());
    // ICU adopts the prototype here; shutDown's u_cleanup is what frees it.
    icu::Transliterator::registerInstance(prototype);
    LatinTransliteratorModule latin;
    installModule(latin);
}

// After this, startUp can run again from scratch; the compiled auto-detect entries are the only
// objects freed here by hand.
void NameTransliterator::shutDown() {
    MutexGuard guard(installMutex());
    for (auto& entry : autoDetectEntries()) delete entry.second;
    autoDetectEntries().clear();
    dropRebuilds();
    u_cleanup();
    autoDetect = nullptr;
    installedModules().clear();
    moduleSections().clear();
}

std::string NameTransliterator::fingerprint(const TransliteratorModule& module) { return moduleFingerprint(module); }

// The module's name is its id, which is why it is what gets returned.
std::string NameTransliterator::installModule(const std::string& path) {
    FileBasedTransliteratorModule module(path);
    installModule(module);
    return module.getName();
}

void NameTransliterator::installModule(const TransliteratorModule& module) {
    MutexGuard guard(installMutex());
    startUp();

    const std::string name = module.getName();
    const std::string fingerprint = moduleFingerprint(module);
    auto known = installedModules().find(name);
    if (known != installedModules().end()) {
        // The same module installed again is a no-op; a different module under a known id throws.
        if (known->second == fingerprint) return;
        throwIdTaken(name);
    }
    // An id that some other transliterator (an ICU one, an alias, a
    // sub-transliterator) already answers to would silently keep the other.
    if (TranslitUtils::isTransliteratorInstalled(name)) throwIdTaken(name);

    // Whatever onIcu gathers while installation runs is read back through collected() below.
    IcuRuleSets onIcu;
    // The sections and the main rules of a file name the same ICU ids.
    ReusedRebuilds reused;
    // Sub-transliterators are installed before the main transliterator is built or registered.
    module.installSubTransliterators();

    if (module.allowsAutoDetect()) {
        std::unique_ptr<icu::Transliterator> compiled(
            module.isAlias() ? TranslitUtils::createTransliteratorFromID(module.getLongID())
                             : module.createMainTransliterator(name));
        if (!compiled) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
        // Only the copy that lockFree returns is kept; compiled is freed when this block ends.
        std::unique_ptr<icu::Transliterator> main(lockFree(*compiled));
        icu::UnicodeSet tolerated = TranslitUtils::makeUnicodeSet(module.getCharactersTolerated());
        icu::UnicodeSet handled = TranslitUtils::makeUnicodeSet(module.getCharactersHandled());
        std::unique_ptr<FilterCheckingTransliterator> wrapper(
            new FilterCheckingTransliterator(name, main.get(), tolerated));
        if (!wrapper) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
        // main is released only after the wrapper exists, so a failed allocation still frees it.
        main.release();
        // The entry is built while wrapper still holds the object, before ICU takes it; it is kept
        // so that autoDetectOf can add this module to new choosers.
        std::unique_ptr<TransliteratorListEntry> entry(new TransliteratorListEntry(*wrapper, handled, tolerated));
        autoDetect->addTransliterator(wrapper.get(), handled, tolerated);
        registeringId(wrapper->getID());
        icu::Transliterator::registerInstance(wrapper.release());
        autoDetectEntries()[name] = entry.release();
    } else if (module.isAlias()) {
        TranslitUtils::registerTransliteratorAlias(name, module.getLongID());
    } else {
        std::unique_ptr<icu::Transliterator> compiled(module.createMainTransliterator(name));
        if (!compiled) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
        std::unique_ptr<icu::Transliterator> made(lockFree(*compiled));
        registeringId(made->getID());
        icu::Transliterator::registerInstance(made.release());
    }
    // Recorded only after registration has succeeded, so a throw above leaves the id free for
    // another attempt.
    installedModules()[name] = fingerprint;
    if (!onIcu.collected().empty()) {
        // Once each rule set and form: a rules file's main section is also
        // compiled cut before its closing step.
        ModuleOnIcu record;
        record.module = name;
        // Example: two collected sets with the same id and form are stored once; the same id in
        // two forms is stored twice.
        for (const IcuRuleSet& r : onIcu.collected()) {
            const bool seen = std::any_of(record.ruleSets.begin(), record.ruleSets.end(),
                                          [&](const IcuRuleSet& o) { return o.id == r.id && o.form == r.form; });
            if (!seen) record.ruleSets.push_back(r);
        }
        modulesOnIcu().push_back(std::move(record));
    }
    if (const FileBasedTransliteratorModule* file = dynamic_cast<const FileBasedTransliteratorModule*>(&module)) {
        const std::vector<std::string>& names = file->getRulesFile().getSectionNames();
        // All section names but the last are kept: {A, B, Main} records {A, B}; a file with no
        // sections records an empty list.
        moduleSections()[name].assign(names.begin(), names.empty() ? names.end() : names.end() - 1);
    }
}

// The swap hands the records over and leaves the table empty, so each one is returned only once.
std::vector<NameTransliterator::ModuleOnIcu> NameTransliterator::takeModulesOnIcu() {
    MutexGuard guard(installMutex());
    std::vector<ModuleOnIcu> taken;
    taken.swap(modulesOnIcu());
    return taken;
}

// Returns a copy; an unknown id gives an empty list.
std::vector<std::string> NameTransliterator::sectionsOf(const std::string& moduleId) {
    MutexGuard guard(installMutex());
    const auto found = moduleSections().find(moduleId);
    return found == moduleSections().end() ? std::vector<std::string>() : found->second;
}

// Latin always comes first, then the requested modules in the given order. Repeats are skipped,
// and so are ids with no auto-detect entry (never installed, or installed as manual-only).
// Example: {X, Latin, X} adds Latin, then X.
std::unique_ptr<NameTransliterator> NameTransliterator::autoDetectOf(const std::vector<std::string>& modules,
                                                                     UnknownCharAction action) {
    MutexGuard guard(installMutex());
    startUp();
    std::unique_ptr<AutoDetectTransliterator> chooser(new AutoDetectTransliterator());
    if (!chooser) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    std::vector<std::string> order;
    order.push_back(LatinTransliteratorModule().getName());
    order.insert(order.end(), modules.begin(), modules.end());
    std::vector<std::string> taken;
    for (const std::string& id : order) {
        if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
        taken.push_back(id);
        const auto entry = autoDetectEntries().find(id);
        if (entry == autoDetectEntries().end()) continue;
        chooser->addTransliterator(entry->second->transliterator, entry->second->handled, entry->second->tolerated);
    }
    chooser->setUnknownCharAction(action);
    std::unique_ptr<NameTransliterator> made(new NameTransliterator());
    made->instance = std::move(chooser);
    return made;
}

std::string NameTransliterator::getVersion() { return versionText(); }

// An id ICU cannot create throws with that id. Only the two chooser classes take the
// unknown-character action; any other transliterator ignores it.
NameTransliterator::NameTransliterator(const std::string& id, UnknownCharAction action) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> created(
        icu::Transliterator::createInstance(TranslitUtils::stdStringToUString(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !created) throw Exception(2, 'T', 47, id);
    // Installed modules are registered without ICU's lock already (a copy of
    // them is cheap); an ICU transliterator asked for by its id is rebuilt.
    instance.reset(lockFree(*created));
    UClassID cls = instance->getDynamicClassID();
    if (cls == FilterCheckingTransliterator::getStaticClassID())
        static_cast<FilterCheckingTransliterator*>(instance.get())->setUnknownCharAction(action);
    else if (cls == AutoDetectTransliterator::getStaticClassID())
        static_cast<AutoDetectTransliterator*>(instance.get())->setUnknownCharAction(action);
}

NameTransliterator::~NameTransliterator() = default;

// Copies share nothing: each holds its own clone of the transliterator.
std::unique_ptr<NameTransliterator> NameTransliterator::copy() const {
    std::unique_ptr<NameTransliterator> other(new NameTransliterator());
    other->instance.reset(instance->clone());
    if (!other->instance) TranslitUtils::checkStatus(U_MEMORY_ALLOCATION_ERROR);
    return other;
}

// Works on a copy so that text is left untouched whenever this throws. A failure left from an
// earlier call is cleared first.
void NameTransliterator::transliterate(std::string& text) {
    TranslitUtils::clearPendingFailure();
    std::string work(text);
    {
        // UTF-8 bytes: at least as many as the text's UTF-16 units.
        TranslitUtils::TextBound bound(static_cast<int32_t>(std::min<size_t>(text.size(), 0x7FFFFFF)));
        // The block must close before work is read: the replaceable's destructor writes any
        // non-ASCII result back into work, and the bound ends with the block.
        StdStringReplaceable replaceable(work);
        instance->transliterate(replaceable);
    }
    try {
        // The two bound failures become messages naming the module that ran and the limit it
        // passed; any other recorded failure propagates unchanged.
        TranslitUtils::rethrowPendingFailure();
    } catch (const TextBoundPassed& passed) {
        // The module's rules, not the name, are at fault: named, with the
        // bound they passed.
        throw Exception(2, 'T', 49,
                        "the rules of module " + lastTransliteratorIDUsed() + " made the name longer than " +
                            std::to_string(passed.limit) + " characters",
                        -1);
    } catch (const WorkBoundPassed& passed) {
        throw Exception(2, 'T', 49,
                        "the rules of module " + lastTransliteratorIDUsed() + " took more than " +
                            std::to_string(passed.steps) + " steps to read the name",
                        -1);
    }
    // A result containing this marker is rejected, and text stays as it was.
    if (work.find("__NOPINYIN__") != std::string::npos) throw Exception(2, 'T', 49, "NOPINYIN");
    text.swap(work);
}

// For an auto-detect chooser this is the module chosen in the last run; otherwise it is the held
// transliterator's own id.
std::string NameTransliterator::lastTransliteratorIDUsed() const {
    if (instance->getDynamicClassID() == AutoDetectTransliterator::getStaticClassID())
        return static_cast<const AutoDetectTransliterator*>(instance.get())->lastTransliteratorIDUsed();
    return getTranslitName();
}

std::string NameTransliterator::moduleFor(const std::string& text) const {
    // Only an auto-detect chooser picks a module; for any other transliterator the result is
    // empty.
    if (instance->getDynamicClassID() != AutoDetectTransliterator::getStaticClassID()) return std::string();
    return moduleForUnicode(
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))));
}

std::string NameTransliterator::moduleForUnicode(const icu::UnicodeString& text) const {
    if (instance->getDynamicClassID() != AutoDetectTransliterator::getStaticClassID()) return std::string();
    return static_cast<const AutoDetectTransliterator*>(instance.get())->moduleFor(text);
}

std::string NameTransliterator::getTranslitName() const {
    std::string id;
    TranslitUtils::uStringToStdString(instance->getID(), id);
    return id;
}

// ---------------------------------------------------------------------------
// Adapters. Positions from ICU are pinned to the text, as UnicodeString does.

namespace {

// Example: start −3, limit 20, length 10 gives 0 and 10; start 7, limit 5 gives 7 and 7.
void pin(int32_t& start, int32_t& limit, int32_t length) {
    start = std::max<int32_t>(0, std::min(start, length));
    limit = std::max(start, std::min(limit, length));
}

bool allAscii(const icu::UnicodeString& text) {
    for (int32_t i = 0; i < text.length(); ++i)
        if (text.charAt(i) >= 0x80) return false;
    return true;
}

[[noreturn]] void throwBadUtf8(const char* text, size_t length, int position) {
    throw Exception(2, 'T', 45, std::string(text, length), position);
}

}  // namespace

// Starts in ASCII mode; the subclass constructors call adopt once their byte storage is reachable
// through bytes().
Utf8Replaceable::Utf8Replaceable() : asciiMode(true) {}

// The bytes themselves belong to the subclass, which copies its own pointer to them.
Utf8Replaceable::Utf8Replaceable(const Utf8Replaceable& other)
    : icu::Replaceable(), asciiMode(other.asciiMode), unicodeText(other.unicodeText), view(other.view),
      viewLength(other.viewLength) {}

Utf8Replaceable::~Utf8Replaceable() {}

// Invalid UTF-8 throws with the text and the position isValidUTF8 reported. Non-ASCII input
// switches to Unicode mode at once, so ASCII mode always means one byte per code unit.
void Utf8Replaceable::adopt(const char* text, size_t n) {
    bool valid;
    bool ascii;
    int position = isValidUTF8(text, n, valid, ascii);
    if (!valid) throwBadUtf8(text, n, position);
    if (!ascii) toUnicodeMode();
    bytesChanged();
}

// From here on every read and write goes to unicodeText, and the bytes are not updated until the
// owner's destructor writes them back.
void Utf8Replaceable::toUnicodeMode() {
    unicodeText = icu::UnicodeString::fromUTF8(icu::StringPiece(bytes(), byteLength()));
    asciiMode = false;
}

int32_t Utf8Replaceable::getLength() const { return asciiMode ? viewLength : unicodeText.length(); }

char16_t Utf8Replaceable::getCharAt(int32_t offset) const {
    if (!asciiMode) return unicodeText.charAt(offset);
    // An out-of-range offset gives 0xFFFF, as UnicodeString::charAt does.
    if (offset < 0 || offset >= viewLength) return 0xFFFF;
    return static_cast<unsigned char>(view[offset]);
}

UChar32 Utf8Replaceable::getChar32At(int32_t offset) const {
    if (!asciiMode) return unicodeText.char32At(offset);
    if (offset < 0 || offset >= viewLength) return 0xFFFF;
    return static_cast<unsigned char>(view[offset]);
}

void Utf8Replaceable::extractBetween(int32_t start, int32_t limit, icu::UnicodeString& out) const {
    if (!asciiMode) {
        unicodeText.extractBetween(start, limit, out);
        return;
    }
    // Bytes are widened one per unit, which is valid only because ASCII mode holds ASCII alone.
    pin(start, limit, byteLength());
    out.remove();
    const char* text = bytes();
    for (int32_t i = start; i < limit; ++i) out.append(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

UBool Utf8Replaceable::hasMetaData() const { return false; }

// target is not owned and must outlive the replaceable, whose destructor writes into it.
StdStringReplaceable::StdStringReplaceable(std::string& target_) : target(&target_) {
    adopt(target_.data(), target_.size());
}

StdStringReplaceable::StdStringReplaceable(const StdStringReplaceable& other)
    : Utf8Replaceable(other), target(other.target) {}

// In ASCII mode every edit has already been made in target, so nothing is written back.
StdStringReplaceable::~StdStringReplaceable() {
    if (asciiMode) return;
    target->clear();
    unicodeText.toUTF8String(*target);
}

const char* StdStringReplaceable::bytes() const { return target->data(); }

int32_t StdStringReplaceable::byteLength() const { return static_cast<int32_t>(target->size()); }

UClassID StdStringReplaceable::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID StdStringReplaceable::getDynamicClassID() const { return getStaticClassID(); }

// A non-ASCII replacement switches to Unicode mode and then applies the edit to unicodeText; the
// offsets still hold because ASCII offsets equal UTF-16 offsets.
void StdStringReplaceable::handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) {
    if (asciiMode) {
        if (!allAscii(text)) {
            toUnicodeMode();
        } else {
            pin(start, limit, static_cast<int32_t>(target->size()));
            // ASCII both ways: one byte a code unit, written in place. A rule
            // that writes as many letters as it read (E > I) moves nothing.
            const int32_t n = text.length();
            // Resizes first by putting n blanks in the span, then overwrites them. Example:
            // replacing "ae" with "x" turns the two bytes into one blank, which is then set to
            // 'x'.
            if (n != limit - start)
                target->replace(static_cast<size_t>(start), static_cast<size_t>(limit - start),
                                static_cast<size_t>(n), ' ');
            char* to = &(*target)[0] + start;
            for (int32_t i = 0; i < n; ++i) to[i] = static_cast<char>(text.charAt(i));
            if (n != limit - start) bytesChanged();
            return;
        }
    }
    unicodeText.handleReplaceBetween(start, limit, text);
}

// Inserts a duplicate of the span at dest and overwrites nothing; dest is clamped to the text.
void StdStringReplaceable::copy(int32_t start, int32_t limit, int32_t dest) {
    if (!asciiMode) {
        unicodeText.copy(start, limit, dest);
        return;
    }
    pin(start, limit, getLength());
    dest = std::max<int32_t>(0, std::min(dest, getLength()));
    std::string piece = target->substr(start, limit - start);
    target->insert(dest, piece);
    bytesChanged();
}

StdStringReplaceable* StdStringReplaceable::clone() const { return new StdStringReplaceable(*this); }

// The buffer is not owned. A null buffer or a negative capacity is treated as capacity 0, and the
// length is clamped into 0..capacity.
CharBufferReplaceable::CharBufferReplaceable(char* buffer_, int length_, int capacity_)
    : buffer(buffer_), bufferLength(length_), capacity(capacity_) {
    if (buffer == nullptr || capacity < 0) capacity = 0;
    bufferLength = std::max(0, std::min(bufferLength, capacity));
    adopt(buffer, static_cast<size_t>(bufferLength));
}

CharBufferReplaceable::CharBufferReplaceable(const CharBufferReplaceable& other)
    : Utf8Replaceable(other), buffer(other.buffer), bufferLength(other.bufferLength), capacity(other.capacity) {}

// Writes back and NUL-terminates the buffer; with capacity 0 nothing is written.
CharBufferReplaceable::~CharBufferReplaceable() {
    if (capacity <= 0) return;
    if (asciiMode) {
        // Cut to capacity − 1 bytes so the terminator lands in the last slot.
        if (!fits(bufferLength)) bufferLength = capacity - 1;
        buffer[bufferLength] = '\0';
        return;
    }
    std::string utf8;
    unicodeText.toUTF8String(utf8);
    size_t n = utf8.size();
    if (!fits(static_cast<long>(n))) {
        // Cut before the character that would straddle the end.
        n = static_cast<size_t>(capacity - 1);
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(buffer, utf8.data(), n);
    bufferLength = static_cast<int>(n);
    buffer[bufferLength] = '\0';
}

const char* CharBufferReplaceable::bytes() const { return buffer; }

int32_t CharBufferReplaceable::byteLength() const { return bufferLength; }

UClassID CharBufferReplaceable::getStaticClassID() {
    static char classId = 0;
    return &classId;
}

UClassID CharBufferReplaceable::getDynamicClassID() const { return getStaticClassID(); }

void CharBufferReplaceable::handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) {
    if (asciiMode) {
        pin(start, limit, bufferLength);
        long newLength = static_cast<long>(bufferLength) - (limit - start) + text.length();
        // Done in place only if the replacement is ASCII and fits() accepts the new length;
        // otherwise the text switches to Unicode mode.
        if (allAscii(text) && fits(newLength)) {
            int32_t n = text.length();
            // Example: in "abcd", replacing [1,3) with "xyz" moves "d" from 3 to 4, writes x y z
            // at 1 and gives length 5.
            std::memmove(buffer + start + n, buffer + limit, static_cast<size_t>(bufferLength - limit));
            for (int32_t i = 0; i < n; ++i) buffer[start + i] = static_cast<char>(text.charAt(i));
            bufferLength = static_cast<int>(newLength);
            bytesChanged();
            return;
        }
        toUnicodeMode();
    }
    unicodeText.handleReplaceBetween(start, limit, text);
}

void CharBufferReplaceable::copy(int32_t start, int32_t limit, int32_t dest) {
    if (asciiMode) {
        pin(start, limit, bufferLength);
        dest = std::max(0, std::min(dest, bufferLength));
        int32_t n = limit - start;
        // The piece is copied out before the tail moves, because the source span may lie at or
        // after dest.
        if (fits(static_cast<long>(bufferLength) + n)) {
            std::string piece(buffer + start, static_cast<size_t>(n));
            std::memmove(buffer + dest + n, buffer + dest, static_cast<size_t>(bufferLength - dest));
            std::memcpy(buffer + dest, piece.data(), static_cast<size_t>(n));
            bufferLength += n;
            bytesChanged();
            return;
        }
        // A copy that fits() rejects moves the text to Unicode mode, where no capacity check
        // applies until the destructor cuts the result.
        toUnicodeMode();
    }
    unicodeText.copy(start, limit, dest);
}

CharBufferReplaceable* CharBufferReplaceable::clone() const { return new CharBufferReplaceable(*this); }

}  // namespace xlit
}  // namespace onomix
