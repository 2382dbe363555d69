// The sample transliteration modules and the native names of every script,
// as the transliteration tests read them (ONOMIX_SAMPLE_DIR is the sample
// data folder of the test target).
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <unicode/unistr.h>

namespace testsupport {

inline std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Every rules file of the sample modules' folder, in name order.
inline std::vector<std::string> sampleModuleFiles() {
    const std::string dir = std::string(ONOMIX_SAMPLE_DIR) + "/translit";
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 6 && name.compare(name.size() - 6, 6, ".rules") == 0) files.push_back(dir + "/" + name);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every stride-th name of the native names' list (its first column).
inline std::vector<icu::UnicodeString> sampleNativeNames(size_t stride) {
    std::ifstream in(std::string(ONOMIX_SAMPLE_DIR) + "/../names/native_names.csv");
    std::string line;
    std::getline(in, line);
    std::vector<icu::UnicodeString> out;
    for (size_t i = 0; std::getline(in, line); ++i)
        if (i % stride == 0) out.push_back(icu::UnicodeString::fromUTF8(line.substr(0, line.find(','))));
    return out;
}

}  // namespace testsupport
