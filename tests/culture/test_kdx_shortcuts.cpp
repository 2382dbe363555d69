// The first two steps of a lookup come from a table the KDX fills when it is
// made. These tests hold every step taken from the table against the walk
// along the node's own entries: the same node, the same refusal, the same
// stop at the end of a damaged image.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "culture/KDX.h"
#include "culture/kdx_images.h"

using namespace onomix;
using namespace onomix::kdx;
using namespace kdxtest;

namespace {

// The text of a path of letter codes: 0 the separator, 1 to 26 A to Z.
std::string pathText(const std::vector<int>& codes) {
    std::string text;
    for (int code : codes) text += code == SEPARATOR_CODE ? ' ' : static_cast<char>('A' + code - 1);
    return text;
}

// The image with its length taken out of the header: the reader then walks
// every step, as it did before it had a table.
std::string withoutLength(const unsigned char* image, std::size_t length) {
    std::string copy(reinterpret_cast<const char*>(image), length);
    for (int i = 24; i < 32; ++i) copy[i] = 0;
    return copy;
}

// Offset of a lookup's node in its image; -1 when not found.
long offsetOf(const KDX& kdx, const std::string& key) {
    const NodeAddress node = kdx.getID(key);
    return node == nullptr ? -1 : static_cast<long>(node - kdx.image());
}

// One step read from the node layout, independently of the reader: a header
// byte (bit 7 a branch; bits 5 and 6 the bytes of the data length; bits 0 to
// 4 the entries of a branch, else the code of the one child), the data
// length, the entries (a code byte whose bits 5 and 6 give the size bytes
// less one, then the size of that child's subtree), the data, then the
// children in entry order. A read past the limit stops on the limit.
struct Step {
    bool moved;
    std::size_t at;  // offset of the cursor after the step
    bool operator==(const Step& o) const { return moved == o.moved && at == o.at; }
};

Step expectedStep(const std::string& image, std::size_t limit, std::size_t at, int code) {
    const Step overrun{false, limit};
    auto number = [&](std::size_t& p, int n, std::uint64_t& value) {
        if (p > limit || limit - p < static_cast<std::size_t>(n)) return false;
        value = 0;
        for (int i = 0; i < n; ++i) value = (value << 8) | static_cast<unsigned char>(image[p++]);
        return true;
    };
    std::size_t p = at;
    std::uint64_t header = 0, dataLength = 0;
    if (!number(p, 1, header) || !number(p, (header >> 5) & 3, dataLength)) return overrun;
    std::uint64_t skipped = 0;
    bool matched = false;
    if (header & 0x80) {
        for (std::uint64_t i = 0; i < (header & 0x1f); ++i) {
            std::uint64_t entry = 0, size = 0;
            if (!number(p, 1, entry) || !number(p, static_cast<int>((entry >> 5) & 3) + 1, size)) return overrun;
            if (matched) continue;
            if (static_cast<int>(entry & 0x1f) == code) {
                matched = true;
            } else {
                skipped += size;
            }
        }
    } else {
        matched = static_cast<int>(header & 0x1f) == code;
    }
    if (!matched) return Step{false, at};
    if (p > limit || limit - p < dataLength + skipped) return overrun;
    return Step{true, p + dataLength + skipped};
}

// Takes the steps of the path one by one, each held against the layout read;
// stops at the first step that does not move.
void checkPath(const KDX& kdx, const std::string& image, const std::vector<int>& codes) {
    SearchState state(kdx);
    std::size_t at = static_cast<std::size_t>(kdx.root() - kdx.image());
    for (int code : codes) {
        const Step expected = expectedStep(image, image.size(), at, code);
        const bool moved = state.skipOverChildren(code);
        const Step got{moved, static_cast<std::size_t>(state.cursor - kdx.image())};
        ASSERT_EQ(expected, got) << "path " << pathText(codes) << " at code " << code << " of an image of "
                                 << image.size() << " bytes";
        if (!moved) return;
        at = got.at;
    }
}

// Every path of one, two and three codes, which covers every entry of the
// table and the walk that follows it.
void checkEveryShortPath(const KDX& kdx, const std::string& image) {
    for (int a = 0; a < KDX::Shortcuts::CODES; ++a) {
        checkPath(kdx, image, {a});
        for (int b = 0; b < KDX::Shortcuts::CODES; ++b) {
            for (int c = 0; c < KDX::Shortcuts::CODES; ++c) checkPath(kdx, image, {a, b, c});
        }
    }
}

TEST(KDXShortcuts, OnlyAnImageOfKnownLengthHasThem) {
    const std::string withLength = namesBuilder().build(true);
    const std::string lengthless = namesBuilder().build(false);
    EXPECT_NE(nullptr, KDX(withLength.data()).shortcuts());
    EXPECT_EQ(nullptr, KDX(lengthless.data()).shortcuts());
}

TEST(KDXShortcuts, EveryKeyAndEveryShortPathOfTheNamesImage) {
    ImageBuilder b = namesBuilder();
    const std::string image = b.build(true);
    const KDX kdx(image.data());
    ASSERT_NE(nullptr, kdx.shortcuts());
    checkEveryShortPath(kdx, image);

    const std::string plainImage = b.build(false);
    const KDX plain(plainImage.data());
    for (const auto& entry : b.entries()) {
        const std::string key = onomix::kordex::keyText(entry.first);
        EXPECT_NE(-1, offsetOf(kdx, key)) << key;
        EXPECT_EQ(offsetOf(plain, key), offsetOf(kdx, key)) << key;
    }

    // What the table refuses: a first letter no key starts with, a second
    // letter no key continues with, a separator where no phrase goes on.
    struct Case {
        std::vector<int> path;
        bool moves;
    } cases[] = {
        {{'Q' - 'A' + 1}, false},
        {{'J' - 'A' + 1}, true},
        {{'J' - 'A' + 1, 'Q' - 'A' + 1}, false},
        {{'J' - 'A' + 1, 'O' - 'A' + 1}, true},
        {{SEPARATOR_CODE}, false},
        {{'A' - 'A' + 1, SEPARATOR_CODE}, true},  // A B C
        {{'Z' - 'A' + 1, SEPARATOR_CODE}, false},
    };
    for (const Case& c : cases) {
        SearchState state(kdx);
        bool moved = true;
        NodeAddress before = state.cursor;
        for (int code : c.path) {
            before = state.cursor;
            moved = state.skipOverChildren(code);
        }
        EXPECT_EQ(c.moves, moved) << pathText(c.path);
        if (!moved) {
            EXPECT_EQ(before, state.cursor) << pathText(c.path);  // a refusal stays on the node
        }
    }
}

TEST(KDXShortcuts, CutImagesStopWhereTheWalkStops) {
    const std::string full = namesBuilder().build(true);
    for (std::size_t cut = HEADER_LENGTH; cut < full.size(); ++cut) {
        std::string image = full.substr(0, cut);
        std::uint64_t length = cut;
        for (int i = 31; i >= 24; --i, length >>= 8) image[i] = static_cast<char>(length & 0xff);
        const KDX kdx(image.data());
        ASSERT_NE(nullptr, kdx.shortcuts()) << cut;
        for (int a = 0; a < KDX::Shortcuts::CODES; ++a) {
            for (int b = 0; b < KDX::Shortcuts::CODES; ++b) checkPath(kdx, image, {a, b});
        }
    }
}

TEST(KDXShortcuts, DamagedNodesStepAsTheWalk) {
    // Each image is a root and what hangs under it, written by hand.
    struct Case {
        const char* what;
        std::string nodes;
    } cases[] = {
        {"a branch without entries", bytes({0x80})},
        {"one child without a branch", bytes({'C' - 'A' + 1, NO_CHILD})},
        {"the same code twice: the first wins", bytes({0x82, 1, 1, 1, 1, NO_CHILD, NO_CHILD})},
        {"a child past the end", bytes({0x82, 1, 9, 2, 1, NO_CHILD})},
        {"a child on the very end", bytes({0x81, 1, 1})},
        {"entries cut by the end", bytes({0x83, 1, 1, 2})},
        {"a data length past the end", bytes({0xc1, 0xff, 1, 1, NO_CHILD})},
        {"a second level cut", bytes({0x81, 1, 4, 0x82, 2, 1, 3})},
        {"a second level whose child lies past the end", bytes({0x81, 1, 6, 0x82, 2, 7, 3, 1, NO_CHILD})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = craft(c.nodes);
        const KDX kdx(image.data());
        ASSERT_NE(nullptr, kdx.shortcuts());
        checkEveryShortPath(kdx, image);
    }
}

TEST(KDXShortcuts, EveryKeyOfTheShippedImage) {
    const KDX shipped;
    ASSERT_NE(0u, shipped.length());
    ASSERT_NE(nullptr, shipped.shortcuts());
    const std::string image(reinterpret_cast<const char*>(shipped.image()), shipped.length());
    const std::string plainImage = withoutLength(shipped.image(), shipped.length());
    const KDX plain(plainImage.data());
    ASSERT_EQ(nullptr, plain.shortcuts());

    // The keys with data, from the dump: a key line, then its records indented.
    std::ostringstream dump;
    shipped.dumpKDX(dump);
    std::istringstream lines(dump.str());
    std::vector<std::string> keys;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') keys.push_back(line);
    }
    ASSERT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        const long offset = offsetOf(shipped, key);
        ASSERT_NE(-1, offset) << key;
        ASSERT_EQ(offsetOf(plain, key), offset) << key;
    }
    checkEveryShortPath(shipped, image);
}

}  // namespace
