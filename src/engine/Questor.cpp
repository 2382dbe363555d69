/*
 * Forwards loading, single-entry adds, flags and the stored explanation to the engine context, and
 * runs every comparison through a Comparer. Unlogged comparisons borrow a comparer from the pool,
 * set the per-call parameter records from the query's cultures, score, and hand it back. A
 * comparer whose scoring throws is never handed back: its owning pointer deletes it during
 * unwinding. Logged and explained comparisons build a comparer of their own instead, so pooled
 * comparers never have logging on. The pool holds a reference to the context, so the context must
 * outlive it.
 */
#include "engine/Questor.h"

#include <atomic>
#include <cstddef>
#include <memory>

#include "engine/Comparer.h"
#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/QuestorImpl.h"
#include "runtime/Thread.h"
#include "runtime/version.h"

namespace onomix {
namespace questor {

// Comparers of one engine kept from call to call: building one (the working
// storage of its scorers, some 50 KB) costs more than most comparisons. A
// call takes a kept one or builds one, and hands it back when it ends
// normally; one that saw an exception is dropped, as is one that finds every
// place taken. Places are claimed by atomic exchange, each thread starting at
// a place of its own, so that threads seldom meet on one.
class ComparerPool {
public:
    // Holds the context by reference, so every comparer the pool builds is bound to the same
    // context and kept comparers are interchangeable between calls.
    explicit ComparerPool(QuestorImpl& engine) : engine_(engine) {}
    // Runs when the engine is destroyed; it empties the places one by one, deleting each kept
    // comparer, until take finds none left.
    ~ComparerPool() {
        while (Comparer* kept = places_.take()) delete kept;
    }
    ComparerPool(const ComparerPool&) = delete;
    ComparerPool& operator=(const ComparerPool&) = delete;

    // A kept comparer is reused as it stands. Only when no place holds one is a new one built, at
    // the full construction cost.
    std::unique_ptr<Comparer> take() {
        if (Comparer* kept = places_.take()) return std::unique_ptr<Comparer>(kept);
        return std::unique_ptr<Comparer>(new Comparer(engine_));
    }

