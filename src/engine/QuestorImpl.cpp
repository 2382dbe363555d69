/*
 * Sets up the engine context's flags, one of them read from the environment, and hands each loader
 * and single-entry add to the table it fills. It keeps the explanation of the last logged
 * comparison as two strings. It writes preprocessed-name blobs from the packed forms the parser
 * makes.
 */
#include "engine/QuestorImpl.h"

#include <cstdlib>

#include "engine/EngineErrors.h"
#include "engine/PackedOrigName.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

// Any non-empty value turns the keys off; an unset variable, or one set to an empty value, leaves
// them on.
bool singleTokenKeysDisabled() {
    const char* value = std::getenv("ZYL_DISABLE_COMP_SINGLE_TOKEN");
    return value != nullptr && *value != '\0';
}

}  // namespace

// The environment is read only here, so changing the variable later leaves an existing context as
// it is. compressedBitsig starts on and every other flag starts off.
QuestorImpl::QuestorImpl()
    : parser_(*this), regularize_(false), compressedBitsig_(true), compressedSingleToken_(!singleTokenKeysDisabled()),
      onToPNListSearch_(false), mapBlanksToUnknown_(false), scoreLogging_(false) {}

QuestorImpl::~QuestorImpl() {}

// One file is read by three tables in turn, with TAQ variants under field type 4. If a later load
// throws, what the earlier tables loaded stays.
void QuestorImpl::loadTaqs(const std::string& path) {
    taqs_.load(path);
    taqVariants_.load(path, 4);
    taqFactors_.load(path);
}

void QuestorImpl::loadVariants(const std::string& path, NameFieldType fieldType) { variants_.load(path, fieldType); }

void QuestorImpl::loadTerms(const std::string& path, NameFieldType fieldType) { terms_.load(path, fieldType); }

int QuestorImpl::loadRegRules(const std::string& path, Culture culture, NameCategory category) {
    // Counted before the load: a load that fails part way may have
    // replaced rules already.
    ++regRuleLoads_;
    regularizer_.loadRegRules(path, category, culture);
    return 0;
}

void QuestorImpl::loadNativeVariants(const std::string& path, ScriptType scriptType) {
    // The script type is refused before origVariants_ is touched, so a wrong script type leaves
    // that table as it was.
    if (scriptType != CHINESESCRIPT) throw Exception(UnsupportedNativeScript, "", scriptType);
    origVariants_.load(path);
}

bool QuestorImpl::addTaq(const std::string& text, Culture culture, TokenType type, TokenPosition position) {
    return taqs_.add(text, culture, type, position);
}

bool QuestorImpl::addTaqFactor(TokenType type, TaqFactorType kind, double factor, Culture culture) {
    return taqFactors_.add(type, kind, factor, culture);
}

bool QuestorImpl::addTaqVariant(const std::string& text, const std::string& variant, double score, Culture culture) {
    return taqVariants_.add(text, variant, 4, culture, score);
}

bool QuestorImpl::addVariant(const std::string& text, const std::string& variant, NameFieldType fieldType,
                             Culture culture, double score) {
    // Both texts pass through clean in the same mode before the table sees them, whereas
    // addTaqVariant passes its texts on unchanged.
    return variants_.add(clean(text, 2), clean(variant, 2), fieldType, culture, score);
}

bool QuestorImpl::addTerm(const std::string& text, NameFieldType fieldType, Culture culture, double weight) {
    return terms_.add(text, fieldType, culture, weight);
}

void QuestorImpl::clearLog() {
    logJson_.clear();
    logText_.clear();
}

std::string QuestorImpl::logString(int format) const { return format == 1 ? logJson_ : logText_; }

void QuestorImpl::storeLog(const std::string& json, const std::string& flattened) {
    logJson_ = json;
    logText_ = flattened;
}

PreprocessedName QuestorImpl::createPreprocessedName(const Name& name) const {
    PackedName packed;
    PackedName regularized;
    bool hasReg = false;
    parser_.createPackedName(name, packed, regularized, hasReg);
    // The parser may report a regularized form for any name, but one for an organisation (category
    // 2) is never written to the blob.
    if (name.category == 2) hasReg = false;

    PackedOrigName original;
    // Only names in Chinese script carry the original-script part; for any other name the writer
    // receives null in its place.
    const bool hasOrig = name.scriptType == CHINESESCRIPT;
    if (hasOrig) original.pack(name.origSn, name.origGn, name.category);

    PreprocessedName blob = PreprocessedName::write(name.category, name.snCulture, name.gnCulture, packed,
                                                    hasReg ? &regularized : nullptr, hasOrig ? &original : nullptr);
    blob.reserve(1024);
    return blob;
}

}  // namespace questor
}  // namespace onomix
