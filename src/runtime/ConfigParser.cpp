/*
 * Reads the main configuration file through CfgReader into a copy of the caller's Configuration
 * and assigns the copy back only after every section has been accepted. parseConfig first loads
 * the file. With a remarks vector it gathers the reader's own remarks and adds those from
 * remarkUnread, and it refuses a file the reader could read only in part. It then reads General,
 * the module and reference lists, custom tokens, culture names, comparison files and DateCompare,
 * and finally scans every section name for the Strategy: and Datalist: sections. Every refusal
 * throws PxException through the fail helpers, with the file's text quoted by the TextCharacters
 * helpers.
 */
#include "runtime/ConfigParser.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"

namespace onomix {

// The array is sized by TAG_COUNT, so adding a rule means raising TAG_COUNT as well. The
// DateCompare loop matches by name and stores each entry's own rule, so the lookup result does not
// depend on an entry's position.
const Util::Tag Util::tags[Util::TAG_COUNT] = {
    {"ESS", Configuration::ESS}, {"EET", Configuration::EET}, {"ETE", Configuration::ETE}, {"ETT", Configuration::ETT},
    {"EEI", Configuration::EEI}, {"EIE", Configuration::EIE}, {"ETI", Configuration::ETI}, {"EIT", Configuration::EIT},
    {"VEE", Configuration::VEE}, {"VET", Configuration::VET}, {"VTT", Configuration::VTT}, {"EII", Configuration::EII},
    {"TEE", Configuration::TEE}, {"TET", Configuration::TET}, {"TTE", Configuration::TTE}, {"TTT", Configuration::TTT},
    {"TII", Configuration::TII}, {"VII", Configuration::VII}, {"XEE", Configuration::XEE}, {"XET", Configuration::XET},
    {"XTE", Configuration::XTE}, {"XTT", Configuration::XTT}, {"XII", Configuration::XII}, {"OB1", Configuration::OB1},
    {"OB2", Configuration::OB2}, {"OB3", Configuration::OB3}, {"OB4", Configuration::OB4}, {"OB5", Configuration::OB5},
    {"EEC", Configuration::EEC}, {"EEN", Configuration::EEN}, {"ECE", Configuration::ECE}, {"ENE", Configuration::ENE},
    {"PEE", Configuration::PEE}, {"SEE", Configuration::SEE}, {"HEE", Configuration::HEE}, {"BEE", Configuration::BEE},
    {"CEE", Configuration::CEE}, {"REE", Configuration::REE}, {"DEE", Configuration::DEE}, {"NEE", Configuration::NEE},
    {"EEM", Configuration::EEM}, {"EME", Configuration::EME}, {"EMM", Configuration::EMM}, {"MEE", Configuration::MEE},
    {"IEE", Configuration::IEE},
};

namespace {

// The section that MaxThreads, OverrideFPU, DefaultAltScoreFactor and CompParmsDefaults are read
// from, and that remarkUnread checks against GENERAL_KEYS.
const char* const GENERAL = "General";

// The custom-token type words, indexed by Configuration::TermType.
const char* const termWords[] = {"Givenname", "Surname", "Initial",   "Title",
                                 "Prefix",    "Suffix",  "Qualifier", "Conjunction"};

// A name shorter than the prefix is false before any bytes are compared; otherwise only the first
// n bytes are compared, ASCII case folded, so "strategy:Fast" matches "Strategy:".
bool startsWithNocase(const std::string& a, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    return a.size() >= n && prefixEqualsAsciiNocase(a.c_str(), prefix, n);
}

// Every name and value stored in Configuration goes through this, so duplicate checks and map keys
// compare the decoded wide text, not the bytes.
std::wstring wide(const ustring& s) { return s.toWstring(); }

// Takes its argument by value, so the split piece the caller holds stays untrimmed.
ustring trimmed(ustring s) {
    s.trim(white);
    return s;
}

[[noreturn]] void fail(PxErrorCode code, const std::string& text) { throw PxException(code, text); }

// "key=value" as an error quotes it: a line of any length, holding anything.
std::string keyValue(const std::string& key, const std::string& value) { return shownKeyValue(key, value); }

// A name of a section quoted beside a value.
std::string shownName(const std::string& name) { return shownText(name, SHOWN_NAME_BYTES); }

// Quotes the parsed number, not the written text: "SearchOpt = 7x" is reported as "SearchOpt=7".
[[noreturn]] void failNumber(const char* key, long long value) {
    ustring text;
    text.format("%s=%lld", key, value);
    fail(PX_INVALID_PARAMETER, text);
}

// Leading white space, an optional sign, digits up to the first other
// character (none: 0). Large values saturate so that they can never wrap
// into an accepted range.
long long leadingInt(const ustring& s) {
    // Worked example: "  -42abc" skips the blanks, takes the sign and gives -42. Once v reaches
    // 10^12, further digits are skipped, so v stays below 10^13: "12345678901234567" stops at
    // 1234567890123, which DateCompare then refuses as above 100.
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    bool negative = false;
    // Only one sign is taken: "--5" sets negative and then finds no digit, giving 0.
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v < 1000000000000LL) v = v * 10 + (*p - '0');
    return negative ? -v : v;
}

// Digits up to the first other character (a sign gives 0), saturating.
long long leadingUnsigned(const ustring& s) {
    // No blanks are skipped, so callers trim first; "+80" gives 0 and "80a" gives 80.
    long long v = 0;
    for (const char* p = s.c_str(); *p >= '0' && *p <= '9'; ++p)
        if (v < 1000000000000LL) v = v * 10 + (*p - '0');
    return v;
}

// A strategy's default cultures index the per-culture parameter tables later,
// so only cultures that exist (or -1) are let through; the refusal names the
// strategy as the service's start-up check does.
int readCulture(const CfgReader& reader, const ustring& section, const ustring& strategy, const char* key, int def) {
    // validInt supplies the default when the key is absent; -1 means no culture and is let through
    // without the validity check.
    int c = validInt(reader, section, key, def);
    if (c != -1 && !info::Culture::isValid(c)) {
        ustring text;
        text.format("%s=%d", key, c);
        fail(PX_INVALID_PARAMETER, "strategy " + shownName(strategy) + ": " + std::string(text));
    }
    return c;
}

// A second section for a name already defined. The names compare as the
// service looks them up, decoded, so two spellings that decode alike are one
// name; the message quotes the name as the second header writes it.
// A name the caller's record held before this file (firstLine 0) has no
// line to point to.
[[noreturn]] void failDuplicate(const char* path, const char* kind, const ustring& written, unsigned line,
                                unsigned firstLine) {
    // A null path is quoted as empty text; firstLine 0 leaves out the "at line" part.
    std::string text = shownText(std::string(path ? path : "")) + ": line " + std::to_string(line) + ": " + kind + " " +
                       shownName(written) + " is defined already";
    if (firstLine) text += " at line " + std::to_string(firstLine);
    fail(PX_DUPLICATE_NAME, text);
}

// Walks the sections in file order. cfg starts as a copy of the caller's record, so a strategy
// named there already also counts as a duplicate, with firstLines giving 0 for it.
void readStrategies(const CfgReader& reader, const std::vector<ustring>& names, const char* path, Configuration& cfg) {
    static const char* const prefix = "Strategy:";
    std::map<std::wstring, unsigned> firstLines;
    for (size_t index = 0; index < names.size(); ++index) {
        const ustring& section = names[index];
        if (!startsWithNocase(section, prefix)) continue;
        // "Strategy:" is 9 bytes, so the rest is the strategy's own name, e.g. "Fast" from
        // "Strategy:Fast".
        const ustring rest(section.substr(9));
        std::wstring name = wide(rest);

        Configuration::Strategy s;
        s.minScore = validInt(reader, section, "MinScore", -1);
        s.maxReplies = validInt(reader, section, "MaxReplies", -1);
        int opt = validInt(reader, section, "SearchOpt", -1);
        // -1 stands for not set. Masking maps it to 3 (-1 & 3 == 3), while 0 to 3 pass unchanged.
        if (opt < -1 || opt > 3) failNumber("SearchOpt", opt);
        s.searchOpt = opt & 3;
        s.includeTAQs = validBool(reader, section, "IncludeTAQs", true);
        // Falls back to General's DefaultAltScoreFactor, which parseConfig reads before calling
        // this, so that order must be kept.
        s.altScoreFactor = validDouble(reader, section, "AltScoreFactor", cfg.defaultAltScoreFactor);
        s.snCulture = readCulture(reader, section, rest, "SNCulture", -1);
        s.gnCulture = readCulture(reader, section, rest, "GNCulture", -1);
        // Unlike the other two cultures, ONCulture defaults to culture 0 rather than -1.
        s.onCulture = readCulture(reader, section, rest, "ONCulture", 0);

        // The parameter sections are found by name: "Strategy:Fast" reads "SNParms:Fast",
        // "GNParms:Fast" and "ONParms:Fast". A later entry with the same key overwrites an earlier
        // one in the map.
        static const char* const parmPrefixes[3] = {"SNParms:", "GNParms:", "ONParms:"};
        std::map<std::wstring, std::wstring>* maps[3] = {&s.overrides.snOverrides, &s.overrides.gnOverrides,
                                                         &s.overrides.onOverrides};
        CfgReader::Entries entries;
        for (int i = 0; i < 3; ++i) {
            reader.entries((ustring(parmPrefixes[i]) + rest).c_str(), entries);
            for (const CfgReader::Entry& e : entries) (*maps[i])[wide(e.name)] = wide(e.value);
        }

        // The duplicate test comes after the whole section has been read, so a bad value in a
        // second section is refused before the duplicate itself.
        const unsigned line = reader.sectionLine(index);
        if (cfg.strategies.count(name)) failDuplicate(path, "strategy", rest, line, firstLines[name]);
        firstLines[name] = line;
        cfg.strategies[name] = s;
    }
}

// Type 1 and 2 datalists. Each Server value is "host|port|piece|add"; the third piece is required
// but not read here. "add" in the fourth place, in any case, sets add, and a fifth piece leaves it
// false.
void readServers(const CfgReader& reader, const ustring& section, const ustring& name, Configuration::Datalist& d) {
    if (reader.exists(section.c_str(), "List")) throw PxException(PX_INVALID_DATALIST_TYPE, nullptr);
    std::vector<ustring> values;
    reader.values(section.c_str(), "Server", values);
    if (values.empty()) fail(PX_DATALIST_CONFIG, "Missing Server Tag");
    std::vector<ustring> pieces;
    for (const ustring& v : values) {
        v.split(pieces, "|", false, false);
        if (pieces.size() < 3) fail(PX_DATALIST_CONFIG, shownName(name) + ":" + shownText(v, SHOWN_VALUE_BYTES));
        Configuration::Datalist::Server server;
        server.host = wide(trimmed(pieces[0]));
        // "5000x" gives 5000 and a port with no digits gives 0; only values above 65535 are
        // refused.
        long long port = leadingUnsigned(trimmed(pieces[1]));
        // A port the socket layer would cut to 16 bits names another server.
        if (port > 65535) fail(PX_INVALID_PARAMETER, keyValue("Server", v));
        server.port = static_cast<int>(port);
        server.add = pieces.size() == 4 && equalsAsciiNocase(trimmed(pieces[3]), "add");
        d.servers.push_back(server);
    }
}

// Type 0 datalists: flags and comparison files come from the datalist's own section, and each List
// value is "file" or "file|add".
void readEmbedded(CfgReader& reader, const ustring& section, const ustring& name, Configuration::Datalist& d) {
    if (reader.exists(section.c_str(), "Server")) throw PxException(PX_INVALID_DATALIST_TYPE, nullptr);
    d.compParmsDefaults = wide(reader.value(section.c_str(), "CompParmsDefaults", ""));
    d.compressedBitSig = validBool(reader, section, "CompressedBitSig", true);
    d.includeTAQs = validBool(reader, section, "IncludeTAQs", true);
    d.onToPn = validBool(reader, section, "OnToPn", false);
    Configuration::ComparisonFiles files;
    // Filled into a fresh record, so only this section's files end up in the datalist.
    Util::getComparisonFiles(reader, section, files);
    d.comparisonFiles = files;

    std::vector<ustring> values;
    reader.values(section.c_str(), "List", values);
    std::vector<ustring> pieces;
    for (const ustring& v : values) {
        v.split(pieces, "|", false, false);
        if (pieces.size() > 2) fail(PX_DATALIST_CONFIG, shownName(name) + ":" + shownText(v, SHOWN_VALUE_BYTES));
        Configuration::Datalist::List list;
        list.file = wide(trimmed(pieces[0]));
        list.add = pieces.size() == 2 && equalsAsciiNocase(trimmed(pieces[1]), "add");
        d.lists.push_back(list);
    }
}

// An explicit Type must be 0 to 2. Without one, the type is inferred: Server gives 1, otherwise 0.
// Type 2 is read as a server list because only type 0 goes to readEmbedded.
void readDatalists(CfgReader& reader, const std::vector<ustring>& names, const char* path, Configuration& cfg) {
    static const char* const prefix = "Datalist:";
    std::map<std::wstring, unsigned> firstLines;
    for (size_t index = 0; index < names.size(); ++index) {
        const ustring& section = names[index];
        if (!startsWithNocase(section, prefix)) continue;
        ustring name(section.substr(9));

        int type;
        if (reader.exists(section.c_str(), "Type")) {
            type = validInt(reader, section, "Type", 0);
            if (type < 0 || type > 2) throw PxException(PX_INVALID_DATALIST_TYPE, nullptr);
        } else {
            bool hasServer = reader.exists(section.c_str(), "Server");
            // Without a Type the two kinds cannot be told apart, so having both is refused, naming
            // the datalist.
            if (hasServer && reader.exists(section.c_str(), "List")) fail(PX_INVALID_DATALIST_TYPE, shownText(name));
            type = hasServer ? 1 : 0;
        }

        Configuration::Datalist d;
        d.type = type;
        if (type == 0)
            readEmbedded(reader, section, name, d);
        else
            readServers(reader, section, name, d);

        std::wstring key = wide(name);
        const unsigned line = reader.sectionLine(index);
        // Same duplicate rule as strategies: a name from the caller's record has no line of its
        // own in firstLines.
        if (cfg.datalists.count(key)) failDuplicate(path, "datalist", name, line, firstLines[key]);
        firstLines[key] = line;
        cfg.datalists[key] = d;
    }
}

// The keys each section is read for (null: any key), by the section's name
// or, for the named kinds, the prefix of its name.
const char* const GENERAL_KEYS[] = {"MaxThreads", "OverrideFPU", "DefaultAltScoreFactor", "CompParmsDefaults", nullptr};
// Each list is ended by nullptr, which is where listed stops.
const char* const MODULE_KEYS[] = {"Module", nullptr};
const char* const REFERENCE_KEYS[] = {"Sievra", "CustomCultures", nullptr};
const char* const COMPARISON_KEYS[] = {"TAQ", "ONTERM", "GNV", "SNV", "ONV", "NativeVar", "PNREG", "ONREG", nullptr};
const char* const STRATEGY_KEYS[] = {"MinScore",  "MaxReplies", "SearchOpt", "IncludeTAQs", "AltScoreFactor",
                                     "SNCulture", "GNCulture",  "ONCulture", nullptr};
const char* const DATALIST_KEYS[] = {"Type",
                                     "Server",
                                     "List",
                                     "CompParmsDefaults",
                                     "CompressedBitSig",
                                     "IncludeTAQs",
                                     "OnToPn",
                                     "TAQ",
                                     "ONTERM",
                                     "GNV",
                                     "SNV",
                                     "ONV",
                                     "NativeVar",
                                     "PNREG",
                                     "ONREG",
                                     nullptr};

// Linear, ASCII-case-folded match against a nullptr-ended key list.
bool listed(const char* const* keys, const std::string& name) {
    for (; *keys; ++keys)
        if (equalsAsciiNocase(name, *keys)) return true;
    return false;
}

// Sections and keys this version does not read, for the debug log: a file
// in use may carry those of other versions, so they are passed over, not
// refused, but a mistyped key ("MaxThread", "MaxThreads =") must not go
// unnoticed. Lines remarked on already are not remarked on again.
void remarkUnread(const CfgReader& reader, std::vector<CfgReader::Remark>& remarks) {
    // Fixed texts, one per kind of remark this adds.
    static const char* const UNREAD_SECTION = "a section this version does not read; passed over";
    static const char* const UNREAD_KEY = "a key this version does not read; passed over";
    static const char* const SECOND_SECTION = "a second section of this name, which is not read";
    // Lines the reader already remarked on are skipped below, so each line is noted once.
    std::set<unsigned> remarked;
    for (const CfgReader::Remark& r : remarks) remarked.insert(r.line);
    std::vector<ustring> names;
    reader.sectionNames(names);
    std::vector<CfgReader::Remark> found;
    // Names compare with ASCII case folded, as the reader's lookups do.
    const auto folded = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::set<std::string> strategies, seen;
    // Strategy names are collected before the scan, so a Parms section counts as known even when
    // it comes before its Strategy section.
    for (const ustring& n : names)
        if (startsWithNocase(n, "Strategy:")) strategies.insert(folded(n.substr(9)));
    for (size_t i = 0; i < names.size(); ++i) {
        const ustring& section = names[i];
        // Only the first section of a name is read: the rest are invisible
        // whatever they hold.
        if (!seen.insert(folded(section)).second) {
            const unsigned line = reader.sectionLine(i);
            if (!remarked.count(line))
                found.push_back(CfgReader::Remark{line, "[" + std::string(section) + "]", SECOND_SECTION});
            continue;
        }
        // keys stays null for known sections read whole (Custom Tokens, Culture Names,
        // DateCompare, the Parms sections), so any key in them is accepted.
        const char* const* keys = nullptr;
        bool known = true;
        // "SNParms:", "GNParms:" and "ONParms:" are 8 bytes each, so substr(8) is the strategy
        // name they belong to.
        if (equalsAsciiNocase(section, GENERAL))
            keys = GENERAL_KEYS;
        else if (equalsAsciiNocase(section, "Transliteration Modules"))
            keys = MODULE_KEYS;
        else if (equalsAsciiNocase(section, "Reference Files"))
            keys = REFERENCE_KEYS;
        else if (equalsAsciiNocase(section, "Comparison Files"))
            keys = COMPARISON_KEYS;
        else if (startsWithNocase(section, "Strategy:"))
            keys = STRATEGY_KEYS;
        else if (startsWithNocase(section, "Datalist:"))
            keys = DATALIST_KEYS;
        else if (startsWithNocase(section, "SNParms:") || startsWithNocase(section, "GNParms:") ||
                 startsWithNocase(section, "ONParms:"))
            known = strategies.count(folded(section.substr(8))) != 0;
        else
            known = equalsAsciiNocase(section, "Custom Tokens") || equalsAsciiNocase(section, "Culture Names") ||
                    equalsAsciiNocase(section, "DateCompare");
        if (!known) {
            const unsigned line = reader.sectionLine(i);
            if (!remarked.count(line))
                found.push_back(CfgReader::Remark{line, "[" + std::string(section) + "]", UNREAD_SECTION});
            continue;
        }
        if (!keys) continue;
        CfgReader::Entries entries;
        reader.entries(section.c_str(), entries);
        for (const CfgReader::Entry& e : entries)
            if (!listed(keys, e.name) && !remarked.count(e.line))
                found.push_back(CfgReader::Remark{e.line, e.name, UNREAD_KEY});
    }
    // stable_sort keeps the reader's own remarks ahead of the added ones when both fall on one
    // line.
    remarks.insert(remarks.end(), found.begin(), found.end());
    std::stable_sort(remarks.begin(), remarks.end(),
                     [](const CfgReader::Remark& a, const CfgReader::Remark& b) { return a.line < b.line; });
}

}  // namespace

