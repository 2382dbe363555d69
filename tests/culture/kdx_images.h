#ifndef ONOMIX_TESTS_CULTURE_KDX_IMAGES_H
#define ONOMIX_TESTS_CULTURE_KDX_IMAGES_H

// Small name-data images for the trie reader's tests, and a receiver that
// records what the reader feeds it.

#include <cstdint>
#include <string>
#include <vector>

#include "culture/KDX.h"
#include "kordex/ImageBuilder.h"

namespace kdxtest {

using onomix::kordex::Counts;
using onomix::kordex::ImageBuilder;

inline Counts surname(std::uint64_t n) {
    Counts c;
    c.sn = n;
    return c;
}

inline Counts given(std::uint64_t n) {
    Counts c;
    c.un = n;
    return c;
}

inline Counts all(std::uint64_t sn, std::uint64_t f, std::uint64_t m, std::uint64_t un) {
    Counts c;
    c.sn = sn;
    c.f = f;
    c.m = m;
    c.un = un;
    return c;
}

// Every call in order: "reset" or "country:SN,F,M,UN".
struct Recorder : onomix::kdx::DataAccumulator {
    std::vector<std::string> calls;
    void reset() override { calls.push_back("reset"); }
    void content(int country, int SN, int F, int M, int UN) override {
        calls.push_back(std::to_string(country) + ":" + std::to_string(SN) + "," + std::to_string(F) + "," +
                        std::to_string(M) + "," + std::to_string(UN));
    }
};

// Country numbers of the image (its own table).
const int IE = 34, GB = 75, KR = 117, AU = 192, US = 237, FR = 29;

// A handful of names with what the tests need: a phrase, keys that differ
// only by a separator, a key with two separators in a row, the A / A B C
// pair, every count code and a count that has to be clipped.
inline ImageBuilder namesBuilder() {
    ImageBuilder b;
    b.add("SMITH", GB, surname(1200));
    b.add("SMITH", US, surname(5000));
    b.add("SMITH", US, given(3));
    b.add("JOHN", GB, given(800));
    b.add("JOHN", US, given(255));  // one count byte
    b.add("JOHN", AU, given(256));  // three count bytes
    b.add("JOHN SMITH", US, surname(1));
    b.add("O'NEIL", IE, surname(40));
    b.add("O-NEIL", IE, surname(7));
    b.add("MARY  ANN", US, given(12));
    b.add("A", FR, surname(2));
    b.add("A B C", FR, surname(3));
    b.add("KIM", KR, all(300, 1, 0, 70000));
    b.add("ZZ", FR, Counts());  // a record with all four codes 0
    b.add("MAX", US, surname(16777215));
    b.add("HUGE", US, surname(20000000));
    return b;
}

// An image of hand-written nodes after a valid header; with a length, the
// header gives the image length.
inline std::string craft(const std::string& nodes, bool withLength = true) {
    std::string image = ImageBuilder().build(false).substr(0, onomix::kdx::HEADER_LENGTH);
    image += nodes;
    if (withLength) {
        std::uint64_t length = image.size();
        for (int i = 31; i >= 24; --i, length >>= 8) image[i] = static_cast<char>(length & 0xff);
    }
    return image;
}

inline std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

}  // namespace kdxtest

#endif
