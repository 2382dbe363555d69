// libKordex.so: the name-data library. Its one entry point hands over the
// name-data trie image, built from the name corpus by kdxbuild and embedded
// here at build time.
//
// The environment variable ONOMIX_KDX_IMAGE, read once at the first call,
// chooses another image:
// - unset: the embedded image;
// - a path: that file's bytes, followed by HEADER_PAD zero bytes so that a
//   file shorter than the header fails the header check instead of being
//   read past its end (a file that cannot be read gives null);
// - set but empty: null, as when the name data are not available.
// The image stays in place, unchanged, for the life of the process.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#ifndef KORDEX_IMAGE_PATH
#error "KORDEX_IMAGE_PATH must name the image file to embed"
#endif

// The embedded image, followed by zero bytes like an image read from a file.
__asm__(".section .rodata\n"
        ".balign 16\n"
        ".globl kordex_image_begin\n"
        ".hidden kordex_image_begin\n"
        "kordex_image_begin:\n"
        ".incbin \"" KORDEX_IMAGE_PATH "\"\n"
        ".fill 72, 1, 0\n"
        ".previous\n");

extern "C" __attribute__((visibility("hidden"))) const unsigned char kordex_image_begin[];

namespace {

const std::size_t HEADER_PAD = 72;

const void* loadImage() {
    const char* path = std::getenv("ONOMIX_KDX_IMAGE");
    if (path == nullptr) return kordex_image_begin;
    if (*path == '\0') return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return nullptr;
    // Never freed, not even by the destructors at exit: the image lives as
    // long as the process, as the embedded one does.
    unsigned char* image = new unsigned char[bytes.size() + HEADER_PAD]();
    if (!bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
    return image;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* rawKDX(void) {
    static const void* const image = loadImage();
    return image;
}
