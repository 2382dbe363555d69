/*
 * Implements the culture decision behind the NC_COA facade. Each field is cleaned and cut into
 * phrases, with user overrides carved out first, and every phrase gets its own CultureRollup from
 * decideSegment: override, rule, two fixed names, then the classifier weighed against the country
 * partitions of the name data. The phrase rollups are joined into one rollup per field. The
 * reductions turn a field rollup into one culture (forceRollup) or a list or set (eachListed), and
 * the whole name comes from both field rollups after chooseAlternate. Set-up methods only add to
 * overrides_, rules_ and defined_; deciding methods are const and take per-call classifier state
 * from results_.
 */
#include "culture/NC_COAImpl.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>

#include "culture/CultureMapper.h"
#include "runtime/version.h"

namespace onomix {
namespace cc {

namespace {

// Group cultures: 18 to 20 each stand for a set of partitions. groupOf maps member partitions to
// them, and CultureRollup::addGroup receives them.
const int SOUTHWEST_ASIAN = 18, EUROPEAN = 19, HAN = 20;
const int AFGHANI = 16;
// Shares in thousandths of a percent.
const int STRONG = 30000;             // a partition above 30 % decides alone

// Group of a partition (a culture 1 to 17): 18, 19, 20, or 0 for none.
int groupOf(int partition) {
    // Partitions missing from these lists belong to no group, so weigh and findCommonGroup count
    // them as other.
    switch (partition) {
    case 2:
    case 12:
    case 13:
    case 16:
        return SOUTHWEST_ASIAN;
    case 1:
    case 4:
    case 7:
    case 8:
        return EUROPEAN;
    case 3:
    case 5:
    case 17:
        return HAN;
    default:
        return 0;
    }
}

// Partition p into the rollup: Afghani stands for its whole group.
void take(CultureRollup& rollup, int p) {
    // Taking partition 16 adds group 18, never culture 16. weigh's single-partition NC_GROUP
    // branch calls addCulture(p0) directly instead, so there 16 stays a culture.
    if (p == AFGHANI) {
        rollup.addGroup(SOUTHWEST_ASIAN);
    } else {
        rollup.addCulture(p);
    }
}

// The top partition alone if its share is above 30 %, otherwise culture 0. A top share of exactly
// 30000 is not strong and gives culture 0.
void strongTop(CultureRollup& rollup, const int* sums, const int* order) {
    if (sums[order[0]] > STRONG) {
        take(rollup, order[0]);
    } else {
        rollup.addCulture(0);
    }
}

// Every partition within 90 % of the top one; the group of each into groups
// when asked.
void nearTop(CultureRollup& rollup, const int* sums, const int* order) {
    // A top at or below 30 % gives culture 0 and takes no partition at all.
    const int top = sums[order[0]];
    if (top <= STRONG) {
        rollup.addCulture(0);
        return;
    }
    // Example: a top of 40000 gives m 36000, so shares of 40000 and 37000 are taken and one of
    // 36000 is not. The loop stops at the first share not above m, or at the -1 that ends order.
    const int m = static_cast<int>(0.9 * top);
    for (int i = 0; i < PARTITIONS && order[i] != -1 && sums[order[i]] > m; ++i) take(rollup, order[i]);
}

}  // namespace

// results_ is built over the classifier singleton and lends a Results object to each call that
// brings none. defined_ starts at the standard cultures and is only ever ORed into. option_ is
// passed to every classifier call.
NC_COAImpl::NC_COAImpl(std::ostream* log)
    : coa_(log), defined_(STANDARD), classifier_(classifier::Classifier::instance()), option_(false),
      results_(*classifier_) {}

// ---------------------------------------------------------------- set-up

void NC_COAImpl::setOverride(const std::string& name, NameFieldType field, CultureSet cultures, std::ostream*) {
    // The name is cleaned as eachSegment cleans a field, so the override is stored in the form it
    // will be looked up in.
    std::string cleaned;
    coa::COAImpl::cleanString(name, cleaned);
    const CultureSet added = overrides_.setOverride(cleaned, field, cultures);
    // Only the cultures the override table reports as added are ORed into the answer of
    // getDefinedCultures.
    defined_ = CultureSet(defined_.value() | added.value());
}

void NC_COAImpl::setRule(const std::vector<std::string>& countryCodes, CultureSet cultures, NameFieldType field,
                         int significance, int frequency, int marginalPercent, std::ostream*) {
    std::vector<int> countries;
    countries.reserve(countryCodes.size());
    // All codes are mapped before rules_ is touched, so a code that getCoaCode refuses by throwing
    // leaves rules_ and defined_ as they were.
    for (const std::string& code : countryCodes) countries.push_back(tables_.getCoaCode(code));
    const CultureSet added = rules_.setRule(countries, cultures, field, significance, frequency, marginalPercent);
    defined_ = CultureSet(defined_.value() | added.value());
}

// ---------------------------------------------------------------- deciding a name

void NC_COAImpl::decideFields(const std::string& surname, const std::string& givenName, CultureRollup& surnameRollup,
                              CultureRollup& givenNameRollup, std::ostream* log, classifier::Results* scratch) const {
    // Without scratch, a Results object is leased for the whole call and the method re-enters with
    // it; the lease holds it until this scope ends.
    if (!scratch) {
        classifier::ResultsPool::Lease lease(results_);
        decideFields(surname, givenName, surnameRollup, givenNameRollup, log, lease.get());
        return;
    }
    // Each phrase is decided as the segmentation makes it, so a long field
    // never holds the statistics of all its phrases at once. The segments
    // reach it by reference: a callback of more than two pointers would cost
    // the std::function a heap block per field.
    struct Decider {
        const NC_COAImpl* decision;
        classifier::Results* scratch;
        std::ostream* log;
        CultureRollup* field;
        // Runs once per phrase, in field order. Each phrase is reduced in a rollup of its own, and
        // denotePhraseInfo runs on it before it is joined into the field rollup.
        void operator()(coa::RawSegment& segment) const {
            // Initials say nothing of a culture.
            if (segment.text.size() == 1) return;
            CultureRollup rollup;
            decision->decideSegment(segment, scratch, rollup, log);
            rollup.denotePhraseInfo();
            field->joinWith(rollup);
        }
    };
    // Field numbers as NameFieldType: 2 for the surname, 1 for the given name. The surname is
    // segmented first.
    Decider surnames{this, scratch, log, &surnameRollup}, givenNames{this, scratch, log, &givenNameRollup};
    eachSegment(surname, 2, std::cref(surnames), log);
    eachSegment(givenName, 1, std::cref(givenNames), log);
}

void NC_COAImpl::decide(const std::string& surname, const std::string& givenName, Decision& decision,
                        std::ostream* log) const {
    CultureRollup surnames, givenNames;
    decideFields(surname, givenName, surnames, givenNames, log);
    // forceRollup takes its rollup by value, so the field cultures are read before chooseAlternate
    // alters the field rollups for the whole name.
    decision.surname = forceRollup(surnames);
    decision.givenName = forceRollup(givenNames);
    surnames.chooseAlternate();
    givenNames.chooseAlternate();
    CultureRollup whole;
    // The whole name is the join of both field rollups after chooseAlternate. Here
    // whole.chooseAlternate runs before forceRollup.
    join(surnames, givenNames, whole);
    whole.chooseAlternate();
    decision.wholeName = forceRollup(whole);
}

void NC_COAImpl::decide(const std::string& surname, const std::string& givenName, DecisionVector& decision,
                        std::ostream* log) const {
    CultureRollup surnames, givenNames;
    decideFields(surname, givenName, surnames, givenNames, log);
    listRollup(surnames, decision.surname);
    listRollup(givenNames, decision.givenName);
    surnames.chooseAlternate();
    givenNames.chooseAlternate();
    CultureRollup whole;
    join(surnames, givenNames, whole);
    // Unlike the single-culture form, the whole-name list is taken without whole.chooseAlternate.
    listRollup(whole, decision.wholeName);
}

namespace {

// The reductions of both forms of the decision from the fields' rollups:
// the steps of the two forms above, each on its own copy of a rollup, so
// their order is free. list(rollup, field) takes each list (field 0: the
// whole name).
template <typename List>
void reduceBoth(CultureRollup& surnames, CultureRollup& givenNames, Decision& decision, List list) {
    // The field cultures come from the rollups before chooseAlternate and the lists from them too;
    // both reductions take copies, so neither disturbs the other.
    decision.surname = NC_COAImpl::forceRollup(surnames);
    decision.givenName = NC_COAImpl::forceRollup(givenNames);
    list(surnames, 2);
    list(givenNames, 1);
    surnames.chooseAlternate();
    givenNames.chooseAlternate();
    CultureRollup whole;
    join(surnames, givenNames, whole);
    // The whole-name list is taken before whole.chooseAlternate, as in the list form, and the
    // single whole-name culture after it, as in the single form.
    list(whole, 0);
    whole.chooseAlternate();
    decision.wholeName = NC_COAImpl::forceRollup(whole);
}

}  // namespace

void NC_COAImpl::decide(const std::string& surname, const std::string& givenName, Decision& decision,
                        DecisionVector& lists, std::ostream* log, classifier::Results* scratch) const {
    CultureRollup surnames, givenNames;
    decideFields(surname, givenName, surnames, givenNames, log, scratch);
    // Maps the field numbers that reduceBoth passes (2, 1, 0) to the list to fill.
    reduceBoth(surnames, givenNames, decision, [&](const CultureRollup& r, NameFieldType field) {
        listRollup(r, field == 2 ? lists.surname : field == 1 ? lists.givenName : lists.wholeName);
    });
}

void NC_COAImpl::decide(const std::string& surname, const std::string& givenName, Decision& decision,
                        DecisionSets& sets, std::ostream* log, classifier::Results* scratch) const {
    CultureRollup surnames, givenNames;
    decideFields(surname, givenName, surnames, givenNames, log, scratch);
    reduceBoth(surnames, givenNames, decision, [&](const CultureRollup& r, NameFieldType field) {
        (field == 2 ? sets.surname : field == 1 ? sets.givenName : sets.wholeName) = listSet(r);
    });
}

void NC_COAImpl::decide(const char* surname, const char* givenName, Decision& decision, std::ostream* log) const {
    // Two null texts give every culture 0 without cleaning or classifying. A single null reads as
    // an empty field, which yields no phrase.
    if (surname == nullptr && givenName == nullptr) {
        decision = Decision();
        return;
    }
    decide(std::string(surname ? surname : ""), std::string(givenName ? givenName : ""), decision, log);
}

void NC_COAImpl::decide(const char* surname, const char* givenName, DecisionVector& decision, std::ostream* log) const {
    if (surname == nullptr && givenName == nullptr) {
        // Each list holds culture 0 alone, matching the all-zero Decision of the form above.
        decision.givenName.assign(1, 0);
        decision.surname.assign(1, 0);
        decision.wholeName.assign(1, 0);
        return;
    }
    decide(std::string(surname ? surname : ""), std::string(givenName ? givenName : ""), decision, log);
}

// ---------------------------------------------------------------- segments

void NC_COAImpl::parseField(const std::string& text, std::vector<coa::RawSegment>& out, NameFieldType field,
                            std::ostream* log) const {
    // Copies each segment out, overridden phrases with their override cultures, so the caller sees
    // the phrases as decideFields would decide them.
    eachSegment(
        text, field, [&](coa::RawSegment& segment) { out.push_back(segment); }, log);
}

void NC_COAImpl::eachSegment(const std::string& text, NameFieldType field,
                             const std::function<void(coa::RawSegment&)>& each, std::ostream* log) const {
    std::string cleaned;
    coa::COAImpl::cleanString(text, cleaned);
    // A field that is empty after cleaning yields no segment, so the caller's rollup stays as it
    // was.
    if (cleaned.empty()) return;
    // With no overrides for this field, the whole cleaned text goes to the segmenter in one call.
    if (overrides_.empty(field)) {
        coa_.eachRawSegment(cleaned, field, each, log);
        return;
    }
    // The pieces of parseOverrides, found in place: the longest overridden
    // run of words from each word on, else the word alone. The words
    // between overridden runs are segmented together, as the field would be
    // without the overrides; in the cleaned text (single blanks) they are
    // one stretch of it.
    // At least the word itself: an override of no words (a blank name)
    // matches no run, and each word must still be passed.
    const std::size_t longest = std::max<std::size_t>(1, overrides_.longestPhrase(field));
    // pendingBegin to pendingEnd is the stretch of consecutive non-overridden words not yet
    // segmented; npos marks that there is none.
    std::size_t pendingBegin = std::string::npos, pendingEnd = 0;
    std::string words;
    // Segments the pending stretch as one text. It runs before each overridden phrase is passed,
    // so phrases reach each in text order.
    auto flush = [&]() {
        if (pendingBegin == std::string::npos) return;
        words.assign(cleaned, pendingBegin, pendingEnd - pendingBegin);
        coa_.eachRawSegment(words, field, each, log);
        pendingBegin = std::string::npos;
    };
    auto wordEnd = [&](std::size_t at) {
        while (at < cleaned.size() && cleaned[at] != ' ') ++at;
        return at;
    };
    auto nextWord = [&](std::size_t at) {
        while (at < cleaned.size() && cleaned[at] == ' ') ++at;
        return at;
    };
    // Example: "MARY ANN SMITH" with an override for "MARY ANN" (longest 2). The runs from 0 end
    // at 4 and 8, and "MARY ANN" matches and is passed with its cultures. "SMITH" then becomes the
    // pending stretch, flushed after the loop.
    for (std::size_t first = nextWord(0); first < cleaned.size();) {
        // The ends of the runs of one to `longest` words from this one.
        std::size_t ends[16];
        // Sixteen run ends fit on the stack; a longer longest phrase moves them into a vector of
        // that size.
        std::vector<std::size_t> moreEnds;
        std::size_t* end = ends;
        std::size_t runs = 0;
        if (longest > 16) {
            moreEnds.resize(longest);
            end = moreEnds.data();
        }
        // Collects up to longest run ends, fewer near the end of the text; end[r] closes the run
        // of r + 1 words.
        for (std::size_t at = first; runs < longest && at < cleaned.size(); at = nextWord(end[runs++])) {
            end[runs] = wordEnd(at);
        }
        CultureSet cultures;
        std::size_t matched = 0;
        // Longest run first, so an override of more words wins over a shorter one starting at the
        // same word.
        for (std::size_t r = runs; r-- > 0;) {
            cultures = overrides_.getOverride(std::string_view(cleaned.data() + first, end[r] - first), field);
            if (cultures.value() != 0) {
                matched = r + 1;
                break;
            }
        }
        // An unmatched word extends the pending stretch, which starts at the stretch's first word
        // and now ends after this one.
        if (matched == 0) {
            if (pendingBegin == std::string::npos) pendingBegin = first;
            pendingEnd = end[0];
            first = nextWord(end[0]);
            continue;
        }
        flush();
        // The overridden run becomes a segment of its own carrying the override cultures, which
        // decideSegment adds and nothing else.
        coa::RawSegment overridden(field, cleaned.substr(first, end[matched - 1] - first));
        overridden.overrides = cultures;
        each(overridden);
        first = nextWord(end[matched - 1]);
    }
    flush();
}

void NC_COAImpl::parseOverrides(const std::string& text, std::vector<ParseInfo>& out, NameFieldType field) const {
    // Word bounds as begin and end offsets. Any run of blanks separates words, including leading
    // and trailing ones.
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && text[i] != ' ') ++i;
        words.emplace_back(begin, i);
    }
    // No override names more words than the longest one: runs from a word
    // look only that far ahead, so a field costs words times that length.
    const std::size_t longest = overrides_.longestPhrase(field);
    std::size_t first = 0;
    while (first < words.size()) {
        bool matched = false;
        // A longest phrase of 0 leaves no run to try, so each word is passed alone with an empty
        // culture set.
        const std::size_t end = std::min(words.size(), first + longest);
        // Tries runs from first through last, longest first. A match consumes every word of the
        // run, and the scan resumes after last.
        for (std::size_t last = end; last-- > first;) {
            const std::string_view run(text.data() + words[first].first, words[last].second - words[first].first);
            const CultureSet cultures = overrides_.getOverride(run, field);
            if (cultures.value() == 0) continue;
            out.push_back({std::string(run), cultures});
            first = last + 1;
            matched = true;
            break;
        }
        if (!matched) {
            out.push_back({text.substr(words[first].first, words[first].second - words[first].first), CultureSet()});
            ++first;
        }
    }
}

