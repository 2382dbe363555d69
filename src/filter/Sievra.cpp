/*
 * Forwards every Sievra call to one SievraImplementation created in the constructor and deleted in
 * the destructor; the facade keeps no other state. The path-text constructors have the
 * implementation check that the main list always answers, the vector ones do not, and those
 * without a main name use "<main>".
 */
#include "filter/Sievra.h"

#include "filter/SievraImplementation.h"
#include "runtime/version.h"

namespace onomix {
namespace sievra {

namespace {
const char DEFAULT_MAIN[] = "<main>";
}

Sievra::Sievra(const char* ruleFiles) : impl_(new SievraImplementation(ruleFiles, DEFAULT_MAIN)) {}

Sievra::Sievra(const char* ruleFiles, const char* mainName) : impl_(new SievraImplementation(ruleFiles, mainName)) {}

Sievra::Sievra(const std::vector<std::string>& ruleFiles)
    : impl_(new SievraImplementation(ruleFiles, std::string(DEFAULT_MAIN))) {}

Sievra::Sievra(const std::vector<std::string>& ruleFiles, const std::string& mainName)
    : impl_(new SievraImplementation(ruleFiles, mainName)) {}

Sievra::~Sievra() { delete impl_; }

void Sievra::categorize(const char* name, CategoryData& result) const { impl_->categorize(name, result); }

void Sievra::categorize(const wchar_t* name, CategoryData& result) const { impl_->categorize(name, result); }

// The int forms return only the category; the label and score of the deciding rule are dropped.
int Sievra::categorize(const char* name) const {
    CategoryData result;
    impl_->categorize(name, result);
    return result.category;
}

int Sievra::categorize(const wchar_t* name) const {
    CategoryData result;
    impl_->categorize(name, result);
    return result.category;
}

const char* Sievra::version() { return versionText(); }

}  // namespace sievra
}  // namespace onomix
