/*
 * Builds the filter in a fixed order. Built-in matchers enter the catalogue first, so rule files
 * can name them but never override them. Each rule set then creates a RuleList, adds to one,
 * replaces it or removes rules from it. The token index is built from every literal token added,
 * and every catalogue entry is finished against that index. Last, the main list is looked up.
 * Categorising tokenizes the name against the index, runs the main matcher over the whole token
 * range, and copies the scoring callback's category info into a result that starts as NOT_FOUND.
 */
#include "filter/SievraImplementation.h"

#include <cstring>
#include <exception>

#include "filter/MatchCallback.h"
#include "filter/RuleFileReader.h"
#include "filter/RuleList.h"
#include "filter/TokenSequence.h"
#include "filter/TracingCallbacks.h"
#include "runtime/pxexcept.h"

namespace onomix {
namespace sievra {

const char NO_MATCHING_RULES[] = "no match";
const CategoryData NOT_FOUND = {UNKNOWN, NO_MATCHING_RULES, 0};

// Every entry releases its children before any entry is deleted, as lists refer to other lists and
// to built-ins. Null entries, which a failed main-name lookup leaves in the map, are skipped.
void SievraImplementation::Catalogue::release() {
    for (auto& entry : map) {
        if (entry.second) entry.second->deleteChildren();
    }
    for (auto& entry : map) {
        delete entry.second;
        entry.second = nullptr;
    }
    map.clear();
}

// If any step throws, this destructor does not run, but the fully built namedMatchers_ member's
// own destructor still releases what is in the catalogue.
SievraImplementation::SievraImplementation(const std::vector<std::string>& ruleFiles, const std::string& mainName) {
    initializeNamedMatchers();
    initializeFromFiles(ruleFiles);
    setMainMatcher(mainName, false);
}

SievraImplementation::SievraImplementation(const char* ruleFiles, const char* mainName) {
    initializeNamedMatchers();
    initializeFromFiles(ruleFiles);
    setMainMatcher(mainName, true);
}

SievraImplementation::~SievraImplementation() { namedMatchers_.release(); }

void SievraImplementation::setMainMatcher(const std::string& mainName, bool checkMain) {
    // operator[] inserts a null entry for an unknown name; the check below turns it into QLMS053E.
    mainMatcher_ = namedMatchers_.map[mainName];
    if (!mainMatcher_) throw Exception(2, 'S', 53, mainName);
    if (checkMain) checkMainMatcher();
}

void SievraImplementation::initializeNamedMatchers() {
    MatcherMap& m = namedMatchers_.map;
    m["<initial>"] = new InitialMatcher;
    m["<delimiter>"] = new DelimiterMatcher;
    m["<punctuation>"] = new PunctuationMatcher;
    m["<number>"] = new NumberMatcher;
    m["<has-digit>"] = new DigitsMatcher;
    m["<word>"] = new WordMatcher;
    m["<all-consonants>"] = new ConsonantsMatcher(3);
    m["<any>"] = new SingleTokenMatcher;
    // Each name-data matcher pairs a mode with a threshold, and all of them read the filter's one
    // nameData_.
    struct NameDataMatcher {
        const char* name;
        KDXMatcher::Mode mode;
        int threshold;
    };
    static const NameDataMatcher nameDataMatchers[] = {
        {"<pn>", KDXMatcher::EITHER_NAME, 10},
        {"<gn>", KDXMatcher::GIVEN_NAME, 10},
        {"<sn>", KDXMatcher::SURNAME, 10},
        {"<gn100>", KDXMatcher::GIVEN_NAME, 100},
        {"<sn100>", KDXMatcher::SURNAME, 100},
        {"<gn500>", KDXMatcher::GIVEN_NAME, 500},
        {"<sn500>", KDXMatcher::SURNAME, 500},
        {"<gn1000>", KDXMatcher::GIVEN_NAME, 1000},
        {"<sn1000>", KDXMatcher::SURNAME, 1000},
        {"<gn!>", KDXMatcher::GIVEN_NAME_DOMINANT, 10},
        {"<sn!>", KDXMatcher::SURNAME_DOMINANT, 10},
        {"<gn100!>", KDXMatcher::GIVEN_NAME_DOMINANT, 100},
        {"<sn100!>", KDXMatcher::SURNAME_DOMINANT, 100},
        {"<gn500!>", KDXMatcher::GIVEN_NAME_DOMINANT, 500},
        {"<sn500!>", KDXMatcher::SURNAME_DOMINANT, 500},
        {"<gn1000!>", KDXMatcher::GIVEN_NAME_DOMINANT, 1000},
        {"<sn1000!>", KDXMatcher::SURNAME_DOMINANT, 1000},
    };
    for (const NameDataMatcher& d : nameDataMatchers) m[d.name] = new KDXMatcher(nameData_, d.mode, d.threshold);
}

void SievraImplementation::initializeFromFiles(const char* ruleFiles) {
    // The path text is split into separate paths, and the vector form then does all the work.
    initializeFromFiles(splitRuleFilePaths(ruleFiles));
}

void SievraImplementation::initializeFromFiles(const std::vector<std::string>& ruleFiles) {
    RuleFileReader reader(ruleFiles);
    std::set<std::string> literals;
    MatcherMap& catalogue = namedMatchers_.map;
    RuleSetInfo header;
    RuleInfo line;
    // Errors keep their text; the file and line go with them for the
    // service's debug log.
    try {
        // An existing name is reused, so a later file can add to, replace or trim a list defined
        // earlier; only a name held by a non-list matcher is refused.
        while (reader.nextRuleSet(header)) {
            // entry refers into the map, so storing the new list in it puts the list in the
            // catalogue at once, where Catalogue owns it even if a later rule throws.
            Matcher*& entry = catalogue[header.name];
            RuleList* list = nullptr;
            if (entry) {
                list = dynamic_cast<RuleList*>(entry);
                if (!list) throw Exception(1, 'S', 52, "can't override built-in rule " + header.name);
                // REPLACE empties the existing list before this set's rules go in.
                if (header.operation == RuleSetInfo::REPLACE) list->clear();
            } else {
                list = new RuleList(header.name);
                entry = list;
            }
            while (reader.nextRule(line)) {
                try {
                    Rule rule(*line.tokens, line.catInfo, catalogue);
                    if (header.operation == RuleSetInfo::REMOVE) {
                        // The rule only names what to remove; its matchers are its own.
                        try {
                            list->removeRule(rule);
                        } catch (...) {
                            rule.deleteChildren();
                            throw;
                        }
                        rule.deleteChildren();
                    } else {
                        // addRule stores a copy that then owns the matchers, so they are released
                        // here only when adding fails.
                        try {
                            list->addRule(rule);
                        } catch (...) {
                            rule.deleteChildren();
                            throw;
                        }
                        // Only tokens of added rules reach the token index; removal lines
                        // contribute none.
                        addTokensToTokenIndex(*line.tokens, literals);
                    }
                } catch (const std::exception&) {
                    // A standard exception while building or storing a rule becomes QLMS052E with
                    // the reader's line number.
                    throw Exception(1, 'S', 52, "", reader.lineNumber());
                }
            }
            line.releaseTokens();
        }
    } catch (const Exception& e) {
        throw FileError(e, reader.currentPath(), reader.lineNumber());
    }
    // Lists are finished only after the index holds every literal, because phrase tables are built
    // from token ids. Built-in matchers get the same call.
    tokenIndex_.initializeFromSet(literals);
    for (auto& entry : catalogue) {
        if (entry.second) entry.second->doneAddingRules(tokenIndex_);
    }
}

// A token starting with '<' or containing '*' gets no id. For example, "LTD" is indexed and "<sn>"
// is not, and the set keeps each text once.
void SievraImplementation::addTokensToTokenIndex(const TokenSequence& body, std::set<std::string>& tokens) {
    for (int i = 0; i < body.tokenCount(); ++i) {
        const char* token = body.getToken(i);
        if (token[0] != '<' && !std::strchr(token, '*')) tokens.insert(token);
    }
}

void SievraImplementation::checkMainMatcher() const {
    // Only a RuleList is checked; a built-in matcher named as main passes unchecked.
    const RuleList* list = dynamic_cast<const RuleList*>(mainMatcher_);
    if (list && !list->alwaysReturnsResults()) {
        throw Exception(1, 'S', 52, "main rule list doesn't always return results");
    }
}

// ---------------------------------------------------------------------------

void SievraImplementation::doCategorize(TokenSequence& tokens, MatchCallback& events, ScoringCallback& scoring,
                                        CategoryData& result) const {
    // Starting from NOT_FOUND makes a miss answer UNKNOWN, "no match", 0. The main matcher must
    // cover the whole range from 0 to tokenCount.
    result = NOT_FOUND;
    if (mainMatcher_->matches(tokens, 0, tokens.tokenCount(), events)) scoring.copyCategoryInfo(result);
}

void SievraImplementation::categorize(const char* name, CategoryData& result) const {
    // The scoring callback both receives the match events and supplies the answer.
    BasicTokenSequence tokens(name, false, &tokenIndex_);
    ScoringCallback scoring;
    doCategorize(tokens, scoring, scoring, result);
}

void SievraImplementation::categorize(const wchar_t* name, CategoryData& result) const {
    BasicTokenSequence tokens(name, false, &tokenIndex_);
    ScoringCallback scoring;
    doCategorize(tokens, scoring, scoring, result);
}

void SievraImplementation::categorize(const char* name, CategoryData& result, MatchCallback& observer) const {
    BasicTokenSequence tokens(name, false, &tokenIndex_);
    ScoringCallback scoring;
    // With an observer, events go through a TeeCallback to both the scoring callback and the
    // observer, while the answer still comes from scoring alone.
    TeeCallback events(scoring, observer);
    doCategorize(tokens, events, scoring, result);
}

void SievraImplementation::categorize(const wchar_t* name, CategoryData& result, MatchCallback& observer) const {
    BasicTokenSequence tokens(name, false, &tokenIndex_);
    ScoringCallback scoring;
    TeeCallback events(scoring, observer);
    doCategorize(tokens, events, scoring, result);
}

// Prints every entry, a null one with its name line only, then the main matcher through
// writeToOstream, which for a list writes its name.
void SievraImplementation::dumpMatchers(std::ostream& out) const {
    for (const auto& entry : namedMatchers_.map) {
        out << entry.first << " ==\n";
        if (entry.second) entry.second->dumpContents(out);
        out << "\n\n";
    }
    out << "Main matcher is ";
    if (mainMatcher_) mainMatcher_->writeToOstream(out);
    out << '\n';
}

}  // namespace sievra
}  // namespace onomix
