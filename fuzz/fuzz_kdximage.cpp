// Name-data trie images (a file named by ONOMIX_KDX_IMAGE is outside input):
// the header check gives the same verdict with and without the image length
// in the header, and over an image that carries its length no lookup, record
// read, dump or visit reads outside it (the image lies in a buffer of exactly
// its size). Lookups agree with one another, and every key with data that a
// visit of the trie reaches is found at the node the visit found it at.

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "culture/KDX.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"

using namespace onomix::kdx;

namespace {

const size_t LENGTH_AT = 24;  // the image length: 8 bytes, big-endian

// The records of one node, as delivered.
struct Records : DataAccumulator {
    int resets = 0;
    std::vector<int> values;

    void reset() override {
        ++resets;
        values.clear();
    }
    void content(int country, int SN, int F, int M, int UN) override {
        FUZZ_CHECK(country >= 0 && country <= 255);
        for (int count : {SN, F, M, UN}) FUZZ_CHECK(count >= 0 && count <= MAX_COUNT);
        values.insert(values.end(), {country, SN, F, M, UN});
    }
};

// -1: the header is accepted; otherwise the detail of QLMS057E.
int headerVerdict(const unsigned char* image) {
    try {
        KDX kdx(image);
        return -1;
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK_ERROR(e.module() == 'S' && e.code() == 57 && e.detail() >= 1 && e.detail() <= 6, e);
        return e.detail();
    }
}

// One key looked up every way the reader offers.
void lookUp(const KDX& kdx, const std::string& key) {
    const NodeAddress node = kdx.getID(key);
    FieldCounts counts;
    counts.gnCount = -7;
    counts.snCount = -9;
    Records viaKey;
    const bool found = kdx.containsKey(key, viaKey);
    FUZZ_CHECK(found == (node != nullptr));
    FUZZ_CHECK(kdx.containsKey(key, counts) == found);
    if (!found) {
        // A missing key leaves the receiver as the caller set it.
        FUZZ_CHECK(viaKey.resets == 0 && counts.gnCount == -7 && counts.snCount == -9);
    } else {
        FUZZ_CHECK(viaKey.resets == 1 && counts.gnCount >= 0 && counts.snCount >= 0);
        Records viaNode;
        kdx.getData(node, viaNode);
        FUZZ_CHECK(viaNode.values == viaKey.values);
    }
    Records longest;
    FUZZ_CHECK(kdx.longestMatch({key}, longest) == (found ? 1 : 0));
    if (found) FUZZ_CHECK(longest.values == viaKey.values);

    // Word by word: never more matches than words, and the incremental
    // search sees the same nodes.
    std::vector<std::string> words;
    for (size_t at = 0; at <= key.size();) {
        const size_t blank = key.find(' ', at);
        words.push_back(key.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        at = blank == std::string::npos ? key.size() + 1 : blank + 1;
    }
    Records prefix;
    const int matched = kdx.longestMatch(words, prefix);
    FUZZ_CHECK(matched >= 0 && matched <= static_cast<int>(words.size()));
    SearchState state(kdx);
    NodeAddress last = SearchState::NOT_FOUND;
    for (const std::string& word : words) {
        const NodeAddress n = state.addToken(word);
        FUZZ_CHECK(state.found == (n != SearchState::NOT_FOUND));
        if (state.found) last = n;
    }
    Records incremental;
    state.visitData(last, incremental);
    FUZZ_CHECK(incremental.resets == 1);
    if (matched > 0) FUZZ_CHECK(incremental.values == prefix.values);
}

// Walks the trie through traverseTrie, checking each key with data against
// getID. A letter met twice among one node's children shadows the later
// subtree from lookups, so keys below it are not checked. Children whose
// subtrees have length 0 share their node: the walk is bounded.
class Walk : public KDXVisitor {
public:
    explicit Walk(const KDX& kdx) : kdx_(kdx) {}

    void run() {
        node_ = kdx_.root();
        visit(nullptr);
    }

    void onData(const KDX&, const unsigned char* data, int length) override {
        FUZZ_CHECK(length > 0);
        // The data block lies inside the image.
        for (int i = 0; i < length; ++i) touched_ += data[i];
        if (!shadowed_) FUZZ_CHECK(kdx_.getID(key_) == node_);
    }

    bool onChild(char letter, const KDX&, NodeAddress child) override {
        if (++visits_ > 2000) return false;
        FUZZ_CHECK(letter == '-' || (letter >= 'A' && letter <= 'Z'));
        const std::string saveKey = key_;
        const NodeAddress saveNode = node_;
        const bool saveShadowed = shadowed_;
        const bool repeated = seen_.back().find(letter) != std::string::npos;
        seen_.back() += letter;
        key_ += letter;
        node_ = child;
        shadowed_ = shadowed_ || repeated;
        visit(child);
        key_ = saveKey;
        node_ = saveNode;
        shadowed_ = saveShadowed;
        return true;
    }

private:
    void visit(NodeAddress node) {
        seen_.push_back(std::string());
        try {
            kdx_.traverseTrie(node, *this);
        } catch (const onomix::Exception& e) {
            FUZZ_CHECK_ERROR(e.module() == 'S' && e.code() == 59, e);
        }
        seen_.pop_back();
    }

    const KDX& kdx_;
    std::string key_;
    NodeAddress node_ = nullptr;
    bool shadowed_ = false;
    int visits_ = 0;
    std::vector<std::string> seen_;
    volatile unsigned touched_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header is read whole: an image shorter than it comes padded with
    // zero bytes, as the name-data library pads a short file.
    const size_t length = size < static_cast<size_t>(HEADER_LENGTH) ? HEADER_LENGTH : size;
    std::vector<unsigned char> image(length, 0);
    if (size) std::memcpy(image.data(), data, size);

    // Without the length: the header check alone (reads then trust the image).
    std::vector<unsigned char> unbounded(image);
    std::memset(unbounded.data() + LENGTH_AT, 0, 8);
    const int verdict = headerVerdict(unbounded.data());

    // With it: the input's own length when it lies inside the input, else
    // the input's length. The image then goes into a buffer of exactly that
    // length (or of the header's, for a length that cuts into the header).
    uint64_t given = 0;
    for (size_t i = LENGTH_AT; i < LENGTH_AT + 8; ++i) given = (given << 8) | image[i];
    if (given == 0 || given > length) {
        given = length;
        for (size_t i = 0; i < 8; ++i) image[LENGTH_AT + 7 - i] = static_cast<unsigned char>(given >> (8 * i));
    }
    if (given > static_cast<uint64_t>(HEADER_LENGTH)) {
        std::vector<unsigned char> exact(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(given));
        image.swap(exact);
    }
    FUZZ_CHECK(headerVerdict(image.data()) == verdict);
    if (verdict != -1) return 0;

    const KDX kdx(image.data());
    FUZZ_CHECK(kdx.length() == given);
    FUZZ_CHECK(kdx.root() == image.data() + HEADER_LENGTH);

    Walk walk(kdx);
    walk.run();

    static const char* const keys[] = {"",       "SMITH",  "smith", "O'NEIL", "VAN DER BERG", "van-der-berg",
                                       "A B  C", "KIM 42", "-",     "Z-Z-Z"};
    for (const char* key : keys) lookUp(kdx, key);

    std::ostream sink(nullptr);
    try {
        kdx.dumpKDX(sink);
    } catch (const onomix::Exception& e) {
        FUZZ_CHECK_ERROR(e.module() == 'S' && e.code() == 58, e);
    }
    return 0;
}
