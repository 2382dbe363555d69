#include "engine/TermList.h"

namespace onomix {
namespace questor {

bool TermList::add(const std::string& cleanedText, double weight) {
    BufString key(cleanedText);
    auto it = terms_.find(key);
    if (it == terms_.end()) {
        terms_.emplace(BufString::copyOf(cleanedText), TermInfo(key.str(), weight));
        filter_.added(BufStringHash()(key), terms_, BufStringHash());
    } else {
        it->second = TermInfo(key.str(), weight);
    }
    return true;
}

void TermList::remove(const std::string& cleanedText) { terms_.erase(BufString(cleanedText)); }

bool TermList::weight(const BufString& text, double& weight) const {
    if (!filter_.mayHold(BufStringHash()(text))) return false;
    auto it = terms_.find(text);
    if (it == terms_.end()) return false;
    weight = it->second.weight;
    return true;
}

bool TermList::weight(const std::string& text, double& weight) const { return this->weight(BufString(text), weight); }

bool TermList::isTerm(const BufString& text) const {
    return filter_.mayHold(BufStringHash()(text)) && terms_.find(text) != terms_.end();
}

bool TermList::isTerm(const std::string& text) const { return isTerm(BufString(text)); }

void TermList::dump(std::ostream& out) const {
    for (const auto* e : inKeyOrder(terms_)) out << e->second.text << "," << e->second.weight << "\n";
}

}  // namespace questor
}  // namespace onomix
