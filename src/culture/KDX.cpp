/*
 * Reads a compiled letter trie of name data held in memory. The prologue is checked once; lookups
 * then walk node by node, one letter code per step, and deliver the per-country count records of
 * the node reached. A node is a header byte (bit 7 marks a branch, bits 5 and 6 give how many
 * bytes hold the data length, and the low five bits give the entry count or the single child's
 * code), a branch's entry list, its data, then its children's subtrees laid out in order. KDX
 * holds the image, its bounds and a precomputed table of the first two steps from the root. Each
 * query builds a SearchState that holds the cursor and reuses that table.
 */
#include "culture/KDX.h"

#include <climits>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"

// The name-data library's one entry point.
extern "C" const void* rawKDX(void);

namespace onomix {
namespace kdx {

namespace {

// Header bit marking a node with a list of child entries; without it, the low five bits name at
// most one child directly.
const unsigned char BRANCH = 0x80;

// Bits 5 and 6: for a header, the number of data-length bytes (0 to 3); for a branch entry, one
// less than the number of subtree-size bytes.
int sizeCode(unsigned char byte) { return (byte >> 5) & 3; }

char letterOf(int code) { return code == SEPARATOR_CODE ? '-' : static_cast<char>('A' + code - 1); }

// Reads at a local position, never past the limit.
struct Reader {
    const unsigned char* at;
    std::uintptr_t limit;

    Reader(const unsigned char* start, std::uintptr_t end) : at(start), limit(end) {}

    // Compares as integers, so a position already past the limit reports no room instead of
    // wrapping around.
    bool room(std::uint64_t n) const {
        const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(at);
        return here <= limit && limit - here >= n;
    }
    bool byte(std::uint64_t& value) {
        if (!room(1)) return false;
        value = *at++;
        return true;
    }
    // n bytes, big-endian.
    bool number(int n, std::uint64_t& value) {
        if (!room(static_cast<std::uint64_t>(n))) return false;
        value = 0;
        for (int i = 0; i < n; ++i) value = (value << 8) | *at++;
        return true;
    }
    bool skip(std::uint64_t n) {
        if (!room(n)) return false;
        at += n;
        return true;
    }
};

// The check number tells which prologue test failed, 1 to 6 in readPrologue's order.
[[noreturn]] void headerFailure(int check) { throw Exception(1, 'S', 57, "", check); }

[[noreturn]] void malformedNode() { throw Exception(0, 'S', 59, "Malformed node"); }

[[noreturn]] void dumpFailure(const std::string& text) { throw Exception(0, 'S', 58, text); }

}  // namespace

// ---------------------------------------------------------------- FieldCounts

void FieldCounts::reset() {
    gnCount = 0;
    snCount = 0;
}

// The country argument is ignored: given-name uses add F, M and UN, surname uses add SN. Both sums
// are taken in 64 bits and capped at INT_MAX, so a count near the limit saturates instead of
// wrapping.
void FieldCounts::content(int, int SN, int F, int M, int UN) {
    const long long gn = static_cast<long long>(gnCount) + F + M + UN;
    const long long sn = static_cast<long long>(snCount) + SN;
    gnCount = gn > INT_MAX ? INT_MAX : static_cast<int>(gn);
    snCount = sn > INT_MAX ? INT_MAX : static_cast<int>(sn);
}

// ------------------------------------------------------------------------ KDX

KDX::KDX() : KDX(rawKDX()) {}

// The limit starts unbounded so that the prologue can be read before the image length is known;
// readPrologue narrows it.
KDX::KDX(const void* image)
    : image_(static_cast<const unsigned char*>(image)), root_(nullptr), length_(0), limit_(UINTPTR_MAX),
      hasShortcuts_(false) {
    if (image_ == nullptr) throw Exception(1, 'N', 56, "Could not load KDX Library");
    readPrologue();
}

void KDX::readPrologue() {
    static const unsigned char owner[12] = {'Q', '.', 'V', '.', 'R', '.', 'O', 'r', 'g', '.', 0, '\n'};
    static const char title[32] = "KDA intermediate format trie";  // 28 characters, then NULs
    const unsigned char* p = image_;
    if (std::memcmp(p, owner, sizeof owner) != 0) headerFailure(1);
    const bool little = std::memcmp(p + 12, "4321", 4) == 0;
    if (!little && std::memcmp(p + 12, "1234", 4) != 0) headerFailure(2);
    if (std::memcmp(p + 20, little ? "02" : "20", 2) != 0) headerFailure(3);
    std::uint32_t headerLength = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char byte = p[little ? 19 - i : 16 + i];
        headerLength = (headerLength << 8) | byte;
    }
    if (p[22] != 0 || p[23] != '\n') headerFailure(4);
    if (std::memcmp(p + 40, title, sizeof title) != 0) headerFailure(5);
    if (headerLength != HEADER_LENGTH) headerFailure(6);

