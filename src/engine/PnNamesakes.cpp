// Whether what two persons' names share is only what namesakes share: their
// own given names differ and only words after them meet (relatives sharing
// a father's or a family's chain of names), or they meet only in titles and
// particles, or in a single word that stands among others in a field (not
// that field written as one word). The
// person scorer lets its aligned reading count for such a pair no more than
// the spelled readings (straight and crossed), and the service does the same
// with the comparison of sounds: reading words across the fields or by their
// sounds brings spellings of one name together, not namesakes.

#include <string>

#include "engine/PnFields.h"
#include "engine/PnScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"

namespace onomix {
namespace questor {

using namespace pnfields;

bool PnScorer::titleLike(const PackedName& name, NameFieldType field, unsigned token) const {
    // A word that is its field's only word is the name itself, whatever
    // else it may be (DU, a particle, and a surname).
    if (name.fieldByte(field, PackedName::fieldNumStems) < 2) return false;
    const std::string text = name.tokenText(field, token);
    TokenPosition position = 'E';
    TokenType type = 0;
    // A title or particle of any culture: names of another culture keep it
    // as a word of their own.
    for (Culture c = 0; c <= 20; ++c)
        if (engine_->taqs().isTaqAnyPos(text, 1, c, position, type) && (type == 3 || type == 5)) return true;
    return false;
}

bool PnScorer::namesakesOnly(const PackedName& q, const PackedName& d) {
    if (q.empty() || d.empty()) return false;
    // The pairs scored here explain nothing of the score.
    struct Quiet {
        ScoreLog& log;
        bool was;
        explicit Quiet(ScoreLog& l) : log(l), was(l.enabled()) { log.disable(); }
        ~Quiet() {
            if (was) log.enable();
        }
    } quiet(*scoreLog_);
    // The stems of the known fields, given names first.
    const auto collect = [](const PackedName& name, Word* out) {
        unsigned n = 0;
        for (NameFieldType f : {GivenName, Surname}) {
            if (!known(name, f)) continue;
            const unsigned tokens = name.numTokens(f);
            for (unsigned t = 0; t < tokens && n < WordAlignment::MaxWords; ++t)
                if (name.token(f, t)[PackedName::tokenType] == 1) out[n++] = {f, t};
        }
        return n;
    };
    const unsigned nq = collect(q, queryWords_);
    const unsigned nd = collect(d, dataWords_);
    if (nq == 0 || nd == 0) return false;

    // The words paired one to one, each pair scored as the field of the data
    // word scores it and shared only where it reaches that field's
    // threshold.
    namesakeAlignment_.reset(nq, nd);
    double gates[WordAlignment::MaxWords][WordAlignment::MaxWords];
    for (unsigned r = 0; r < nq; ++r)
        for (unsigned c = 0; c < nd; ++c) {
            double weight = 1.0;
            const double s = alignedPair(q, queryWords_[r].field, queryWords_[r].index, d, dataWords_[c].field,
                                         dataWords_[c].index, weight, gates[r][c]);
            // Pairs that do not reach their gate share nothing.
            namesakeAlignment_.set(r, c, s < gates[r][c] ? 0.0 : s, 1.0);
        }
    namesakeAlignment_.align();
    bool rowShared[WordAlignment::MaxWords] = {}, colShared[WordAlignment::MaxWords] = {};
    unsigned shared = 0, titles = 0;
    int sharedRow = -1, sharedCol = -1;
    for (unsigned r = 0; r < nq; ++r) {
        const int c = namesakeAlignment_.partnerOfRow(r);
        if (c < 0 || namesakeAlignment_.score(r, static_cast<unsigned>(c)) <= 0.0) continue;
        rowShared[r] = colShared[c] = true;
        ++shared;
        sharedRow = static_cast<int>(r);
        sharedCol = c;
        if (titleLike(q, queryWords_[r].field, queryWords_[r].index) &&
            titleLike(d, dataWords_[c].field, dataWords_[c].index))
            ++titles;
    }
    // Nothing in common word by word: whatever meets (the fields written
    // together, variants of whole fields) is the field scorer's to tell.
    if (shared == 0) return false;
    if (titles == shared) return true;
    // Each name's own given name (the first word of its given names) meets
    // no word of the other: two persons of one family, or namesakes. One
    // own name left out by the other name (a short form without it) is no
    // contradiction.
    if (queryWords_[0].field == GivenName && dataWords_[0].field == GivenName && !rowShared[0] && !colShared[0])
        return true;
    // One word in common, standing among others in its field on either
    // side: the field scorer counts it almost in full, the rest of the
    // field costing only the missing-stem factor.
    if (shared == 1) {
        const Word& qw = queryWords_[sharedRow];
        const Word& dw = dataWords_[sharedCol];
        // The longer field written as one word is that word, not another
        // name beside it (JUNJIE and JUN JIE).
        const auto together = [](const PackedName& name, NameFieldType field) {
            std::string text;
            const unsigned tokens = name.numTokens(field);
            for (unsigned t = 0; t < tokens; ++t)
                if (name.token(field, t)[PackedName::tokenType] == 1) text += name.tokenText(field, t);
            return text;
        };
        const unsigned qStems = q.fieldByte(qw.field, PackedName::fieldNumStems);
        const unsigned dStems = d.fieldByte(dw.field, PackedName::fieldNumStems);
        if (qStems > 1 && dStems == 1 && together(q, qw.field) == d.tokenText(dw.field, dw.index)) return false;
        if (dStems > 1 && qStems == 1 && together(d, dw.field) == q.tokenText(qw.field, qw.index)) return false;
        if (qStems > 1 || dStems > 1) return true;
    }
    return false;
}

}  // namespace questor
}  // namespace onomix
