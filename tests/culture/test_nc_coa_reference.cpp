// The culture decision against the way it was made before it was sped up:
// each form (one culture, lists of cultures) decided on its own from a
// fresh classifier result object, every phrase's country statistics ranked
// and every rule evaluated whenever the rule book holds rules. The new path
// decides both forms from one decision of the fields, ranks only for a rule
// with a margin, leaves the rules' statistics out when no rule is filed
// under a country of the phrase, and takes the classifier's token scores
// from a scratch that a parse of the same name has filled. Over every text
// of the name corpus and of the sample lists, without custom cultures, and
// with the sample's overrides and rules beside rules that fire and test
// margins, both must give the same cultures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "culture/COATableData.h"
#include "culture/Classifier.h"
#include "culture/NC_COA.h"
#include "culture/NC_COAImpl.h"
#include "culture/RuleBook.h"
#include "support/corpus_texts.h"

using namespace onomix;
using namespace onomix::cc;
using onomix::coa::RawCOAStat;
using onomix::coa::RawSegment;

namespace {

// ---- the rules as they were evaluated ----

// A rule as given to setRule, filed as the rule book files it: under each of
// its countries in the order of the calls, numbered per field.
struct OldRule {
    std::vector<int> countries;
    CultureSet cultures;
    int significance, frequency, marginalPercent, id;
};

class OldRules {
public:
    void add(const std::vector<int>& countries, CultureSet cultures, NameFieldType field, int significance,
             int frequency, int marginalPercent) {
        const int t = field == 2 ? 0 : 1;
        rules_[t].push_back({countries, cultures, significance, frequency, marginalPercent, counters_[t]++});
    }
    bool empty() const { return rules_[0].empty() && rules_[1].empty(); }

