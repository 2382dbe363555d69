// kdxbuild: writes a name-data trie image from name CSV files.
//
//     kdxbuild [--no-length] --out IMAGE CSV...
//
// The rows of all files are summed; see ImageBuilder.h for the columns.
// --no-length leaves the image length out of the header (readers then trust
// the image without bounds), for fixtures that need such an image.

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "kordex/ImageBuilder.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: kdxbuild [--no-length] --out IMAGE CSV...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    bool withLength = true;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--no-length") == 0) {
            withLength = false;
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            inputs.push_back(argv[i]);
        }
    }
    if (out.empty() || inputs.empty()) return usage();

    try {
        onomix::kordex::ImageBuilder builder;
        for (const std::string& input : inputs) builder.addCsv(input);
        const std::string image = builder.build(withLength);
        // Written beside the target and renamed, so that an interrupted build
        // never leaves half an image behind.
        const std::string part = out + ".part";
        {
            std::ofstream file(part, std::ios::binary | std::ios::trunc);
            file.write(image.data(), static_cast<std::streamsize>(image.size()));
            file.close();
            if (!file) {
                std::fprintf(stderr, "kdxbuild: cannot write %s\n", part.c_str());
                return 1;
            }
        }
        if (std::rename(part.c_str(), out.c_str()) != 0) {
            std::fprintf(stderr, "kdxbuild: cannot rename %s to %s\n", part.c_str(), out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kdxbuild: %s\n", e.what());
        return 1;
    }
    return 0;
}
