/*
 * Scores how well two dates agree by trying the rule table in its current order and returning the
 * score of the first rule that holds. The text forms of compare accept only exactly eight ASCII
 * digits, with wide texts first narrowed to ASCII. They split the digits into year, month and day,
 * check the ranges, and rebuild two eight-character texts so the digit tests can index year 0-3,
 * month 4-5 and day 6-7. The day distance is worked out once per call, for the OB rules.
 * difference reads its texts more loosely, piece by piece, and checks no range; ruleScore rewrites
 * a score and re-sorts the table, so later compare calls see the new order.
 */
#include "service/DateCompare.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/version.h"

namespace onomix {
namespace datecompare {

namespace {

const int DATE_LENGTH = 8;

// Year, month and day of an eight-digit text; false for anything else.
bool readDigits(const char* text, int& y, int& m, int& d) {
    if (!text) return false;
    // A NUL before the eighth character fails the digit test, so the loop never reads past the end
    // of a shorter text.
    for (int i = 0; i < DATE_LENGTH; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    // A ninth character makes the text too long; "198001011" is refused.
    if (text[DATE_LENGTH] != '\0') return false;
    auto number = [text](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
        return n;
    };
    // For "19800229": y = 1980, m = 2, d = 29.
    y = number(0, 4);
    m = number(4, 2);
    d = number(6, 2);
    return true;
}

// One piece of a date text read on its own, so that the reader never runs on
// into the next piece ("19801" + "2..." must not give year 19801).
int readPiece(const char* text, int from, int count) {
    // At most four characters are copied into five bytes, so a zero always follows the piece and
    // strtol stops there.
    char piece[5] = {0, 0, 0, 0, 0};
    std::memcpy(piece, text + from, static_cast<size_t>(count));
    // strtol stops at the first non-digit, so "1980AB05" gives year 1980, month 0 and day 5; a
    // piece with no number at all reads as 0.
    return static_cast<int>(std::strtol(piece, nullptr, 10));
}

// Year, month and day of any eight-character text, each piece read as a
// decimal number up to its first other character; false unless the length
// is exactly eight.
bool readPieces(const char* text, int& y, int& m, int& d) {
    // The bound of nine keeps the length check from scanning a long text to its end; only a length
    // of exactly eight passes, which keeps the reads in readPiece inside the text.
    if (!text || strnlen(text, DATE_LENGTH + 1) != DATE_LENGTH) return false;
    y = readPiece(text, 0, 4);
    m = readPiece(text, 4, 2);
    d = readPiece(text, 6, 2);
    return true;
}

// The eight single-byte characters of a wide date text. Anything that is not
// plain ASCII is refused outright, so the answer does not depend on the
// locale the process happens to run in.
bool narrow(const wchar_t* text, char (&out)[DATE_LENGTH + 1]) {
    if (!text) return false;
    for (int i = 0; i < DATE_LENGTH; ++i) {
        // Zero rejects a text that ends early, negative values and values above 127 reject
        // anything outside ASCII.
        if (text[i] <= 0 || text[i] > 127) return false;
        out[i] = static_cast<char>(text[i]);
    }
    if (text[DATE_LENGTH] != L'\0') return false;
    out[DATE_LENGTH] = '\0';
    return true;
}

// With these bounds the "%04d%02d%02d" format always yields exactly eight digits, so the indexed
// digit tests line up; a negative part would add a '-'.
bool inRange(int y, int m, int d) { return y >= 0 && y <= 9999 && m >= 0 && m <= 99 && d >= 0 && d <= 99; }

long long julianDayNumber(long long y, long long m, long long d) {
    // gregorianToJD less its half day, in 64 bits so that no year, month or
    // day an int can hold overflows it.
    long long p = y - 1;
    long long c = 0;
    // (367m - 362) / 12 counts February as 30 days; c takes back one day in a leap year and two
    // otherwise. For m = 3: 739 / 12 = 61 = 31 + 30, less c.
    if (m > 2) c = ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0) ? -1 : -2;
    // For 2000-01-01: p = 1999, c = 0, and 1721424 + 729635 + 499 - 19 + 4 + 0 + 0 + 1 = 2451544,
    // which gregorianToJD turns into 2451544.5.
    return 1721424 + 365 * p + p / 4 - p / 100 + p / 400 + (367 * m - 362) / 12 + c + d;
}

long long dayDistance(int y1, int m1, int d1, int y2, int m2, int d2) {
    long long a = julianDayNumber(y1, m1, d1), b = julianDayNumber(y2, m2, d2);
    // The distance is never negative, whichever date comes first.
    return a > b ? a - b : b - a;
}

// Years spanning the int range can give distances near 7.8e11 days, which do not fit an int and
// become -1.
int toInt(long long days) { return days > INT_MAX ? -1 : static_cast<int>(days); }

// Digit tests on the eight-character texts; index 0-3 year, 4-5 month, 6-7 day.
bool crossed(const char* a, const char* b, int i) { return a[i] == b[i + 1] && a[i + 1] == b[i]; }
bool dayT(const char* a, const char* b) { return crossed(a, b, 6); }
bool monthT(const char* a, const char* b) { return crossed(a, b, 4); }
// The century digits must match and the last two year digits be swapped: 1985 against 1958.
bool yearT(const char* a, const char* b) { return a[0] == b[0] && a[1] == b[1] && crossed(a, b, 2); }
// At least one of the two digits sits unchanged in its place: day 12 against 15.
bool sharesInPlace(const char* a, const char* b, int i) { return a[i] == b[i] || a[i + 1] == b[i + 1]; }
// At least one digit appears in the other's place: day 12 against 21, or 12 against 31.
bool sharesCrossed(const char* a, const char* b, int i) { return a[i] == b[i + 1] || a[i + 1] == b[i]; }

int yearInPlace(const char* a, const char* b) {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += a[i] == b[i];
    return n;
}

// Each year digit of the first date takes the leftmost unpaired equal digit
// of the second year.
int yearPaired(const char* a, const char* b) {
    // For 1985 against 1958, 1, 9, 8 and 5 pair with b[0], b[1], b[3] and b[2], giving 4 pairs, of
    // which 2 are in place; that is what PEE asks for.
    bool taken[4] = {false, false, false, false};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!taken[j] && a[i] == b[j]) {
                taken[j] = true;
                ++n;
                break;
            }
        }
    }
    return n;
}

}  // namespace

