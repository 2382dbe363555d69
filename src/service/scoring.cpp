/*
 * Implements the public name values and the Scoring front end, which hands every operation to the
 * IScoring object it owns. Name::set validates all three culture codes, copies its arguments,
 * builds a missing full name from the parts, and only then stores. Constructors and set() never
 * call the service. Scoring's constructors and destructor share one process-wide mutex, so
 * services are built and torn down one at a time. The destructor frees the implementation on a
 * separate thread and then trims the heap.
 */
#include "service/scoring.h"

#include <malloc.h>

#include <cstdio>

#include "engine/PreprocessedName.h"
#include "runtime/Thread.h"
#include "runtime/pxexcept.h"
#include "service/iscoring.h"

namespace onomix {

namespace {

// Accepts a code that info::Culture::isValid accepts, or -1 for "not given". Anything else throws
// PX_INVALID_PARAMETER with a message naming the field: field "surname" with code 21 gives
// "invalid surname culture code: 21". The longest possible message, with "given name" and the most
// negative int, is well under the 64-byte buffer.
void checkCulture(Culture culture, const char* field) {
    if (info::Culture::isValid(culture) || culture == -1) return;
    char text[64];
    std::snprintf(text, sizeof text, "invalid %s culture code: %d", field, culture);
    throw PxException(PX_INVALID_PARAMETER, std::string(text));
}

// Skips empty parts and puts a blank only after existing text, so there are never leading,
// trailing or doubled blanks. For example, givenNameTaq "", givenName "John", surname "Smith",
// surnameTaq "" gives "John Smith".
void appendPart(std::wstring& out, const std::wstring& part) {
    if (part.empty()) return;
    if (!out.empty()) out += L' ';
    out += part;
}

}  // namespace

// A culture of -1 means "not given", so a default name passes checkCulture if it is later handed
// back to set().
Name::Name() : category(UNKNOWNSET), scriptType(NOSCRIPT), surnameCulture(-1), givenNameCulture(-1), nameCulture(-1) {}

// Delegates to Name() so every field has a value before set() runs. If set() throws, construction
// fails and no half-filled name is left behind.
Name::Name(NameCategorySet category, const std::wstring& fullName, const std::wstring& surname,
           const std::wstring& givenName, const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
           const std::wstring& originalSurname, const std::wstring& originalGivenName, ScriptType scriptType,
           Culture nameCulture, Culture surnameCulture, Culture givenNameCulture, CultureSet nameCultureSet,
           CultureSet surnameCultureSet, CultureSet givenNameCultureSet)
    : Name() {
    set(category, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName,
        scriptType, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
        givenNameCultureSet);
}

// Passes an empty full name so set() builds it from givenName and surname. The whole-name culture
// is -1 and there are no title or qualifier parts.
Name::Name(const std::wstring& surname, const std::wstring& givenName, const std::wstring& originalSurname,
           const std::wstring& originalGivenName, ScriptType scriptType, Culture surnameCulture,
           Culture givenNameCulture, CultureSet surnameCultureSet, CultureSet givenNameCultureSet)
    : Name() {
    set(PERSONALSET, std::wstring(), surname, givenName, std::wstring(), std::wstring(), originalSurname,
        originalGivenName, scriptType, -1, surnameCulture, givenNameCulture, NOTSPECIFIEDSET, surnameCultureSet,
        givenNameCultureSet);
}

Name::~Name() = default;

void Name::set(NameCategorySet category_, const std::wstring& fullName_, const std::wstring& surname_,
               const std::wstring& givenName_, const std::wstring& givenNameTaq_, const std::wstring& surnameTaq_,
               const std::wstring& originalSurname_, const std::wstring& originalGivenName_, ScriptType scriptType_,
               Culture nameCulture_, Culture surnameCulture_, Culture givenNameCulture_, CultureSet nameCultureSet_,
               CultureSet surnameCultureSet_, CultureSet givenNameCultureSet_) {
    // Everything is checked before anything is stored: a caller that catches
    // the refusal still holds the name it had.
    checkCulture(nameCulture_, "name");
    // The checks run in a fixed order, so when several codes are bad the error names the whole
    // name first, then the surname, then the given name.
    checkCulture(surnameCulture_, "surname");
    checkCulture(givenNameCulture_, "given name");

    // Copied before any field changes, since the arguments may be this
    // name's own fields (a caller swapping given name and surname).
    std::wstring full = fullName_, sn = surname_, gn = givenName_, gnTaq = givenNameTaq_, snTaq = surnameTaq_,
                 origSn = originalSurname_, origGn = originalGivenName_;
    // The full name is built from the local copies, not from the arguments. This stays correct
    // even when the arguments are this name's own fields.
    if (full.empty()) {
        full = gnTaq;
        appendPart(full, gn);
        appendPart(full, sn);
        appendPart(full, snTaq);
    }

    // Every step that can fail, the culture checks and the string copies that may throw
    // std::bad_alloc, has already run. From here on there are only scalar assignments and swaps,
    // which cannot throw, so set() either changes everything or nothing.
    category = category_;
    fullName.swap(full);
    surname.swap(sn);
    givenName.swap(gn);
    givenNameTaq.swap(gnTaq);
    surnameTaq.swap(snTaq);
    nameCulture = nameCulture_;
    surnameCulture = surnameCulture_;
    givenNameCulture = givenNameCulture_;
    nameCultureSet = nameCultureSet_;
    surnameCultureSet = surnameCultureSet_;
    givenNameCultureSet = givenNameCultureSet_;
    originalSurname.swap(origSn);
    originalGivenName.swap(origGn);
    scriptType = scriptType_;
}

// The Name part comes from Name(): unknown category, cultures -1.
QueryName::QueryName() : parseScore(0), altParse(false) {}

// This takes the given-name culture and set before the surname ones, but passes them to set() in
// set's own order, surname first.
QueryName::QueryName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                     const std::wstring& surnameTaq, const std::wstring& originalSurname,
                     const std::wstring& originalGivenName, ScriptType scriptType, Culture nameCulture,
                     Culture givenNameCulture, Culture surnameCulture, CultureSet nameCultureSet,
                     CultureSet givenNameCultureSet, CultureSet surnameCultureSet, int parseScore, bool altParse)
    : parseScore(parseScore), altParse(altParse) {
    set(PERSONALSET, std::wstring(), surname, givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName,
        scriptType, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
        givenNameCultureSet);
}

