#ifndef ONOMIX_TRANSLITERATION_LATINFASTPATH_H
#define ONOMIX_TRANSLITERATION_LATINFASTPATH_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <unicode/translit.h>

#include "runtime/export.h"
#include "transliteration/RuleRunner.h"

namespace onomix {
namespace xlit {

// The built-in module's transliteration ("Latin-VRX") of the texts it reads
// one character at a time: ASCII, and the Latin letters with marks of
// U+0080-U+024F and U+1E00-U+1EFF, each with its own ASCII result. For
// those "AutoDetect-ASCII" always picks the built-in module (its first
// entry, which handles and tolerates them all), so the result is the same
// as through ICU, without ICU's rule engine and its process-wide lock.
//
// The first part of the module's rules (decomposition, the fold to ASCII,
// upper case, removals and the letters mapped one by one) reads each of
// these characters alone: a table, built once from those very rules, holds
// what they make of each. The second part, which tidies blanks, commas and
// hyphens by looking around them, is written out here as its rules read.
// Any text with another character (the middle dot among them, which the
// rules read by its neighbours) is left to ICU: the functions then answer
// false.
class ONOMIX_API LatinFastPath {
public:
    // The table, built on first use; thread-safe, read-only afterwards.
    static const LatinFastPath& instance();

    // The transliteration of a text of UTF-16 units (one a wchar_t), or of
    // UTF-8 bytes; false, with `result` unspecified, when the text holds a
    // character outside the table (or is not well-formed).
    bool transliterate(const std::wstring& text, std::string& result) const;
    bool transliterate(const std::string& utf8, std::string& result) const;
    // The same of `length` UTF-16 units (none when `units` is null).
    bool transliterate(const char16_t* units, int32_t length, std::string& result) const;

    // Whether the text is its own transliteration (then it is ASCII); false
    // also when the table cannot tell.
    bool isOwnTransliteration(const std::wstring& text) const;

    // The second part of the rules over ASCII text (what the first part
    // made): `out` is what the rules make of `in`, read rule by rule.
    static void tidy(const std::string& in, std::string& out);
    // Whether the second part leaves the ASCII text as it is, told without
    // running it (false also where it cannot tell so quickly).
    static bool leftAsIs(const std::string& text);

    // The code points the table reads.
    static bool inRange(uint32_t c) { return c < 0x250 || (c >= 0x1E00 && c < 0x1F00); }
    // Whether the table holds the code point (in range and read alone).
    bool reads(uint32_t c) const;

private:
    LatinFastPath();
    LatinFastPath(const LatinFastPath&) = delete;
    LatinFastPath& operator=(const LatinFastPath&) = delete;

    static size_t slot(uint32_t c) { return c < 0x250 ? c : 0x250 + (c - 0x1E00); }
    // Appends the first part's result for c; false for a character outside
    // the table.
    bool first(uint32_t c, std::string& out) const {
        if (!inRange(c)) return false;
        const Entry e = table_[slot(c)];
        if (e.length == UNREAD) return false;
        // Most characters make one letter.
        if (e.length == 1)
            out.push_back(pool_[e.offset]);
        else
            out.append(pool_, e.offset, e.length);
        return true;
    }
    // The second part over the ASCII text, in place.
    static void tidyInPlace(std::string& text);

    static const uint8_t UNREAD = 0xFF;
    struct Entry {
        uint16_t offset;
        uint8_t length;  // UNREAD: left to ICU
    };
    std::vector<Entry> table_;
    std::string pool_;
};

// The main transliterator of a module whose rules close with the built-in
// module's step ("::Latin-VRX;", as the script modules' rules do, so that
// their results come out tidied as Latin texts do): the rules before that
// step run through ICU, and the step itself through the table above
// whenever the table reads what they made, else through ICU as before. A
// text transliterated in part (other text around it) or incrementally goes
// through the rules as ICU compiles them whole, since the table reads whole
// texts only.
class ONOMIX_API LatinTailTransliterator : public icu::Transliterator, public LockFreeParts {
public:
    // The rules before a closing "::Latin-VRX;" statement; false when the
    // rules do not close with one on a line of its own or after a ";", or
    // when they hold a step with a filter (a global one would also
    // filter the closing step).
    static bool splitTail(const std::string& rules, std::string& head);
    // The transliterator of such rules, or null for other rules (the caller
    // compiles those whole). Errors in the rules raise what compiling them
    // whole raises.
    static icu::Transliterator* create(const std::string& id, const std::string& rules);

    LatinTailTransliterator(const LatinTailTransliterator& other);
    ~LatinTailTransliterator() override;
    LatinTailTransliterator* clone() const override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void rebuildLockFree() override;

protected:
    void handleTransliterate(icu::Replaceable& text, UTransPosition& pos, UBool incremental) const override;

private:
    LatinTailTransliterator(const std::string& id, icu::Transliterator* whole, icu::Transliterator* head,
                            icu::Transliterator* tail);
    LatinTailTransliterator& operator=(const LatinTailTransliterator&) = delete;

    std::unique_ptr<icu::Transliterator> whole_;  // every rule, the closing step among them
    std::unique_ptr<icu::Transliterator> head_;   // the rules before the closing step
    std::unique_ptr<icu::Transliterator> tail_;   // the closing step, where the table does not read
    const LatinFastPath& table_;
};

}  // namespace xlit
}  // namespace onomix

#endif
