// The parser's custom tokens (the host's token list, from configuration): any
// keys, types and counts are folded into a list whose keys are folded words
// joined by blanks (a word that folds to nothing still leaves its blank after
// the first word that keeps a character; a key that keeps none is dropped),
// types a known type and counts not negative, or refused with QLMP026E (a
// key of malformed UTF-8) keeping the previous list.
// The folded list then serves as phrase list and token database: every key
// is found whole and word by word, with its own counts, and names parse
// with it.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "parser/NameParser.h"
#include "parser/PhraseList.h"
#include "parser/TokenDatabase.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"

using namespace onomix;
using namespace onomix::parser;

namespace {

bool sameList(const TokenCountMap& a, const TokenCountMap& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second.type != j->second.type || i->second.gnCount != j->second.gnCount ||
            i->second.snCount != j->second.snCount)
            return false;
    return true;
}

std::vector<std::string> words(const std::string& key) {
    std::vector<std::string> out;
    for (size_t at = 0;;) {
        const size_t blank = key.find(' ', at);
        out.push_back(key.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos) return out;
        at = blank + 1;
    }
}

void checkFolded(const TokenCountMap& folded) {
    for (const auto& t : folded) {
        // A word that folds to nothing still leaves its blank.
        FUZZ_CHECK(!t.first.empty() && t.first.front() != ' ');
        FUZZ_CHECK(std::strlen(t.first.c_str()) == t.first.size());
        for (char c : t.first) FUZZ_CHECK(c != '\0' && (static_cast<unsigned char>(c) >= 0x20));
        FUZZ_CHECK(t.second.type >= TT_UNKNOWN && t.second.type <= TT_NUMBER);
        FUZZ_CHECK(t.second.gnCount >= 0 && t.second.snCount >= 0);
    }
}

void checkPhraseList(const TokenCountMap& folded) {
    PhraseList list(folded);
    FUZZ_CHECK(list.size() == folded.size());
    TokenCountMap back;
    list.copyIntoTokenCountMap(back);
    FUZZ_CHECK(sameList(back, folded));
    for (const auto& t : folded) {
        const PhraseList::Entry e = list.findPhrase(t.first, VALID);
        FUZZ_CHECK(e != list.end());
        FUZZ_CHECK(e->second.type == t.second.type && e->second.gnCount == t.second.gnCount &&
                   e->second.snCount == t.second.snCount);
        PhraseListSearchState state(list, VALID);
        PhraseList::Entry last = list.end();
        for (const std::string& w : words(t.first)) {
            last = state.addToken(w);
            FUZZ_CHECK(state.prefixIsFound());
        }
        FUZZ_CHECK(state.phraseIsFound() && last != list.end() && state.phrase() == t.first);
        int gn = -1, sn = -1;
        state.getCounts(last, gn, sn);
        FUZZ_CHECK(gn == t.second.gnCount && sn == t.second.snCount);
    }
}

void checkDatabase(TokenDatabase& database, const TokenCountMap& folded) {
    database.setExternalTokenList(folded);
    for (const auto& t : folded) {
        int gn = -1, sn = -1;
        database.lookUpTokenCounts(t.first, VALID, gn, sn);
        // The built-in table marks an initial with the counts 0 and -1.
        FUZZ_CHECK(gn >= 0 && sn >= -1);
        // Custom counts come first.
        if (t.second.gnCount || t.second.snCount) FUZZ_CHECK(gn == t.second.gnCount && sn == t.second.snCount);
        TokenType type = TT_UNKNOWN;
        database.lookUpTokenType(t.first, VALID, type);
        FUZZ_CHECK(type > TT_UNKNOWN && type <= TT_NUMBER);

        ParserSearchState state(database, VALID);
        int step = -1;
        for (const std::string& w : words(t.first)) {
            FUZZ_CHECK(state.prefixIsFound() || step < 0);
            step = state.addToken(w);
        }
        FUZZ_CHECK(state.phraseIsFound());
        const TokenType phraseType = state.getPhraseType(step);
        FUZZ_CHECK(phraseType >= TT_UNKNOWN && phraseType <= TT_NUMBER);
        if (t.second.type != TT_UNKNOWN) FUZZ_CHECK(phraseType == t.second.type);
        state.getCounts(step, gn, sn);
        FUZZ_CHECK(gn >= 0 && sn >= -1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NameParser* parser = new NameParser();
    static TokenDatabase* database = new TokenDatabase();
    fuzz::Reader in(data, size);

    TokenCountMap tokens;
    for (int n = in.byte() % 8; n > 0; --n) {
        const std::string key = in.text(40);
        TokenCounts counts;
        counts.type = static_cast<TokenType>(static_cast<int>(in.byte() % 20) - 3);
        counts.gnCount = static_cast<int16_t>(in.byte() << 8 | in.byte());
        counts.snCount = static_cast<int16_t>(in.byte() << 8 | in.byte());
        tokens[key] = counts;
    }
    TokenCountMap before;
    parser->getExternalTokenList(before);
    try {
        parser->setExternalTokenList(tokens);
    } catch (const Exception& e) {
        FUZZ_CHECK_ERROR(e.module() == 'P' && e.code() == 26, e);
        TokenCountMap kept;
        parser->getExternalTokenList(kept);
        FUZZ_CHECK(sameList(kept, before));
        return 0;
    }
    TokenCountMap folded;
    parser->getExternalTokenList(folded);
    FUZZ_CHECK(folded.size() <= tokens.size());
    checkFolded(folded);
    checkPhraseList(folded);
    checkDatabase(*database, folded);

    // A name read with the custom tokens.
    const std::string text = in.rest().c_str();
    try {
        std::unique_ptr<ParsedNames> names = parser->parseName(text, true, true);
        for (const ParsedName& name : names->names) FUZZ_CHECK(name.validity >= 0.0 && name.validity <= 1.0);
    } catch (const Exception& e) {
        FUZZ_CHECK_ERROR(e.module() == 'P' && e.code() == 26, e);
    }
    return 0;
}