QueryName::~QueryName() = default;

// Lets callers compare the engine's format version with the one their stored PreprocessedName
// bytes were made under.
int PreprocessedName::version() { return questor::PreprocessedName::version(); }

// ---- Scoring ----

namespace {

// Services are built and destroyed one at a time in a process: start-up
// installs process-wide transliteration modules and regularisation rules.
// Never destroyed, as a service may still be built or destroyed while the
// process exits.
Mutex& constructorLock() {
    // The function-local static is initialised exactly once, even if the first calls come from
    // several threads at the same time.
    static Mutex* lock = new Mutex;
    return *lock;
}

// Created while the library loads, before any caller can build a service.
Mutex& constructorLockAtLoad = constructorLock();

// Entry function of the teardown thread. It casts the untyped pointer given to Thread back to
// IScoring so the right destructor runs.
int deleteService(void* service) {
    delete static_cast<IScoring*>(service);
    return 0;
}

}  // namespace

// The lock is held for the whole IScoring construction. If that construction throws, the guard
// releases the lock and no Scoring exists, so its destructor never runs.
Scoring::Scoring(const Configuration& configuration) : impl_(nullptr) {
    MutexGuard g(constructorLock());
    impl_ = new IScoring(configuration);
}

Scoring::Scoring(const std::wstring& configurationPath) : impl_(nullptr) {
    MutexGuard g(constructorLock());
    impl_ = new IScoring(configurationPath);
}

// The lock is held through teardown and trimming, so building a new service cannot overlap the
// release of the old one's memory.
Scoring::~Scoring() {
    MutexGuard g(constructorLock());
    // The service is freed on a thread of its own, and the free pages then
    // go back to the system. Each thread keeps some of the blocks it frees
    // in a cache for its own next allocations: freed here, blocks of the dead
    // service would wait in the caller's cache, pinning their pages, and the
    // next service would be laid out around them. A thread that ends hands
    // its cache back, so nothing of the service stays. Should no thread
    // start, the caller frees it.
    bool freed = false;
    try {
        // If creating or joining the thread throws, freed stays false, and the calling thread
        // deletes the implementation itself.
        Thread teardown(deleteService, impl_);
        freed = teardown.join();
    } catch (...) {
    }
    if (!freed) delete impl_;
    // A pad of 0 asks glibc to hand back all free heap memory it can, including the pages the
    // teardown thread just released.
    malloc_trim(0);
}

// Each call in this block goes straight to impl_, so any error comes from the implementation.
Name Scoring::createName(const std::wstring& fullName) { return impl_->createName(fullName); }

Name Scoring::createName(NameCategorySet category, const std::wstring& fullName) {
    return impl_->createName(category, fullName);
}

Name Scoring::createName(const std::wstring& surname, const std::wstring& givenName, Culture surnameCulture,
                         Culture givenNameCulture) {
    return impl_->createName(surname, givenName, surnameCulture, givenNameCulture);
}

Name Scoring::createName(const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                         const std::wstring& surnameTaq, Culture surnameCulture, Culture givenNameCulture) {
    return impl_->createName(surname, givenName, givenNameTaq, surnameTaq, surnameCulture, givenNameCulture);
}

// Built here without the implementation, so the only check applied is set()'s culture validation.
Name Scoring::copyName(NameCategorySet category, const std::wstring& fullName, const std::wstring& surname,
                       const std::wstring& givenName, const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                       const std::wstring& originalSurname, const std::wstring& originalGivenName,
                       ScriptType scriptType, Culture nameCulture, Culture surnameCulture, Culture givenNameCulture,
                       CultureSet nameCultureSet, CultureSet surnameCultureSet, CultureSet givenNameCultureSet) {
    return Name(category, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName,
                scriptType, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
                givenNameCultureSet);
}

