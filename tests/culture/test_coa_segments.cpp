// The segmentation of the culture decision against the plain algorithm it
// replaces: every phrase from each start word, longest first, looked up in
// the name data on its own, and every run of words from each start word
// looked up among the overrides. Both must cut every text of the name corpus
// and of the sample lists, alone and strung together, into the same
// segments with the same counts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "culture/COA.h"
#include "culture/COAImpl.h"
#include "culture/KDX.h"
#include "culture/NC_COAImpl.h"
#include "culture/OverrideDictionary.h"
#include "support/corpus_texts.h"
#include "support/sanitized.h"

using namespace onomix;
using namespace onomix::coa;
using namespace onomix::cc;

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// ---- the plain algorithm ----

std::vector<RawSegment> plainSegments(const kdx::KDX& kdx, const std::string& cleaned, NameFieldType field) {
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t i = 0; i < cleaned.size();) {
        if (!isLetter(cleaned[i])) {
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < cleaned.size() && isLetter(cleaned[i])) ++i;
        words.emplace_back(begin, i);
    }
    std::vector<RawSegment> out;
    COALookupCallback callback;
    callback.setFieldMode(field);
    for (size_t start = 0; start < words.size();) {
        bool accepted = false;
        for (size_t end = words.size(); end-- > start;) {
            const std::string phrase = cleaned.substr(words[start].first, words[end].second - words[start].first);
            callback.reset();
            if (!kdx.containsKey(phrase, callback)) continue;
            if (!(field == 1 ? callback.hasGiven : callback.hasSurname)) continue;
            out.emplace_back(field, phrase);
            callback.getNCCOAStats(out.back(), -1);
            start = end + 1;
            accepted = true;
            break;
        }
        if (!accepted) {
            out.emplace_back(field, cleaned.substr(words[start].first, words[start].second - words[start].first));
            ++start;
        }
    }
    return out;
}

std::vector<ParseInfo> plainOverrides(const OverrideDictionary& overrides, const std::string& text,
                                      NameFieldType field) {
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t begin = i;
        while (i < text.size() && text[i] != ' ') ++i;
        words.emplace_back(begin, i);
    }
    std::vector<ParseInfo> out;
    for (size_t first = 0; first < words.size();) {
        bool matched = false;
        for (size_t last = words.size(); last-- > first;) {
            const std::string run = text.substr(words[first].first, words[last].second - words[first].first);
            const CultureSet cultures = overrides.getOverride(run, field);
            if (cultures.value() == 0) continue;
            out.push_back({run, cultures});
            first = last + 1;
            matched = true;
            break;
        }
        if (!matched) {
            out.push_back({text.substr(words[first].first, words[first].second - words[first].first), CultureSet()});
            ++first;
        }
    }
    return out;
}

std::vector<RawSegment> plainField(const kdx::KDX& kdx, const OverrideDictionary& overrides, const std::string& text,
                                   NameFieldType field) {
    std::string cleaned;
    COAImpl::cleanString(text, cleaned);
    if (cleaned.empty()) return {};
    if (overrides.empty(field)) return plainSegments(kdx, cleaned, field);
    std::vector<RawSegment> out;
    std::string pending;
    auto flush = [&]() {
        if (pending.empty()) return;
        std::string words;
        COAImpl::cleanString(pending, words);
        for (RawSegment& s : plainSegments(kdx, words, field)) out.push_back(s);
        pending.clear();
    };
    for (const ParseInfo& piece : plainOverrides(overrides, cleaned, field)) {
        if (piece.overrides.value() == 0) {
            pending += piece.text + ' ';
            continue;
        }
        flush();
        out.emplace_back(field, piece.text);
        out.back().overrides = piece.overrides;
    }
    flush();
    return out;
}

// ---- comparing ----

std::string describe(const std::vector<RawSegment>& segments) {
    std::ostringstream out;
    for (const RawSegment& s : segments) {
        out << "[" << s.field << ":" << s.text << " o" << s.overrides.value() << (s.percentified ? " p" : "");
        for (int i = 0; i < COA_STAT_COUNT; ++i) {
            const RawCOAStat& st = s.stats[i];
            if (st.rawCnt || st.coaCode || st.percent || st.frequency || st.significance)
                out << " " << i << "=" << st.coaCode << "/" << st.rawCnt << "/" << st.percent << "/" << st.frequency
                    << "/" << st.significance;
        }
        out << "]";
    }
    return out.str();
}

