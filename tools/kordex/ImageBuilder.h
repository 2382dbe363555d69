#ifndef ONOMIX_TOOLS_KORDEX_IMAGEBUILDER_H
#define ONOMIX_TOOLS_KORDEX_IMAGEBUILDER_H

// Writes name-data trie images: the embedded image of libKordex.so from the
// name corpus, and small fixture images for tests. The same input always
// gives the same bytes, whatever the order of its rows.
//
// Input rows carry a name text, a field, a country and a count. The text is
// turned into a key as a lookup reads it (blank and '-' separate words,
// letters count in either case, everything else is skipped: O'NEIL is
// ONEIL); the rows of one key and country are summed, surname counts into SN,
// given-name counts into UN (F and M for fixtures that ask for them), and
// each count is clipped to the 16,777,215 an image record can hold.

#include <cstdint>
#include <map>
#include <string>

namespace onomix {
namespace kordex {

// The four counts of one key in one country, before clipping.
struct Counts {
    std::uint64_t sn = 0;  // surname
    std::uint64_t f = 0;   // female given name
    std::uint64_t m = 0;   // male given name
    std::uint64_t un = 0;  // given name of unknown gender
};

// Letter codes of a text as a lookup reads it: 0 for blank and '-', 1 to 26
// for the letters; other characters give nothing.
std::string keyCodes(const std::string& text);
// A key as the dump prints it: '-' for the separator, then the letters.
std::string keyText(const std::string& codes);
// Country number of a two-letter code in the image's numbering, or -1.
int countryNumber(const std::string& code);

class ImageBuilder {
public:
    // Records of one key by country number.
    typedef std::map<int, Counts> Records;

    // Adds the counts to the record of the country (0 to 255; fixtures may
    // use numbers without a country) under the key that a lookup of the
    // text reads. The empty key is the root.
    void add(const std::string& text, int country, const Counts& counts);
    // The same for a key given as letter codes (0 to 26 each).
    void addKey(const std::string& codes, int country, const Counts& counts);

    // Adds every row of a CSV file with a header line that names at least the
    // columns text, field, country and count (others, such as culture, are
    // skipped). field: given, surname, female or male; country: a two-letter
    // code or a number 0 to 255; count: a whole number. Throws
    // std::runtime_error naming the file and line of the first bad row.
    void addCsv(const std::string& path);

    // The image. With the length (the default) its header carries the image
    // length at bytes 24 to 31, so readers never read past it.
    std::string build(bool withLength = true) const;

    // What the image holds, by key (letter codes) and country, summed but not
    // yet clipped: also the input of per-country statistics.
    const std::map<std::string, Records>& entries() const { return entries_; }

private:
    std::map<std::string, Records> entries_;
};

}  // namespace kordex
}  // namespace onomix

#endif
