#include "engine/TermList.h"

namespace onomix {
namespace questor {

// Shared by every list that has had no term yet, so never changed.
const std::shared_ptr<TermList::Table>& TermList::emptyTable() {
    static const std::shared_ptr<Table> empty = std::make_shared<Table>();
    return empty;
}

TermList::TermList() : table_(emptyTable()) {}

void TermList::Table::add(const std::string& cleanedText, double weight) {
    BufString key(cleanedText);
    auto it = terms.find(key);
    if (it == terms.end()) {
        terms.emplace(BufString::copyOf(cleanedText), TermInfo(key.str(), weight));
        filter.added(BufStringHash()(key), terms, BufStringHash());
    } else {
        it->second = TermInfo(key.str(), weight);
    }
}

TermList::Table& TermList::own() {
    // Lists are changed only while nothing reads them (the engine's loading
    // contract), and a table another list or engine also holds is left as
    // it is: the count cannot rise under this call.
    if (table_.use_count() > 1) table_ = std::make_shared<Table>(*table_);
    return *table_;
}

bool TermList::add(const std::string& cleanedText, double weight) {
    own().add(cleanedText, weight);
    return true;
}

void TermList::remove(const std::string& cleanedText) {
    if (table_->terms.find(BufString(cleanedText)) == table_->terms.end()) return;
    own().terms.erase(BufString(cleanedText));
}

bool TermList::weight(const BufString& text, double& weight) const {
    const Table& t = *table_;
    if (!t.filter.mayHold(BufStringHash()(text))) return false;
    auto it = t.terms.find(text);
    if (it == t.terms.end()) return false;
    weight = it->second.weight;
    return true;
}

bool TermList::weight(const std::string& text, double& weight) const { return this->weight(BufString(text), weight); }

bool TermList::isTerm(const BufString& text) const { return isTerm(text, BufStringHash()(text)); }

bool TermList::isTerm(const BufString& text, std::size_t hash) const {
    const Table& t = *table_;
    return t.filter.mayHold(hash) && t.terms.find(text) != t.terms.end();
}

bool TermList::isTerm(const std::string& text) const { return isTerm(BufString(text)); }

bool TermList::sameTexts(const TermList& other) const {
    if (table_ == other.table_) return true;
    const auto& a = table_->terms;
    const auto& b = other.table_->terms;
    if (a.size() != b.size()) return false;
    for (const auto& e : a)
        if (b.find(e.first) == b.end()) return false;
    return true;
}

void TermList::dump(std::ostream& out) const {
    for (const auto* e : inKeyOrder(table_->terms)) out << e->second.text << "," << e->second.weight << "\n";
}

}  // namespace questor
}  // namespace onomix
