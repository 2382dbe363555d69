#include "engine/CompParms.h"

#include <strings.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "engine/EngineErrors.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

const int CultureCount = 61;

// Factor of a person's given name and surname read crossed, the same for
// every culture: the words of a name land in the other field whatever their
// culture (a list that writes one entry given name first and the next one
// surname first, a word whose counts tip from given name to surname).
const double PersonCrossFactor = 0.9;

// Factor of a person pair read with its words aligned across the fields
// (each word paired with the best word of the other name, whatever field
// either stands in), the same for every culture and below the crossed one:
// such a reading holds to neither name's fields at all. Calibrated on the
// tuning part of the watch-list pairs.
const double PersonAlignedFactor = 0.85;

// Compiled-in given-name values of cultures 0-20 (custom cultures take the
// row of culture 0). Fields not in the row are the same for every culture.
struct GnRow {
    double nameThreshold, weight, noNameScore, nameUnknownScore, initialOnTokenScore, initialOnInitialScore, oopsFactor;
    int anchorType;
    double anchorFactor;
    int scoreMode;
    double missingStemFactor;
};

const GnRow gnRows[21] = {
    {0.5999, 0.8, 0.6, 0.6, 0.85, 0.9, 0.97, 0, 1.0, 0, 0.99},     // 0 Ambiguous (generic)
    {0.6499, 0.8, 0.6, 0.6, 0.85, 0.9, 0.97, 0, 1.0, 0, 0.99},     // 1 Anglo
    {0.6499, 1.0, 0.75, 0.75, 0.75, 0.85, 0.85, 1, 0.9, 0, 0.99},  // 2 Arabic
    {0.6999, 0.8, 0.65, 0.65, 0.85, 0.85, 0.85, 0, 1.0, 2, 0.7},   // 3 Chinese
    {0.5999, 0.8, 0.6, 0.6, 0.85, 0.85, 0.9, 0, 1.0, 0, 0.99},     // 4 Hispanic
    {0.6499, 0.8, 0.6, 0.6, 0.85, 0.85, 0.85, 0, 1.0, 0, 0.85},    // 5 Korean
    {0.6499, 0.8, 0.65, 0.65, 0.85, 0.8, 0.9, 1, 0.8, 0, 0.99},    // 6 Russian
    {0.6499, 0.8, 0.65, 0.65, 0.75, 0.85, 0.97, 0, 1.0, 0, 0.99},  // 7 French
    {0.6499, 0.8, 0.6, 0.6, 0.75, 0.85, 0.97, 0, 1.0, 0, 0.99},    // 8 German
    {0.5999, 1.0, 0.5, 0.5, 0.85, 0.9, 0.9, 0, 1.0, 0, 0.99},      // 9 Thai
    {0.5999, 1.0, 0.7, 0.7, 0.75, 0.85, 0.97, 0, 1.0, 0, 0.99},    // 10 Indonesian
    {0.5999, 1.0, 0.55, 0.55, 0.85, 0.85, 0.97, 0, 1.0, 0, 0.99},  // 11 Yoruban
    {0.6499, 1.0, 0.6, 0.6, 0.75, 0.85, 0.85, 1, 0.9, 0, 0.99},    // 12 Farsi
    {0.6499, 1.0, 0.6, 0.6, 0.75, 0.85, 0.85, 1, 0.85, 0, 0.99},   // 13 Pakistani
    {0.5999, 1.0, 0.55, 0.55, 0.85, 1.0, 0.9, 0, 1.0, 0, 0.99},    // 14 Indian
    {0.5999, 1.0, 0.55, 0.55, 0.8, 0.8, 0.9, 0, 1.0, 0, 0.99},     // 15 Japanese
    {0.6499, 1.0, 0.6, 0.6, 0.75, 0.85, 0.85, 1, 0.85, 0, 0.99},   // 16 Afghani
    {0.6999, 0.8, 0.65, 0.65, 0.85, 0.85, 0.85, 0, 1.0, 2, 0.99},  // 17 Vietnamese
    {0.6499, 1.0, 0.6, 0.6, 0.75, 0.85, 0.85, 1, 0.9, 0, 0.99},    // 18 SouthwestAsian
    {0.6499, 0.8, 0.6, 0.6, 0.75, 0.85, 0.9, 0, 1.0, 0, 0.99},     // 19 European
    {0.6999, 0.8, 0.6, 0.6, 0.85, 0.85, 0.85, 0, 1.0, 2, 0.7},     // 20 Han
};

