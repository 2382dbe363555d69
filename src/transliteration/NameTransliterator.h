#ifndef ONOMIX_TRANSLITERATION_NAMETRANSLITERATOR_H
#define ONOMIX_TRANSLITERATION_NAMETRANSLITERATOR_H

#include <memory>
#include <string>
#include <vector>

#include <unicode/rep.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "runtime/export.h"
#include "transliteration/RuleRunner.h"

namespace onomix {
namespace xlit {

class AutoDetectTransliterator;
class TransliteratorModule;

// The process-wide "AutoDetect-ASCII" prototype; null until startUp. ICU's
// registry owns it. It chooses among every module installed in the process
// so far; a service chooses among its own modules only (autoDetectOf).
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
    // Everything that decides what installing the module installs: two
    // modules of one fingerprint transliterate every text alike.
    static std::string fingerprint(const TransliteratorModule& module);
    static std::string getVersion();
    // The ids of the sub-transliterators a module read from a rules file
    // installed (its sections but the last), in file order; none for a
    // module not installed or not read from a file.
    static std::vector<std::string> sectionsOf(const std::string& moduleId);

    // A module installed with rule sets that run on ICU's own transliterator
    // (with ICU's lock), because the rule runner does not give ICU's results
    // for a form they hold (RuleRunner.h), and those rule sets with the form.
    struct ModuleOnIcu {
        std::string module;
        std::vector<IcuRuleSet> ruleSets;
    };
    // The modules installed so since the last call, in the order installed
    // (each once: installing it again records nothing).
    static std::vector<ModuleOnIcu> takeModulesOnIcu();

    // An "AutoDetect-ASCII" of its own that chooses among the built-in
    // module and the named modules only, in that order (each id once),
    // whatever else the process installed: the transliterator of one
    // service, whose configuration names its modules. Ids of modules that
    // take no part in automatic choice, or that are not installed, add
    // nothing. Starts the registry up when needed.
    static std::unique_ptr<NameTransliterator> autoDetectOf(const std::vector<std::string>& modules,
                                                            UnknownCharAction action);

    // A new instance of the registered transliterator id (QLMT047E with the id
    // when ICU has none). The action applies to filter-checking and
    // auto-detect transliterators; others ignore it.
    NameTransliterator(const std::string& id, UnknownCharAction action);
    ~NameTransliterator();

    // An instance of its own with the same transliterator, action and
    // modules (those installed since this one was made are not among them),
    // for another thread. This instance is only read.
    std::unique_ptr<NameTransliterator> copy() const;

    // Transliterates UTF-8 text in place. On any failure (QLMT045E for
    // malformed UTF-8 with the 1-based offset of the bad byte, QLMT049E for
    // untolerated characters or a "__NOPINYIN__" result, errors of the
    // modules) the text is left as it was.
    void transliterate(std::string& text);

    // The module that did the work: for "AutoDetect-ASCII", the module the
    // last call chose; otherwise the instance's own id.
    std::string lastTransliteratorIDUsed() const;
    std::string getTranslitName() const;
    // For an "AutoDetect-ASCII" instance, the id of the module that would
    // transliterate the whole UTF-8 text (see AutoDetectTransliterator);
    // empty when none would, or for any other instance. Only reads it.
    std::string moduleFor(const std::string& text) const;
    // The same for a text already in UTF-16.
    std::string moduleForUnicode(const icu::UnicodeString& text) const;

private:
    NameTransliterator() = default;
    NameTransliterator(const NameTransliterator&) = delete;
    NameTransliterator& operator=(const NameTransliterator&) = delete;

    std::unique_ptr<icu::Transliterator> instance;
};

// Common part of the UTF-8 adapters below, through which ICU transliterates
// UTF-8 text. ASCII text is read and edited byte by byte where the adapter
// keeps it; once that is no longer possible the text moves once into a
// UTF-16 copy, which the adapter writes back when it is destroyed. Reading
// is the same whatever holds the bytes; each adapter brings its bytes and
// its own rules for editing them.
class ONOMIX_API Utf8Replaceable : public icu::Replaceable {
public:
    ~Utf8Replaceable() override;

