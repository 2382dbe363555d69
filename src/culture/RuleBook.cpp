#include "culture/RuleBook.h"

#include <algorithm>

#include "runtime/pxexcept.h"

namespace onomix {
namespace cc {

namespace {

[[noreturn]] void refuse(const char* message, int value) { throw Exception(2, 'N', 67, message, value); }

// Table of a field: surnames 0, given names 1; -1 for other fields.
int tableOf(NameFieldType field) {
    if (field == 2) return 0;
    if (field == 1) return 1;
    return -1;
}

}  // namespace

RuleBook::RuleBook() : counters_{0, 0}, hasRules_(false) {}

RuleBook::~RuleBook() = default;

CultureSet RuleBook::setRule(const std::vector<int>& countries, CultureSet cultures, NameFieldType field,
                             int significance, int frequency, int marginalPercent) {
    hasRules_ = true;
    if (significance < 1 || significance > 100) refuse("Invalid significance value.", significance);
    if (frequency < 1 || frequency > 100) refuse("Invalid frequency value.", frequency);
    if (marginalPercent < -1 || marginalPercent > 10000) refuse("Invalid marginalPercent value.", marginalPercent);
    const int table = tableOf(field);
    if (countries.empty()) {
        // Only the two fields have rule numbers to use up.
        if (table >= 0) ++counters_[table];
        return cultures;
    }
    if (table < 0) refuse("Invalid rule NameFieldType.", field);
    // All indexes before anything is filed: a refused rule leaves no trace.
    for (int country : countries) {
        if (country < 0 || country >= TABLE_SIZE) refuse("Invalid country index.", country);
    }
    Rule rule;
    rule.cultures = cultures;
    rule.significance = significance;
    rule.frequency = frequency;
    rule.marginalPercent = marginalPercent;
    rule.id = counters_[table];
    rule.countries = countries;
    for (int country : countries) {
        std::unique_ptr<Rules>& entry = tables_[table][country];
        if (!entry) {
            entry.reset(new Rules());
            entry->reserve(50);
            filedUnder_[table].push_back(country);
        }
        entry->push_back(rule);
    }
    ++counters_[table];
    return cultures;
}

bool RuleBook::mayFire(const coa::RawSegment& segment) const {
    if (!hasRules_) return false;
    const int table = tableOf(segment.field);
    if (table < 0) return false;
    for (const coa::RawCOAStat& stat : segment.stats) {
        if (stat.rawCnt <= 0 && stat.significance < 1) continue;
        if (stat.coaCode >= 0 && stat.coaCode < TABLE_SIZE && tables_[table][stat.coaCode]) return true;
    }
    return false;
}

bool RuleBook::mayFireByCountry(const coa::RawSegment& segment) const {
    if (!hasRules_) return false;
    const int table = tableOf(segment.field);
    if (table < 0) return false;
    // Every other entry is empty or a country without rules of the field.
    for (int country : filedUnder_[table]) {
        if (country >= coa::COA_STAT_COUNT) continue;
        const coa::RawCOAStat& stat = segment.stats[static_cast<std::size_t>(country)];
        if (!(stat.rawCnt <= 0 && stat.significance < 1)) return true;
    }
    return false;
}

CultureSet RuleBook::applyRules(const coa::RawSegment& segment) const {
    if (!hasRules_) return CultureSet();
    const int table = tableOf(segment.field);
    if (table < 0) return CultureSet();

    // Where each rule stands among the applied ones (-1: not seen). A
    // rule book rarely holds many rules: they fit on the stack.
    const std::size_t ruleCount = static_cast<std::size_t>(counters_[table]);
    const std::size_t SMALL = 32;
    int positionBuffer[SMALL];
    AppliedRule appliedBuffer[SMALL];
    std::vector<int> positionHeap;
    std::vector<AppliedRule> appliedHeap;
    int* position = positionBuffer;
    AppliedRule* applied = appliedBuffer;
    if (ruleCount > SMALL) {
        positionHeap.resize(ruleCount);
        appliedHeap.resize(ruleCount);
        position = positionHeap.data();
        applied = appliedHeap.data();
    }
    std::fill(position, position + ruleCount, -1);
    std::size_t appliedCount = 0;

    // An entry the segment does not mark is all zero: no significance, so
    // no rule of it counts.
    segment.eachWritten(0, [&](int n) {
        const coa::RawCOAStat& stat = segment.stats[static_cast<std::size_t>(n)];
        if (stat.coaCode < 0 || stat.coaCode >= TABLE_SIZE) return;
        const double s = stat.significance;
        const Rules* rules = tables_[table][stat.coaCode].get();
        if (rules == nullptr || s < 1) return;
        for (const Rule& rule : *rules) {
            int& slot = position[static_cast<std::size_t>(rule.id)];
            if (slot >= 0) {
                AppliedRule& a = applied[static_cast<std::size_t>(slot)];
                a.significance = static_cast<int>(a.significance + s);
                a.frequency += stat.frequency;
                a.hits += 1;
            } else {
                slot = static_cast<int>(appliedCount);
                applied[appliedCount++] = {&rule, static_cast<int>(s), stat.frequency, 1};
            }
        }
    });

    // The statistics with a positive significance, highest first; of equal
    // ones the later stands first. Only a rule with a margin reads them, so
    // they are ranked when the first such rule gets that far.
    std::vector<const coa::RawCOAStat*> ranked;
    bool rankedYet = false;
    auto rank = [&]() {
        rankedYet = true;
        // Unmarked entries hold no significance: none would be placed.
        segment.eachWritten(0, [&](int n) {
            const coa::RawCOAStat& stat = segment.stats[static_cast<std::size_t>(n)];
            const double s = stat.significance;
            auto at = ranked.begin();
            while (at != ranked.end() && (*at)->significance > s) ++at;
            if (at != ranked.end() || s > 0) ranked.insert(at, &stat);
        });
    };

    std::int64_t result = 0;
    for (std::size_t i = 0; i < appliedCount; ++i) {
        const AppliedRule& a = applied[i];
        const Rule& rule = *a.rule;
        if (a.significance < rule.significance || a.frequency / a.hits < rule.frequency) continue;
        bool fires = true;
        if (rule.marginalPercent >= 0) {
            if (!rankedYet) rank();
            // The strongest country outside the rule must trail by the margin.
            for (const coa::RawCOAStat* stat : ranked) {
                bool inRule = false;
                for (int country : rule.countries) inRule = inRule || country == stat->coaCode;
                if (inRule) continue;
                const double other = stat->significance;
                fires = (a.significance - other) / other * 100 >= rule.marginalPercent;
                break;
            }
        }
        if (fires) result |= rule.cultures.value();
    }
    return CultureSet(result);
}

}  // namespace cc
}  // namespace onomix