// Compiled-in surname values of cultures 0-20.
struct SnRow {
    double nameThreshold, noNameScore, nameUnknownScore;
    bool matchInitials;
    double initialOnTokenScore, initialOnInitialScore, oopsFactor;
    int anchorType;
    double anchorFactor, missingStemFactor;
};

const SnRow snRows[21] = {
    {0.5999, 0.6, 0.6, false, 0.0, 0.0, 0.97, 0, 1.0, 0.98},     // 0 Ambiguous (generic)
    {0.6499, 0.6, 0.6, false, 0.0, 0.0, 0.97, 2, 0.7, 0.98},     // 1 Anglo
    {0.6499, 0.75, 0.75, false, 0.0, 0.0, 0.9, 0, 1.0, 0.98},    // 2 Arabic
    {0.6999, 0.65, 0.65, false, 0.0, 0.0, 0.75, 0, 1.0, 0.7},    // 3 Chinese
    {0.5999, 0.6, 0.6, true, 0.85, 1.0, 0.8, 1, 0.7, 0.98},      // 4 Hispanic
    {0.6499, 0.65, 0.6, false, 0.0, 0.0, 0.75, 0, 1.0, 0.75},    // 5 Korean
    {0.6499, 0.65, 0.65, false, 0.0, 0.0, 0.85, 0, 1.0, 0.98},   // 6 Russian
    {0.6499, 0.65, 0.65, false, 0.0, 0.0, 0.97, 2, 0.85, 0.98},  // 7 French
    {0.6499, 0.6, 0.6, false, 0.0, 0.0, 0.97, 2, 0.85, 0.98},    // 8 German
    {0.5999, 0.5, 0.5, false, 0.0, 0.0, 0.75, 0, 1.0, 0.98},     // 9 Thai
    {0.5999, 0.7, 0.7, false, 0.0, 0.0, 0.97, 0, 1.0, 0.98},     // 10 Indonesian
    {0.5999, 0.55, 0.55, false, 0.0, 0.0, 0.97, 0, 1.0, 0.98},   // 11 Yoruban
    {0.6499, 0.75, 0.75, false, 0.0, 0.0, 0.9, 0, 1.0, 0.98},    // 12 Farsi
    {0.6499, 0.75, 0.75, false, 0.0, 0.0, 0.9, 2, 0.85, 0.98},   // 13 Pakistani
    {0.5999, 0.5, 0.5, false, 0.0, 0.0, 0.9, 0, 1.0, 0.98},      // 14 Indian
    {0.5999, 0.55, 0.55, false, 0.0, 0.0, 0.75, 0, 1.0, 0.98},   // 15 Japanese
    {0.6499, 0.75, 0.75, false, 0.0, 0.0, 0.9, 0, 1.0, 0.98},    // 16 Afghani
    {0.6999, 0.65, 0.65, false, 0.0, 0.0, 0.8, 0, 1.0, 0.98},    // 17 Vietnamese
    {0.6499, 0.75, 0.75, false, 0.0, 0.0, 0.9, 0, 1.0, 0.98},    // 18 SouthwestAsian
    {0.6499, 0.6, 0.6, false, 0.0, 0.0, 0.75, 0, 1.0, 0.98},     // 19 European
    {0.6999, 0.6, 0.6, false, 0.0, 0.0, 0.75, 0, 1.0, 0.7},      // 20 Han
};