CompareImplementation::CompareImplementation() {
    // This relies on the rule values running from 0 to RULES - 1, so rule 0 scores 100 and rule 45
    // scores 55.
    for (int i = 0; i < RULES; ++i) rules_[i] = Rule{static_cast<RuleType>(i), 100 - i};
}

double CompareImplementation::gregorianToJD(int year, int month, int day) {
    return static_cast<double>(julianDayNumber(year, month, day)) + 0.5;
}

bool CompareImplementation::ruleHolds(RuleType rule, const char* a, const char* b, int y1, int m1, int d1, int y2,
                                      int m2, int d2, long long days) const {
    const bool ey = y1 == y2, em = m1 == m2, ed = d1 == d2;
    // The difference is taken in 64 bits, so subtracting two ints cannot overflow.
    const long long dy = static_cast<long long>(y1) - y2;
    const bool v5 = dy >= -5 && dy <= 5, v10 = dy >= -10 && dy <= 10;
    // The exact pair count and in-place count are both needed: the year rules below tell apart
    // four digits in two places, three in three, and so on.
    auto paired = [a, b](int pairs, int inPlace) { return yearPaired(a, b) == pairs && yearInPlace(a, b) == inPlace; };
    switch (rule) {
    case Configuration::EEE:
        return ey && em && ed;
    case Configuration::ESS:
        return ey && m1 == d2 && d1 == m2;
    case Configuration::EET:
        return ey && em && dayT(a, b);
    case Configuration::ETE:
        return ey && ed && monthT(a, b);
    case Configuration::ETT:
        return ey && monthT(a, b) && dayT(a, b);
    case Configuration::EEI:
        return ey && em;
    case Configuration::EIE:
        return ey && ed;
    case Configuration::ETI:
        return ey && monthT(a, b);
    case Configuration::EIT:
        return ey && dayT(a, b);
    case Configuration::VEE:
        return em && ed && v5;
    case Configuration::VET:
        return em && dayT(a, b) && v5;
    case Configuration::VTT:
        return monthT(a, b) && dayT(a, b) && v5;
    case Configuration::EII:
        return ey;
    case Configuration::TEE:
        return em && ed && yearT(a, b);
    case Configuration::TET:
        return em && dayT(a, b) && yearT(a, b);
    case Configuration::TTE:
        return ed && monthT(a, b) && yearT(a, b);
    case Configuration::TTT:
        return dayT(a, b) && monthT(a, b) && yearT(a, b);
    case Configuration::TII:
        return yearT(a, b);
    case Configuration::VII:
        return v5;
    case Configuration::XEE:
        return em && ed && v10;
    case Configuration::XET:
        return em && dayT(a, b) && v10;
    case Configuration::XTE:
        return ed && monthT(a, b) && v10;
    case Configuration::XTT:
        return monthT(a, b) && dayT(a, b) && v10;
    case Configuration::XII:
        return v10;
    case Configuration::OB1:
    case Configuration::OB2:
    case Configuration::OB3:
    case Configuration::OB4:
    case Configuration::OB5:
        // The OB rules are consecutive values: OB1 allows a distance of at most 1 day and OB5 at
        // most 5.
        return days <= 1 + (rule - Configuration::OB1);
    case Configuration::EEC:
        return ey && em && sharesInPlace(a, b, 6);
    case Configuration::EEN:
        return ey && em && sharesCrossed(a, b, 6);
    case Configuration::ECE:
        return ey && ed && sharesInPlace(a, b, 4);
    case Configuration::ENE:
        return ey && ed && sharesCrossed(a, b, 4);
    case Configuration::PEE:
        return em && ed && paired(4, 2);
    case Configuration::SEE:
        return em && ed && paired(4, 1);
    case Configuration::HEE:
        return em && ed && paired(3, 3);
    case Configuration::BEE:
        return em && ed && paired(2, 2);
    case Configuration::CEE:
        return em && ed && paired(1, 1);
    case Configuration::REE:
        return em && ed && paired(3, 0);
    case Configuration::DEE:
        return em && ed && paired(2, 0);
    case Configuration::NEE:
        return em && ed && paired(1, 0);
    case Configuration::EEM:
        // A day of 0 on either side counts as missing, so 19800100 agrees with 19800115 here.
        return ey && em && (d1 == 0 || d2 == 0);
    case Configuration::EME:
        return ey && (m1 == 0 || m2 == 0) && ed;
    case Configuration::EMM:
        return ey && (m1 == 0 || m2 == 0) && (d1 == 0 || d2 == 0);
    case Configuration::MEE:
        return (y1 == 0 || y2 == 0) && em && ed;
    case Configuration::IEE:
        return em && ed;
    default:
        return false;
    }
}

