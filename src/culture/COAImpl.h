#ifndef ONOMIX_CULTURE_COAIMPL_H
#define ONOMIX_CULTURE_COAIMPL_H

// The workings of the countries of association: cleaning, segmentation over
// the name data, and the statistics of one phrase. Every operation takes an
// optional diagnostic stream; nothing is written to it here.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "culture/COA.h"
#include "culture/COATableData.h"
#include "culture/KDX.h"
#include "runtime/export.h"

namespace onomix {
namespace coa {

// Receives the country records of one phrase of the name data and turns
// them into statistics. Made per segmentation, never shared.
class ONOMIX_API COALookupCallback : public kdx::DataAccumulator {
public:
    COALookupCallback();
    virtual ~COALookupCallback();

    // Clears the countries that content() or combineCOARecs() gave a count
    // since the last reset: a phrase names a few of the 255.
    void reset() override;
    // Keeps the count of the field mode: given-name counts (F + M + UN) for
    // 1, surname counts for 2. Countries outside 0 to 254 are ignored.
    void content(int country, int SN, int F, int M, int UN) override;

    void setFieldMode(const NameFieldType& field, std::ostream* log = nullptr);
    // Folds the name data's own numbers into the country tables': Korea 117
    // into 116, the Soviet Union 50 into Russia 66, Czechoslovakia 25 into
    // the Czech Republic 52; drops 237, which the tables carry no code for.
    void combineCOARecs(std::ostream* log = nullptr);
    // Frequency class of every country's count from its rank.
    void fillFreqInfo(std::ostream* log = nullptr);
    // Significance and share of every country; the countries with a share of
    // at least one percent, commonest first, cut to maxElements (negative:
    // all).
    void fillCOAStats(std::vector<Element>& out, int maxElements, std::ostream* log = nullptr);
    // The cooked statistics of the phrase into the segment's elements.
    void getCOAStats(Segment& segment, int maxElements, std::ostream* log = nullptr);
    // The folded raw counts of the phrase into the raw segment.
    void getNCCOAStats(RawSegment& segment, int unused, std::ostream* log = nullptr);

    // Counts come through content(); a count written here directly is seen
    // by the cooked statistics but neither cleared by reset() nor copied by
    // getNCCOAStats().
    RawCOAStat stats[COA_STAT_COUNT];
    bool hasGiven;    // some record had a positive given-name count
    bool hasSurname;  // some record had a positive surname count
    NameFieldType fieldMode;
    COATableData tables;

private:
    void mark(int country) { counted_[country >> 6] |= std::uint64_t(1) << (country & 63); }
    template <typename F>
    void eachCounted(F f) const;

    // The countries given a count since the last reset, a bit each.
    std::uint64_t counted_[(COA_STAT_COUNT + 63) / 64];
};

class ONOMIX_API COAImpl {
public:
    // Reads the name data of the name-data library (see KDX()).
    explicit COAImpl(std::ostream* log = nullptr);

    // Cooked segments of both fields, each vector cleared first.
    bool getCountryData(const std::string& surname, const std::string& givenName, std::vector<Segment>& surnameSegments,
                        std::vector<Segment>& givenNameSegments, int maxElements, std::ostream* log = nullptr) const;
    // Raw segments of both fields, appended to the vectors.
    bool getRawCountryData(const std::string& surname, const std::string& givenName,
                           std::vector<RawSegment>& surnameRaw, std::vector<RawSegment>& givenNameRaw, int maxElements,
                           std::ostream* log = nullptr) const;

    // Upper-case words A to Z separated by single blanks, without titles
    // such as MR or DR.
    static void cleanString(const std::string& in, std::string& out);
    static void charTranslation(const std::string& in, std::string& out);
    static void stripStopWords(std::string& text);

    // Splits a cleaned text into the longest known phrases from the left and
    // appends one segment per phrase (cooked: to segments, else to
    // rawSegments); a word the name data do not know in the field becomes a
    // segment of its own without statistics. True when a phrase was found.
    bool fillSegments(const std::string& cleanedText, const NameFieldType& field, std::vector<Segment>* segments,
                      std::vector<RawSegment>* rawSegments, bool cooked, int maxElements,
                      std::ostream* log = nullptr) const;
    // The raw segments of fillSegments, handed to `each` one at a time in
    // text order instead of appended; `each` may change the segment it gets,
    // which lives until the next one comes, where its `written` marks allow
    // (an entry written outside them is marked too).
    bool eachRawSegment(const std::string& cleanedText, const NameFieldType& field,
                        const std::function<void(RawSegment&)>& each, std::ostream* log = nullptr) const;

private:
    kdx::KDX kdx_;
};

}  // namespace coa
}  // namespace onomix

#endif
