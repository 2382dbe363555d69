/*
 * Sorts a name's letters into tokens, scores each token against every culture row, and decides
 * from those scores which culture or culture group the whole name belongs to, if any. The
 * associate overloads reset a results object, feed the surname part (field 2), given-name part
 * (field 1) or unfielded text (field 0) through readPart, then call conclude. conclude marks each
 * token's best rows, tallies them per culture and per group, picks a winner in decideName, and
 * ranks all rows by weighted mean score. Callers then read the outcome through the results
 * accessors and walk the tokens with the one shared cursor.
 */
#include "culture/BiTrigramClassifier.h"

#include <algorithm>
#include <cstring>

#include "culture/ClassifierTokens.h"

namespace onomix {
namespace classifier {

using data::CULTURE_ROWS;
using data::GROUP_ROWS;
using data::NO_GROUP;
using data::TokenRecord;

namespace {

// Culture row of culture 1 to 17, group row of 18 to 20, else -1.
inline int rowOf(Culture culture) { return (culture >= 1 && culture <= 20) ? data::CN[culture] : -1; }

// Value of culture row r for marking and ranking: a dictionary hit counts 1.0.
inline double valueOf(const TokenRecord& record, int r, bool ignoreLookup) {
    return (record.lookup[r] && !ignoreLookup) ? 1.0 : record.score[r];
}

// Keeps the highest value offered so far; only a value strictly above the current one replaces it,
// so nothing at or below zero is ever recorded and a tie keeps the row offered first.
struct RunnerUp {
    double value = 0.0;
    int row = -1;
    void offer(double v, int r) {
        if (v > value) {
            value = v;
            row = r;
        }
    }
};

// Turns a token's top value and its best losing rival into a confidence from 0 to 0.95. For
// example, top 0.6 against a rival of 0.2 gives ratio 3 and confidence 0.7, and ratio 1.5 gives
// 0.3. Ratios below 1.01 count as no preference at all.
double confidence(double top, const RunnerUp& runnerUp) {
    if (top >= 1.0) return 0.95;
    if (top < 0.001) return 0.0;
    if (runnerUp.row < 0 || runnerUp.value < 0.0001) return 0.9;
    const double ratio = top / runnerUp.value;
    if (ratio >= 5) return 0.9;
    if (ratio >= 2) return 0.6 + 0.1 * (ratio - 2);
    if (ratio >= 1.01) return 0.6 * (ratio - 1);
    return 0.0;
}

// Appends the tokens of text[begin, end) to the result's name text and scores
// them with the given field.
void readPart(BiTrigramResults& results, const char* begin, const char* end, NameFieldType field) {
    // Tokens are written into nameText separated by single spaces, and start holds the offset of
    // the open token's first letter so it can be scored in place.
    std::string& out = results.nameText;
    std::size_t start = std::string::npos;  // first letter of the open token
    auto finish = [&]() {
        if (start == std::string::npos) return;
        const std::size_t n = out.size() - start;
        // A skipped token is kept in the text but not scored; its letters are shifted from the 'A'
        // range to the 'a' range.
        if (tokenSkipped(out.data() + start, n)) {
            for (std::size_t i = start; i < out.size(); ++i) out[i] = char(out[i] - 'A' + 'a');
        } else {
            results.processToken(out.data(), int(start), int(out.size()), field);
        }
        start = std::string::npos;
    };
    for (const char* p = begin; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (const char letter = tokenLetter(c)) {
            if (start == std::string::npos) {
                if (!out.empty()) out += ' ';
                start = out.size();
            }
            out += letter;
        } else if (!tokenIgnored(c)) {
            finish();
        }
    }
    finish();
}

}  // namespace

// ---------------------------------------------------------------- cursor

void BiTrigramTokenCursor::advance() {
    // Stops at one past the last record, so a walk ends with valid() false instead of overrunning.
    if (valid()) ++index;
}

bool BiTrigramTokenCursor::valid() const { return index >= 0 && std::size_t(index) < records_.size(); }
int BiTrigramTokenCursor::begin() const { return records_[index].begin; }
int BiTrigramTokenCursor::end() const { return records_[index].end; }
NameFieldType BiTrigramTokenCursor::field() const { return records_[index].field; }

bool BiTrigramTokenCursor::lookup(Culture culture) const {
    if (culture < 1 || culture > 17) return false;
    return records_[index].lookup[data::CN[culture]] != 0;
}

double BiTrigramTokenCursor::score(Culture culture, bool ignoreLookup) const {
    // Culture 0 reads the token's no-group confidence, 18 to 20 read a group's confidence, and 1
    // to 17 read the culture value; anything else gives -1.
    if (culture < 0 || culture > 20) return -1.0;
    const TokenRecord& record = records_[index];
    if (culture == 0) return record.groupConfidence[NO_GROUP];
    if (culture > 17) return record.groupConfidence[data::CN[culture]];
    return valueOf(record, data::CN[culture], ignoreLookup);
}

// ---------------------------------------------------------------- results

BiTrigramResults::BiTrigramResults(const data::ModelView& model) : Scratch(model, true), cursor(tokenRecords) {
    // The identity order gives rank i as row i until a ranking is computed.
    clearTallies();
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        rankScore[r] = 0;
        order[r] = r;
    }
}

const char* BiTrigramResults::name() const { return nameText.c_str(); }
int BiTrigramResults::count() const { return CULTURE_ROWS; }

// The argument is not used; the kind set by decideName and the number of winners alone choose the
// decision.
int BiTrigramResults::decision(bool) const {
    switch (kind) {
    case KIND_TWO_THIRDS:
    case KIND_HALF:
        return winners == 1 ? DECISION_CULTURE : DECISION_CULTURES;
    case KIND_GROUP:
        return winners == 1 ? DECISION_GROUP : DECISION_GROUPS;
    default:
        return DECISION_NONE;
    }
}

bool BiTrigramResults::marked(Culture culture) const {
    const int row = rowOf(culture);
    if (row < 0) return false;
    // Cultures up to 17 read the per-culture tallies; 18 to 20 read the group tallies at the row
    // that CN maps them to.
    return (culture <= 17 ? cultureTally[row].marked : groupTally[row].marked) != 0;
}

Culture BiTrigramResults::marked() const {
    if (winners != 1) return 0;
    if ((kind == KIND_TWO_THIRDS || kind == KIND_HALF) && bestRow >= 0) return model().CI[bestRow].culture;
    if (kind == KIND_GROUP && bestGroup >= 0) return data::GI[bestGroup].culture;
    return 0;
}

TokenCursor* BiTrigramResults::tokens() {
    // Each call rewinds the one cursor the results own, so any cursor handed out earlier restarts
    // as well.
    cursor.index = 0;
    return &cursor;
}

int BiTrigramResults::score(int rank) const { return (rank >= 0 && rank < CULTURE_ROWS) ? rankScore[order[rank]] : -1; }
int BiTrigramResults::number(int rank) const { return (rank >= 0 && rank < CULTURE_ROWS) ? order[rank] : -1; }

const char* BiTrigramResults::culture(int rank) const {
    return (rank >= 0 && rank < CULTURE_ROWS) ? model().CI[order[rank]].name : nullptr;
}

const char* BiTrigramResults::message() const { return messageText; }

int BiTrigramResults::decide() const {
    // Answers the rank position of the single winning culture, not its row, and -1 unless exactly
    // one culture won.
    if ((kind != KIND_TWO_THIRDS && kind != KIND_HALF) || winners != 1) return -1;
    for (int i = 0; i < CULTURE_ROWS; ++i) {
        if (order[i] == bestRow) return i;
    }
    return -1;
}

void BiTrigramResults::clearTallies() {
    std::memset(cultureTally, 0, sizeof cultureTally);
    std::memset(groupTally, 0, sizeof groupTally);
    kind = KIND_NONE;
    winners = 0;
    bestRow = -1;
    bestGroup = -1;
}

void BiTrigramResults::reset() {
    nameText.clear();
    tokenRecords.clear();
    clearTallies();
    // Token scores kept by keepTokenScores survive from one name to the next. Otherwise each name
    // starts with an empty memo.
    if (!keepScores_) memo.clear();
}

void BiTrigramResults::keepTokenScores(bool keep, std::size_t room) {
    keepScores_ = keep;
    // Forgetting also gives back the memory of a larger room.
    memo.setRoom(keep ? room : 0);
    if (!keep) memo.clear();
}

void BiTrigramResults::markToken(TokenRecord& record, bool ignoreLookup) {
    // All of the token's marks and confidences are cleared first. A token whose values are all
    // zero then stays unmarked and adds nothing to any tally.
    std::memset(record.marked, 0, sizeof record.marked);
    std::memset(record.groupMarked, 0, sizeof record.groupMarked);
    for (double& c : record.groupConfidence) c = 0.0;
    const data::CultureInfo* ci = model().CI;

    double v[CULTURE_ROWS];
    double top = 0.0;
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        v[r] = valueOf(record, r, ignoreLookup);
        top = std::max(top, v[r]);
    }
    if (top > 0.0) {
        // Cultures outside the groups: the best of those that did not win
        // is every slot's first runner-up.
        RunnerUp ungrouped;
        for (int r = CULTURE_ROWS - 1; r >= 0; --r) {
            if (ci[r].group != NO_GROUP) continue;
            // Rows within 0.001 of the top all count as winners of the token, so ties mark several
            // cultures.
            if (top - v[r] < 0.001) {
                record.marked[r] = 1;
            } else {
                ungrouped.offer(v[r], r);
            }
        }
        record.groupMarked[NO_GROUP] = 1;
        // Each group's rival search starts from the best losing ungrouped culture. Grouped losers
        // are then offered to every group but their own, so the no-group slot sees every loser.
        RunnerUp runnerUp[GROUP_ROWS] = {ungrouped, ungrouped, ungrouped, ungrouped};
        // A group competes with the best culture outside it that did not
        // win; the token as a whole with the best one anywhere.
        for (int r = CULTURE_ROWS - 1; r >= 0; --r) {
            const int g = ci[r].group;
            if (g < 0 || g >= NO_GROUP) continue;
            if (top - v[r] < 0.001) {
                record.marked[r] = 1;
                record.groupMarked[g] = 1;
            } else {
                for (int s = 0; s < GROUP_ROWS; ++s) {
                    if (s != g) runnerUp[s].offer(v[r], r);
                }
            }
        }
        for (int s = 0; s < GROUP_ROWS; ++s) {
            if (record.groupMarked[s]) record.groupConfidence[s] = confidence(top, runnerUp[s]);
        }
    }
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        if (!record.marked[r]) continue;
        CultureTally& t = cultureTally[r];
        // Culture tallies take the token's overall (no-group) confidence; group tallies take the
        // confidence of that group against the cultures outside it.
        ++t.count;
        t.maxConfidence = std::max(t.maxConfidence, record.groupConfidence[NO_GROUP]);
    }
    for (int g = 0; g < NO_GROUP; ++g) {
        if (!record.groupMarked[g]) continue;
        CultureTally& t = groupTally[g];
        ++t.count;
        t.maxConfidence = std::max(t.maxConfidence, record.groupConfidence[g]);
    }
}

