/*
 * Builds the machinery one scoring service shares and offers its operations over it. Each
 * constructor obtains a configuration, then initialize starts the debug log, the transliteration
 * modules, the name parser, the optional rule filter and the culture decision in that order, and
 * finally applies each custom-culture file to that decision. Wide text is transliterated to Latin
 * bytes before it is parsed, categorized or classified; Han text is transliterated in one piece
 * and split at a grave accent. Parsing and classifying share one pool of classifier results
 * through Scratch, and rule transliteration borrows copies of one transliterator. The debug log is
 * one pointer for the whole process, published once and read without a lock.
 */
#include "service/isshared.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "culture/NC_COA.h"
#include "filter/Sievra.h"
#include "runtime/ConfigParser.h"
#include "runtime/TextCharacters.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"
#include "service/scoring.h"
#include "transliteration/LatinFastPath.h"
#include "transliteration/NameTransliterator.h"
#include "transliteration/RuleRunner.h"

namespace onomix {

// Null until startDebugLog finds DEBUGLOG set; once stored it is never replaced or freed, which is
// what lets log read it with a plain acquire load.
std::atomic<io::LogFile*> ISShared::debugLog{nullptr};

namespace {

// Serialises the installation of transliteration modules across every
// service of the process; lives until the process ends (never destroyed,
// as a service may still start while the process exits).
Mutex& transLoadLock() {
    static Mutex* lock = new Mutex;
    return *lock;
}

// Guards the creation of the debug log, which services built on different
// threads (outside the constructor lock, as tests do) may race for.
Mutex& debugLogLock() {
    static Mutex* lock = new Mutex;
    return *lock;
}

// Labels that categorize reports when no rule filter was configured and when a Han text split into
// surname and given name; both answers carry score 100.
const char* const NO_RULES = "no rules";
const char* const CHINESE_TRANSLITERATION = "Chinese transliteration";

// True when the code point lies in one of seven fixed ranges; isHanText calls it after joining
// surrogate pairs, so the ranges above 0xFFFF can be reached.
bool isHan(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
           (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x2F800 && c <= 0x2FA1F);
}

// A transliteration of Han text carries a grave accent after the surname:
// the bytes before it are the surname, those after it the given name. A
// grave accent closing the text is not part of the given name.
void splitAtGrave(const std::string& text, std::string& first, std::string& second, bool& split) {
    // Only the first grave splits; a later one inside the given name stays. Example: "Wang`Wei`"
    // gives p = 4 and end trimmed from 9 to 8, so first is "Wang" and second "Wei"; "Wang`" keeps
    // end at 5, since end > p + 1 fails, and gives an empty given name.
    const size_t p = text.find('`');
    if (p == std::string::npos) {
        first = text;
        second.clear();
        split = false;
        return;
    }
    first = text.substr(0, p);
    size_t end = text.size();
    if (end > p + 1 && text[end - 1] == '`') --end;
    second = text.substr(p + 1, end - (p + 1));
    split = true;
}

// ---- custom-culture files ----

// The entry as the file holds it, then what is wrong with it.
[[noreturn]] void refuseEntry(const CfgReader::Entry& entry, const std::string& why) {
    // Always throws PX_INVALID_PARAMETER; loadCustomCultures catches it and rebuilds the message
    // with the file and the entry's line.
    throw PxException(PX_INVALID_PARAMETER, shownKeyValue(entry.name, entry.value) + ": " + why);
}

const char* const NO_FIELD = "the key does not start with B, G or S";
const char* const BAD_CULTURES = "cultures: not numbers 0-20 or 41-60 joined by ':'";

// Field of an entry by the first character of its key: 0 both, else the
// NameFieldType; -1 for anything else (an empty key included).
int entryField(const CfgReader::Entry& entry) {
    if (entry.name.empty()) return -1;
    switch (entry.name[0]) {
    case 'B':
    case 'b':
        return 0;
    case 'G':
    case 'g':
        return 1;
    case 'S':
    case 's':
        return 2;
    default:
        return -1;
    }
}

// Decimal digits only (blanks around allowed), with an optional sign when
// `signedValue`; large values saturate, so they fall outside every range
// instead of wrapping into one.
bool readNumber(ustring text, bool signedValue, long long& value) {
    // Once v reaches 10^12 further digits are still checked but no longer added, so the value
    // stays at most about 10^13 and never overflows. A lone sign or blank text returns false and
    // leaves value untouched.
    text.trim(white);
    const char* p = text.c_str();
    bool negative = false;
    if (signedValue && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (*p == '\0') return false;
    long long v = 0;
    for (; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        if (v < 1000000000000LL) v = v * 10 + (*p - '0');
    }
    value = negative ? -v : v;
    return true;
}

// Each ':'-separated part must be an unsigned number no greater than 60 that
// info::Culture::isValid accepts, and bit c is raised for culture c: "3:41" sets bits 3 and 41.
// The shift stays inside int64_t because c is at most 60. A split giving no parts returns false.
bool readCultures(const ustring& text, CultureSet& cultures) {
    std::vector<ustring> parts;
    text.split(parts, ":", false, false);
    int64_t bits = 0;
    for (const ustring& part : parts) {
        long long c;
        if (!readNumber(part, false, c) || c > 60 || !info::Culture::isValid(static_cast<Culture>(c))) return false;
        bits |= int64_t(1) << c;
    }
    cultures = CultureSet(bits);
    return !parts.empty();
}

// Accepts two ASCII letters of either case; applyRule turns setRule's refusal of a code it does
// not know into the same bad-country refusal.
bool isCountryCode(const ustring& code) {
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return code.size() == 2 && letter(code[0]) && letter(code[1]);
}

// An Overrides entry is NAME,CULTURES. A B key sets the override for field 1 and field 2, a G key
// for field 1 only, and an S key for field 2 only.
void applyOverride(cc::NC_COA& decision, const CfgReader::Entry& entry) {
    const int field = entryField(entry);
    if (field < 0) refuseEntry(entry, NO_FIELD);
    std::vector<ustring> parts;
    entry.value.split(parts, ",", false, false);
    if (parts.size() != 2) refuseEntry(entry, "not NAME,CULTURES");
    CultureSet cultures;
    if (!readCultures(parts[1], cultures)) refuseEntry(entry, BAD_CULTURES);
    if (field == 0 || field == 1) decision.setOverride(parts[0], 1, cultures);
    if (field == 0 || field == 2) decision.setOverride(parts[0], 2, cultures);
}

// A Rules entry has four or five comma parts; without the fifth, marginal stays -1 and is passed
// on as such. Every part is checked before setRule is called, so a refused entry changes nothing.
// With a B key the rule is set for field 1 and then field 2, and a failure on field 2 leaves field
// 1's rule in place.
void applyRule(cc::NC_COA& decision, const CfgReader::Entry& entry) {
    const int field = entryField(entry);
    if (field < 0) refuseEntry(entry, NO_FIELD);
    std::vector<ustring> parts;
    entry.value.split(parts, ",", false, false);
    if (parts.size() != 4 && parts.size() != 5)
        refuseEntry(entry, "not COUNTRIES,CULTURES,SIGNIFICANCE,FREQUENCY[,MARGINAL_PERCENT]");

    const char* const badCountry = "countries: not two-letter upper-case codes joined by ':'";
    std::vector<ustring> codes;
    parts[0].split(codes, ":", false, false);
    std::vector<std::string> countries;
    for (const ustring& code : codes) {
        if (!isCountryCode(code)) refuseEntry(entry, badCountry);
        countries.push_back(code);
    }
    CultureSet cultures;
    if (!readCultures(parts[1], cultures)) refuseEntry(entry, BAD_CULTURES);
    long long significance, frequency, marginal = -1;
    if (!readNumber(parts[2], false, significance) || significance < 1 || significance > 100)
        refuseEntry(entry, "significance: not a number from 1 to 100");
    if (!readNumber(parts[3], false, frequency) || frequency < 1 || frequency > 100)
        refuseEntry(entry, "frequency: not a number from 1 to 100");
    if (parts.size() == 5 && (!readNumber(parts[4], true, marginal) || marginal < -1 || marginal > 10000))
        refuseEntry(entry, "marginal percent: not a number from -1 to 10000");

    try {
        for (NameFieldType f = 1; f <= 2; ++f)
            if (field == 0 || field == f)
                decision.setRule(countries, cultures, f, static_cast<int>(significance), static_cast<int>(frequency),
                                 static_cast<int>(marginal));
    } catch (const Exception& e) {
        // The decision knows upper-case country codes only; any other code
        // is a bad entry of the file.
        if (e.module() == 'A' && e.code() == 67) refuseEntry(entry, badCountry);
        // Any other failure of setRule passes on unchanged to loadCustomCultures.
        throw;
    }
}

}  // namespace

// Maps a configured term type from 0 to 7 to the parser's counts from the fixed table. Any other
// type returns false, which startParser turns into PX_CUSTOM_TOKENS naming the term.
bool customTokenCounts(int termType, parser::TokenCounts& counts) {
    static const parser::TokenCounts table[8] = {
        {parser::TT_NAME, 10000, 350000},  // Givenname
        {parser::TT_NAME, 95000, 100000},  // Surname
        {parser::TT_INITIAL, 0, 0},        // Initial
        {parser::TT_TITLE, 0, 0},          // Title
        {parser::TT_PREFIX, 0, 0},         // Prefix
        {parser::TT_SUFFIX, 0, 0},         // Suffix
        {parser::TT_QUALIFIER, 0, 0},      // Qualifier
        {parser::TT_CONJUNCTION, 0, 0},    // Conjunction
    };
    if (termType < 0 || termType > 7) return false;
    counts = table[termType];
    return true;
}

// True only for non-empty text whose every character is a space, a comma or a Han code point. Each
// wchar_t is masked to 16 bits, and a high surrogate followed by a low one is joined: 0xD840 then
// 0xDC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000. An unpaired surrogate is tested as it stands
// and so fails.
bool isHanText(const std::wstring& text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]) & 0xFFFF;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c != U' ' && c != U',' && !isHan(c)) return false;
    }
    return true;
}