// ---------------------------------------------------------------- one segment

void NC_COAImpl::decideSegment(coa::RawSegment& segment, classifier::Results* results, CultureRollup& rollup,
                               std::ostream* log) const {
    // Sources are tried in this order: override, rule, fixed names, certain classifier. Each
    // returns as soon as it settles the phrase; only then are countries weighed.
    if (segment.overrides.value() != 0) {
        rollup.addCultures(segment.overrides);
        return;
    }
    // Frequency classes and significances serve the rules alone.
    if (rules_.mayFireByCountry(segment)) {
        signify(segment);
        const CultureSet cultures = rules_.applyRules(segment);
        // A rule that fires settles the phrase; otherwise the other sources
        // still have their say.
        if (cultures.value() != 0) {
            rollup.addCultures(cultures);
            return;
        }
    }
    // Two fixed names skip the classifier and the name data: JEAN adds cultures 1 and 7, HOOVER
    // culture 1.
    if (segment.text == "JEAN") {
        rollup.addCulture(1);
        rollup.addCulture(7);
        return;
    }
    if (segment.text == "HOOVER") {
        rollup.addCulture(1);
        return;
    }

    // The classifier's cultures go into a rollup of their own. It is used whole when certain or
    // when the countries say nothing, and otherwise only passed to weigh.
    CultureRollup classifierRollup;
    const int ncStatus = getNCStatus(segment, results, classifierRollup);
    if (ncStatus == NC_CERTAIN) {
        rollup = classifierRollup;
        return;
    }
    // percentify and sortStats prepare segment.stats. getCOAStatus then fills sums, shares in
    // thousandths of a percent indexed by partition, and order, which lists partitions and ends at
    // -1.
    percentify(segment);
    sortStats(segment);
    int sums[PARTITIONS], order[PARTITIONS];
    const int coaStatus = getCOAStatus(segment, sums, order);
    if (log) {
        *log << segment.text << " (field " << segment.field << "): classifier status " << ncStatus
             << ", country status " << coaStatus << "\n ";
        // Lists country shares up to the first one of zero or less.
        for (const coa::RawCOAStat& s : segment.stats) {
            if (s.percent <= 0) break;
            *log << ' ' << tables_.getName(static_cast<short>(s.coaCode)) << ' ' << s.percent;
        }
        *log << "\n  partitions:";
        for (int i = 0; i < PARTITIONS && order[i] != -1; ++i) *log << ' ' << order[i] << '=' << sums[order[i]];
        *log << '\n';
    }
    // No country evidence: the classifier's rollup stands, or culture 0 when the classifier
    // decided nothing either.
    if (coaStatus == COA_NONE) {
        if (ncStatus == NC_NONE) {
            rollup.addCulture(0);
        } else {
            rollup = classifierRollup;
        }
        return;
    }
    // results->marked() is the classifier's culture, which the NC_CULTURE case compares with the
    // top partition.
    weigh(ncStatus, results->marked(), coaStatus, sums, order, classifierRollup, rollup);
}