void BiTrigramResults::decideName() {
    // Thresholds round up: for n = 3 tokens, twoThirds = 2 and half = 2; for n = 4, twoThirds = 3
    // and half = 2. Only cultures whose best confidence reaches 0.6 count toward k, while k2 also
    // counts confident groups.
    const int n = int(tokenRecords.size());
    double best = 0.0;
    int k = 0;
    for (const CultureTally& t : cultureTally) {
        best = std::max(best, t.maxConfidence);
        if (t.maxConfidence >= 0.6) k = std::max(k, int(t.count));
    }
    for (CultureTally& t : cultureTally) {
        // gap is how far a culture's best confidence lies below the best of any culture. The half
        // rule uses it to accept only the top culture.
        if (t.count > 0) t.gap = best - t.maxConfidence;
    }
    int k2 = k;
    for (const CultureTally& t : groupTally) {
        if (t.maxConfidence >= 0.6) k2 = std::max(k2, int(t.count));
    }
    const int twoThirds = (2 * n + 2) / 3;
    const int half = (n + 1) / 2;

    winners = 0;
    bestRow = -1;
    // With enough confident tokens every culture at count k wins, and bestRow is the lowest such
    // row. For example, a culture marked confidently in 2 of 3 tokens meets twoThirds = 2.
    if (k >= twoThirds) {
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            CultureTally& t = cultureTally[r];
            if (t.maxConfidence < 0.6 || t.count != k) continue;
            t.marked = 1;
            if (winners++ == 0) bestRow = r;
        }
        kind = KIND_TWO_THIRDS;
        return;
    }
    if (k >= half) {
        bool closeRival = false;
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            CultureTally& t = cultureTally[r];
            if (t.maxConfidence < 0.6 || t.count != k) continue;
            // At half strength only cultures at the very best confidence win. A rival within 0.2
            // of it leaves the name undecided at culture level.
            if (t.gap < 0.001) {
                t.marked = 1;
                if (winners++ == 0) bestRow = r;
            } else if (t.gap < 0.2) {
                closeRival = true;
            }
        }
        if (winners > 0 && !closeRival) {
            kind = KIND_HALF;
            return;
        }
        // Undecided here: the marks must not make the losers look chosen.
        for (CultureTally& t : cultureTally) t.marked = 0;
        winners = 0;
        bestRow = -1;
    }
    if (k2 < twoThirds) {
        kind = KIND_UNDECIDED;
        return;
    }
    bestGroup = -1;
    // Groups with the top confident count all win. Scanning downward leaves bestGroup at the
    // lowest index, and winners may stay 0 if no group has count k2.
    for (int g = NO_GROUP - 1; g >= 0; --g) {
        CultureTally& t = groupTally[g];
        if (t.maxConfidence < 0.6 || t.count != k2) continue;
        t.marked = 1;
        ++winners;
        bestGroup = g;  // examined downwards: the last one is the lowest
    }
    kind = KIND_GROUP;
}

