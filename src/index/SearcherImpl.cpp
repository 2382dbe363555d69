#include "index/SearcherImpl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/NameScorer.h"
#include "engine/PackedOrigName.h"
#include "engine/PnFields.h"
#include "engine/QuestorImpl.h"
#include "index/IndexErrors.h"
#include "index/PackedId.h"
#include "index/SearchListImpl.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

const NameFieldType GivenName = 1;
const NameFieldType Surname = 2;
const NameFieldType WholeName = 3;

const int PersonalMask = 1;
const int OrganisationMask = 2;

// The words of a field that the aligned reading pairs: its stems, where the
// field is known.
unsigned stemsIn(const PackedName& name, NameFieldType field) {
    if (!pnfields::known(name, field)) return 0;
    unsigned n = 0;
    const unsigned tokens = name.numTokens(field);
    for (unsigned t = 0; t < tokens; ++t) n += name.token(field, t)[PackedName::tokenType] == 1;
    return n;
}

}  // namespace

SearcherImpl::SearcherImpl(QuestorImpl& engine)
    : gnParms_(0, GivenName), snParms_(0, Surname), onParms_(0, WholeName), parser_(engine), scoreLog_(),
      pnScorer_(engine, gnParms_, snParms_, scoreLog_), onScorer_(engine, onParms_, scoreLog_), bitmapSearch_(),
      alignedLookup_(false), maxResults_(DefaultMaxResults), altScoreFactor_(DefaultAltScoreFactor), keepOrig_(true) {}

SearcherImpl::~SearcherImpl() {}

void SearcherImpl::compParmsGn(const CompParms* parms) {
    if (parms) gnParms_ = *parms;
}

void SearcherImpl::compParmsSn(const CompParms* parms) {
    if (parms) snParms_ = *parms;
}

void SearcherImpl::compParmsOn(const CompParms* parms) {
    if (parms) onParms_ = *parms;
}

void SearcherImpl::altScoreFactor(double factor) {
    // A NaN would make every later score comparison false and the order of
    // the matches undefined, so only finite values in range are taken.
    if (!std::isfinite(factor) || factor < 0.0 || factor > 1.0)
        throw Exception(AltScoreFactorRefused, "alternate score factor");
    altScoreFactor_ = factor;
}

void SearcherImpl::otherReading(const Name* reading) {
    hasOther_ = reading != nullptr;
    if (reading) other_ = *reading;
}

void SearcherImpl::search(SearchListImpl* list, SearchMatchList& matches, const Name& query, int categoryMask,
                          SearchStats* stats) {
    PackedName packed, regQuery;
    bool hasReg = false;
    parser_.createPackedName(query, packed, regQuery, hasReg);
    otherReady_ = hasOther_ && query.category == 1 && other_.category == 1;
    if (otherReady_) parser_.createPackedName(other_, otherQuery_, otherReg_, otherHasReg_);
    if (query.scriptType == CHINESESCRIPT) {
        // The query's originals are compared as a stored entry's are: cut as
        // the name store's record would hold them.
        std::string origGn = query.origGn, origSn = query.origSn;
        PackedOrigName::cutToRecord(origGn, origSn);
        searchCommon(list, matches, packed, regQuery, hasReg, categoryMask, origGn, origSn, true, stats);
    } else
        searchCommon(list, matches, packed, regQuery, hasReg, categoryMask, std::string(), std::string(), false, stats);
}

