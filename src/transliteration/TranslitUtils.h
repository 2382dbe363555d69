#ifndef ONOMIX_TRANSLITERATION_TRANSLITUTILS_H
#define ONOMIX_TRANSLITERATION_TRANSLITUTILS_H

#include <cstdint>
#include <exception>
#include <string>

#include <unicode/translit.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include "runtime/export.h"

namespace onomix {
namespace xlit {

// The one place where the subsystem talks to ICU's registry and compilers.
//
// Byte strings handed to ICU here (ids, rules, set patterns, alias targets,
// lookup values) are the line-prepared form of rules files: every byte is one
// character U+0000-U+00FF and anything above U+00FF is spelled as a \uXXXX
// escape that ICU's own parsers understand. They are therefore widened byte
// by byte (Latin-1), never decoded through the process code page.
//
// ICU failures raise QLMT044E (level 0) with the ICU error code as detail.
class ONOMIX_API TranslitUtils {
public:
    // Rules ICU refuses raise QLMT044E with ICU's code as detail and, as
    // message, the name of the code and the rule text around the place ICU
    // stopped at ("U_MISSING_OPERATOR at 'ab|c;'"); `errorOffset`, when
    // given, receives that place (a UTF-16 offset into the rules, -1 when ICU
    // names none). Rules refused before ICU sees them (RuleForms.h) name the
    // rule and what is wrong with it.
    static icu::Transliterator* createTransliteratorFromRules(const std::string& id, const std::string& rules,
                                                              int32_t* errorOffset = nullptr);
    // The same rules, compiled by ICU and rebuilt to run without ICU's lock
    // where they can (lockFree with the rules, RuleRunner.h).
    static icu::Transliterator* createLockFreeFromRules(const std::string& id, const std::string& rules,
                                                        int32_t* errorOffset = nullptr);
    static icu::Transliterator* createTransliteratorFromID(const std::string& id);
    // Parses a lookup-list section (QLMT043E on a bad line) into a new
    // LookupListTransliterator; null only when ICU's allocator fails.
    static icu::Transliterator* createTransliteratorFromLookupList(const std::string& id, const std::string& text,
                                                                   bool fuzzy);
    static void registerTransliteratorAlias(const std::string& alias, const std::string& target);
    static bool isTransliteratorInstalled(const std::string& id);
    static icu::UnicodeSet makeUnicodeSet(const std::string& pattern);

    // One byte per UTF-16 unit (the unit's low 8 bits); meant for ids, which
    // are ASCII. Not a UTF-8 conversion.
    static void uStringToStdString(const icu::UnicodeString& text, std::string& out);
    // The inverse for single-byte text: one UTF-16 unit per byte (Latin-1).
    static icu::UnicodeString stdStringToUString(const std::string& bytes);

    // Raises QLMT044E for an ICU failure status; warnings pass.
    static void checkStatus(UErrorCode status);

    // Failures inside handleTransliterate are never thrown through ICU's
    // frames: ICU holds a process-wide lock while a rule-based transliterator
    // runs nested ones, so an exception unwinding through it would leave that
    // lock taken. The failure is parked per thread, the rest of the run is
    // skipped, and the caller of ICU rethrows it once ICU has returned.
    static void recordFailure(std::exception_ptr failure);
    static bool failurePending();
    static void clearPendingFailure();
    // Throws the parked failure (and forgets it); returns when there is none.
    static void rethrowPendingFailure();

    // How long a text may grow while one name is transliterated: a module's
    // rules may double their text at each step or call functions within
    // functions, so each run of rules stops once the text passes the bound
    // and parks a TextBoundPassed. While a TextBound lives, the bound of this
    // thread is that of a name of `length` UTF-16 units; without one (ICU's
    // transliterate called directly), 4,194,304 units, so that the runs of
    // rules that ICU would finish give ICU's results.
    class ONOMIX_API TextBound {
    public:
        explicit TextBound(int32_t length);
        ~TextBound();
        TextBound(const TextBound&) = delete;
        TextBound& operator=(const TextBound&) = delete;

    private:
        int32_t outer_;
        int64_t outerWorkBound_, outerWork_;
    };
    // The bound for a text of `length` units: sixteen times it (what a
    // script of syllables written in Latin letters comes to at most) and
    // 4096 more.
    static int32_t textBoundFor(int32_t length);
    // The bound in force on this thread.
    static int32_t currentTextBound();

    // How much matching one name may take. A text within its length bound
    // can still cost time that grows with the square of its length (a
    // context such as "} .* x" reads to the end of the text at each place,
    // and each rule of a pass does so again): each element of a pattern
    // tried, and each character ICU reads, is a step, and a run stops once
    // the steps of the name pass the bound, parking a WorkBoundPassed. While
    // a TextBound lives, the steps left to this thread's name are
    // *stepsLeft(); without one there is no bound.
    static int64_t workBoundFor(int32_t length);
    static int64_t* stepsLeft();
    // The bound of steps in force on this thread (0: none).
    static int64_t currentWorkBound();
};

// Parked by a run of rules whose text passed its bound (TextBound).
struct ONOMIX_API TextBoundPassed : std::exception {
    explicit TextBoundPassed(int32_t limit) : limit(limit) {}
    const char* what() const noexcept override { return "transliteration past its bound"; }
    int32_t limit;
};

// Parked by a run of rules once the steps of the name pass their bound
// (TranslitUtils::workBoundFor).
struct ONOMIX_API WorkBoundPassed : std::exception {
    explicit WorkBoundPassed(int64_t steps) : steps(steps) {}
    const char* what() const noexcept override { return "transliteration past its bound of steps"; }
    int64_t steps;
};

// Table-driven check of well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF). Returns the number of bytes examined: the length
// for good text and for text that ends inside a sequence, otherwise the
// 1-based position of the first offending byte.
ONOMIX_API int isValidUTF8(const char* text, unsigned long length, bool& valid, bool& ascii);

}  // namespace xlit
}  // namespace onomix

#endif
