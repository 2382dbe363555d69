/*
 * Splits a name text into phrases. The folded text is first classified into a culture set; the
 * tokens are then typed through the token database. An East Asian set tries a segmentation that
 * builds one phrase per word and may merge neighbours, keeping the merge whose count percentiles
 * score highest; otherwise, or when that declines, a greedy longest match over known phrases runs.
 * Prefix and suffix particles are then joined to their name words. Tokens and phrases are shared
 * between the candidate lists through reference counts, so each step copies a phrase with
 * makeUnique before changing it.
 */
#include "parser/Segmenter.h"

#include <algorithm>
#include <cstring>

#include "parser/CharMapper.h"
#include "parser/Tokenizer.h"

namespace onomix {
namespace parser {

// Non-decreasing thresholds, as std::lower_bound in percentile requires; a count maps to the index
// of the first entry not below it, 0 to 100.
const int Segmenter::gnFreq[100] = {
    2,      6,      14,      27,      49,      81,      128,     193,     282,    401,    554,    751,    997,
    1300,   1669,   2138,    2685,    3299,    4020,    4834,    5767,    6790,   8056,   9362,   10815,  12261,
    13899,  15695,  17850,   19678,   22098,   24914,   26889,   29694,   32840,  35663,  39338,  42607,  45979,
    50956,  54586,  57990,   62698,   68108,   72582,   76265,   80665,   85659,  90775,  96376,  100758, 106835,
    112434, 116605, 122657,  129039,  133162,  139346,  143315,  151403,  156155, 162578, 170363, 180113, 187663,
    195423, 207031, 222082,  227225,  236235,  246655,  255941,  266712,  274240, 286806, 303679, 326717, 351629,
    367471, 379352, 412319,  448563,  481465,  515628,  553657,  568601,  589477, 618023, 665040, 740140, 842942,
    871297, 998059, 1338386, 1612140, 1860585, 1893867, 2526536, 5327778, 5327778};

const int Segmenter::snFreq[100] = {
    1,      2,      4,      7,      11,     16,      23,      30,      39,     50,     62,     75,     91,
    109,    129,    152,    178,    207,    240,     277,     319,     366,    419,    479,    545,    618,
    699,    789,    889,    1003,   1128,   1270,    1423,    1596,    1787,   2000,   2238,   2495,   2785,
    3094,   3417,   3795,   4206,   4666,   5147,    5720,    6369,    6989,   7753,   8595,   9481,   10301,
    11383,  12548,  13719,  15307,  16838,  18448,   20182,   21942,   24220,  26288,  28730,  31210,  33680,
    36591,  39508,  42298,  46021,  50403,  54384,   57913,   62385,   68875,  73797,  81244,  90029,  96524,
    105012, 112342, 121831, 130396, 142785, 153950,  168141,  186235,  217644, 250751, 292785, 306481, 368527,
    408781, 440088, 491564, 646205, 865348, 1160978, 1297957, 1491247, 1577431};

namespace {

std::string fold(const NameToken& token) {
    std::string out;
    CharMapper::mapString(token.text, out);
    return out;
}

// Separators of the greedy segmentation: numbers join the phrase before them.
bool isGreedySeparator(const NameToken& token) {
    return token.type == TT_WHITESPACE || token.type == TT_PUNCTUATION || token.type == TT_HYPHEN ||
           token.type == TT_NUMBER;
}

// A comma or a number counts as a word here, since neither is a separator token.
bool isWord(const NameToken& token) { return !token.isWhitespaceOrPunctuation(); }

TokenType stemType(const NamephrasePtr& p) { return p->stemType(); }

bool oneOf(const std::string& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (text == w) return true;
    return false;
}

// A particle of a European name that starts at phrase i.
bool europeanParticleAt(const std::vector<std::string>& texts, size_t i) {
    const std::string& t = texts[i];
    if (oneOf(t, {"VANDEN", "VANDER", "VONDEN", "VONDER"})) return true;
    // A two-word particle needs a following phrase, so the last phrase can only match the
    // single-word forms.
    if (i + 1 >= texts.size()) return false;
    const std::string& next = texts[i + 1];
    if (t == "VAN") return oneOf(next, {"DE", "DEN", "DER"});
    if (t == "VON") return oneOf(next, {"DEN", "DER"});
    if (t == "DE") return oneOf(next, {"LA", "LAS", "LOS"});
    return false;
}

// Example: a count of 14 in gnFreq finds 14 at index 2; 15 finds 27 at index 3; a count above
// every entry gives 100.
int percentile(const int* table, int count) {
    return static_cast<int>(std::lower_bound(table, table + 100, count) - table);
}

}  // namespace

// Passes no results buffer, so the segmenter allocates its own.
Segmenter::Segmenter(TokenDatabase& database, const classifier::Classifier* classifier)
    : Segmenter(database, classifier, nullptr) {}

// A null classifier falls back to the shared instance. The segmenter owns the results only when
// none was given, and the destructor releases only those.
Segmenter::Segmenter(TokenDatabase& database, const classifier::Classifier* classifier, classifier::Results* results)
    : database_(database), classifier_(classifier ? classifier : classifier::Classifier::instance()), results_(results),
      ownsResults_(results == nullptr) {
    if (ownsResults_) results_ = classifier_->allocate();
}

Segmenter::~Segmenter() {
    if (ownsResults_) classifier_->release(results_);
}

// The culture set comes from the folded whole text before tokenizing and steers every later
// lookup. hasConjunction may be set again later when a matched multi-word phrase is typed as a
// conjunction.
void Segmenter::segment(const std::string& text, NamephraseVector& phrases, bool& hasConjunction, CultureSet& cultures,
                        bool forceAsian) {
    std::string folded;
    CharMapper::mapString(text, folded);
    cultures = classifyName(folded);
    NameTokenVector tokens;
    Tokenizer::tokenize(text, tokens);
    hasConjunction = lookUpTokenTypes(tokens, cultures);
    segmentUsingTokenDB(tokens, phrases, cultures, hasConjunction, forceAsian);
    extendSegmentsUsingTokenTypes(phrases);
}

// With exactly one comma the classifier is given the comma's position to split surname from given
// names. With no comma, or with two or more, the whole text goes as one.
CultureSet Segmenter::classifyName(const std::string& folded) {
    const char* text = folded.c_str();
    const char* comma = std::strchr(text, ',');
    if (comma && !std::strchr(comma + 1, ',')) {
        // One comma: surname before it, given names after it.
        classifier_->associate(results_, text, static_cast<int>(comma - text), true, false);
    } else {
        classifier_->associate(results_, text, text, true, false);
    }
    int64_t set = 0;
    // One culture or group gives a single bit (a marked culture 3 gives 8). Several cultures give
    // one bit for each marked culture 0 to 20. Any other decision gives bit 0.
    switch (results_->decision(false)) {
    case classifier::DECISION_CULTURE:
    case classifier::DECISION_GROUP:
        set = int64_t(1) << results_->marked();
        break;
    case classifier::DECISION_CULTURES:
        for (Culture c = 0; c <= 20; ++c)
            if (results_->marked(c)) set |= int64_t(1) << c;
        break;
    default:
        set = 1;  // Ambiguous
        break;
    }
    return set;
}

// The type starts as the tokenizer's and is kept when the database finds nothing. A stored type
// above TT_NUMBER becomes TT_UNKNOWN. Returns whether any token is a conjunction.
bool Segmenter::lookUpTokenTypes(NameTokenVector& tokens, CultureSet cultures) {
    bool conjunction = false;
    std::string folded;
    for (NameTokenPtr& token : tokens) {
        CharMapper::mapString(token->text, folded);
        TokenType type = token->type;
        database_.lookUpTokenType(folded, cultures, type);
        if (type == TT_CONJUNCTION)
            conjunction = true;
        else if (type > TT_NUMBER)
            type = TT_UNKNOWN;
        if (type != token->type) {
            // Tokens are shared, so a changed one is copied first and other holders keep the old
            // type.
            token.makeUnique();
            token->type = type;
        }
    }
    return conjunction;
}

void Segmenter::segmentUsingTokenDB(NameTokenVector& tokens, NamephraseVector& phrases, CultureSet cultures,
                                    bool& hasConjunction, bool forceAsian) {
    bool declined = false;
    // When the Asian segmentation declines, the greedy segmentation runs with the European group
    // set instead of the classified cultures.
    if (withinEastAsianSet(cultures)) {
        if (segmentAsianName(tokens, phrases, forceAsian, cultures)) return;
        declined = true;
    }
    segmentNonAsianName(tokens, phrases, declined ? CultureSet(EuropeanGroupSet) : cultures, hasConjunction);
}

// Greedy longest match: from each start the search adds folded words across separators while the
// state reports a prefix, and the last word that completed a known phrase ends the phrase. A
// phrase spans its words and the separators after them.
void Segmenter::segmentNonAsianName(NameTokenVector& tokens, NamephraseVector& phrases, CultureSet cultures,
                                    bool& hasConjunction) {
    const size_t n = tokens.size();
    phrases.reserve(phrases.size() + n);
    ParserSearchState state(database_, cultures);
    size_t s = 0;
    while (s < n && isGreedySeparator(*tokens[s])) ++s;
    while (s < n) {
        size_t stem = s;
        // If no word matches, lastMatch stays at the start word, so the phrase is that single
        // word.
        size_t lastMatch = s;
        bool joinMode = false;
        size_t p = s;
        int bestStep = -1;
        size_t q;
        bool hyphenSeen;
        for (;;) {
            state.reset();
            bestStep = -1;
            while (p < n && state.prefixIsFound()) {
                while (p < n && isGreedySeparator(*tokens[p])) {
                    // Only a hyphen keeps joining alive across separators.
                    if (tokens[p]->type != TT_HYPHEN) joinMode = false;
                    ++p;
                }
                // A trailing run of separators ends the search.
                if (p == n) break;
                if (joinMode && tokens[p]->type == TT_COMMA) joinMode = false;
                int step = state.addToken(fold(*tokens[p]));
                if (state.phraseIsFound() || joinMode) {
                    bestStep = step;
                    lastMatch = p;
                    // A suffix never takes the stem from a name word.
                    if (!(tokens[p]->type == TT_SUFFIX && tokens[stem]->type != TT_PREFIX)) stem = p;
                }
                ++p;
            }
            // The phrase ends after the last matched word plus the separators that follow it.
            q = lastMatch + 1;
            hyphenSeen = false;
            while (q < n && isGreedySeparator(*tokens[q])) {
                if (tokens[q]->type == TT_HYPHEN) hyphenSeen = true;
                ++q;
            }
            // A hyphen with more tokens after it restarts the search at the next word. In joinMode
            // that word counts as matched even if the database lacks it, until a non-hyphen
            // separator or a comma ends the joining.
            if (!hyphenSeen || q == n) break;
            // The word after the hyphen joins the phrase.
            joinMode = true;
            p = q;
            lastMatch = q;
        }

        NamephrasePtr phrase(
            new Namephrase(tokens.begin() + s, tokens.begin() + q, tokens.begin() + stem, hyphenSeen, 0, 0));
        // Only a phrase of several words matched as one database phrase takes that phrase's type
        // for all its words.
        if (phrase->wordTokenCount > 1 && state.getPhraseLength() > 1) {
            TokenType t = state.getPhraseType(bestStep);
            if (t != TT_UNKNOWN) {
                phrase->setTokenTypes(t);
                if (t == TT_CONJUNCTION) hasConjunction = true;
            }
        }
        int gn = 0, sn = 0;
        state.getCounts(bestStep, gn, sn);
        // Counts come from the matched phrase, else from its stem word alone.
        if (gn == 0 && sn == 0) database_.lookUpTokenCounts(fold(phrase->stem()), cultures, gn, sn);
        phrase->gnCount = gn;
        phrase->snCount = sn;
        phrase->fixStemType();
        phrases.push_back(phrase);
        s = q;
    }
}

bool Segmenter::segmentAsianName(NameTokenVector& tokens, NamephraseVector& phrases, bool forceAsian,
                                 CultureSet cultures) {
    // Returning false hands the tokens to the greedy segmentation.
    if (tokens.empty()) return false;
    int words = 0, commas = 0;
    for (const NameTokenPtr& t : tokens) {
        if (isWord(*t)) ++words;
        if (t->type == TT_COMMA) ++commas;
    }
    // Commas count among the words here, as isWord counts them.
    if (words < 2 || words > 5 || commas > 1) return false;

    NamephraseVector basic;
    const bool hyphen = buildBasicPhrases(tokens, basic);
    const size_t n = basic.size();
    std::vector<std::string> texts;
    texts.reserve(n);
    for (const NamephrasePtr& p : basic) texts.push_back(p->getTransformedText());
    // Only positions with two more phrases after them are checked, so a particle among the last
    // two phrases does not decline.
    for (size_t i = 0; i + 2 < n; ++i)
        if (europeanParticleAt(texts, i)) return false;
    if (n > 4) return false;
    // Unless forced, hyphenated or short names keep one phrase per word without scoring.
    if (!forceAsian && (hyphen || n <= 2)) {
        phrases.insert(phrases.end(), basic.begin(), basic.end());
        return true;
    }

    CandidateList candidates;
    // A comma that yields no candidate falls back to merges ignoring the comma.
    if (commas == 1) {
        if (!mergeAsianNameRespectComma(tokens, candidates, cultures))
            mergeAsianNameNoComma(basic, candidates, cultures);
    } else {
        mergeAsianNameNoComma(basic, candidates, cultures);
    }
    double best = 0.0;
    size_t bestIndex = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        double score = calcValidityScore(candidates[i]);
        // A strictly greater score wins, so of equal scores the earliest candidate stays, and
        // all-zero scores leave best at 0.
        if (score > best) {
            best = score;
            bestIndex = i;
        }
    }
    // Without any candidate (a single phrase) the basic phrases stay, forced
    // or not.
    const NamephraseVector& chosen = (best > 0 || forceAsian) && !candidates.empty() ? candidates[bestIndex] : basic;
    phrases.insert(phrases.end(), chosen.begin(), chosen.end());
    return true;
}

// Each phrase takes any leading non-word tokens, a word and the separators after it. A hyphen in
// that run with tokens after it pulls in the next word, and the stem moves to that last word.
// Example: LI, "-", NA, " ", WANG gives LI-NA with stem NA, then WANG. Returns whether any hyphen
// followed a word.
bool Segmenter::buildBasicPhrases(const NameTokenVector& tokens, NamephraseVector& phrases) {
    const size_t n = tokens.size();
    if (n == 0) return false;
    bool anyHyphen = false;
    size_t s = 0;
    while (s < n) {
        size_t w = s;
        while (w < n && !isWord(*tokens[w])) ++w;
        size_t end;
        size_t stem;
        bool hyphenated = false;
        // Non-word tokens with no word after them form one phrase whose stem is its first token.
        if (w == n) {
            end = n;
            stem = s;
        } else {
            for (;;) {
                size_t e = w + 1;
                bool hyphen = false;
                while (e < n && tokens[e]->isWhitespaceOrPunctuation()) {
                    if (tokens[e]->type == TT_HYPHEN) hyphen = true;
                    ++e;
                }
                if (hyphen) anyHyphen = true;
                if (hyphen && e < n) {
                    w = e;
                    continue;
                }
                end = e;
                stem = w;
                // Only a hyphen run that reaches the end of the text marks the phrase hyphenated;
                // inner hyphens only join.
                hyphenated = hyphen;
                break;
            }
        }
        NamephrasePtr phrase(
            new Namephrase(tokens.begin() + s, tokens.begin() + end, tokens.begin() + stem, hyphenated, 0, 0));
        int gn = 0, sn = 0;
        const std::string text = phrase->getTransformedText();
        // Counts are looked up for the whole folded phrase in the East Asian set, whatever the
        // classified cultures.
        database_.lookUpTokenCounts(text, EastAsianSet, gn, sn);
        if (gn == 0 && sn == 0) {
            // A phrase of one word is mostly its stem alone: the same text
            // asked again would find nothing again.
            const std::string stem = fold(phrase->stem());
            if (stem != text) database_.lookUpTokenCounts(stem, EastAsianSet, gn, sn);
        }
        phrase->gnCount = gn;
        phrase->snCount = sn;
        phrase->fixStemType();
        phrases.push_back(phrase);
        s = end;
    }
    return anyHyphen;
}

// Phrase i is copied first because other candidates share it. The merged phrase's counts are
// looked up again for the combined text, so they are 0 and 0 when the database lacks it.
void Segmenter::mergePhrasePair(NamephraseVector& phrases, int i, CultureSet cultures) {
    phrases[i].makeUnique();
    phrases[i]->mergeWith(*phrases[i + 1]);
    phrases.erase(phrases.begin() + i + 1);
    int gn = 0, sn = 0;
    database_.lookUpTokenCounts(phrases[i]->getTransformedText(), cultures, gn, sn);
    phrases[i]->gnCount = gn;
    phrases[i]->snCount = sn;
}

// Example for four phrases: {0,1} merges phrases 0 and 1, after which former phrases 2 and 3 sit
// at indices 1 and 2, so the second merge joins them into two two-phrase halves. Other sizes give
// no candidates. Always returns true.
bool Segmenter::mergeAsianNameNoComma(const NamephraseVector& phrases, CandidateList& candidates, CultureSet cultures) {
    // Pairs to merge, one list per candidate; a second pair is numbered
    // after the first merge. Never destroyed: parses still running while the
    // process exits read them.
    typedef std::vector<std::vector<int>> Plan;
    static const Plan* two = new Plan{{0}};
    static const Plan* three = new Plan{{0}, {1}};
    static const Plan* four = new Plan{{0}, {1}, {2}, {0, 1}};
    const Plan* plan = nullptr;
    switch (phrases.size()) {
    case 2:
        plan = two;
        break;
    case 3:
        plan = three;
        break;
    case 4:
        plan = four;
        break;
    default:
        break;
    }
    candidates.clear();
    if (!plan) return true;
    for (const std::vector<int>& merges : *plan) {
        NamephraseVector candidate(phrases);
        for (int i : merges) mergePhrasePair(candidate, i, cultures);
        candidates.push_back(candidate);
    }
    return true;
}

bool Segmenter::mergeAsianNameRespectComma(const NameTokenVector& tokens, CandidateList& candidates,
                                           CultureSet cultures) {
    // Splits at the first comma. Without one, the left side takes every token and the right side
    // is empty.
    size_t comma = 0;
    while (comma < tokens.size() && tokens[comma]->type != TT_COMMA) ++comma;
    NameTokenVector left(tokens.begin(), tokens.begin() + comma);
    size_t r = comma < tokens.size() ? comma + 1 : tokens.size();
    while (r < tokens.size() && !tokens[r]->isNameStem()) ++r;
    NameTokenVector right(tokens.begin() + r, tokens.end());

    NamephraseVector L, R;
    buildBasicPhrases(left, L);
    buildBasicPhrases(right, R);
    const size_t total = L.size() + R.size();
    if (total < 2 || total > 5) return false;

    // The unmerged list plus every list with one adjacent pair merged.
    auto variants = [&](const NamephraseVector& base) {
        std::vector<NamephraseVector> v{base};
        for (size_t i = 0; i + 1 < base.size(); ++i) {
            NamephraseVector merged(base);
            mergePhrasePair(merged, static_cast<int>(i), cultures);
            v.push_back(merged);
        }
        return v;
    };
    std::vector<NamephraseVector> lefts = variants(L), rights = variants(R);
    CandidateList found;
    for (size_t i = 0; i < lefts.size(); ++i) {
        for (size_t j = 0; j < rights.size(); ++j) {
            // Both sides unmerged is the basic reading, not a candidate. Example: one phrase on
            // each side gives no candidate and returns false.
            if (i == 0 && j == 0) continue;
            NamephraseVector candidate(lefts[i]);
            candidate.insert(candidate.end(), rights[j].begin(), rights[j].end());
            found.push_back(candidate);
        }
    }
    if (found.empty()) return false;
    candidates.swap(found);
    return true;
}

// Scores an assignment of surname and given-name readings by count percentiles. Titles and
// qualifiers are skipped. Any other phrase with no counts, or marked as an initial, makes the
// score 0. Only the first three counted phrases are scored, but the sum is divided by the full
// count.
double Segmenter::calcValidityScore(const NamephraseVector& phrases) {
    int S[3] = {0, 0, 0}, G[3] = {0, 0, 0};
    int counted = 0;
    bool titleOrQualifier = false;
    for (const NamephrasePtr& p : phrases) {
        TokenType t = stemType(p);
        if (t == TT_TITLE || t == TT_QUALIFIER) {
            titleOrQualifier = true;
            continue;
        }
        // The sum is widened to 64 bits so that two large counts cannot overflow.
        if (int64_t(p->gnCount) + p->snCount <= 0) return 0.0;
        if (counted < 3) {
            S[counted] = getSnPhraseFrequencyCount(p->snCount);
            G[counted] = getGnPhraseFrequencyCount(p->gnCount);
        }
        ++counted;
    }
    switch (counted) {
    case 0:
        return 0.0;
    case 1:
        return titleOrQualifier ? 0.0 : std::max(S[0], G[0]);
    case 2:
        // Example: S = {80, 5} and G = {10, 70} give max(10+5, 80+70)/2 = 75.
        return std::max(G[0] + S[1], S[0] + G[1]) / 2.0;
    default:
        return std::max({G[0] + S[1] + S[2], S[0] + G[1] + G[2], G[0] + G[1] + S[2], S[0] + S[1] + G[2]}) /
               static_cast<double>(counted);
    }
}

// Each group is a run of prefixes, a name word, and its suffixes (with prefixes before a later
// suffix), merged into the group's first phrase. Prefixes before a conjunction or comma merge
// among themselves, and prefixes at the end merge into the first of them.
void Segmenter::extendSegmentsUsingTokenTypes(NamephraseVector& phrases) {
    const size_t n = phrases.size();
    NamephraseVector joined;
    joined.reserve(n);
    for (size_t g = 0; g < n;) {
        size_t p = g;
        while (p < n && stemType(phrases[p]) == TT_PREFIX) ++p;
        size_t end;
        if (p == n) {
            end = n;
        } else if (stemType(phrases[p]) == TT_CONJUNCTION || stemType(phrases[p]) == TT_COMMA) {
            end = p;
        } else {
            // The name word, then its suffixes; prefixes between it and a
            // later suffix go with that suffix.
            end = p + 1;
            for (size_t k = p + 1; k < n; ++k) {
                TokenType t = stemType(phrases[k]);
                if (t == TT_SUFFIX)
                    end = k + 1;
                else if (t != TT_PREFIX)
                    break;
            }
        }
        joined.push_back(phrases[g]);
        if (end > g + 1) {
            joined.back().makeUnique();
            for (size_t k = g + 1; k < end; ++k) joined.back()->mergeWith(*phrases[k]);
        }
        // A group of one phrase still advances by one, as when a conjunction or comma stands
        // first.
        g = std::max(end, g + 1);
    }
    phrases.swap(joined);
}

int Segmenter::getGnPhraseFrequencyCount(int count) { return percentile(gnFreq, count); }

int Segmenter::getSnPhraseFrequencyCount(int count) { return percentile(snFreq, count); }

// Example: surname percentile 60 and given-name percentile 20 give 60/80 = 0.75; both 0 give 0.
double Segmenter::getSnFrequencyRatio(const Namephrase& phrase) {
    const int sp = getSnPhraseFrequencyCount(phrase.snCount);
    const int gp = getGnPhraseFrequencyCount(phrase.gnCount);
    return sp + gp == 0 ? 0.0 : static_cast<double>(sp) / (sp + gp);
}

}  // namespace parser
}  // namespace onomix