void NC_COAImpl::weigh(int ncStatus, Culture k, int coaStatus, const int* sums, const int* order,
                       CultureRollup classifierRollup, CultureRollup& rollup) {
    // Countries were found but give no culture, so culture 0 whatever the classifier said.
    if (coaStatus == COA_NO_CULTURE) {
        rollup.addCulture(0);
        return;
    }
    // several means getCOAStatus reported more than one partition; the cases below then look past
    // order[0].
    const bool several = coaStatus == COA_PARTITIONS;
    const int p0 = order[0];
    switch (ncStatus) {
    case NC_NONE:
        if (several) {
            nearTop(rollup, sums, order);
        } else {
            strongTop(rollup, sums, order);
        }
        return;
    case NC_CULTURE: {
        // One partition is taken only when it is the classifier's culture and above 30 %;
        // otherwise culture 0.
        if (!several) {
            if (p0 == k && sums[k] > STRONG) {
                take(rollup, k);
            } else {
                rollup.addCulture(0);
            }
            return;
        }
        // Several partitions against one culture.
        const int m = static_cast<int>(0.9 * sums[p0]);
        // The runner-up is below 90 % of the top, so the top wins if the classifier agrees or it
        // is above 30 %. Example: 50000 and 40000 give m 45000, so the top is taken.
        if (sums[order[1]] < m) {
            if (p0 == k || sums[p0] > STRONG) {
                take(rollup, p0);
            } else {
                rollup.addCulture(0);
            }
            return;
        }
        // Near ties: every partition above m goes into separate. If all of them share one group,
        // the group replaces them. Example: 1 at 40000 and 4 at 38000 (m 36000) give group 19,
        // while 1 and 3 give both cultures.
        CultureRollup separate;
        bool groups[HAN + 1] = {};
        bool other = false;
        for (int i = 0; i < PARTITIONS && order[i] != -1 && sums[order[i]] > m; ++i) {
            take(separate, order[i]);
            const int g = groupOf(order[i]);
            if (g == 0) {
                other = true;
            } else {
                groups[g] = true;
            }
        }
        const int noted = groups[SOUTHWEST_ASIAN] + groups[EUROPEAN] + groups[HAN] + other;
        if (noted == 1 && !other) {
            rollup.addGroup(groups[SOUTHWEST_ASIAN] ? SOUTHWEST_ASIAN : groups[EUROPEAN] ? EUROPEAN : HAN);
        } else {
            rollup = separate;
        }
        return;
    }
    case NC_GROUP: {
        // classifierRollup is this call's own copy, so denotePhraseInfo changes nothing the caller
        // holds.
        classifierRollup.denotePhraseInfo();
        if (!several) {
            // The classifier's group is picked in the order southwest Asian, European, Han. The
            // lone partition stays a culture if it is in that group; otherwise strongTop decides.
            int group = 0;
            if (classifierRollup.swaCnt > 0) {
                group = SOUTHWEST_ASIAN;
            } else if (classifierRollup.euroCnt > 0) {
                group = EUROPEAN;
            } else if (classifierRollup.hanCnt > 0) {
                group = HAN;
            }
            if (group != 0 && groupOf(p0) == group) {
                rollup.addCulture(p0);
            } else {
                strongTop(rollup, sums, order);
            }
            return;
        }
        // With several partitions the group is picked in a different order: European first, then
        // southwest Asian, then Han.
        int g = 0;
        if (classifierRollup.euroCnt > 0) {
            g = EUROPEAN;
        } else if (classifierRollup.swaCnt > 0) {
            g = SOUTHWEST_ASIAN;
        } else if (classifierRollup.hanCnt > 0) {
            g = HAN;
        }
        // A missing third partition counts as partition 0, which has no group.
        int inGroup = 0;
        // Looks at the first three entries of order; two of them in the classifier's group give
        // the group. Example: order 1, 4, 3 against group 19 counts two.
        for (int i = 0; i < 3; ++i) {
            const int p = order[i] == -1 ? 0 : order[i];
            if (g != 0 && groupOf(p) == g) ++inGroup;
        }
        if (inGroup >= 2) {
            rollup.addGroup(g);
        } else {
            nearTop(rollup, sums, order);
        }
        return;
    }
    // Several classifier cultures defer to the partitions near the top.
    case NC_CULTURES:
        nearTop(rollup, sums, order);
        return;
    // Any other status, NC_CERTAIN included, adds nothing; decideSegment returns before weighing a
    // certain phrase.
    default:
        return;
    }
}