template <typename T>
void appendBytes(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The bytes of every field but message. Doubles go in as their bits, so that
// a NaN finds its own record again. A field added to CompParms must be added
// here too, or records that differ in it would share one entry.
std::string contentKey(const CompParms& p) {
    std::string key;
    key.reserve(160);
    appendBytes(key, p.culture);
    appendBytes(key, p.fieldType);
    appendBytes(key, p.nameThreshold);
    appendBytes(key, p.threshold);
    appendBytes(key, p.weight);
    appendBytes(key, static_cast<int>(p.scoreType));
    appendBytes(key, p.leftBias);
    appendBytes(key, p.noNameScore);
    appendBytes(key, p.nameUnknownScore);
    appendBytes(key, p.matchVariants);
    appendBytes(key, p.matchInitials);
    appendBytes(key, p.initialOnTokenScore);
    appendBytes(key, p.initialOnInitialScore);
    appendBytes(key, p.oopsFactor);
    appendBytes(key, static_cast<int>(p.anchorType));
    appendBytes(key, p.anchorFactor);
    appendBytes(key, p.doCompressedScore);
    appendBytes(key, p.compressedScoreMax);
    appendBytes(key, p.compressedScoreFactor);
    appendBytes(key, static_cast<int>(p.scoreMode));
    appendBytes(key, p.missingStemFactor);
    appendBytes(key, p.regularizeScoreMax);
    appendBytes(key, p.crossFactor);
    appendBytes(key, p.alignedFactor);
    return key;
}

// A record once published stays alive until the process ends, so a reader
// never needs a lock: it loads the pointer of its slot once and copies a
// record nobody writes any more, even when an override replaces it in the
// slot meanwhile. (The shared lock that guarded the tables before was taken
// on every comparison; its lock word, written by every reader, made
// comparisons on many threads queue on it.)
//
// The store keeps one record per distinct content: an override with values
// already kept publishes that record again instead of a copy, so a caller
// that overrides with the same values again and again keeps the records of
// its first time and nothing more; only a new value costs a record.
struct DefaultTables {
    std::atomic<const CompParms*> gn[CultureCount];
    std::atomic<const CompParms*> sn[CultureCount];
    std::atomic<const CompParms*> on[CultureCount];
    std::mutex writing;             // one override at a time; guards the two below
    std::deque<CompParms> records;  // every distinct record (references stay valid)
    std::map<std::string, const CompParms*> byContent;

    const CompParms* keep(const CompParms& record) {
        std::string key = contentKey(record);
        const auto found = byContent.find(key);
        if (found != byContent.end()) return found->second;
        records.push_back(record);
        records.back().message.clear();
        const CompParms* kept = &records.back();
        byContent.emplace(std::move(key), kept);
        return kept;
    }
};

DefaultTables* buildTables() {
    DefaultTables* t = new DefaultTables();
    // The working records carry over from culture to culture, so the
    // unassigned cultures 21-40 repeat culture 20, its number included.
    CompParms gn, sn, on;
    for (int c = 0; c < CultureCount; ++c) {
        if (isValidCulture(c)) {
            gn.setHCDefaults(c, 1);
            sn.setHCDefaults(c, 2);
            on.setHCDefaults(c, 3);
        }
        t->gn[c].store(t->keep(gn), std::memory_order_relaxed);
        t->sn[c].store(t->keep(sn), std::memory_order_relaxed);
        t->on[c].store(t->keep(on), std::memory_order_relaxed);
    }
    return t;
}

// Built on first use; a function-local static is initialised exactly once
// even when several threads create their first engine at the same time (and
// its initialisation orders the records before every later read). Never
// destroyed: engines in static objects may still read it at exit.
DefaultTables& tables() {
    static DefaultTables* t = buildTables();
    return *t;
}

std::atomic<const CompParms*>* tableOf(NameFieldType fieldType) {
    switch (fieldType) {
    case 1:
        return tables().gn;
    case 2:
        return tables().sn;
    case 3:
        return tables().on;
    default:
        return nullptr;
    }
}

// The culture goes into the message, not the detail number, so that -1
// (no culture) still shows in the text.
void checkCulture(Culture culture) {
    if (culture < 0 || culture >= CultureCount) throw Exception(CultureRefused, std::to_string(culture));
}

// Every field but message.
void copyValues(CompParms& to, const CompParms& from) {
    std::string keep;
    keep.swap(to.message);
    to = from;
    to.message.swap(keep);
}

}  // namespace

CompParms::CompParms()
    : culture(0), fieldType(0), nameThreshold(0), threshold(0), weight(0), scoreType(ScoreTypeDI), leftBias(false),
      noNameScore(0), nameUnknownScore(0), matchVariants(false), matchInitials(false), initialOnTokenScore(0),
      initialOnInitialScore(0), oopsFactor(0), anchorType(AnchorNone), anchorFactor(0), doCompressedScore(false),
      compressedScoreMax(0), compressedScoreFactor(0), scoreMode(ScoreModeAverage), missingStemFactor(0),
      regularizeScoreMax(0), crossFactor(0), alignedFactor(0) {}

CompParms::CompParms(Culture c, NameFieldType ft) : CompParms() { setDefaults(c, ft); }

void CompParms::setDefaults(Culture c, NameFieldType ft) {
    std::atomic<const CompParms*>* table = tableOf(ft);
    if (!table) throw Exception(ParmsFieldTypeRefused, "", ft);
    checkCulture(c);
    copyValues(*this, *table[c].load(std::memory_order_acquire));
}

CompParms CompParms::getDefaultParms(Culture c, NameFieldType ft) {
    std::atomic<const CompParms*>* table = tableOf(ft);
    if (!table) throw Exception(DefaultParmsFieldTypeRefused, "", ft);
    checkCulture(c);
    return *table[c].load(std::memory_order_acquire);
}

