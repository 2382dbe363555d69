#ifndef ONOMIX_TESTS_SUPPORT_KDX_FIXTURE_H
#define ONOMIX_TESTS_SUPPORT_KDX_FIXTURE_H

// Name data of a test's own: the name-data library hands over a fixture image
// instead of the embedded one. The library reads ONOMIX_KDX_IMAGE once, at
// the first KDX of the process, so call this before that: in a case that runs
// in a fresh process (support/fresh_process.h), as the other cases of the
// program read the embedded image. Link the test with onomix_kdxbuild.
//
//     IN_A_FRESH_PROCESS();
//     onomix::kordex::ImageBuilder b;
//     b.add("SMITH", onomix::kordex::countryNumber("GB"), surnameCounts);
//     scratch::Files files("mytest_", ".kdx");
//     kdxfixture::useImage(files, b);
//     onomix::kdx::KDX kdx;  // reads the fixture

#include <cstdlib>
#include <string>

#include "kordex/ImageBuilder.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

namespace kdxfixture {

// Writes the builder's image and points the library at it; returns the path.
inline std::string useImage(scratch::Files& files, const onomix::kordex::ImageBuilder& builder) {
    const std::string path = files.write(builder.build());
    setenv("ONOMIX_KDX_IMAGE", path.c_str(), 1);
    return path;
}

// The same for a name CSV file (columns text, field, country, count).
inline std::string useImageOf(scratch::Files& files, const std::string& csvPath) {
    onomix::kordex::ImageBuilder builder;
    builder.addCsv(csvPath);
    return useImage(files, builder);
}

}  // namespace kdxfixture

#endif
