#include "engine/ScoreLog.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace onomix {
namespace questor {

namespace {

// The "C" numeric locale, made once; numbers are formatted in it whatever
// locale the process has.
locale_t cNumeric() {
    static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return loc;
}

const char* const Indent1 = "\n   ";
const char* const Indent2 = "\n      ";
const char* const Indent3 = "\n         ";

// Rewrites every occurrence of `pattern`, always taking the leftmost one that
// remains and searching again from the start after each change, until none is
// left. Since all occurrences have the same length, the leftmost is also the
// one that ends first, so a single pass that appends byte by byte and rewrites
// as soon as the output ends with the pattern gives the same text. After a
// rewrite no occurrence can lie wholly inside the output kept before it, so
// the replacement is fed back as input in front of the rest.
std::string rewriteAll(const std::string& text, const std::string& pattern, const std::string& replacement) {
    std::string out;
    out.reserve(text.size());
    std::string pending;  // replacement bytes still to be read, last byte first
    size_t next = 0;
    const size_t n = pattern.size();
    for (;;) {
        char c;
        if (!pending.empty()) {
            c = pending.back();
            pending.pop_back();
        } else if (next < text.size()) {
            c = text[next++];
        } else {
            break;
        }
        out += c;
        if (out.size() >= n && out.compare(out.size() - n, n, pattern) == 0) {
            out.resize(out.size() - n);
            pending.append(replacement.rbegin(), replacement.rend());
        }
    }
    return out;
}

}  // namespace

std::string ScoreLog::formatDouble(double value) {
    if (std::isnan(value)) return "null";
    if (std::isinf(value)) return value > 0 ? "1e+9999" : "-1e+9999";
    char buf[400];  // the largest double takes 309 digits before the point
    locale_t c = cNumeric();
    locale_t previous = c ? uselocale(c) : static_cast<locale_t>(0);
    int n = std::snprintf(buf, sizeof buf, "%#.12f", value);
    if (previous) uselocale(previous);
    if (n < 0) return "0.0";
    std::string s(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
    if (s.empty() || s.back() != '0') return s;
    size_t last = s.size() - 1;
    while (last > 0 && s[last] == '0') --last;
    // Keep one character after the last non-zero digit when only digits
    // stand between it and the decimal point.
    for (size_t i = last + 1; i-- > 0;) {
        if (s[i] >= '0' && s[i] <= '9') continue;
        if (s[i] == '.') s.resize(last + 2);
        break;
    }
    return s;
}

std::string ScoreLog::quote(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04X", c);
                out += esc;
            } else {
                out += ch;  // UTF-8 stays as it is
            }
        }
    }
    out += '"';
    return out;
}

std::string LogValue::json() const {
    switch (kind_) {
    case Int:
        return std::to_string(i_);
    case Double:
        return ScoreLog::formatDouble(d_);
    case Bool:
        return b_ ? "true" : "false";
    case Text:
        return ScoreLog::quote(s_);
    }
    return "null";
}

ScoreLog::Entry& ScoreLog::Entry::set(const std::string& name, const LogValue& value) {
    auto it = values_.find(name);
    if (it == values_.end())
        values_.emplace(name, value);
    else
        it->second = value;
    return *this;
}

void ScoreLog::append(const Entry& entry) {
    if (!enabled_) return;
    entries_.push_back(entry);
    null_ = false;
}

void ScoreLog::log(const std::string& key, const LogPair& p1) {
    if (!enabled_) return;
    Entry e(key);
    e.set(p1.first, p1.second);
    append(e);
}

void ScoreLog::log(const std::string& key, const LogPair& p1, const LogPair& p2) {
    if (!enabled_) return;
    Entry e(key);
    e.set(p1.first, p1.second).set(p2.first, p2.second);
    append(e);
}

void ScoreLog::log(const std::string& key, const LogPair& p1, const LogPair& p2, const LogPair& p3) {
    if (!enabled_) return;
    Entry e(key);
    e.set(p1.first, p1.second).set(p2.first, p2.second).set(p3.first, p3.second);
    append(e);
}

void ScoreLog::log(const std::string& key, const LogPair& p1, const LogPair& p2, const LogPair& p3, const LogPair& p4) {
    if (!enabled_) return;
    Entry e(key);
    e.set(p1.first, p1.second).set(p2.first, p2.second).set(p3.first, p3.second).set(p4.first, p4.second);
    append(e);
}

void ScoreLog::log(const std::string& key, const LogPair& p1, const LogPair& p2, const LogPair& p3, const LogPair& p4,
                   const LogPair& p5) {
    if (!enabled_) return;
    Entry e(key);
    e.set(p1.first, p1.second)
        .set(p2.first, p2.second)
        .set(p3.first, p3.second)
        .set(p4.first, p4.second)
        .set(p5.first, p5.second);
    append(e);
}

std::string ScoreLog::json() const {
    if (null_) return "null\n";
    if (entries_.empty()) return "[]\n";
    std::string out = "[";
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        out += Indent1;
        out += '{';
        out += Indent2;
        out += quote(e.key());
        out += " : ";
        if (e.values().empty()) {
            out += "{}";
        } else {
            out += '{';
            size_t left = e.values().size();
            for (const auto& member : e.values()) {
                out += Indent3;
                out += quote(member.first);
                out += " : ";
                out += member.second.json();
                if (--left) out += ',';
            }
            out += Indent2;
            out += '}';
        }
        out += Indent1;
        out += '}';
        if (i + 1 < entries_.size()) out += ',';
    }
    out += "\n]\n";
    return out;
}

std::string ScoreLog::flatten(const std::string& json) {
    std::string s = rewriteAll(json, ",\n", "");
    s = rewriteAll(s, "}\n", "");
    s = rewriteAll(s, "{\n", "");
    s = rewriteAll(s, "     ", "");
    s = rewriteAll(s, "  :  ", ": ");
    s = rewriteAll(s, "     ", "");
    for (char& c : s) {
        if (c == '"' || c == ',' || c == '{' || c == '}') c = ' ';
    }
    return s;
}

}  // namespace questor
}  // namespace onomix
