// train_classifier: trains the culture classifier's model from a names.csv
// corpus and writes the C++ source of the compiled-in tables.
//
//     train_classifier --corpus data/names/names.csv --out ClassifierModelData.cpp
//
// The output is written beside its final place and renamed into it, so a
// failed run never leaves a partial source behind. Exit status 1 on any error
// (a bound of the table format the corpus would break included), 2 on usage.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "ClassifierTrainer.h"

using namespace onomix::classifier::trainer;

int main(int argc, char** argv) {
    std::string corpus, out;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--corpus") == 0 && i + 1 < argc) {
            corpus = argv[++i];
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            corpus.clear();
            break;
        }
    }
    if (corpus.empty() || out.empty()) {
        std::cerr << "usage: train_classifier --corpus NAMES.csv --out FILE.cpp\n";
        return 2;
    }
    const std::string partial = out + ".partial";
    try {
        const Model model = train(readCorpus(corpus));
        {
            std::ofstream file(partial, std::ios::binary | std::ios::trunc);
            if (!file) throw std::runtime_error(partial + ": cannot be written");
            writeSource(model, file);
            file.close();
            if (!file) throw std::runtime_error(partial + ": write failed");
        }
        if (std::rename(partial.c_str(), out.c_str()) != 0) throw std::runtime_error(out + ": cannot be replaced");
        std::cout << "classifier model: " << model.tokens << " tokens, " << model.pairs << " gram pairs, "
                  << model.VN.size() << " dictionary words, " << model.arrays.size() << " pair arrays\n";
    } catch (const std::exception& e) {
        std::remove(partial.c_str());
        std::cerr << "train_classifier: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