int NC_COAImpl::getNCStatus(const coa::RawSegment& segment, classifier::Results* results, CultureRollup& rollup) const {
    // The field flags tell the classifier whether the text is a surname (field 2) or a given name
    // (field 1). results receives its decision, marks and token scores.
    classifier_->associate(segment.text.c_str(), results, false, segment.field == 2, segment.field == 1, true, option_);
    int status = NC_NONE;
    switch (results->decision(option_)) {
    case classifier::DECISION_NONE:
        rollup.addCulture(0);
        status = NC_NONE;
        break;
    case classifier::DECISION_CULTURE:
        rollup.addCulture(results->marked());
        status = NC_CULTURE;
        break;
    // A marked value outside 18 to 20 adds no group; the rollup stays empty while the status is
    // still NC_GROUP.
    case classifier::DECISION_GROUP: {
        const Culture g = results->marked();
        if (g >= SOUTHWEST_ASIAN && g <= HAN) rollup.addGroup(g);
        status = NC_GROUP;
        break;
    }
    case classifier::DECISION_CULTURES:
        for (int i = 0; i < ROLLUP_CULTURES; ++i) {
            if (results->marked(i)) rollup.addCulture(i);
        }
        status = NC_CULTURES;
        break;
    // Several groups count as no decision: culture 0 with NC_NONE. Any unlisted decision leaves
    // the rollup empty.
    case classifier::DECISION_GROUPS:
        rollup.addCulture(0);
        status = NC_NONE;
        break;
    default:
        status = NC_NONE;
        break;
    }
    // A dictionary hit for a culture the classifier decided makes it certain.
    for (classifier::TokenCursor* t = results->tokens(); t->valid(); t->advance()) {
        // A token scoring exactly 1.0 for any marked culture makes the phrase certain. The rollup
        // already holds the decision's cultures, and decideSegment uses them as they are.
        for (int i = 0; i < ROLLUP_CULTURES; ++i) {
            if (results->marked(i) && t->score(i, option_) == 1.0) return NC_CERTAIN;
        }
    }
    return status;
}

