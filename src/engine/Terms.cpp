#include "engine/Terms.h"

#include <sstream>
#include <vector>

#include "engine/EngineErrors.h"
#include "engine/RefFile.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"

namespace onomix {
namespace questor {

bool Terms::validateEntry(const std::string& cleanedText, NameFieldType, Culture culture, double weight) {
    if (!isValidCulture(culture)) {
        std::ostringstream msg;
        msg << cleanedText << "," << weight << "," << culture;
        throw Exception(CultureRefused, msg.str());
    }
    errorMessage_.clear();
    if (cleanedText.empty()) {
        error_ = TermBlank;
        errorMessage_ = "," + std::to_string(culture);
        return false;
    }
    // Written so that a weight that is not a number is refused as well.
    if (!(weight >= 0.0 && weight <= 1.0)) {
        error_ = ValueOutOfRange;
        return false;
    }
    return true;
}

bool Terms::add(const std::string& text, NameFieldType fieldType, Culture culture, double weight) {
    std::string cleaned = clean(text, categoryOf(fieldType));
    if (!validateEntry(cleaned, fieldType, culture, weight)) return false;
    lists_[TermKey{fieldType, culture}].add(cleaned, weight);
    ++changes_;
    addGroup(cleaned, fieldType, culture, weight);
    return true;
}

void Terms::addGroup(const std::string& cleanedText, NameFieldType fieldType, Culture culture, double weight) {
    if (culture < 0 || culture > 20) return;
    CultureBits bit = cultureBit(culture);
    Culture group = (bit & common::SouthwestAsianSet) ? 18
                    : (bit & common::EuropeanSet)     ? 19
                    : (bit & common::HanSet)          ? 20
                                                      : -1;
    if (group >= 0) {
        lists_[TermKey{fieldType, group}].add(cleanedText, weight);
        ++changes_;
    }
}

void Terms::remove(const std::string& text, NameFieldType fieldType, Culture culture) {
    if (!isValidCulture(culture)) throw Exception(CultureRefused, text + ",0," + std::to_string(culture));
    auto it = lists_.find(TermKey{fieldType, culture});
    if (it != lists_.end()) it->second.remove(clean(text, categoryOf(fieldType)));
    ++changes_;
}

const TermList* Terms::list(NameFieldType fieldType, Culture culture) const {
    auto it = lists_.find(TermKey{fieldType, culture});
    return it == lists_.end() ? nullptr : &it->second;
}

bool Terms::weight(const BufString& text, NameFieldType fieldType, Culture culture, double& weight) const {
    const TermList* l = list(fieldType, culture);
    return l && l->weight(text, weight);
}

bool Terms::weight(const std::string& text, NameFieldType fieldType, Culture culture, double& weight) const {
    return this->weight(BufString(text), fieldType, culture, weight);
}

bool Terms::isTerm(const BufString& text, NameFieldType fieldType, Culture culture) const {
    const TermList* l = list(fieldType, culture);
    return l && l->isTerm(text);
}

bool Terms::isTerm(const std::string& text, NameFieldType fieldType, Culture culture) const {
    return isTerm(BufString(text), fieldType, culture);
}

void Terms::load(const std::string& path, NameFieldType fieldType) {
    RefFile file;
    if (!file.open(path)) throw Exception(FileUnreadable, path);
    std::string line, term, weightField, rest, piece;
    std::uint64_t lineCount = 0;
    std::vector<Culture> cultures;
    try {
        while (file.getline(line, lineCount, TermsHeader)) {
            size_t pos = 0;
            getToken(line, pos, term, ',');
            getToken(line, pos, weightField, ',');
            if (!isFactor(weightField)) throw Exception(ValueOutOfRange, line);
            double w = io::natof(weightField.c_str());

            // The rest of the line is the culture list; a ',' inside it belongs
            // to its piece.
            getRest(line, pos, rest);
            cultures.clear();
            size_t cpos = 0;
            if (!getToken(rest, cpos, piece, ':') || piece.empty()) throw Exception(CultureRefused, line);
            if (piece == AllCultures) {
                cultures = validCultures();
            } else {
                do {
                    if (piece.empty()) break;  // an empty piece ends the list
                    std::string t(piece);
                    allTrim(t);
                    // Only a first piece that is exactly "A" stands for every
                    // culture; "A" anywhere else is refused, not read as 0.
                    if (!isCulture(piece) || t == AllCultures) throw Exception(CultureRefused, line);
                    Culture c = decimalValue(piece);
                    if (!isValidCulture(c)) throw Exception(CultureRefused, line);
                    cultures.push_back(c);
                } while (getToken(rest, cpos, piece, ':'));
            }

            for (Culture c : cultures) {
                if (w > 0.0) {
                    if (!add(term, fieldType, c, w)) throw Exception(error_, errorMessage_);
                } else {
                    remove(term, fieldType, c);
                }
            }
        }
    } catch (const Exception& e) {
        throw FileError(e, path, static_cast<long long>(file.lineNumber()));
    }
}

void Terms::dump(std::ostream& out) const {
    for (const auto& e : lists_) {
        out << "fieldType = " << e.first.fieldType << ", culture = " << e.first.culture << "\n";
        out << std::string(28, '-') << "\n";
        e.second.dump(out);
        out << "\n";
    }
}

std::string Terms::errorText() const { return Exception::formatMessage(error_, errorMessage_); }

}  // namespace questor
}  // namespace onomix