bool sameSegments(const std::vector<RawSegment>& a, const std::vector<RawSegment>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const RawSegment &x = a[i], &y = b[i];
        if (x.field != y.field || x.text != y.text || x.overrides.value() != y.overrides.value() ||
            x.percentified != y.percentified)
            return false;
        for (int k = 0; k < COA_STAT_COUNT; ++k) {
            const RawCOAStat &s = x.stats[k], &t = y.stats[k];
            if (s.percent != t.percent || s.coaCode != t.coaCode || s.frequency != t.frequency ||
                s.rawCnt != t.rawCnt || s.significance != t.significance)
                return false;
        }
    }
    return true;
}

// The texts of the corpus (first column) and of the sample lists (surname
// and given-name columns of persons, the whole text of organisations).
std::vector<std::string> corpusAndSampleTexts() {
    return testsupport::corpusAndSampleTexts({ONOMIX_NAME_CORPUS}, ONOMIX_SAMPLE_DIR);
}

class Segmentation : public ::testing::Test {
protected:
    // The embedded name data built from the corpus.
    void SetUp() override { unsetenv("ONOMIX_KDX_IMAGE"); }
};

TEST_F(Segmentation, SameSegmentsAsThePlainAlgorithmOverTheCorpus) {
    const std::vector<std::string> texts = corpusAndSampleTexts();
    ASSERT_GT(texts.size(), 15000u);
    const kdx::KDX kdx;

    // Overrides of one to three words, some of them phrases the name data
    // know too, some inside longer ones, as custom-culture files give them.
    const char* const overridden[][2] = {
        {"NGUYEN", "S"}, {"KIM", "S"},     {"LEE", "B"},          {"MOHAMMED", "G"},   {"MUHAMMAD", "G"},
        {"AL", "S"},     {"VAN DER", "S"}, {"ABDEL FATTAH", "B"}, {"DE LA CRUZ", "S"}, {"MARIA JOSE", "G"},
    };
    NC_COAImpl plainDecision, withOverrides;
    OverrideDictionary none, dictionary;
    long long bit = 41;
    for (const auto& o : overridden) {
        const CultureSet cultures(1LL << bit++);
        for (NameFieldType field = 1; field <= 2; ++field) {
            if (o[1][0] != 'B' && o[1][0] != (field == 1 ? 'G' : 'S')) continue;
            withOverrides.setOverride(o[0], field, cultures);
            dictionary.setOverride(o[0], field, cultures);
        }
    }

    // Each text alone, then runs of two to seven texts from every 7th on,
    // and once as one long field of every 50th text. Under the sanitizers
    // the runs start at every 31st text and the long field takes every
    // 250th (the plain algorithm costs the square of its words).
    const size_t runStride = testsupport::Sanitized ? 31 : 7;
    const size_t longStride = testsupport::Sanitized ? 250 : 50;
    std::vector<std::string> inputs(texts);
    for (size_t i = 0; i + 7 < texts.size(); i += runStride) {
        std::string joined = texts[i];
        for (size_t k = 1; k < 2 + i % 6; ++k) joined += " " + texts[i + k];
        inputs.push_back(joined);
    }
    std::string longField;
    for (size_t i = 0; i < texts.size(); i += longStride) longField += texts[i] + " ";
    inputs.push_back(longField);

    size_t checked = 0, multiWordPhrases = 0, overriddenPieces = 0;
    // Every text is split without and with the overrides, in both fields.
    // Under the sanitizers a text alone is split with the overrides in place
    // only (the words between overridden runs go through the same
    // segmentation as a field without overrides), as a given name and as a
    // surname in turn; the texts strung together still go all four ways.
    for (size_t input = 0; input < inputs.size(); ++input) {
        const std::string& text = inputs[input];
        const bool reduced = testsupport::Sanitized && input < texts.size();
        for (NameFieldType field = 1; field <= 2; ++field) {
            if (reduced && size_t(field) != 1 + input % 2) continue;
            for (int pass = reduced ? 1 : 0; pass < 2; ++pass) {
                const NC_COAImpl& decision = pass == 0 ? plainDecision : withOverrides;
                const OverrideDictionary& overrides = pass == 0 ? none : dictionary;
                std::vector<RawSegment> segments;
                decision.parseField(text, segments, field);
                const std::vector<RawSegment> expected = plainField(kdx, overrides, text, field);
                if (!sameSegments(expected, segments)) {
                    ASSERT_EQ(describe(expected), describe(segments)) << "field " << field << ": " << text;
                }
                for (const RawSegment& s : segments) {
                    multiWordPhrases += s.overrides.value() == 0 && s.text.find(' ') != std::string::npos;
                    overriddenPieces += s.overrides.value() != 0;
                }
                ++checked;
            }
        }
    }
    // The comparison met what it is about: phrases of several words from
    // the name data and overridden pieces.
    EXPECT_GT(multiWordPhrases, 1000u);
    EXPECT_GT(overriddenPieces, testsupport::Sanitized ? 50u : 100u);
    EXPECT_EQ(testsupport::Sanitized ? texts.size() + (inputs.size() - texts.size()) * 4 : inputs.size() * 4, checked);
}

