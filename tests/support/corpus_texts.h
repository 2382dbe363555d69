#ifndef ONOMIX_TESTS_SUPPORT_CORPUS_TEXTS_H
#define ONOMIX_TESTS_SUPPORT_CORPUS_TEXTS_H

// The texts differential tests run over: the first column of the given
// corpus files (after their header), and the surname and given-name columns
// of the sample lists (for organisations their whole text), each once, in
// order.

#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> corpusAndSampleTexts(std::initializer_list<const char*> corpora,
                                                     const std::string& sampleDir) {
    std::set<std::string> texts;
    for (const char* file : corpora) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) texts.insert(line.substr(0, line.find(',')));
    }
    for (const char* list : {"/names_list.csv", "/watchlist.csv"}) {
        std::ifstream in(sampleDir + list);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream fields(line);
            for (std::string s; std::getline(fields, s, ',');) f.push_back(s);
            for (size_t i = 2; i < f.size() && i < 4; ++i) texts.insert(f[i]);
        }
    }
    texts.erase("");
    return std::vector<std::string>(texts.begin(), texts.end());
}

}  // namespace testsupport

#endif
