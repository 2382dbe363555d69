// Initialisation of a director: from a configuration file, or from three
// settings and ten delimited strings that describe a whole configuration in
// memory (the Java caller's twin of the configuration file, with separators,
// field orders and checks of its own).

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Generated from the Java class by javac -h (see scoringJAVA_wrap.cpp).
#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

using onomix::ScoringDirector;
using namespace onomix::jni;

namespace onomix {

namespace {

typedef std::vector<std::wstring> Pieces;

// Every separator ends a piece: neighbouring separators give empty pieces, a
// trailing one an empty last piece, and an empty text no piece at all.
Pieces split(const std::wstring& text, wchar_t separator) { return splitText(text, separator); }

[[noreturn]] void invalid(const char* what) { throw PxException(PX_INVALID_PARAMETER, std::string(what)); }

// Refused with the table text of the code (39) or with no text at all (40).
[[noreturn]] void refuse(PxErrorCode code) { throw PxException(code, static_cast<const char*>(nullptr)); }

bool isBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// "what=value: not a number": what names the field ("strategy Fast:
// MinScore"), the value is quoted as an error quotes a text.
[[noreturn]] void notANumber(const std::string& what, const std::wstring& text) {
    throw PxException(PX_INVALID_PARAMETER, what + "=" + shownText(text, SHOWN_VALUE_BYTES) + ": not a number");
}

// A decimal integer: blanks around it, an optional sign, then digits and
// nothing else (refused as not a number, naming the field: a mistyped number
// must not set 0). A value beyond the int range stays at its nearest end
// rather than wrapping (a port written 4294967377 must not become 81).
int number(const std::wstring& text, const std::string& what) {
    std::size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    if (i == end) notANumber(what, text);
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long value = 0;
    for (; i < end; ++i) {
        if (text[i] < L'0' || text[i] > L'9') notANumber(what, text);
        value = value * 10 + (text[i] - L'0');
        if (value > limit) value = limit;
    }
    if (negative) return static_cast<int>(-value);
    return static_cast<int>(value > INT_MAX ? INT_MAX : value);
}

bool flag(const std::wstring& text, const std::string& what) { return number(text, what) != 0; }

// A decimal number: blanks around it, an optional sign, digits with at most
// one point, an optional exponent; anything else, or a value too large for
// a double, is refused as not a number.
double decimal(const std::wstring& text, const std::string& what) {
    std::size_t i = 0, end = text.size();
    while (i < end && isBlank(text[i])) ++i;
    while (end > i && isBlank(text[end - 1])) --end;
    std::string ascii;
    for (std::size_t k = i; k < end; ++k) {
        if (text[k] < 0 || text[k] > 0x7F) notANumber(what, text);
        ascii += static_cast<char>(text[k]);
    }
    std::size_t p = 0;
    if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) ++p;
    std::size_t digits = 0;
    for (; p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9'; ++p) ++digits;
    if (p < ascii.size() && ascii[p] == '.')
        for (++p; p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9'; ++p) ++digits;
    if (digits == 0) notANumber(what, text);
    if (p < ascii.size() && (ascii[p] == 'e' || ascii[p] == 'E')) {
        ++p;
        if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) ++p;
        std::size_t exponent = 0;
        for (; p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9'; ++p) ++exponent;
        if (exponent == 0) notANumber(what, text);
    }
    if (p != ascii.size()) notANumber(what, text);
    const double value = ustring(ascii).dValue();
    if (!std::isfinite(value)) notANumber(what, text);
    return value;
}

// Configuration culture name: "Generic" or a table name, ASCII case ignored;
// -1 when none matches.
Culture culture(const std::wstring& name) { return info::Culture::cultureFromName(ustring(name)); }

struct Word {
    const wchar_t* text;
    int value;
};

// Upper case only: these words are compared exactly.
const Word termTypes[] = {
    {L"GIVENNAME", Configuration::GIVENNAME}, {L"SURNAME", Configuration::SURNAME},
    {L"INITIAL", Configuration::INITIAL},     {L"TITLE", Configuration::TITLE},
    {L"PREFIX", Configuration::PREFIX},       {L"SUFFIX", Configuration::SUFFIX},
    {L"QUALIFIER", Configuration::QUALIFIER}, {L"CONJUNCTION", Configuration::CONJUNCTION},
};

const Word scriptTypes[] = {
    {L"NOSCRIPT", NOSCRIPT},
    {L"CHINESESCRIPT", CHINESESCRIPT},
    {L"JAPANESESCRIPT", JAPANESESCRIPT},
};

// In RuleType order: a name's position is its value.
const wchar_t* const ruleTypeNames[Configuration::RULE_COUNT] = {
    L"EEE", L"ESS", L"EET", L"ETE", L"ETT", L"EEI", L"EIE", L"ETI", L"EIT", L"VEE", L"VET", L"VTT",
    L"EII", L"TEE", L"TET", L"TTE", L"TTT", L"TII", L"VII", L"XEE", L"XET", L"XTE", L"XTT", L"XII",
    L"OB1", L"OB2", L"OB3", L"OB4", L"OB5", L"EEC", L"EEN", L"ECE", L"ENE", L"PEE", L"SEE", L"HEE",
    L"BEE", L"CEE", L"REE", L"DEE", L"NEE", L"EEM", L"EME", L"EMM", L"MEE", L"IEE",
};

template <std::size_t N>
int findWord(const Word (&words)[N], const std::wstring& text, const char* what) {
    for (const Word& w : words)
        if (text == w.text) return w.value;
    invalid(what);
}

// PNREG or ONREG items CULTURE=FILE; a later item for a culture replaces the
// earlier file.
void regFiles(const std::wstring& section, std::map<Culture, std::wstring>& files, const char* what) {
    for (const std::wstring& item : split(section, L'*')) {
        const Pieces p = split(item, L'=');
        if (p.size() != 2) invalid(what);
        const Culture c = culture(p[0]);
        if (c < 0) invalid("invalid culture");
        files[c] = p[1];
    }
}

// Override items KEY=VALUE separated by ";", each exactly one "=".
void strategyOverrides(const std::wstring& field, std::map<std::wstring, std::wstring>& overrides, const char* what) {
    for (const std::wstring& item : split(field, L';')) {
        const Pieces p = split(item, L'=');
        if (p.size() != 2) invalid(what);
        overrides[p[0]] = p[1];
    }
}

void strategies(const std::wstring& text, Configuration& cfg) {
    for (const std::wstring& record : split(text, L'^')) {
        const Pieces f = split(record, L'$');
        if (f.size() != 12) invalid("strategy");
        if (cfg.strategies.count(f[0])) refuse(PX_DUPLICATE_NAME);
        Configuration::Strategy s;
        const std::string where = "strategy " + shownText(f[0], SHOWN_NAME_BYTES) + ": ";
        s.minScore = number(f[1], where + "MinScore");
        s.maxReplies = number(f[2], where + "MaxReplies");
        s.searchOpt = number(f[3], where + "SearchOpt") & BOTHSET;
        s.includeTAQs = flag(f[4], where + "IncludeTAQs");
        s.altScoreFactor = decimal(f[5], where + "AltScoreFactor");
        s.snCulture = number(f[6], where + "SNCulture");
        s.gnCulture = number(f[7], where + "GNCulture");
        s.onCulture = number(f[8], where + "ONCulture");
        strategyOverrides(f[9], s.overrides.snOverrides, "sur override");
        strategyOverrides(f[10], s.overrides.gnOverrides, "giv override");
        strategyOverrides(f[11], s.overrides.onOverrides, "org override");
        cfg.strategies[f[0]] = s;
    }
}

void datalists(const std::wstring& text, Configuration& cfg) {
    for (const std::wstring& record : split(text, L'^')) {
        const Pieces f = split(record, L'$');
        if (f.size() != 10) invalid("datalist");
        if (cfg.datalists.count(f[0])) refuse(PX_DUPLICATE_NAME);
        Configuration::Datalist d;
        const std::string where = "datalist " + shownText(f[0], SHOWN_NAME_BYTES) + ": ";
        d.type = number(f[1], where + "Type");
        // Only an embedded datalist has these; for any other type they are
        // not looked at, whatever they hold.
        if (d.type == 0) {
            d.compParmsDefaults = f[2];
            d.compressedBitSig = flag(f[3], where + "CompressedBitSig");
            d.includeTAQs = flag(f[4], where + "IncludeTAQs");
            d.onToPn = flag(f[5], where + "OnToPn");
            d.multiLine = flag(f[6], where + "MultiLine");
            ScoringDirector::parseComparisonFiles(f[7], d.comparisonFiles);
        }
        for (const std::wstring& item : split(f[8], L'*')) {
            const Pieces p = split(item, L'|');
            if (p.size() != 3) invalid("server");
            Configuration::Datalist::Server server;
            server.host = p[0];
            server.port = number(p[1], where + "server port");
            if (server.port < 1 || server.port > 65535) invalid("server");
            server.add = flag(p[2], where + "server add");
            if (d.type == 0) refuse(PX_INVALID_DATALIST_TYPE);
            if (d.type == -1) d.type = 1;
            d.servers.push_back(server);
        }
        for (const std::wstring& item : split(f[9], L'*')) {
            const Pieces p = split(item, L'|');
            if (p.size() != 2) invalid("list");
            if (d.type != 0 && d.type != -1) refuse(PX_INVALID_DATALIST_TYPE);
            d.type = 0;
            Configuration::Datalist::List list;
            list.file = p[0];
            list.add = flag(p[1], where + "list add");
            d.lists.push_back(list);
        }
        cfg.datalists[f[0]] = d;
    }
}

void deleteScoring(Scoring* s) { delete s; }

}  // namespace

Configuration::RuleType ScoringDirector::parseRuleType(const std::wstring& name) {
    for (int r = 0; r < Configuration::RULE_COUNT; ++r)
        if (name == ruleTypeNames[r]) return static_cast<Configuration::RuleType>(r);
    invalid("rule type name");
}

void ScoringDirector::parseComparisonFiles(const std::wstring& text, Configuration::ComparisonFiles& files) {
    const Pieces sections = split(text, L'?');
    if (sections.size() != 8) invalid("comparison files");
    // Read whole before anything is appended: a refused text leaves the
    // record as it was.
    Configuration::ComparisonFiles read = files;
    std::vector<std::wstring>* const lists[] = {&read.taqFiles, &read.onTermFiles, &read.snvFiles, &read.gnvFiles,
                                                &read.onvFiles};
    for (int i = 0; i < 5; ++i)
        for (const std::wstring& file : split(sections[i], L'*')) lists[i]->push_back(file);
    regFiles(sections[5], read.pnRegFiles, "per reg");
    regFiles(sections[6], read.onRegFiles, "org reg");
    for (const std::wstring& item : split(sections[7], L'*')) {
        const Pieces p = split(item, L'=');
        if (p.size() != 2) invalid("native var");
        read.nativeVarFiles.emplace_back(findWord(scriptTypes, p[0], "script type name"), p[1]);
    }
    files = std::move(read);
}

Configuration ScoringDirector::buildConfiguration(int maxThreads, bool overrideFPU, double defaultAltScoreFactor,
                                                  const std::wstring& s1, const std::wstring& s2,
                                                  const std::wstring& s3, const std::wstring& s4,
                                                  const std::wstring& s5, const std::wstring& s6,
                                                  const std::wstring& s7, const std::wstring& s8,
                                                  const std::wstring& s9, const std::wstring& s10) {
    // Paths, names and items hold characters only: cut at a NUL, or without
    // a lone surrogate, a path would open another file.
    for (const std::wstring* s : {&s1, &s2, &s3, &s4, &s5, &s6, &s7, &s8, &s9, &s10}) requireTextCharacters(*s);
    Configuration cfg;
    cfg.maxThreads = maxThreads;
    cfg.overrideFPU = overrideFPU;
    cfg.defaultAltScoreFactor = defaultAltScoreFactor;
    cfg.sievraRules = s1;
    cfg.compParmsDefaults = s2;
    for (const std::wstring& module : split(s3, L'^')) cfg.transliterationModules.push_back(module);
    for (const std::wstring& item : split(s4, L'^')) {
        const Pieces p = split(item, L'=');
        if (p.size() != 2) invalid("term type");
        cfg.customTokens[p[0]] = static_cast<Configuration::TermType>(findWord(termTypes, p[1], "term type name"));
    }
    for (const std::wstring& item : split(s5, L'^')) {
        const Pieces p = split(item, L'=');
        if (p.size() != 2) invalid("rule type");
        const Configuration::RuleType rule = parseRuleType(p[0]);
        cfg.dateRules[rule] = number(p[1], "date rule " + shownText(p[0], SHOWN_NAME_BYTES));
    }
    // The global comparison files replace whatever the record held.
    Configuration::ComparisonFiles files;
    parseComparisonFiles(s8, files);
    cfg.comparisonFiles = std::move(files);
    strategies(s7, cfg);
    datalists(s6, cfg);
    for (const std::wstring& item : split(s9, L'^')) {
        const Pieces p = split(item, L'=');
        if (p.size() < 2) continue;
        const Culture c = culture(p[0]);
        if (c < 0 || (c >= 21 && c <= 40)) invalid("invalid culture");
        cfg.cultureTexts[c] = p[1];
    }
    for (const std::wstring& file : split(s10, L'^')) cfg.customCultures.push_back(file);
    return cfg;
}

void ScoringDirector::initialize(const std::wstring& configurationPath) {
    std::unique_ptr<Scoring> made(new Scoring(configurationPath));
    setScoring(made.release(), deleteScoring);
}

void ScoringDirector::initialize(int maxThreads, bool overrideFPU, double defaultAltScoreFactor, const std::wstring& s1,
                                 const std::wstring& s2, const std::wstring& s3, const std::wstring& s4,
                                 const std::wstring& s5, const std::wstring& s6, const std::wstring& s7,
                                 const std::wstring& s8, const std::wstring& s9, const std::wstring& s10) {
    std::unique_ptr<Scoring> made;
    {
        // The record lives only while the service copies what it needs.
        const Configuration cfg =
            buildConfiguration(maxThreads, overrideFPU, defaultAltScoreFactor, s1, s2, s3, s4, s5, s6, s7, s8, s9, s10);
        made.reset(new Scoring(cfg));
    }
    setScoring(made.release(), deleteScoring);
}

}  // namespace onomix

// ---------------------------------------------------------------------------
// The exports.

extern "C" {

JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1initialize_1_1SWIG_10(
    JNIEnv* env, jclass, jlong address, jobject, jstring jpath) {
    guarded(env, 0, [&] {
        std::wstring path;
        if (!fromJava(env, jpath, path)) return 0;
        return onDirectorCall(env, address, 0, [&](ScoringDirector& d) {
            d.initialize(path);
            return 0;
        });
    });
}

JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1initialize_1_1SWIG_11(
    JNIEnv* env, jclass, jlong address, jobject, jint maxThreads, jboolean overrideFPU, jdouble defaultAltScoreFactor,
    jstring j1, jstring j2, jstring j3, jstring j4, jstring j5, jstring j6, jstring j7, jstring j8, jstring j9,
    jstring j10) {
    guarded(env, 0, [&] {
        const jstring in[10] = {j1, j2, j3, j4, j5, j6, j7, j8, j9, j10};
        std::wstring s[10];
        for (int i = 0; i < 10; ++i)
            if (!fromJava(env, in[i], s[i])) return 0;
        return onDirectorCall(env, address, 0, [&](ScoringDirector& d) {
            d.initialize(maxThreads, overrideFPU != 0, defaultAltScoreFactor, s[0], s[1], s[2], s[3], s[4], s[5], s[6],
                         s[7], s[8], s[9]);
            return 0;
        });
    });
}

}  // extern "C"