    root_ = image_ + HEADER_LENGTH;
    length_ = 0;
    // The image length is read big-endian whatever the byte-order mark says.
    for (int i = 24; i < 32; ++i) length_ = (length_ << 8) | p[i];
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(image_);
    hasShortcuts_ = false;
    // With no length, or one that would wrap past the top of the address space, the limit stays at
    // its maximum and no shortcut table is built, so every lookup walks from the root.
    if (length_ == 0 || length_ > UINTPTR_MAX - start) {
        limit_ = UINTPTR_MAX;
        return;
    }
    limit_ = start + static_cast<std::uintptr_t>(length_);

    // The walker has no shortcuts yet: every step below is the walk's own.
    SearchState walker(*this);
    // Each step clears the overrun flag so one failed step does not taint the next. An overrun is
    // kept as its own outcome so that a shortcut taken later reproduces it.
    auto step = [&walker](NodeAddress from, int code, NodeAddress& to, unsigned char& outcome) {
        walker.cursor = from;
        walker.overrun_ = false;
        if (walker.walkChildren(code)) {
            to = walker.cursor;
            outcome = Shortcuts::Moved;
        } else {
            to = nullptr;
            outcome = walker.overrun_ ? Shortcuts::Overrun : Shortcuts::Refused;
        }
    };
    Shortcuts& s = shortcuts_;
    s.root = root_;
    for (int first = 0; first < Shortcuts::CODES; ++first) {
        step(root_, first, s.first[first], s.firstOutcome[first]);
        for (int second = 0; second < Shortcuts::CODES; ++second) {
            // A second step is only taken from a node the first step reached; every other
            // second-row slot is refused.
            if (s.firstOutcome[first] == Shortcuts::Moved) {
                step(s.first[first], second, s.second[first][second], s.secondOutcome[first][second]);
            } else {
                s.second[first][second] = nullptr;
                s.secondOutcome[first][second] = Shortcuts::Refused;
            }
        }
    }
    hasShortcuts_ = true;
}

NodeAddress KDX::getID(const std::string& key) const {
    SearchState state(*this);
    NodeAddress node = state.addToken(key);
    // addToken returns NOT_FOUND on a miss; getID hands back null instead.
    return state.found ? node : nullptr;
}

bool KDX::containsKey(const std::string& key, DataAccumulator& receiver) const {
    SearchState state(*this);
    NodeAddress node = state.addToken(key);
    // The receiver is reset and filled only on a match; on a miss it is left untouched.
    if (state.found) state.visitData(node, receiver);
    return state.found;
}

// Counts every token after which the walk stands on a data node, and delivers the data of the last
// such node. For MARY, ANN, SMITH, where MARY and MARY ANN SMITH carry data but MARY ANN does not,
// the result is 2 with the data of the full key. The loop stops at the first token that leaves the
// trie.
int KDX::longestMatch(const std::vector<std::string>& tokens, DataAccumulator& receiver) const {
    SearchState state(*this);
    int count = 0;
    NodeAddress last = nullptr;
    for (const std::string& token : tokens) {
        if (!state.matching) break;
        NodeAddress node = state.addToken(token);
        if (state.found) {
            ++count;
            last = node;
        }
    }
    if (count == 0) return 0;
    state.visitData(last, receiver);
    return count;
}

void KDX::getData(NodeAddress node, DataAccumulator& receiver) const {
    SearchState state(*this);
    state.visitData(node, receiver);
}

void KDX::traverseTrie(NodeAddress node, KDXVisitor& visitor) const {
    SearchState state(*this);
    if (node == nullptr) {
        node = root_;
    } else if (reinterpret_cast<std::uintptr_t>(node) < reinterpret_cast<std::uintptr_t>(root_)) {
        malformedNode();
    }
    state.cursor = node;
    if (!state.fits(1)) malformedNode();
    const unsigned char header = *state.cursor++;
    const int dataLength = state.getDataLength(header);
    if (state.overrun_) malformedNode();

    // At most 31 entries: the count has five bits.
    char letters[32];
    long sizes[32];
    int children = 0;
    if (header & BRANCH) {
        const int entries = header & 0x1f;
        for (int i = 0; i < entries; ++i) {
            if (!state.fits(1)) malformedNode();
            const unsigned char entry = *state.cursor++;
            const int code = entry & 0x1f;
            // Codes above 26 cannot name a child letter in a branch entry.
            if (code > 26) throw Exception(0, 'S', 59, "proxyToChar()");
            const long size = state.getChildSize(entry);
            if (state.overrun_) malformedNode();
            letters[children] = letterOf(code);
            sizes[children++] = size;
        }
    } else if ((header & 0x1f) <= 26) {
        letters[children] = letterOf(header & 0x1f);
        sizes[children++] = 0;
    }

    const unsigned char* data = state.cursor;
    if (!state.fits(static_cast<std::uint64_t>(dataLength))) malformedNode();
    // Every child must start inside the image, and the subtrees of a branch
    // node must end inside it too.
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(data) + static_cast<std::uintptr_t>(dataLength);
    if (children > 0) {
        std::uint64_t extent = 0;
        for (int i = 0; i < children; ++i) extent += static_cast<std::uint64_t>(sizes[i]);
        // Example: if the children's sizes are 10 and 4, fourteen bytes must fit between first and
        // the limit.
        if (first >= limit_ || extent > limit_ - first) malformedNode();
    }

    if (dataLength > 0) visitor.onData(*this, data, dataLength);
    std::uintptr_t child = first;
    for (int i = 0; i < children; ++i) {
        // Each child starts where the previous subtree ends; a visitor returning false skips the
        // remaining children.
        if (!visitor.onChild(letters[i], *this, reinterpret_cast<NodeAddress>(child))) break;
        child += static_cast<std::uintptr_t>(sizes[i]);
    }
}

void KDX::dumpKDX() const { dumpKDX(std::cout); }

void KDX::dumpKDX(std::ostream& out) const {
    SearchState state(*this);
    state.traverseTrie("", out);
    out.flush();
}

// Unchecked reads that advance the caller's cursor; the data length takes 0 to 3 bytes.
int KDX::getDataLength(unsigned char header, const unsigned char*& cursor) const {
    int length = 0;
    for (int i = sizeCode(header); i > 0; --i) length = (length << 8) | *cursor++;
    return length;
}

// A child size takes 1 to 4 bytes. Entry byte 0x45, for instance, has size code 2, so its size is
// the next 3 bytes, big-endian, and its code 5 names E.
long KDX::getChildSize(unsigned char entry, const unsigned char*& cursor) const {
    long size = 0;
    for (int i = sizeCode(entry) + 1; i > 0; --i) size = (size << 8) | *cursor++;
    return size;
}

// ---------------------------------------------------------------- SearchState

const NodeAddress SearchState::NOT_FOUND = reinterpret_cast<NodeAddress>(UINTPTR_MAX);

// A fresh state stands at the root with nothing matched, and keeps the image bounds and the KDX's
// shortcut table.
SearchState::SearchState(const KDX& kdx)
    : root(kdx.root_), cursor(kdx.root_), matching(true), found(false), started(false),
      base_(reinterpret_cast<std::uintptr_t>(kdx.image_)), limit_(kdx.limit_), overrun_(false),
      shortcuts_(kdx.shortcuts()), row_(-1) {}

// Parks the cursor at the limit so that every later bounds check fails, and returns false so a
// step can return it as its result.
bool SearchState::overrun() {
    overrun_ = true;
    cursor = reinterpret_cast<const unsigned char*>(limit_);
    return false;
}

unsigned long SearchState::readInteger(int n) { return take(n); }

int SearchState::getDataLength(unsigned char header) { return static_cast<int>(take(sizeCode(header))); }

long SearchState::getChildSize(unsigned char entry) { return static_cast<long>(take(sizeCode(entry) + 1)); }

// Codes 0 and 1 are the value itself, 2 reads one byte and 3 reads three. byteCount grows by the
// bytes read, giving readNodeData its running total for the record.
int SearchState::readDataEntryInteger(int code, int& byteCount) {
    if (code < 2) return code;
    const int bytes = code == 2 ? 1 : 3;
    byteCount += bytes;
    return static_cast<int>(take(bytes));
}

// Space and hyphen both step to the separator, and lower case folds to upper. Any other character
// leaves the cursor in place and returns dflt; addToken passes true, so such characters are passed
// over.
bool SearchState::advanceToNextNode(char c, bool dflt) {
    if (c == ' ' || c == '-') return skipOverChildren(SEPARATOR_CODE);
    if (c >= 'A' && c <= 'Z') return skipOverChildren(c - 'A' + 1);
    if (c >= 'a' && c <= 'z') return skipOverChildren(c - 'a' + 1);
    return dflt;
}

bool SearchState::skipOverChildren(int code) {
    bool moved = false;
    if (shortcuts_ != nullptr && shortcut(code, moved)) return moved;
    // A full walk leaves the shortcut rows, so the remembered first-level row is dropped.
    row_ = -1;
    return walkChildren(code);
}

// Returns true when the table answered the step, with moved telling whether the cursor moved. The
// table only answers from the root, or from the first-level node reached by the previous shortcut,
// whose row_ it recorded. Anywhere else the caller must walk the node.
bool SearchState::shortcut(int code, bool& moved) {
    if (code < 0 || code >= KDX::Shortcuts::CODES) return false;
    const KDX::Shortcuts& s = *shortcuts_;
    NodeAddress to;
    unsigned char outcome;
    int row = -1;
    if (cursor == s.root) {
        to = s.first[code];
        outcome = s.firstOutcome[code];
        row = code;
    } else if (row_ >= 0 && cursor == s.first[row_]) {
        to = s.second[row_][code];
        outcome = s.secondOutcome[row_][code];
    } else {
        return false;
    }
    if (outcome == KDX::Shortcuts::Moved) {
        cursor = to;
        // row_ becomes the first code after a root step and -1 after a second step, since the
        // table has no third row.
        row_ = row;
        moved = true;
    } else if (outcome == KDX::Shortcuts::Overrun) {
        row_ = -1;
        moved = overrun();
    } else {
        moved = false;  // refused: the cursor stays on its node
    }
    return true;
}

bool SearchState::walkChildren(int code) {
    // The walk keeps its position in a local reader: stored back into the
    // state after every byte it would cost a lookup half its speed.
    Reader in(cursor, limit_);
    std::uint64_t value = 0;
    if (!in.byte(value)) return overrun();
    const unsigned char header = static_cast<unsigned char>(value);
    std::uint64_t dataLength = 0;
    if (!in.number(sizeCode(header), dataLength)) return overrun();
    std::uint64_t skipped = 0;
    if (header & BRANCH) {
        const int entries = header & 0x1f;
        // A branch with no entries has no child to match.
        if (entries == 0) return false;
        bool matched = false;
        for (int i = 0; i < entries; ++i) {
            std::uint64_t entry = 0, size = 0;
            if (!in.byte(entry) || !in.number(sizeCode(static_cast<unsigned char>(entry)) + 1, size)) {
                return overrun();
            }
            // Later entries are still read so that the reader ends past the entry list, where the
            // data starts.
            if (matched) continue;
            if (matchesHeader(code, static_cast<unsigned char>(entry))) {
                matched = true;
            } else {
                // Subtrees of children listed before the match lie between the data and the
                // matched child. With entries A (10 bytes), C (4 bytes) and E, code E skips the
                // data plus 14 bytes.
                skipped += size;
            }
        }
        if (!matched) return false;
    } else if (!matchesHeader(code, header)) {
        return false;
    }
    // The child must start inside the image; its own reads are checked when
    // the next step or the data check reads it.
    if (!in.skip(dataLength + skipped)) return overrun();
    cursor = in.at;
    return true;
}

NodeAddress SearchState::addToken(const std::string& token) {
    if (started) {
        // Between tokens the walk takes one separator step, so tokens MARY and ANN reach the same
        // node as the key MARY ANN.
        if (matching) matching = advanceToNextNode(' ', true);
    } else {
        started = true;
    }
    for (char c : token) {
        if (!matching) break;
        matching = advanceToNextNode(c, true);
    }
    found = false;
    // A key is found only when the walk ends on a node whose header gives a data length; a mere
    // prefix of longer keys is not found.
    if (matching && fits(1) && sizeCode(*cursor) != 0) {
        found = true;
        return cursor;
    }
    return NOT_FOUND;
}

void SearchState::visitData(NodeAddress node, DataAccumulator& receiver) {
    receiver.reset();
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(node);
    // The receiver is reset first, so null, NOT_FOUND or an address outside the image yields an
    // empty result.
    if (node == nullptr || node == NOT_FOUND || at < base_ || at >= limit_) return;
    cursor = node;
    overrun_ = false;
    handleData(receiver);
}

void SearchState::handleData(DataAccumulator& receiver) {
    Reader in(cursor, limit_);
    std::uint64_t header = 0, dataLength = 0, ignored = 0;
    if (!in.byte(header) || !in.number(sizeCode(static_cast<unsigned char>(header)), dataLength)) {
        overrun();
        return;
    }
    if (header & BRANCH) {
        const int entries = static_cast<int>(header & 0x1f);
        // The entries are read only to reach the data behind them.
        for (int i = 0; i < entries; ++i) {
            std::uint64_t entry = 0;
            if (!in.byte(entry) || !in.number(sizeCode(static_cast<unsigned char>(entry)) + 1, ignored)) {
                overrun();
                return;
            }
        }
    }
    // Records run until the data length is used up. Each record is a country byte, then a code
    // byte holding four 2-bit codes for SN, F, M and UN, then the counts those codes call for.
    // Codes 01 10 00 11 give SN 1, F from the next byte, M 0 and UN from the three bytes after
    // that: six bytes in all.
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(in.at) + static_cast<std::uintptr_t>(dataLength);
    while (reinterpret_cast<std::uintptr_t>(in.at) < end) {
        std::uint64_t country = 0, codes = 0, counts[4] = {0, 0, 0, 0};
        bool complete = in.byte(country) && in.byte(codes);
        for (int i = 0; i < 4 && complete; ++i) {
            const int code = static_cast<int>(codes >> (6 - 2 * i)) & 3;
            if (code < 2) {
                counts[i] = static_cast<std::uint64_t>(code);
            } else {
                complete = in.number(code == 2 ? 1 : 3, counts[i]);
            }
        }
        // A record cut by the end of the image is not delivered.
        if (!complete) {
            // Records before the cut have already been delivered to the receiver.
            overrun();
            return;
        }
        receiver.content(static_cast<int>(country), static_cast<int>(counts[0]), static_cast<int>(counts[1]),
                         static_cast<int>(counts[2]), static_cast<int>(counts[3]));
    }
    cursor = in.at;
}

void SearchState::traverseTrie(const std::string& key, std::ostream& out) {
    // Depth first over an explicit stack: every node takes at least one byte,
    // so a damaged image can chain as many nodes as it has bytes, far deeper
    // than the call stack goes. One key text grows and shrinks along the way.
    struct Node {
        char letters[32];
        int children = 0;
        int next = 0;
        char previous = 0;
    };
    // The starting node's key is key itself; each step into a child appends one letter, which is
    // removed when that subtree ends.
    std::string path = key;
    std::vector<Node> stack;

    // Reads the node under the cursor, whose key is path, and dumps its data.
    auto readNode = [&](Node& node) {
        // Any read past the end of an image of known length.
        auto cut = [&path]() { dumpFailure("Malformed data record for " + path); };
        if (!fits(1)) cut();
        const unsigned char header = *cursor++;
        const int dataLength = getDataLength(header);
        if (overrun_) cut();

        if (header & BRANCH) {
            const int entries = header & 0x1f;
            for (int i = 0; i < entries; ++i) {
                if (!fits(1)) cut();
                const unsigned char entry = *cursor++;
                getChildSize(entry);
                if (overrun_) cut();
                const int code = entry & 0x1f;
                node.letters[node.children++] = code == SEPARATOR_CODE ? '-' : static_cast<char>(64 + code);
            }
        } else {
            const int code = header & 0x1f;
            // NO_CHILD marks a leaf; any other code above 26 is an error.
            if (code > 26 && code != NO_CHILD) {
                dumpFailure("Partial key = " + path + ": tempChild = " + std::string(1, static_cast<char>(code)));
            }
            if (code <= 26) node.letters[node.children++] = letterOf(code);
        }

        // The data is read at once, so after readNode the cursor stands at the node's first child.
        // Because subtrees lie one after another, the depth-first order reaches each child's start
        // without the sizes, which are read only to be passed over.
        if (dataLength > 0) readNodeData(path, dataLength, out);
    };

    stack.emplace_back();
    readNode(stack.back());
    while (!stack.empty()) {
        Node& node = stack.back();
        if (node.next == node.children) {
            stack.pop_back();
            // The root's key is the starting path, so only popping a child removes a letter.
            if (!stack.empty()) path.pop_back();
            continue;
        }
        const int i = node.next++;
        const char letter = node.letters[i];
        // Children must be strictly ascending. A branch code above 26 becomes a character past Z
        // and fails the next check.
        if (i > 0 && letter <= node.previous) dumpFailure("Partial key = " + path + ": Out-of-order children");
        if (letter != '-' && (letter < 'A' || letter > 'Z')) {
            dumpFailure("Partial key = " + path + ": children[" + std::string(1, static_cast<char>(i)) +
                        "] = " + std::string(1, letter));
        }
        node.previous = letter;
        path += letter;
        stack.emplace_back();
        readNode(stack.back());
    }
}

void SearchState::readNodeData(const std::string& key, int length, std::ostream& out) {
    out << key << '\n';
    int used = 0;
    int previous = 0;
    bool misordered = false;
    bool invalid = false;
    while (used < length) {
        if (!fits(2)) dumpFailure("Malformed data record for " + key);
        const int country = *cursor++;
        const unsigned char codes = *cursor++;
        used += 2;
        const int sn = readDataEntryInteger((codes >> 6) & 3, used);
        const int f = readDataEntryInteger((codes >> 4) & 3, used);
        const int m = readDataEntryInteger((codes >> 2) & 3, used);
        const int un = readDataEntryInteger(codes & 3, used);
        if (overrun_) dumpFailure("Malformed data record for " + key);
        out << "    " << country << '(' << countryCodeIndex[country] << "):"
            << " SN=" << sn << " F=" << f << " M=" << m << " UN=" << un << '\n';
        // Countries must rise strictly within a node's data; because previous starts at 0, a
        // country of 0 is flagged as well.
        if (country <= previous) misordered = true;
        previous = country;
        // A country whose index entry is "!!" is reported as invalid.
        if (std::strcmp(countryCodeIndex[country], "!!") == 0) invalid = true;
    }
    // used above length means the last record ran past the node's data.
    if (used > length) dumpFailure("Malformed data record for " + key);
    // The errors are raised only after every record is printed, so the dump shows the records at
    // fault before failing.
    if (misordered) dumpFailure("Misordered culture IDs in data for " + key);
    if (invalid) dumpFailure("Invalid country code in data for " + key);
}

}  // namespace kdx
}  // namespace onomix
