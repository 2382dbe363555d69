#include "ClassifierTrainer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "culture/ClassifierTokens.h"

namespace onomix {
namespace classifier {
namespace trainer {

using namespace data;

namespace {

std::string str(std::uint64_t v) { return std::to_string(v); }

// Gram list of a token of upper-case letters (as the scorer builds it).
std::vector<int> gramsOf(const std::string& t) {
    const int n = int(t.size());
    std::vector<int> g;
    auto c = [&](int i) { return t[i] - 'A'; };
    if (n == 1) return {SINGLE_LETTER_BASE + c(0)};
    g.push_back(START_BIGRAM_BASE + 26 * c(0) + c(1));
    for (int i = 2; i < n; ++i) g.push_back(TRIGRAM_BASE + 676 * c(i - 2) + 26 * c(i - 1) + c(i));
    g.push_back(END_BIGRAM_BASE + 26 * c(n - 2) + c(n - 1));
    g.push_back(LAST_LETTER_BASE + c(n - 1));
    return g;
}

struct TokenStat {
    std::uint64_t count[CULTURE_ROWS][2] = {};  // [row][0 surname, 1 given name]
    bool present[CULTURE_ROWS][2] = {};
};

// A token weighs this many times in its own field as in its culture's other
// field.
const std::int64_t OWN_FIELD_SHARE = 3;

// The weight of one token of each culture row and field: the number of
// distinct tokens of the fullest row and field over that of this one,
// rounded, so that every culture and field weighs about as much in total.
void pairWeights(const std::map<std::string, TokenStat>& tokens, std::int64_t (&weights)[CULTURE_ROWS][2]) {
    std::int64_t distinct[CULTURE_ROWS][2] = {};
    std::int64_t most = 1;
    for (const auto& entry : tokens) {
        if (entry.first.size() < 2) continue;
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            for (int f = 0; f < 2; ++f) most = std::max(most, distinct[r][f] += entry.second.present[r][f]);
        }
    }
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        for (int f = 0; f < 2; ++f) {
            weights[r][f] = distinct[r][f] == 0 ? 1 : (most + distinct[r][f] / 2) / distinct[r][f];
        }
    }
}

// ------------------------------------------------------------ dictionary

struct TrieNode {
    int value = 0;
    std::map<int, int> children;  // key gram -> trie node
};

class Dictionary {
public:
    Dictionary() : roots_(VT_SIZE, -1) {}

    void add(const std::string& token, int value) {
        const std::vector<int> g = gramsOf(token);
        const int n = int(token.size());
        int& root = roots_[g[0]];
        if (root < 0) root = newNode();
        int node = root;
        if (n > 2) {
            for (int s = 1;; ++s) {
                const int key = g[3 * s];
                auto it = trie_[node].children.find(key);
                int next;
                if (it == trie_[node].children.end()) {
                    next = newNode();
                    trie_[node].children.emplace(key, next);
                } else {
                    next = it->second;
                }
                node = next;
                if (n < 3 * (s + 1)) break;
            }
        }
        trie_[node].value = value;
    }

    // Shares identical sub-graphs and lays the graph out as VT, VP and VN.
    void layout(const Limits& limits, Model& m) {
        numbers_.clear();
        nodes_.clear();
        numberOf_.assign(trie_.size(), 0);
        m.VT.assign(VT_SIZE, 0);
        for (int g = 0; g < VT_SIZE; ++g) {
            if (roots_[g] >= 0) m.VT[g] = std::uint16_t(number(roots_[g], limits));
        }
        m.VP.assign(nodes_.size() + 1, 0);
        m.VN.assign({0, 0});  // the dummy node: value 0, no children
        for (std::size_t i = 0; i < nodes_.size(); ++i) {
            const Signature& s = *nodes_[i];
            m.VP[i + 1] = m.VN.size();
            const std::size_t k = (s.size() - 1) / 2;
            m.VN.push_back(std::uint16_t(s[0]));
            m.VN.push_back(std::uint16_t(k));
            for (std::size_t c = 0; c < k; ++c) m.VN.push_back(std::uint16_t(s[1 + 2 * c]));
            for (std::size_t c = 0; c < k; ++c) m.VN.push_back(std::uint16_t(s[2 + 2 * c]));
        }
    }

private:
    // value, then key and child number of each child in key order
    typedef std::vector<int> Signature;

