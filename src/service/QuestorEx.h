#ifndef ONOMIX_SERVICE_QUESTOREX_H
#define ONOMIX_SERVICE_QUESTOREX_H

// The comparison engine as the service loads it: the reference files of a
// configuration, each file with its debug-log line and each failure as
// PxException 31 whose message is the file's configuration key and path
// ("TAQ=/data/taqs.txt").

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Questor.h"
#include "runtime/Configuration.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {

class ONOMIX_API QuestorEx : public questor::Questor {
public:
    QuestorEx();
    ~QuestorEx() override;

    // The engine's loaders of one file stay available.
    using questor::Questor::loadNativeVariants;
    using questor::Questor::loadRegRules;
    using questor::Questor::loadTaqs;
    using questor::Questor::loadTerms;
    using questor::Questor::loadVariants;

    // Each path is trimmed of blanks, tabs, CR and LF first.
    // "Taq file: " / "TAQ=".
    void loadTaqs(const std::vector<std::wstring>& files);
    // Organisation terms. "Trm file: " / "ONTERM=".
    void loadTerms(const std::vector<std::wstring>& files);
    // "Var file: " / "SNV=" (2), "GNV=" (1), "ONV=" (3).
    void loadVariants(const std::vector<std::wstring>& files, NameFieldType fieldType);
    // In ascending culture order for category 1 (person, "PNREG=") or 2
    // (organisation, "ONREG="), regularisation switched on after each file.
    // Rule files of every service of the process load one map at a time.
    // "Reg file: ".
    void loadRegRules(const std::map<Culture, std::wstring>& files, questor::NameCategory category);
    // "Script file: PATH (TYPE)" / "NativeVar=". The engine takes script
    // type 1 only.
    void loadNativeVariants(const std::vector<std::pair<ScriptType, std::wstring>>& files);
};

}  // namespace onomix

#endif
