/*
 * Turns summed name rows into the byte image of a letter trie. Rows reach entries_ through add,
 * addKey or addCsv, which fold each text into letter codes and sum counts per key and country
 * without wrapping. build then lays the map into an in-memory Trie, measures every subtree
 * bottom-up, and writes a fixed header followed by the nodes in depth-first order. The map, each
 * node's children and each node's records are all kept in ascending order, so the bytes depend
 * only on the summed contents, never on the order in which rows arrived.
 */
#include "kordex/ImageBuilder.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <vector>

#include "culture/KDX.h"
#include "runtime/zylio.h"

namespace onomix {
namespace kordex {

namespace {

// Ceiling applied only when a record is encoded; the sums in entries_ stay unclipped.
const std::uint64_t MAX_COUNT = static_cast<std::uint64_t>(kdx::MAX_COUNT);

// Sticks at the 64-bit maximum instead of wrapping, so further rows can never make a large sum
// small again.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// Bytes a subtree length needs (1 to 4).
int lengthBytes(std::uint64_t length) {
    // The 1-to-4 result is stored as bytes - 1 in two bits of a branch entry; for example, a
    // subtree of 300 bytes takes 2.
    if (length <= 0xff) return 1;
    if (length <= 0xffff) return 2;
    if (length <= 0xffffff) return 3;
    if (length <= 0xffffffffULL) return 4;
    throw std::runtime_error("a subtree of more than 4 GiB does not fit the image format");
}

// Size code of a data length: 1 to 3 bytes.
int dataLengthBytes(std::size_t length) {
    // Capped at 3 because the node header keeps this width in bits 5 and 6, where 0 means the node
    // has no data.
    if (length <= 0xff) return 1;
    if (length <= 0xffff) return 2;
    if (length <= 0xffffff) return 3;
    throw std::runtime_error("a data block of more than 16 MiB does not fit the image format");
}

void putBigEndian(std::string& out, std::uint64_t value, int bytes) {
    // Writes the low `bytes` bytes of value, most significant first; with bytes 0 it writes
    // nothing, which write relies on for nodes without data.
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Two-bit code of a count and the bytes that follow the code byte.
int countCode(std::uint64_t count) {
    // Codes 0 and 1 stand for the count itself and need no further bytes; code 2 means one byte
    // follows and code 3 means three, which covers the counts clipped to 16,777,215.
    if (count <= 1) return static_cast<int>(count);
    return count <= 0xff ? 2 : 3;
}

void putCount(std::string& out, std::uint64_t count) {
    const int code = countCode(count);
    if (code == 2) putBigEndian(out, count, 1);
    if (code == 3) putBigEndian(out, count, 3);
}

std::string encodeRecords(const ImageBuilder::Records& records) {
    std::string out;
    for (const auto& entry : records) {
        const Counts& c = entry.second;
        // Each record is the country byte, then one byte of four two-bit codes (SN in the top
        // bits, then F, M, UN), then the count bytes in that order. For SN 0, F 1, M 200 and UN
        // 70000 the codes byte is 0x1B, followed by 0xC8 and then 0x01 0x11 0x70.
        const std::uint64_t counts[4] = {std::min(c.sn, MAX_COUNT), std::min(c.f, MAX_COUNT), std::min(c.m, MAX_COUNT),
                                         std::min(c.un, MAX_COUNT)};
        out += static_cast<char>(entry.first);
        int codes = 0;
        for (std::uint64_t count : counts) codes = (codes << 2) | countCode(count);
        out += static_cast<char>(codes);
        for (std::uint64_t count : counts) putCount(out, count);
    }
    return out;
}

// The trie in memory, nodes by index, children in ascending letter code.
struct Node {
    std::vector<std::pair<int, std::size_t>> children;  // letter code, node index
    std::string data;                                   // encoded records; empty: no data
    bool hasData = false;
    std::uint64_t size = 0;  // bytes of the whole subtree
};

class Trie {
public:
    // Node 0 is the root. Each key walks or creates one child per letter code, and the node it
    // ends on gets the encoded records, so the empty key puts its data on the root itself.
    explicit Trie(const std::map<std::string, ImageBuilder::Records>& entries) : nodes_(1) {
        for (const auto& entry : entries) {
            std::size_t node = 0;
            for (char code : entry.first) node = child(node, static_cast<unsigned char>(code));
            nodes_[node].data = encodeRecords(entry.second);
            nodes_[node].hasData = true;
        }
        // Sizes must be known before writing, because a branch writes each child's subtree length
        // ahead of that child.
        measure(0);
    }

    std::uint64_t size() const { return nodes_[0].size; }

    void write(std::string& out) const { write(0, out); }

private:
    std::size_t child(std::size_t parent, int code) {
        auto& children = nodes_[parent].children;
        // The linear scan keeps children sorted by code, which the deterministic image order
        // relies on.
        auto at = children.begin();
        while (at != children.end() && at->first < code) ++at;
        if (at != children.end() && at->first == code) return at->second;
        const std::size_t index = nodes_.size();
        // The insert has to come before emplace_back: growing nodes_ may move every node and would
        // leave `children` dangling.
        nodes_[parent].children.insert(at, {code, index});
        nodes_.emplace_back();
        return index;
    }

    // Works post-order. A node's size is its header byte, its data length field and data, each
    // child's subtree, and for a branch one entry byte plus a length field per child. A leaf with
    // 6 data bytes is 8; a data-less node above it with that single child is 9; a branch over two
    // such leaves is 1 + 2 × (8 + 1 + 1) = 21.
    void measure(std::size_t index) {
        Node& node = nodes_[index];
        std::uint64_t size = 1 + node.data.size();
        if (node.hasData) size += static_cast<std::uint64_t>(dataLengthBytes(node.data.size()));
        for (const auto& c : node.children) {
            measure(c.second);
            const std::uint64_t childSize = nodes_[c.second].size;
            size += childSize;
            if (node.children.size() > 1) size += 1 + static_cast<std::uint64_t>(lengthBytes(childSize));
        }
        node.size = size;
    }

    void write(std::size_t index, std::string& out) const {
        const Node& node = nodes_[index];
        // Only a node with two or more children is a branch; a single child follows directly, with
        // its letter code in the header and no length entry.
        const bool branch = node.children.size() > 1;
        int header = 0;
        int dataBytes = 0;
        if (node.hasData) {
            dataBytes = dataLengthBytes(node.data.size());
            header |= dataBytes << 5;
        }
        if (branch) {
            // The branch bit 0x80 and the child count (at most 27 for codes 0 to 26, so bits 0 to
            // 4) share the byte with the data width in bits 5 and 6.
            header |= 0x80 | static_cast<int>(node.children.size());
        } else {
            header |= node.children.empty() ? kdx::NO_CHILD : node.children[0].first;
        }
        out += static_cast<char>(header);
        putBigEndian(out, node.data.size(), dataBytes);
        if (branch) {
            for (const auto& c : node.children) {
                const std::uint64_t childSize = nodes_[c.second].size;
                const int bytes = lengthBytes(childSize);
                // Each entry packs the length width minus one into bits 5 and 6 and the child's
                // letter code below them, then the subtree length. The subtrees then follow in the
                // same order, so a reader can skip one by its length.
                out += static_cast<char>(((bytes - 1) << 5) | c.first);
                putBigEndian(out, childSize, bytes);
            }
        }
        out += node.data;
        for (const auto& c : node.children) write(c.second, out);
    }

    std::vector<Node> nodes_;
};

bool readWhole(const std::string& text, std::uint64_t& value) {
    // Accepts digits only, at most 20 of them, with an overflow check: 18446744073709551615 is
    // read, 18446744073709551616 is refused.
    if (text.empty() || text.size() > 20) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

}  // namespace

std::string keyCodes(const std::string& text) {
    std::string codes;
    for (char c : text) {
        // Letters fold to 1 to 26 in either case, and the separator code stands for both blank and
        // '-', so "Mary Ann" and "Mary-Ann" give one key.
        if (c == ' ' || c == '-') {
            codes += static_cast<char>(kdx::SEPARATOR_CODE);
        } else if (c >= 'A' && c <= 'Z') {
            codes += static_cast<char>(c - 'A' + 1);
        } else if (c >= 'a' && c <= 'z') {
            codes += static_cast<char>(c - 'a' + 1);
        }
    }
    return codes;
}

std::string keyText(const std::string& codes) {
    std::string text;
    // This inverts keyCodes only for the codes that keyCodes produces; letters come back upper
    // case and every separator prints as '-'.
    for (char code : codes) text += code == kdx::SEPARATOR_CODE ? '-' : static_cast<char>('A' + code - 1);
    return text;
}

int countryNumber(const std::string& code) {
    if (code.size() != 2 || code[0] < 'A' || code[0] > 'Z' || code[1] < 'A' || code[1] > 'Z') return -1;
    // Only numbers 20 to 254 are searched, so lower numbers and 255 can be given only as a plain
    // number, which addCsv allows.
    for (int n = 20; n < 255; ++n) {
        if (std::strcmp(kdx::countryCodeIndex[n], code.c_str()) == 0) return n;
    }
    return -1;
}

void ImageBuilder::add(const std::string& text, int country, const Counts& counts) {
    addKey(keyCodes(text), country, counts);
}

void ImageBuilder::addKey(const std::string& codes, int country, const Counts& counts) {
    // Validation comes before the map access, because operator[] would otherwise create an empty
    // record for a rejected key.
    if (country < 0 || country > 255) throw std::runtime_error("country number outside 0 to 255");
    for (char code : codes) {
        if (code < 0 || code > 26) throw std::runtime_error("letter code outside 0 to 26");
    }
    // operator[] creates the key and the country's zero record on first use, so the rows of one
    // key and country accumulate here.
    Counts& sum = entries_[codes][country];
    sum.sn = saturatingAdd(sum.sn, counts.sn);
    sum.f = saturatingAdd(sum.f, counts.f);
    sum.m = saturatingAdd(sum.m, counts.m);
    sum.un = saturatingAdd(sum.un, counts.un);
}

void ImageBuilder::addCsv(const std::string& path) {
    {
        // The CSV reader cannot tell a missing file from an empty one.
        std::ifstream probe(path, std::ios::binary);
        if (!probe) throw std::runtime_error(path + ": cannot be opened");
    }
    io::CsvReader reader(path.c_str(), false);
    std::vector<std::string> fields;
    auto trimLine = [&fields]() {
        // Strips a carriage return from the last field only, so files with CRLF line ends read
        // like LF ones.
        if (!fields.empty() && !fields.back().empty() && fields.back().back() == '\r') fields.back().pop_back();
    };
    if (!reader.readRecord(fields)) throw std::runtime_error(path + ":1: no header line");
    trimLine();
    int text = -1, field = -1, country = -1, count = -1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const int column = static_cast<int>(i);
        // If a column name repeats, the later column wins; any other columns are ignored.
        if (fields[i] == "text") text = column;
        if (fields[i] == "field") field = column;
        if (fields[i] == "country") country = column;
        if (fields[i] == "count") count = column;
    }
    if (text < 0 || field < 0 || country < 0 || count < 0) {
        throw std::runtime_error(path + ":1: the header must name the columns text, field, country and count");
    }
    const std::size_t columns = fields.size();

    std::size_t line = 1;
    while (reader.readRecord(fields)) {
        ++line;
        trimLine();
        // A blank line reads as one empty field.
        if (fields.size() == 1 && fields[0].empty()) continue;  // blank line
        auto fail = [&](const std::string& what) {
            throw std::runtime_error(path + ":" + std::to_string(line) + ": " + what);
        };
        if (fields.size() != columns) {
            fail("expected " + std::to_string(columns) + " fields, found " + std::to_string(fields.size()));
        }
        const std::string codes = keyCodes(fields[text]);
        if (codes.empty()) fail("the text \"" + fields[text] + "\" has no letter");
        std::uint64_t value = 0;
        if (!readWhole(fields[count], value)) fail("count \"" + fields[count] + "\" is not a whole number");
        Counts counts;
        const std::string& kind = fields[field];
        if (kind == "surname") {
            counts.sn = value;
        } else if (kind == "given") {
            // A "given" row goes to UN; only "female" and "male" fill F and M.
            counts.un = value;
        } else if (kind == "female") {
            counts.f = value;
        } else if (kind == "male") {
            counts.m = value;
        } else {
            fail("field \"" + kind + "\" is none of given, surname, female, male");
        }
        int number = countryNumber(fields[country]);
        std::uint64_t raw = 0;
        // A known two-letter code is tried first, then a plain number from 0 to 255.
        if (number < 0 && readWhole(fields[country], raw) && raw <= 255) number = static_cast<int>(raw);
        if (number < 0) fail("country \"" + fields[country] + "\" is neither a known code nor a number 0 to 255");
        addKey(codes, number, counts);
    }
}

std::string ImageBuilder::build(bool withLength) const {
    Trie trie(entries_);
    // The header fields written below add up to 72 bytes: the 12-byte mark, "1234", the 4-byte
    // header length, "20" with two more bytes, the 8-byte image length at bytes 24 to 31, 8 zero
    // bytes and the 32-byte zero-padded title.
    const std::uint64_t length = kdx::HEADER_LENGTH + trie.size();

    std::string image;
    image.reserve(static_cast<std::size_t>(length));
    image.append("Q.V.R.Org.", 10);
    image += '\0';
    image += '\n';
    // A big-endian header: mark "1234", version "20".
    image.append("1234", 4);
    putBigEndian(image, kdx::HEADER_LENGTH, 4);
    image.append("20", 2);
    image += '\0';
    image += '\n';
    // Without the length this field is zero.
    putBigEndian(image, withLength ? length : 0, 8);
    image.append(8, '\0');
    static const char title[32] = "KDA intermediate format trie";
    image.append(title, sizeof title);
    trie.write(image);
    return image;
}

}  // namespace kordex
}  // namespace onomix
