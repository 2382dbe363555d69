#ifndef ONOMIX_ENGINE_TERMLIST_H
#define ONOMIX_ENGINE_TERMLIST_H

#include <map>
#include <ostream>
#include <string>
#include <unordered_map>

#include "engine/BufString.h"
#include "engine/TextFilter.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

struct ONOMIX_API TermInfo {
    TermInfo() : weight(1.0) {}
    TermInfo(const std::string& t, double w) : text(t), weight(w) {}

    std::string text;  // the cleaned term
    double weight;
};

// The terms of one field type and culture, by cleaned text.
class ONOMIX_API TermList {
public:
    // Inserts or overwrites; always true.
    bool add(const std::string& cleanedText, double weight);
    void remove(const std::string& cleanedText);
    // Found: the stored weight in weight, true; else false, weight untouched.
    bool weight(const BufString& text, double& weight) const;
    bool weight(const std::string& text, double& weight) const;
    bool isTerm(const std::string& text) const;
    bool isTerm(const BufString& text) const;
    // "text,weight" per entry.
    void dump(std::ostream& out) const;

    size_t size() const { return terms_.size(); }

private:
    std::unordered_map<BufString, TermInfo, BufStringHash> terms_;
    TextFilter filter_;  // every stored term's bits, and perhaps removed ones'
};

}  // namespace questor
}  // namespace onomix

#endif
