#ifndef ONOMIX_CULTURE_CLASSIFIER_H
#define ONOMIX_CULTURE_CLASSIFIER_H

// The culture classifier: from the letters of a name alone, which of 17
// cultures (or 3 culture groups) its tokens and the whole name belong to,
// how confidently, and a ranking of the cultures.
//
// One process-wide classifier (instance()) serves every caller; all per-call
// state lives in a result object from allocate(), used by one thread at a
// time and given back with release().

#include <cstddef>

#include "runtime/export.h"
#include "runtime/zylculture.h"

namespace onomix {
namespace classifier {

// The tokens of the last association, in scoring order.
class ONOMIX_API TokenCursor {
public:
    virtual ~TokenCursor();
    virtual void advance() = 0;
    virtual bool valid() const = 0;
    // Byte offsets of the token in Results::name(); call only while valid().
    virtual int begin() const = 0;
    virtual int end() const = 0;
    virtual NameFieldType field() const = 0;
    // Dictionary flag of culture 1 to 17; false for any other number.
    virtual bool lookup(Culture culture) const = 0;
    // 0: the token's confidence; 1 to 17: 1.0 for a dictionary hit (unless
    // ignoreLookup), else the model score; 18 to 20: the group's confidence;
    // any other number -1.0.
    virtual double score(Culture culture, bool ignoreLookup) const = 0;
};

// Decision codes of Results::decision.
const int DECISION_NONE = 0;
const int DECISION_CULTURE = 1;
const int DECISION_GROUP = 2;
const int DECISION_CULTURES = 5;
const int DECISION_GROUPS = 6;

class ONOMIX_API Results {
public:
    virtual ~Results();
    // The normalised name text of the last association ("" before the first):
    // scored tokens in upper case, skipped ones in lower case, one blank
    // between tokens, "," between surname and given name.
    virtual const char* name() const = 0;
    virtual int count() const = 0;
    // 0 no decision, 1 one culture, 2 one group, 5 several cultures, 6
    // several groups. The argument is ignored.
    virtual int decision(bool ignoreLookup) const = 0;
    // Whether the decision marked culture 1 to 17 or group 18 to 20.
    virtual bool marked(Culture culture) const = 0;
    // The one winning culture or group; 0 (Ambiguous) otherwise.
    virtual Culture marked() const = 0;
    // The cursor, set back to the first token.
    virtual TokenCursor* tokens() = 0;
    // Whether what the model said of each token stays for the associations
    // that follow (with `keep`), until switched off, which forgets it: texts
    // that share words, as a parse and the culture decision of its names do,
    // then look each word up once. `room`: how many tokens are kept at most
    // (0: enough for the words of a few names); tokens beyond it are scored
    // without being kept.
    // The results are the same either way. Result objects that keep nothing
    // ignore it.
    virtual void keepTokenScores(bool keep, std::size_t room = 0);
};

class ONOMIX_API Classifier {
public:
    virtual ~Classifier();
    // Number of culture rows (17).
    virtual int count() const = 0;
    // Display name of culture row 0 to 16, else null.
    virtual const char* culture(int row) const = 0;
    virtual Results* allocate() const = 0;
    // Deletes a result object of this classifier; null is ignored.
    virtual void release(Results* results) const = 0;

    // Text up to its NUL. fielded: the part before the first comma is the
    // surname, the rest the given name (no comma: all surname). Otherwise
    // the whole text is the surname when isSurname, else the given name.
    // isGiven is not consulted.
    virtual bool associate(const char* text, Results* results, bool fielded, bool isSurname, bool isGiven,
                           bool skipRanking, bool ignoreLookup) const = 0;
    // The same over text[begin, end).
    virtual bool associate(const char* begin, const char* end, Results* results, bool fielded, bool isSurname,
                           bool isGiven, bool skipRanking, bool ignoreLookup) const = 0;
    // Surname and given name apart; null reads as empty.
    virtual bool associate(Results* results, const char* surname, const char* givenName, bool skipRanking,
                           bool ignoreLookup) const = 0;
    // Culture row (0 to 16, not a culture number) of the one decided culture
    // of the pair, else -1.
    virtual int decide(const char* surname, const char* givenName) const = 0;
    // commaPos < 0: the whole text without field; otherwise the first
    // commaPos bytes are the surname and the rest the given name (a position
    // beyond the text counts as its end).
    virtual bool associate(Results* results, const char* text, int commaPos, bool skipRanking,
                           bool ignoreLookup) const = 0;

    // The process-wide classifier over the compiled-in model.
    static Classifier* instance();
    static const char* version();
};

}  // namespace classifier
}  // namespace onomix

#endif