void SearcherImpl::searchCommon(SearchListImpl* list, SearchMatchList& matches, const PackedName& query,
                                const PackedName& regQuery, bool hasReg, int categoryMask, const std::string& origGn,
                                const std::string& origSn, bool queryChinese, SearchStats* stats) {
    std::vector<SearchMatch>& found = matches.matches;
    found.clear();
    found.reserve(ReservedMatches);
    bitmapSearch_.ids.clear();
    crossedSearch_.ids.clear();
    alignedIds_.clear();
    alignedSides_.clear();
    alignedLookup_ = false;

    if (query.nameCategory() == 2) {
        if (categoryMask & OrganisationMask) getCandidates(query, regQuery, hasReg, &list->organisationIndex());
        if ((categoryMask & PersonalMask) && list->pnAsOn())
            getCandidates(query, regQuery, hasReg, &list->pnAsOnIndex());
    } else {
        if (categoryMask & PersonalMask) {
            // The aligned lookup needs the crossed one's walk: between them
            // the two look every word of the query up in both field lists.
            alignedLookup_ = PnScorer::wordCount(query) >= 2 && pnScorer_.alignedCanMatch();
            if (PnScorer::hasKnownField(query) && (pnScorer_.crossedCanMatch() || alignedLookup_)) {
                // The crossed query's finds go to a list of their own, so
                // that each candidate is scored only for the readings that
                // retrieved it; both readings are looked up in one walk
                // through the index.
                crossedQuery_.packCrossed(query);
                if (hasReg) crossedReg_.packCrossed(regQuery);
                preparePersonSearch(bitmapSearch_, gnParms_, snParms_);
                preparePersonSearch(crossedSearch_, gnParms_, snParms_);
                if (alignedLookup_) {
                    // One pair at least must come this close and a second
                    // one nearly so (their word keys likewise), or the mean
                    // of the pairs cannot reach the threshold.
                    const double close = pnScorer_.alignedPairThreshold();
                    const double second = pnScorer_.alignedSecondPairThreshold();
                    for (BitmapSearch* s : {&bitmapSearch_, &crossedSearch_}) {
                        for (BitmapFieldSearch& field : s->fields) {
                            field.alignedThreshold = close;
                            field.alignedSecondThreshold = second;
                        }
                    }
                }
                list->personIndex().searchReadings(query, regQuery, crossedQuery_, hasReg ? crossedReg_ : regQuery,
                                                   hasReg, bitmapSearch_, crossedSearch_,
                                                   alignedLookup_ ? &alignedIds_ : nullptr,
                                                   alignedLookup_ ? &alignedSides_ : nullptr);
            } else {
                getCandidates(query, regQuery, hasReg, &list->personIndex());
            }
        }
        if (categoryMask & OrganisationMask) getCandidates(query, regQuery, hasReg, &list->organisationIndex());
    }

    sortIds(bitmapSearch_.ids, bitmapSearch_.scratch);
    sortIds(crossedSearch_.ids, bitmapSearch_.scratch);

    // The parameters and tables stay as they are until the search ends:
    // the word pairs its candidates share with the query are scored once.
    pnScorer_.rememberWordPairs();
    scanCandidates(list, matches, query, regQuery, hasReg, origGn, origSn, queryChinese, stats);
    if (stats) stats->matched += static_cast<int>(found.size());

    std::sort(found.begin(), found.end(), duplicateSort);
    found.erase(std::unique(found.begin(), found.end(), isDuplicate), found.end());

    std::sort(found.begin(), found.end(), descendingScore);
    if (found.size() > maxResults_) found.erase(found.begin() + static_cast<std::ptrdiff_t>(maxResults_), found.end());
    if (stats) stats->returned += static_cast<int>(found.size());
}

void SearcherImpl::getCandidates(const PackedName& query, const PackedName& regQuery, bool hasReg,
                                 BitmapNameList* index) {
    BitmapFieldSearch* fields = bitmapSearch_.fields;
    if (query.nameCategory() == 2) {
        prepareOrganisationSearch(bitmapSearch_, onParms_);
        fields[BitmapSearch::GivenName].stems =
            static_cast<uint8_t>(query.fieldByte(WholeName, PackedName::fieldNumStems));
    } else {
        preparePersonSearch(bitmapSearch_, gnParms_, snParms_);
    }
    index->search(query, regQuery, hasReg, bitmapSearch_);
}

