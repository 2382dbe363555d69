#ifndef ONOMIX_TESTS_PARSER_FAKE_CLASSIFIER_H
#define ONOMIX_TESTS_PARSER_FAKE_CLASSIFIER_H

// A classifier whose decisions the test states: each word of a text (letters
// only) may name the cultures it stands for; the text gets the cultures of
// its known words (one culture: decision 1, several: decision 5), or the
// default culture when no word is known (none: decision 0). It records how it
// was asked.

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "culture/Classifier.h"

namespace parsertest {

using onomix::Culture;
using onomix::NameFieldType;

// Everything the parser reads back comes from the four public fields, all written by
// FakeClassifier::decide.
class FakeResults : public onomix::classifier::Results {
public:
    const char* name() const override { return text.c_str(); }
    int count() const override { return 17; }
    int decision(bool) const override { return decisionCode; }
    // The range check keeps the shift defined, so any culture outside 0..63 reads as unmarked.
    bool marked(Culture c) const override { return c >= 0 && c < 64 && (cultures >> c & 1); }
    // A single culture is reported only when decide found exactly one, meaning decision 1 or 2;
    // otherwise the answer is 0.
    Culture marked() const override { return decisionCode == 1 || decisionCode == 2 ? single : 0; }
    onomix::classifier::TokenCursor* tokens() override { return nullptr; }

    std::string text;
    int decisionCode = 0;
    Culture single = 0;
    // Bit c is set for each culture c found in the text.
    uint64_t cultures = 0;
};

class FakeClassifier : public onomix::classifier::Classifier {
public:
    // -1: no decision for a text without known words.
    explicit FakeClassifier(Culture defaultCulture = 1) : defaultCulture(defaultCulture) {}

    int count() const override { return 17; }
    const char* culture(int) const override { return nullptr; }
    onomix::classifier::Results* allocate() const override {
        ++allocated;
        return new FakeResults;
    }
    void release(onomix::classifier::Results* r) const override {
        // Only non-null releases are counted, so allocated == released shows every allocated
        // result came back.
        if (r) ++released;
        delete r;
    }
    // Both plain-text overloads ignore their flags and record no call.
    bool associate(const char* text, onomix::classifier::Results* r, bool, bool, bool, bool, bool) const override {
        decide(text, r);
        return true;
    }
    bool associate(const char* begin, const char* end, onomix::classifier::Results* r, bool, bool, bool, bool,
                   bool) const override {
        decide(std::string(begin, end), r);
        return true;
    }
    bool associate(onomix::classifier::Results* r, const char* surname, const char* given, bool, bool) const override {
        // Logged as "pair:SURNAME|GIVEN", then classified as the two joined by one blank.
        calls.push_back(std::string("pair:") + surname + "|" + given);
        decide(std::string(surname) + " " + given, r);
        return true;
    }
    // This overload never decides; it always answers -1.
    int decide(const char*, const char*) const override { return -1; }
    bool associate(onomix::classifier::Results* r, const char* text, int commaPos, bool, bool) const override {
        // Logged as "comma:" + text + "|" + commaPos; the comma position does not change the
        // decision.
        calls.push_back(std::string("comma:") + text + "|" + std::to_string(commaPos));
        decide(text, r);
        return true;
    }

    // Cultures of one word (upper-case letters).
    std::map<std::string, std::vector<Culture>> words;
    Culture defaultCulture;
    mutable std::vector<std::string> calls;
    // Mutable so the const overrides can update the log and counters.
    mutable int allocated = 0;
    mutable int released = 0;

private:
    void decide(const std::string& text, onomix::classifier::Results* results) const {
        FakeResults& r = static_cast<FakeResults&>(*results);
        r.text = text;
        r.cultures = 0;
        std::string word;
        auto flush = [&]() {
            auto it = words.find(word);
            if (it != words.end())
                for (Culture c : it->second) r.cultures |= uint64_t(1) << c;
            word.clear();
        };
        // The appended blank flushes the last word. Any non-letter ends a word, so "O'Neil" is
        // looked up as "O" and "NEIL".
        for (char ch : text + " ") {
            if (std::isalpha(static_cast<unsigned char>(ch)))
                word += static_cast<char>(std::toupper(ch));
            else
                flush();
        }
        if (r.cultures == 0 && defaultCulture >= 0) r.cultures = uint64_t(1) << defaultCulture;
        int members = __builtin_popcountll(r.cultures);
        if (members == 0) {
            r.decisionCode = 0;
        } else if (members == 1) {
            r.single = __builtin_ctzll(r.cultures);
            // Example: only culture 1 known gives mask 0b10, one member, single 1 and decision 1.
            // Cultures 1 and 4 give 0b10010, two members and decision 5.
            r.decisionCode = r.single >= 18 ? 2 : 1;
        } else {
            r.decisionCode = 5;
        }
    }
};

}  // namespace parsertest

#endif
