#ifndef ONOMIX_TRANSLITERATION_TRANSLITUTILS_H
#define ONOMIX_TRANSLITERATION_TRANSLITUTILS_H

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
    static icu::Transliterator* createTransliteratorFromRules(const std::string& id, const std::string& rules);
    // The same rules, compiled by ICU and rebuilt to run without ICU's lock
    // where they can (lockFree with the rules, RuleRunner.h).
    static icu::Transliterator* createLockFreeFromRules(const std::string& id, const std::string& rules);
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
};

// Table-driven check of well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF). Returns the number of bytes examined: the length
// for good text and for text that ends inside a sequence, otherwise the
// 1-based position of the first offending byte.
ONOMIX_API int isValidUTF8(const char* text, unsigned long length, bool& valid, bool& ascii);

}  // namespace xlit
}  // namespace onomix

#endif