void CompParms::overrideDefaultParms(const CompParms& parms) {
    std::atomic<const CompParms*>* table = tableOf(parms.fieldType);
    if (!table) return;
    checkCulture(parms.culture);
    DefaultTables& t = tables();
    std::lock_guard<std::mutex> writing(t.writing);
    table[parms.culture].store(t.keep(parms), std::memory_order_release);
}

void CompParms::setInitialDefaults() { tables(); }

size_t CompParms::keptDefaultRecords() {
    DefaultTables& t = tables();
    std::lock_guard<std::mutex> writing(t.writing);
    return t.records.size();
}

void CompParms::setHCDefaults(Culture c, NameFieldType ft) {
    if (ft < 1 || ft > 3) throw Exception(ParmsFieldTypeRefused, "", ft);
    if (!isValidCulture(c)) throw Exception(CultureRefused, "", c);
    culture = c;
    fieldType = ft;
    // Custom cultures hold the generic values.
    size_t row = c <= 20 ? static_cast<size_t>(c) : 0;

    scoreType = ScoreTypeDI;
    leftBias = false;
    matchVariants = true;
    doCompressedScore = true;
    compressedScoreMax = 0.95;
    regularizeScoreMax = 0.98;
    crossFactor = ft == 3 ? 1.0 : PersonCrossFactor;
    alignedFactor = ft == 3 ? 1.0 : PersonAlignedFactor;

    if (ft == 1) {
        const GnRow& r = gnRows[row];
        nameThreshold = r.nameThreshold;
        threshold = 0.4899;
        weight = r.weight;
        noNameScore = r.noNameScore;
        nameUnknownScore = r.nameUnknownScore;
        matchInitials = true;
        initialOnTokenScore = r.initialOnTokenScore;
        initialOnInitialScore = r.initialOnInitialScore;
        oopsFactor = r.oopsFactor;
        anchorType = static_cast<AnchorType>(r.anchorType);
        anchorFactor = r.anchorFactor;
        compressedScoreFactor = 1.0;
        scoreMode = static_cast<ScoreMode>(r.scoreMode);
        missingStemFactor = r.missingStemFactor;
    } else if (ft == 2) {
        const SnRow& r = snRows[row];
        nameThreshold = r.nameThreshold;
        threshold = 0.4899;
        weight = 1.0;
        noNameScore = r.noNameScore;
        nameUnknownScore = r.nameUnknownScore;
        matchInitials = r.matchInitials;
        initialOnTokenScore = r.initialOnTokenScore;
        initialOnInitialScore = r.initialOnInitialScore;
        oopsFactor = r.oopsFactor;
        anchorType = static_cast<AnchorType>(r.anchorType);
        anchorFactor = r.anchorFactor;
        compressedScoreFactor = 1.0;
        scoreMode = ScoreModeAverage;
        missingStemFactor = r.missingStemFactor;
    } else {
        // Organisation names use the same record for every culture.
        nameThreshold = 0.5499;
        threshold = 0.5499;
        weight = 1.0;
        noNameScore = 0.4;
        nameUnknownScore = 0.4;
        matchInitials = true;
        initialOnTokenScore = 0.0;
        initialOnInitialScore = 1.0;
        oopsFactor = 0.97;
        anchorType = AnchorNone;
        anchorFactor = 1.0;
        compressedScoreFactor = 0.9;
        scoreMode = ScoreModeAverage;
        missingStemFactor = 0.95;
    }
}

bool validateFactor(double value, const std::string& name, std::string& out) {
    // Written as two comparisons so that a value that is not a number passes.
    if (!(value < 0.0) && !(value > 1.0)) return true;
    out = Exception::formatMessage(ValueOutOfRange, name);
    return false;
}

bool CompParms::validate() {
    struct Check {
        double CompParms::*field;
        const char* name;
    };
    static const Check checks[] = {
        {&CompParms::nameThreshold, "nameThreshold"},
        {&CompParms::threshold, "threshold"},
        {&CompParms::weight, "weight"},
        {&CompParms::noNameScore, "noNameScore"},
        {&CompParms::nameUnknownScore, "nameUnknownScore"},
        {&CompParms::initialOnTokenScore, "initialOnTokenScore"},
        {&CompParms::initialOnInitialScore, "initialOnInitialScore"},
        {&CompParms::oopsFactor, "oopsFactor"},
        {&CompParms::anchorFactor, "anchorFactor"},
        {&CompParms::compressedScoreMax, "compressedScoreMax"},
        {&CompParms::compressedScoreFactor, "compressedScoreFactor"},
        {&CompParms::missingStemFactor, "missingStemFactor"},
        {&CompParms::regularizeScoreMax, "regularizeScoremax"},
        {&CompParms::crossFactor, "crossFactor"},
        {&CompParms::alignedFactor, "alignedFactor"},
    };
    for (const Check& c : checks)
        if (!validateFactor(this->*c.field, c.name, message)) return false;
    return true;
}