    CultureSet apply(const RawSegment& segment) const {
        const int t = segment.field == 2 ? 0 : segment.field == 1 ? 1 : -1;
        if (t < 0) return CultureSet();
        struct Applied {
            const OldRule* rule;
            int significance, frequency, hits;
        };
        std::vector<int> position(static_cast<size_t>(counters_[t]), -1);
        std::vector<Applied> applied;
        std::vector<const RawCOAStat*> ranked;
        for (const RawCOAStat& stat : segment.stats) {
            const double s = stat.significance;
            auto at = ranked.begin();
            while (at != ranked.end() && (*at)->significance > s) ++at;
            if (at != ranked.end() || s > 0) ranked.insert(at, &stat);
            if (stat.coaCode < 0 || stat.coaCode >= 256 || s < 1) continue;
            for (const OldRule& rule : rules_[t]) {
                if (std::find(rule.countries.begin(), rule.countries.end(), stat.coaCode) == rule.countries.end())
                    continue;
                // Filed once per country it names, repeats included.
                const long copies = std::count(rule.countries.begin(), rule.countries.end(), stat.coaCode);
                for (long c = 0; c < copies; ++c) {
                    int& slot = position[static_cast<size_t>(rule.id)];
                    if (slot >= 0) {
                        Applied& a = applied[static_cast<size_t>(slot)];
                        a.significance = static_cast<int>(a.significance + s);
                        a.frequency += stat.frequency;
                        a.hits += 1;
                    } else {
                        slot = static_cast<int>(applied.size());
                        applied.push_back({&rule, static_cast<int>(s), stat.frequency, 1});
                    }
                }
            }
        }
        int64_t result = 0;
        for (const Applied& a : applied) {
            const OldRule& rule = *a.rule;
            if (a.significance < rule.significance || a.frequency / a.hits < rule.frequency) continue;
            bool fires = true;
            if (rule.marginalPercent >= 0) {
                for (const RawCOAStat* stat : ranked) {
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

private:
    std::vector<OldRule> rules_[2];
    int counters_[2] = {0, 0};
};

// ---- the decision as it was made ----

class OldDecision {
public:
    OldDecision(const NC_COAImpl& impl, const OldRules& rules, const RuleBook& book)
        : impl_(impl), rules_(rules), book_(book), classifier_(classifier::Classifier::instance()) {}

    // Both forms as each was made on its own: the fields decided (which
    // depends on nothing but the texts, so once serves both here), then
    // each form's reductions on its own copies of the field rollups.
    void decide(const std::string& surname, const std::string& givenName, Decision& decision, DecisionVector& lists) {
        CultureRollup surnames, givenNames;
        decideFields(surname, givenName, surnames, givenNames);
        {
            CultureRollup s = surnames, g = givenNames;
            decision.surname = NC_COAImpl::forceRollup(s);
            decision.givenName = NC_COAImpl::forceRollup(g);
            s.chooseAlternate();
            g.chooseAlternate();
            CultureRollup whole;
            join(s, g, whole);
            whole.chooseAlternate();
            decision.wholeName = NC_COAImpl::forceRollup(whole);
        }
        {
            CultureRollup s = surnames, g = givenNames;
            NC_COAImpl::listRollup(s, lists.surname);
            NC_COAImpl::listRollup(g, lists.givenName);
            s.chooseAlternate();
            g.chooseAlternate();
            CultureRollup whole;
            join(s, g, whole);
            NC_COAImpl::listRollup(whole, lists.wholeName);
        }
    }

    // Rule evaluations whose old and new results were compared, and of
    // those the ones where a rule fired.
    size_t rulesCompared = 0, rulesFired = 0;

private:
    void decideFields(const std::string& surname, const std::string& givenName, CultureRollup& surnameRollup,
                      CultureRollup& givenNameRollup) {
        classifier::Results* results = classifier_->allocate();
        auto decideAll = [&](const std::string& text, NameFieldType type, CultureRollup& field) {
            impl_.eachSegment(text, type, [&](RawSegment& segment) {
                if (segment.text.size() == 1) return;
                CultureRollup rollup;
                decideSegment(segment, results, rollup);
                rollup.denotePhraseInfo();
                field.joinWith(rollup);
            });
        };
        decideAll(surname, 2, surnameRollup);
        decideAll(givenName, 1, givenNameRollup);
        classifier_->release(results);
    }

    void decideSegment(RawSegment& segment, classifier::Results* results, CultureRollup& rollup) {
        if (segment.overrides.value() != 0) {
            rollup.addCultures(segment.overrides);
            return;
        }
        if (!rules_.empty()) {
            const bool mayFire = book_.mayFire(segment);
            impl_.signify(segment);
            const CultureSet cultures = rules_.apply(segment);
            // The rule book of the new path, on the same statistics.
            EXPECT_EQ(cultures.value(), book_.applyRules(segment).value()) << segment.text;
            if (!mayFire) {
                EXPECT_EQ(0, cultures.value()) << segment.text;
            }
            ++rulesCompared;
            if (cultures.value() != 0) {
                ++rulesFired;
                rollup.addCultures(cultures);
                return;
            }
        }
        if (segment.text == "JEAN") {
            rollup.addCulture(1);
            rollup.addCulture(7);
            return;
        }
        if (segment.text == "HOOVER") {
            rollup.addCulture(1);
            return;
        }
        CultureRollup classifierRollup;
        const int ncStatus = impl_.getNCStatus(segment, results, classifierRollup);
        if (ncStatus == NC_CERTAIN) {
            rollup = classifierRollup;
            return;
        }
        impl_.percentify(segment);
        std::sort(segment.stats.begin(), segment.stats.end());
        // The sort moved entries anywhere: the segmentation clears them all.
        segment.written.fill(~std::uint64_t(0));
        int sums[PARTITIONS], order[PARTITIONS];
        const int coaStatus = NC_COAImpl::getCOAStatus(segment, sums, order);
        if (coaStatus == COA_NONE) {
            if (ncStatus == NC_NONE)
                rollup.addCulture(0);
            else
                rollup = classifierRollup;
            return;
        }
        NC_COAImpl::weigh(ncStatus, results->marked(), coaStatus, sums, order, classifierRollup, rollup);
    }

    const NC_COAImpl& impl_;
    const OldRules& rules_;
    const RuleBook& book_;
    const classifier::Classifier* classifier_;
};

// ---- inputs ----

// The first column of every corpus file and the surname and given-name
// columns of the sample lists.
std::vector<std::string> corpusAndSampleTexts() {
    return testsupport::corpusAndSampleTexts({ONOMIX_NAME_CORPUS, ONOMIX_OTHER_NAMES}, ONOMIX_SAMPLE_DIR);
}

std::string describe(const Decision& d, const DecisionVector& v) {
    std::ostringstream out;
    out << d.surname << "/" << d.givenName << "/" << d.wholeName << " [";
    for (const std::vector<Culture>* list : {&v.surname, &v.givenName, &v.wholeName}) {
        for (Culture c : *list) out << c << ",";
        out << ";";
    }
    out << "]";
    return out.str();
}

std::string describe(const Decision& d, const DecisionSets& v) {
    std::ostringstream out;
    out << d.surname << "/" << d.givenName << "/" << d.wholeName << " {" << v.surname.value() << ","
        << v.givenName.value() << "," << v.wholeName.value() << "}";
    return out.str();
}

// The lists as the sets of the set form.
DecisionSets setsOf(const DecisionVector& v) {
    auto bits = [](const std::vector<Culture>& list) {
        int64_t b = 0;
        for (Culture c : list) b |= int64_t(1) << c;
        return CultureSet(b);
    };
    return {bits(v.givenName), bits(v.surname), bits(v.wholeName)};
}

struct Configuration {
    // Overrides: name, field (0 both), cultures.
    std::vector<std::tuple<const char*, int, int64_t>> overrides;
    // Rules: countries, cultures, field (0 both), significance, frequency,
    // margin.
    struct Rule {
        std::vector<std::string> countries;
        int64_t cultures;
        int field, significance, frequency, margin;
    };
    std::vector<Rule> rules;
};

const int64_t SOUTHWEST = (1LL << 2) | (1LL << 12) | (1LL << 13) | (1LL << 16);

// The sample's custom-culture file, and beside it rules over common
// countries that fire, with and without margins (the ranking of the
// statistics), with a repeated country, and rules that never reach their
// thresholds.
Configuration custom() {
    return {{{"NGUYEN", 2, 1LL << 17},
             {"KIM", 2, 1LL << 5},
             {"LEE", 0, (1LL << 1) | (1LL << 3) | (1LL << 5)},
             {"MOHAMMED", 1, SOUTHWEST},
             {"MUHAMMAD", 1, SOUTHWEST},
             {"VAN DER", 2, 1LL << 43}},
            {{{"CH", "AT"}, 1LL << 41, 0, 40, 20, -1},
             {{"GB", "AU", "CA", "IE", "NZ"}, 1LL << 42, 2, 30, 10, 0},
             {{"DE", "AT", "CH"}, 1LL << 43, 0, 20, 10, 25},
             {{"ES", "MX", "AR", "CO"}, 1LL << 44, 1, 25, 10, 10},
             {{"IN"}, 1LL << 45, 0, 30, 10, 50},
             {{"CN", "TW", "CN"}, 1LL << 46, 2, 10, 10, 100},
             {{"RU", "UA", "BY"}, 1LL << 47, 0, 30, 10, -1},
             {{"FR"}, 1LL << 48, 1, 99, 90, 0},
             {{"JP"}, 1LL << 49, 0, 50, 30, 10000}}};
}

// Decides every text of the corpus and the sample lists both ways, in
// both fields, under the configuration's overrides and rules.
void compareOverTheCorpus(const Configuration& config) {
    const std::vector<std::string> texts = corpusAndSampleTexts();
    ASSERT_GT(texts.size(), 18000u);
    const classifier::Classifier* classifier = classifier::Classifier::instance();
    const coa::COATableData tables;

    NC_COAImpl impl;
    OldRules oldRules;
    RuleBook book;
    for (const auto& o : config.overrides) {
        for (NameFieldType field = 1; field <= 2; ++field)
            if (std::get<1>(o) == 0 || std::get<1>(o) == field)
                impl.setOverride(std::get<0>(o), field, CultureSet(std::get<2>(o)));
    }
    for (const Configuration::Rule& r : config.rules) {
        std::vector<int> codes;
        for (const std::string& c : r.countries) codes.push_back(tables.getCoaCode(c));
        for (NameFieldType field = 1; field <= 2; ++field) {
            if (r.field != 0 && r.field != field) continue;
            impl.setRule(r.countries, CultureSet(r.cultures), field, r.significance, r.frequency, r.margin);
            oldRules.add(codes, CultureSet(r.cultures), field, r.significance, r.frequency, r.margin);
            book.setRule(codes, CultureSet(r.cultures), field, r.significance, r.frequency, r.margin);
        }
    }
    OldDecision old(impl, oldRules, book);

    // The scratch of the new path lives across names, as a service's pooled
    // one does; for each name it first holds what a parse of the whole text
    // scored (each word in both fields), as when a list record is parsed and
    // its readings decided.
    classifier::Results* scratch = classifier->allocate();
    size_t differences = 0, decided = 0;
    // Each text once as a surname, with the next text as given name, so
    // every text is decided in both fields; every 97th pair also with the
    // fields swapped and as one field of both texts.
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string& a = texts[i];
        const std::string& b = texts[(i + 1) % texts.size()];
        std::vector<std::pair<std::string, std::string>> inputs{{a, b}};
        if (i % 97 == 0) {
            inputs.push_back({b, a});
            inputs.push_back({a + " " + b, ""});
            inputs.push_back({"", b + " " + a});
        }
        for (const auto& in : inputs) {
            scratch->keepTokenScores(true);
            const std::string whole = in.second + " " + in.first;
            classifier->associate(scratch, whole.c_str(), whole.c_str(), true, false);

            // Every other name through the form with sets.
            const bool asSets = i % 2 == 1;
            Decision one, oldOne;
            DecisionVector lists, oldLists;
            DecisionSets sets;
            if (asSets)
                impl.decide(in.first, in.second, one, sets, nullptr, scratch);
            else
                impl.decide(in.first, in.second, one, lists, nullptr, scratch);
            old.decide(in.first, in.second, oldOne, oldLists);
            scratch->keepTokenScores(false);
            ++decided;
            const std::string expected = asSets ? describe(oldOne, setsOf(oldLists)) : describe(oldOne, oldLists),
                              got = asSets ? describe(one, sets) : describe(one, lists);
            if (expected != got && ++differences <= 10)
                ADD_FAILURE() << "surname \"" << in.first << "\", given name \"" << in.second << "\": " << expected
                              << " before, " << got << " now";
        }
    }
    classifier->release(scratch);
    EXPECT_EQ(0u, differences);
    EXPECT_GT(decided, texts.size());
    if (!config.rules.empty()) {
        // The rules were evaluated on the phrases, and many fired.
        EXPECT_GT(old.rulesCompared, texts.size());
        EXPECT_GT(old.rulesFired, 1000u);
    }
}

class DecisionReference : public ::testing::Test {
protected:
    // The embedded name data built from the corpus.
    void SetUp() override { unsetenv("ONOMIX_KDX_IMAGE"); }
};

TEST_F(DecisionReference, NoCustomCultures) { compareOverTheCorpus({{}, {}}); }

TEST_F(DecisionReference, OverridesAndRules) { compareOverTheCorpus(custom()); }

// Decisions read the decision object only, each with a classifier result
// object of its own: eight threads deciding the same names at once, with
// and without a scratch of their own, get what one thread gets.
TEST(NC_COAThreads, DecisionsOnManyThreadsMatchOneThread) {
    unsetenv("ONOMIX_KDX_IMAGE");
    const std::vector<std::string> all = corpusAndSampleTexts();
    std::vector<std::string> texts;
    for (size_t i = 0; i < all.size(); i += all.size() / 120) texts.push_back(all[i]);
    NC_COA decision;
    const coa::COATableData tables;
    const Configuration config = custom();
    for (const auto& o : config.overrides)
        for (NameFieldType field = 1; field <= 2; ++field)
            if (std::get<1>(o) == 0 || std::get<1>(o) == field)
                decision.setOverride(std::get<0>(o), field, CultureSet(std::get<2>(o)));
    for (const Configuration::Rule& r : config.rules)
        for (NameFieldType field = 1; field <= 2; ++field)
            if (r.field == 0 || r.field == field)
                decision.setRule(r.countries, CultureSet(r.cultures), field, r.significance, r.frequency, r.margin);

    // Name k: text k as surname, the next as given name; `shift` starts each
    // thread elsewhere, so that different names are decided at once.
    const classifier::Classifier* classifier = classifier::Classifier::instance();
    auto run = [&](size_t shift, std::vector<std::string>& out) {
        out.assign(texts.size(), "");
        classifier::Results* scratch = classifier->allocate();
        for (size_t n = 0; n < texts.size(); ++n) {
            const size_t k = (n + shift) % texts.size();
            const std::string &sn = texts[k], &gn = texts[(k + 1) % texts.size()];
            Decision one, pooled;
            DecisionVector lists, pooledLists;
            scratch->keepTokenScores(true);
            decision.decide(sn, gn, one, lists, scratch);
            scratch->keepTokenScores(false);
            decision.decide(sn, gn, pooled, pooledLists);
            out[k] = describe(one, lists) + " " + describe(pooled, pooledLists);
        }
        classifier->release(scratch);
    };
    std::vector<std::string> expected;
    run(0, expected);
    std::vector<std::vector<std::string>> got(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < got.size(); ++t) threads.emplace_back([&, t] { run(t * 15, got[t]); });
    for (std::thread& t : threads) t.join();
    for (const std::vector<std::string>& g : got) EXPECT_EQ(expected, g);
}

}  // namespace
