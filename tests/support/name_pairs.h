#ifndef ONOMIX_TESTS_SUPPORT_NAME_PAIRS_H
#define ONOMIX_TESTS_SUPPORT_NAME_PAIRS_H

// Name pairs drawn from the name corpus (data/names) through the corpus
// generator, for the tests that pin the engine's results down across
// changes of its inner workings. The same seed gives the same pairs on
// every platform (the generator's random numbers are its own).
//
// A pair is a query and a data name that differ the way screened names
// differ: not at all, by a misspelling, an initial, a missing or moved
// word, a title or qualifier, a known variant, case and punctuation, a
// placeholder or blank field, an overlong text, or not related at all.
// Now and then a pair carries its own comparison parameters (another
// similarity measure, left bias, score mode, anchor, compressed score), so
// that every scoring path is taken.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/CompParms.h"
#include "engine/NameInfo.h"
#include "namegen/namegen.h"

namespace namepairs {

using onomix::questor::CompParms;
using onomix::questor::Name;
namespace namegen = onomix::namegen;

// FNV-1a over bytes, to fold results into short digests.
class Digest {
public:
    void bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= b[i];
            h_ *= 0x100000001b3ULL;
        }
    }
    void number(double v) { bytes(&v, sizeof v); }
    void number(std::uint64_t v) { bytes(&v, sizeof v); }
    void text(const std::string& s) {
        number(static_cast<std::uint64_t>(s.size()));
        bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

inline std::string hex(std::uint64_t v) {
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
    return s;
}

struct Pair {
    Name query;
    Name data;
    bool ownParms = false;
    CompParms gn;  // the organisation record for organisations
    CompParms sn;
};

// The words of one variant group of a sample variants file, as the file
// writes them.
typedef std::vector<std::string> Group;

inline std::vector<Group> readGroups(const std::string& path) {
    std::vector<Group> groups;
    std::ifstream in(path);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line == "[variants]") {
            inSection = true;
            continue;
        }
        if (!inSection || line.empty() || line[0] == '#' || line[0] == '[') continue;
        const size_t a = line.find(',');
        const size_t b = a == std::string::npos ? a : line.find(',', a + 1);
        if (b == std::string::npos) continue;
        Group g;
        const std::string words = line.substr(a + 1, b - a - 1);
        size_t start = 0;
        while (start <= words.size()) {
            size_t end = words.find(':', start);
            if (end == std::string::npos) end = words.size();
            if (end > start) g.push_back(words.substr(start, end - start));
            start = end + 1;
        }
        if (g.size() >= 2) groups.push_back(g);
    }
    return groups;
}

// The words of a text parted by blanks.
inline std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

class PairMaker {
public:
    // corpusDir: data/names; sampleDir: data/sample (its variant groups).
    PairMaker(const std::string& corpusDir, const std::string& sampleDir, std::uint64_t seed)
        : corpus_(namegen::Corpus::load(corpusDir)), random_(seed), persons_(corpus_, options(0, seed + 1)),
          organisations_(corpus_, options(100, seed + 2)), givenGroups_(readGroups(sampleDir + "/given_names.txt")),
          surnameGroups_(readGroups(sampleDir + "/surnames.txt")),
          organisationGroups_(readGroups(sampleDir + "/organisations.txt")) {}

    Pair next() {
        Pair p;
        const std::uint64_t kind = random_.below(100);
        if (kind < 68) {
            p.query = person();
            p.data = mutatePerson(p.query);
        } else if (kind < 95) {
            p.query = organisation();
            p.data = mutateOrganisation(p.query);
        } else {
            // A person against an organisation, either way round.
            p.query = person();
            p.data = organisation();
            if (random_.below(2)) std::swap(p.query, p.data);
        }
        if (random_.below(100) < 35) ownParms(p);
        return p;
    }

    namegen::Random& random() { return random_; }

    // A name as a screened record might write the given one (the given name
    // may change too, to the other member of a variant group).
    Name mutated(Name& n) { return n.category == 2 ? mutateOrganisation(n) : mutatePerson(n); }

