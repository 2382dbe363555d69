#include "culture/COAImpl.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "runtime/version.h"

namespace onomix {
namespace coa {

namespace {

// The name data's numbers that the country tables fold into others.
const int KOREA = 116, KOREA_IN_DATA = 117;
const int UNITED_STATES_IN_DATA = 237;
const int RUSSIA = 66, SOVIET_UNION = 50;
const int CZECH_REPUBLIC = 52, CZECHOSLOVAKIA = 25;
// Countries below this number never occur in the name data.
const int FIRST_COUNTRY = 20;

// Letters of the "C" locale, whatever locale the process runs in.
bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isStopWord(const char* word, std::size_t length) {
    static const char* const stopWords[] = {"DR",  "JR",  "SR",  "LT",  "MR",  "MS",  "ADM",  "FNU",
                                            "LNU", "LTC", "MME", "MRS", "NFN", "NLN", "MISS", "MLLE"};
    for (const char* stop : stopWords) {
        if (std::strlen(stop) == length && std::memcmp(stop, word, length) == 0) return true;
    }
    return false;
}

int frequencyClass(int rank) {
    if (rank > 80) return 90;
    if (rank > 60) return 70;
    if (rank > 40) return 50;
    if (rank > 20) return 30;
    return 10;
}

}  // namespace

// ---------------------------------------------------------------- callback

COALookupCallback::COALookupCallback() : stats(), hasGiven(false), hasSurname(false), fieldMode(0), counted_() {}

COALookupCallback::~COALookupCallback() = default;

// Calls f(country) for each marked country, lowest first.
template <typename F>
void COALookupCallback::eachCounted(F f) const {
    for (int word = 0; word < static_cast<int>(sizeof counted_ / sizeof counted_[0]); ++word) {
        for (std::uint64_t bits = counted_[word]; bits != 0; bits &= bits - 1) {
            f(word * 64 + __builtin_ctzll(bits));
        }
    }
}

void COALookupCallback::reset() {
    // Only a marked country was written since the last reset: the cooked
    // statistics write nothing but countries with a count.
    eachCounted([this](int country) { stats[country] = RawCOAStat(); });
    for (std::uint64_t& word : counted_) word = 0;
    hasGiven = false;
    hasSurname = false;
}

void COALookupCallback::content(int country, int SN, int F, int M, int UN) {
    if (country < 0 || country >= COA_STAT_COUNT) return;
    if (fieldMode == 1) {
        // Each count is at most 16,777,215: three of them still fit an int.
        const int given = F + M + UN;
        stats[country].rawCnt = given;
        mark(country);
        if (given > 0) hasGiven = true;
    } else if (fieldMode == 2) {
        stats[country].rawCnt = SN;
        mark(country);
        if (SN > 0) hasSurname = true;
    }
}

void COALookupCallback::setFieldMode(const NameFieldType& field, std::ostream*) { fieldMode = field; }

void COALookupCallback::combineCOARecs(std::ostream*) {
    stats[KOREA].rawCnt += stats[KOREA_IN_DATA].rawCnt;
    stats[KOREA_IN_DATA].rawCnt = 0;
    stats[UNITED_STATES_IN_DATA].rawCnt = 0;
    stats[RUSSIA].rawCnt += stats[SOVIET_UNION].rawCnt;
    stats[SOVIET_UNION].rawCnt = 0;
    stats[CZECH_REPUBLIC].rawCnt += stats[CZECHOSLOVAKIA].rawCnt;
    stats[CZECHOSLOVAKIA].rawCnt = 0;
    for (int country : {KOREA, RUSSIA, CZECH_REPUBLIC}) {
        if (stats[country].rawCnt != 0) mark(country);
    }
}

void COALookupCallback::fillFreqInfo(std::ostream*) {
    for (int n = FIRST_COUNTRY; n < COA_STAT_COUNT; ++n) {
        RawCOAStat& s = stats[n];
        if (s.rawCnt <= 0) continue;
        s.frequency =
            frequencyClass(tables.getRank(static_cast<short>(n), fieldMode, static_cast<unsigned long>(s.rawCnt)));
    }
}

void COALookupCallback::fillCOAStats(std::vector<Element>& out, int maxElements, std::ostream*) {
    out.clear();
    double total = 0;
    for (int n = 0; n < COA_STAT_COUNT; ++n) {
        RawCOAStat& s = stats[n];
        if (s.rawCnt <= 0) continue;
        double deviation = tables.getStdDev(static_cast<short>(n), fieldMode);
        // A spread of zero would divide by zero; the tables never hold one,
        // but the guard costs nothing.
        if (deviation <= 0) deviation = 1;
        const double z =
            (std::log(static_cast<double>(s.rawCnt)) - tables.getAvg(static_cast<short>(n), fieldMode)) / deviation;
        const double weight = z > -1 ? z + 2 : std::fabs(1 / z);
        s.significance = s.rawCnt * weight;
        total += s.significance;
    }
    for (int n = 0; n < COA_STAT_COUNT; ++n) {
        const RawCOAStat& s = stats[n];
        if (s.rawCnt <= 0) continue;
        double share = s.significance / total;
        if (share < 0.01) share += 0.005;
        const int percent = static_cast<int>(share * 100);
        if (percent <= 0) continue;
        out.emplace_back(tables.getName(static_cast<short>(n)), s.frequency,
                         tables.getConfidence(static_cast<short>(n), fieldMode), percent);
    }
    std::sort(out.begin(), out.end(), [](const Element& a, const Element& b) {
        if (a.percent != b.percent) return a.percent > b.percent;
        if (a.frequency != b.frequency) return a.frequency > b.frequency;
        if (a.confidence != b.confidence) return a.confidence > b.confidence;
        return std::strcmp(a.code, b.code) < 0;
    });
    if (maxElements >= 0 && out.size() > static_cast<std::size_t>(maxElements)) {
        out.erase(out.begin() + maxElements, out.end());
    }
}

void COALookupCallback::getCOAStats(Segment& segment, int maxElements, std::ostream* log) {
    combineCOARecs(log);
    fillFreqInfo(log);
    fillCOAStats(segment.elements, maxElements, log);
}

void COALookupCallback::getNCCOAStats(RawSegment& segment, int, std::ostream* log) {
    combineCOARecs(log);
    eachCounted([&](int n) {
        if (n < FIRST_COUNTRY || stats[n].rawCnt <= 0) return;
        RawCOAStat& s = segment.stats[n];
        s = RawCOAStat();
        s.coaCode = n;
        s.rawCnt = stats[n].rawCnt;
        segment.markWritten(n);
    });
}

// ---------------------------------------------------------------- cleaning

void COAImpl::charTranslation(const std::string& in, std::string& out) {
    out.clear();
    bool lastBlank = false;
    for (char ch : in) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (isLetter(c)) {
            out += static_cast<char>(c >= 'a' ? c - ('a' - 'A') : c);
            lastBlank = false;
        } else if (c == '\'' || c == '~') {
            // O'NEIL is ONEIL.
        } else if (!lastBlank) {
            // White space, digits, punctuation and every byte of a
            // multi-byte character break words alike.
            out += ' ';
            lastBlank = true;
        }
    }
    if (!out.empty() && out.front() == ' ') out.erase(0, 1);
    if (!out.empty() && out.back() == ' ') out.pop_back();
}

void COAImpl::stripStopWords(std::string& text) {
    // Removing a word never joins two others, so one pass finds every stop
    // word that a scan restarted after each removal would find.
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        if (!isStopWord(text.data() + pos, end - pos)) {
            pos = end + 1;
            continue;
        }
        if (pos > 0) {
            // The word and the blank before it: the next word now starts at
            // pos.
            text.erase(pos - 1, end - pos + 1);
        } else {
            // The first word and the blank after it.
            text.erase(0, std::min(end + 1, text.size()));
        }
    }
}

