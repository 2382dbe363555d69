#ifndef ONOMIX_ENGINE_QUESTORIMPL_H
#define ONOMIX_ENGINE_QUESTORIMPL_H

#include <cstdint>
#include <string>

#include "engine/NameInfo.h"
#include "engine/OrigVariants.h"
#include "engine/Parser.h"
#include "engine/PreprocessedName.h"
#include "engine/TaqFactors.h"
#include "engine/Taqs.h"
#include "engine/Terms.h"
#include "engine/TransliteratorIfc.h"
#include "engine/Variants.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// The engine context: the reference tables, the name parser, the
// regularizer, the flags and the stored explanation of the last logged
// comparison of one engine.
//
// Locking contract: nothing here takes a lock of its own (the regularizer's
// pools excepted, see TransliteratorIfc). Everything that parses or scores
// (comparers, searchers, search lists, the parser) is bound to a context and
// reads its tables and flags without locks. So:
// - the loaders (loadTaqs, loadVariants, loadTerms, loadRegRules,
//   loadNativeVariants), the single-entry adds and the flag setters must not
//   overlap each other or any comparison, search or list build over this
//   context: fill the context first, then compare from any number of
//   threads;
// - the stored explanation (clearLog, storeLog, logString) is written by a
//   logged comparison, so logged comparisons are serialized by the caller.
class ONOMIX_API QuestorImpl {
public:
    // Reads ZYL_DISABLE_COMP_SINGLE_TOKEN: set to a non-empty value, compressed
    // keys for one-token fields are off for this context.
    QuestorImpl();
    ~QuestorImpl();
    QuestorImpl(const QuestorImpl&) = delete;
    QuestorImpl& operator=(const QuestorImpl&) = delete;

    // Members.
    Parser& parser() { return parser_; }
    const Parser& parser() const { return parser_; }
    Variants& variants() { return variants_; }  // name variants, field types 1-3
    const Variants& variants() const { return variants_; }
    OrigVariants& origVariants() { return origVariants_; }
    const OrigVariants& origVariants() const { return origVariants_; }
    Taqs& taqs() { return taqs_; }
    const Taqs& taqs() const { return taqs_; }
    Variants& taqVariants() { return taqVariants_; }  // field type 4
    const Variants& taqVariants() const { return taqVariants_; }
    TaqFactors& taqFactors() { return taqFactors_; }
    const TaqFactors& taqFactors() const { return taqFactors_; }
    TransliteratorIfc& regularizer() { return regularizer_; }
    Terms& terms() { return terms_; }
    const Terms& terms() const { return terms_; }

    // Flags.
    void regularize(bool on) { regularize_ = on; }
    bool regularize() const { return regularize_; }
    void compressedBitsig(bool on) { compressedBitsig_ = on; }
    bool compressedBitsig() const { return compressedBitsig_; }
    void compressedSingleToken(bool on) { compressedSingleToken_ = on; }
    bool compressedSingleToken() const { return compressedSingleToken_; }
    void onToPNListSearch(bool on) { onToPNListSearch_ = on; }
    bool onToPNListSearch() const { return onToPNListSearch_; }
    void mapBlanksToUnknown(bool on) { mapBlanksToUnknown_ = on; }
    bool mapBlanksToUnknown() const { return mapBlanksToUnknown_; }
    void scoreLoggingOn() { scoreLogging_ = true; }
    void scoreLoggingOff() { scoreLogging_ = false; }
    bool scoreLogging() const { return scoreLogging_; }

    // Version of the preprocessed-name blob this engine writes.
    static int PreprocessedNameVersion() { return 1; }

    // Loaders. Errors of the tables, the reference-file reader and the
    // regularizer pass through; what earlier lines added stays.
    // One TAQ file: its "[taqs]", "[variants]" (field type 4) and
    // "[taqFactors]" sections.
    void loadTaqs(const std::string& path);
    void loadVariants(const std::string& path, NameFieldType fieldType);
    void loadTerms(const std::string& path, NameFieldType fieldType);
    // Returns 0; failures are raised.
    int loadRegRules(const std::string& path, Culture culture, NameCategory category);
    // Script type 1 (Chinese) only; any other raises QLMH068E with the script
    // type as detail number.
    void loadNativeVariants(const std::string& path, ScriptType scriptType);

    // Single entries: false when the table refuses the entry, whose error
    // text the matching accessor below then gives.
    bool addTaq(const std::string& text, Culture culture, TokenType type, TokenPosition position);
    bool addTaqFactor(TokenType type, TaqFactorType kind, double factor, Culture culture);
    // Both texts as given, field type 4.
    bool addTaqVariant(const std::string& text, const std::string& variant, double score, Culture culture);
    // Both texts cleaned as organisation text.
    bool addVariant(const std::string& text, const std::string& variant, NameFieldType fieldType, Culture culture,
                    double score);
    bool addTerm(const std::string& text, NameFieldType fieldType, Culture culture, double weight);

    // Counts the changes to the tables a parse or a score reads (TAQs, terms,
    // name and TAQ variants, regularization rules): what is kept from call
    // to call for a name holds only while this stays the same.
    std::uint64_t tableChanges() const {
        return taqs_.changes() + terms_.changes() + static_cast<std::uint64_t>(variants_.groupCount()) +
               static_cast<std::uint64_t>(taqVariants_.groupCount()) + regRuleLoads_;
    }

    std::string taqError() const { return taqs_.errorText(); }
    std::string taqVariantError() const { return taqVariants_.errorText(); }
    std::string variantError() const { return variants_.errorText(); }
    std::string termError() const { return terms_.errorText(); }
    std::string taqFactorError() const { return taqFactors_.errorText(); }

    // The stored explanation of the last logged comparison: format 1 the
    // JSON text, any other value the flattened text.
    void clearLog();
    std::string logString(int format) const;
    void storeLog(const std::string& json, const std::string& flattened);

    // The version-1 preprocessed-name blob of a name (QLMH081E when a packed
    // form is too long for its length byte).
    PreprocessedName createPreprocessedName(const Name& name) const;

private:
    Parser parser_;
    Variants variants_;
    OrigVariants origVariants_;
    Taqs taqs_;
    Variants taqVariants_;
    TaqFactors taqFactors_;
    TransliteratorIfc regularizer_;
    Terms terms_;

    bool regularize_;
    bool compressedBitsig_;
    bool compressedSingleToken_;
    bool onToPNListSearch_;
    bool mapBlanksToUnknown_;
    bool scoreLogging_;
    std::uint64_t regRuleLoads_ = 0;

    std::string logJson_;
    std::string logText_;
};

}  // namespace questor
}  // namespace onomix

#endif