// Past count() the answer is null; otherwise it is the reparsed reading at i when one exists, else
// the i-th name as first parsed.
const parser::ParsedName* NPData::reading(size_t i) const {
    if (i >= count()) return nullptr;
    // An alternative reading leaves the written order standing.
    if (i < readings.size() && readings[i] && !readings[i]->alternative) return readings[i].get();
    return &names->names[i];
}

// Checks the given configuration's characters with requireCharacters before initialize starts
// anything.
ISShared::ISShared(const Configuration& configuration)
    : configuration_(configuration), scratches_(*classifier::Classifier::instance()) {
    requireCharacters(configuration_);
    initialize();
}

ISShared::ISShared(const char* configurationPath) : scratches_(*classifier::Classifier::instance()) {
    // The log comes first, so that it can tell which file could not be read
    // and which of its lines were passed over.
    startDebugLog();
    const std::string path(configurationPath ? configurationPath : "");
    std::vector<CfgReader::Remark> remarks;
    try {
        Util::parseConfig(configuration_, configurationPath, &remarks);
    } catch (const PxException& e) {
        // Remarks gathered before the failure are logged as well, since they may explain it.
        logRemarks("Configuration file", path, remarks);
        // A file that cannot be read is refused with the path and why.
        const std::string unread = shownText(path) + ": cannot be read: ";
        // The parser's message for an unreadable file begins with the shown path and ": cannot be
        // read: ". Only that prefix is cut, so the log names the reason once; any other failure is
        // logged with its whole text. Either way the original exception is rethrown.
        if (e.code() == PX_CONFIG_LOAD && e.message().compare(0, unread.size(), unread) == 0)
            log("Configuration file cannot be read: " + shownText(path) + ": " + e.message().substr(unread.size()));
        else
            log("Configuration file refused: " + path + ": " + e.what());
        throw;
    }
    logRemarks("Configuration file", path, remarks);
    initialize();
}

