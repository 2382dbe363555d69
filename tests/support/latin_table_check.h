#ifndef ONOMIX_TESTS_SUPPORT_LATIN_TABLE_CHECK_H
#define ONOMIX_TESTS_SUPPORT_LATIN_TABLE_CHECK_H

// The check of the Latin table (transliteration/LatinFastPath.h) against
// the transliteration it stands in for, "AutoDetect-ASCII" through ICU, one
// text at a time: when the table reads the text (exactly when it holds every
// character), its result from UTF-16 and from UTF-8 is ICU's and ICU does
// not refuse the text; and the table takes a text for its own
// transliteration exactly when ICU leaves it as it is (asked of the text
// and of its result).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "transliteration/LatinFastPath.h"
#include "transliteration/NameTransliterator.h"

namespace latintable {

using onomix::xlit::LatinFastPath;
using onomix::xlit::NameTransliterator;

inline std::string utf8(const std::wstring& w) { return std::string(onomix::ustring(w)); }

// The text with everything outside printable ASCII as \u{...}.
inline std::string shown(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\u{%X}", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out;
}

// What the service's transliterator makes of a text: "= " and the result,
// or the error.
inline std::string byIcu(const std::string& text) {
    static NameTransliterator* t = [] {
        NameTransliterator::startUp();
        return new NameTransliterator(NameTransliterator::AUTO_DETECT, NameTransliterator::REPORT);
    }();
    std::string s = text;
    try {
        t->transliterate(s);
        return "= " + s;
    } catch (const std::exception& e) {
        return std::string("error ") + e.what();
    }
}

struct Checker {
    const LatinFastPath& table = LatinFastPath::instance();
    size_t checked = 0, read = 0;
    std::vector<std::string> failures;

    void fail(const std::wstring& text, const std::string& what) {
        if (failures.size() < 10) failures.push_back(shown(text) + ": " + what);
    }

    void check(const std::wstring& text) {
        ++checked;
        bool all = true;
        for (wchar_t c : text) all = all && c >= 0 && table.reads(static_cast<uint32_t>(c));
        std::string fromWide, fromUtf8;
        const bool wide = table.transliterate(text, fromWide);
        const std::string bytes = utf8(text);
        const bool narrow = table.transliterate(bytes, fromUtf8);
        if (wide != all || narrow != all) return fail(text, "read by the table: " + std::to_string(wide));
        if (!wide) return;
        ++read;
        if (fromUtf8 != fromWide) return fail(text, "from UTF-8 " + fromUtf8 + ", from UTF-16 " + fromWide);
        const std::string icu = byIcu(bytes);
        if (icu != "= " + fromWide) return fail(text, "table " + fromWide + ", ICU " + icu);
        // The result read again: its own transliteration exactly when ICU
        // leaves it as it is.
        const std::wstring result = onomix::toWstring(fromWide);
        const bool own = byIcu(fromWide) == "= " + fromWide;
        if (table.isOwnTransliteration(result) != own)
            return fail(result, "own transliteration by ICU: " + std::to_string(own));
        if (table.isOwnTransliteration(text) != (fromWide == bytes))
            return fail(text, "own transliteration: " + std::to_string(fromWide == bytes));
    }

    void expectClean() {
        for (const std::string& f : failures) ADD_FAILURE() << f;
        EXPECT_TRUE(failures.empty()) << failures.size() << "+ failures of " << checked << " texts";
    }
};

}  // namespace latintable

#endif
