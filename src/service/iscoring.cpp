// Start-up, teardown and the small operations of the scoring service.

#include "service/iscoring.h"

#include "culture/NC_COA.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "runtime/version.h"
#include "runtime/zylculture.h"
#include "service/CompParmsEx.h"

namespace onomix {

IScoring::IScoring(const Configuration& configuration)
    : shared(configuration), overrideFPU(true), defaultAltScoreFactor(0.97) {
    initialize();
}

namespace {

// A path that is no text would open another file: cut at a NUL, or without
// a lone surrogate.
std::string checkedPath(const std::wstring& path) {
    requireTextCharacters(path);
    return ustring(path);
}

}  // namespace

IScoring::IScoring(const std::wstring& configurationPath)
    : shared(checkedPath(configurationPath).c_str()), overrideFPU(true), defaultAltScoreFactor(0.97) {
    initialize();
}

IScoring::~IScoring() {
    catalog.clear();
    releaseWorkers(workers_);
}

void IScoring::initialize() {
    try {
        const Configuration& c = configuration();
        overrideFPU = c.overrideFPU;
        // A NaN is kept as configured.
        defaultAltScoreFactor = c.defaultAltScoreFactor < 0 ? 0.97 : c.defaultAltScoreFactor;
        loadComparisonFiles();
        for (const auto& file : c.comparisonFiles.pnRegFiles)
            if (file.first >= 0 && file.first < 64) personRules_ |= uint64_t(1) << file.first;
        findPackingClasses();
        for (const auto& rule : c.dateRules) dateComparison.ruleScore(rule.first, rule.second);
        checkStrategies();
        startDatalists();
    } catch (...) {
        // The members built so far go with the exception; the datalists are
        // deleted in name order first, as at teardown.
        catalog.clear();
        throw;
    }
}

void IScoring::loadComparisonFiles() {
    const Configuration& c = configuration();
    const Configuration::ComparisonFiles& files = c.comparisonFiles;
    try {
        if (!c.compParmsDefaults.empty()) loadOverrides(ustring(c.compParmsDefaults));
        engine.loadTaqs(files.taqFiles);
        engine.loadVariants(files.snvFiles, 2);
        engine.loadVariants(files.gnvFiles, 1);
        engine.loadVariants(files.onvFiles, 3);
        engine.loadNativeVariants(files.nativeVarFiles);
        engine.loadTerms(files.onTermFiles);
        engine.loadRegRules(files.pnRegFiles, 1);
        engine.loadRegRules(files.onRegFiles, 2);
    } catch (const std::exception& e) {
        throw PxException(PX_NAME_COMPARISON_INIT, std::string(e.what()));
    } catch (...) {
        throw PxException(PX_NAME_COMPARISON_INIT, nullptr);
    }
}

void IScoring::findPackingClasses() {
    for (NameFieldType field = 1; field <= 2; ++field) {
        // A culture of each class found so far stands for it: alike (the
        // same TAQs, terms and rules) holds between any two of a class.
        std::vector<Culture> classes;
        for (Culture c = -1; c <= MaxCulture; ++c) {
            size_t k = 0;
            while (k < classes.size() && !engine.packsAlike(field, classes[k], c)) ++k;
            if (k == classes.size()) classes.push_back(c);
            packingClass_[field - 1][c + 1] = static_cast<uint8_t>(k);
        }
    }
}

void IScoring::checkStrategies() const {
    for (const auto& entry : configuration().strategies) {
        const std::string name = shownText(entry.first, SHOWN_NAME_BYTES);
        const Configuration::Strategy& s = entry.second;
        const auto refuse = [&name](const std::string& keyAndValue) {
            throw PxException(PX_INVALID_PARAMETER, "strategy " + name + ": " + keyAndValue);
        };
        // A search takes MinScore as its threshold, which must lie in -1..100.
        if (s.minScore < -1 || s.minScore > 100) refuse("MinScore=" + std::to_string(s.minScore));
        // The default cultures choose the parameter records of a call.
        const struct {
            const char* key;
            Culture culture;
        } cultures[] = {{"SNCulture", s.snCulture}, {"GNCulture", s.gnCulture}, {"ONCulture", s.onCulture}};
        for (const auto& c : cultures)
            if (c.culture != -1 && !info::Culture::isValid(c.culture))
                refuse(std::string(c.key) + "=" + std::to_string(c.culture));
        // A factor of 0 or more goes to the searches of embedded lists, which
        // take 0 to 1 only (a negative one means the service's own).
        if (s.altScoreFactor > 1) {
            ustring text;
            text.format("AltScoreFactor=%lg", s.altScoreFactor);
            refuse(text);
        }
        // The overrides as a comparison or a search applies them.
        const struct {
            NameFieldType field;
            const std::map<std::wstring, std::wstring>& overrides;
        } fields[] = {{2, s.overrides.snOverrides}, {1, s.overrides.gnOverrides}, {3, s.overrides.onOverrides}};
        for (const auto& f : fields) {
            try {
                CompParmsEx parms(parmsDefaults, 0, f.field, f.overrides);
            } catch (const Exception& e) {
                refuse(e.message().empty() ? std::string(e.what()) : e.message());
            }
        }
    }
}

void IScoring::loadOverrides(const std::string& path) {
    compparms::loadOverrides(path, ISShared::debugLog, parmsDefaults);
}

void IScoring::overrideCompParms(Culture culture, NameFieldType fieldType, const CfgReader::Entries& entries) {
    compparms::overrideCompParms(parmsDefaults, culture, fieldType, entries);
}

// A date that is no text is refused rather than read as malformed (-1): cut
// at a NUL, "20240131\0..." would read as a date.
void IScoring::dateCompare(const std::wstring& date1, const std::wstring& date2, int& score) const {
    requireTextCharacters(date1);
    requireTextCharacters(date2);
    score = dateComparison.compare(date1, date2);
}

void IScoring::dateDifference(const std::wstring& date1, const std::wstring& date2, int& days) const {
    requireTextCharacters(date1);
    requireTextCharacters(date2);
    days = dateComparison.difference(date1, date2);
}

void IScoring::datalistNames(std::vector<std::wstring>& names) const {
    names.clear();
    for (const auto& d : configuration().datalists) names.push_back(d.first);
}

void IScoring::strategyNames(std::vector<std::wstring>& names) const {
    names.clear();
    for (const auto& s : configuration().strategies) names.push_back(s.first);
}

std::wstring IScoring::getVersion() const { return toWstring(versionText()); }

std::wstring IScoring::getCultureNameText(Culture culture) const {
    const auto& texts = configuration().cultureTexts;
    const auto it = texts.find(culture);
    if (it != texts.end()) return it->second;
    return toWstring(info::Culture::displayName(culture));
}

CultureSet IScoring::getDefinedCultureSet() const { return shared.definedCultures(); }

}  // namespace onomix
