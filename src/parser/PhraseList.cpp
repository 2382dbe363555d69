#include "parser/PhraseList.h"

namespace onomix {
namespace parser {

// ---- PhraseList ----

PhraseList::PhraseList() {}

PhraseList::PhraseList(const TokenCountMap& tokens) {
    size_t size = 0;
    for (const auto& t : tokens) size += t.first.size() + 1;
    if (size) buffer_.reset(new char[size]);
    char* at = buffer_.get();
    for (const auto& t : tokens) {
        std::memcpy(at, t.first.c_str(), t.first.size() + 1);
        addPhrase(at, 0x3fffffffffffffffLL, t.second.type, t.second.gnCount, t.second.snCount);
        at += t.first.size() + 1;
    }
}

PhraseList::~PhraseList() {}

void PhraseList::addPhrase(const char* text, int64_t cultures, TokenType type, int gnCount, int snCount) {
    // A multimap inserts after the equal keys already present.
    entries_.insert(Map::value_type(StaticString{text}, PhraseInfo{cultures, type, gnCount, snCount}));
}

PhraseList::Entry PhraseList::findPhrase(const std::string& text, CultureSet cultures) const {
    const int64_t wanted = cultures;
    auto range = entries_.equal_range(StaticString{text.c_str()});
    for (Entry e = range.first; e != range.second; ++e)
        if (e->second.cultures & wanted) return e;
    return entries_.end();
}

void PhraseList::lookUpTokenType(const std::string& text, CultureSet cultures, TokenType& type) const {
    Entry e = findPhrase(text, cultures);
    if (e != end()) type = e->second.type;
}

void PhraseList::lookUpTokenCounts(const std::string& text, CultureSet cultures, int& gnCount, int& snCount) const {
    Entry e = findPhrase(text, cultures);
    gnCount = e == end() ? 0 : e->second.gnCount;
    snCount = e == end() ? 0 : e->second.snCount;
}

void PhraseList::copyIntoTokenCountMap(TokenCountMap& tokens) const {
    tokens.clear();
    for (const auto& e : entries_)
        tokens[e.first.text] = TokenCounts{e.second.type, e.second.snCount, e.second.gnCount};
}

void PhraseList::swap(PhraseList& other) {
    entries_.swap(other.entries_);
    buffer_.swap(other.buffer_);
}

// ---- PhraseListSearchState ----

PhraseListSearchState::PhraseListSearchState(const PhraseList& list, CultureSet cultures)
    : list_(list), cultures_(cultures), position_(list.end()), prefixFound_(true), phraseFound_(false) {}

void PhraseListSearchState::reset() {
    phrase_.clear();
    position_ = list_.end();
    prefixFound_ = true;
    phraseFound_ = false;
}

PhraseList::Entry PhraseListSearchState::addToken(const std::string& token) {
    const PhraseList::Entry end = list_.end();
    if (phrase_.empty()) {
        phrase_ = token;
        // The first entry of this text for the search's cultures; without
        // one, the next greater text whatever its cultures, so that a longer
        // phrase of the right cultures can still be reached.
        PhraseList::Entry e = list_.lowerBound(phrase_.c_str());
        while (e != end && std::strcmp(e->first.text, phrase_.c_str()) == 0 && !meets(e)) ++e;
        if (e == end || std::strcmp(e->first.text, phrase_.c_str()) != 0) e = list_.upperBound(phrase_.c_str());
        position_ = e;
    } else {
        phrase_ += ' ';
        phrase_ += token;
        // Entries below the phrase are passed over anyway: jump to the first
        // one that is not, then to the first of the search's cultures.
        if (position_ != end && std::strcmp(position_->first.text, phrase_.c_str()) < 0)
            position_ = list_.lowerBound(phrase_.c_str());
        while (position_ != end && !meets(position_)) ++position_;
    }

    if (position_ == end) {
        prefixFound_ = phraseFound_ = false;
        return end;
    }
    const char* text = position_->first.text;
    // A byte prefix, not a word prefix: "VAN" begins "VANDER" as well.
    if (std::strncmp(text, phrase_.c_str(), phrase_.size()) != 0) {
        prefixFound_ = phraseFound_ = false;
        return end;
    }
    prefixFound_ = true;
    phraseFound_ = text[phrase_.size()] == '\0';
    return phraseFound_ ? position_ : end;
}

TokenType PhraseListSearchState::getPhraseType(PhraseList::Entry entry) const {
    return entry == list_.end() ? TT_UNKNOWN : entry->second.type;
}

void PhraseListSearchState::getCounts(PhraseList::Entry entry, int& gnCount, int& snCount) const {
    gnCount = entry == list_.end() ? 0 : entry->second.gnCount;
    snCount = entry == list_.end() ? 0 : entry->second.snCount;
}

}  // namespace parser
}  // namespace onomix
