#ifndef ONOMIX_ENGINE_COMPARER_H
#define ONOMIX_ENGINE_COMPARER_H

#include <string>

#include "engine/CompParms.h"
#include "engine/NameForms.h"
#include "engine/NameInfo.h"
#include "engine/NameScorer.h"
#include "engine/OnScorer.h"
#include "engine/PackedName.h"
#include "engine/PackedOrigName.h"
#include "engine/Parser.h"
#include "engine/PnScorer.h"
#include "engine/ScoreLog.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;

// One comparison over an engine context: the three parameter records of the
// call, a score log, the person and organisation scorers and a parser. It
// decides which scorer applies, adds the original-script check for two
// Chinese-script names and turns scores into a match decision. A comparer
// lives for one call on one thread; the context must outlive it.
class ONOMIX_API Comparer {
public:
    explicit Comparer(QuestorImpl& engine);
    Comparer(const Comparer&) = delete;
    Comparer& operator=(const Comparer&) = delete;

    void loggingOn() { log_.enable(); }
    void loggingOff() { log_.disable(); }
    void clearLog() { log_.clear(); }

    // Scores of two names; organisation scoring when either is one. Two
    // Chinese-script names have their original texts compared as their
    // preprocessed-name blobs would hold them (PackedOrigName::cutToRecord).
    ScoreInfo score(const Name& query, const Name& data);
    // The same on forms made before (makeForms): the scores are those of
    // the names the forms were made from.
    ScoreInfo score(const NameForms& query, const NameForms& data);
    // The forms of a name as score(Name, Name) makes them.
    void makeForms(const Name& name, NameForms& forms);
    // The same on packed forms, as a preprocessed-name blob carries them.
    ScoreInfo score(const PackedName& q, const PackedName& qReg, const PackedOrigName& qOrig, const PackedName& d,
                    const PackedName& dReg, const PackedOrigName& dOrig, bool qHasReg, bool qHasOrig, bool dHasReg,
                    bool dHasOrig);
    // The records of two preprocessed-name blobs attached to records this
    // comparer keeps from call to call (PreprocessedName::attach: a blob is
    // checked in full before it is attached, and a refused one is never
    // scored); a form a blob does not hold is left empty. scoreAttached
    // scores them as score does the packed forms.
    void attachBlobs(const unsigned char* query, size_t queryLength, const unsigned char* data, size_t dataLength);
    const PackedName& attachedQuery() const { return blobQ_; }
    ScoreInfo scoreAttached() {
        return score(blobQ_, blobQReg_, blobQOrig_, blobD_, blobDReg_, blobDOrig_, blobQHasReg_, blobQHasOrig_,
                     blobDHasReg_, blobDHasOrig_);
    }
    // Whether the names match under the thresholds of the records; the scores
    // go to *info when info is not null.
    bool match(const Name& query, const Name& data, ScoreInfo* info);
    // Whether two personal names share only what namesakes share
    // (PnScorer::namesakesOnly); false for organisations.
    bool namesakes(const Name& query, const Name& data);
    bool namesakes(const NameForms& query, const NameForms& data);

    std::string json() const { return log_.json(); }
    std::string logString() const { return log_.logString(); }

    // The records of the call, as setParms fills them. The person scorer
    // reads the given-name and surname records directly.
    CompParms& gnParms() { return gnParms_; }
    CompParms& snParms() { return snParms_; }
    CompParms& onParms() { return onParms_; }
    const ScoreLog& log() const { return log_; }

private:
    // The original-script check of two personal names whose field scores
    // pass their thresholds.
    void checkOriginal(const std::string& qGn, const std::string& qSn, const std::string& dGn, const std::string& dSn,
                       ScoreInfo& result);
    // Whether both field scores pass their thresholds (as the check asks).
    bool fieldsPass(const ScoreInfo& result) const;

    CompParms gnParms_;
    CompParms snParms_;
    CompParms onParms_;
    ScoreLog log_;
    PnScorer pnScorer_;
    OnScorer onScorer_;
    Parser parser_;
    // The forms of the names of score(Name, Name), kept so that their stores
    // are reused from call to call; noName_ stays empty.
    NameForms q_, d_;
    const PackedName noName_;
    // The records of attachBlobs; they point into the caller's blobs and
    // are read only between attachBlobs and scoreAttached.
    PackedName blobQ_, blobQReg_, blobD_, blobDReg_;
    PackedOrigName blobQOrig_, blobDOrig_;
    bool blobQHasReg_ = false, blobQHasOrig_ = false, blobDHasReg_ = false, blobDHasOrig_ = false;
};

// The forms of a name that a comparison reads (see NameForms), made with the
// parser of an engine context.
ONOMIX_API void makeNameForms(const Parser& parser, const Name& name, NameForms& forms);
// The forms makeNameForms makes of a person's name under other field
// cultures, from its forms under the ones it has, without parsing it again:
// for cultures that the parser packs alike with those, field by field
// (Parser::packsAlike), which the caller sees to.
ONOMIX_API void reculturedForms(const NameForms& forms, Culture gnCulture, Culture snCulture, NameForms& out);

// Fills a comparer's three records: the given-name and organisation records
// from *gn (both from the same record) or else from the defaults of gnCulture
// and of culture 0; the surname record from *sn or else from the defaults of
// snCulture. A culture of -1 (not given) counts as 0; any other culture
// outside 0-60 is refused with QLMH015E (detail: the culture).
ONOMIX_API void setParms(CompParms* gn, CompParms* sn, Culture gnCulture, Culture snCulture, Comparer& comparer);

}  // namespace questor
}  // namespace onomix

#endif