void BiTrigramResults::rank(bool ignoreLookup) {
    double acc[CULTURE_ROWS] = {};
    double total = 0.0;
    for (const TokenRecord& record : tokenRecords) {
        // Surname tokens (field 2) weigh 6, given-name tokens (field 1) weigh 4, and unfielded
        // tokens weigh 5.
        const double weight = record.field == 1 ? 4.0 : record.field == 2 ? 6.0 : 5.0;
        total += weight;
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            const double v = valueOf(record, r, ignoreLookup);
            if (v > 0) acc[r] += weight * v;
        }
    }
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        if (acc[r] <= 0 || total <= 0) {
            rankScore[r] = 0;
        } else {
            // The score is the weighted mean value times one million. For example, a surname token
            // at 0.5 and a given token at 0 give 3 / 10 × 1e6 = 300000. Any positive evidence that
            // truncates to zero is raised to 1, so it still ranks above rows with none.
            const std::int32_t s = std::int32_t(acc[r] * 1000000.0 / total);
            rankScore[r] = s > 0 ? s : 1;
        }
        order[r] = r;
    }
    // The stable sort keeps lower rows first among equal scores.
    std::stable_sort(order, order + CULTURE_ROWS, [this](int a, int b) { return rankScore[a] > rankScore[b]; });
}

