#ifndef ONOMIX_SERVICE_ISSHARED_H
#define ONOMIX_SERVICE_ISSHARED_H

// The analysis engines one scoring service shares among its operations: the
// configuration copy, the transliterator that brings every script to Latin,
// the name parser, the name filter and the culture decision. Each operation
// calls its engine and reports failures as PxException of the public
// interface. Each caller transliterates on a transliterator of its own (see
// below); the parser, the filter and the culture decision are only read by
// their calls, so callers share them without a lock, each call working in a
// classifier scratch of its own (a failing lock of the scratch pool is
// reported as the operation's error):
//
//   parse        31 "Parse threshold range", 7 for parser errors
//   transliterate 4 (also for a lock that fails)
//   classify     14 for culture-decision errors
//   categorize   the filter's errors unchanged
//
// Construction stops at the first failure with 2 (transliteration), 5
// (parser and custom tokens), 12 (culture decision), the filter's error, 41
// (a custom-culture file that cannot be read) or 31 (a malformed entry of
// one, with the entry's text).

#include <atomic>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "culture/ResultsPool.h"
#include "filter/RuleCatInfo.h"
#include "parser/NameParser.h"
#include "runtime/Configuration.h"
#include "runtime/Thread.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/export.h"
#include "runtime/ustring.h"
#include "runtime/zylculture.h"

namespace onomix {

class Name;

namespace io {
class LogFile;
}
namespace xlit {
class NameTransliterator;
}
namespace sievra {
class Sievra;
}
namespace cc {
class NC_COA;
}

// A parse: the parsed names, and one slot per parsed name holding its
// re-parse (empty when the parser offered none). Both own what they hold.
struct ONOMIX_API NPData {
    std::unique_ptr<parser::ParsedNames> names;
    parser::ParsedNameList readings;

    // The re-parse of name i when there is one that replaces the written
    // order (not an alternative), else name i itself; null when there is no
    // name i.
    const parser::ParsedName* reading(size_t i) const;
    size_t count() const { return names ? names->names.size() : 0; }
};

// A culture decision: the cultures of the whole name and of each field, one
// and as a set.
struct ONOMIX_API NCData {
    CultureSet nameCultureSet;
    CultureSet surnameCultureSet;
    CultureSet givenNameCultureSet;
    Culture nameCulture = 0;
    Culture surnameCulture = 0;
    Culture givenNameCulture = 0;
};

class ONOMIX_API ISShared {
public:
    // Copies the configuration and builds every engine from it.
    explicit ISShared(const Configuration& configuration);
    // Reads the configuration file (UTF-8 path; 1 when it cannot be read),
    // then builds as above.
    explicit ISShared(const char* configurationPath);
    virtual ~ISShared();
    ISShared(const ISShared&) = delete;
    ISShared& operator=(const ISShared&) = delete;

    // The process-wide debug log, created by the first service built while
    // DEBUGLOG names a file; null otherwise. Never deleted. Published with
    // release order, so that calls of other services, which read it without
    // a lock, see the log whole once they see it at all.
    static std::atomic<io::LogFile*> debugLog;
    // Writes a line to the debug log when there is one.
    static void log(const std::string& text);
    // The same for a prefix followed by a text.
    static void log(const char* prefix, const std::string& text);
    // One line for each transliteration module installed since the last
    // call with rule sets that run on ICU's own transliterator, naming the
    // module, the rule sets and the forms that keep them there.
    static void logModulesOnIcu();

    // Where a failure happened, for the debug log: the path, then ": line "
    // and the number when it is above 0 ("record" in place of "line" with
    // `record`).
    static std::string place(const std::string& path, long long line, bool record = false);
    // The line of the file at which an error was found: that of a FileError,
    // the detail of a transliteration rules-file error that carries one
    // (QLMT032E to QLMT042E), else 0.
    static long long errorLine(const std::exception& error);
    // The text of a start-up error that names its file: place + ": " + the
    // error's text (a PxException's message without its identifier); an
    // error at no known line whose text holds the path already keeps it.
    static std::string named(const std::string& path, long long line, const std::exception& error);
    // Writes `what` + " failed: " + place + ": " + the error's text.
    static void logFailure(const char* what, const std::string& path, long long line, const std::exception& error);
    // The debug-log line of a remark on a line of an INI-style file: `what`,
    // ": ", the path, ": line N: ", why, ": " and the line's text as an
    // error shows it (shownText: controls written <U+0001>, at most 200
    // bytes).
    static std::string remarkText(const char* what, const std::string& path, const CfgReader::Remark& remark);
    // The text with bytes outside printable ASCII written as \xNN, cut to
    // at most `limit` bytes of the original ("..." marking the cut).
    static std::string printable(const std::string& text, size_t limit);
    // Writes remarkText of every remark.
    static void logRemarks(const char* what, const std::string& path, const std::vector<CfgReader::Remark>& remarks);

    const Configuration& configuration() const { return configuration_; }