void SearcherImpl::scanCandidates(SearchListImpl* list, SearchMatchList& matches, const PackedName& query,
                                  const PackedName& regQuery, bool hasReg, const std::string& origGn,
                                  const std::string& origSn, bool queryChinese, SearchStats* stats) {
    const bool useOriginal = keepOrig_ && list->keepOrig();
    const bool queryIsOrganisation = query.nameCategory() == 2;
    const bool queryHasReg = hasReg && !queryIsOrganisation;
    NameList& names = list->names();
    const std::vector<unsigned>& straight = bitmapSearch_.ids;
    const std::vector<unsigned>& crossed = crossedSearch_.ids;
    const std::vector<unsigned>& aligned = alignedIds_;
    int scored = 0, crossedOnly = 0, alignedOnly = 0;
    const unsigned none = ~0u;

    // The lists are sorted and may repeat a location: one pass over them
    // takes each location once, with the readings that retrieved it.
    std::vector<Candidate>& candidates = candidates_;
    candidates.clear();
    size_t i = 0, j = 0, k = 0;
    while (i < straight.size() || j < crossed.size() || k < aligned.size()) {
        unsigned location = none;
        if (i < straight.size()) location = straight[i];
        if (j < crossed.size()) location = std::min(location, crossed[j]);
        if (k < aligned.size()) location = std::min(location, aligned[k]);
        int readings = 0;
        for (; i < straight.size() && straight[i] == location; ++i) readings |= PnScorer::Straight;
        for (; j < crossed.size() && crossed[j] == location; ++j) readings |= PnScorer::Crossed;
        for (; k < aligned.size() && aligned[k] == location; ++k) {
            readings |= PnScorer::Aligned;
            if (k < alignedSides_.size()) readings |= alignedSides_[k] << SidesShift;
        }
        candidates.push_back(Candidate{location, readings});
    }
    // The candidates lie scattered over a large list: each one's location
    // record is asked for well ahead, its name records once that has come.
    const size_t count = candidates.size();
    for (size_t c = 0; c < std::min(count, InfoAhead); ++c) names.prefetchInfo(candidates[c].location);
    for (size_t c = 0; c < std::min(count, RecordsAhead); ++c) names.prefetchRecords(candidates[c].location);
    // The records are views into the list's arenas, attached again for each
    // candidate; a candidate without a regularized form is handed an empty
    // one, as a record made for it alone would be.
    PackedName entry, regEntry;
    const PackedName noReg;
    for (size_t c = 0; c < count; ++c) {
        if (c + InfoAhead < count) names.prefetchInfo(candidates[c + InfoAhead].location);
        if (c + RecordsAhead < count) names.prefetchRecords(candidates[c + RecordsAhead].location);
        const unsigned location = candidates[c].location;
        int readings = candidates[c].readings & ((1 << SidesShift) - 1);
        const int sides = candidates[c].readings >> SidesShift;
        const NameLocationInfo& info = names.getInfo(location);
        if (info.deleted) continue;
        if (readings & PnScorer::Straight)
            ++scored;
        else if (readings & PnScorer::Crossed)
            ++crossedOnly;
        else
            ++alignedOnly;

        names.getPackedName(info, entry);
        const bool entryHasReg = queryHasReg && names.getPackedRegName(info, regEntry);
        if ((readings & PnScorer::Aligned) && entry.nameCategory() == 1) {
            // A pair that holds a word of each name in different fields is
            // read with one of them moved (PnScorer::contradicts), which
            // the field-by-field lookups need not find: the aligned lookup
            // found its words, so the straight and crossed readings are
            // scored as well (asked only where no lookup asked for them),
            // told that they contradict so that they do not ask again.
            if (!(readings & PnScorer::Straight) && PnScorer::contradicts(query, entry))
                readings |= PnScorer::Straight | PnScorer::StraightContradicts;
            if (!(readings & PnScorer::Crossed) && PnScorer::contradicts(crossedQuery_, entry))
                readings |= PnScorer::Crossed | PnScorer::CrossedContradicts;
            // The aligned reading pairs each word of the shorter name with
            // its own word of the other, every pair at its field's
            // threshold: it needs two words of the entry that query words
            // reach. Hits on one field of the entry alone, where that field
            // holds one word (plain and regularized), all reach that word:
            // two query words alike (TAREK / TAREK) make the lookup's two words
            // through it. The query's other reading scores whatever the
            // aligned lookup found, so it keeps them.
            if (!otherReady_ && (sides == PnBitmapList::GivenNameSide || sides == PnBitmapList::SurnameSide)) {
                const NameFieldType side = sides == PnBitmapList::GivenNameSide ? GivenName : Surname;
                if (stemsIn(entry, side) <= 1 && (!entryHasReg || stemsIn(regEntry, side) <= 1))
                    readings &= ~PnScorer::Aligned;
            }
            if (readings == 0) continue;
        }

        NameScorer* scorer = (queryIsOrganisation || entry.nameCategory() == 2) ? static_cast<NameScorer*>(&onScorer_)
                                                                                : static_cast<NameScorer*>(&pnScorer_);
        compare(query, entry, regQuery, entryHasReg ? regEntry : noReg, names, matches, scorer, location, useOriginal,
                info.altParse, entryHasReg, origGn, origSn, queryChinese, readings);
    }
    if (stats) {
        stats->candidates += scored;
        stats->crossedCandidates += crossedOnly;
        stats->alignedCandidates += alignedOnly;
    }
}