// Releases the filter, parser, sounds, transliterator and culture decision in this order before
// the remaining members are destroyed.
ISShared::~ISShared() {
    filter_.reset();
    parser_.reset();
    sounds_.clear();
    transliterator_.reset();
    cultureDecision_.reset();
}

// A Scratch borrows at most one results object, lazily, and returns it here to the pool of the
// service it was made for, so it must not outlive that service.
ISShared::Scratch::~Scratch() { shared_.scratches_.give(results_); }

// The first call takes an object from the pool; later calls return the same one, so every parse
// and classify handed this Scratch shares it.
classifier::Results* ISShared::Scratch::results() {
    if (!results_) {
        results_ = shared_.scratches_.take();
        // The words of one operation's texts are scored once for all of its
        // parses and decisions.
        results_->keepTokenScores(true, room_);
    }
    return results_;
}

// Writes nothing when no debug log was started. Both forms may be called from any thread, because
// the pointer never changes once set.
void ISShared::log(const std::string& text) {
    if (io::LogFile* log = debugLog.load(std::memory_order_acquire)) log->log(text.c_str());
}

void ISShared::log(const char* prefix, const std::string& text) {
    if (io::LogFile* log = debugLog.load(std::memory_order_acquire)) log->log((std::string(prefix) + text).c_str());
}

