/*
 * Reads labelled CSV tables into maps from column to value, splits check rows by a salted hash
 * into a tuning part and a kept-out part, and computes precision, recall and F1 over scored pairs
 * at a threshold or over every whole threshold. readTable joins physical lines until the quotes
 * balance, then hands each record to splitCsv. figuresAt does the counting, and bestF1 calls it
 * once per threshold. Flags stores pointers to the caller's variables, so those variables must
 * outlive parse(), which writes into them.
 */
#include "eval_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "runtime/ustring.h"

namespace onomix {
namespace eval {

// Starts with one empty field, so an empty line gives one empty field. Text after a closing quote
// joins the same field. For example, a,"b,""c""" gives "a" and b,"c".
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                out.back() += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                out.back() += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

std::vector<Row> readTable(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    std::vector<Row> rows;
    std::vector<std::string> header;
    std::string line;
    // Joined lines are counted too, so an error names the record's last physical line.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // A quoted field may go on over the next lines (a list writes a long
        // name over two): an odd count of quotes leaves one open.
        std::string more;
        // An escaped "" adds two quotes and keeps the parity. If the file ends while a quote is
        // open, the record is split as it stands.
        while (std::count(line.begin(), line.end(), '"') % 2 == 1 && std::getline(in, more)) {
            ++number;
            if (!more.empty() && more.back() == '\r') more.pop_back();
            line += '\n' + more;
        }
        const std::vector<std::string> f = splitCsv(line);
        // The first record that is not a comment becomes the header. If a header name repeats, its
        // later column overwrites the earlier one in the row.
        if (header.empty()) {
            header = f;
            continue;
        }
        if (f.size() != header.size()) throw std::runtime_error(path + ":" + std::to_string(number) + ": bad row");
        Row row;
        for (std::size_t i = 0; i < f.size(); ++i) row[header[i]] = f[i];
        rows.push_back(row);
    }
    return rows;
}

const char* const KEPT_OUT_SALT = "onomix-kept-out-2:";

// The same key always falls on the same side, because the salt and the hash are fixed.
bool keptOut(const std::string& key) { return fnv1a(KEPT_OUT_SALT + key) % 3 == 0; }

std::string narrow(const std::wstring& w) { return ustring(w).c_str(); }
std::wstring wide(const std::string& s) { return toWstring(s); }

std::string letters(const std::string& s) {
    std::string out;
    for (char c : s) {
        // Clearing bit 0x20 upper-cases ASCII letters. Bytes outside A-Z and a-z, including every
        // byte of a multi-byte UTF-8 letter, are dropped.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out += static_cast<char>(c & ~0x20);
    }
    return out;
}

double Figures::precision() const {
    const int called = truePositives + falsePositives;
    // When nothing is called a match, precision is 0 instead of a division by zero.
    return called ? double(truePositives) / called : 0.0;
}

double Figures::recall() const { return positives ? double(truePositives) / positives : 0.0; }

double Figures::f1() const {
    const double p = precision(), r = recall();
    // This is the harmonic mean: with p 0.8 and r 0.5, F1 is 0.8 / 1.3 ≈ 0.615.
    return p + r > 0 ? 2 * p * r / (p + r) : 0.0;
}

double Figures::falseHitShare() const { return negatives ? double(falsePositives) / negatives : 0.0; }

Figures figuresAt(const std::vector<Scored>& pairs, double threshold) {
    Figures f;
    for (const Scored& p : pairs) {
        (p.match ? f.positives : f.negatives)++;
        if (p.score < 0) {
            ++f.errors;
            continue;
        }
        if (p.score >= threshold) (p.match ? f.truePositives : f.falsePositives)++;
    }
    return f;
}

std::pair<int, double> bestF1(const std::vector<Scored>& pairs) {
    // Starting at -1 makes threshold 0 win when every F1 is 0. The strict > keeps the lowest
    // threshold among ties.
    std::pair<int, double> best{0, -1.0};
    for (int t = 0; t <= 100; ++t) {
        const double f1 = figuresAt(pairs, t).f1();
        if (f1 > best.second) best = {t, f1};
    }
    return best;
}

Name createBySchema(Scoring& scoring, const std::string& schema, const std::string& text) {
    // Any schema other than exactly "Person", including an empty one, is created as an
    // organisation.
    return scoring.createName(schema == "Person" ? PERSONALSET : ORGANIZATIONSET, wide(text));
}

Flags::Flag& Flags::add(const char* flag) {
    flags_.emplace_back();
    flags_.back().name = flag;
    return flags_.back();
}

Flags& Flags::text(const char* flag, std::string& value) {
    add(flag).text = &value;
    return *this;
}

Flags& Flags::number(const char* flag, int& value) {
    add(flag).whole = &value;
    return *this;
}

Flags& Flags::number(const char* flag, double& value) {
    add(flag).real = &value;
    return *this;
}

Flags& Flags::toggle(const char* flag, bool& value) {
    add(flag).toggle = &value;
    return *this;
}

bool Flags::parse(int argc, char** argv) const {
    for (int i = 1; i < argc; ++i) {
        // Names must match exactly. If a flag is registered twice, the first registration wins.
        const auto f = std::find_if(flags_.begin(), flags_.end(), [&](const Flag& x) { return x.name == argv[i]; });
        if (f == flags_.end()) return false;
        if (f->toggle) {
            *f->toggle = true;
            continue;
        }
        // A value flag given as the last argument makes parse() fail.
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (f->text)
            *f->text = value;
        else if (f->whole)
            *f->whole = std::atoi(value);
        else
            *f->real = std::atof(value);
    }
    return true;
}

}  // namespace eval
}  // namespace onomix