    // A comparer finding every place full goes.
    void giveBack(std::unique_ptr<Comparer> comparer) {
        // put stores the raw pointer only when a place is free, and only then is ownership
        // released to the pool. When put fails, the unique_ptr still owns the comparer and deletes
        // it as this call returns.
        if (places_.put(comparer.get())) comparer.release();
    }

private:
    QuestorImpl& engine_;
    // At most 16 comparers are kept at once. A 17th handed back while all 16 places are filled is
    // deleted.
    AtomicPlaces<Comparer, 16> places_;
};

// impl_ is built first because the pool takes a reference to *impl_. Members are destroyed in
// reverse order of declaration, so the pool and its kept comparers go before the context they
// refer to.
Questor::Questor() : impl_(new QuestorImpl()), comparers_(new ComparerPool(*impl_)) {}

// Defined here, where QuestorImpl and ComparerPool are complete types, because the unique_ptr
// members must be able to delete them.
Questor::~Questor() = default;

std::string Questor::version() const { return versionText(); }

void Questor::loadTaqs(const std::string& path) { impl_->loadTaqs(path); }

void Questor::loadVariants(const std::string& path, NameFieldType fieldType) { impl_->loadVariants(path, fieldType); }

void Questor::loadTerms(const std::string& path, NameFieldType fieldType) { impl_->loadTerms(path, fieldType); }

int Questor::loadRegRules(const std::string& path, Culture culture, NameCategory category) {
    return impl_->loadRegRules(path, culture, category);
}

void Questor::loadNativeVariants(const std::string& path, Name::ScriptType scriptType) {
    impl_->loadNativeVariants(path, scriptType);
}

bool Questor::addTaq(const std::string& text, Culture culture, TokenType type, TokenPosition position) {
    return impl_->addTaq(text, culture, type, position);
}

bool Questor::addTaqFactor(TokenType type, TaqFactorType kind, double factor, Culture culture) {
    return impl_->addTaqFactor(type, kind, factor, culture);
}

bool Questor::addTaqVariant(const std::string& text, const std::string& variant, double score, Culture culture) {
    return impl_->addTaqVariant(text, variant, score, culture);
}

bool Questor::addVariant(const std::string& text, const std::string& variant, NameFieldType fieldType, Culture culture,
                         double score) {
    return impl_->addVariant(text, variant, fieldType, culture, score);
}

bool Questor::addTerm(const std::string& text, NameFieldType fieldType, Culture culture, double weight) {
    return impl_->addTerm(text, fieldType, culture, weight);
}

std::string Questor::taqError() const { return impl_->taqError(); }
std::string Questor::taqVariantError() const { return impl_->taqVariantError(); }
std::string Questor::variantError() const { return impl_->variantError(); }
std::string Questor::termError() const { return impl_->termError(); }

void Questor::regularize(bool on) { impl_->regularize(on); }
bool Questor::regularize() const { return impl_->regularize(); }
void Questor::compressedBitsig(bool on) { impl_->compressedBitsig(on); }
bool Questor::compressedBitsig() const { return impl_->compressedBitsig(); }
void Questor::onToPNListSearch(bool on) { impl_->onToPNListSearch(on); }
bool Questor::onToPNListSearch() const { return impl_->onToPNListSearch(); }
void Questor::mapBlanksToUnknown(bool on) { impl_->mapBlanksToUnknown(on); }
bool Questor::mapBlanksToUnknown() const { return impl_->mapBlanksToUnknown(); }

void Questor::scoreLoggingOn() { impl_->scoreLoggingOn(); }
void Questor::scoreLoggingOff() { impl_->scoreLoggingOff(); }
void Questor::clearLog() { impl_->clearLog(); }
std::string Questor::logString(LogFormat format) const { return impl_->logString(format); }

PreprocessedName Questor::createPreprocessedName(const Name& name) const { return impl_->createPreprocessedName(name); }

ScoreInfo Questor::compare(const PreprocessedName& query, const PreprocessedName& data, CompParms* gn, CompParms* sn) {
    // Reads the two blobs where the PreprocessedName objects hold them, through the byte overload
    // below.
    return compare(query.data(), query.size(), data.data(), data.size(), gn, sn);
}

ScoreInfo Questor::compare(const unsigned char* query, size_t queryLength, const unsigned char* data, size_t dataLength,
                           CompParms* gn, CompParms* sn) {
    // Borrowed before the try so that the catch block can still hand it back.
    std::unique_ptr<Comparer> comparer = comparers_->take();
    try {
        // Both blobs are checked in full before any byte of them is scored.
        comparer->attachBlobs(query, queryLength, data, dataLength);
        const PackedName& q = comparer->attachedQuery();
        // The blob path has no Name to read cultures from, so they come from the attached query's
        // packed form. Index 1 takes the place the name calls give to gnCulture, and index 2 the
        // place of snCulture.
        setParms(gn, sn, packedCulture(q, 1), packedCulture(q, 2), *comparer);
    } catch (...) {
        // A refusal changes nothing the comparer's next call reads.
        comparers_->giveBack(std::move(comparer));
        throw;
    }
    // This call is outside the try, so if scoring throws, the comparer is not handed back but
    // deleted by its unique_ptr during unwinding.
    const ScoreInfo result = comparer->scoreAttached();
    comparers_->giveBack(std::move(comparer));
    return result;
}

// A logged call (the explanation) takes a comparer of its own, with a fresh
// log, and drops it after; an unlogged one takes a kept comparer, whose log
// stays off and empty.
template <class N>
ScoreInfo Questor::scoreOf(const N& query, const N& data, CompParms* gn, CompParms* sn) {
    // The switch decides where the comparer comes from and what becomes of it. A logged call
    // builds a new comparer and deletes it at return, so no pooled comparer ever has logging on.
    const bool logging = impl_->scoreLogging();
    std::unique_ptr<Comparer> comparer = logging ? std::unique_ptr<Comparer>(new Comparer(*impl_)) : comparers_->take();
    if (logging) comparer->loggingOn();
    setParms(gn, sn, query.gnCulture, query.snCulture, *comparer);
    const ScoreInfo result = comparer->score(query, data);
    // The logged branch overwrites the engine's stored explanation, which is why the caller must
    // serialize logged calls.
    if (logging)
        impl_->storeLog(comparer->json(), comparer->logString());
    else
        comparers_->giveBack(std::move(comparer));
    return result;
}

// The comparer lives on the stack for this call alone and never enters the pool. Only json is
// written; the engine's log and its switch are untouched.
template <class N>
ScoreInfo Questor::scoreOf(const N& query, const N& data, CompParms* gn, CompParms* sn, std::string& json) {
    Comparer comparer(*impl_);
    comparer.loggingOn();
    setParms(gn, sn, query.gnCulture, query.snCulture, comparer);
    const ScoreInfo result = comparer.score(query, data);
    // json is assigned only after score returns, so if scoring throws it keeps its earlier
    // contents.
    json = comparer.json();
    return result;
}

template <class N>
bool Questor::namesakesOf(const N& query, const N& data, CompParms* gn, CompParms* sn) {
    // Namesakes checks never log, so this path always borrows from the pool.
    std::unique_ptr<Comparer> comparer = comparers_->take();
    setParms(gn, sn, query.gnCulture, query.snCulture, *comparer);
    const bool result = comparer->namesakes(query, data);
    comparers_->giveBack(std::move(comparer));
    return result;
}

ScoreInfo Questor::nameScore(const Name& query, const Name& data, CompParms* gn, CompParms* sn) {
    return scoreOf(query, data, gn, sn);
}

ScoreInfo Questor::nameScore(const Name& query, const Name& data, CompParms* gn, CompParms* sn, std::string& json) {
    return scoreOf(query, data, gn, sn, json);
}

bool Questor::namesakes(const Name& query, const Name& data, CompParms* gn, CompParms* sn) {
    return namesakesOf(query, data, gn, sn);
}

bool Questor::namesakes(const NameForms& query, const NameForms& data, CompParms* gn, CompParms* sn) {
    return namesakesOf(query, data, gn, sn);
}

NameForms Questor::nameForms(const Name& name) const {
    NameForms forms;
    // The forms are parsed with the engine's parser, so they reflect the tables and flags in force
    // at this moment.
    makeNameForms(impl_->parser(), name, forms);
    return forms;
}

bool Questor::packsAlike(NameFieldType fieldType, Culture a, Culture b) const {
    return impl_->parser().packsAlike(fieldType, a, b);
}

ScoreInfo Questor::nameScore(const NameForms& query, const NameForms& data, CompParms* gn, CompParms* sn) {
    return scoreOf(query, data, gn, sn);
}

ScoreInfo Questor::nameScore(const NameForms& query, const NameForms& data, CompParms* gn, CompParms* sn,
                             std::string& json) {
    return scoreOf(query, data, gn, sn, json);
}

bool Questor::nameMatch(const Name& query, const Name& data, CompParms* gn, CompParms* sn, ScoreInfo* info) {
    const bool logging = impl_->scoreLogging();
    // The comparer is obtained and disposed of as in scoreOf. match fills info itself, so a
    // comparer that throws here is deleted rather than handed back.
    std::unique_ptr<Comparer> comparer = logging ? std::unique_ptr<Comparer>(new Comparer(*impl_)) : comparers_->take();
    if (logging) comparer->loggingOn();
    setParms(gn, sn, query.gnCulture, query.snCulture, *comparer);
    const bool result = comparer->match(query, data, info);
    if (logging)
        impl_->storeLog(comparer->json(), comparer->logString());
    else
        comparers_->giveBack(std::move(comparer));
    return result;
}

}  // namespace questor
}  // namespace onomix
