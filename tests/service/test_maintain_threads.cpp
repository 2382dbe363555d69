// Updates of an embedded datalist while it is searched and updated from
// other threads: an update replaces the record in one step, so a search at
// any moment finds exactly one form of it, and two updates of one id at
// once leave one entry under it, never two.
//
// The datalist is laid out as the sample's: a list loaded from a file and a
// second list that takes what is added, so that the first update of a
// record moves it from one list to the other (and the search's two lists
// run on two workers). Every round two threads update the same record of
// the file at once, each to a form of its own (given names JANEK and
// JANUSZ in place of JAN), while three threads search for the record of
// the round.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/scoring.h"
#include "support/sanitized.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

const size_t Rounds = testsupport::Sanitized ? 1500 : 10000;

// Surnames far apart from each other, so that the search of one record
// meets few others: consonant-vowel patterns of seven letters, numbered
// through a step prime to their count.
std::string surname(size_t i) {
    static const char consonants[] = "BDFGKLMNPRSTVZ";
    static const char vowels[] = "AEIOU";
    size_t n = (i * 7919 + 13) % (14u * 5 * 14 * 5 * 14 * 5 * 14);
    std::string s;
    for (int k = 0; k < 7; ++k) {
        if (k % 2 == 0) {
            s += consonants[n % 14];
            n /= 14;
        } else {
            s += vowels[n % 5];
            n /= 5;
        }
    }
    return s;
}

std::wstring idOf(size_t i) { return L"u" + std::to_wstring(i); }

Name person(size_t i, const wchar_t* givenName) {
    return Name(PERSONALSET, L"", toWstring(surname(i)), givenName, L"", L"", L"", L"", NOSCRIPT, -1, 1, 1,
                NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

// The forms found under the record's id by a search of its surname: given
// names, in the order found.
std::vector<std::wstring> formsOf(Scoring& s, size_t i) {
    SearchResults found;
    s.search(-1, person(i, L"JAN"), {L"people"}, CompParmsOverrides(), PERSONALSET, 100, 50, found);
    std::vector<std::wstring> forms;
    for (const SearchMatch& m : found.matches)
        if (m.nameId == idOf(i)) forms.push_back(m.givenName);
    return forms;
}

// Both updaters meet here at the start of every round.
class Meeting {
public:
    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        const unsigned long round = round_;
        if (++arrived_ == 2) {
            arrived_ = 0;
            ++round_;
            all_.notify_all();
            return;
        }
        all_.wait(lock, [&] { return round_ != round; });
    }

private:
    std::mutex mutex_;
    std::condition_variable all_;
    int arrived_ = 0;
    unsigned long round_ = 0;
};

}  // namespace

TEST(MaintainThreads, UpdatesAreOneStepForSearchesAndForEachOther) {
    scratch::Files files("maintain_threads_", ".csv");
    std::string records;
    for (size_t i = 0; i <= Rounds; ++i) records += std::string(ustring(idOf(i))) + ",P," + surname(i) + ",JAN,1,1\n";
    Configuration c;
    c.maxThreads = 2;
    Configuration::Datalist d;
    d.type = 0;
    Configuration::Datalist::List loaded, added;
    loaded.file = toWstring(files.write(records));
    added.file = toWstring(files.write(""));
    added.add = true;
    d.lists = {loaded, added};
    c.datalists[L"people"] = d;
    Scoring s(c);

    // The search sees each form of a record, and only that one.
    const size_t probe = Rounds;  // the record no round updates
    EXPECT_EQ(formsOf(s, probe), std::vector<std::wstring>{L"JAN"});
    s.updateName(L"people", idOf(probe), person(probe, L"JANUSZ"), idOf(probe), false);
    EXPECT_EQ(formsOf(s, probe), std::vector<std::wstring>{L"JANUSZ"});
    s.updateName(L"people", idOf(probe), person(probe, L"JANEK"), idOf(probe), false);
    EXPECT_EQ(formsOf(s, probe), std::vector<std::wstring>{L"JANEK"});

    std::atomic<size_t> current{0};
    std::atomic<bool> done{false};
    std::atomic<long> searches{0}, missed{0}, doubled{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            while (!done) {
                const size_t i = current;
                try {
                    const size_t n = formsOf(s, i).size();
                    ++searches;
                    if (n == 0) ++missed;
                    if (n > 1) ++doubled;
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    Meeting meeting;
    std::vector<std::thread> updaters;
    for (const wchar_t* form : {L"JANEK", L"JANUSZ"})
        updaters.emplace_back([&, form] {
            for (size_t r = 0; r < Rounds; ++r) {
                current = r;
                meeting.wait();
                try {
                    s.updateName(L"people", idOf(r), person(r, form), idOf(r), false);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    for (std::thread& t : updaters) t.join();
    done = true;
    for (std::thread& t : threads) t.join();

    RecordProperty("updates", static_cast<int>(2 * Rounds));
    RecordProperty("searches", static_cast<int>(searches.load()));
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(searches.load(), 0);
    EXPECT_EQ(missed.load(), 0) << "searches that found no form, of " << searches.load();
    EXPECT_EQ(doubled.load(), 0) << "searches that found two forms under one id, of " << searches.load();
    // Afterwards every record stands once, in the form of one of the two
    // updates.
    size_t twice = 0, gone = 0;
    for (size_t r = 0; r < Rounds; ++r) {
        const std::vector<std::wstring> forms = formsOf(s, r);
        if (forms.empty()) ++gone;
        if (forms.size() > 1) ++twice;
        if (forms.size() == 1) {
            EXPECT_NE(forms[0], L"JAN") << r;
        }
    }
    EXPECT_EQ(twice, 0u) << "records left under one id twice, of " << Rounds;
    EXPECT_EQ(gone, 0u);
}