// The five plain lists are appended in file order. NativeVar must be "file,Chinese" and is stored
// under CHINESESCRIPT. PNREG and ONREG are "file,culture name", and a later file for the same
// culture replaces the earlier one.
void Util::getComparisonFiles(CfgReader& reader, const ustring& section, Configuration::ComparisonFiles& files) {
    const char* sec = section.c_str();
    std::vector<ustring> values;

    struct {
        const char* key;
        std::vector<std::wstring>* list;
    } lists[] = {{"TAQ", &files.taqFiles},
                 {"ONTERM", &files.onTermFiles},
                 {"GNV", &files.gnvFiles},
                 {"SNV", &files.snvFiles},
                 {"ONV", &files.onvFiles}};
    for (const auto& l : lists) {
        reader.values(sec, l.key, values);
        for (const ustring& v : values) l.list->push_back(wide(trimmed(v)));
    }

    std::vector<ustring> pieces;
    reader.values(sec, "NativeVar", values);
    for (const ustring& v : values) {
        v.split(pieces, ",", false, false);
        if (pieces.size() != 2 || !equalsAsciiNocase(trimmed(pieces[1]), "Chinese"))
            fail(PX_INVALID_PARAMETER, keyValue("NativeVar", v));
        files.nativeVarFiles.push_back(std::make_pair(CHINESESCRIPT, wide(trimmed(pieces[0]))));
    }

    struct {
        const char* key;
        std::map<Culture, std::wstring>* map;
    } regs[] = {{"PNREG", &files.pnRegFiles}, {"ONREG", &files.onRegFiles}};
    for (const auto& r : regs) {
        reader.values(sec, r.key, values);
        for (const ustring& v : values) {
            v.split(pieces, ",", false, false);
            if (pieces.size() != 2) fail(PX_INVALID_PARAMETER, keyValue(r.key, v));
            // cultureFromName yields -1 or 0 to 60; "Invalid" (21) is kept, see
            // ComparisonFiles.
            Culture c = info::Culture::cultureFromName(trimmed(pieces[1]));
            // A culture that cultureFromName does not know comes back negative and is refused with
            // the key and value quoted.
            if (c < 0) fail(PX_INVALID_PARAMETER, keyValue(r.key, v));
            (*r.map)[c] = wide(trimmed(pieces[0]));
        }
    }
}