// ---------------------------------------------------------------- reductions

void NC_COAImpl::groupTranslation(int* a, int& count) {
    // a is indexed by culture; each complete group is cleared and replaced by its group entry.
    // count adds a group's member count, then every nonzero entry from 1 on, new group entries
    // included. Example: 3, 5 and 17 alone give count 4.
    count = 0;
    if (a[3] && a[5] && a[17]) {
        a[3] = a[5] = a[17] = 0;
        a[HAN] = 1;
        count += 3;
    }
    if (a[1] && a[7] && a[8] && a[4]) {
        a[1] = a[7] = a[8] = a[4] = 0;
        a[EUROPEAN] = 1;
        count += 4;
    }
    if (a[16] && a[2] && a[12] && a[13]) {
        a[16] = a[2] = a[12] = a[13] = 0;
        a[SOUTHWEST_ASIAN] = 1;
        count += 4;
    }
    for (int i = 1; i < ROLLUP_CULTURES; ++i) {
        if (a[i] > 0) ++count;
    }
    // When only culture 0 is set, count is 1, and forceRollup returns 0 for it.
    if (count == 0 && a[0] > 0) count = 1;
}

Culture NC_COAImpl::findCommonGroup(const int* a) {
    bool european = false, southwestAsian = false, han = false, other = false;
    for (int i = 1; i < ROLLUP_CULTURES; ++i) {
        if (!a[i]) continue;
        // Entries 18 to 20 are their own group, members go by groupOf, and anything else is other.
        const int g = i >= SOUTHWEST_ASIAN && i <= HAN ? i : groupOf(i);
        if (g == EUROPEAN) {
            european = true;
        } else if (g == SOUTHWEST_ASIAN) {
            southwestAsian = true;
        } else if (g == HAN) {
            han = true;
        } else {
            other = true;
        }
    }
    // Exactly one kind must be present, and other alone also gives 0. Example: cultures 1 and 4
    // give EUROPEAN; 1 and 3 give 0.
    if (european + southwestAsian + han + other != 1) return 0;
    if (european) return EUROPEAN;
    if (southwestAsian) return SOUTHWEST_ASIAN;
    if (han) return HAN;
    return 0;
}

