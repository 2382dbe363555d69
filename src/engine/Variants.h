#ifndef ONOMIX_ENGINE_VARIANTS_H
#define ONOMIX_ENGINE_VARIANTS_H

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/BufString.h"
#include "engine/EngineErrors.h"
#include "engine/TextFilter.h"
#include "engine/qsMisc.h"
#include "runtime/export.h"

namespace onomix {
namespace questor {

// Culture that stands for any culture in Variants::groups.
const Culture AnyVariantCulture = 61;

// Variant groups: sets of names that count as related with a score, for one
// name field type (1 given name, 2 surname, 3 organisation, 4 TAQ variants)
// and a set of cultures. Groups are only ever added; the newest group that
// two names share for a field type and culture decides their score, so a
// later group with score 0 hides an earlier one.
class ONOMIX_API Variants {
public:
    struct VariantInfo {
        NameFieldType fieldType;
        CultureBits cultures;
        double score;
    };

    Variants() : mGroupCount(0), error_(NoTableError) {}

    // One group of the names, stored as given. False with error 63 (no
    // culture), 62 (no names), 61 (an empty name) or 12 (score outside 0-1);
    // throws QLMH015E for a culture outside 0-20 and 41-60. A group culture
    // widens to its members and a member culture to its group.
    bool add(const std::vector<std::string>& names, NameFieldType fieldType, const std::vector<Culture>& cultures,
             double score);
    bool add(const std::string& name1, const std::string& name2, NameFieldType fieldType, Culture culture,
             double score);
    // Adds a newer group with score 0.
    bool remove(const std::vector<std::string>& names, NameFieldType fieldType, const std::vector<Culture>& cultures);
    bool remove(const std::string& name1, const std::string& name2, NameFieldType fieldType, Culture culture);

    // Score of the newest group shared by both names with the field type and
    // holding the culture; 0.0 when none.
    double score(const BufString& a, const BufString& b, NameFieldType fieldType, Culture culture) const;
    double score(const std::string& a, const std::string& b, NameFieldType fieldType, Culture culture) const;
    bool related(const std::string& a, const std::string& b, NameFieldType fieldType, Culture culture) const;
    // The name's groups of the field type holding the culture (culture 61:
    // every group of the field type), ascending; out is emptied first.
    void groups(const BufString& name, NameFieldType fieldType, Culture culture, std::vector<int>& out) const;
    bool hasVariants(const BufString& name, NameFieldType fieldType) const;
    // The same, for a caller that asks several tables about one text and
    // hashes it once: hash is BufStringHash()(name).
    bool hasVariants(const BufString& name, std::size_t hash, NameFieldType fieldType) const;
    bool hasVariants(const std::string& name, NameFieldType fieldType) const;
    bool hasVariants(const std::string& name, NameFieldType fieldType, Culture culture) const;

    // Reads the "[variants]" section ("score,name1:name2:...,c1:c2" lines);
    // names are cleaned with the organisation character set. Throws at the
    // first bad line; groups of earlier lines stay.
    void load(const std::string& path, NameFieldType fieldType);
    void dump(std::ostream& out) const;
    bool validateEntries(const std::vector<std::string>& names, CultureBits cultures, NameFieldType fieldType,
                         double score);

    int groupCount() const { return mGroupCount; }
    const VariantInfo& group(int number) const { return groups_.at(static_cast<size_t>(number)); }
    int errorCode() const { return error_.code; }
    const std::string& errorMessage() const { return errorMessage_; }
    std::string errorText() const;

private:
    const std::set<int>* groupsOf(const BufString& name) const;
    const std::set<int>* groupsOf(const BufString& name, std::size_t hash) const;

    int mGroupCount;
    std::vector<VariantInfo> groups_;
    std::unordered_map<BufString, std::set<int>, BufStringHash> names_;
    TextFilter filter_;  // every name's bits
    std::string errorMessage_;
    MessageId error_;
};

}  // namespace questor
}  // namespace onomix

#endif
