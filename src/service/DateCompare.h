#ifndef ONOMIX_SERVICE_DATECOMPARE_H
#define ONOMIX_SERVICE_DATECOMPARE_H

// How well two dates (of birth, say) agree, allowing for typing errors:
// swapped month and day, transposed digits, a year off by a few, a missing
// part. A date text is YYYYMMDD; a part of 0 is a missing part.
//
// Forty-six rules are tried in the order of their scores, highest first; the
// first that holds gives the score. Malformed input gives -1; nothing throws.

#include <string>

#include "runtime/Configuration.h"
#include "runtime/export.h"

namespace onomix {
namespace datecompare {

typedef Configuration::RuleType RuleType;

class ONOMIX_API CompareImplementation {
public:
    struct Rule {
        RuleType rule;
        int score;
    };
    static const int RULES = Configuration::RULE_COUNT;

    // Rule i scores 100 - i.
    CompareImplementation();

    int compare(const char* date1, const char* date2) const;
    int compare(const wchar_t* date1, const wchar_t* date2) const;
    // -1 for a year outside 0-9999 or a month or day outside 0-99: the rules
    // read the digits of the dates' eight-character texts.
    int compare(int y1, int m1, int d1, int y2, int m2, int d2) const;

    int difference(const char* date1, const char* date2) const;
    int difference(const wchar_t* date1, const wchar_t* date2) const;
    // Any values; -1 only when the distance does not fit an int.
    int difference(int y1, int m1, int d1, int y2, int m2, int d2) const;

    // Returns the rule's score before the call (-1 for no such rule). A score
    // of 0 or more replaces it, unless the rule stands first in the table;
    // the table is then sorted again, highest score first.
    int ruleScore(RuleType rule, int score);

    // Julian day at midnight of a proleptic Gregorian date; month and day
    // enter the formula unchanged, whatever their range.
    static double gregorianToJD(int year, int month, int day);
    // The table order: higher score first.
    static bool ruleCompare(const Rule& a, const Rule& b) { return a.score > b.score; }

    const Rule* rules() const { return rules_; }

private:
    bool ruleHolds(RuleType rule, const char* a, const char* b, int y1, int m1, int d1, int y2, int m2, int d2,
                   long long days) const;

    Rule rules_[RULES];
};

class ONOMIX_API DateCompare {
public:
    DateCompare();
    ~DateCompare();
    DateCompare(const DateCompare&) = delete;
    DateCompare& operator=(const DateCompare&) = delete;

    int compare(const char* date1, const char* date2) const { return impl_->compare(date1, date2); }
    int compare(const std::string& date1, const std::string& date2) const {
        return impl_->compare(date1.c_str(), date2.c_str());
    }
    int compare(const wchar_t* date1, const wchar_t* date2) const { return impl_->compare(date1, date2); }
    int compare(const std::wstring& date1, const std::wstring& date2) const {
        return impl_->compare(date1.c_str(), date2.c_str());
    }
    int compare(int y1, int m1, int d1, int y2, int m2, int d2) const { return impl_->compare(y1, m1, d1, y2, m2, d2); }

    int difference(const char* date1, const char* date2) const { return impl_->difference(date1, date2); }
    int difference(const std::string& date1, const std::string& date2) const {
        return impl_->difference(date1.c_str(), date2.c_str());
    }
    int difference(const wchar_t* date1, const wchar_t* date2) const { return impl_->difference(date1, date2); }
    int difference(const std::wstring& date1, const std::wstring& date2) const {
        return impl_->difference(date1.c_str(), date2.c_str());
    }
    int difference(int y1, int m1, int d1, int y2, int m2, int d2) const {
        return impl_->difference(y1, m1, d1, y2, m2, d2);
    }

    int ruleScore(RuleType rule, int score) { return impl_->ruleScore(rule, score); }

    // The library's version text.
    static const char* version();

private:
    CompareImplementation* impl_;
};

}  // namespace datecompare
}  // namespace onomix

#endif
