#include "service/QuestorEx.h"

#include "runtime/Thread.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/isshared.h"

namespace onomix {

namespace {

// Regularisation rules are read into tables shared by the process; services
// built at the same time load their maps one after the other.
// Never destroyed, as a service may still start while the process exits.
Mutex& regLoadLock() {
    static Mutex* lock = new Mutex;
    return *lock;
}

ustring trimmedPath(const std::wstring& path) {
    ustring p(path);
    p.trim(white);
    return p;
}

// Runs one engine loader; any failure becomes 31 with key and path. The text
// is the same for a file that cannot be read and a line refused in it, so
// the debug log gets the engine's error and the line.
template <typename Load>
void loadOne(const char* what, const char* key, const std::string& path, Load load) {
    try {
        load();
    } catch (const std::exception& e) {
        ISShared::logFailure(what, path, ISShared::errorLine(e), e);
        throw PxException(PX_INVALID_PARAMETER, std::string(key) + path);
    } catch (...) {
        throw PxException(PX_INVALID_PARAMETER, std::string(key) + path);
    }
}

}  // namespace

QuestorEx::QuestorEx() {}

QuestorEx::~QuestorEx() {}

void QuestorEx::loadTaqs(const std::vector<std::wstring>& files) {
    for (const std::wstring& file : files) {
        const ustring path = trimmedPath(file);
        ISShared::log("Taq file: ", path);
        loadOne("Taq file", "TAQ=", path, [&] { questor::Questor::loadTaqs(path); });
    }
}

void QuestorEx::loadTerms(const std::vector<std::wstring>& files) {
    for (const std::wstring& file : files) {
        const ustring path = trimmedPath(file);
        ISShared::log("Trm file: ", path);
        loadOne("Trm file", "ONTERM=", path, [&] { questor::Questor::loadTerms(path, 3); });
    }
}

void QuestorEx::loadVariants(const std::vector<std::wstring>& files, NameFieldType fieldType) {
    const char* key = fieldType == 2 ? "SNV=" : fieldType == 1 ? "GNV=" : "ONV=";
    for (const std::wstring& file : files) {
        const ustring path = trimmedPath(file);
        ISShared::log("Var file: ", path);
        loadOne("Var file", key, path, [&] { questor::Questor::loadVariants(path, fieldType); });
    }
}

void QuestorEx::loadRegRules(const std::map<Culture, std::wstring>& files, questor::NameCategory category) {
    const char* key = category == 1 ? "PNREG=" : "ONREG=";
    MutexGuard g(regLoadLock());
    for (const auto& file : files) {
        const ustring path = trimmedPath(file.second);
        ISShared::log("Reg file: ", path);
        loadOne("Reg file", key, path, [&] {
            questor::Questor::loadRegRules(path, file.first, category);
            ISShared::logModulesOnIcu();
            regularize(true);
        });
    }
}

void QuestorEx::loadNativeVariants(const std::vector<std::pair<ScriptType, std::wstring>>& files) {
    for (const auto& file : files) {
        ustring line;
        line.format("Script file: %s (%d)", ustring(file.second).c_str(), static_cast<int>(file.first));
        ISShared::log(line);
        const ustring path = trimmedPath(file.second);
        loadOne("Script file", "NativeVar=", path, [&] { questor::Questor::loadNativeVariants(path, file.first); });
    }
}

}  // namespace onomix
