#include "parser/NameParser.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "parser/ParseNameImpl.h"
#include "parser/TokenDatabase.h"
#include "parser/Tokenizer.h"
#include "runtime/version.h"

namespace onomix {
namespace parser {

namespace {

// What an initial weighs in a given-name field, and in a surname field (the
// double nearest 1 - 0.8, as the subtraction gives it).
const double INITIAL_AS_GIVEN_NAME = 0.8;
const double INITIAL_AS_SURNAME = 1.0 - 0.8;
const double NO_COUNTED_PHRASE = 0.5;
const double MISPLACED_FACTOR = 0.65;
// A second reading that scores no more than this above the first is a tie,
// and a tie keeps the order as written: the shares of the name data are
// counts of people, not exact odds.
const double SECOND_READING_TIE = 0.02;
// How often a word the name data does not know is a surname. Its given
// names are a short list it covers well, its surnames a long tail it covers
// in part: on real lists such a word is a surname about two times in three.
const double UNKNOWN_AS_SURNAME = 2.0 / 3.0;

std::string hyphenized(const Namephrase& phrase) {
    std::string text;
    phrase.appendText(text, false);
    std::replace(text.begin(), text.end(), ' ', '-');
    return text;
}

NamephrasePtr singleWordPhrase(const std::string& text) {
    NameTokenVector tokens;
    tokens.push_back(NameTokenPtr(new NameToken(text, TT_NAME)));
    return NamephrasePtr(new Namephrase(tokens.begin(), tokens.end(), tokens.begin(), false, 0, 0));
}

bool hasVowel(const std::string& text) { return text.find_first_of("AEIOUY") != std::string::npos; }

// An initial's counts add up below 0.
bool isInitial(const Namephrase& p) { return int64_t(p.gnCount) + p.snCount < 0; }

// A word of more than one letter that the name data has no counts for.
bool isUnknownWord(const Namephrase& p) {
    return p.stem().type == TT_UNKNOWN && p.gnCount == 0 && p.snCount == 0 && p.getTransformedText().size() > 1;
}

// The words of a name's given-name and surname fields, each with the field
// it stands in.
std::vector<std::pair<std::string, FieldType>> nameWords(const ParsedName& name) {
    std::vector<std::pair<std::string, FieldType>> out;
    for (const FieldType type : {FT_GIVEN_NAMES, FT_SURNAME}) {
        if (!name.hasField(type)) continue;
        for (const NamephrasePtr& p : name.field(type).phrases) out.emplace_back(p->getTransformedText(), type);
    }
    return out;
}

// How many words the second reading moves to a field the name data give them
// clearly (at least twice as often as the field they leave), and the
// initials it moves out of the surname. A word the data do not know is no
// evidence either way.
int wordsForSecondReading(const ParsedName& first, const ParsedName& second) {
    const auto before = nameWords(first);
    int evidence = 0;
    for (const FieldType type : {FT_GIVEN_NAMES, FT_SURNAME}) {
        if (!second.hasField(type)) continue;
        for (const NamephrasePtr& p : second.field(type).phrases) {
            const std::string text = p->getTransformedText();
            auto was = std::find_if(before.begin(), before.end(),
                                    [&text](const std::pair<std::string, FieldType>& w) { return w.first == text; });
            if (was == before.end() || was->second == type) continue;
            if (isInitial(*p)) {
                // An initial is hardly a surname.
                if (type == FT_GIVEN_NAMES) ++evidence;
                continue;
            }
            const int64_t toward = type == FT_GIVEN_NAMES ? p->gnCount : p->snCount;
            const int64_t away = type == FT_GIVEN_NAMES ? p->snCount : p->gnCount;
            if (toward > 0 && toward >= 2 * away) ++evidence;
        }
    }
    return evidence;
}

// A surname of initials only (BRENNAN PETER A read given names first) is
// evidence enough against a reading on its own.
bool surnameIsInitials(const ParsedName& name) {
    if (!name.hasField(FT_SURNAME)) return false;
    for (const NamephrasePtr& p : name.field(FT_SURNAME).phrases)
        if (!isInitial(*p)) return false;
    return true;
}

size_t titleCount(const ParsedName& name) { return name.hasField(FT_TITLE) ? name.field(FT_TITLE).phrases.size() : 0; }

}  // namespace

// ---- NameParser ----

NameParser::NameParser()
    : tokenDatabase_(new TokenDatabase()), classifier_(nullptr), results_(*classifier::Classifier::instance()) {}

NameParser::NameParser(const classifier::Classifier& classifier)
    : tokenDatabase_(new TokenDatabase()), classifier_(&classifier), results_(classifier) {}

NameParser::~NameParser() {}

const char* NameParser::getVersion() { return versionText(); }

void NameParser::setExternalTokenList(const TokenCountMap& tokens, std::vector<std::string>* dropped) {
    TokenCountMap folded;
    for (const auto& entry : tokens) {
        NameTokenVector words;
        Tokenizer::tokenize(entry.first, words);
        std::string key;
        for (const NameTokenPtr& w : words) {
            if (w->type == TT_WHITESPACE) continue;
            // A token that folds to nothing still costs its blank.
            if (!key.empty()) key += ' ';
            w->appendTransformedText(key, false);
        }
        // Some letters fold to a blank (U+037A): blanks before the first
        // folded character belong to no word, and a key of nothing but
        // blanks is no phrase at all.
        key.erase(0, key.find_first_not_of(' '));
        if (key.empty()) {
            if (dropped) dropped->push_back(entry.first);
            continue;
        }
        TokenCounts counts = entry.second;
        if (counts.type < 0 || counts.type > TT_NUMBER) counts.type = TT_NAME;
        if (counts.snCount < 0) counts.snCount = 0;
        if (counts.gnCount < 0) counts.gnCount = 0;
        folded[key] = counts;
    }
    tokenDatabase_->setExternalTokenList(folded);
}

void NameParser::getExternalTokenList(TokenCountMap& tokens) const { tokenDatabase_->getExternalTokenList(tokens); }

std::unique_ptr<ParsedNames> NameParser::parseName(const std::string& text, bool givenNameFirst, bool withValidity) {
    classifier::ResultsPool::Lease lease(results_);
    return parseWith(text, givenNameFirst, withValidity, lease.get());
}

std::unique_ptr<ParsedNames> NameParser::parseWith(const std::string& text, bool givenNameFirst, bool withValidity,
                                                   classifier::Results* results) {
    ParseNameImpl impl(*tokenDatabase_, classifier_, results);
    std::unique_ptr<ParsedNames> names = impl.doParseName(text, givenNameFirst, false, false);
    if (withValidity)
        for (ParsedName& name : names->names) name.validity = calculateValidity(name);
    return names;
}

std::unique_ptr<ParsedNames> NameParser::parseName(const std::string& text1, const std::string& text2,
                                                   bool withValidity) {
    return parseName(text2 + " " + text1, true, withValidity);
}

std::unique_ptr<ParsedNames> NameParser::parseName(const std::string& text1, const std::string& text2,
                                                   const std::string& text3, bool withValidity) {
    return parseName(text1 + " " + text2 + " " + text3, true, withValidity);
}

std::unique_ptr<NameStats> NameParser::getNameStats(const std::string& text) {
    classifier::ResultsPool::Lease lease(results_);
    ParseNameImpl impl(*tokenDatabase_, classifier_, lease.get());
    return impl.doGetNameStats(text);
}

std::unique_ptr<NameStats> NameParser::getNameStats(const std::string& text1, const std::string& text2) {
    return getNameStats(text2 + " " + text1);
}

std::unique_ptr<NameStats> NameParser::getNameStats(const std::string& text1, const std::string& text2,
                                                    const std::string& text3) {
    return getNameStats(text1 + " " + text2 + " " + text3);
}

double NameParser::getValidityScore(ParsedName& name) {
    if (name.validity == ParsedName::SCORE_NOT_AVAILABLE) name.validity = calculateValidity(name);
    return name.validity;
}

std::unique_ptr<ParsedName> NameParser::reparse(ParsedName& name) {
    classifier::ResultsPool::Lease lease(results_);
    return reparseWith(name, lease.get());
}

std::unique_ptr<ParsedName> NameParser::reparseWith(ParsedName& name, classifier::Results* results) {
    // The order the writer stated with a comma stands; a second reading could
    // only move words across it.
    if (name.commaOrder) {
        getValidityScore(name);
        return nullptr;
    }
    const bool leadingConjunction = name.hasField(FT_LEADING_CONJUNCTION);
    const double before = getValidityScore(name);
    const std::string text = doReparse(name);
    ParseNameImpl impl(*tokenDatabase_, classifier_, results);
    // A leading conjunction keeps the re-read text one name.
    std::unique_ptr<ParsedNames> parsed = impl.doParseName(text, true, true, leadingConjunction);
    if (parsed->names.empty()) throw std::out_of_range("Out of range");
    std::unique_ptr<ParsedName> fresh(new ParsedName(std::move(parsed->names[0])));
    fresh->validity = calculateValidity(*fresh);
    // The second reading must win clearly on the words the name data knows,
    // and must not lose once the words it does not know count as what they
    // mostly are: RUSSELL PETTIGREW keeps its order though RUSSELL is more
    // often a surname, as the unknown PETTIGREW would have to be the given
    // name. Both tests only ever keep the order as written.
    // A word the first reading took for a name is not made a title by the
    // second (OWEN JUDGE is no title JUDGE of OWEN). In a name of three
    // words or more the written order stands unless more than one word
    // speaks for the second reading (or the first reading's surname is an
    // initial): one word's counts do not turn KHALID OMAR YOUSSEF around. Such
    // a reading is still offered, marked as an alternative, for searches to
    // try beside the written order.
    if (titleCount(*fresh) > titleCount(name)) return nullptr;
    fresh->alternative =
        nameWords(name).size() >= 3 && wordsForSecondReading(name, *fresh) < (surnameIsInitials(name) ? 1 : 2);
    if (fresh->validity > before + SECOND_READING_TIE &&
        validityCountingUnknownWords(*fresh) > validityCountingUnknownWords(name)) {
        // Offered only when it moves words between given names and surname.
        if (fresh->field(FT_GIVEN_NAMES).getTransformedText() != name.field(FT_GIVEN_NAMES).getTransformedText())
            return fresh;
        if (fresh->field(FT_SURNAME).getTransformedText() != name.field(FT_SURNAME).getTransformedText()) return fresh;
    }
    return nullptr;
}

void NameParser::parseAndReparse(const std::string& text, std::unique_ptr<ParsedNames>& names, ParsedNameList& reparses,
                                 double threshold, bool givenNameFirst, classifier::Results* scratch) {
    if (!scratch) {
        // A re-parse reads the same words again: their scores are kept for
        // it, and dropped when the lease ends.
        classifier::ResultsPool::Lease lease(results_);
        lease.get()->keepTokenScores(true);
        parseAndReparse(text, names, reparses, threshold, givenNameFirst, lease.get());
        return;
    }
    reparses.clear();
    names = parseWith(text, givenNameFirst, true, scratch);
    reparses.reserve(names->names.size());
    for (ParsedName& name : names->names) {
        if (threshold > name.validity)
            reparses.push_back(reparseWith(name, scratch));
        else
            reparses.push_back(nullptr);
    }
}

void NameParser::parseAndReparse(const std::string& text, std::unique_ptr<ParsedName>& name,
                                 std::unique_ptr<ParsedName>& reparsed, double threshold, bool givenNameFirst) {
    reparsed.reset();
    classifier::ResultsPool::Lease lease(results_);
    lease.get()->keepTokenScores(true);
    std::unique_ptr<ParsedNames> parsed = parseWith(text, givenNameFirst, true, lease.get());
    if (parsed->names.size() >= 2) {
        name.reset();
        return;
    }
    if (parsed->names.empty()) throw std::out_of_range("Out of range");
    name.reset(new ParsedName(std::move(parsed->names[0])));
    if (threshold > name->validity) reparsed = reparseWith(*name, lease.get());
}

// ---- validity ----

double calculateValidity(ParsedName& name) {
    int counted = 0, misplaced = 0;
    double sum = 0.0;
    checkFieldValidity(name.field(FT_GIVEN_NAMES), counted, misplaced, sum);
    checkFieldValidity(name.field(FT_SURNAME), counted, misplaced, sum);
    double validity = counted <= 0 ? NO_COUNTED_PHRASE : sum / counted;
    if (misplaced > 0) validity *= MISPLACED_FACTOR;
    return validity;
}

double validityCountingUnknownWords(ParsedName& name) {
    int counted = 0, misplaced = 0;
    double sum = 0.0;
    for (const FieldType type : {FT_GIVEN_NAMES, FT_SURNAME}) {
        const NameField& field = name.field(type);
        checkFieldValidity(field, counted, misplaced, sum);
        for (const NamephrasePtr& p : field.phrases) {
            if (!isUnknownWord(*p)) continue;
            ++counted;
            sum += type == FT_SURNAME ? UNKNOWN_AS_SURNAME : 1.0 - UNKNOWN_AS_SURNAME;
        }
    }
    double validity = counted <= 0 ? NO_COUNTED_PHRASE : sum / counted;
    if (misplaced > 0) validity *= MISPLACED_FACTOR;
    return validity;
}

void checkFieldValidity(const NameField& field, int& counted, int& misplaced, double& sum) {
    const bool surname = field.fieldType == FT_SURNAME;
    const size_t n = field.phrases.size();
    for (size_t i = 0; i < n; ++i) {
        const Namephrase& p = *field.phrases[i];
        const int64_t total = int64_t(p.gnCount) + p.snCount;
        const int64_t own = surname ? p.snCount : p.gnCount;
        const std::string folded = p.getTransformedText();
        if (folded.size() != 1) {
            const TokenType stem = p.stem().type;
            // A title is at home at the end of a field only when it may as
            // well be a name (it has a vowel); MME and MLLE never are.
            const bool misplacedTitle =
                stem == TT_TITLE && (i + 1 < n || folded == "MME" || folded == "MLLE" || !hasVowel(folded));
            if (stem == TT_QUALIFIER || misplacedTitle) {
                ++misplaced;
                continue;
            }
        }
        if (total == 0) continue;
        ++counted;
        if (total < 0)
            sum += surname ? INITIAL_AS_SURNAME : INITIAL_AS_GIVEN_NAME;
        else
            sum += static_cast<double>(own) / static_cast<double>(total);
    }
}

// ---- second reading ----

std::string doReparse(const ParsedName& name) {
    NamephraseVector titles, stems, qualifiers;
    const bool gnFirst = name.gnComesFirst();
    if (name.hasField(FT_TITLE)) collectPhrases(name.field(FT_TITLE), titles, stems, qualifiers);
    if (gnFirst && name.hasField(FT_GIVEN_NAMES)) collectPhrases(name.field(FT_GIVEN_NAMES), titles, stems, qualifiers);
    if (name.hasField(FT_SURNAME)) collectPhrases(name.field(FT_SURNAME), titles, stems, qualifiers);
    if (!gnFirst && name.hasField(FT_GIVEN_NAMES))
        collectPhrases(name.field(FT_GIVEN_NAMES), titles, stems, qualifiers);
    if (name.hasField(FT_QUALIFIER)) collectPhrases(name.field(FT_QUALIFIER), titles, stems, qualifiers);
    rotateStemPhrases(stems);

    std::string text;
    if (name.hasField(FT_LEADING_CONJUNCTION)) {
        name.field(FT_LEADING_CONJUNCTION).appendText(text, false);
        text += ' ';
    }
    appendPhrases(titles, text);
    appendPhrases(stems, text);
    appendPhrases(qualifiers, text);
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
}

void collectPhrases(const NameField& field, NamephraseVector& titles, NamephraseVector& stems,
                    NamephraseVector& qualifiers) {
    const NamephraseVector& phrases = field.phrases;
    const size_t n = phrases.size();
    for (size_t i = 0; i < n;) {
        const Namephrase& p = *phrases[i];
        if (p.hyphenated) {
            // A hyphenated run, and the phrase it joins, become one word
            // again: JEAN- PIERRE reads JEAN-PIERRE.
            NameTokenVector tokens;
            for (; i < n && phrases[i]->hyphenated; ++i) {
                tokens.push_back(NameTokenPtr(new NameToken(hyphenized(*phrases[i]), TT_NAME)));
                tokens.push_back(NameTokenPtr(new NameToken("-", TT_HYPHEN)));
            }
            if (i < n) {
                tokens.push_back(NameTokenPtr(new NameToken(hyphenized(*phrases[i]), TT_NAME)));
                ++i;
            }
            Namephrase joined(tokens.begin(), tokens.end(), tokens.end() - 1, false, 0, 0);
            stems.push_back(joined);
            continue;
        }
        const TokenType stem = p.stem().type;
        if (stem == TT_TITLE) {
            titles.push_back(p);
        } else if (stem == TT_QUALIFIER) {
            qualifiers.push_back(p);
        } else if (p.getTransformedText().find(' ') == std::string::npos) {
            stems.push_back(p);
        } else {
            // A particle group (VAN DER BERG) stays one word: VAN-DER-BERG.
            NamephrasePtr word = singleWordPhrase(hyphenized(p));
            word->hyphenated = p.hyphenated;
            word->snCount = p.snCount;
            word->gnCount = p.gnCount;
            stems.push_back(*word);
        }
        ++i;
    }
}

void rotateStemPhrases(NamephraseVector& stems) {
    // Rotation r reads the list from phrase r on. Its score is what each
    // phrase contributes as a given name before the split point plus what it
    // contributes as a surname from there on; the split point follows the
    // last inner phrase that is more a given name than a surname. Prefix sums
    // over the list taken twice give every rotation's score in one pass.
    const size_t n = stems.size();
    if (n == 0) return;
    std::vector<int64_t> given(n), surname(n);
    std::vector<bool> givenLike(n);
    int64_t surnameTotal = 0;
    for (size_t k = 0; k < n; ++k) {
        const Namephrase& p = *stems[k];
        const int64_t total = int64_t(p.gnCount) + p.snCount;
        given[k] = total == 0 ? 0 : total < 0 ? 1000 : int64_t(p.gnCount) * 1000 / total;
        surname[k] = total <= 0 ? 0 : int64_t(p.snCount) * 1000 / total;
        givenLike[k] = p.gnCount > p.snCount;
        surnameTotal += surname[k];
    }
    // prefix[j]: sum of (given - surname) over positions 0 .. j-1 of the
    // doubled list; lastGivenLike[j]: the last position <= j whose phrase is
    // given-name-like, or -1.
    std::vector<int64_t> prefix(2 * n + 1, 0);
    std::vector<long> lastGivenLike(2 * n, -1);
    for (size_t j = 0; j < 2 * n; ++j) {
        prefix[j + 1] = prefix[j] + given[j % n] - surname[j % n];
        lastGivenLike[j] = givenLike[j % n] ? static_cast<long>(j) : (j ? lastGivenLike[j - 1] : -1);
    }
    // Middle initials stay with the given names they follow: no rotation
    // starts at them or right after them (OWEN T FLETCHER never reads
    // T FLETCHER OWEN nor FLETCHER OWEN T). A run of initials that opens or
    // closes the list may move (SMITH J reads J SMITH).
    std::vector<bool> cutsInitials(n, false);
    for (size_t a = 1; a < n; ++a) {
        if (!isInitial(*stems[a]) || isInitial(*stems[a - 1])) continue;
        size_t b = a;
        while (b + 1 < n && isInitial(*stems[b + 1])) ++b;
        if (b + 1 < n)
            for (size_t r = a; r <= b + 1; ++r) cutsInitials[r] = true;
        a = b;
    }
    int64_t best = 0;
    size_t bestRotation = 0;
    for (size_t r = 0; r < n; ++r) {
        if (cutsInitials[r]) continue;
        size_t split = 1;
        if (n >= 3) {
            long j = lastGivenLike[r + n - 2];
            if (j >= static_cast<long>(r + 1)) split = static_cast<size_t>(j) - r + 1;
        }
        const int64_t score = surnameTotal + prefix[r + split] - prefix[r];
        if (score > best) {
            best = score;
            bestRotation = r;
        }
    }
    std::rotate(stems.begin(), stems.begin() + bestRotation, stems.end());
}

void appendPhrases(const NamephraseVector& phrases, std::string& text) {
    for (const NamephrasePtr& p : phrases) {
        if (!text.empty()) text += ' ';
        p->appendText(text, false);
    }
}

}  // namespace parser
}  // namespace onomix