void ISShared::logModulesOnIcu() {
    // Taken also without a log, so that none is reported late.
    for (const xlit::NameTransliterator::ModuleOnIcu& m : xlit::NameTransliterator::takeModulesOnIcu()) {
        // Each module reported gets one log line, with its rule sets as id: form pairs joined by
        // "; ".
        std::string line = "Xlit: module " + m.module + " runs in part on ICU's own transliterator, under ICU's lock:";
        for (size_t i = 0; i < m.ruleSets.size(); ++i)
            line += (i == 0 ? " " : "; ") + m.ruleSets[i].id + ": " + m.ruleSets[i].form;
        log(line);
    }
}

std::string ISShared::place(const std::string& path, long long line, bool record) {
    if (line <= 0) return path;
    return path + (record ? ": record " : ": line ") + std::to_string(line);
}

// A FileError gives its own line. An Exception of module 'T' with a code from 32 to 42 and a
// positive detail gives that detail as the line. Anything else gives 0, meaning no line.
long long ISShared::errorLine(const std::exception& error) {
    if (const FileError* f = dynamic_cast<const FileError*>(&error)) return f->line();
    const Exception* e = dynamic_cast<const Exception*>(&error);
    if (e && e->module() == 'T' && e->code() >= 32 && e->code() <= 42 && e->detail() > 0) return e->detail();
    return 0;
}

std::string ISShared::named(const std::string& path, long long line, const std::exception& error) {
    const PxException* px = dynamic_cast<const PxException*>(&error);
    const std::string text = px ? px->message() : std::string(error.what());
    // An error that names the file already (one that cannot be opened)
    // keeps its text.
    if (line <= 0 && text.find(path) != std::string::npos) return text;
    return place(path, line) + ": " + text;
}

// Uses what(), not the message that named builds, so the log keeps the error's full text.
void ISShared::logFailure(const char* what, const std::string& path, long long line, const std::exception& error) {
    if (!debugLog) return;
    log(std::string(what) + " failed: " + place(path, line) + ": " + error.what());
}

