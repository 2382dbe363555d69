/*
 * Prints one name's classification in three parts: per-token lines, the decision, and the ranking.
 * It follows a fixed order. It allocates a Results from the classifier, fills it with associate,
 * reads tokens, decision and ranking from it, and hands it back with release. Each token line
 * gives its field, the cultures whose dictionary lookup succeeds, the three highest positive model
 * scores and a confidence value. The ranking reads the same object through BiTrigramResults.
 */
#ifndef ONOMIX_EXAMPLES_CLASSIFIER_REPORT_H
#define ONOMIX_EXAMPLES_CLASSIFIER_REPORT_H

// What the culture classifier makes of one name, printed for people: each
// token with its field, the cultures whose dictionary knows it and its best
// model scores; the decision with the cultures or groups it marked; the top
// five of the ranking. For an example program such as analyse_name:
//
//     printClassifierReport(std::cout, *onomix::classifier::Classifier::instance(), "SMITH", "JOHN");

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "culture/BiTrigramClassifier.h"
#include "runtime/zylculture.h"

inline void printClassifierReport(std::ostream& out, const onomix::classifier::Classifier& classifier,
                                  const char* surname, const char* givenName) {
    using namespace onomix::classifier;
    using onomix::info::Culture;
    // Indexed by the token's field number; any value outside 0..3 prints "?" instead.
    static const char* const fields[] = {"no field", "given name", "surname", "whole name"};
    // Every score is printed with four decimals, e.g. 0.5 as "0.5000".
    auto number = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.4f", v);
        return std::string(buf);
    };

    Results* results = classifier.allocate();
    classifier.associate(results, surname, givenName, false, false);
    const std::string text = results->name();
    out << "classifier: " << text << '\n';
    // A token's begin and end are offsets into the text from name(), so the substring is the token
    // as the classifier saw it.
    for (TokenCursor* t = results->tokens(); t->valid(); t->advance()) {
        const int field = t->field();
        out << "  " << text.substr(t->begin(), t->end() - t->begin()) << " ("
            << (field >= 0 && field <= 3 ? fields[field] : "?") << ")\n    dictionary:";
        bool any = false;
        std::vector<std::pair<double, int>> scores;
        // Cultures 1 to 17 are tried for both the dictionary lookup and the model score of each
        // token.
        for (int c = 1; c <= 17; ++c) {
            if (t->lookup(c)) {
                out << ' ' << Culture::displayName(c);
                any = true;
            }
            const double s = t->score(c, true);
            // Storing the negated score makes the ascending sort put the highest score first, with
            // equal scores ordered by the lower culture number. Scores 0.3 for culture 2 and 0.7
            // for culture 5 become (-0.7, 5) and (-0.3, 2), so culture 5 prints first.
            if (s > 0) scores.push_back({-s, c});
        }
        if (!any) out << " -";
        std::sort(scores.begin(), scores.end());
        out << "\n    model:";
        if (scores.empty()) out << " -";
        for (std::size_t i = 0; i < scores.size() && i < 3; ++i) {
            out << (i ? ", " : " ") << Culture::displayName(scores[i].second) << ' ' << number(-scores[i].first);
        }
        out << "\n    confidence: " << number(t->score(0, false)) << '\n';
    }

    const int decision = results->decision(false);
    const char* meaning = decision == DECISION_CULTURE    ? "one culture"
                          : decision == DECISION_GROUP    ? "one group"
                          : decision == DECISION_CULTURES ? "several cultures"
                          : decision == DECISION_GROUPS   ? "several groups"
                                                          : "no decision";
    out << "  decision " << decision << " (" << meaning << ")";
    if (decision != DECISION_NONE) {
        out << ':';
        // Marked cultures are looked for up to 20, beyond the 17 tried per token.
        for (int c = 1; c <= 20; ++c) {
            if (results->marked(c)) out << ' ' << Culture::displayName(c);
        }
    }
    out << "\n  ranking:";
    // This cast is unchecked, so the object from allocate must really be a BiTrigramResults.
    const BiTrigramResults& ranked = static_cast<const BiTrigramResults&>(*results);
    for (int rank = 0; rank < 5; ++rank) {
        // Ranking scores are divided by a million for printing: 850000 prints as 0.8500.
        out << (rank ? ", " : " ") << ranked.culture(rank) << ' ' << number(ranked.score(rank) / 1e6);
    }
    out << '\n';
    // Comes after the last use of ranked, which refers to the same object.
    classifier.release(results);
}

#endif
