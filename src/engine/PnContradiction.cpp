// The person scorer's fields of a pair that leaves a word without a partner
// on each side, in different fields: TARIQ / ABDUL SAMADI against
// TARIQ JAMIL / SAMADI. Each field alone sees only a missing word and
// would cost it the missing-stem factor; but the two words contradict each
// other wherever the parse put them, so they are scored as the field scorer
// scores two differing words in one field: one name is read with its word
// moved into the field where the other name's word stands, at that word's
// place, and the fields are scored again.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PnFields.h"
#include "engine/PnScorer.h"
#include "engine/QuestorImpl.h"
#include "engine/ScoreLog.h"

namespace onomix {
namespace questor {

namespace {

using namespace pnfields;

unsigned stemCount(const PackedName& name, NameFieldType type) {
    return name.fieldByte(type, PackedName::fieldNumStems);
}

bool knownWithStems(const PackedName& name, NameFieldType type) {
    return known(name, type) && stemCount(name, type) > 0;
}

NameFieldType otherField(NameFieldType type) { return type == GivenName ? Surname : GivenName; }

// The token indexes of the field's stems, in order; their number.
unsigned stemTokens(const PackedName& name, NameFieldType type, unsigned* out) {
    unsigned n = 0;
    const unsigned tokens = name.numTokens(type);
    for (unsigned t = 0; t < tokens && n < PackedName::MaxTokens; ++t)
        if (name.token(type, t)[PackedName::tokenType] == 1) out[n++] = t;
    return n;
}

}  // namespace

namespace {

// A word of a packed name: where its text starts and its length.
struct StemText {
    const char* text;
    unsigned size;
};

// One bit for a word's length; the lengths past 62 share the last.
std::uint64_t sizeBit(unsigned size) { return std::uint64_t{1} << std::min(size, 63u); }

// The texts of the stems of the known fields, given names first; `sizes`
// gets the bit of each one's length.
unsigned stemTexts(const PackedName& name, StemText* out, unsigned* givenCount, std::uint64_t* sizes) {
    unsigned n = 0;
    *givenCount = 0;
    *sizes = 0;
    for (NameFieldType f : {GivenName, Surname}) {
        if (!known(name, f)) continue;
        const unsigned tokens = name.numTokens(f);
        for (unsigned t = 0; t < tokens && n < 2 * PackedName::MaxTokens; ++t) {
            const unsigned char* token = name.token(f, t);
            if (token[PackedName::tokenType] != 1) continue;
            const char* begin = name.text(token[PackedName::tokenTextBeg]);
            const unsigned size = static_cast<unsigned>(name.text(token[PackedName::tokenTextEnd]) - begin);
            out[n++] = StemText{begin, size};
            *sizes |= sizeBit(size);
        }
        if (f == GivenName) *givenCount = n;
    }
    return n;
}

// Whether two neighbouring words of `apart` written together are a word of
// `joined`: neighbours in one field, or the last word of one field and the
// first of the other (the two ends where a name's fields meet, whichever
// way round it was written). Every pair of neighbours and every word of
// `joined` is met for most names that contradict: lengths are compared
// before any text, and first against the bits of the lengths of `joined`'s
// words (jSizes), which most pairs of neighbours miss.
bool writtenApart(const StemText* a, unsigned na, unsigned aGiven, const StemText* j, unsigned nj,
                  std::uint64_t jSizes) {
    const auto isWordOfJoined = [&](const StemText& first, const StemText& second) {
        const unsigned size = first.size + second.size;
        if (!(jSizes & sizeBit(size))) return false;
        for (unsigned k = 0; k < nj; ++k) {
            const StemText& w = j[k];
            if (w.size != size) continue;
            if (std::memcmp(w.text, first.text, first.size) == 0 &&
                std::memcmp(w.text + first.size, second.text, second.size) == 0)
                return true;
        }
        return false;
    };
    for (unsigned i = 0; i + 1 < na; ++i)
        if (isWordOfJoined(a[i], a[i + 1])) return true;
    // The surname's last word before the first given name (SURNAME, GIVEN).
    if (aGiven > 0 && aGiven < na && isWordOfJoined(a[na - 1], a[0])) return true;
    return false;
}

}  // namespace

bool PnScorer::contradicts(const PackedName& q, const PackedName& d) {
    if (q.empty() || d.empty()) return false;
    for (NameFieldType f : {GivenName, Surname})
        if (!knownWithStems(q, f) || !knownWithStems(d, f)) return false;
    const int gn = static_cast<int>(stemCount(q, GivenName)) - static_cast<int>(stemCount(d, GivenName));
    const int sn = static_cast<int>(stemCount(q, Surname)) - static_cast<int>(stemCount(d, Surname));
    if (!aheadInDifferentFields(gn, sn)) return false;
    // A word one name writes joined and the other apart (KARIMIPOUR and
    // KARIMI POUR, HAMIDREZA and HAMID REZA) is one word: the word it
    // leaves over is no word of its own, and the fields are scored as they
    // stand, where the field scorer reads the words written together.
    StemText qs[2 * PackedName::MaxTokens], ds[2 * PackedName::MaxTokens];
    unsigned qGiven = 0, dGiven = 0;
    std::uint64_t qSizes = 0, dSizes = 0;
    const unsigned nq = stemTexts(q, qs, &qGiven, &qSizes);
    const unsigned nd = stemTexts(d, ds, &dGiven, &dSizes);
    return !writtenApart(qs, nq, qGiven, ds, nd, dSizes) && !writtenApart(ds, nd, dGiven, qs, nq, qSizes);
}

unsigned PnScorer::weakestStems(const PackedName& from, bool fromIsQuery, const PackedName& to, NameFieldType type,
                                unsigned count, unsigned* chosen, double& keptBest) {
    unsigned fromStems[PackedName::MaxTokens], toStems[PackedName::MaxTokens];
    const unsigned nf = stemTokens(from, type, fromStems);
    const unsigned nt = stemTokens(to, type, toStems);
    FieldScorer& scorer = type == GivenName ? gnScorer_ : snScorer_;
    // Each stem's best partner among the other name's stems of the field.
    struct Candidate {
        double best;
        unsigned stem;
    };
    Candidate candidates[PackedName::MaxTokens];
    // A compare keeps the pairs that fail the field's gate for its aligned
    // reading, which scores and gates each pair alike (the data word stands
    // in this field).
    const PackedName& query = fromIsQuery ? from : to;
    const PackedName& data = fromIsQuery ? to : from;
    const bool record = recorder_.pairs && &query == recorder_.query && &data == recorder_.data;
    const double gate = (type == GivenName ? gnParms_ : snParms_)->threshold;
    // The places of the field's first stems in the aligned order.
    unsigned queryStart = 0, dataStart = 0;
    if (record) {
        if ((type == GivenName) == recorder_.crossed) queryStart = knownStemCount(*recorder_.original, GivenName);
        if (type == Surname) dataStart = knownStemCount(data, GivenName);
    }
    for (unsigned i = 0; i < nf; ++i) {
        double best = 0.0;
        for (unsigned j = 0; j < nt; ++j) {
            double weight = 1.0;
            const double s = fromIsQuery ? pairScore(scorer, from, type, fromStems[i], to, type, toStems[j], weight)
                                         : pairScore(scorer, to, type, toStems[j], from, type, fromStems[i], weight);
            best = std::max(best, s);
            if (record && s < gate) {
                const unsigned r = queryStart + (fromIsQuery ? i : j);
                const unsigned c = dataStart + (fromIsQuery ? j : i);
                FailingPairs& pairs = *recorder_.pairs;
                if (r < WordAlignment::MaxWords && c < WordAlignment::MaxWords) {
                    if (!pairs.any) {
                        std::fill(std::begin(pairs.rows), std::end(pairs.rows), 0u);
                        pairs.any = true;
                    }
                    pairs.rows[r] |= std::uint32_t{1} << c;
                }
            }
        }
        candidates[i] = {best, i};
    }
    // The weakest first; among equals the stem nearest the other field as a
    // name written given names first places them (the last given name, the
    // first surname).
    // A field holds a handful of stems: sorted in place by insertion, which
    // keeps equals in order as a stable sort does and asks for no buffer.
    const auto before = [type](const Candidate& a, const Candidate& b) {
        if (a.best != b.best) return a.best < b.best;
        return type == GivenName ? a.stem > b.stem : a.stem < b.stem;
    };
    for (unsigned i = 1; i < nf; ++i) {
        const Candidate c = candidates[i];
        unsigned k = i;
        for (; k > 0 && before(c, candidates[k - 1]); --k) candidates[k] = candidates[k - 1];
        candidates[k] = c;
    }
    count = std::min(count, nf);
    double kept = 0.0;
    for (unsigned k = count; k < nf; ++k) kept += candidates[k].best;
    keptBest = nf > count ? kept / (nf - count) : 0.0;
    // In ascending order, by insertion as well: a contradiction moves a word
    // or two.
    for (unsigned k = 0; k < count; ++k) {
        const unsigned stem = candidates[k].stem;
        unsigned at = k;
        for (; at > 0 && chosen[at - 1] > stem; --at) chosen[at] = chosen[at - 1];
        chosen[at] = stem;
    }
    return count;
}

void PnScorer::movedTexts(const PackedName& name, NameFieldType from, const unsigned* moving, const unsigned* places,
                          unsigned count, std::string& gn, std::string& sn) const {
    // The words of both fields as views of the token texts (titles and
    // affixes stay where they stand), the moving stems taken out of their
    // field; no word is copied before the two texts are joined.
    struct Word {
        const char* text;
        size_t size;
        bool stem;
    };
    const auto wordOf = [&name](NameFieldType field, unsigned t) {
        const unsigned char* token = name.token(field, t);
        const char* begin = name.text(token[PackedName::tokenTextBeg]);
        return Word{begin, static_cast<size_t>(name.text(token[PackedName::tokenTextEnd]) - begin),
                    token[PackedName::tokenType] == 1};
    };
    Word fromWords[PackedName::MaxTokens], moved[PackedName::MaxTokens], toWords[2 * PackedName::MaxTokens];
    unsigned nFrom = 0, nMoved = 0, nTo = 0;
    unsigned stem = 0, k = 0;
    const unsigned fromTokens = std::min<unsigned>(name.numTokens(from), PackedName::MaxTokens);
    for (unsigned t = 0; t < fromTokens; ++t) {
        const Word w = wordOf(from, t);
        if (w.stem && k < count && moving[k] == stem) {
            moved[nMoved++] = w;
            ++k;
        } else {
            fromWords[nFrom++] = w;
        }
        if (w.stem) ++stem;
    }
    const NameFieldType to = otherField(from);
    const unsigned toTokens = std::min<unsigned>(name.numTokens(to), PackedName::MaxTokens);
    for (unsigned t = 0; t < toTokens; ++t) toWords[nTo++] = wordOf(to, t);
    // Each moved word becomes the stem at its place, the places taken in
    // ascending order.
    for (unsigned i = 0; i < nMoved; ++i) {
        unsigned seen = 0, at = nTo;
        for (unsigned w = 0; w < nTo; ++w) {
            if (!toWords[w].stem) continue;
            if (seen++ == places[i]) {
                at = w;
                break;
            }
        }
        for (unsigned w = nTo; w > at; --w) toWords[w] = toWords[w - 1];
        toWords[at] = Word{moved[i].text, moved[i].size, true};
        ++nTo;
    }
    const auto join = [](const Word* words, unsigned n, std::string& text) {
        text.clear();
        for (unsigned w = 0; w < n; ++w) {
            if (!text.empty()) text += ' ';
            text.append(words[w].text, words[w].size);
        }
    };
    join(fromWords, nFrom, from == GivenName ? gn : sn);
    join(toWords, nTo, to == GivenName ? gn : sn);
}

const PnScorer::MovedName& PnScorer::movedName(const PackedName& name, NameFieldType from, const unsigned* moving,
                                               const unsigned* places, unsigned count, bool needReg,
                                               unsigned needFields) {
    const std::uint64_t tables = engine_->tableChanges();
    if (tables != movedTables_) {
        ++movedMade_;
        movedNames_.clear();
        movedOrder_.clear();
        movedRecent_[0] = movedRecent_[1] = nullptr;
        movedTables_ = tables;
    }
    const std::string_view key(reinterpret_cast<const char*>(name.store()), name.size());
    std::list<MovedForms>::iterator entry = movedOrder_.end();
    for (MovedForms* recent : movedRecent_) {
        if (recent && std::string_view(recent->from) == key) {
            entry = recent->self;
            break;
        }
    }
    if (entry == movedOrder_.end()) {
        const std::uint64_t hash = packedTextHash(name.store(), name.size());
        if (MovedForms* found = movedNames_.find(hash, key)) {
            entry = found->self;
        } else if (movedNames_.size() >= MovedNamesKept) {
            // The name asked for longest ago gives its place, its slot and
            // its storage to this one.
            entry = std::prev(movedOrder_.end());
            movedNames_.erase(entry->hash, &*entry);
            entry->used = 0;
            entry->from.assign(key.data(), key.size());
            entry->hash = hash;
            movedNames_.insert(hash, &*entry);
        } else {
            entry = movedOrder_.emplace(movedOrder_.begin());
            entry->self = entry;
            entry->from.assign(key.data(), key.size());
            entry->hash = hash;
            movedNames_.insert(hash, &*entry);
        }
    }
    if (entry != movedOrder_.begin()) movedOrder_.splice(movedOrder_.begin(), movedOrder_, entry);
    if (movedRecent_[0] != &*entry) {
        movedRecent_[1] = movedRecent_[0];
        movedRecent_[0] = &*entry;
    }
    // A reference into it holds until a form is made (movedMade_ counts them).
    std::vector<MovedName>& forms = entry->forms;
    uint32_t movingMask = 0;
    uint64_t placesKey = 0;
    for (unsigned k = 0; k < count; ++k) {
        movingMask |= 1u << moving[k];
        placesKey = placesKey * PackedName::MaxTokens + places[k] + 1;
    }
    size_t kept = entry->used;
    for (size_t f = 0; f < entry->used; ++f) {
        MovedName& m = forms[f];
        if (m.from != from || m.moving != movingMask || m.places != placesKey) continue;
        if ((m.regMade || !needReg) && (m.fields & needFields) == needFields) return m;
        // Made again with the fields it held as well.
        needFields |= m.fields;
        kept = f;
        break;
    }
    // Made in full in a slot past the used ones before it is kept, so that
    // a refusal keeps nothing.
    ++movedMade_;
    if (forms.size() == entry->used) forms.emplace_back();
    MovedName& m = forms[entry->used];
    m.from = from;
    m.moving = movingMask;
    m.places = placesKey;
    m.hasReg = false;
    m.regMade = needReg;
    m.fields = needFields;
    movedTexts(name, from, moving, places, count, movedGn_, movedSn_);
    // A field is parsed from its own text alone: the surname made without
    // the given names is the one made with them, and so are the given names
    // made without the surname.
    if (!(needFields & MovedGiven)) movedGn_.clear();
    if (!(needFields & MovedSurname)) movedSn_.clear();
    engine_->parser().createPn(movedGn_, movedSn_, m.name, m.reg, m.hasReg, packedCulture(name, GivenName),
                               packedCulture(name, Surname), needReg);
    if (kept < entry->used) {
        // The slot made takes the place of the form without a regularized
        // one or without given names; that one's storage is lent on.
        std::swap(forms[kept], m);
        return forms[kept];
    }
    ++entry->used;
    return m;
}

bool PnScorer::contradictionFields(const PackedName& q, const PackedName& d, const PackedName& qReg,
                                   const PackedName& dReg, bool hasReg, double gnFactor, double snFactor,
                                   ScoreInfo& info, bool& usedReg, bool matchOnly, double threshold,
                                   double nameFactor) {
    ScoreLog& log = *scoreLog_;
    const bool logging = log.enabled();
    if (logging) log.disable();
    // The field where the query has more words than the data, and the one
    // where the data has more.
    const NameFieldType queryMore = stemCount(q, GivenName) > stemCount(d, GivenName) ? GivenName : Surname;
    const NameFieldType dataMore = otherField(queryMore);
    const unsigned count =
        std::min(stemCount(q, queryMore) - stemCount(d, queryMore), stemCount(d, dataMore) - stemCount(q, dataMore));
    unsigned queryWords[PackedName::MaxTokens], dataWords[PackedName::MaxTokens];
    // keptBest[side]: the mean best partner of the words the side leaves in
    // the field it moves them from.
    double keptBest[2] = {0.0, 0.0};
    const unsigned nq = weakestStems(q, true, d, queryMore, count, queryWords, keptBest[0]);
    const unsigned nd = weakestStems(d, false, q, dataMore, count, dataWords, keptBest[1]);
    const unsigned n = std::min(nq, nd);

    // The query's words moved into the field of the data's, at their places
    // (side 0); then the data's into the field of the query's (side 1).
    // Packed once for each name and reading (movedName), the regularized
    // form only where the pair reads those. A reference movedName returns
    // holds until it makes another form (which may move the forms kept; a
    // lookup alone moves none): a side's form already handed out serves
    // again, without a lookup, where it holds what is asked for and no form
    // was made since, and its name is asked for again otherwise.
    struct Asked {
        const MovedName* form = nullptr;
        std::uint64_t made = 0;
    };
    Asked asked[2];
    const auto moved = [&](bool query, unsigned fields) -> const MovedName& {
        Asked& a = asked[query ? 0 : 1];
        if (a.form && a.made == movedMade_ && (a.form->fields & fields) == fields && (a.form->regMade || !hasReg))
            return *a.form;
        a.form = query ? &movedName(q, queryMore, queryWords, dataWords, n, hasReg, fields)
                       : &movedName(d, dataMore, dataWords, queryWords, n, hasReg, fields);
        a.made = movedMade_;
        return *a.form;
    };
    // One field of the pair as a side reads it. A moved name without a
    // regularized form of its own stands as its own, as the name it came
    // from stood beside the other's.
    const auto field = [&](FieldScorer& scorer, bool query, const MovedName& m, double factor, bool& reg) {
        const PackedName& movedReg = m.hasReg ? m.reg : m.name;
        return factor * (query ? bestFieldScore(scorer, m.name, d, movedReg, dReg, hasReg, reg)
                               : bestFieldScore(scorer, q, m.name, qReg, movedReg, hasReg, reg));
    };
    ScoreInfo x[2];
    bool xReg[2] = {false, false};
    bool live[2] = {true, true};
    bool gnKnown[2] = {false, false};
    if (!logging && threshold > 0.0) {
        // The reading counts only where the side kept (the higher) reaches
        // the threshold and (matchOnly) both its fields reach theirs. A side
        // whose whole-name score stays under the threshold is not the side
        // kept where the other reaches it, and where neither does the caller
        // keeps no reading of the pair: it is read no further (its bound
        // takes the fields scored so far, 1 for the others). Where every
        // side is under or fails a field, the side kept fails or stays
        // under, and the reading is given up.
        const auto reaches = [&](double gn, double sn) { return !(weightedName(gn, sn) * nameFactor < threshold); };
        bool gnRead[2] = {false, false}, snRead[2] = {false, false}, fails[2] = {false, false};
        const auto read = [&](int k, bool given) {
            const bool query = k == 0;
            if (given) {
                x[k].gnScore = field(gnScorer_, query, moved(query, MovedGiven), gnFactor, xReg[k]);
                gnRead[k] = true;
                fails[k] = fails[k] || (matchOnly && x[k].gnScore < gnParms_->threshold);
            } else {
                x[k].snScore = field(snScorer_, query, moved(query, MovedSurname), snFactor, xReg[k]);
                snRead[k] = true;
                fails[k] = fails[k] || (matchOnly && x[k].snScore < snParms_->threshold);
            }
            live[k] = reaches(gnRead[k] ? x[k].gnScore : gnFactor, snRead[k] ? x[k].snScore : snFactor);
        };
        const auto givenUp = [&] { return (!live[0] || fails[0]) && (!live[1] || fails[1]); };
        // Each side first reads the field that more likely makes it give
        // up: the one its words were moved from, whose pairs were scored
        // choosing them, unless those pairs promise that it holds (the words
        // left meet their partners); then the one they were moved into,
        // which holds a word that met no partner. The order changes no
        // answer: a side is read whole unless it gives up.
        bool givenFirst[2];
        for (int k = 0; k < 2; ++k) {
            const bool keptGiven = (k == 0 ? queryMore : dataMore) == GivenName;
            const double kept = keptBest[k] * (keptGiven ? gnFactor : snFactor);
            const bool keptHolds = !(kept < (keptGiven ? gnParms_ : snParms_)->threshold) &&
                                   (keptGiven ? reaches(kept, snFactor) : reaches(gnFactor, kept));
            givenFirst[k] = keptHolds ? !keptGiven : keptGiven;
            read(k, givenFirst[k]);
        }
        if (givenUp()) return false;
        for (int k = 0; k < 2; ++k) {
            if (!live[k]) continue;
            read(k, !givenFirst[k]);
            if (givenUp()) return false;
        }
        gnKnown[0] = gnKnown[1] = true;
    } else {
        // Both surnames first. Most readings that may give up do so on them:
        // their moved names are made without given names until one is read.
        const bool surnamesFirst = matchOnly && !logging;
        const unsigned first = surnamesFirst ? MovedSurname : MovedWhole;
        x[0].snScore = field(snScorer_, true, moved(true, first), snFactor, xReg[0]);
        x[1].snScore = field(snScorer_, false, moved(false, first), snFactor, xReg[1]);
        if (matchOnly && !logging && x[0].snScore < snParms_->threshold && x[1].snScore < snParms_->threshold) {
            // Whichever side scores higher fails on its surname.
            info.snScore = std::max(x[0].snScore, x[1].snScore);
            info.gnScore = 0.0;
            return false;
        }
    }
    if (live[1]) {
        const MovedName& dataMoved = moved(false, MovedWhole);
        if (!gnKnown[1]) x[1].gnScore = field(gnScorer_, false, dataMoved, gnFactor, xReg[1]);
        scoreFullName(q, dataMoved.name, x[1]);
    } else {
        x[1].nmScore = -1.0;
    }
    if (live[0]) {
        const MovedName& queryMovedName = moved(true, MovedWhole);
        if (!gnKnown[0]) x[0].gnScore = field(gnScorer_, true, queryMovedName, gnFactor, xReg[0]);
        scoreFullName(queryMovedName.name, d, x[0]);
    } else {
        x[0].nmScore = -1.0;
    }
    // The query's side unless the data's scores higher.
    const int chosen = x[1].nmScore > x[0].nmScore ? 1 : 0;
    const ScoreInfo best = x[chosen];
    const bool bestReg = xReg[chosen], queryMoved = chosen == 0;
    if (logging) log.enable();
    info.gnScore = best.gnScore;
    info.snScore = best.snScore;
    usedReg = usedReg || bestReg;
    if (logging) {
        std::string queryText, dataText;
        for (unsigned k = 0; k < n; ++k) {
            unsigned qs[PackedName::MaxTokens], ds[PackedName::MaxTokens];
            stemTokens(q, queryMore, qs);
            stemTokens(d, dataMore, ds);
            queryText += (queryText.empty() ? "" : " ") + q.tokenText(queryMore, qs[queryWords[k]]);
            dataText += (dataText.empty() ? "" : " ") + d.tokenText(dataMore, ds[dataWords[k]]);
        }
        ScoreLog::Entry e(WhyContradictingWordsId);
        e.set(WhyQuery, queryText).set(WhyData, dataText);
        e.set(WhyField, static_cast<int>(queryMoved ? dataMore : queryMore));
        e.set(WhyScoreGn, best.gnScore).set(WhyScoreSn, best.snScore);
        log.append(e);
    }
    return true;
}

}  // namespace questor
}  // namespace onomix