    Name person() {
        generatorRecord(persons_);
        Name n;
        n.category = 1;
        n.sn = record_[2];
        n.gn = record_[3];
        n.snCulture = std::atoi(record_[4].c_str());
        n.gnCulture = std::atoi(record_[5].c_str());
        const std::uint64_t c = random_.below(40);
        if (c == 0) n.gnCulture = n.snCulture = 0;
        if (c == 1) n.gnCulture = n.snCulture = -1;
        if (c == 2) n.gnCulture = 19;
        if (c == 3) n.snCulture = 41;  // a custom culture: defaults of culture 0
        return n;
    }

    Name organisation() {
        generatorRecord(organisations_);
        Name n;
        n.category = 2;
        n.gn = record_[2];
        return n;
    }

private:
    static namegen::Options options(unsigned orgPercent, std::uint64_t seed) {
        namegen::Options o;
        o.count = 1000000000;
        o.seed = seed;
        o.orgPercent = orgPercent;
        return o;
    }

    void generatorRecord(namegen::Generator& g) {
        record_.clear();
        g.next(record_);
    }

    const std::string& pick(const std::vector<std::string>& v) { return v[random_.below(v.size())]; }

    static std::string join(const std::vector<std::string>& w) {
        std::string s;
        for (const std::string& x : w) {
            if (!s.empty()) s += ' ';
            s += x;
        }
        return s;
    }

    // One letter dropped, doubled, swapped with the next or replaced, never
    // the first of its word.
    void misspell(std::string& text) {
        std::vector<std::string> w = words(text);
        if (w.empty()) return;
        std::string& word = w[random_.below(w.size())];
        if (word.size() < 3) return;
        const size_t at = 1 + random_.below(word.size() - 1);
        switch (random_.below(4)) {
        case 0:
            word.erase(at, 1);
            break;
        case 1:
            word.insert(at, 1, word[at]);
            break;
        case 2:
            if (at + 1 < word.size()) std::swap(word[at], word[at + 1]);
            break;
        default:
            word[at] = static_cast<char>('A' + random_.below(26));
        }
        text = join(w);
    }

    // Lower case, punctuation, doubled blanks, bytes outside ASCII, digits.
    void roughen(std::string& text) {
        std::string out;
        for (char c : text) {
            const std::uint64_t r = random_.below(40);
            if (c >= 'A' && c <= 'Z' && r < 8)
                out += static_cast<char>(c - 'A' + 'a');
            else if (c == ' ' && r < 4)
                out += r < 2 ? "-" : ", ";
            else if (c == ' ' && r < 6)
                out += " \t ";
            else
                out += c;
            if (r == 39) out += "\xC3\xA9";  // e acute in UTF-8
            if (r == 38) out += '.';
            if (r == 37) out += '7';
        }
        text = out;
    }

    std::string variantOf(const std::vector<Group>& groups, std::string& original) {
        const Group& g = groups[random_.below(groups.size())];
        original = g[random_.below(g.size())];
        return g[random_.below(g.size())];
    }

    Name mutatePerson(Name& q) {
        Name d = q;
        const std::uint64_t m = random_.below(100);
        if (m < 10) {
            // unchanged
        } else if (m < 30) {
            misspell(random_.below(2) ? d.gn : d.sn);
        } else if (m < 36) {
            std::vector<std::string> w = words(d.gn);
            if (!w.empty()) w[random_.below(w.size())].resize(1);
            d.gn = join(w);
        } else if (m < 41) {
            std::string& field = random_.below(2) ? d.gn : d.sn;
            std::vector<std::string> w = words(field);
            if (w.size() >= 2) {
                std::swap(w[0], w[w.size() - 1]);
                field = join(w);
            } else {
                d.gn = q.gn + " " + pick({"ANN", "LEE", "MARIE", "JOSE", "A"});
            }
        } else if (m < 46) {
            std::vector<std::string> w = words(d.sn);
            if (w.size() >= 2) w.erase(w.begin() + static_cast<long>(random_.below(w.size())));
            d.sn = join(w);
        } else if (m < 53) {
            static const std::vector<std::string> titles = {"DR", "MR", "MRS", "PROF", "SIR", "HERR", "SENOR"};
            static const std::vector<std::string> qualifiers = {"JR", "SR", "III", "PHD", "ESQ"};
            if (random_.below(2))
                d.gn = pick(titles) + " " + d.gn;
            else
                d.sn = d.sn + " " + pick(qualifiers);
            if (random_.below(3) == 0) q.gn = "MR " + q.gn;
        } else if (m < 60) {
            // Two names of one variant group in place of the given name or
            // the surname.
            std::string original;
            const bool given = random_.below(3) != 0;
            const std::string v = variantOf(given ? givenGroups_ : surnameGroups_, original);
            (given ? q.gn : q.sn) = original;
            (given ? d.gn : d.sn) = v;
        } else if (m < 67) {
            roughen(d.gn);
            roughen(d.sn);
        } else if (m < 71) {
            std::swap(d.gn, d.sn);
        } else if (m < 76) {
            static const std::vector<std::string> placeholders = {"FNU", "LNU", "NFN", "NLN", "", " "};
            (random_.below(2) ? d.gn : d.sn) = pick(placeholders);
        } else if (m < 79) {
            // Overlong: past the field's byte and token limits.
            std::string g;
            const unsigned n = 10 + static_cast<unsigned>(random_.below(20));
            for (unsigned i = 0; i < n; ++i) g += (g.empty() ? "" : " ") + (i % 2 ? q.gn : q.sn);
            d.gn = g;
        } else if (m < 87) {
            // Someone of the same culture.
            const Name other = person();
            d.gn = random_.below(3) ? other.gn : d.gn;
            d.sn = other.sn;
        } else {
            d = person();
        }
        return d;
    }

