#ifndef ONOMIX_TRANSLITERATION_NAMETRANSLITERATOR_H
#define ONOMIX_TRANSLITERATION_NAMETRANSLITERATOR_H

#include <string>

#include <unicode/rep.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "runtime/export.h"

namespace onomix {
namespace xlit {

class AutoDetectTransliterator;
class TransliteratorModule;

// The process-wide "AutoDetect-ASCII" prototype; null until startUp. ICU's
// registry owns it.
extern ONOMIX_API AutoDetectTransliterator* autoDetect;

// Face of the transliteration subsystem. The statics start ICU's registry for
// the library and install modules; an instance owns one transliterator
// created by id and converts UTF-8 text in place.
//
// Installation is serialised internally; still, install every module before
// creating the transliterators that should see it, since ICU hands out
// copies of the registered prototypes.
class ONOMIX_API NameTransliterator {
public:
    // What happens to characters the chosen module does not tolerate.
    enum UnknownCharAction {
        REPORT = 0,  // throw QLMT049E
        REMOVE = 1,  // delete them
        LEAVE = 2    // keep them untouched, transliterate the rest
    };

    static constexpr const char* AUTO_DETECT = "AutoDetect-ASCII";

    // Registers "AutoDetect-ASCII" and the built-in "Latin-VRX"; effective on
    // the first call only.
    static void startUp();
    // Releases ICU's process-wide data. Nothing of this subsystem may be used
    // afterwards.
    static void shutDown();
    // Reads a rules file and installs it; returns its transliterator id.
    static std::string installModule(const std::string& path);
    // Installs a module. The same module (same rules) installed again is
    // harmless; a module whose id is already taken by other rules or by any
    // other transliterator fails with QLMT046E and the id as message.
    static void installModule(const TransliteratorModule& module);
    static std::string getVersion();

    // A new instance of the registered transliterator id (QLMT047E with the id
    // when ICU has none). The action applies to filter-checking and
    // auto-detect transliterators; others ignore it.
    NameTransliterator(const std::string& id, UnknownCharAction action);
    ~NameTransliterator();

    // Transliterates UTF-8 text in place. On any failure (QLMT045E for
    // malformed UTF-8 with the 1-based offset of the bad byte, QLMT049E for
    // untolerated characters or a "__NOPINYIN__" result, errors of the
    // modules) the text is left as it was.
    void transliterate(std::string& text);

    // The module that did the work: for "AutoDetect-ASCII", the module the
    // last call chose; otherwise the instance's own id.
    std::string lastTransliteratorIDUsed() const;
    std::string getTranslitName() const;

private:
    NameTransliterator(const NameTransliterator&) = delete;
    NameTransliterator& operator=(const NameTransliterator&) = delete;

    icu::Transliterator* instance;
};

// Lets ICU transliterate a UTF-8 string. ASCII text is edited byte by byte in
// the string itself as long as every replacement is ASCII; otherwise the text
// moves once into a UTF-16 copy that is written back as UTF-8 when the
// adapter is destroyed. Malformed UTF-8 fails at construction (QLMT045E).
class ONOMIX_API StdStringReplaceable : public icu::Replaceable {
public:
    explicit StdStringReplaceable(std::string& target);
    ~StdStringReplaceable() override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void extractBetween(int32_t start, int32_t limit, icu::UnicodeString& out) const override;
    void handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) override;
    void copy(int32_t start, int32_t limit, int32_t dest) override;
    UBool hasMetaData() const override;
    StdStringReplaceable* clone() const override;

    bool isAsciiMode() const { return asciiMode; }

protected:
    int32_t getLength() const override;
    char16_t getCharAt(int32_t offset) const override;
    UChar32 getChar32At(int32_t offset) const override;

private:
    StdStringReplaceable(const StdStringReplaceable& other);
    StdStringReplaceable& operator=(const StdStringReplaceable&) = delete;
    void toUnicodeMode();

    bool asciiMode;
    std::string* target;
    icu::UnicodeString unicodeText;
};

// The same over a fixed character buffer of `capacity` bytes holding `length`
// bytes of text. The text always ends with a NUL inside the buffer: a result
// that does not fit is cut at a character boundary to at most capacity - 1
// bytes.
class ONOMIX_API CharBufferReplaceable : public icu::Replaceable {
public:
    CharBufferReplaceable(char* buffer, int length, int capacity);
    ~CharBufferReplaceable() override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void extractBetween(int32_t start, int32_t limit, icu::UnicodeString& out) const override;
    void handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) override;
    void copy(int32_t start, int32_t limit, int32_t dest) override;
    UBool hasMetaData() const override;
    CharBufferReplaceable* clone() const override;

    bool isAsciiMode() const { return asciiMode; }

protected:
    int32_t getLength() const override;
    char16_t getCharAt(int32_t offset) const override;
    UChar32 getChar32At(int32_t offset) const override;

private:
    CharBufferReplaceable(const CharBufferReplaceable& other);
    CharBufferReplaceable& operator=(const CharBufferReplaceable&) = delete;
    void toUnicodeMode();
    // Whether a text of n bytes still leaves room for the terminating NUL.
    bool fits(long n) const { return n < capacity; }

    bool asciiMode;
    char* buffer;
    int bufferLength;  // bytes of text in the buffer
    int capacity;
    icu::UnicodeString unicodeText;
};

}  // namespace xlit
}  // namespace onomix

#endif
