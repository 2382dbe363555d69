#ifndef ONOMIX_RUNTIME_ZYLCFGREADER_H
#define ONOMIX_RUNTIME_ZYLCFGREADER_H

#include <memory>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/ustring.h"

namespace onomix {

// Reader of the library's INI-style files: "[name]" section headers,
// "key=value" entry lines, '#' starts a comment anywhere on a line. The whole
// file is read once into one buffer and cut into lines in place; lookups are
// linear scans, which suits small files read once at start-up.
//
// Lookup rules:
// - Section and key names compare ASCII-case-insensitively.
// - Only the first section of a name is ever consulted; later sections of the
//   same name are listed by sectionNames() but otherwise invisible.
// - value() and exists() match a line whose text up to the key's length equals
//   the key and is followed directly by '=' ("Key = x" is not found by "Key").
//   entries() and values() split lines at their first '=' instead, so they
//   see such lines as the name "Key ".
//
// The reader never raises: a file that cannot be read leaves `loaded` false
// and every lookup answers with its default. A file it cannot read whole
// (remarks(): a NUL byte, bytes that are not UTF-8 text, a non-character
// (U+FDD0 to U+FDEF, the last two code points of a plane), a section header
// without ']', a line that is neither header, key line nor comment, a line
// above every header) is read as far as it goes; its callers refuse such a
// file with faultText(), which names the file and the line.
class ONOMIX_API CfgReader {
public:
    struct Entry {
        ustring name;       // text before the first '=', untrimmed
        ustring value;      // text after it, untrimmed; empty when the line has none
        unsigned line = 0;  // its line in the file, from 1
    };

    // A line that is neither a section header, a key line ("key=value") nor
    // a comment, or one that no section takes; lookups pass over it or use
    // it as a bare word, as the rules above say. Readers report these so that
    // a mistyped file does not go unnoticed.
    struct Remark {
        unsigned line;     // from 1
        std::string text;  // the line as kept: comment cut, trailing blanks gone
        const char* what;  // why the line is remarked on
    };
    typedef std::vector<Entry> Entries;

    struct Section {
        const char* name;  // text between the brackets, blanks included
        unsigned first;    // index into lines of the section's first entry line
        unsigned end;      // one past its last entry line
        unsigned line;     // of its header in the file, from 1
    };

    explicit CfgReader(const char* path);
    CfgReader(const CfgReader&) = delete;
    CfgReader& operator=(const CfgReader&) = delete;

    // Reads path into the reader, replacing whatever it held.
    void load(const char* path);

    // Text after the '=' of the first matching entry, else def (null: empty).
    ustring value(const char* section, const char* key, const char* def) const;
    // Text after the '=' of the first matching entry, null when none matches;
    // valid as long as the reader.
    const char* rawValue(const char* section, const char* key) const;
    // The first matching entry read as a decimal integer (leading white space
    // and a sign accepted, reading stops at the first other character, no
    // digits give 0), else def. Values beyond the int range saturate instead of
    // wrapping.
    int value(const char* section, const char* key, int def) const;
    // False for a null or empty or missing section; true for a null or empty
    // key when the section exists; otherwise whether value() would match.
    bool exists(const char* section, const char* key) const;
    void entries(const char* section, Entries& out) const;
    // Values of every entry whose name equals key; a line without '=' whose
    // whole text equals key contributes an empty value.
    void values(const char* section, const char* key, std::vector<ustring>& out) const;
    void sectionNames(std::vector<ustring>& out) const;
    // The line of the header of the index-th section of sectionNames(), 0
    // for an index beyond them.
    unsigned sectionLine(size_t index) const;
    // The lines of the file that are remarked on, in file order: a byte
    // that is not text (a control character other than tab, line feed and
    // carriage return, or malformed UTF-8: `text` is the byte, "0x01"), a
    // non-character (`text` is its code point, "U+FFFE"), a
    // section header without its closing ']' (read as an entry line), an
    // entry line without '=', a line above the first section header, and the
    // place of a NUL byte, which ends the text.
    const std::vector<Remark>& remarks() const { return remarks_; }
    // "PATH: line N: WHY: LINE" for the first remark (the line quoted as an
    // error shows it, runtime/TextCharacters.h), "" for a file without any:
    // the text a caller refuses the file with.
    std::string faultText(const std::string& path) const;
    // Why a file that did not load could not be read ("no such file", "a
    // folder, not a file", "no permission to read it" ...); "" once loaded.
    const std::string& unreadable() const { return unreadable_; }

    bool loaded;

    // Files larger than this are not read (loaded stays false).
    static constexpr size_t MAX_FILE_SIZE = 256u * 1024u * 1024u;

private:
    const Section* findSection(const char* section) const;
    const char* findLine(const Section& s, const char* key) const;
    void clear();
    void findBytesNotText(const char* text, const char* end);

    // The file's text, cut into lines in place; lines and sections point
    // into it.
    std::unique_ptr<char[]> buffer;
    std::vector<const char*> lines;
    std::vector<unsigned> lineNumbers;  // of each of lines
    std::vector<Section> sections;
    std::vector<Remark> remarks_;
    std::string unreadable_;
};

// Typed readers of one key. The default is written as text and looked up like
// file text; a malformed value raises PxException 31 with the text
// key + "=" + value.
//
// validInt: optional leading sign, then decimal digits, blanks around allowed;
// a value outside the int range is refused rather than wrapped.
ONOMIX_API int validInt(const CfgReader& reader, const ustring& section, const char* key, int def);
// validDouble: optional leading sign, decimal digits and at most one '.'; no
// exponent. A missing key yields the default rounded to six significant
// digits and is never refused, whatever its printed form. A value too large
// for a double is refused.
ONOMIX_API double validDouble(const CfgReader& reader, const ustring& section, const char* key, double def);
// validBool: "true", "yes", "t", "y" (any case) or "1"; "false", "no", "f",
// "n" (any case) or "0". The value is not trimmed.
ONOMIX_API bool validBool(const CfgReader& reader, const ustring& section, const char* key, bool def);

}  // namespace onomix

#endif
