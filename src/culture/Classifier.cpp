#include "culture/Classifier.h"

#include "culture/BiTrigramClassifier.h"
#include "runtime/version.h"

namespace onomix {
namespace classifier {

namespace {
// Constant-initialised: usable from any static initialiser. Never destroyed
// (the holder's destructor leaves it alone): classifications still running
// while the process exits keep calling it.
union Holder {
    constexpr Holder() : classifier() {}
    ~Holder() {}
    BiTrigramClassifier classifier;
};
Holder theBiTrigramClassifier;
}  // namespace

TokenCursor::~TokenCursor() = default;
Results::~Results() = default;
void Results::keepTokenScores(bool, std::size_t) {}
Classifier::~Classifier() = default;

Classifier* Classifier::instance() { return &theBiTrigramClassifier.classifier; }

const char* Classifier::version() { return versionText(); }

}  // namespace classifier
}  // namespace onomix