    // The classifier's working state for one operation of one caller. The
    // parse and the culture decisions that share a scratch look each word of
    // the text up in the classifier once (as far as `room` words allow; 0:
    // the words of a few names). Taken from the service's pool when an
    // operation first needs it (which reports a lock that fails) and given
    // back when the scratch goes. Used by one thread at a time.
    class ONOMIX_API Scratch {
    public:
        explicit Scratch(ISShared& shared, std::size_t room = 0) : shared_(shared), results_(nullptr), room_(room) {}
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

        classifier::Results* results();

    private:
        ISShared& shared_;
        classifier::Results* results_;
        std::size_t room_;
    };

    // Parses with re-parses below threshold / 100 (0 to 100), given names
    // first. The wide form transliterates the text first. Without a scratch
    // the call uses one of its own.
    void parse(const std::string& text, int threshold, NPData& result, Scratch* scratch = nullptr);
    void parse(const std::wstring& text, int threshold, NPData& result, Scratch* scratch = nullptr);

    // To Latin upper-case ASCII by the first of the service's modules (the
    // built-in one, then those its configuration names) that handles the
    // text; the UTF-8 form changes the text in place.
    void transliterate(std::string& text);
    void transliterate(const std::wstring& text, std::string& result);

    // The id of the module (the built-in one, "Latin-VRX", or one the
    // configuration names) that transliterates the whole text; empty when
    // none does (a text of two scripts) or the text is empty. Reads only.
    std::string moduleOf(const std::wstring& text) const;
    // The same for two texts read as one, parted by a blank (surname and
    // given name).
    std::string moduleOf(const std::wstring& first, const std::wstring& second) const;
    // Whether the module has sound rules: a section named after its id
    // without hyphens followed by "-Sounds" (CyrillicNames-Sounds for
    // Cyrillic-Names) in a rules file of a module the configuration names,
    // which writes a Latin name as the sounds that
    // module's script can tell apart, so that a name read from that script
    // and a Latin one meet where the script cannot tell their spellings
    // apart (see IScoring::compareCore).
    bool hasSounds(const std::string& module) const { return sounds_.count(module) != 0; }
    // Whether any of the service's modules has.
    bool hasSounds() const { return !sounds_.empty(); }
    // The Latin text (UTF-8, in place) written by the module's sound rules;
    // unchanged when it has none. Errors of the rules: PxException 4.
    void sounds(const std::string& module, std::string& latin);

    // As transliterate, but a text made only of Han characters, blanks and
    // commas is split at the first grave accent of its transliteration into
    // surname (first) and given name (second), and split tells so.
    void transliterateCore(const std::wstring& text, std::string& first, std::string& second, bool& split);
    // Surname and given name: when either is such a text, the two are
    // transliterated joined by a grave accent and split as above; otherwise
    // each on its own.
    void transliterateCore(const std::wstring& surname, const std::wstring& givenName, std::string& first,
                           std::string& second, bool& split);

    // The filter's answer; without rule files person, "no rules", 100. The
    // wide form answers person, "Chinese transliteration", 100 for Chinese
    // script and categorises the transliteration of anything else.
    void categorize(const std::string& text, sievra::CategoryData& result);
    void categorize(const std::wstring& text, sievra::CategoryData& result);
    // The wide form's answer from its transliteration (transliterateCore).
    void categorizeLatin(const std::string& first, bool split, sievra::CategoryData& result);

    // The cultures of a transliterated surname and given name. Everything
    // starts as Ambiguous (0, set {0}); the decision then fills each set with
    // the field's cultures and each culture with its single decision.
    void classify(const std::string& surname, const std::string& givenName, NCData& result, Scratch* scratch = nullptr);
    // The first reading of the text parsed at 65; a text with no parsed name
    // keeps the Ambiguous start.
    void classify(const std::wstring& fullName, NCData& result);
    // Each transliterated on its own first.
    void classify(const std::wstring& surname, const std::wstring& givenName, NCData& result);

    // The cultures the decision knows, standard and custom. Takes no lock:
    // the set changes only while the service is built.
    CultureSet definedCultures() const;
    bool hasFilter() const { return filter_ != nullptr; }

    // ---- texts from callers ----
    //
    // Every text a public operation takes (and every text of a name handed
    // to one) is admitted before anything reads it, and every one it
    // transliterates is checked afterwards; list files have their texts'
    // format characters removed only. The limits keep one caller from
    // holding the engines for minutes; a name field scores on its first 16
    // words anyway.

    // A raw text longer than this many UTF-8 bytes is refused.
    static constexpr size_t MAX_TEXT_BYTES = 4096;
    // A transliterated text longer than this, in bytes or in words (runs of
    // letters and digits), is refused.
    static constexpr size_t MAX_LATIN_BYTES = 1024;
    static constexpr size_t MAX_LATIN_WORDS = 64;