void Util::parseConfig(Configuration& target, const char* path, std::vector<CfgReader::Remark>* remarks) {
    CfgReader reader(path);
    // An unopenable file is refused before any remarks are collected.
    if (!reader.loaded)
        throw PxException(PX_CONFIG_LOAD,
                          shownText(std::string(path ? path : "")) + ": cannot be read: " + reader.unreadable());
    // Remarks are copied before the fault check, so the caller has them even when the file is
    // refused just below.
    if (remarks) {
        *remarks = reader.remarks();
        remarkUnread(reader, *remarks);
    }
    // A file read only in part would start a service without what it
    // lost: refused, naming the place.
    const std::string fault = reader.faultText(path);
    if (!fault.empty()) throw PxException(PX_CONFIG_LOAD, fault);

    // Built apart so that a refused file leaves the caller's record as it was.
    Configuration cfg(target);
    std::vector<ustring> values;
    CfgReader::Entries entries;

    // Default 0. Only negative values are refused.
    int maxThreads = validInt(reader, GENERAL, "MaxThreads", 0);
    if (maxThreads < 0) failNumber("MaxThreads", maxThreads);
    cfg.maxThreads = maxThreads;

    reader.values("Transliteration Modules", "Module", values);
    for (const ustring& v : values) cfg.transliterationModules.push_back(wide(v));

    reader.entries("Custom Tokens", entries);
    std::vector<ustring> pieces;
    for (const CfgReader::Entry& e : entries) {
        // The first comma piece of the value is the type word, whose termWords index is the
        // TermType: "MAC=prefix,x" stores "MAC" as type 4. The token itself is upper-cased before
        // it is stored.
        e.value.split(pieces, ",", false, false);
        int type = -1;
        for (int t = 0; t < 8 && type < 0; ++t)
            if (equalsAsciiNocase(pieces[0], termWords[t])) type = t;
        if (type < 0) fail(PX_CUSTOM_TOKENS, keyValue(e.name, e.value));
        ustring token(e.name);
        token.toUpper(0, -1);
        cfg.customTokens[wide(token)] = static_cast<Configuration::TermType>(type);
    }

    reader.entries("Culture Names", entries);
    for (const CfgReader::Entry& e : entries) {
        // An unknown name is refused with its key and value; a known culture that isValid rejects
        // is refused with fixed text.
        Culture c = info::Culture::cultureFromName(e.name);
        if (c < 0) fail(PX_INVALID_PARAMETER, keyValue(e.name, e.value));
        if (!info::Culture::isValid(c)) fail(PX_INVALID_PARAMETER, "invalid culture");
        cfg.cultureTexts[c] = wide(e.value);
    }

    cfg.overrideFPU = validBool(reader, GENERAL, "OverrideFPU", true);
    // Must come before readStrategies, which uses it as the AltScoreFactor default.
    cfg.defaultAltScoreFactor = validDouble(reader, GENERAL, "DefaultAltScoreFactor", -1.0);

    cfg.sievraRules = wide(reader.value("Reference Files", "Sievra", ""));
    reader.values("Reference Files", "CustomCultures", values);
    for (const ustring& v : values) cfg.customCultures.push_back(wide(v));

    cfg.compParmsDefaults = wide(reader.value(GENERAL, "CompParmsDefaults", ""));

    Configuration::ComparisonFiles files;
    getComparisonFiles(reader, "Comparison Files", files);
    cfg.comparisonFiles = files;

    reader.entries("DateCompare", entries);
    for (const CfgReader::Entry& e : entries) {
        const Tag* tag = nullptr;
        for (int i = 0; i < TAG_COUNT && !tag; ++i)
            if (equalsAsciiNocase(e.name, tags[i].name)) tag = &tags[i];
        if (!tag) fail(PX_DATECOMPARE_CONSTRUCTION, keyValue(e.name, e.value));
        // "85 points" gives 85; 0, negative values and anything above 100 are refused. A repeated
        // rule overwrites the earlier score.
        long long score = leadingInt(e.value);
        if (score < 1 || score > 100) fail(PX_INVALID_PARAMETER, keyValue(e.name, e.value));
        cfg.dateRules[tag->rule] = static_cast<int>(score);
    }

    // Both readers get the same list of names, in file order, so each one's index matches
    // sectionLine.
    std::vector<ustring> names;
    reader.sectionNames(names);
    readStrategies(reader, names, path, cfg);
    readDatalists(reader, names, path, cfg);

    // The only write to the caller's record, reached only when nothing above has thrown.
    target = cfg;
}

}  // namespace onomix
