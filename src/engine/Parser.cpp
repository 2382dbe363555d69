#include "engine/Parser.h"

#include <algorithm>

#include "engine/BufString.h"
#include "engine/QuestorImpl.h"
#include "engine/Taqs.h"
#include "engine/Terms.h"
#include "engine/TransliteratorIfc.h"
#include "engine/Variants.h"

namespace onomix {
namespace questor {

namespace {

NameCategory categoryOfField(NameFieldType fieldType) { return fieldType == 3 ? 2 : 1; }

// TAQ types left out of a field's compressed span when they lead or trail it.
bool outsideCompressedSpan(TokenType type) { return type == 5 || type == 6 || type == 9 || type == 10; }

BufString span(const std::string& text, std::uint32_t beg, std::uint32_t end) {
    return BufString(text.data() + beg, text.data() + end);
}

BufString tokenSpan(const NameFieldInfo& field, size_t first, size_t last) {
    return span(field.text, field.tokens[first].textBeg, field.tokens[last].textEnd);
}

// TAQ type of an organisation's legal form.
const TokenType LegalFormType = 10;

// Whether one of the tokens first to last is longer than two bytes.
bool hasLongWord(const NameFieldInfo& field, size_t first, size_t last) {
    for (size_t k = first; k <= last; ++k)
        if (field.tokens[k].textEnd - field.tokens[k].textBeg > 2) return true;
    return false;
}

// A word of a caller's text: where it lies and whether it holds a small
// letter.
struct WrittenWord {
    size_t begin, end;
    bool small;
};

// The most words of a caller's text read for their case: the service takes
// texts of at most 64 words, and a word past these keeps today's reading.
const unsigned MaxWrittenWords = 64;

bool asciiLetterOrDigit(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Whether the written word is `word` (upper-case letters) but for its case;
// an apostrophe inside it is left out, as the organisation rules leave it
// out (NOAH'S as NOAHS), and a character beyond ASCII stands for any one
// letter, as transliteration writes most such letters (the E of ELV for
// the É of Élv).
bool sameWord(const std::string& written, const WrittenWord& w, const BufString& word) {
    const char* p = word.begin();
    for (size_t i = w.begin; i < w.end; ++i) {
        const unsigned char c = static_cast<unsigned char>(written[i]);
        if (c == '\'') continue;
        if (p == word.end()) return false;
        if (c >= 0x80) {
            while (i + 1 < w.end && (static_cast<unsigned char>(written[i + 1]) & 0xC0) == 0x80) ++i;
            ++p;
            continue;
        }
        const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
        if (u != *p++) return false;
    }
    return p == word.end();
}

// Whether a token is a word that may abbreviate others: two letters or more
// and nothing but letters (a single letter is an initial however written).
bool abbreviationShaped(const BufString& word) {
    if (word.size() < 2) return false;
    for (const char* c = word.begin(); c != word.end(); ++c)
        if (*c < 'A' || *c > 'Z') return false;
    return true;
}

// Marks the tokens of an organisation's field that its caller wrote with
// small letters, where the text holds both capitals and small letters (a
// text in one case says nothing of which words are abbreviations). The
// caller's words are matched to the tokens by their letters, in order:
// the rules may have added words (AND for &) or rewritten some (AL for
// AN-); a token met nowhere in the text is left as it reads in a text of
// one case.
void markLowered(const std::string& written, NameFieldInfo& field) {
    // Most texts lists hold are written in capitals throughout: they are
    // read only for a small letter, which they lack. A text of both cases
    // mostly shows both in its first word.
    const char* const begin = written.data();
    const char* const end = begin + written.size();
    const auto smallLetter = [](char c) { return static_cast<unsigned char>(c - 'a') < 26; };
    const auto capital = [](char c) { return static_cast<unsigned char>(c - 'A') < 26; };
    if (std::find_if(begin, end, smallLetter) == end || std::find_if(begin, end, capital) == end) return;

    // The caller's words, and whether each holds a small letter. A
    // character beyond ASCII belongs to its word (its case is not read),
    // an apostrophe too; any other character parts words, as it does for
    // the rules.
    WrittenWord words[MaxWrittenWords];
    unsigned n = 0;
    const size_t size = written.size();
    size_t i = 0;
    while (i < size && n < MaxWrittenWords) {
        const unsigned char c = static_cast<unsigned char>(written[i]);
        if (!asciiLetterOrDigit(c) && c < 0x80) {
            ++i;
            continue;
        }
        WrittenWord w{i, i, false};
        for (; i < size; ++i) {
            const unsigned char b = static_cast<unsigned char>(written[i]);
            if (b >= 'a' && b <= 'z')
                w.small = true;
            else if (!asciiLetterOrDigit(b) && b < 0x80 && b != '\'')
                break;
        }
        w.end = i;
        words[n++] = w;
    }
    unsigned next = 0;  // the written word after the last one matched
    for (TokenInfo& t : field.tokens) {
        const BufString word = span(field.text, t.textBeg, t.textEnd);
        if (!abbreviationShaped(word)) continue;
        // The words from the last match on first; where a token is not met
        // there, the words before it.
        for (unsigned k = 0; k < n; ++k) {
            const unsigned at = (next + k) % n;
            if (!sameWord(written, words[at], word)) continue;
            t.lowered = words[at].small;
            next = at + 1;
            break;
        }
    }
}

// Keeps the storage of the text and the token list, so that a record used
// again allocates nothing. Every member is written as a new record holds it,
// one by one: the parse resets fields a dozen times for each name compared
// first, and assigning a whole new record (a string and a vector made and
// torn down) cost ten times as much.
void resetField(NameFieldInfo& field, NameFieldType fieldType, Culture culture) {
    // The members as written below: a member added to the record (mostly
    // growing it) must be reset here too.
    struct Members {
        NameFieldType fieldType;
        Culture culture;
        FieldState state;
        bool hasTaqs;
        std::uint32_t numTokens, numStems;
        std::vector<TokenInfo> tokens;
        std::string text;
        std::uint32_t compTextBeg, compTextEnd, numCompTokens;
    };
    static_assert(sizeof(Members) == sizeof(NameFieldInfo), "resetField writes every member of NameFieldInfo");
    field.fieldType = fieldType;
    field.culture = culture;
    field.state = FIELD_KNOWN;
    field.hasTaqs = false;
    field.numTokens = 0;
    field.numStems = 0;
    field.tokens.clear();
    field.text.clear();
    field.compTextBeg = 0;
    field.compTextEnd = 0;
    field.numCompTokens = 0;
}

// Working records of the parse of a name, one set per thread, kept
// from call to call so that their storage is reused: parsing a name of the
// usual size allocates nothing once a thread has parsed one.
struct ParseScratch {
    std::string gnText, snText;
    NameInfo record, regRecord;
};

ParseScratch& parseScratch() {
    thread_local ParseScratch scratch;
    return scratch;
}

}  // namespace

std::string& clipToMax(std::string& text, size_t maximum) {
    if (text.size() <= maximum) return text;
    text.resize(maximum);
    size_t last = text.find_last_not_of(' ');
    text.resize(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::string clipToMax(const std::string& text, size_t maximum) {
    std::string copy(text);
    clipToMax(copy, maximum);
    return copy;
}

Parser::Parser(QuestorImpl& engine)
    : engine_(engine), variants_(engine.variants()), taqs_(engine.taqs()), taqVariants_(engine.taqVariants()),
      terms_(engine.terms()), regularizer_(engine.regularizer()) {}

void Parser::tokenize(NameFieldInfo& field, unsigned maximum) const {
    field.tokens.clear();
    const std::string& text = field.text;
    size_t pos = 0;
    while (pos < text.size() && field.tokens.size() < maximum) {
        size_t blank = text.find(' ', pos);
        size_t end = blank == std::string::npos ? text.size() : blank;
        TokenInfo token;
        token.textBeg = static_cast<std::uint32_t>(pos);
        token.textEnd = static_cast<std::uint32_t>(end);
        token.group = static_cast<std::int32_t>(field.tokens.size());
        field.tokens.push_back(token);
        pos = end + 1;
    }
    field.numTokens = static_cast<std::uint32_t>(field.tokens.size());
}

void Parser::doTerms(NameFieldInfo& field) const {
    field.hasTaqs = false;
    field.numStems = 0;
    const size_t n = field.tokens.size();
    const Culture culture = field.culture;
    const NameCategory category = categoryOfField(field.fieldType);
    std::vector<TokenInfo>& tokens = field.tokens;
    // The field's TAQ and term lists, looked up once for all its windows.
    const TaqList* taqList = taqs_.list(category, culture);
    const TermList* termList = terms_.list(field.fieldType, culture);

    // Longer windows first, and among windows of one length the one further
    // right first, so the longest rightmost phrase wins.
    for (size_t length = n; length >= 1; --length) {
        for (size_t s = n - length + 1; s-- > 0;) {
            const size_t e = s + length - 1;
            bool taken = false;
            for (size_t k = s; k <= e && !taken; ++k) taken = tokens[k].inPhrase;
            if (taken) continue;

            const BufString phrase = tokenSpan(field, s, e);
            TokenPosition position = 'E';
            TokenType type = 0;
            if (taqList && taqList->isTaqAnyPos(phrase, position, type)) {
                // A TAQ kept to the last place counts elsewhere only when all
                // that follows is one more such TAQ; likewise for the first.
                // Lists write an organisation's legal form first as often as
                // last (LLC NORTHWIND, NORTHWIND LLC): a legal form counts at
                // either end, unless it is no longer than two letters a word
                // (AS, SA, CO, S A), which stand first as words of names.
                if (field.fieldType == 3 && type == LegalFormType && (s == 0 || e + 1 == n) &&
                    hasLongWord(field, s, e)) {
                    // at either end of the name
                } else if (position == common::PositionLast && e + 1 < n) {
                    TokenPosition asked = common::PositionLast;
                    TokenType restType = 0;
                    if (!taqList->isTaq(tokenSpan(field, e + 1, n - 1), asked, restType)) continue;
                } else if (position == common::PositionFirst && s > 0) {
                    TokenPosition asked = common::PositionFirst;
                    TokenType restType = 0;
                    if (!taqList->isTaq(tokenSpan(field, 0, s - 1), asked, restType)) continue;
                }
                const bool hasVars = taqVariants_.hasVariants(phrase, 4);
                for (size_t k = s; k <= e; ++k) {
                    tokens[k].group = static_cast<std::int32_t>(s);
                    tokens[k].type = type;
                    tokens[k].position = position;
                    tokens[k].hasVars = hasVars;
                    tokens[k].inPhrase = true;
                }
                field.hasTaqs = true;
                continue;
            }

            // Both tables hash a text alike: one hash serves the two.
            const std::size_t hash = BufStringHash()(phrase);
            const bool hasVars = variants_.hasVariants(phrase, hash, field.fieldType);
            const bool isTerm = termList && termList->isTerm(phrase, hash);
            if (!hasVars && !isTerm) continue;
            for (size_t k = s; k <= e; ++k) {
                tokens[k].group = static_cast<std::int32_t>(s);
                tokens[k].type = 1;
                tokens[k].hasVars = hasVars;
                tokens[k].isTerm = isTerm;
                tokens[k].inPhrase = true;
            }
        }
    }

    // Merge each phrase into its first token, in place: the token written is
    // never one still to be read.
    size_t kept = 0;
    for (size_t r = 0; r < n; ++r) {
        const TokenInfo token = tokens[r];
        if (kept > 0 && token.group == tokens[kept - 1].group) {
            tokens[kept - 1].textEnd = token.textEnd;
            continue;
        }
        tokens[kept++] = token;
        if (token.type == 1) ++field.numStems;
    }
    tokens.resize(kept);
    field.numTokens = static_cast<std::uint32_t>(tokens.size());
}

void Parser::doUnknown(NameFieldInfo& field) const {
    if (field.text.empty()) {
        field.tokens.clear();
        field.numTokens = 0;
        field.state = engine_.mapBlanksToUnknown() ? FIELD_UNKNOWN : FIELD_NONE;
        return;
    }
    field.state = FIELD_KNOWN;
    const std::string& text = field.text;
    // The placeholders are three letters: most texts are told apart by
    // their length alone.
    if (text.size() != 3) return;
    if (field.fieldType == 1) {
        if (text == "FNU")
            field.state = FIELD_UNKNOWN;
        else if (text == "NFN")
            field.state = FIELD_NONE;
    } else if (field.fieldType == 2) {
        if (text == "LNU")
            field.state = FIELD_UNKNOWN;
        else if (text == "NLN")
            field.state = FIELD_NONE;
    }
    if (field.state == FIELD_KNOWN) return;

    TokenInfo placeholder;
    placeholder.textBeg = 0;
    placeholder.textEnd = 0;
    placeholder.group = 0;
    placeholder.type = 1;
    placeholder.position = common::PositionAny;
    field.tokens.assign(1, placeholder);
    field.numTokens = 1;
}

void Parser::doMissingStem(NameFieldInfo& field) const {
    const size_t none = static_cast<size_t>(-1);
    size_t firstType4 = none, lastType3 = none, firstOther = none;
    for (size_t k = 0; k < field.tokens.size(); ++k) {
        const TokenType type = field.tokens[k].type;
        if (type == 1) return;
        if (type == 4 && firstType4 == none) {
            firstType4 = k;
        } else if (type == 3) {
            lastType3 = k;
        } else if (firstOther == none) {
            firstOther = k;
        }
    }

    size_t chosen = none;
    if (field.fieldType == 1) {
        chosen = firstType4 != none ? firstType4 : (lastType3 != none ? lastType3 : firstOther);
    } else if (field.fieldType == 2) {
        chosen = lastType3 != none ? lastType3 : (firstType4 != none ? firstType4 : firstOther);
    } else {
        chosen = firstOther;
    }
    if (chosen != none) finishMissingStem(field, static_cast<unsigned>(chosen));
}

void Parser::finishMissingStem(NameFieldInfo& field, unsigned index) const {
    if (index >= field.tokens.size()) return;
    TokenInfo& token = field.tokens[index];
    const BufString text = span(field.text, token.textBeg, token.textEnd);
    ++field.numStems;
    token.type = 1;
    token.hasVars = variants_.hasVariants(text, field.fieldType);
    token.isTerm = terms_.isTerm(text, field.fieldType, field.culture);
}

void Parser::doCompressed(NameFieldInfo& field) const {
    field.compTextBeg = 0;
    field.compTextEnd = static_cast<std::uint32_t>(field.text.size());
    field.numCompTokens = field.numTokens;
    const size_t n = field.tokens.size();
    if (n < 2) return;

    size_t front = 0;
    while (front + 1 < n && outsideCompressedSpan(field.tokens[front].type)) {
        field.compTextBeg = field.tokens[front + 1].textBeg;
        --field.numCompTokens;
        ++front;
    }
    // Never past the first token kept at the front, so that the span cannot
    // turn inside out even for a field without a stem.
    size_t back = n - 1;
    while (back > front && outsideCompressedSpan(field.tokens[back].type)) {
        field.compTextEnd = field.tokens[back - 1].textEnd;
        --field.numCompTokens;
        --back;
    }
}

void Parser::parseField(NameFieldInfo& field) const {
    clipToMax(field.text, MaxFieldText);
    tokenize(field, MaxTokens);
    doTerms(field);
    doUnknown(field);
    doMissingStem(field);
    doCompressed(field);
}

void Parser::createFieldInfo(const std::string& text, NameFieldType fieldType, Culture culture, bool& applied,
                             NameFieldInfo& field, NameFieldInfo& regField, bool withRegularized) const {
    applied = false;
    const NameCategory category = categoryOfField(fieldType);
    resetField(field, fieldType, culture);
    clean(text, category, field.text);
    parseField(field);
    if (!withRegularized || !engine_.regularize()) return;

    resetField(regField, fieldType, culture);
    regField.text = field.text;
    applied = regularizer_.regularize(regField.text, category, culture);
    // Rules that leave the text as it was (a name already written in the
    // spelling they make, as a transliteration writes it) leave its parse
    // as it was too: the field parsed is the same text, type and culture.
    if (applied && regField.text != field.text)
        parseField(regField);
    else
        regField = field;
}

void Parser::createFullName(NameInfo& record, NameCategory category) const {
    NameFieldInfo& name = record.name;
    const NameFieldInfo& gn = record.gn;
    const NameFieldInfo& sn = record.sn;
    name = NameFieldInfo();
    name.fieldType = 3;
    name.culture = 0;
    name.state = FIELD_KNOWN;
    if (category != 1 && gn.text.empty()) name.state = FIELD_NONE;
    name.hasTaqs = gn.hasTaqs || sn.hasTaqs;
    name.numTokens = gn.numTokens + sn.numTokens;
    name.numStems = gn.numStems + sn.numStems;
    name.numCompTokens = gn.numCompTokens + sn.numCompTokens;
    name.compTextBeg = gn.compTextBeg;
    name.compTextEnd = category == 1 ? sn.compTextEnd : gn.compTextEnd;
}

void Parser::createPn(const std::string& gn, const std::string& sn, PackedName& packed, PackedName& regularized,
                      bool& hasReg, Culture gnCulture, Culture snCulture, bool withRegularized) const {
    ParseScratch& scratch = parseScratch();
    std::string& gnText = scratch.gnText;
    std::string& snText = scratch.snText;
    gnText.assign(gn);
    snText.assign(sn);
    clipToMax(gnText, MaxFieldText);
    clipToMax(snText, MaxFieldText);

    NameInfo& record = scratch.record;
    NameInfo& regRecord = scratch.regRecord;
    record.category = 1;
    regRecord.category = 1;
    bool gnApplied = false, snApplied = false;
    createFieldInfo(gnText, 1, gnCulture, gnApplied, record.gn, regRecord.gn, withRegularized);
    createFieldInfo(snText, 2, snCulture, snApplied, record.sn, regRecord.sn, withRegularized);
    createFullName(record, 1);
    packed.pack(record);

    if (!gnApplied && !snApplied) {
        hasReg = false;
        return;
    }
    // Rules that left both texts as they were left both parses as they were
    // (createFieldInfo copies them): the regularized record is the packed
    // one, byte for byte, and is copied rather than packed again.
    if (regRecord.gn.text == record.gn.text && regRecord.sn.text == record.sn.text) {
        regularized = packed;
    } else {
        clipToMax(regRecord.gn.text, MaxFieldText);
        clipToMax(regRecord.sn.text, MaxFieldText);
        createFullName(regRecord, 1);
        regularized.pack(regRecord);
    }
    hasReg = true;
}

void Parser::createOn(const std::string& text, PackedName& packed, Culture culture, const std::string* written) const {
    NameInfo& record = parseScratch().record;
    record.category = 2;
    resetField(record.gn, 3, culture);
    resetField(record.sn, 0, 0);
    // Organisation names are packed in their regularized form whenever
    // organisation rules exist for the culture, whatever the regularize flag.
    // The rules see the hyphens inside words (AS-SALAM is the Arabic
    // article, AS SALAM may be an English word); regularize cleans them
    // away with the rest, and where no rules apply the text is cleaned here.
    std::string& hyphenated = parseScratch().gnText;
    cleanKeepingHyphens(text, hyphenated);
    clipToMax(hyphenated, MaxOrganisationText);
    if (hyphenated.find('-') == std::string::npos) {
        record.gn.text.swap(hyphenated);
        regularizer_.regularize(record.gn.text, 2, culture);
    } else {
        record.gn.text = hyphenated;
        if (!regularizer_.regularize(record.gn.text, 2, culture)) clean(hyphenated, 2, record.gn.text);
    }
    parseField(record.gn);
    markLowered(written ? *written : text, record.gn);
    createFullName(record, 2);
    packed.pack(record);
}

void Parser::createPackedName(const Name& name, PackedName& packed, PackedName& regularized, bool& hasReg) const {
    if (name.category == 2) {
        // The service folds an organisation's text to upper case and keeps
        // the caller's as its original.
        createOn(name.gn, packed, 0, name.origGn.empty() ? nullptr : &name.origGn);
        hasReg = false;
        return;
    }
    createPn(name.gn, name.sn, packed, regularized, hasReg, name.gnCulture, name.snCulture);
}

void Parser::createPn(const std::string& fullName, PackedName& packed, PackedName& regularized, bool& hasReg,
                      Culture gnCulture, Culture snCulture) const {
    NameInfo record;
    record.category = 1;
    resetField(record.gn, 1, gnCulture);
    resetField(record.sn, 2, snCulture);
    fieldize(fullName, record);
    parseField(record.gn);
    parseField(record.sn);
    createFullName(record, 1);
    packed.pack(record);
    hasReg = false;
    if (!engine_.regularize()) return;

    NameInfo regRecord(record);
    const bool gnApplied = regularizer_.regularize(regRecord.gn.text, 1, gnCulture);
    const bool snApplied = regularizer_.regularize(regRecord.sn.text, 1, snCulture);
    parseField(regRecord.gn);
    parseField(regRecord.sn);
    if (gnApplied || snApplied) {
        createFullName(regRecord, 1);
        regularized.pack(regRecord);
        hasReg = true;
    }
}

bool Parser::packsAlike(NameFieldType fieldType, Culture a, Culture b) const {
    if (a == b) return true;
    const NameCategory category = categoryOfField(fieldType);
    // A list not loaded finds nothing, as an empty one.
    const TaqList* taqsA = taqs_.list(category, a);
    const TaqList* taqsB = taqs_.list(category, b);
    if (taqsA && taqsB ? !taqsA->sameEntries(*taqsB) : (taqsA ? taqsA->size() : 0) + (taqsB ? taqsB->size() : 0) > 0)
        return false;
    const TermList* termsA = terms_.list(fieldType, a);
    const TermList* termsB = terms_.list(fieldType, b);
    if (termsA && termsB ? !termsA->sameTexts(*termsB)
                         : (termsA ? termsA->size() : 0) + (termsB ? termsB->size() : 0) > 0)
        return false;
    return regularizer_.sameRules(category, a, b);
}

void Parser::fieldize(const std::string& text, NameInfo& record) const {
    if (!fieldizeComma(text, record)) fieldizeNoComma(text, record);
}

bool Parser::fieldizeComma(const std::string& text, NameInfo& record) const {
    const size_t comma = text.find(',');
    if (text.empty() || comma == std::string::npos) return false;
    record.sn.text = clean(text.substr(0, comma), 1);
    record.gn.text = clean(text.substr(comma + 1), 1);
    return true;
}

void Parser::fieldizeNoComma(const std::string& text, NameInfo& record) const {
    NameFieldInfo words;
    resetField(words, 1, record.gn.culture);
    words.text = clean(text, 1);
    tokenize(words, MaxSplitWords);
    if (words.tokens.empty()) return;

    const TokenInfo& last = words.tokens.back();
    record.sn.text = words.text.substr(last.textBeg, last.textEnd - last.textBeg);
    std::string given;
    for (size_t k = 0; k + 1 < words.tokens.size(); ++k) {
        const TokenInfo& w = words.tokens[k];
        if (!given.empty()) given += ' ';
        given.append(words.text, w.textBeg, w.textEnd - w.textBeg);
    }
    record.gn.text = given;
}

void Parser::fieldPn(const std::string& fullName, std::string& gn, std::string& sn, Culture gnCulture,
                     Culture snCulture) const {
    NameInfo record;
    record.category = 1;
    resetField(record.gn, 1, gnCulture);
    resetField(record.sn, 2, snCulture);
    fieldize(fullName, record);
    gn = record.gn.text;
    sn = record.sn.text;
}

void Parser::createTermList(const std::string& text, NameFieldType fieldType, Culture culture,
                            NameFieldInfo& field) const {
    resetField(field, fieldType, culture);
    field.text = clean(text, categoryOfField(fieldType));
    tokenize(field, MaxTokens);
    doTerms(field);
    doMissingStem(field);
}

}  // namespace questor
}  // namespace onomix