const CompParmsWord scoreTypeWords[6] = {
    {"0", 0}, {"DI", 0}, {"SCORETYPEDI", 0}, {"1", 1}, {"JW", 1}, {"SCORETYPEJW", 1},
};

const CompParmsWord anchorTypeWords[9] = {
    {"0", 0},           {"NONE", 0}, {"ANCHORNONE", 0}, {"1", 1},          {"FIRST", 1},
    {"ANCHORFIRST", 1}, {"2", 2},    {"LAST", 2},       {"ANCHORLAST", 2},
};

const CompParmsWord scoreModeWords[9] = {
    {"0", 0}, {"AVERAGE", 0}, {"SCOREMODEAVERAGE", 0}, {"1", 1}, {"HIGHEST", 1}, {"SCOREMODEHIGHEST", 1},
    {"2", 2}, {"LOWEST", 2},  {"SCOREMODELOWEST", 2},
};

bool findCompParmsWord(const CompParmsWord* table, size_t count, const std::string& word, int& value) {
    if (!table) return false;
    for (size_t i = 0; i < count; ++i) {
        if (strcasecmp(table[i].word, word.c_str()) == 0) {
            value = table[i].value;
            return true;
        }
    }
    return false;
}

const CompParmsKey compParmsKeys[CompParmsKeyCount] = {
    {"nameThreshold", nullptr, nullptr},
    {"threshold", "FIELD_THRESH", "FIELD_THRESH_ADJ"},
    {"weight", "FIELD_WEIGHT", "FIELD_WEIGHT_ADJ"},
    {"scoreType", "SCORE_TYPE", nullptr},
    {"leftBias", "LEFT_BIAS", nullptr},
    {"noNameScore", "NO_NAME_SCORE", "NO_NAME_SCORE_ADJ"},
    {"nameUnknownScore", "NAME_UNKNOWN_SCORE", "NAME_UNKNOWN_SCORE_ADJ"},
    {"matchVariants", "MATCH_VARIANTS", nullptr},
    {"matchInitials", "MATCH_INITIALS", nullptr},
    {"initialOnTokenScore", "INITIAL_TOKEN_SCORE", "INITIAL_TOKEN_SCORE_ADJ"},
    {"initialOnInitialScore", "INITIAL_INITIAL_SCORE", "INITIAL_INITIAL_SCORE_ADJ"},
    {"oopsFactor", "OOPS_FACTOR", "OOPS_FACTOR_ADJ"},
    {"anchorType", "ANCHOR_TYPE", nullptr},
    {"anchorFactor", "ANCHOR_FACTOR", "ANCHOR_FACTOR_ADJ"},
    {"doCompressedScore", "DO_COMPRESSED_SCORE", nullptr},
    {"compressedScoreMax", "COMPRESSED_SCORE_MAX", "COMPRESSED_SCORE_MAX_ADJ"},
    {"compressedScoreFactor", "COMPRESSED_SCORE_FACTOR", "COMPRESSED_SCORE_FACTOR_ADJ"},
    {"scoreMode", "SCORE_MODE", nullptr},
    {"missingStemFactor", "MISSING_STEM_FACTOR", "MISSING_STEM_FACTOR_ADJ"},
    {"regularizeScoreMax", "REGULARIZE_SCORE_MAX", "REGULARIZE_SCORE_MAX_ADJ"},
    {"crossFactor", "CROSS_FACTOR", "CROSS_FACTOR_ADJ"},
    {"alignedFactor", "ALIGNED_FACTOR", "ALIGNED_FACTOR_ADJ"},
};

int findCompParmsKey(const std::string& key, bool& adjusting) {
    for (int i = 0; i < CompParmsKeyCount; ++i) {
        const CompParmsKey& k = compParmsKeys[i];
        if (strcasecmp(k.member, key.c_str()) == 0 || (k.upperKey && strcasecmp(k.upperKey, key.c_str()) == 0)) {
            adjusting = false;
            return i;
        }
        if (k.adjustKey && strcasecmp(k.adjustKey, key.c_str()) == 0) {
            adjusting = true;
            return i;
        }
    }
    return -1;
}

}  // namespace questor
}  // namespace onomix
