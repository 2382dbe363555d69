#ifndef ONOMIX_ENGINE_QUESTOR_H
#define ONOMIX_ENGINE_QUESTOR_H

// The name comparison engine's front door. A caller creates an engine, loads
// its reference data, sets its flags, and then compares names or
// preprocessed-name blobs:
//
//   onomix::questor::Questor engine;
//   engine.loadTaqs("taqs.txt");
//   engine.loadVariants("given_names.txt", 1);
//   Name a, b;  // category 1 (person) or 2 (organisation), texts, cultures
//   ScoreInfo s;
//   bool same = engine.nameMatch(a, b, nullptr, nullptr, &s);
//
// Scores run from 0 to 1. Parameter records may be passed per call; a null
// record takes the defaults of the query's cultures.
//
// Loading and the flag setters must not overlap any other use of the engine.
// Comparisons only read the engine and may run on several threads at once,
// except that a logged comparison stores its explanation in the engine, so
// logged comparisons are serialized by the caller.

#include <memory>
#include <string>

#include "engine/CompParms.h"
#include "engine/NameForms.h"
#include "engine/NameInfo.h"
#include "engine/NameScorer.h"
#include "engine/PreprocessedName.h"
#include "engine/TaqFactors.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;
class ComparerPool;

class ONOMIX_API Questor {
public:
    typedef questor::TaqFactorType TaqFactorType;
    // Format of the stored explanation: 1 JSON, any other value the
    // flattened text.
    typedef int LogFormat;
    static const LogFormat LogJson = 1;
    static const LogFormat LogText = 0;

    Questor();
    virtual ~Questor();
    Questor(const Questor&) = delete;
    Questor& operator=(const Questor&) = delete;

    std::string version() const;

    // Loaders: errors of the files are raised as coded H errors; what earlier
    // lines added stays.
    // One reference file: its titles, affixes and qualifiers, their variants
    // and their factors.
    void loadTaqs(const std::string& path);
    void loadVariants(const std::string& path, NameFieldType fieldType);
    void loadTerms(const std::string& path, NameFieldType fieldType);
    int loadRegRules(const std::string& path, Culture culture, NameCategory category);
    // Script type 1 (Chinese) only; any other raises QLMH068E with the script
    // type as detail number.
    void loadNativeVariants(const std::string& path, Name::ScriptType scriptType);

    // Single entries: false when refused, the reason then from the matching
    // error accessor.
    bool addTaq(const std::string& text, Culture culture, TokenType type, TokenPosition position);
    bool addTaqFactor(TokenType type, TaqFactorType kind, double factor, Culture culture);
    bool addTaqVariant(const std::string& text, const std::string& variant, double score, Culture culture);
    bool addVariant(const std::string& text, const std::string& variant, NameFieldType fieldType, Culture culture,
                    double score);
    bool addTerm(const std::string& text, NameFieldType fieldType, Culture culture, double weight);
    std::string taqError() const;
    std::string taqVariantError() const;
    std::string variantError() const;
    std::string termError() const;

    // Flags.
    void regularize(bool on);
    bool regularize() const;
    void compressedBitsig(bool on);
    bool compressedBitsig() const;
    void onToPNListSearch(bool on);
    bool onToPNListSearch() const;
    void mapBlanksToUnknown(bool on);
    bool mapBlanksToUnknown() const;

    // While logging is on, nameScore and nameMatch store their explanation,
    // readable through logString until the next logged call or clearLog.
    void scoreLoggingOn();
    void scoreLoggingOff();
    void clearLog();
    std::string logString(LogFormat format) const;

    // The version-1 preprocessed-name blob of a name.
    PreprocessedName createPreprocessedName(const Name& name) const;
    // Scores of two blobs written by createPreprocessedName. A blob that is
    // not well formed (other version, cut short, bytes past its end) is
    // refused with QLMH080E before anything is read from it. gn is the
    // given-name record (the organisation record for organisations), sn the
    // surname record; either may be null.
    ScoreInfo compare(const PreprocessedName& query, const PreprocessedName& data, CompParms* gn, CompParms* sn);
    // The same for blobs the caller holds as bytes, read where they lie.
    ScoreInfo compare(const unsigned char* query, size_t queryLength, const unsigned char* data, size_t dataLength,
                      CompParms* gn, CompParms* sn);
    // Scores of two names, query first.
    ScoreInfo nameScore(const Name& query, const Name& data, CompParms* gn, CompParms* sn);
    // The same, with the explanation of this comparison alone written to
    // json (as logString(LogJson) gives it after a logged nameScore). The
    // engine's stored log and its logging switch are left as they are, so
    // explained comparisons may run beside any other comparison.
    ScoreInfo nameScore(const Name& query, const Name& data, CompParms* gn, CompParms* sn, std::string& json);
    // Whether two personal names share only what namesakes share: only
    // titles and particles, neither own given name, or one word that stands
    // among others in its field (see PnScorer::namesakesOnly).
    bool namesakes(const Name& query, const Name& data, CompParms* gn, CompParms* sn);
    // The forms of a name that its comparisons read (packed, regularized,
    // original texts), made once so that the name can be scored against
    // many others without being parsed again. They hold for as long as the
    // engine's tables and flags stay as they were.
    NameForms nameForms(const Name& name) const;
    // Whether the parser packs a person's field of the type alike under the
    // two cultures but for the culture it records (Parser::packsAlike).
    bool packsAlike(NameFieldType fieldType, Culture a, Culture b) const;
    // nameScore of the names the forms were made from, with or without the
    // explanation.
    ScoreInfo nameScore(const NameForms& query, const NameForms& data, CompParms* gn, CompParms* sn);
    ScoreInfo nameScore(const NameForms& query, const NameForms& data, CompParms* gn, CompParms* sn, std::string& json);
    // namesakes of the names the forms were made from.
    bool namesakes(const NameForms& query, const NameForms& data, CompParms* gn, CompParms* sn);
    // Whether the names match; the scores go to *info when it is not null.
    bool nameMatch(const Name& query, const Name& data, CompParms* gn, CompParms* sn, ScoreInfo* info);

    // The engine context, for the list search built over this engine.
    QuestorImpl& engine() { return *impl_; }
    const QuestorImpl& engine() const { return *impl_; }

private:
    // The bodies shared by the calls above on names and on their forms.
    template <class N>
    ScoreInfo scoreOf(const N& query, const N& data, CompParms* gn, CompParms* sn);
    template <class N>
    ScoreInfo scoreOf(const N& query, const N& data, CompParms* gn, CompParms* sn, std::string& json);
    template <class N>
    bool namesakesOf(const N& query, const N& data, CompParms* gn, CompParms* sn);

    std::unique_ptr<QuestorImpl> impl_;
    // Comparers kept for the next calls; released before the engine.
    std::unique_ptr<ComparerPool> comparers_;
};

}  // namespace questor
}  // namespace onomix

#endif
