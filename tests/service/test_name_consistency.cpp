// One kind of change, one kind of score: names of three and four words of
// nine cultures, each written a second time with one change (a letter or a
// syllable, a word dropped, a different word in each place, two different
// words, the order turned round, surname first with a comma), compared
// through the public Scoring class over the sample configuration in both
// directions (each name's culture decision gives the parameters once). The
// table is printed whole; each kind's scores must lie within a band across
// cultures and culture decisions, and per person the kinds keep their order.
// The names are made up for this table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::sampleService;

// A person as written given names first or surname first (East Asian
// names), with a word for each word that differs and a one-letter (or
// one-syllable) change of one given word.
struct Person {
    const char* culture;
    std::vector<std::string> words;     // as written
    unsigned surnameBegin, surnameEnd;  // the surname's words among them
    unsigned family;                    // the surname word a family shares
    unsigned letterWord;
    std::string letterText;
    std::vector<std::string> other;  // a different word for each place
};

const std::vector<Person>& people() {
    static const std::vector<Person> p{
        {"Korean", {"Park", "Sung", "Min"}, 0, 1, 0, 2, "Mun", {"Choi", "Dae", "Ho"}},
        {"Korean", {"Jung", "Hye", "Jin"}, 0, 1, 0, 2, "Jun", {"Han", "Mi", "Sook"}},
        {"Chinese", {"Zhang", "Xiao", "Ming"}, 0, 1, 0, 2, "Meng", {"Liu", "Jian", "Hua"}},
        {"Chinese", {"Huang", "Li", "Na"}, 0, 1, 0, 2, "Ni", {"Zhou", "Mei", "Ying"}},
        {"Vietnamese", {"Tran", "Minh", "Duc"}, 0, 1, 0, 2, "Dac", {"Pham", "Quoc", "Long"}},
        {"Vietnamese", {"Le", "Thi", "Thu", "Trang"}, 0, 1, 0, 3, "Trung", {"Vo", "Ngoc", "Lan", "Huong"}},
        {"Arabic", {"Ahmed", "Mahmoud", "Hassan"}, 2, 3, 2, 1, "Mahmood", {"Khaled", "Youssef", "Bakri"}},
        {"Arabic", {"Tariq", "Jamal", "Saleh", "Haddad"}, 3, 4, 3, 1, "Gamal", {"Samir", "Fouad", "Adel", "Mansour"}},
        {"Pashto", {"Bashir", "Ahmad", "Safi"}, 2, 3, 2, 0, "Basir", {"Rahim", "Gul", "Mangal"}},
        {"Pashto", {"Noor", "Wali", "Khan", "Mangal"}, 3, 4, 3, 1, "Wahli", {"Zalmai", "Shah", "Jan", "Kakar"}},
        {"Persian", {"Mohammad", "Reza", "Karimi"}, 2, 3, 2, 1, "Raza", {"Hossein", "Mehdi", "Tavakoli"}},
        {"Persian", {"Ali", "Akbar", "Hosseini", "Nejad"}, 2, 4, 2, 1, "Akber", {"Hamid", "Javad", "Rahimi", "Zadeh"}},
        {"English", {"John", "Michael", "Carter"}, 2, 3, 2, 1, "Michel", {"Peter", "David", "Hughes"}},
        {"English", {"Mary", "Ellen", "Rose", "Hartley"}, 3, 4, 3, 1, "Ellan", {"Susan", "Jane", "Clare", "Fletcher"}},
        {"Spanish",
         {"Luis", "Alberto", "Ramirez", "Ortega"},
         2,
         4,
         2,
         1,
         "Alberta",
         {"Jorge", "Enrique", "Castillo", "Navarro"}},
        {"Spanish", {"Ana", "Lucia", "Moreno"}, 2, 3, 2, 1, "Luzia", {"Rosa", "Elena", "Salinas"}},
        {"Russian", {"Sergei", "Ivanovich", "Volkov"}, 2, 3, 2, 0, "Sergej", {"Oleg", "Petrovich", "Morozov"}},
        {"Russian", {"Anna", "Petrovna", "Sokolova"}, 2, 3, 2, 0, "Anya", {"Olga", "Sergeyevna", "Lebedeva"}},
    };
    return p;
}

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The kinds of change, in the order their scores keep for one person.
enum Kind { Letter, Dropped, OwnName, OtherGiven, Family, TwoWords, Turned, Comma, Kinds };
const char* const KIND_NAMES[Kinds] = {"one letter",        "word dropped",    "other own name", "other given word",
                                       "other family name", "two other words", "order turned",   "surname, given"};