    Name mutateOrganisation(Name& q) {
        Name d = q;
        const std::uint64_t m = random_.below(100);
        if (m < 10) {
            // unchanged
        } else if (m < 35) {
            misspell(d.gn);
        } else if (m < 45) {
            static const std::vector<std::string> forms = {"LTD",  "INC", "CORP", "GMBH", "LLC",
                                                           "S.A.", "AG",  "PLC",  "CO",   "LIMITED"};
            d.gn = random_.below(4) ? d.gn + " " + pick(forms) : "THE " + d.gn;
        } else if (m < 52) {
            std::vector<std::string> w = words(d.gn);
            if (w.size() >= 2) {
                w.erase(w.begin() + static_cast<long>(random_.below(w.size())));
                d.gn = join(w);
            }
        } else if (m < 58) {
            std::vector<std::string> w = words(d.gn);
            if (w.size() >= 2) std::swap(w[0], w[1]);
            d.gn = join(w);
        } else if (m < 64) {
            std::string original;
            d.gn = d.gn + " " + variantOf(organisationGroups_, original);
        } else if (m < 72) {
            roughen(d.gn);
        } else if (m < 75) {
            std::string g;
            const unsigned n = 6 + static_cast<unsigned>(random_.below(30));
            for (unsigned i = 0; i < n; ++i) g += (g.empty() ? "" : " ") + q.gn;
            d.gn = g;
        } else if (m < 77) {
            d.gn = random_.below(2) ? "" : "&";
        } else {
            d = organisation();
        }
        return d;
    }

    // A record of the query's cultures with another measure and other
    // aggregation switches; thresholds as the defaults.
    void ownParms(Pair& p) {
        const bool organisation = p.query.category == 2 || p.data.category == 2;
        const int gc = p.query.gnCulture < 0 ? 0 : p.query.gnCulture;
        const int sc = p.query.snCulture < 0 ? 0 : p.query.snCulture;
        p.gn = organisation ? CompParms(0, 3) : CompParms(gc, 1);
        p.sn = CompParms(sc, 2);
        for (CompParms* c : {&p.gn, &p.sn}) {
            c->scoreType = random_.below(2) ? onomix::questor::ScoreTypeJW : onomix::questor::ScoreTypeDI;
            c->leftBias = random_.below(2) != 0;
            c->scoreMode = static_cast<onomix::questor::ScoreMode>(random_.below(3));
            c->anchorType = static_cast<onomix::questor::AnchorType>(random_.below(3));
            c->anchorFactor = 0.8;
            c->doCompressedScore = random_.below(4) != 0;
            c->matchInitials = random_.below(4) != 0;
            c->matchVariants = random_.below(6) != 0;
            if (random_.below(5) == 0) c->weight = 0.0;
        }
        p.ownParms = true;
    }

    namegen::Corpus corpus_;
    namegen::Random random_;
    namegen::Generator persons_;
    namegen::Generator organisations_;
    std::vector<Group> givenGroups_, surnameGroups_, organisationGroups_;
    std::vector<std::string> record_;
};

}  // namespace namepairs

#endif
