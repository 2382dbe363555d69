#ifndef ONOMIX_ENGINE_ONSCORER_H
#define ONOMIX_ENGINE_ONSCORER_H

#include <memory>

#include "engine/CompParms.h"
#include "engine/FieldScorer.h"
#include "engine/NameScorer.h"
#include "engine/PackedName.h"
#include "index/OnBitmapList.h"
#include "index/StorageStats.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

class QuestorImpl;
class ScoreLog;
class Terms;
class Variants;

// Scorer of organisation names, on their whole-name fields. A personal name
// compared with an organisation is scored here too. Only nmScore is filled.
//
// The words of the two names are paired one to one, the most alike first,
// and the score is the share of the names' words that found a partner,
// each counted by how much it tells which body is meant: a distinctive word
// fully, a descriptive word (a term of some weight: GROUP, BANK, a country)
// little, a light word (AND, OF, the Arabic article) hardly. So a
// descriptive word added or dropped costs less than a differing distinctive
// one, and names that share only descriptive words stay apart; where each
// name lacks a word of the other, a descriptive word counts its term weight
// (two countries name two bodies). Where the one distinctive word two
// names pair is a personal name the name data counts many people under
// (NGUYEN, GARCIA) and a distinctive word of either name has no partner,
// the word left over costs in full, whichever name is better covered: a
// shared surname is no shared firm. Besides one word for one, a word pairs
// with several the other name writes apart (BLUEHARBOR, BLUE HARBOR), an
// abbreviation with the words it is made of (NRC, NORTH RIVER CARRIERS;
// BRELCO, BRAMOR ELVINA COSTERA), and two words the same but for the
// spellings romanizations give one sound (QARVEN, GHARVEN) pair as such. An
// abbreviation counts only where, with all else the names pair, no
// distinctive word of either name is left without a partner, never for a
// person's given name and surname, and a word the name data knows as a name
// is no abbreviation (letters written apart are), nor, in a text its caller
// wrote in both cases, a word written with small letters (Kvm in "Kvm
// Nordhaven", where KVM in "KVM Nordhaven" is one). Two names of one word each
// pair on the plain similarity of the two words. A place and its adjective
// (FRANCE, FRENCH: the organisation variants) are one place. E, I and YE
// between two words are one link, and EL before a word the article AL
// stands for, only where the culture a name was created under, or the
// comparison's, is Arabic, Persian, Urdu or Pashto. Legal forms are
// compared as the field scorer compares them (their factors, one form in
// another language a variant).
class ONOMIX_API OnScorer : public NameScorer {
public:
    OnScorer(QuestorImpl& engine, CompParms& on, ScoreLog& log);
    ~OnScorer() override;
    OnScorer(const OnScorer&) = delete;
    OnScorer& operator=(const OnScorer&) = delete;

    // Organisations have no regularized form: qReg, dReg, hasReg, useFactor
    // and factor are not read, usedReg is always set, and gnScore and
    // snScore are left as they were.
    bool nameMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                   bool useFactor, double factor, bool hasReg, ScoreInfo& info, bool& usedReg) override;
    // hasReg is passed on as the field scorer's regularized flag.
    ScoreInfo nameScore(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                        bool hasReg) override;

    virtual void parmsGn(CompParms* parms);
    virtual void parmsSn(CompParms* parms);
    // Copies every member of *parms (message included) into the scorer's
    // organisation record; a null pointer changes nothing.
    virtual void parmsOn(CompParms* parms);

    bool bitmapMatch(const PackedName& q, const PackedName& d, const PackedName& qReg, const PackedName& dReg,
                     bool hasReg);

    // The organisation score of the whole-name fields, 0 to 1; `regularized`
    // caps it as the field scorer caps regularized forms.
    double organisationScore(const PackedName& q, const PackedName& d, bool regularized);

private:
    CompParms* onParms_;
    FieldScorer onScorer_;
    ScoreLog* scoreLog_;
    StorageStats storageStats_;
    OnBitmapList bitmapList_;
    const Terms& terms_;
    const Variants& names_;
    // The words of the last query scored, kept while it is scored against
    // candidate after candidate (see organisationScore).
    struct QueryWords;
    std::unique_ptr<QueryWords> queryWords_;
    // Room for the words of the two names of a pair, kept from call to call
    // (see organisationScore).
    struct PairWords;
    std::unique_ptr<PairWords> pairWords_;
};

}  // namespace questor
}  // namespace onomix

#endif