// Copies at most limit bytes, showing printable ASCII as it is and every other byte as \x with two
// upper-case hex digits; text cut short ends with "...". Example: "A\tB" with limit 2 gives
// "A\x09...".
std::string ISShared::printable(const std::string& text, size_t limit) {
    std::string out;
    const size_t shown = text.size() < limit ? text.size() : limit;
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (shown < text.size()) out += "...";
    return out;
}

std::string ISShared::remarkText(const char* what, const std::string& path, const CfgReader::Remark& remark) {
    std::string line = std::string(what) + ": " + place(path, remark.line) + ": " + remark.what;
    if (!remark.text.empty()) line += ": " + shownText(remark.text);
    return line;
}

void ISShared::logRemarks(const char* what, const std::string& path, const std::vector<CfgReader::Remark>& remarks) {
    if (!debugLog) return;
    for (const CfgReader::Remark& r : remarks) log(remarkText(what, path, r));
}

// loadCustomCultures writes into the culture decision, so it must run after startCultureDecision.
// The path constructor has already started the log; the second call here starts nothing new once a
// log exists.
void ISShared::initialize() {
    startDebugLog();
    startTransliteration();
    startParser();
    startFilter();
    startCultureDecision();
    for (const std::wstring& path : configuration_.customCultures) loadCustomCultures(ustring(path));
}

// Only the first service that finds DEBUGLOG non-empty creates the log; later services and
// repeated calls reuse it, and an unset or empty variable leaves logging off.
void ISShared::startDebugLog() {
    MutexGuard g(debugLogLock());
    if (debugLog) return;
    const char* path = std::getenv("DEBUGLOG");
    // Published whole: calls of services already running read the pointer
    // without this lock.
    if (path && *path) debugLog.store(new io::LogFile(path), std::memory_order_release);
}

// Everything runs under the process-wide load lock, so the modules of different services are
// installed one at a time. The copy handed to idleTransliterators_ seeds the pool that
// borrowTransliterator draws from. A failing module is logged with its line and rethrown as
// PX_TRANSLITERATOR_INIT naming the file; the outer handlers keep that text and wrap any other
// failure in the same code.
void ISShared::startTransliteration() {
    try {
        MutexGuard g(transLoadLock());
        // The modules of a configuration name the same ICU ids in many
        // sections: each rebuilt once for all of them.
        xlit::ReusedRebuilds reused;
        xlit::NameTransliterator::startUp();
        logModulesOnIcu();
        std::vector<std::string> modules;
        for (const std::wstring& module : configuration_.transliterationModules) {
            const ustring path(module);
            log("Xlit: ", path);
            try {
                modules.push_back(xlit::NameTransliterator::installModule(path));
                logModulesOnIcu();
            } catch (const std::exception& e) {
                logFailure("Xlit", path, errorLine(e), e);
                throw PxException(PX_TRANSLITERATOR_INIT, named(path, errorLine(e), e));
            }
        }
        // Modules other services installed stay out of this one's choice:
        // its answers and refusals are those of its own configuration.
        transliterator_ = xlit::NameTransliterator::autoDetectOf(modules, xlit::NameTransliterator::REPORT);
        idleTransliterators_.giveBack(transliterator_->copy());
        startSounds(modules);
        xlit::LatinFastPath::instance();
    } catch (const PxException&) {
        throw;  // a module's, naming its file
    } catch (const std::exception& e) {
        throw PxException(PX_TRANSLITERATOR_INIT, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_TRANSLITERATOR_INIT, nullptr);
    }
}