TEST_F(Segmentation, AnOverrideOfNoWordsLeavesTheSegmentsAsWithout) {
    // A custom-culture file may name a blank override: it overrides no run
    // of words, and every word is still segmented (this once looped for
    // ever).
    NC_COAImpl plainDecision, withBlank;
    for (NameFieldType field = 1; field <= 2; ++field) withBlank.setOverride("", field, CultureSet(1LL << 41));
    for (const char* text : {"N AN", "NGUYEN VAN AN", "VAN DER BERG", "A"}) {
        for (NameFieldType field = 1; field <= 2; ++field) {
            std::vector<RawSegment> expected, segments;
            plainDecision.parseField(text, expected, field);
            withBlank.parseField(text, segments, field);
            EXPECT_FALSE(segments.empty()) << text;
            EXPECT_EQ(describe(expected), describe(segments)) << "field " << field << ": " << text;
        }
        Decision plain, blank;
        plainDecision.decide(text, text, plain);
        withBlank.decide(text, text, blank);
        EXPECT_EQ(plain.surname, blank.surname) << text;
        EXPECT_EQ(plain.givenName, blank.givenName) << text;
    }
}

TEST_F(Segmentation, CookedAndStreamedSegmentsAgreeWithTheRawOnes) {
    const COAImpl coa;
    for (const char* text : {"VAN DER BERG", "ABDEL FATTAH AL AHMAD", "JOHN SMITH ZZQX MARIA JOSE", "A"}) {
        for (NameFieldType field = 1; field <= 2; ++field) {
            std::vector<RawSegment> raw;
            std::vector<Segment> cooked;
            const bool rawFound = coa.fillSegments(text, field, nullptr, &raw, false, -1);
            const bool cookedFound = coa.fillSegments(text, field, &cooked, nullptr, true, -1);
            std::vector<RawSegment> streamed;
            const bool streamedFound = coa.eachRawSegment(text, field, [&](RawSegment& s) { streamed.push_back(s); });
            EXPECT_EQ(rawFound, cookedFound) << text;
            EXPECT_EQ(rawFound, streamedFound) << text;
            EXPECT_EQ(describe(raw), describe(streamed)) << text;
            // A callback that sorts its segment and writes where the marks
            // allow, as the decision does, leaves the next segment as
            // clean as the first: the segment lent is cleared by its marks.
            std::vector<RawSegment> changed;
            coa.eachRawSegment(text, field, [&](RawSegment& s) {
                changed.push_back(s);
                NC_COAImpl::sortStats(s);
                s.eachWritten(0, [&](int n) { s.stats[static_cast<size_t>(n)].frequency = 7; });
                s.percentified = true;
            });
            EXPECT_EQ(describe(raw), describe(changed)) << text;
            ASSERT_EQ(raw.size(), cooked.size()) << text;
            for (size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(raw[i].text, cooked[i].text) << text;
        }
    }
}

}  // namespace
