#ifndef ONOMIX_CULTURE_KDX_H
#define ONOMIX_CULTURE_KDX_H

// Reader of the name-data trie: given names, surnames and name phrases, each
// key with per-country surname and given-name counts. The image belongs to the
// name-data library (libKordex.so, function rawKDX) and is read in place; a
// KDX keeps its address and, for an image of known length, a table of the
// first two steps of every lookup, filled once when it is made (a few hundred
// node reads): users build one for their life, and any number of threads may
// search one KDX at once.
//
// Image layout: a 72-byte header, then the root node. Keys are letter codes,
// 0 the word separator (blank or '-') and 1 to 26 the letters A to Z; every
// other character of a looked-up text is skipped. Bytes 24 to 31 of the
// header hold the length of the whole image, big-endian, or 0 when it is not
// known; with a length no read goes past it (a lookup that would stops as not
// found, a record past the end is not delivered, and the dump and
// traverseTrie report the damage). Without one, reads trust the image.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "runtime/export.h"

namespace onomix {
namespace kdx {

// Address of a node inside the image.
typedef const unsigned char* NodeAddress;

const int HEADER_LENGTH = 72;
const int SEPARATOR_CODE = 0;
// Low five bits of a node without children.
const int NO_CHILD = 31;
// Largest count a record can carry (three bytes).
const int MAX_COUNT = 16777215;

// Two-letter code of each country number as the image numbers its records:
// "!!" for 0 to 19, "**" for numbers without a country, "??" for 255. The
// numbering is the image's own; the country tables of the culture decision
// number a few countries differently and fold them when they read the counts.
extern ONOMIX_API const char countryCodeIndex[256][3];

// Receiver of a node's country records: reset() once, then one content() per
// record in ascending country order. Receivers live on their users' stacks and
// are never deleted through this interface.
class ONOMIX_API DataAccumulator {
public:
    virtual void reset() = 0;
    virtual void content(int country, int SN, int F, int M, int UN) = 0;

protected:
    ~DataAccumulator() = default;
};

// Sums a node's records over all countries. The sums stop at the largest int:
// a common name in many countries adds up to more than 32 bits hold.
class ONOMIX_API FieldCounts : public DataAccumulator {
public:
    int gnCount = 0;  // female + male + unknown-gender given-name counts
    int snCount = 0;  // surname counts

    void reset() override;
    void content(int country, int SN, int F, int M, int UN) override;
};

class KDX;

// Visitor of KDX::traverseTrie: onData for a node's data block, then onChild
// for each child until it returns false. Descending is the visitor's choice
// (it calls traverseTrie on the child itself).
class ONOMIX_API KDXVisitor {
public:
    virtual void onData(const KDX& kdx, const unsigned char* data, int length) = 0;
    virtual bool onChild(char letter, const KDX& kdx, NodeAddress node) = 0;

protected:
    ~KDXVisitor() = default;
};

class ONOMIX_API KDX {
public:
    // Where one step leads from the root and from each child of the root, by
    // letter code: every lookup starts with the root's entries and most go on
    // with one of its children's, the longest entry lists of the trie.
    struct Shortcuts {
        enum Outcome : unsigned char { Moved, Refused, Overrun };
        static const int CODES = 27;  // the separator and A to Z
        NodeAddress root;
        NodeAddress first[CODES];
        unsigned char firstOutcome[CODES];
        NodeAddress second[CODES][CODES];
        unsigned char secondOutcome[CODES][CODES];
    };

    // Reads the image that the name-data library hands over. Throws QLMN056E
    // when there is none and QLMS057E (detail 1 to 6) for a bad header.
    KDX();
    // Reads an image held by the caller, which keeps it alive and unchanged
    // while the KDX is used; at least the 72 header bytes must be readable.
    explicit KDX(const void* image);

    // Checks the header and finds the root; called by the constructors. For
    // an image of known length it also fills the shortcuts.
    void readPrologue();

    // The node of the key when it carries data, else null.
    NodeAddress getID(const std::string& key) const;
    // True when the key's node carries data, whose records were then fed to
    // the receiver; a missing key leaves the receiver untouched.
    bool containsKey(const std::string& key, DataAccumulator& receiver) const;
    // Number of token prefixes (tokens joined by one separator) that end on a
    // node with data; the records of the longest such prefix go to the
    // receiver. 0 leaves the receiver untouched.
    int longestMatch(const std::vector<std::string>& tokens, DataAccumulator& receiver) const;
    // Feeds the records of a node from getID or SearchState::addToken.
    void getData(NodeAddress node, DataAccumulator& receiver) const;
    // Visits one node (null: the root). Throws QLMS059E for a damaged node.
    void traverseTrie(NodeAddress node, KDXVisitor& visitor) const;
    // Writes every key with data and its records, depth first, to standard
    // output (or the given stream). Throws QLMS058E for damaged data.
    void dumpKDX() const;
    void dumpKDX(std::ostream& out) const;