// The second writing of a person for each kind.
std::vector<std::string> changed(const Person& p, Kind kind) {
    std::vector<unsigned> given;
    for (unsigned i = 0; i < p.words.size(); ++i)
        if (i < p.surnameBegin || i >= p.surnameEnd) given.push_back(i);
    const unsigned family = p.family;
    std::vector<std::string> w = p.words;
    switch (kind) {
    case Letter:
        w[p.letterWord] = p.letterText;
        break;
    case Dropped:
        w.erase(w.begin() + given.back());
        break;
    case OwnName:
        w[given.front()] = p.other[given.front()];
        break;
    case OtherGiven:
        w[given.back()] = p.other[given.back()];
        break;
    case Family:
        w[family] = p.other[family];
        break;
    case TwoWords:
        w[given.front()] = p.other[given.front()];
        w[family] = p.other[family];
        break;
    case Turned:
    case Comma: {
        std::vector<std::string> surname(p.words.begin() + p.surnameBegin, p.words.begin() + p.surnameEnd), rest;
        for (unsigned i : given) rest.push_back(p.words[i]);
        if (kind == Comma) return {upper(joined(surname)) + ",", joined(rest)};
        w = p.surnameBegin == 0 ? rest : surname;
        const std::vector<std::string>& tail = p.surnameBegin == 0 ? surname : rest;
        w.insert(w.end(), tail.begin(), tail.end());
        break;
    }
    default:
        break;
    }
    return w;
}

struct Row {
    const Person* person;
    Kind kind;
    std::string first, second;
    int forward, backward;  // under the first name's decision, under the second's
    bool decidedApart;
};

std::string narrow(const std::wstring& w) { return ustring(w); }

std::string fields(const Name& n) {
    char cultures[32];
    std::snprintf(cultures, sizeof cultures, " %d/%d", n.givenNameCulture, n.surnameCulture);
    return narrow(n.givenName) + " / " + narrow(n.surname) + cultures;
}

const std::vector<Row>& table() {
    static const std::vector<Row> rows = [] {
        Scoring& s = sampleService();
        std::vector<Row> out;
        for (const Person& p : people()) {
            for (int k = 0; k < Kinds; ++k) {
                Row r{&p, static_cast<Kind>(k), joined(p.words), joined(changed(p, static_cast<Kind>(k))), 0, 0, false};
                const Name a = s.createName(PERSONALSET, toWstring(r.first));
                const Name b = s.createName(PERSONALSET, toWstring(r.second));
                CompareData there, back;
                s.compare(a, b, L"", false, there);
                s.compare(b, a, L"", false, back);
                r.forward = there.nameScore;
                r.backward = back.nameScore;
                r.decidedApart = there.name1.givenNameCulture != there.name2.givenNameCulture ||
                                 there.name1.surnameCulture != there.name2.surnameCulture;
                std::printf("%-18s %-10s %3d %3d %s  %-28s [%s]  |  %-30s [%s]\n", KIND_NAMES[k], p.culture, r.forward,
                            r.backward, r.decidedApart ? "apart" : "alike", r.first.c_str(),
                            fields(there.name1).c_str(), r.second.c_str(), fields(there.name2).c_str());
                out.push_back(r);
            }
        }
        return out;
    }();
    return rows;
}

}  // namespace