// Term keys are upper-cased before entering the map, so terms differing only in case share one
// key, which keeps whichever counts are applied last. Any failure, the PX_CUSTOM_TOKENS refusal
// included, comes out as PX_PARSER_CONSTRUCTION carrying the inner text.
void ISShared::startParser() {
    try {
        parser_.reset(new parser::NameParser());
        parser::TokenCountMap tokens;
        for (const auto& token : configuration_.customTokens) {
            const ustring text(token.first);
            ustring line;
            line.format("Parse term: %s=%d", text.c_str(), static_cast<int>(token.second));
            log(line);
            parser::TokenCounts counts;
            if (!customTokenCounts(token.second, counts)) throw PxException(PX_CUSTOM_TOKENS, shownText(text));
            ustring key(text);
            key.toUpper();
            tokens[key] = counts;
        }
        std::vector<std::string> dropped;
        parser_->setExternalTokenList(tokens, &dropped);
        for (const std::string& key : dropped) log("Parse term dropped, it folds to nothing: ", key);
    } catch (const std::exception& e) {
        throw PxException(PX_PARSER_CONSTRUCTION, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_PARSER_CONSTRUCTION, nullptr);
    }
}

// An empty rules setting leaves filter_ null, and categorize then answers person with the no-rules
// label. A FileError whose message lacks its path is rethrown as an Exception with the same level,
// module, code and detail, with the place prefixed to the message.
void ISShared::startFilter() {
    const ustring rules(configuration_.sievraRules);
    log("Rules: ", rules);
    if (rules.empty()) return;
    try {
        filter_.reset(new sievra::Sievra(rules.c_str()));
    } catch (const FileError& e) {
        logFailure("Rules", e.path(), e.line(), e);
        // The filter's own error, naming the file and line.
        if (e.message().find(e.path()) != std::string::npos) throw;
        throw Exception(e.level(), e.module(), e.code(), place(e.path(), e.line()) + ": " + e.message(), e.detail());
    } catch (const std::exception& e) {
        logFailure("Rules", rules, 0, e);
        throw;
    }
}

void ISShared::startCultureDecision() {
    try {
        // Starts with an empty decision; custom-culture files later add overrides and rules to it.
        cultureDecision_.reset(new cc::NC_COA());
    } catch (const std::exception& e) {
        throw PxException(PX_COA_CONSTRUCTION, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_COA_CONSTRUCTION, nullptr);
    }
}

void ISShared::loadCustomCultures(const std::string& path) {
    log("Culture overrides: ", path);
    CfgReader reader(path.c_str());
    // A file that fails to load is refused with its path alone, and a file the reader faults is
    // refused with the reader's fault text, both before any entry is applied.
    if (!reader.loaded) throw PxException(PX_CUSTOM_CULTURE_FILE, path);
    logRemarks("Culture overrides", path, reader.remarks());
    const std::string fault = reader.faultText(path);
    if (!fault.empty()) throw PxException(PX_CUSTOM_CULTURE_FILE, fault);
    CfgReader::Entries entries;
    // Every Overrides entry is applied before any Rules entry. line follows the entry in hand so
    // that a refusal names it, and it is reset to 0 between sections so that a failure reading the
    // Rules section names no line. Entries applied before a failure stay in the decision.
    unsigned line = 0;  // of the entry being applied
    try {
        reader.entries("Overrides", entries);
        for (const CfgReader::Entry& entry : entries) {
            line = entry.line;
            applyOverride(*cultureDecision_, entry);
        }
        line = 0;
        reader.entries("Rules", entries);
        for (const CfgReader::Entry& entry : entries) {
            line = entry.line;
            applyRule(*cultureDecision_, entry);
        }
    } catch (const PxException& e) {
        logFailure("Culture overrides", path, line, e);
        throw PxException(e.code(), named(path, line, e));
    } catch (const std::exception& e) {
        logFailure("Culture overrides", path, line, e);
        throw;
    }
}