void COAImpl::cleanString(const std::string& in, std::string& out) {
    charTranslation(in, out);
    stripStopWords(out);
}

// ---------------------------------------------------------------- segmentation

COAImpl::COAImpl(std::ostream*) {}

namespace {

// Room for a text's words: on the stack for the words of a name, on the
// heap only for longer texts.
template <typename T>
class SmallBuffer {
public:
    static const std::size_t LOCAL = 32;
    explicit SmallBuffer(std::size_t n) : data_(local_) {
        if (n > LOCAL) {
            heap_.resize(n);
            data_ = heap_.data();
        }
    }
    SmallBuffer(const SmallBuffer&) = delete;
    SmallBuffer& operator=(const SmallBuffer&) = delete;
    T& operator[](std::size_t i) { return data_[i]; }

private:
    T local_[LOCAL];
    std::vector<T> heap_;
    T* data_;
};

// Calls f(begin, end) for each maximal run of letters of the text.
template <typename F>
void eachWord(const std::string& text, F f) {
    for (std::size_t i = 0; i < text.size();) {
        if (!isLetter(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < text.size() && isLetter(static_cast<unsigned char>(text[i]))) ++i;
        f(begin, i);
    }
}

// The segmentation: the longest phrase the name data know in the field from
// each start word, else the start word alone. Each segment goes to
// emit(begin, end, known) as offsets into the text; for a known phrase the
// callback holds its records. Every start costs one walk along the trie,
// which ends where the name data have no longer phrase: a text costs its
// words times the longest phrase of the name data.
template <typename Emit>
bool segment(const kdx::KDX& kdx, const std::string& cleanedText, const NameFieldType& field,
             COALookupCallback& callback, Emit emit) {
    if (cleanedText.empty()) return false;

    // Words: the maximal runs of letters, as offsets into the text.
    std::size_t count = 0;
    eachWord(cleanedText, [&](std::size_t, std::size_t) { ++count; });
    if (count == 0) return false;
    SmallBuffer<std::pair<std::size_t, std::size_t>> words(count);
    std::size_t w = 0;
    eachWord(cleanedText, [&](std::size_t begin, std::size_t end) { words[w++] = {begin, end}; });

    bool found = false;
    SmallBuffer<kdx::NodeAddress> nodes(count);
    std::string word;
    std::size_t start = 0;
    while (start < count) {
        // Every phrase from the start word on, longest first, is a lookup of
        // its own; one walk along the trie gives the nodes of all of them
        // and stops where the name data have no longer phrase.
        kdx::SearchState state(kdx);
        std::size_t reached = start;
        for (std::size_t end = start; end < count; ++end) {
            word.assign(cleanedText, words[end].first, words[end].second - words[end].first);
            nodes[end] = state.addToken(word);
            if (!state.matching) break;
            reached = end + 1;
        }
        std::size_t accepted = count;
        for (std::size_t end = reached; end-- > start;) {
            if (nodes[end] == kdx::SearchState::NOT_FOUND) continue;
            kdx.getData(nodes[end], callback);
            if ((field == 1 && callback.hasGiven) || (field == 2 && callback.hasSurname)) {
                accepted = end;
                break;
            }
        }
        if (accepted < count) {
            emit(words[start].first, words[accepted].second, true);
            found = true;
            start = accepted + 1;
        } else {
            emit(words[start].first, words[start].second, false);
            ++start;
        }
    }
    return found;
}

}  // namespace

bool COAImpl::fillSegments(const std::string& cleanedText, const NameFieldType& field, std::vector<Segment>* segments,
                           std::vector<RawSegment>* rawSegments, bool cooked, int maxElements,
                           std::ostream* log) const {
    COALookupCallback callback;
    callback.setFieldMode(field, log);
    return segment(kdx_, cleanedText, field, callback, [&](std::size_t begin, std::size_t end, bool known) {
        const std::string phrase = cleanedText.substr(begin, end - begin);
        if (cooked) {
            segments->emplace_back();
            Segment& s = segments->back();
            s.field = field;
            s.text = phrase;
            if (known) callback.getCOAStats(s, maxElements, log);
        } else {
            rawSegments->emplace_back(field, phrase);
            if (known) callback.getNCCOAStats(rawSegments->back(), maxElements, log);
        }
    });
}

bool COAImpl::eachRawSegment(const std::string& cleanedText, const NameFieldType& field,
                             const std::function<void(RawSegment&)>& each, std::ostream* log) const {
    // A callback of this thread, kept between fields: making one clears its
    // statistics of every country, while a reset clears only those the last
    // phrase counted. The same holds for the segment handed out, whose
    // entries are cleared where it marks them written. A segmentation
    // started from inside `each` takes a callback and a segment of its own.
    thread_local COALookupCallback kept;
    thread_local RawSegment keptSegment = [] {
        RawSegment s;
        s.written.fill(0);
        return s;
    }();
    thread_local bool keptInUse = false;
    std::unique_ptr<COALookupCallback> own;
    std::unique_ptr<RawSegment> ownSegment;
    COALookupCallback* lent = &kept;
    RawSegment* lentSegment = &keptSegment;
    if (keptInUse) {
        own.reset(new COALookupCallback());
        lent = own.get();
        ownSegment.reset(new RawSegment());
        ownSegment->written.fill(0);
        lentSegment = ownSegment.get();
    } else {
        kept.reset();
        keptInUse = true;
    }
    struct Release {
        bool active;
        ~Release() {
            if (active) keptInUse = false;
        }
    } release{!own};
    COALookupCallback& callback = *lent;
    RawSegment& current = *lentSegment;
    callback.setFieldMode(field, log);
    // One segment at a time, made afresh in the same place: a segment carries
    // a statistic per country, too much to keep one per word of a long text.
    // It is cleared before each phrase rather than after, so that a callback
    // that throws leaves nothing behind for the next.
    return segment(kdx_, cleanedText, field, callback, [&](std::size_t begin, std::size_t end, bool known) {
        current.eachWritten(0, [&](int country) { current.stats[static_cast<std::size_t>(country)] = RawCOAStat(); });
        current.written.fill(0);
        // A callback that wrote an entry it did not mark broke the promise
        // the clearing rests on.
        assert(std::all_of(current.stats.begin(), current.stats.end(), [](const RawCOAStat& s) {
            return s.percent == 0 && s.coaCode == 0 && s.frequency == 0 && s.rawCnt == 0 && s.significance == 0;
        }));
        current.field = field;
        current.text.assign(cleanedText, begin, end - begin);
        current.overrides = CultureSet();
        current.percentified = false;
        if (known) callback.getNCCOAStats(current, -1, log);
        each(current);
    });
}

bool COAImpl::getCountryData(const std::string& surname, const std::string& givenName,
                             std::vector<Segment>& surnameSegments, std::vector<Segment>& givenNameSegments,
                             int maxElements, std::ostream* log) const {
    std::string cleaned;
    cleanString(surname, cleaned);
    surnameSegments.clear();
    bool found = fillSegments(cleaned, 2, &surnameSegments, nullptr, true, maxElements, log);
    cleanString(givenName, cleaned);
    givenNameSegments.clear();
    found = fillSegments(cleaned, 1, &givenNameSegments, nullptr, true, maxElements, log) || found;
    return found;
}

bool COAImpl::getRawCountryData(const std::string& surname, const std::string& givenName,
                                std::vector<RawSegment>& surnameRaw, std::vector<RawSegment>& givenNameRaw,
                                int maxElements, std::ostream* log) const {
    std::string cleaned;
    cleanString(surname, cleaned);
    bool found = fillSegments(cleaned, 2, nullptr, &surnameRaw, false, maxElements, log);
    cleanString(givenName, cleaned);
    found = fillSegments(cleaned, 1, nullptr, &givenNameRaw, false, maxElements, log) || found;
    return found;
}

// ---------------------------------------------------------------- facade

COA::COA() : impl_(new COAImpl()) {}

COA::~COA() = default;

bool COA::getCountryData(const std::string& surname, const std::string& givenName,
                         std::vector<Segment>& surnameSegments, std::vector<Segment>& givenNameSegments,
                         int maxElements) const {
    return impl_->getCountryData(surname, givenName, surnameSegments, givenNameSegments, maxElements);
}

bool COA::getCountryData(const char* surname, const char* givenName, std::vector<Segment>& surnameSegments,
                         std::vector<Segment>& givenNameSegments, int maxElements) const {
    if (surname == nullptr && givenName == nullptr) return false;
    return impl_->getCountryData(surname ? surname : "", givenName ? givenName : "", surnameSegments, givenNameSegments,
                                 maxElements);
}

std::string COA::version() { return versionText(); }

}  // namespace coa
}  // namespace onomix
