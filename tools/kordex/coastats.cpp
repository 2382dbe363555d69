// coastats: writes the name statistics of the country tables (histograms,
// totals, means and deviations, confidences) as C++ source, from the same
// name CSV files that kdxbuild turns into the name-data image.
//
//     coastats --out SOURCE CSV...

#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "kordex/CountryStatistics.h"
#include "kordex/ImageBuilder.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: coastats --out SOURCE CSV...\n");
    return 2;
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            return usage();
        } else {
            inputs.push_back(argv[i]);
        }
    }
    if (out.empty() || inputs.empty()) return usage();

    try {
        onomix::kordex::ImageBuilder builder;
        std::string names;
        for (const std::string& input : inputs) {
            builder.addCsv(input);
            names += (names.empty() ? "" : ", ") + baseName(input);
        }
        const std::string source = onomix::kordex::statisticsSource(onomix::kordex::countryStatistics(builder), names);
        // Written beside the target and renamed, so that an interrupted build
        // never leaves half a source behind.
        const std::string part = out + ".part";
        {
            std::ofstream file(part, std::ios::binary | std::ios::trunc);
            file.write(source.data(), static_cast<std::streamsize>(source.size()));
            file.close();
            if (!file) {
                std::fprintf(stderr, "coastats: cannot write %s\n", part.c_str());
                return 1;
            }
        }
        if (std::rename(part.c_str(), out.c_str()) != 0) {
            std::fprintf(stderr, "coastats: cannot rename %s to %s\n", part.c_str(), out.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "coastats: %s\n", e.what());
        return 1;
    }
    return 0;
}