void ISShared::parse(const std::string& text, int threshold, NPData& result, Scratch* scratch) {
    // The threshold is a percentage handed to the parser as a fraction, so 65 becomes 0.65.
    // Earlier names and readings are cleared before parsing. Without a scratch, a local one is
    // used and its results go back to the pool when the call ends.
    if (threshold < 0 || threshold > 100) throw PxException(PX_INVALID_PARAMETER, std::string("Parse threshold range"));
    result.names.reset();
    result.readings.clear();
    try {
        Scratch own(*this);
        Scratch& use = scratch ? *scratch : own;
        parser_->parseAndReparse(text, result.names, result.readings, threshold / 100.0, true, use.results());
    } catch (const std::exception& e) {
        throw PxException(PX_PARSING, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_PARSING, nullptr);
    }
}

void ISShared::parse(const std::wstring& text, int threshold, NPData& result, Scratch* scratch) {
    std::string latin;
    // Wide text is transliterated outside parse's handlers, so a character no module handles fails
    // as PX_TRANSLITERATION, not PX_PARSING.
    transliterate(text, latin);
    parse(latin, threshold, result, scratch);
}

std::unique_ptr<xlit::NameTransliterator> ISShared::borrowTransliterator() {
    // Each borrowed copy must come back through giveBack; transliterateByRules returns it from a
    // destructor, so it comes back even when transliteration throws.
    return idleTransliterators_.borrow(*transliterator_);
}

void ISShared::giveBack(std::unique_ptr<xlit::NameTransliterator> transliterator) {
    idleTransliterators_.giveBack(std::move(transliterator));
}

void ISShared::transliterate(std::string& text) {
    // Text the Latin fast path handles is replaced by its answer through a per-thread buffer kept
    // between calls; the swap leaves the old text in that buffer. Any other text goes to the
    // rules.
    thread_local std::string latin;
    if (xlit::LatinFastPath::instance().transliterate(text, latin)) {
        text.swap(latin);
        return;
    }
    transliterateByRules(text);
}

void ISShared::transliterateByRules(std::string& text) {
    try {
        struct Lent {
            ISShared& owner;
            std::unique_ptr<xlit::NameTransliterator> transliterator;
            ~Lent() {
                // A lock that fails here costs the pool this copy only.
                try {
                    owner.giveBack(std::move(transliterator));
                } catch (...) {
                }
            }
        } lent{*this, borrowTransliterator()};
        lent.transliterator->transliterate(text);
    } catch (const std::exception& e) {
        const Exception* refused = dynamic_cast<const Exception*>(&e);
        if (debugLog && refused && refused->module() == 'T' && refused->code() == 49) {
            // The message carries a position only; the log says what it means.
            if (refused->detail() >= 0)
                log("Xlit refused: no installed transliteration module handles the character at position " +
                    std::to_string(refused->detail()) + " of the text: " + e.what());
            else
                log(std::string("Xlit refused: ") + e.what());
        }
        // Every failure becomes PX_TRANSLITERATION carrying what(). The extra log line is written
        // only for module 'T' code 49, and only when a log exists.
        throw PxException(PX_TRANSLITERATION, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_TRANSLITERATION, nullptr);
    }
}

void ISShared::transliterate(const std::wstring& text, std::string& result) {
    // The fast path writes result directly; otherwise the wide text is converted to a ustring and
    // transliterated by rules in place.
    if (xlit::LatinFastPath::instance().transliterate(text, result)) return;
    result = ustring(text);
    transliterateByRules(result);
}

// Only text that isHanText accepts is split. Any other text, even text holding a grave accent,
// comes back whole in first with split false.
void ISShared::transliterateCore(const std::wstring& text, std::string& first, std::string& second, bool& split) {
    split = false;
    second.clear();
    if (!isHanText(text)) {
        transliterate(text, first);
        return;
    }
    std::string latin;
    transliterate(text, latin);
    splitAtGrave(latin, first, second, split);
}