// Spreads wider than the band that this table shows today, each held to
// its figure and why: kinds of change whose score the makeup of the names
// sets apart, not their culture decisions.
struct KnownSpread {
    int kind;
    size_t words;
    int spread;
    const char* reason;
};
const KnownSpread KNOWN_SPREADS[] = {
    {Letter, 3, 17,
     "a letter is half of a syllable of two (NA and NI), a seventh of SERGEI: the similarity measures count the "
     "letters, whatever the culture"},
    {Family, 4, 39,
     "a family name of one word against one of two (RAMIREZ ORTEGA): another first word leaves the second in common"},
    {TwoWords, 3, 44,
     "what is left is one given name of three words, scored low everywhere; how far the other words lie from "
     "their replacements (VOLKOV and MOROZOV share OV) and, for one Korean name the parse reads given names first "
     "(HAN MI / JIN), the surname the two readings then share, spread it"},
    {TwoWords, 4, 35, "as for three words, and a family name of two words keeps one in common"},
};

TEST(NameConsistency, EachKindOfChangeScoresAlikeAcrossCulturesAndDecisions) {
    const std::vector<Row>& rows = table();
    ASSERT_EQ(rows.size(), people().size() * Kinds);
    // Each kind among names of as many words, both directions.
    std::map<std::pair<int, size_t>, std::pair<int, int>> bands;
    for (const Row& r : rows) {
        auto& band =
            bands.emplace(std::make_pair(int(r.kind), r.person->words.size()), std::make_pair(101, -1)).first->second;
        band.first = std::min({band.first, r.forward, r.backward});
        band.second = std::max({band.second, r.forward, r.backward});
    }
    for (const auto& kb : bands) {
        const int spread = kb.second.second - kb.second.first;
        std::printf("%-18s %zu words: %3d to %3d, spread %d\n", KIND_NAMES[kb.first.first], kb.first.second,
                    kb.second.first, kb.second.second, spread);
        int allowed = 15;
        for (const KnownSpread& k : KNOWN_SPREADS)
            if (k.kind == kb.first.first && k.words == kb.first.second && k.spread > allowed) {
                allowed = k.spread;
                std::printf("  known limit, at most %d: %s\n", k.spread, k.reason);
            }
        EXPECT_LE(spread, allowed) << KIND_NAMES[kb.first.first] << ", " << kb.first.second << " words";
    }
}
// Where a person's kinds of change leave their order, and why.
struct KnownOrder {
    const char* person;  // the first writing; null: every person
    int higher, lower;   // the kind that should score at least the other
    int gap;             // by how much it may score less today
    const char* reason;
};
const KnownOrder KNOWN_ORDERS[] = {
    {nullptr, Letter, Dropped, 11,
     "a word one name leaves out costs the missing-stem factor (one or two points: aliases leave words out); a "
     "letter apart costs its share of the word, more in a short one"},
    {"Jung Hye Jin", Family, TwoWords, 16,
     "the parse reads HAN MI JIN given names first, so read alike the two share JIN as a surname"},
};

int allowedGap(const Person& p, int higher, int lower) {
    int gap = 0;
    for (const KnownOrder& k : KNOWN_ORDERS)
        if (k.higher == higher && k.lower == lower && (!k.person || joined(p.words) == k.person)) gap = k.gap;
    return gap;
}

TEST(NameConsistency, KindsKeepTheirOrderForEachPerson) {
    const std::vector<Row>& rows = table();
    for (const Person& p : people()) {
        int score[Kinds][2] = {};
        for (const Row& r : rows)
            if (r.person == &p) {
                score[r.kind][0] = r.forward;
                score[r.kind][1] = r.backward;
            }
        for (int d = 0; d < 2; ++d) {
            SCOPED_TRACE(joined(p.words) + (d ? " (second name's decision)" : " (first name's decision)"));
            // One letter apart >= a word dropped >= a different word >= two
            // different words.
            const auto atLeast = [&](int higher, int lower) {
                EXPECT_GE(score[higher][d] + allowedGap(p, higher, lower), score[lower][d])
                    << KIND_NAMES[higher] << " against " << KIND_NAMES[lower];
            };
            atLeast(Letter, Dropped);
            for (Kind k : {OwnName, OtherGiven, Family}) atLeast(Dropped, k);
            // The two other words are the own name and the family name.
            for (Kind k : {OwnName, Family}) atLeast(k, TwoWords);
        }
    }
}