    // Read a data length (0 to 3 bytes by the header byte's size code) or a
    // subtree length (1 to 4 bytes by the entry byte's size code) at the
    // cursor and advance it. The caller makes sure the bytes are there.
    int getDataLength(unsigned char header, const unsigned char*& cursor) const;
    long getChildSize(unsigned char entry, const unsigned char*& cursor) const;

    const unsigned char* image() const { return image_; }
    NodeAddress root() const { return root_; }
    // Image length from the header; 0 when the image does not give it.
    std::uint64_t length() const { return length_; }
    // Null for an image without a length: filling them reads nodes that no
    // lookup may ever read, which only a known length makes safe.
    const Shortcuts* shortcuts() const { return hasShortcuts_ ? &shortcuts_ : nullptr; }

private:
    friend class SearchState;

    const unsigned char* image_;
    NodeAddress root_;
    std::uint64_t length_;
    // First address past the image: reads end there. The largest address for
    // an image without a length.
    std::uintptr_t limit_;
    // Each step as the walk itself made it when the KDX was made, so a step
    // taken from them ends exactly as the walk would (same cursor, same
    // refusal, same overrun). A search state points into them: the KDX
    // outlives its search states.
    bool hasShortcuts_;
    Shortcuts shortcuts_;
};

// One incremental search: tokens are added one by one, each returning its
// node when that node carries data. Once a step fails the state stays failed.
// A state reads the table of the KDX it was made from: that KDX outlives it.
class ONOMIX_API SearchState {
public:
    // Returned by addToken for a token whose node carries no data.
    static const NodeAddress NOT_FOUND;

    explicit SearchState(const KDX& kdx);

    NodeAddress root;
    const unsigned char* cursor;
    bool matching;  // every step so far found its edge
    bool found;     // the last token ended on a node with data
    bool started;   // a token has been added

    // Steps along one separator (after the first token), then along the
    // token's characters; the node when it carries data, else NOT_FOUND.
    NodeAddress addToken(const std::string& token);
    // Resets the receiver and feeds it the records of the node. NOT_FOUND,
    // null and (in an image of known length) any address outside the image
    // deliver nothing.
    void visitData(NodeAddress node, DataAccumulator& receiver);

    // One step: blank and '-' along the separator, letters along their codes
    // in either case; any other character makes no step and returns dflt.
    bool advanceToNextNode(char c, bool dflt);
    // Moves the cursor from the node under it to its child of that code.
    bool skipOverChildren(int code);
    static bool matchesHeader(int code, unsigned char byte) { return (byte & 0x1f) == code; }
    int getDataLength(unsigned char header);
    long getChildSize(unsigned char entry);
    // n bytes at the cursor, big-endian; 0 when n is 0 or less.
    unsigned long readInteger(int n);
    // One count by its two-bit code; adds the bytes read to byteCount.
    int readDataEntryInteger(int code, int& byteCount);
    // Feeds the records of the node under the cursor to the receiver.
    void handleData(DataAccumulator& receiver);

    // The dump: the subtree under the cursor, whose key so far is given.
    void traverseTrie(const std::string& key, std::ostream& out);
    // The dump: the records of a data block of the given length.
    void readNodeData(const std::string& key, int length, std::ostream& out);

private:
    friend class KDX;

    // True when n bytes at the cursor lie inside the image; otherwise the
    // state is marked overrun and the cursor parked at the limit. Inline, as
    // is take(): every step of a lookup calls them once per byte it reads.
    bool fits(std::uint64_t n) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(cursor);
        if (at <= limit_ && limit_ - at >= n) return true;
        return overrun();
    }
    bool overrun();
    // n bytes (0 to 4) at the cursor, big-endian; 0 past the end of the image.
    unsigned long take(int n) {
        if (n <= 0 || !fits(static_cast<std::uint64_t>(n))) return 0;
        unsigned long value = 0;
        for (int i = 0; i < n; ++i) value = (value << 8) | *cursor++;
        return value;
    }

    // One step by the KDX's shortcuts; false when they do not hold it.
    bool shortcut(int code, bool& moved);
    // The walk along the entries of the node under the cursor.
    bool walkChildren(int code);

    std::uintptr_t base_;   // first byte of the image
    std::uintptr_t limit_;  // as KDX::limit_
    bool overrun_;
    const KDX::Shortcuts* shortcuts_;  // null: every step walks
    // The root child the last step went to by the shortcuts, else -1.
    int row_;
};

}  // namespace kdx
}  // namespace onomix

#endif
