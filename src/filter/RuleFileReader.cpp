/*
 * Reads the listed rule files in order as one stream of lines. readNextLine drops comments and
 * moves on to the next file when one ends. Callers read a header with nextRuleSet, then call
 * nextRule until it returns false at the blank line that ends the list. Each rule line is split by
 * parseCatInfoFromString into label, category and score, and the remaining body is tokenized into
 * a BasicTokenSequence owned by RuleInfo.
 */
#include "filter/RuleFileReader.h"

#include <cctype>
#include <climits>

#include "filter/TokenSequence.h"
#include "runtime/pxexcept.h"
#include "runtime/zylio.h"

namespace onomix {
namespace sievra {

// Either ':' or ';' separates paths.
const char FILE_SEPARATORS[] = ":;";

// For example, "a.rul;;b.rul" gives "a.rul", "" and "b.rul". An empty text gives one empty path,
// which open rejects.
std::vector<std::string> splitRuleFilePaths(const std::string& text) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = text.find_first_of(FILE_SEPARATORS, start);
        if (cut == std::string::npos) {
            paths.push_back(text.substr(start));
            return paths;
        }
        paths.push_back(text.substr(start, cut - start));
        start = cut + 1;
    }
}

RuleInfo::~RuleInfo() { releaseTokens(); }

void RuleInfo::releaseTokens() {
    delete tokens;
    tokens = nullptr;
}

// ---------------------------------------------------------------------------

RuleFileReader::RuleFileReader(const std::vector<std::string>& files) : files_(files) {
    // No path at all fails as an empty one would.
    if (files_.empty()) throw Exception(2, 'S', 51, "");
    open(0);
}

RuleFileReader::~RuleFileReader() { delete stream_; }

const std::string& RuleFileReader::currentPath() const {
    // Once every file is read, currentFile_ equals the file count, so the last path is returned.
    return currentFile_ < files_.size() ? files_[currentFile_] : files_.back();
}

void RuleFileReader::open(std::size_t file) {
    currentFile_ = file;
    lineNumber_ = 0;
    const std::string& path = files_[file];
    // An empty path or a stream that fails to open raises an error carrying the path; stream_ is
    // left as the caller set it.
    io::xifstream* stream = path.empty() ? nullptr : new io::xifstream(path.c_str());
    if (!stream || !stream->good()) {
        delete stream;
        throw Exception(2, 'S', 51, path);
    }
    stream_ = stream;
}

void RuleFileReader::readNextLine(std::string& line) {
    // Past the last file, the caller's line is left untouched.
    if (currentFile_ >= files_.size()) return;
    bool inComment = false;
    for (;;) {
        while (stream_ && stream_->good()) {
            std::getline(*stream_, line);
            ++lineNumber_;
            trimString(line);
            if (inComment) {
                if (line == "*/") inComment = false;
                continue;
            }
            if (line == "/*") {
                inComment = true;
                continue;
            }
            // Whole comment lines are skipped, and a trailing "//" comment is cut, so "mr ==
            // PERSON,80 // title" becomes "mr == PERSON,80".
            if (line.compare(0, 2, "//") == 0) continue;
            const std::size_t cut = line.find("//");
            if (cut != std::string::npos) {
                line.erase(cut);
                trimString(line);
            }
            return;
        }
        delete stream_;
        stream_ = nullptr;
        // Marks the end of all files.
        if (currentFile_ + 1 >= files_.size()) {
            currentFile_ = files_.size();
            return;
        }
        open(currentFile_ + 1);
        // A block comment does not carry over into the next file.
        line.clear();
        inComment = false;
    }
}

bool RuleFileReader::nextRuleSet(RuleSetInfo& info) {
    std::string line;
    for (;;) {
        if (!stream_) return false;
        // Blank lines before a header are skipped.
        if (!line.empty()) break;
        readNextLine(line);
    }
    const std::size_t n = line.size();
    // The last two characters choose the operation; for example, "<titles> ==" is REPLACE with the
    // name "<titles>".
    const std::string op = n >= 2 ? line.substr(n - 2) : std::string();
    if (op == "==") {
        info.operation = RuleSetInfo::REPLACE;
    } else if (op == "+=") {
        info.operation = RuleSetInfo::ADD;
    } else if (op == "-=") {
        info.operation = RuleSetInfo::REMOVE;
    } else {
        throw Exception(1, 'S', 52, "Missing rule-name line: " + line);
    }
    std::string name = line.substr(0, n - 2);
    trimString(name);
    // The name must hold something between the brackets; "<>" alone is rejected.
    if (name.size() > 2 && name.front() == '<' && name.back() == '>') {
        info.name = name;
        return true;
    }
    throw Exception(1, 'S', 52, "Rule name not contained in <>: " + name);
}

bool RuleFileReader::nextRule(RuleInfo& info) {
    std::string line;
    readNextLine(line);
    if (line.empty() || !stream_) return false;
    // Strips the label and the "==" tail from the line, leaving only the body to tokenize.
    parseCatInfoFromString(info.catInfo, line);
    info.releaseTokens();
    info.tokens = new BasicTokenSequence(line.c_str(), true, nullptr);
    return true;
}

// ---------------------------------------------------------------------------

void parseCatInfoFromString(RuleCatInfo& info, std::string& line) {
    // All three fields are reset, so a value from an earlier line never leaks into this one.
    info.category = -1;
    info.label.clear();
    info.score = -1;
    // The label is everything before the first colon.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
        info.label = line.substr(0, colon);
        trimString(info.label);
        line.erase(0, colon + 1);
    }
    const std::size_t eq = line.find("==");
    if (eq == std::string::npos) return;
    std::string tail = line.substr(eq + 2);
    trimString(tail);
    line.erase(eq);
    if (tail.empty()) throw Exception(1, 'S', 52, "missing cat or score:" + line);
    std::string category;
    std::string score;
    const unsigned char first = static_cast<unsigned char>(tail[0]);
    // A tail starting with a letter is a category with an optional ",score"; a digit starts a
    // score alone. Any other first character sets neither value and raises no error. For example,
    // "honorific: sheikh == PERSON,90" gives label "honorific", category PERSON and score 90.
    if (std::isalpha(first)) {
        const std::size_t comma = tail.find(',');
        if (comma == std::string::npos) {
            category = tail;
        } else {
            category = tail.substr(0, comma);
            score = tail.substr(comma + 1);
        }
    } else if (first >= '0' && first <= '9') {
        score = tail;
    }
    trimString(category);
    trimString(score);
    if (!category.empty()) info.category = catFromStr(category);
    if (!score.empty()) info.score = scoreFromStr(score);
}

Category catFromStr(const std::string& text) {
    // The match is exact and case-sensitive.
    if (text == "PERSON") return PERSON;
    if (text == "ORGANIZATION") return ORGANIZATION;
    if (text == "BOTH") return BOTH;
    if (text == "UNKNOWN") return UNKNOWN;
    throw Exception(1, 'S', 52, "bad category string");
}

int scoreFromStr(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw Exception(1, 'S', 52, "bad score string");
        // The check runs after each digit, and a long long holds INT_MAX times 10 plus 9, so the
        // value cannot overflow before it is caught.
        value = value * 10 + (c - '0');
        // A score that does not fit an int is as unusable as a malformed one.
        if (value > INT_MAX) throw Exception(1, 'S', 52, "bad score string");
    }
    // An empty text would give 0; the only caller here passes non-empty text.
    return static_cast<int>(value);
}

}  // namespace sievra
}  // namespace onomix
