// Lookups in the name data: the image embedded in libKordex.so, built from
// the name corpus (or the image file ONOMIX_KDX_IMAGE names). One thread.
//
// BM_ContainsKey: every key of the image that carries data (words and
//   phrases), in a fixed shuffled order, summed into FieldCounts.
// BM_ContainsKeyMissing: the same keys with their last letter changed so that
//   most are not in the data; the walk ends where the path breaks.
// BM_ContainsKeyTypical: a few common names, one after another.
// BM_LongestMatch: a given name and a surname of the image as two tokens,
//   then the multi-word keys split into their words.
// Counters: image_bytes, keys, mean_key_chars.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "culture/KDX.h"

using namespace onomix::kdx;

namespace {

// Every key with data, as the walk spells it ('-' between words).
struct KeyCollector : KDXVisitor {
    std::vector<std::string> keys;
    std::string key;
    void onData(const KDX&, const unsigned char*, int) override { keys.push_back(key); }
    bool onChild(char letter, const KDX& kdx, NodeAddress node) override {
        key += letter;
        kdx.traverseTrie(node, *this);
        key.pop_back();
        return true;
    }
};

struct Data {
    KDX kdx;
    std::vector<std::string> keys;
    std::vector<std::string> missing;
    std::vector<std::vector<std::string>> tokenLists;
    double meanChars = 0;

    Data() {
        KeyCollector c;
        kdx.traverseTrie(nullptr, c);
        keys = c.keys;
        for (std::string& k : keys) std::replace(k.begin(), k.end(), '-', ' ');
        std::mt19937_64 random(7);
        std::shuffle(keys.begin(), keys.end(), random);
        std::size_t chars = 0;
        std::vector<std::string> words;
        for (const std::string& k : keys) {
            chars += k.size();
            std::string m = k;
            m.back() = m.back() == 'Q' ? 'X' : 'Q';
            missing.push_back(m);
            if (k.find(' ') == std::string::npos) {
                words.push_back(k);
            } else {
                std::vector<std::string> tokens;
                std::size_t from = 0;
                for (std::size_t at; (at = k.find(' ', from)) != std::string::npos; from = at + 1) {
                    tokens.push_back(k.substr(from, at - from));
                }
                tokens.push_back(k.substr(from));
                tokenLists.push_back(tokens);
            }
        }
        meanChars = keys.empty() ? 0 : static_cast<double>(chars) / static_cast<double>(keys.size());
        for (std::size_t i = 0; i + 1 < words.size(); i += 2) tokenLists.push_back({words[i], words[i + 1]});
        std::shuffle(tokenLists.begin(), tokenLists.end(), random);
    }
};

Data& data() {
    static Data d;
    return d;
}

void counters(benchmark::State& state) {
    state.counters["image_bytes"] = static_cast<double>(data().kdx.length());
    state.counters["keys"] = static_cast<double>(data().keys.size());
    state.counters["mean_key_chars"] = data().meanChars;
}

void lookups(benchmark::State& state, const std::vector<std::string>& keys) {
    const KDX& kdx = data().kdx;
    std::size_t i = 0;
    long found = 0;
    for (auto _ : state) {
        FieldCounts counts;
        found += kdx.containsKey(keys[i], counts);
        benchmark::DoNotOptimize(counts);
        if (++i == keys.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    counters(state);
}

void BM_ContainsKey(benchmark::State& state) { lookups(state, data().keys); }
BENCHMARK(BM_ContainsKey);

void BM_ContainsKeyMissing(benchmark::State& state) { lookups(state, data().missing); }
BENCHMARK(BM_ContainsKeyMissing);

void BM_ContainsKeyTypical(benchmark::State& state) {
    static const std::vector<std::string> names = {"SMITH", "MARIA", "JOHN", "GARCIA", "MOHAMMED", "WANG", "KIM"};
    lookups(state, names);
}
BENCHMARK(BM_ContainsKeyTypical);

void BM_LongestMatch(benchmark::State& state) {
    const KDX& kdx = data().kdx;
    const auto& lists = data().tokenLists;
    std::size_t i = 0;
    long matched = 0;
    for (auto _ : state) {
        FieldCounts counts;
        matched += kdx.longestMatch(lists[i], counts);
        benchmark::DoNotOptimize(counts);
        if (++i == lists.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["token_lists"] = static_cast<double>(lists.size());
    state.counters["mean_matched"] = static_cast<double>(matched) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestMatch);

}  // namespace

BENCHMARK_MAIN();