    int newNode() {
        trie_.emplace_back();
        return int(trie_.size() - 1);
    }

    int number(int node, const Limits& limits) {
        if (numberOf_[node]) return numberOf_[node];
        Signature s{trie_[node].value};
        for (const auto& child : trie_[node].children) {
            s.push_back(child.first);
            s.push_back(number(child.second, limits));
        }
        auto it = numbers_.find(s);
        if (it == numbers_.end()) {
            if (int(nodes_.size()) >= limits.maxNodes) {
                throw TrainingError("the dictionary needs more than " + str(limits.maxNodes) +
                                    " nodes; node numbers are 16 bits");
            }
            it = numbers_.emplace(s, int(nodes_.size() + 1)).first;
            nodes_.push_back(&it->first);
        }
        return numberOf_[node] = it->second;
    }

    std::vector<TrieNode> trie_;
    std::vector<int> roots_;
    std::vector<int> numberOf_;
    std::map<Signature, int> numbers_;
    std::vector<const Signature*> nodes_;  // by number - 1
};

// Dictionary value of every token, in token order.
std::vector<int> dictionaryValues(const std::map<std::string, TokenStat>& tokens, std::vector<std::uint8_t>& vf) {
    std::vector<int> values;
    std::vector<std::vector<std::uint8_t>> sets;
    std::vector<int> setOf;  // per token: index into sets, or -1
    std::map<std::vector<std::uint8_t>, int> setIndex;
    std::vector<int> setUses;
    for (const auto& entry : tokens) {
        const TokenStat& t = entry.second;
        std::vector<std::pair<std::uint64_t, int>> codes;  // count, code
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            const bool s = t.present[r][0], g = t.present[r][1];
            if (s || g) codes.push_back({t.count[r][0] + t.count[r][1], presenceCode(r, s, g)});
        }
        // At most the eight most common codes; ties keep the lower code.
        std::sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        if (codes.size() > std::size_t(MAX_SET_CODES)) codes.resize(MAX_SET_CODES);
        std::vector<std::uint8_t> set;
        for (const auto& c : codes) set.push_back(std::uint8_t(c.second));
        std::sort(set.begin(), set.end());
        if (set.size() == 1) {
            values.push_back(set[0]);
            setOf.push_back(-1);
            continue;
        }
        auto it = setIndex.find(set);
        if (it == setIndex.end()) {
            it = setIndex.emplace(set, int(sets.size())).first;
            sets.push_back(set);
            setUses.push_back(0);
        }
        ++setUses[it->second];
        values.push_back(0);
        setOf.push_back(it->second);
    }
    // The most used sets first, so that they keep their own range.
    std::vector<int> byUse(sets.size());
    for (std::size_t i = 0; i < sets.size(); ++i) byUse[i] = int(i);
    std::sort(byUse.begin(), byUse.end(),
              [&](int a, int b) { return setUses[a] != setUses[b] ? setUses[a] > setUses[b] : sets[a] < sets[b]; });
    std::vector<std::vector<std::uint8_t>> ordered;
    for (int i : byUse) ordered.push_back(sets[i]);
    const std::vector<int> packed = packCodeSets(ordered, vf);
    std::vector<int> valueOfSet(sets.size());
    for (std::size_t i = 0; i < byUse.size(); ++i) valueOfSet[byUse[i]] = packed[i];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (setOf[i] >= 0) values[i] = valueOfSet[setOf[i]];
    }
    return values;
}

// ------------------------------------------------------------ gram pairs