    void extractBetween(int32_t start, int32_t limit, icu::UnicodeString& out) const override;
    UBool hasMetaData() const override;

    bool isAsciiMode() const { return asciiMode; }
    // The text for a reader that goes through it a character at a time (the
    // rule runner), valid until the next edit: its bytes while it is ASCII
    // (one unit a byte), else its UTF-16 units (null when that copy is
    // bogus); the other pointer null.
    void readInPlace(const char*& ascii, const char16_t*& units, int32_t& length) const {
        if (asciiMode) {
            ascii = view;
            units = nullptr;
            length = viewLength;
        } else {
            ascii = nullptr;
            units = unicodeText.getBuffer();
            length = unicodeText.length();
        }
    }

protected:
    Utf8Replaceable();
    Utf8Replaceable(const Utf8Replaceable& other);

    int32_t getLength() const override;
    char16_t getCharAt(int32_t offset) const override;
    UChar32 getChar32At(int32_t offset) const override;

    // The adapter's text while it is edited in place.
    virtual const char* bytes() const = 0;
    virtual int32_t byteLength() const = 0;

    // Checks the n bytes of text the adapter starts with: malformed UTF-8
    // fails (QLMT045E), text that is not ASCII moves to UTF-16 at once.
    void adopt(const char* text, size_t n);
    void toUnicodeMode();
    // To be called after every edit in place: ICU reads the text a character
    // at a time, several times for each rule it tries, so reading goes
    // through a copy of bytes() and byteLength() rather than two virtual
    // calls a character.
    void bytesChanged() {
        view = bytes();
        viewLength = byteLength();
    }

    bool asciiMode;
    icu::UnicodeString unicodeText;

private:
    Utf8Replaceable& operator=(const Utf8Replaceable&) = delete;

    // bytes() and byteLength() as of the last edit (ASCII mode only).
    const char* view = nullptr;
    int32_t viewLength = 0;
};

// Adapter over a std::string. ASCII text is edited in the string itself as
// long as every replacement is ASCII. Malformed UTF-8 fails at construction
// (QLMT045E).
class ONOMIX_API StdStringReplaceable : public Utf8Replaceable {
public:
    explicit StdStringReplaceable(std::string& target);
    ~StdStringReplaceable() override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) override;
    void copy(int32_t start, int32_t limit, int32_t dest) override;
    StdStringReplaceable* clone() const override;

protected:
    const char* bytes() const override;
    int32_t byteLength() const override;

private:
    StdStringReplaceable(const StdStringReplaceable& other);
    StdStringReplaceable& operator=(const StdStringReplaceable&) = delete;

    std::string* target;
};

// The same over a fixed character buffer of `capacity` bytes holding `length`
// bytes of text. The text always ends with a NUL inside the buffer: a result
// that does not fit is cut at a character boundary to at most capacity - 1
// bytes.
class ONOMIX_API CharBufferReplaceable : public Utf8Replaceable {
public:
    CharBufferReplaceable(char* buffer, int length, int capacity);
    ~CharBufferReplaceable() override;

    UClassID getDynamicClassID() const override;
    static UClassID getStaticClassID();

    void handleReplaceBetween(int32_t start, int32_t limit, const icu::UnicodeString& text) override;
    void copy(int32_t start, int32_t limit, int32_t dest) override;
    CharBufferReplaceable* clone() const override;

protected:
    const char* bytes() const override;
    int32_t byteLength() const override;

private:
    CharBufferReplaceable(const CharBufferReplaceable& other);
    CharBufferReplaceable& operator=(const CharBufferReplaceable&) = delete;
    // Whether a text of n bytes still leaves room for the terminating NUL.
    bool fits(long n) const { return n < capacity; }

    char* buffer;
    int bufferLength;  // bytes of text in the buffer
    int capacity;
};

}  // namespace xlit
}  // namespace onomix

#endif