void BiTrigramResults::conclude(bool skipRanking, bool ignoreLookup) {
    // Tallies start at zero even when no token was scored, so nothing of an
    // earlier name shows through.
    clearTallies();
    if (!tokenRecords.empty()) {
        for (TokenRecord& record : tokenRecords) markToken(record, ignoreLookup);
        decideName();
    }
    // Skipping leaves rankScore and order as the last ranking left them, because reset does not
    // clear them.
    if (!skipRanking) rank(ignoreLookup);
}

// ---------------------------------------------------------------- classifier

int BiTrigramClassifier::count() const { return CULTURE_ROWS; }

const char* BiTrigramClassifier::culture(int row) const {
    return (row >= 0 && row < CULTURE_ROWS) ? model_->CI[row].name : nullptr;
}

// The caller owns the new results and hands them back through release.
Results* BiTrigramClassifier::allocate() const { return new BiTrigramResults(*model_); }

void BiTrigramClassifier::release(Results* results) const { delete results; }

bool BiTrigramClassifier::associate(const char* text, Results* results, bool fielded, bool isSurname, bool isGiven,
                                    bool skipRanking, bool ignoreLookup) const {
    const char* end = text ? text + std::strlen(text) : nullptr;
    return associate(text, end, results, fielded, isSurname, isGiven, skipRanking, ignoreLookup);
}

