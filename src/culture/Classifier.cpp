#include "culture/Classifier.h"

#include "culture/BiTrigramClassifier.h"
#include "runtime/version.h"

namespace onomix {
namespace classifier {

namespace {
// Constant-initialised: usable from any static initialiser, alive to process
// exit.
BiTrigramClassifier theBiTrigramClassifier;
}  // namespace

TokenCursor::~TokenCursor() = default;
Results::~Results() = default;
void Results::keepTokenScores(bool, std::size_t) {}
Classifier::~Classifier() = default;

Classifier* Classifier::instance() { return &theBiTrigramClassifier; }

const char* Classifier::version() { return versionText(); }

}  // namespace classifier
}  // namespace onomix