// When either field is Han, the two are joined with a grave accent and transliterated once, so the
// split recovers them; if the output holds no accent, split is false, everything lands in first
// and second is empty. Otherwise each field is transliterated on its own and second is filled even
// though split stays false.
void ISShared::transliterateCore(const std::wstring& surname, const std::wstring& givenName, std::string& first,
                                 std::string& second, bool& split) {
    split = false;
    if (isHanText(surname) || isHanText(givenName)) {
        std::string latin;
        transliterate(surname + L"`" + givenName, latin);
        splitAtGrave(latin, first, second, split);
        return;
    }
    transliterate(surname, first);
    transliterate(givenName, second);
}

void ISShared::categorize(const std::string& text, sievra::CategoryData& result) {
    if (filter_) {
        filter_->categorize(text.c_str(), result);
        return;
    }
    // Without a filter every text is a person, with the no-rules label and score 100.
    result.category = sievra::PERSON;
    result.label = NO_RULES;
    result.score = 100;
}

void ISShared::categorize(const std::wstring& text, sievra::CategoryData& result) {
    std::string first, second;
    bool split;
    transliterateCore(text, first, second, split);
    categorizeLatin(first, split, result);
}

void ISShared::categorizeLatin(const std::string& first, bool split, sievra::CategoryData& result) {
    // A Han text that split into surname and given name is taken for a person without consulting
    // the filter; otherwise only first, the whole Latin text, is categorized.
    if (split) {
        result.category = sievra::PERSON;
        result.label = CHINESE_TRANSLITERATION;
        result.score = 100;
        return;
    }
    categorize(first, result);
}

namespace {

// The fallback answer sets every culture set to bit 0 alone and every culture to 0. Each classify
// sets it first, so a call that fails or finds no reading leaves this answer.
void ambiguous(NCData& result) {
    result.nameCultureSet = result.surnameCultureSet = result.givenNameCultureSet = CultureSet(1);
    result.nameCulture = result.surnameCulture = result.givenNameCulture = 0;
}

}  // namespace

void ISShared::classify(const std::string& surname, const std::string& givenName, NCData& result, Scratch* scratch) {
    ambiguous(result);
    try {
        Scratch own(*this);
        Scratch& use = scratch ? *scratch : own;
        // Both forms from one decision of the fields, the lists as sets.
        cc::DecisionSets sets;
        cc::Decision one;
        // One decide call fills both the single cultures and the sets; any failure becomes PX_COA,
        // and result still holds the ambiguous answer set above.
        cultureDecision_->decide(surname, givenName, one, sets, use.results());
        result.nameCultureSet = sets.wholeName;
        result.surnameCultureSet = sets.surname;
        result.givenNameCultureSet = sets.givenName;
        result.nameCulture = one.wholeName;
        result.surnameCulture = one.surname;
        result.givenNameCulture = one.givenName;
    } catch (const std::exception& e) {
        throw PxException(PX_COA, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_COA, nullptr);
    }
}

void ISShared::classify(const std::wstring& fullName, NCData& result) {
    ambiguous(result);
    Scratch scratch(*this);
    NPData parsed;
    // Parses at threshold 65 and classifies only the first reading's transformed surname and
    // given-name fields, with one scratch shared by both steps. Text that yields no reading keeps
    // the ambiguous answer.
    parse(fullName, 65, parsed, &scratch);
    const parser::ParsedName* first = parsed.reading(0);
    if (!first) return;
    classify(first->field(parser::FT_SURNAME).getTransformedText(),
             first->field(parser::FT_GIVEN_NAMES).getTransformedText(), result, &scratch);
}

void ISShared::classify(const std::wstring& surname, const std::wstring& givenName, NCData& result) {
    std::string sn, gn;
    // Each field is transliterated on its own, with no Han joining, and then classified with a
    // scratch of its own.
    transliterate(surname, sn);
    transliterate(givenName, gn);
    classify(sn, gn, result);
}

// Answers from the culture decision as it stands after initialize and the custom-culture files
// applied to it.
CultureSet ISShared::definedCultures() const { return cultureDecision_->getDefinedCultures(); }

}  // namespace onomix