void SearcherImpl::compare(const PackedName& query, const PackedName& entry, const PackedName& regQuery,
                           const PackedName& regEntry, NameList& names, SearchMatchList& matches, NameScorer* scorer,
                           unsigned long location, bool useOriginal, bool altParse, bool hasReg,
                           const std::string& origGn, const std::string& origSn, bool queryChinese, int readings) {
    ScoreInfo score;
    bool regUsed = false;
    if (scorer == &pnScorer_) {
        int kept = 0;
        bool matched =
            pnScorer_.personMatch(query, crossedQuery_, entry, regQuery, hasReg ? crossedReg_ : regQuery, regEntry,
                                  altParse, altScoreFactor_, hasReg, readings, score, regUsed, kept, true);
        if (otherReady_ && (readings & (PnScorer::Crossed | PnScorer::Aligned)) &&
            (packedCulture(entry, GivenName) != packedCulture(query, GivenName) ||
             packedCulture(entry, Surname) != packedCulture(query, Surname))) {
            // An entry decided otherwise than the query may have been read
            // as the query's other reading reads it. The other reading puts
            // the query's words in other fields: only entries the lookups
            // found with words in other fields (crossed or aligned) can meet
            // it better than the readings that found them.
            ScoreInfo other;
            bool otherReg = false;
            const bool reg = hasReg && otherHasReg_;
            const PackedName& q = otherQuery_;
            const PackedName& qReg = otherHasReg_ ? otherReg_ : otherQuery_;
            if (pnScorer_.personMatch(q, q, entry, qReg, qReg, regEntry, altParse, altScoreFactor_, reg,
                                      PnScorer::Straight, other, otherReg, kept, true) &&
                (!matched || other.nmScore > score.nmScore)) {
                score = other;
                regUsed = otherReg;
                matched = true;
            }
        }
        if (!matched) return;
    } else if (!scorer->nameMatch(query, entry, regQuery, regEntry, altParse, altScoreFactor_, hasReg, score,
                                  regUsed)) {
        return;
    }

    const NameLocationInfo& info = names.getInfo(static_cast<uint32_t>(location));
    PackedOrigName orig;
    const bool hasOrig = names.getPackedOrigName(info, orig);
    const bool organisation = entry.nameCategory() == 2;

    SearchMatch match;
    if (organisation) {
        match.name.gn = useOriginal && hasOrig ? orig.first() : entry.fieldText(WholeName);
        match.name.gnCulture = 0;
        match.name.snCulture = 0;
        match.name.category = 2;
    } else {
        // Chinese-script names are confirmed (or ruled out) by their original
        // texts as well as by their Latin ones. A Chinese mark implies a
        // kept original.
        if (queryChinese && info.chineseOrig && !origScore(origGn, origSn, orig.first(), orig.second(), score)) return;
        if (useOriginal && hasOrig) {
            match.name.gn = orig.first();
            match.name.sn = orig.second();
        } else {
            match.name.gn = entry.fieldText(GivenName);
            match.name.sn = entry.fieldText(Surname);
        }
        match.name.gnCulture = packedCulture(entry, GivenName);
        match.name.snCulture = packedCulture(entry, Surname);
        match.name.category = 1;
    }
    match.scriptType = useOriginal && hasOrig ? CHINESESCRIPT : info.scriptType;

    PackedId id;
    names.getPackedId(info, id);
    match.id = id.text();
    match.score = score.nmScore;
    match.gnScore = score.gnScore;
    match.snScore = score.snScore;
    match.altParse = altParse;
    match.regUsed = regUsed;
    matches.matches.push_back(std::move(match));
}

bool SearcherImpl::origScore(const std::string& queryGn, const std::string& querySn, const std::string& entryGn,
                             const std::string& entrySn, ScoreInfo& info) {
    return pnScorer_.origScore(queryGn, querySn, entryGn, entrySn, info);
}

bool SearcherImpl::isDuplicate(const SearchMatch& a, const SearchMatch& b) {
    return a.id == b.id && a.name.gn == b.name.gn && a.name.sn == b.name.sn;
}

bool SearcherImpl::duplicateSort(const SearchMatch& a, const SearchMatch& b) {
    if (int c = a.id.compare(b.id)) return c < 0;
    if (int c = a.name.sn.compare(b.name.sn)) return c < 0;
    if (int c = a.name.gn.compare(b.name.gn)) return c < 0;
    return a.score > b.score;
}

bool SearcherImpl::descendingScore(const SearchMatch& a, const SearchMatch& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.id.compare(b.id) < 0;
}

int SearcherImpl::validQueryName(const std::string&, const std::string&, NameCategory) const { return 0; }

bool fieldIsInit(const PackedName& name, NameFieldType field) {
    const NameFieldType type = (field == Surname || field == WholeName) ? field : GivenName;
    return name.fieldByte(type, PackedName::fieldTextEnd) - name.fieldByte(type, PackedName::fieldTextBeg) == 1;
}

}  // namespace questor
}  // namespace onomix