// The returned bytes are only meaningful to the engine; callers hand them back unchanged to the
// preprocessed compare overloads.
PreprocessedName Scoring::createPreprocessedName(const Name& name) { return impl_->createPreprocessedName(name); }

void Scoring::analyzeForSearch(const std::wstring& fullName, int threshold, std::vector<QueryName>& result) {
    // Emptied first, so the caller gets only this text's readings, not readings left over from an
    // earlier call.
    result.clear();
    impl_->analyzeForSearch(fullName, threshold, true, result);
}

void Scoring::analyzeForSearch(const std::wstring& surname, const std::wstring& givenName, int threshold,
                               std::vector<QueryName>& result) {
    // Cleared for the same reason: the result replaces, rather than extends, what the vector held.
    result.clear();
    impl_->analyzeForSearch(surname, givenName, threshold, result);
}

void Scoring::analyzeForSearch(NameCategorySet category, const std::wstring& fullName, int threshold,
                               std::vector<QueryName>& result) {
    // Cleared before forwarding, as in the other analyzeForSearch overloads.
    result.clear();
    impl_->analyzeForSearch(category, fullName, threshold, result);
}

// Unlike analyzeForSearch, the result is passed on as it is, without being reset here.
void Scoring::categorize(const std::wstring& text, CategorizeData& result) { impl_->categorize(text, result); }

void Scoring::compare(const Name& name1, const Name& name2, const CompParmsOverrides& overrides, bool explain,
                      CompareData& result) {
    impl_->compare(name1, name2, overrides, explain, result);
}

void Scoring::compare(const Name& name1, const Name& name2, const std::wstring& strategy, bool explain,
                      CompareData& result) {
    impl_->compare(name1, name2, strategy, explain, result);
}

void Scoring::compare(const PreprocessedName& name1, const PreprocessedName& name2, const CompParmsOverrides& overrides,
                      PreprocessedNameCompareData& result) {
    // The overrides go straight to compareCore, the same path the strategy overload ends on.
    impl_->compareCore(name1, name2, overrides, result);
}

void Scoring::compare(const PreprocessedName& name1, const PreprocessedName& name2, const std::wstring& strategy,
                      PreprocessedNameCompareData& result) {
    // Looks up the named strategy and compares with that strategy's overrides. An unknown name
    // fails in findStrategy before any comparison runs.
    impl_->compareCore(name1, name2, impl_->findStrategy(strategy).overrides, result);
}

// The query id, limits and threshold are passed through unchecked; the implementation validates
// them.
void Scoring::search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                     const CompParmsOverrides& overrides, NameCategorySet categories, int maxResults, int threshold,
                     SearchResults& results) {
    impl_->search(queryId, query, datalists, overrides, categories, maxResults, threshold, results);
}

void Scoring::search(int queryId, const Name& query, const std::vector<std::wstring>& datalists,
                     const std::wstring& strategy, NameCategorySet categories, int maxResults, int threshold,
                     SearchResults& results) {
    impl_->search(queryId, query, datalists, strategy, categories, maxResults, threshold, results);
}

// Each datalist maintenance call passes its datalist name and ids on unchanged; which datalist
// kinds accept the call is decided by the implementation.
void Scoring::addName(const std::wstring& datalist, const Name& name, const std::wstring& nameId, bool altParse) {
    impl_->addName(datalist, name, nameId, altParse);
}

void Scoring::updateName(const std::wstring& datalist, const std::wstring& recordId, const Name& name,
                         const std::wstring& nameId, bool altParse) {
    impl_->updateName(datalist, recordId, name, nameId, altParse);
}

void Scoring::deleteName(const std::wstring& datalist, const std::wstring& recordId) {
    impl_->deleteName(datalist, recordId);
}

void Scoring::dataFetch(const std::wstring& datalist, const std::wstring& recordId, std::vector<OriginalName>& result) {
    impl_->dataFetch(datalist, recordId, result);
}

// The score is returned through the reference argument.
void Scoring::dateCompare(const std::wstring& date1, const std::wstring& date2, int& score) {
    impl_->dateCompare(date1, date2, score);
}

// The day count is returned through the reference argument.
void Scoring::dateDifference(const std::wstring& date1, const std::wstring& date2, int& days) {
    impl_->dateDifference(date1, date2, days);
}

void Scoring::datalistNames(std::vector<std::wstring>& names) { impl_->datalistNames(names); }

void Scoring::strategyNames(std::vector<std::wstring>& names) { impl_->strategyNames(names); }

std::wstring Scoring::getVersion() { return impl_->getVersion(); }

// A const method, yet it reaches the implementation through the stored pointer, so constness does
// not extend to the implementation.
std::wstring Scoring::getCultureNameText(Culture culture) const { return impl_->getCultureNameText(culture); }

CultureSet Scoring::getDefinedCultureSet() const { return impl_->getDefinedCultureSet(); }

}  // namespace onomix
