#include "service/CompParmsEx.h"

#include <charconv>
#include <cmath>

#include "runtime/TextCharacters.h"
#include "runtime/ustring.h"
#include "runtime/zylio.h"
#include "service/isshared.h"

namespace onomix {

using questor::CompParms;

namespace {

// The message quotes key and value as an error shows them: a line of a
// defaults file may be of any length and hold anything.
[[noreturn]] void refuse(int code, const std::string& key, const std::string& value) {
    throw Exception(2, 'I', code, shownKeyValue(key, value));
}

// Row appliers: each binds one member of the record to its handler.
template <double CompParms::*M>
void applyNumber(CompParms& p, const std::string& k, const std::string& v) {
    CompParmsEx::number(p.*M, k, v);
}
template <double CompParms::*M>
void applyAdjust(CompParms& p, const std::string& k, const std::string& v) {
    CompParmsEx::adjust(p.*M, k, v);
}
template <bool CompParms::*M>
void applyBool(CompParms& p, const std::string& k, const std::string& v) {
    CompParmsEx::atoBool(p.*M, k, v);
}
void applyAnchorType(CompParms& p, const std::string& k, const std::string& v) {
    CompParmsEx::atoAnchorType(p.anchorType, k, v);
}
void applyScoreMode(CompParms& p, const std::string& k, const std::string& v) {
    CompParmsEx::atoScoreMode(p.scoreMode, k, v);
}
void applyScoreType(CompParms& p, const std::string& k, const std::string& v) {
    CompParmsEx::atoScoreType(p.scoreType, k, v);
}

// A numeric member: its upper-case key, its member-name key and its adjusting
// key, the first two setting it and the third scaling it.
#define NUMERIC_ROWS(upper, member)                                                                                    \
    {upper, &applyNumber<&CompParms::member>}, {#member, &applyNumber<&CompParms::member>}, {                          \
        upper "_ADJ", &applyAdjust<&CompParms::member>                                                                 \
    }

const questor::CompParmsWord boolWords[12] = {
    {"T", 1},   {"F", 0},  {"TRUE", 1}, {"FALSE", 0}, {"Y", 1}, {"N", 0},
    {"YES", 1}, {"NO", 0}, {"ON", 1},   {"OFF", 0},   {"1", 1}, {"0", 0},
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

const CompParmsEx::Att CompParmsEx::atts[] = {
    {"nameThreshold", &applyNumber<&CompParms::nameThreshold>},
    {"ANCHOR_TYPE", &applyAnchorType},
    {"anchorType", &applyAnchorType},
    {"SCORE_MODE", &applyScoreMode},
    {"scoreMode", &applyScoreMode},
    {"SCORE_TYPE", &applyScoreType},
    {"scoreType", &applyScoreType},
    {"DO_COMPRESSED_SCORE", &applyBool<&CompParms::doCompressedScore>},
    {"doCompressedScore", &applyBool<&CompParms::doCompressedScore>},
    {"LEFT_BIAS", &applyBool<&CompParms::leftBias>},
    {"leftBias", &applyBool<&CompParms::leftBias>},
    {"MATCH_INITIALS", &applyBool<&CompParms::matchInitials>},
    {"matchInitials", &applyBool<&CompParms::matchInitials>},
    {"MATCH_VARIANTS", &applyBool<&CompParms::matchVariants>},
    {"matchVariants", &applyBool<&CompParms::matchVariants>},
    NUMERIC_ROWS("ANCHOR_FACTOR", anchorFactor),
    NUMERIC_ROWS("COMPRESSED_SCORE_MAX", compressedScoreMax),
    NUMERIC_ROWS("COMPRESSED_SCORE_FACTOR", compressedScoreFactor),
    NUMERIC_ROWS("FIELD_THRESH", threshold),
    NUMERIC_ROWS("FIELD_WEIGHT", weight),
    NUMERIC_ROWS("INITIAL_INITIAL_SCORE", initialOnInitialScore),
    NUMERIC_ROWS("INITIAL_TOKEN_SCORE", initialOnTokenScore),
    NUMERIC_ROWS("MISSING_STEM_FACTOR", missingStemFactor),
    NUMERIC_ROWS("NAME_UNKNOWN_SCORE", nameUnknownScore),
    NUMERIC_ROWS("NO_NAME_SCORE", noNameScore),
    NUMERIC_ROWS("OOPS_FACTOR", oopsFactor),
    NUMERIC_ROWS("REGULARIZE_SCORE_MAX", regularizeScoreMax),
    NUMERIC_ROWS("CROSS_FACTOR", crossFactor),
    NUMERIC_ROWS("ALIGNED_FACTOR", alignedFactor),
    {nullptr, nullptr},
};

#undef NUMERIC_ROWS

const size_t CompParmsEx::attCount = sizeof(CompParmsEx::atts) / sizeof(CompParmsEx::atts[0]) - 1;

CompParmsEx::CompParmsEx(Culture culture, NameFieldType fieldType, const WOverrides& overrides)
    : CompParms(culture, fieldType) {
    override(overrides);
}

CompParmsEx::CompParmsEx(const questor::DefaultParmsTable& defaults, Culture culture, NameFieldType fieldType,
                         const WOverrides& overrides)
    : CompParms(defaults.record(culture, fieldType)) {
    override(overrides);
}

void CompParmsEx::override(const Overrides& overrides, bool allowNameThreshold) {
    for (const auto& entry : overrides) {
        const Att* row = atts + (allowNameThreshold ? 0 : 1);
        while (row->key && !equalsAsciiNocase(entry.first, row->key)) ++row;
        if (!row->key) refuse(40, entry.first, entry.second);
        row->apply(*this, entry.first, entry.second);
    }
}

void CompParmsEx::override(const WOverrides& overrides) {
    // Most comparisons take a strategy without overrides.
    if (overrides.empty()) return;
    // In the byte order of the UTF-8 keys, as the other form. A key or value
    // holding what is no text keeps it on the way (a NUL, a lone surrogate):
    // refused as a key no row has, or as a value its row cannot read, never
    // read as what is left without it. The message quotes the caller's text.
    std::map<std::string, const WOverrides::value_type*> ordered;
    for (const auto& entry : overrides) ordered[keptUtf8(entry.first)] = &entry;
    for (const auto& o : ordered) {
        Overrides one;
        one[o.first] = keptUtf8(o.second->second);
        try {
            override(one, false);
        } catch (const Exception& e) {
            throw Exception(e.level(), e.module(), e.code(), shownKeyValue(o.second->first, o.second->second),
                            e.detail());
        }
    }
}

void CompParmsEx::requireTexts(const CompParmsOverrides& overrides) {
    const std::pair<const WOverrides*, NameFieldType> maps[] = {
        {&overrides.snOverrides, 2}, {&overrides.gnOverrides, 1}, {&overrides.onOverrides, 3}};
    for (const auto& m : maps) {
        for (const auto& entry : *m.first) {
            char32_t c = 0;
            if (findInvalidCharacter(entry.first, c) == std::wstring::npos &&
                findInvalidCharacter(entry.second, c) == std::wstring::npos)
                continue;
            try {
                CompParmsEx refused(0, m.second, WOverrides{entry});
            } catch (const Exception& e) {
                throw publicError(e);
            }
        }
    }
}

double CompParmsEx::parseNumber(const std::string& key, const std::string& value, bool capAtOne) {
    size_t begin = 0, end = value.size();
    while (begin < end && isBlank(value[begin])) ++begin;
    while (end > begin && isBlank(value[end - 1])) --end;
    if (begin == end) refuse(12, key, value);
    int periods = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = value[i];
        if (c == '.') {
            if (++periods > 1) refuse(12, key, value);
        } else if (c < '0' || c > '9') {
            refuse(12, key, value);
        }
    }
    // A lone period has no digits to read and counts as 0.
    if (end - begin == 1 && periods == 1) return 0.0;
    double number = 0.0;
    // from_chars reads the "C" notation whatever the process locale.
    std::from_chars_result r = std::from_chars(value.data() + begin, value.data() + end, number);
    // A digit string too long for a double would make a factor infinite, and
    // infinity times a zero member is not a number.
    if (r.ec != std::errc() || r.ptr != value.data() + end || !std::isfinite(number)) refuse(12, key, value);
    if (capAtOne && number > 1.0) refuse(12, key, value);
    return number;
}

void CompParmsEx::number(double& member, const std::string& key, const std::string& value) {
    member = parseNumber(key, value, true);
}

void CompParmsEx::adjust(double& member, const std::string& key, const std::string& value) {
    double product = member * parseNumber(key, value, false);
    if (product < 0.0) refuse(12, key, value);
    member = product > 1.0 ? 1.0 : product;
}

int CompParmsEx::atoType(const std::string& key, const std::string& value, const questor::CompParmsWord* table,
                         size_t size) {
    for (size_t i = 0; i < size; ++i)
        if (equalsAsciiNocase(value, table[i].word)) return table[i].value;
    refuse(40, key, value);
}

void CompParmsEx::atoBool(bool& member, const std::string& key, const std::string& value) {
    member = atoType(key, value, boolWords, sizeof boolWords / sizeof boolWords[0]) != 0;
}

void CompParmsEx::atoAnchorType(questor::AnchorType& member, const std::string& key, const std::string& value) {
    member = static_cast<questor::AnchorType>(atoType(
        key, value, questor::anchorTypeWords, sizeof questor::anchorTypeWords / sizeof(questor::CompParmsWord)));
}

void CompParmsEx::atoScoreType(questor::ScoreType& member, const std::string& key, const std::string& value) {
    member = static_cast<questor::ScoreType>(
        atoType(key, value, questor::scoreTypeWords, sizeof questor::scoreTypeWords / sizeof(questor::CompParmsWord)));
}

void CompParmsEx::atoScoreMode(questor::ScoreMode& member, const std::string& key, const std::string& value) {
    member = static_cast<questor::ScoreMode>(
        atoType(key, value, questor::scoreModeWords, sizeof questor::scoreModeWords / sizeof(questor::CompParmsWord)));
}

PxException CompParmsEx::publicError(const Exception& error) {
    // An error that carries no message (only a detail number) keeps its
    // whole text, so the caller still learns what was refused.
    const std::string text = error.message().empty() ? std::string(error.what()) : error.message();
    switch (error.code()) {
    case 40:
        return PxException(PX_OVERRIDE_REFUSED, text);
    case 12:
        return PxException(PX_OVERRIDE_REFUSED_ENGINE, text);
    default:
        return PxException(PX_INVALID_PARAMETER, text);
    }
}

namespace compparms {

std::string sectionName(Culture culture, const char* suffix) {
    std::string name = "parms";
    name += info::Culture::cultureConfigName(culture);
    name += suffix;
    return name;
}

CompParmsEx::Overrides gatherEntries(const CfgReader::Entries& entries) {
    CompParmsEx::Overrides gathered;
    for (const CfgReader::Entry& e : entries)
        if (!e.name.empty() && !e.value.empty()) gathered[e.name] = e.value;
    return gathered;
}

void overrideCompParms(questor::DefaultParmsTable& defaults, Culture culture, NameFieldType fieldType,
                       const CfgReader::Entries& entries) {
    CompParmsEx::Overrides gathered = gatherEntries(entries);
    if (gathered.empty()) return;
    // Built in full before the table changes, so a refused line leaves it
    // as it was. A section rewrites the built-in values of its culture and
    // field, not what an earlier load left: loaded again, its _ADJ keys
    // would otherwise multiply the value once more at every load.
    CompParmsEx parms(defaults, culture, fieldType, CompParmsEx::WOverrides());
    if (questor::isValidCulture(culture)) parms.setHCDefaults(culture, fieldType);
    parms.override(gathered, true);
    defaults.set(parms);
}

unsigned refusedLine(const CfgReader::Entries& entries, const Exception& error) {
    for (auto e = entries.rbegin(); e != entries.rend(); ++e)
        if (shownKeyValue(e->name, e->value) == error.message()) return e->line;
    return 0;
}

void loadOverrides(const std::string& path, io::LogFile* log, questor::DefaultParmsTable& defaults) {
    CfgReader reader(path.c_str());
    if (!reader.loaded) throw PxException(PX_COMP_PARMS_FILE, path);
    if (log) log->log(("CompParmsDefaults=" + path).c_str());
    if (log)
        for (const CfgReader::Remark& r : reader.remarks())
            log->log(ISShared::remarkText("CompParmsDefaults", path, r).c_str());
    const std::string fault = reader.faultText(path);
    if (!fault.empty()) throw PxException(PX_COMP_PARMS_FILE, fault);
    CfgReader::Entries entries;
    const auto apply = [&](Culture c, const char* suffix, NameFieldType fieldType) {
        reader.entries(sectionName(c, suffix).c_str(), entries);
        try {
            overrideCompParms(defaults, c, fieldType, entries);
        } catch (const Exception& e) {
            const std::string place = ISShared::place(path, refusedLine(entries, e));
            if (log) log->log(("CompParmsDefaults failed: " + place + ": " + e.what()).c_str());
            // Named as a file that cannot be read is: the file and its line.
            throw PxException(PX_COMP_PARMS_FILE, place + ": " + e.what());
        }
    };
    for (Culture c = 0; c <= 60; ++c) {
        if (!info::Culture::isValid(c)) continue;
        apply(c, "Sn", 2);
        apply(c, "Gn", 1);
        // Organisation names are compared under culture 0 only, so only its
        // section counts here.
        if (c == 0) apply(c, "On", 3);
    }
}

}  // namespace compparms
}  // namespace onomix