// Count list words of one pair: long entries, then short ones, each in code
// order; a row counted alike as surname and given name takes one code.
std::vector<std::uint16_t> countList(const std::uint32_t (&counts)[CULTURE_ROWS][2], const Limits& limits) {
    std::vector<std::pair<int, std::uint32_t>> entries;
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        const std::uint32_t s = counts[r][0], g = counts[r][1];
        if (s > 0 && s == g) {
            entries.push_back({presenceCode(r, true, true), s});
        } else {
            if (s > 0) entries.push_back({presenceCode(r, true, false), s});
            if (g > 0) entries.push_back({presenceCode(r, false, true), g});
        }
    }
    std::vector<std::uint16_t> longWords, shortWords;
    int L = 0, S = 0;
    for (const auto& e : entries) {
        if (e.second >= limits.countLimit) {
            throw TrainingError("a gram pair holds a count of " + str(e.second) + "; counts stay below " +
                                str(limits.countLimit));
        }
        if (e.second > 0xff) {
            longWords.push_back(std::uint16_t(e.first << 8 | (e.second >> 16)));
            longWords.push_back(std::uint16_t(e.second & 0xffff));
            ++L;
        } else {
            shortWords.push_back(std::uint16_t(e.first << 8 | e.second));
            ++S;
        }
    }
    if (L > 0xff || S > 0xff) throw TrainingError("a count list holds 256 or more entries of one length");
    std::vector<std::uint16_t> list{std::uint16_t(L << 8 | S)};
    list.insert(list.end(), longWords.begin(), longWords.end());
    list.insert(list.end(), shortWords.begin(), shortWords.end());
    return list;
}

struct Pair {
    int earlier;
    int later;
    int list;  // index into the distinct count lists
};

}  // namespace

// ------------------------------------------------------------ corpus

std::vector<CorpusRow> readCorpus(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<CorpusRow> rows;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != "text,field,culture,country,count")
                fail("expected the header text,field,culture,country,count");
            continue;
        }
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string item;
        while (std::getline(ss, item, ',')) f.push_back(item);
        if (!line.empty() && line.back() == ',') f.push_back("");
        if (f.size() != 5) fail("expected 5 fields");
        CorpusRow row;
        row.text = f[0];
        if (f[1] == "given") {
            row.field = 1;
        } else if (f[1] == "surname") {
            row.field = 2;
        } else {
            fail("field must be given or surname");
        }
        auto number10 = [&](const std::string& s, std::uint64_t max) {
            if (s.empty() || s.size() > 19 || s.find_first_not_of("0123456789") != std::string::npos) {
                fail("not a number: " + s);
            }
            std::uint64_t v = std::stoull(s);
            if (v > max) fail("out of range: " + s);
            return v;
        };
        row.culture = Culture(number10(f[2], 17));
        if (row.culture < 1) fail("culture must be 1 to 17");
        row.count = number10(f[4], std::numeric_limits<std::uint32_t>::max());
        rows.push_back(row);
    }
    return rows;
}

// ------------------------------------------------------------ code sets

std::vector<int> packCodeSets(const std::vector<std::vector<std::uint8_t>>& sets, std::vector<std::uint8_t>& vf) {
    auto capacity = [](int len) {
        const int last = len < MAX_SET_CODES ? FIRST_SET_VALUE[len + 1] - 1 : MAX_DICTIONARY_VALUE;
        return (last - FIRST_SET_VALUE[len]) / len + 1;  // sets whose first value is in the range
    };
    int used[MAX_SET_CODES + 1] = {};
    std::vector<int> values;
    vf.clear();
    for (const auto& set : sets) {
        const int k = int(set.size());
        if (k < 2 || k > MAX_SET_CODES) throw TrainingError("a code set of " + str(k) + " codes");
        int len = k;
        while (len <= MAX_SET_CODES && used[len] >= capacity(len)) ++len;
        if (len > MAX_SET_CODES) {
            throw TrainingError("no room for another set of " + str(k) + " presence codes in the dictionary values");
        }
        const int value = FIRST_SET_VALUE[len] + len * used[len]++;
        const std::size_t at = std::size_t(value - PL);
        if (vf.size() < at + len) vf.resize(at + len, 0);
        std::copy(set.begin(), set.end(), vf.begin() + at);  // padding stays code 0
        values.push_back(value);
    }
    return values;
}

// ------------------------------------------------------------ training

void Model::bind() {
    st_.assign(ST_SIZE, nullptr);
    for (int i = 0; i < ST_SIZE; ++i) {
        if (arrayOf[i] >= 0) st_[i] = arrays[arrayOf[i]].data();
    }
    view_.CI = CI.data();
    view_.VT = VT.data();
    view_.VP = VP.data();
    view_.vpSize = VP.size();
    view_.VN = VN.data();
    view_.vnSize = VN.size();
    view_.VF = VF.data();
    view_.vfSize = VF.size();
    view_.ST = st_.data();
    view_.SP = SP.data();
    view_.spSize = SP.size();
    view_.SC = SC.data();
    view_.scSize = SC.size();
}