int CompareImplementation::compare(int y1, int m1, int d1, int y2, int m2, int d2) const {
    // A part outside range would give a text longer than eight digits or containing a sign, and
    // the digit tests would read the wrong characters.
    if (!inRange(y1, m1, d1) || !inRange(y2, m2, d2)) return -1;
    char a[16], b[16];
    std::snprintf(a, sizeof a, "%04d%02d%02d", y1, m1, d1);
    std::snprintf(b, sizeof b, "%04d%02d%02d", y2, m2, d2);
    const long long days = dayDistance(y1, m1, d1, y2, m2, d2);
    // The table is scanned in its current sorted order, and the first rule that holds wins even
    // when a later one would score higher.
    for (const Rule& r : rules_) {
        // A row holding a value outside the rule range stops the scan with 0.
        if (r.rule < 0 || r.rule >= RULES) return 0;
        if (ruleHolds(r.rule, a, b, y1, m1, d1, y2, m2, d2, days)) return r.score;
    }
    // A score of 0 means that no rule holds, which is distinct from -1 for input that cannot be
    // read.
    return 0;
}

int CompareImplementation::compare(const char* date1, const char* date2) const {
    int y1, m1, d1, y2, m2, d2;
    // Only texts of exactly eight digits pass.
    if (!readDigits(date1, y1, m1, d1) || !readDigits(date2, y2, m2, d2)) return -1;
    return compare(y1, m1, d1, y2, m2, d2);
}

int CompareImplementation::compare(const wchar_t* date1, const wchar_t* date2) const {
    char a[DATE_LENGTH + 1], b[DATE_LENGTH + 1];
    // After narrowing, the char form applies the same eight-digit check.
    if (!narrow(date1, a) || !narrow(date2, b)) return -1;
    return compare(a, b);
}

int CompareImplementation::difference(int y1, int m1, int d1, int y2, int m2, int d2) const {
    // No range check is made here; any int parts go straight into the day formula.
    return toInt(dayDistance(y1, m1, d1, y2, m2, d2));
}

int CompareImplementation::difference(const char* date1, const char* date2) const {
    int y1, m1, d1, y2, m2, d2;
    // readPieces accepts any eight characters, so a text that compare refuses can still give a
    // difference.
    if (!readPieces(date1, y1, m1, d1) || !readPieces(date2, y2, m2, d2)) return -1;
    return difference(y1, m1, d1, y2, m2, d2);
}

int CompareImplementation::difference(const wchar_t* date1, const wchar_t* date2) const {
    char a[DATE_LENGTH + 1], b[DATE_LENGTH + 1];
    if (!narrow(date1, a) || !narrow(date2, b)) return -1;
    return difference(a, b);
}

int CompareImplementation::ruleScore(RuleType rule, int score) {
    // A linear search of the rule column, since the table is re-sorted whenever ruleScore changes
    // a score.
    int row = 0;
    while (row < RULES && rules_[row].rule != rule) ++row;
    if (row == RULES) return -1;
    const int previous = rules_[row].score;
    // A negative score only reads the rule's score. The rule in row 0 keeps its score whatever is
    // asked.
    if (score >= 0 && row != 0) {
        rules_[row].score = score;
        // stable_sort keeps rows with equal scores in their current order: giving the rule in row
        // 5 a score of 100 puts it just after row 0, which still stands first.
        std::stable_sort(rules_, rules_ + RULES, ruleCompare);
    }
    return previous;
}

// The implementation is owned by the object, freed in the destructor, and copying is deleted, so
// two owners never share it.
DateCompare::DateCompare() : impl_(new CompareImplementation) {}

DateCompare::~DateCompare() { delete impl_; }

const char* DateCompare::version() { return versionText(); }

}  // namespace datecompare
}  // namespace onomix