// r is a copy, so the translations and added groups below never reach the caller's rollup.
Culture NC_COAImpl::forceRollup(CultureRollup r) {
    // A positive sharedweight decides from sharedCults alone, and unionCults is not read.
    // groupTranslation overwrites the weight with its count.
    if (r.sharedweight > 0) {
        groupTranslation(r.sharedCults, r.sharedweight);
        // With one counted entry, that culture is returned, searched from 0. With more than six, 0
        // comes back without looking for a group.
        if (r.sharedweight == 1) {
            for (int i = 0; i < ROLLUP_CULTURES; ++i) {
                if (r.sharedCults[i]) return i;
            }
            return 0;
        }
        return r.sharedweight <= 6 ? findCommonGroup(r.sharedCults) : 0;
    }
    // With sigIndex 0 the union stands only if a group's count equals k (posPhraseCount less the
    // culture-0 count) and the culture-0 count is at most k. Example: 3 phrases with one at 0 give
    // k 2, so euroCnt 2 adds EUROPEAN.
    if (r.sigIndex == 0) {
        const int k = r.posPhraseCount - r.unionCults[0];
        const int u = r.unionCults[0];
        bool applied = false;
        if (r.euroCnt == k && u <= k) {
            r.addGroup(EUROPEAN);
            applied = true;
        }
        if (r.swaCnt == k && u <= k) {
            r.addGroup(SOUTHWEST_ASIAN);
            applied = true;
        }
        if (r.hanCnt == k && u <= k) {
            r.addGroup(HAN);
            applied = true;
        }
        if (!applied) return 0;
    }
    groupTranslation(r.unionCults, r.unionweight);
    // The union search starts at culture 1, so a union holding only culture 0 returns 0.
    if (r.unionweight == 1) {
        for (int i = 1; i < ROLLUP_CULTURES; ++i) {
            if (r.unionCults[i]) return i;
        }
        return 0;
    }
    return r.unionweight <= 6 ? findCommonGroup(r.unionCults) : 0;
}