Model train(const std::vector<CorpusRow>& rows, const Limits& limits) {
    // Tokens as the pipelines cut and score them.
    std::map<std::string, TokenStat> tokens;
    for (const CorpusRow& row : rows) {
        if (row.culture < 1 || row.culture > 17) throw TrainingError("culture " + str(row.culture) + " of " + row.text);
        if (row.field != 1 && row.field != 2) throw TrainingError("field " + str(row.field) + " of " + row.text);
        const int r = CN[row.culture];
        const int f = row.field == 2 ? 0 : 1;
        forEachToken(row.text.data(), row.text.size(), [&](const std::string& word) {
            TokenStat& t = tokens[word.substr(0, MAX_SCORED_LETTERS)];
            t.present[r][f] = true;
            t.count[r][f] += row.count;
        });
    }

    Model m;
    m.tokens = tokens.size();

    // Dictionary.
    const std::vector<int> values = dictionaryValues(tokens, m.VF);
    Dictionary dictionary;
    {
        std::size_t i = 0;
        for (const auto& entry : tokens) dictionary.add(entry.first, values[i++]);
    }
    dictionary.layout(limits, m);

    // Pair occurrences: pair key << 6 | row and field, once per token and
    // target field, with the token's weight there.
    std::int64_t weights[CULTURE_ROWS][2];
    pairWeights(tokens, weights);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> occurrences;
    std::vector<std::uint32_t> keys;
    for (const auto& entry : tokens) {
        const std::string& word = entry.first;
        const int n = int(word.size());
        if (n < 2) continue;
        const std::vector<int> g = gramsOf(word);
        keys.clear();
        for (int j = 0; j + 1 < n; ++j) {
            for (int i = j + 1; i < n; ++i) keys.push_back(std::uint32_t(g[j]) * GRAM_LIMIT + std::uint32_t(g[i]));
        }
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            for (int f = 0; f < 2; ++f) {
                const bool own = entry.second.present[r][f];
                if (!own && !entry.second.present[r][1 - f]) continue;
                const std::uint32_t w = std::uint32_t(weights[r][f] * (own ? OWN_FIELD_SHARE : 1));
                for (std::uint32_t k : keys)
                    occurrences.push_back({std::uint64_t(k) << 6 | std::uint64_t(2 * r + f), w});
            }
        }
    }
    std::sort(occurrences.begin(), occurrences.end());

    // Count lists of the pairs, the per-culture maxima and totals.
    std::vector<Pair> pairs;
    std::map<std::vector<std::uint16_t>, int> listIndex;
    std::vector<const std::vector<std::uint16_t>*> lists;
    std::vector<int> listUses;
    std::int64_t max[CULTURE_ROWS][2] = {}, total[CULTURE_ROWS][2] = {};
    for (std::size_t i = 0; i < occurrences.size();) {
        const std::uint32_t key = std::uint32_t(occurrences[i].first >> 6);
        std::uint64_t sums[CULTURE_ROWS][2] = {};
        for (; i < occurrences.size() && std::uint32_t(occurrences[i].first >> 6) == key; ++i) {
            const int rf = int(occurrences[i].first & 63);
            sums[rf / 2][rf % 2] += occurrences[i].second;
        }
        std::uint32_t counts[CULTURE_ROWS][2] = {};
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            for (int f = 0; f < 2; ++f) {
                if (sums[r][f] >= limits.countLimit) {
                    throw TrainingError("a gram pair holds a count of " + str(sums[r][f]) + "; counts stay below " +
                                        str(limits.countLimit));
                }
                // The scorer forms count x (count + the culture's largest
                // count) in signed 32 bits.
                if (sums[r][f] > limits.scoredCountLimit) {
                    throw TrainingError("a gram pair holds a count of " + str(sums[r][f]) +
                                        "; the scorer's products allow at most " + str(limits.scoredCountLimit));
                }
                counts[r][f] = std::uint32_t(sums[r][f]);
            }
        }
        for (int r = 0; r < CULTURE_ROWS; ++r) {
            for (int f = 0; f < 2; ++f) {
                max[r][f] = std::max<std::int64_t>(max[r][f], counts[r][f]);
                total[r][f] += counts[r][f];
            }
        }
        std::vector<std::uint16_t> list = countList(counts, limits);
        auto it = listIndex.find(list);
        if (it == listIndex.end()) {
            it = listIndex.emplace(std::move(list), int(lists.size())).first;
            lists.push_back(&it->first);
            listUses.push_back(0);
        }
        ++listUses[it->second];
        pairs.push_back({int(key / GRAM_LIMIT), int(key % GRAM_LIMIT), it->second});
    }
    m.pairs = pairs.size();

    m.CI.assign(CULTURE_COLUMNS, CULTURE_COLUMNS + CULTURE_ROWS);
    for (int r = 0; r < CULTURE_ROWS; ++r) {
        for (int f = 0; f < 2; ++f) {
            const char* field = f == 0 ? "surname" : "given-name";
            if (total[r][f] == 0) {
                throw TrainingError(std::string(CULTURE_COLUMNS[r].name) + " has no " + field + " gram pair");
            }
            if (total[r][0] + total[r][1] > std::numeric_limits<std::int32_t>::max()) {
                throw TrainingError(std::string(CULTURE_COLUMNS[r].name) + " counts exceed 32 bits");
            }
        }
        CultureInfo& ci = m.CI[r];
        ci.surnameMax = std::int32_t(max[r][0]);
        ci.surnameTotal = std::int32_t(total[r][0]);
        ci.givenMax = std::int32_t(max[r][1]);
        ci.givenTotal = std::int32_t(total[r][1]);
        ci.maxSum = ci.surnameMax + ci.givenMax;
        ci.totalSum = ci.surnameTotal + ci.givenTotal;
    }

    // Shared count lists: those used more than once, the most used first.
    std::vector<int> shared;
    for (std::size_t l = 0; l < lists.size(); ++l) {
        if (listUses[l] > 1) shared.push_back(int(l));
    }
    std::sort(shared.begin(), shared.end(), [&](int a, int b) {
        return listUses[a] != listUses[b] ? listUses[a] > listUses[b] : *lists[a] < *lists[b];
    });
    if (shared.size() > std::size_t(std::max(0, std::min(limits.sharedLists, SHARED_LISTS)))) {
        shared.resize(std::size_t(std::max(0, std::min(limits.sharedLists, SHARED_LISTS))));
    }
    std::vector<int> sharedRef(lists.size(), -1);
    for (std::size_t s = 0; s < shared.size(); ++s) {
        sharedRef[shared[s]] = int(s);
        m.SP.push_back(m.SC.size());
        m.SC.insert(m.SC.end(), lists[shared[s]]->begin(), lists[shared[s]]->end());
    }

    // Pair arrays, one per earlier gram; identical arrays stored once.
    m.arrayOf.assign(ST_SIZE, -1);
    std::map<std::vector<std::uint16_t>, int> arrayIndex;
    for (std::size_t p = 0; p < pairs.size();) {
        const int earlier = pairs[p].earlier;
        std::size_t q = p;
        while (q < pairs.size() && pairs[q].earlier == earlier) ++q;
        const std::size_t v = q - p;
        std::vector<std::uint16_t> array{std::uint16_t(v)};
        std::vector<std::uint16_t> inlineWords;
        std::map<int, int> inlineAt;  // list -> offset, for a list used twice in one array
        for (std::size_t i = p; i < q; ++i) array.push_back(std::uint16_t(pairs[i].later));
        for (std::size_t i = p; i < q; ++i) {
            const int l = pairs[i].list;
            if (sharedRef[l] >= 0) {
                array.push_back(std::uint16_t(sharedRef[l]));
                continue;
            }
            auto it = inlineAt.find(l);
            if (it == inlineAt.end()) {
                const int offset = int(inlineWords.size());
                if (offset > limits.maxInlineOffset) {
                    throw TrainingError("the pair array of gram " + str(earlier) + " needs inline offset " +
                                        str(offset) + "; the format allows " + str(limits.maxInlineOffset));
                }
                it = inlineAt.emplace(l, offset).first;
                inlineWords.insert(inlineWords.end(), lists[l]->begin(), lists[l]->end());
            }
            array.push_back(std::uint16_t(SHARED_LISTS + it->second));
        }
        array.insert(array.end(), inlineWords.begin(), inlineWords.end());
        auto it = arrayIndex.find(array);
        if (it == arrayIndex.end()) {
            it = arrayIndex.emplace(array, int(m.arrays.size())).first;
            m.arrays.push_back(std::move(array));
        }
        m.arrayOf[earlier - START_BIGRAM_BASE] = it->second;
        p = q;
    }

    m.bind();
    return m;
}

