/*
 * Keeps groups of names that are variants of one another. Each add appends a group (field type,
 * culture set, score) to groups_ and files every name under that group's index, so each name maps
 * to the ascending set of groups that hold it. A score between two names walks their sets from the
 * newest index down and takes the first shared group that matches field type and culture, so a
 * later group shadows earlier ones. A bit filter turns away most absent names before the hash map
 * is probed. load feeds each line of a reference file to add and stops at the first refused line.
 */
#include "engine/Variants.h"

#include "engine/EngineErrors.h"
#include "engine/RefFile.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace questor {

namespace {

bool holdsCulture(CultureBits cultures, Culture culture) { return (cultures & cultureBit(culture)) != 0; }

}  // namespace

// Checks run in this order: culture set, name list, blank names, score. The first that fails sets
// error_ and returns false; errorMessage_ is cleared on every call.
bool Variants::validateEntries(const std::vector<std::string>& names, CultureBits cultures, NameFieldType,
                               double score) {
    errorMessage_.clear();
    if (cultures == 0) {
        error_ = VariantNoCulture;
        return false;
    }
    if (names.empty()) {
        error_ = VariantNoNames;
        return false;
    }
    for (const std::string& n : names) {
        if (BufString(n).empty()) {
            error_ = VariantBlankName;
            return false;
        }
    }
    // Written so that a score that is not a number is refused as well.
    if (!(score >= 0.0 && score <= 1.0)) {
        error_ = ValueOutOfRange;
        return false;
    }
    return true;
}

// An invalid culture throws here, before validateEntries, so it never comes back as false.
bool Variants::add(const std::vector<std::string>& names, NameFieldType fieldType, const std::vector<Culture>& cultures,
                   double score) {
    CultureBits set = 0;
    for (Culture c : cultures) {
        if (!isValidCulture(c)) throw Exception(CultureRefused, "", c);
        set |= cultureBit(c);
    }
    if (!validateEntries(names, set, fieldType, score)) return false;

    // A group culture brings in all its member cultures, and any member culture brings in its
    // group. A set holding one European member gains only the European group bit, not the other
    // European members.
    if (set & SouthwestAsianGroup) set |= SouthwestAsianCultures;
    if (set & EuropeanGroup) set |= EuropeanCultures;
    if (set & HanGroup) set |= HanCultures;
    if (set & SouthwestAsianCultures) set |= SouthwestAsianGroup;
    if (set & EuropeanCultures) set |= EuropeanGroup;
    if (set & HanCultures) set |= HanGroup;

    // A name already filed keeps its key. A new one is copied into owned storage, and the filter
    // is fed the same hash that groupsOf later tests. A name given twice in one add is filed once,
    // since the set drops the duplicate.
    for (const std::string& n : names) {
        BufString view(n);
        auto it = names_.find(view);
        if (it == names_.end()) {
            it = names_.emplace(BufString::copyOf(n), std::set<int>()).first;
            filter_.added(BufStringHash()(view), names_, BufStringHash());
        }
        // mGroupCount is the index the group receives on the push_back below; it must stay equal
        // to groups_.size().
        it->second.insert(mGroupCount);
    }
    groups_.push_back(VariantInfo{fieldType, set, score});
    ++mGroupCount;
    return true;
}

bool Variants::add(const std::string& name1, const std::string& name2, NameFieldType fieldType, Culture culture,
                   double score) {
    return add(std::vector<std::string>{name1, name2}, fieldType, std::vector<Culture>{culture}, score);
}

// Removing adds a group with score 0. Being newest, it shadows the earlier groups of these names
// in score, so related then returns false.
bool Variants::remove(const std::vector<std::string>& names, NameFieldType fieldType,
                      const std::vector<Culture>& cultures) {
    return add(names, fieldType, cultures, 0.0);
}

bool Variants::remove(const std::string& name1, const std::string& name2, NameFieldType fieldType, Culture culture) {
    return add(name1, name2, fieldType, culture, 0.0);
}

const std::set<int>* Variants::groupsOf(const BufString& name) const { return groupsOf(name, BufStringHash()(name)); }

// The hash must be BufStringHash of the name. With any other hash the filter could answer "no" for
// a name that is held.
const std::set<int>* Variants::groupsOf(const BufString& name, std::size_t hash) const {
    if (!filter_.mayHold(hash)) return nullptr;
    auto it = names_.find(name);
    return it == names_.end() ? nullptr : &it->second;
}