bool BiTrigramClassifier::associate(const char* begin, const char* end, Results* results, bool fielded, bool isSurname,
                                    bool, bool skipRanking, bool ignoreLookup) const {
    if (!results) return false;
    BiTrigramResults& r = static_cast<BiTrigramResults&>(*results);
    r.reset();
    // A null or reversed range becomes empty, so the name text ends up holding only the part
    // separator.
    if (!begin || !end || end < begin) end = begin;
    if (fielded) {
        // Text before the first comma is the surname and the rest is the given name. With no
        // comma, find returns end and the whole text is read as surname.
        const char* comma = std::find(begin, end, ',');
        readPart(r, begin, comma, 2);
        r.nameText += ',';
        readPart(r, comma, end, 1);
    } else if (isSurname) {
        readPart(r, begin, end, 2);
        // The comma always separates the surname part from the given part in nameText, even when
        // one side is empty.
        r.nameText += ',';
    } else {
        r.nameText += ',';
        readPart(r, begin, end, 1);
    }
    r.conclude(skipRanking, ignoreLookup);
    return true;
}

bool BiTrigramClassifier::associate(Results* results, const char* surname, const char* givenName, bool skipRanking,
                                    bool ignoreLookup) const {
    if (!results) return false;
    BiTrigramResults& r = static_cast<BiTrigramResults&>(*results);
    r.reset();
    if (surname) readPart(r, surname, surname + std::strlen(surname), 2);
    r.nameText += ',';
    if (givenName) readPart(r, givenName, givenName + std::strlen(givenName), 1);
    r.conclude(skipRanking, ignoreLookup);
    return true;
}

int BiTrigramClassifier::decide(const char* surname, const char* givenName) const {
    // Builds fresh results on each call with ranking and dictionary hits on. It answers the
    // winning row itself, unlike BiTrigramResults::decide, which answers a rank position.
    BiTrigramResults results(*model_);
    associate(&results, surname, givenName, false, false);
    if ((results.kind != KIND_TWO_THIRDS && results.kind != KIND_HALF) || results.winners != 1) return -1;
    return results.bestRow;
}

bool BiTrigramClassifier::associate(Results* results, const char* text, int commaPos, bool skipRanking,
                                    bool ignoreLookup) const {
    if (!results) return false;
    BiTrigramResults& r = static_cast<BiTrigramResults&>(*results);
    r.reset();
    if (text) {
        const std::size_t length = std::strlen(text);
        if (commaPos < 0) {
            // A negative position reads the whole text unfielded (field 0), and no separator comma
            // is added.
            readPart(r, text, text + length, 0);
        } else {
            // A position beyond the text means the whole text is the surname.
            const std::size_t at = std::min(std::size_t(commaPos), length);
            readPart(r, text, text + at, 2);
            r.nameText += ',';
            readPart(r, text + at, text + length, 1);
        }
    }
    r.conclude(skipRanking, ignoreLookup);
    return true;
}

}  // namespace classifier
}  // namespace onomix
