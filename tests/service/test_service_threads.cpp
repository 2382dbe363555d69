// Names made and compared on several threads at once come out exactly as
// on one thread: texts the Latin table reads, texts of other scripts on the
// transliterators the pool lends, and the refusals (a character no module
// reads, a blank name, a text too long) alike. The threads go through the
// texts each from another place, so that the same texts meet at different
// times.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ConfigParser.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service_tables.h"
#include "support/sanitized.h"

using namespace onomix;

namespace {

const size_t Texts = testsupport::Sanitized ? 48 : 240;

std::string utf8(const std::wstring& w) { return std::string(ustring(w)); }

std::string show(const Name& n) {
    return std::to_string(n.category) + "|" + utf8(n.fullName) + "|" + utf8(n.surname) + "|" + utf8(n.givenName) + "|" +
           utf8(n.givenNameTaq) + "|" + utf8(n.surnameTaq) + "|" + std::to_string(n.scriptType) + "|" +
           std::to_string(n.nameCulture) + "/" + std::to_string(n.surnameCulture) + "/" +
           std::to_string(n.givenNameCulture) + "|" + std::to_string(n.nameCultureSet) + "/" +
           std::to_string(n.surnameCultureSet) + "/" + std::to_string(n.givenNameCultureSet);
}

// The texts: persons and organisations in ASCII, Latin with marks, native
// spellings of several scripts, and texts the service refuses.
std::vector<std::wstring> texts() {
    std::vector<std::wstring> out;
    const std::vector<svctables::Row> natives = svctables::csvRows(svctables::rootFile("data/names/native_names.csv"));
    const std::vector<svctables::Text> created = svctables::createTexts();
    static const wchar_t* const refused[] = {L"JOHN \u0418\u0432\u0430\u043D", L"---", L""};
    for (size_t i = 0; out.size() < Texts; ++i) {
        switch (i % 4) {
        case 0:
        case 1:
            out.push_back(toWstring(created[i * 37 % 7000].text));
            break;
        case 2:
            out.push_back(toWstring(natives[i * 13 % natives.size()].at("native")));
            break;
        default:
            out.push_back(i % 12 == 3 ? refused[i / 12 % 3] : toWstring(created[i * 53 % created.size()].text));
        }
    }
    return out;
}

// What text i gives: its name, and its comparison with the next text (every
// third one explained, the explanation part of the row).
std::string rowOf(Scoring& s, const std::vector<std::wstring>& all, size_t i) {
    std::string row;
    try {
        row = show(s.createName(all[i]));
    } catch (const PxException& e) {
        row = e.what();
    }
    try {
        CompareData d;
        const bool explain = i % 3 == 0;
        s.compare(s.createName(all[i]), s.createName(all[(i + 1) % all.size()]), L"", explain, d);
        if (explain) row += " explained: " + utf8(d.log);
        row += " / " + std::to_string(d.nameScore) + " " + std::to_string(d.givenNameScore) + " " +
               std::to_string(d.surnameScore) + " " + show(d.name1) + " " + show(d.name2);
    } catch (const PxException& e) {
        row += std::string(" / ") + e.what();
    }
    return row;
}

TEST(ServiceThreads, CreateAndCompareAsOnOneThread) {
    ASSERT_EQ(0, chdir(svctables::root().c_str()));
    Configuration c;
    Util::parseConfig(c, "data/sample/onomix.cfg");
    c.datalists.clear();
    Scoring s(c);
    const std::vector<std::wstring> all = texts();

    std::vector<std::string> expected;
    for (size_t i = 0; i < all.size(); ++i) expected.push_back(rowOf(s, all, i));
    size_t refusals = 0, explained = 0;
    for (const std::string& row : expected) {
        refusals += row.compare(0, 4, "QLMW") == 0;
        explained += row.find(" explained: [") != std::string::npos;
    }
    EXPECT_GT(explained, all.size() / 6);
    EXPECT_GT(refusals, 0u);
    EXPECT_LT(refusals, all.size() / 4);

    const int threads = 8;
    std::vector<std::string> failures(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (size_t k = 0; k < all.size(); ++k) {
                const size_t i = (k + static_cast<size_t>(t) * all.size() / threads) % all.size();
                const std::string row = rowOf(s, all, i);
                if (row != expected[i] && failures[t].empty())
                    failures[t] = "text " + std::to_string(i) + ": " + row + "\n  on one thread: " + expected[i];
            }
        });
    }
    for (std::thread& t : running) t.join();
    for (const std::string& f : failures) EXPECT_EQ("", f);
}

}  // namespace