// With a in groups {1,4} and b in {2,4}, both walks start at 4. If group 4 matches, its score is
// returned. If not, ia moves to 1 and ib to 2; 2 > 1 advances ib past its end, and the result is
// 0.0.
double Variants::score(const BufString& a, const BufString& b, NameFieldType fieldType, Culture culture) const {
    const std::set<int>* ga = groupsOf(a);
    const std::set<int>* gb = groupsOf(b);
    if (!ga || !gb) return 0.0;
    auto ia = ga->rbegin(), ib = gb->rbegin();
    while (ia != ga->rend() && ib != gb->rend()) {
        if (*ia > *ib) {
            ++ia;
        } else if (*ib > *ia) {
            ++ib;
        } else {
            const VariantInfo& g = groups_[static_cast<size_t>(*ia)];
            if (g.fieldType == fieldType && holdsCulture(g.cultures, culture)) return g.score;
            ++ia;
            ++ib;
        }
    }
    return 0.0;
}

double Variants::score(const std::string& a, const std::string& b, NameFieldType fieldType, Culture culture) const {
    return score(BufString(a), BufString(b), fieldType, culture);
}

bool Variants::related(const std::string& a, const std::string& b, NameFieldType fieldType, Culture culture) const {
    return score(a, b, fieldType, culture) > 0.0;
}

// out receives the matching group indexes in ascending order. AnyVariantCulture skips the culture
// test.
void Variants::groups(const BufString& name, NameFieldType fieldType, Culture culture, std::vector<int>& out) const {
    out.clear();
    const std::set<int>* g = groupsOf(name);
    if (!g) return;
    for (int n : *g) {
        const VariantInfo& info = groups_[static_cast<size_t>(n)];
        if (info.fieldType != fieldType) continue;
        if (culture == AnyVariantCulture || holdsCulture(info.cultures, culture)) out.push_back(n);
    }
}

bool Variants::hasVariants(const BufString& name, NameFieldType fieldType) const {
    return hasVariants(name, BufStringHash()(name), fieldType);
}

// Only the field type is compared; the group's cultures are not consulted.
bool Variants::hasVariants(const BufString& name, std::size_t hash, NameFieldType fieldType) const {
    const std::set<int>* g = groupsOf(name, hash);
    if (!g) return false;
    for (int n : *g)
        if (groups_[static_cast<size_t>(n)].fieldType == fieldType) return true;
    return false;
}

bool Variants::hasVariants(const std::string& name, NameFieldType fieldType) const {
    return hasVariants(BufString(name), fieldType);
}

bool Variants::hasVariants(const std::string& name, NameFieldType fieldType, Culture culture) const {
    const std::set<int>* g = groupsOf(BufString(name));
    if (!g) return false;
    for (int n : *g) {
        const VariantInfo& info = groups_[static_cast<size_t>(n)];
        if (info.fieldType == fieldType && holdsCulture(info.cultures, culture)) return true;
    }
    return false;
}

// Each name is cleaned as category 2. An Exception from parsing, from add's culture check, or from
// a refused line is rethrown as a FileError carrying the path and the current line number.
void Variants::load(const std::string& path, NameFieldType fieldType) {
    RefFile file;
    if (!file.open(path)) throw Exception(FileUnreadable, path);
    std::string line, cultureField;
    std::uint64_t lineCount = 0;
    std::vector<std::string> names;
    std::vector<Culture> cultures;
    try {
        while (file.getline(line, lineCount, VariantsHeader)) {
            const double s = parseVariantLine(line, names, cultureField);
            // Names that clean to nothing are kept so that add refuses the line.
            for (std::string& name : names) name = clean(name, 2);

            parseCultureField(cultureField, line, cultures);
            if (!add(names, fieldType, cultures, s)) throw Exception(error_, line);
        }
    } catch (const Exception& e) {
        throw FileError(e, path, static_cast<long long>(file.lineNumber()));
    }
}

// Names are printed in key order with their group indexes. Groups are printed by index, with their
// culture bits listed as numbers 0-63.
void Variants::dump(std::ostream& out) const {
    out << "\n*** RelationsMap *** \n";
    for (const auto* e : inKeyOrder(names_)) {
        out << "variant '" << e->first.str() << "' groups '";
        bool first = true;
        for (int g : e->second) {
            if (!first) out << ",";
            out << g;
            first = false;
        }
        out << "'\n";
    }
    out << "\n*** GroupsList *** \n";
    for (size_t n = 0; n < groups_.size(); ++n) {
        const VariantInfo& g = groups_[n];
        out << "Group '" << n << "' key 'fieldType:" << g.fieldType << ",cultures: '";
        bool first = true;
        for (int c = 0; c < 64; ++c) {
            if (!(g.cultures & cultureBit(c))) continue;
            if (!first) out << ",";
            out << c;
            first = false;
        }
        out << "' score '" << g.score << "'\n";
    }
    out << "mGroupCount = " << mGroupCount << std::endl;
}

std::string Variants::errorText() const { return Exception::formatMessage(error_, errorMessage_); }

}  // namespace questor
}  // namespace onomix