// ------------------------------------------------------------ source

namespace {

template <typename T>
void writeWords(std::ostream& out, const T* words, std::size_t n) {
    std::size_t column = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string w = std::to_string(words[i]);
        if (column + w.size() + 1 > 110) {
            out << '\n';
            column = 0;
        }
        out << w << ',';
        column += w.size() + 1;
    }
    out << '\n';
}

}  // namespace

void writeSource(const Model& m, std::ostream& out) {
    out << "// Generated by train_classifier from the name corpus; do not edit.\n"
           "// "
        << m.tokens << " dictionary tokens, " << m.pairs << " gram pairs, " << m.arrays.size() << " pair arrays, "
        << m.SP.size()
        << " shared count lists.\n\n"
           "#include \"culture/ClassifierModel.h\"\n\n"
           "namespace onomix {\nnamespace classifier {\nnamespace data {\n\n";

    out << "const CultureInfo CI[CULTURE_ROWS] = {\n";
    for (const CultureInfo& c : m.CI) {
        out << "    {\"" << c.code << "\", \"" << c.name << "\", " << c.group << ", " << c.modelIndex << ", "
            << c.culture << ", " << c.surnameMax << ", " << c.surnameTotal << ", " << c.givenMax << ", " << c.givenTotal
            << ", " << c.maxSum << ", " << c.totalSum << "},\n";
    }
    out << "};\n\n";

    out << "const std::uint16_t VT[VT_SIZE] = {\n";
    writeWords(out, m.VT.data(), m.VT.size());
    out << "};\n\nconst std::uint64_t VP[" << m.VP.size() << "] = {\n";
    writeWords(out, m.VP.data(), m.VP.size());
    out << "};\n\nconst std::uint16_t VN[" << m.VN.size() << "] = {\n";
    writeWords(out, m.VN.data(), m.VN.size());
    // VF may be empty (no token in two cultures); keep one byte so the array
    // exists.
    std::vector<std::uint8_t> vf = m.VF;
    if (vf.empty()) vf.push_back(0);
    out << "};\n\nconst std::uint8_t VF[" << vf.size() << "] = {\n";
    std::vector<unsigned> vfWords(vf.begin(), vf.end());
    writeWords(out, vfWords.data(), vfWords.size());
    out << "};\n\n";

    out << "namespace {\n";
    for (std::size_t a = 0; a < m.arrays.size(); ++a) {
        out << "const std::uint16_t S" << a + 1 << "[] = {";
        writeWords(out, m.arrays[a].data(), m.arrays[a].size());
        out << "};\n";
    }
    out << "}  // namespace\n\nconst std::uint16_t* const ST[ST_SIZE] = {\n";
    std::size_t column = 0;
    for (int i = 0; i < ST_SIZE; ++i) {
        const std::string w = m.arrayOf[i] < 0 ? "nullptr" : "S" + std::to_string(m.arrayOf[i] + 1);
        if (column + w.size() + 1 > 110) {
            out << '\n';
            column = 0;
        }
        out << w << ',';
        column += w.size() + 1;
    }
    std::vector<std::uint64_t> sp = m.SP;
    std::vector<std::uint16_t> sc = m.SC;
    if (sp.empty()) sp.push_back(0);
    if (sc.empty()) sc.push_back(0);
    out << "\n};\n\nconst std::uint64_t SP[" << sp.size() << "] = {\n";
    writeWords(out, sp.data(), sp.size());
    out << "};\n\nconst std::uint16_t SC[" << sc.size() << "] = {\n";
    writeWords(out, sc.data(), sc.size());
    out << "};\n\n";

    out << "const ModelView COMPILED_MODEL = {CI, VT, VP, " << m.VP.size() << ", VN, " << m.VN.size() << ", VF, "
        << m.VF.size() << ", ST, SP, " << m.SP.size() << ", SC, " << m.SC.size() << "};\n\n";
    out << "}  // namespace data\n}  // namespace classifier\n}  // namespace onomix\n";
}

}  // namespace trainer
}  // namespace classifier
}  // namespace onomix