namespace {

// Hands each culture of the rollup's list to add, ascending.
template <typename Add>
void eachListed(CultureRollup& r, Add add) {
    // No positive phrase: the list is culture 0 alone.
    if (r.posPhraseCount == 0) {
        add(0);
        return;
    }
    // maximizeGroups rewrites the array in place, which is why listRollup and listSet take the
    // rollup by value.
    if (r.sharedweight > 0) {
        CultureRollup::maximizeGroups(r.sharedCults);
        for (int i = 0; i < ROLLUP_CULTURES; ++i) {
            if (r.sharedCults[i] > 0) add(i);
        }
        return;
    }
    CultureRollup::maximizeGroups(r.unionCults);
    // Same test as in forceRollup, but nothing is added to the union when it passes; a failing
    // test lists culture 0 alone.
    bool listUnion = r.sigIndex != 0;
    if (!listUnion) {
        const int k = r.posPhraseCount - r.unionCults[0];
        const int u = r.unionCults[0];
        listUnion = (r.euroCnt == k || r.swaCnt == k || r.hanCnt == k) && u <= k;
    }
    if (!listUnion) {
        add(0);
        return;
    }
    // Culture 0 is never listed from the union; a union with no other entry lists nothing.
    for (int i = 1; i < ROLLUP_CULTURES; ++i) {
        if (r.unionCults[i] > 0) add(i);
    }
}

}  // namespace

