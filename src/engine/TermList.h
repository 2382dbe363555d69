#ifndef ONOMIX_ENGINE_TERMLIST_H
#define ONOMIX_ENGINE_TERMLIST_H

#include <map>
#include <memory>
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

// The terms of one field type and culture, by cleaned text. A copy shares
// the table with the list it was made from until either of them changes:
// a file that gives every culture the same terms is held once, however many
// cultures, engines and datalists read it.
class ONOMIX_API TermList {
public:
    TermList();

    // Inserts or overwrites; always true.
    bool add(const std::string& cleanedText, double weight);
    void remove(const std::string& cleanedText);
    // Found: the stored weight in weight, true; else false, weight untouched.
    bool weight(const BufString& text, double& weight) const;
    bool weight(const std::string& text, double& weight) const;
    bool isTerm(const std::string& text) const;
    bool isTerm(const BufString& text) const;
    // The same, for a caller that asks several tables about one text and
    // hashes it once: hash is BufStringHash()(text).
    bool isTerm(const BufString& text, std::size_t hash) const;
    // "text,weight" per entry.
    void dump(std::ostream& out) const;
    size_t size() const { return table_->terms.size(); }
    // Whether the two lists read one table.
    bool sharesTableWith(const TermList& other) const { return table_ == other.table_; }
    // Whether the two lists hold the same texts, whatever their weights:
    // isTerm answers alike for every text.
    bool sameTexts(const TermList& other) const;

private:
    friend class Terms;
    struct Table {
        std::unordered_map<BufString, TermInfo, BufStringHash> terms;
        TextFilter filter;  // every stored term's bits, and perhaps removed ones'
        void add(const std::string& cleanedText, double weight);
    };
    // The table to change: a shared one is copied first.
    Table& own();
    // The table of every list that has had no term yet.
    static const std::shared_ptr<Table>& emptyTable();

    std::shared_ptr<Table> table_;  // never null; not changed while shared
};

}  // namespace questor
}  // namespace onomix

#endif