    // The text without its format characters; PxException 31 "name too
    // long" for a text over MAX_TEXT_BYTES, found before anything else is
    // done with it, without reading further, and 31 "invalid character in
    // name: ..." for a value that is no character of a text (a NUL, a lone
    // surrogate, a non-character, a value beyond U+10FFFF:
    // runtime/TextCharacters.h).
    static std::wstring admit(const std::wstring& text);
    // The same on the text itself, which a refused text leaves as it was.
    static void admitInPlace(std::wstring& text);
    // PxException 31 "invalid character in name: U+0000" (or U+D800, U+FFFE
    // ..., or the value beyond U+10FFFF) for a text that could not be kept
    // whole: names, ids, datalist and strategy names, dates alike.
    static void requireCharacters(const std::wstring& text);
    // requireCharacters on every text of a configuration record but the
    // strategies' overrides (refused as overrides are, at start-up): paths,
    // hosts, module names, datalist and strategy names, custom tokens,
    // culture names. Cut at a NUL or without a lone surrogate, a path would
    // open another file.
    static void requireCharacters(const Configuration& configuration);
    // Removes every character of Unicode general category Cf (direction and
    // embedding marks, zero-width joiners and spaces, soft hyphens, byte
    // order marks ...): invisible, they would otherwise break words or make
    // a text look like another script. Malformed UTF-8 is left as it is.
    static void removeFormatCharacters(std::wstring& text);
    static void removeFormatCharacters(std::string& utf8);
    // A transliterated text: a character that the module left as it was,
    // having no rule for it, is refused as transliterating it again would
    // refuse it (4); then checkLength.
    void checkLatin(const std::string& latin);
    // 31 "name too long" over MAX_LATIN_BYTES or MAX_LATIN_WORDS.
    static void checkLength(const std::string& text);
    static void checkLength(const std::wstring& text);
    // Whether the text keeps within MAX_LATIN_BYTES and MAX_LATIN_WORDS.
    static bool withinLimits(const std::string& text);
    static bool withinLimits(const std::wstring& text);
    // checkLength on each text field of a name as a comparison or search
    // validates it (full name, surname, given name, both TAQ parts): what
    // createName returns, compare and search accept.
    static void checkLengths(const Name& name);
    // Whether the text holds a letter or a digit of any script.
    static bool hasLetterOrDigit(const std::string& utf8);
    static bool hasLetterOrDigit(const std::wstring& text);

private:
    void initialize();
    void startDebugLog();
    void startTransliteration();
    // The sound rules of the modules (see hasSounds), at start-up.
    void startSounds(const std::vector<std::string>& modules);
    void startParser();
    void startFilter();
    void startCultureDecision();
    void loadCustomCultures(const std::string& path);

    // Transliteration through ICU of a text the Latin table does not read,
    // on a transliterator of the pool.
    void transliterateByRules(std::string& text);
    std::unique_ptr<xlit::NameTransliterator> borrowTransliterator();
    void giveBack(std::unique_ptr<xlit::NameTransliterator> transliterator);

    Configuration configuration_;
    // The scratches of the operations running at once.
    classifier::ResultsPool scratches_;
    std::unique_ptr<parser::NameParser> parser_;  // used without a lock
    std::unique_ptr<sievra::Sievra> filter_;      // null without rule files; used without a lock
    // A transliterator keeps state of the text it works on, so each caller
    // works on one of its own: a pool lends an idle copy of the first, made
    // when none waits (so there are about as many as callers at a time),
    // and keeps it for the next caller, without a lock (AtomicPlaces: a
    // copy the places cannot hold is dropped). The first one is only
    // copied. Texts of the Latin table need none of them.
    class TransliteratorPool {
    public:
        TransliteratorPool() = default;
        TransliteratorPool(const TransliteratorPool&) = delete;
        TransliteratorPool& operator=(const TransliteratorPool&) = delete;
        ~TransliteratorPool();
        std::unique_ptr<xlit::NameTransliterator> borrow(const xlit::NameTransliterator& first);
        void giveBack(std::unique_ptr<xlit::NameTransliterator> transliterator);

    private:
        AtomicPlaces<xlit::NameTransliterator, 32> idle_;
    };
    std::unique_ptr<xlit::NameTransliterator> transliterator_;
    TransliteratorPool idleTransliterators_;
    // The sound rules of the modules that have them, by module id: the
    // first transliterator (only copied) and the pool of its copies. Filled
    // at start-up only.
    struct SoundRules {
        std::unique_ptr<xlit::NameTransliterator> first;
        TransliteratorPool idle;
    };
    std::map<std::string, SoundRules> sounds_;
    std::unique_ptr<cc::NC_COA> cultureDecision_;  // used without a lock
};

// The custom-token table: a configuration TermType as the parser's token
// type and counts. False for a number outside 0 to 7.
ONOMIX_API bool customTokenCounts(int termType, parser::TokenCounts& counts);

// Whether every code point of the UTF-16 text is a blank, a comma or a Han
// character; an empty text is not.
ONOMIX_API bool isHanText(const std::wstring& text);

}  // namespace onomix

#endif