void NC_COAImpl::listRollup(CultureRollup r, std::vector<Culture>& out) {
    out.clear();
    eachListed(r, [&](Culture c) { out.push_back(c); });
}

CultureSet NC_COAImpl::listSet(CultureRollup r) {
    std::int64_t bits = 0;
    // Bit c is set for each listed culture c, so culture 0 sets bit 0.
    eachListed(r, [&](Culture c) { bits |= std::int64_t(1) << c; });
    return CultureSet(bits);
}

// ---------------------------------------------------------------- facade

NC_COA::NC_COA() : impl_(new NC_COAImpl()) {}

// Defaulted here, where NC_COAImpl is complete, because std::unique_ptr needs the full type to
// delete it.
NC_COA::~NC_COA() = default;

void NC_COA::setOverride(const std::string& name, NameFieldType field, CultureSet cultures) {
    impl_->setOverride(name, field, cultures);
}

void NC_COA::setRule(const std::vector<std::string>& countryCodes, CultureSet cultures, NameFieldType field,
                     int significance, int frequency, int marginalPercent) {
    impl_->setRule(countryCodes, cultures, field, significance, frequency, marginalPercent);
}

void NC_COA::decide(const char* surname, const char* givenName, Decision& decision) const {
    impl_->decide(surname, givenName, decision);
}

void NC_COA::decide(const std::string& surname, const std::string& givenName, Decision& decision) const {
    impl_->decide(surname, givenName, decision);
}

void NC_COA::decide(const char* surname, const char* givenName, DecisionVector& decision) const {
    impl_->decide(surname, givenName, decision);
}

void NC_COA::decide(const std::string& surname, const std::string& givenName, DecisionVector& decision) const {
    impl_->decide(surname, givenName, decision);
}

// The combined forms pass a null log explicitly, since scratch follows the log in the impl's
// parameters.
void NC_COA::decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionVector& lists,
                    classifier::Results* scratch) const {
    impl_->decide(surname, givenName, decision, lists, nullptr, scratch);
}

void NC_COA::decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionSets& sets,
                    classifier::Results* scratch) const {
    impl_->decide(surname, givenName, decision, sets, nullptr, scratch);
}

CultureSet NC_COA::getDefinedCultures() const { return impl_->getDefinedCultures(); }

// Reads no instance state, so it can be called without constructing NC_COA.
std::string NC_COA::version() { return versionText(); }

}  // namespace cc
}  // namespace onomix
