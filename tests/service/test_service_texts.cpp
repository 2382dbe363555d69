// Texts as callers send them, through every operation that takes them:
// invisible format marks, names without a letter, texts too long to analyse,
// and characters that no installed module reads.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "runtime/ustring.h"
#include "service/iscoring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

using svcfix::errorText;

const char* const BLANK = "QLMW031E: blank name";
const char* const TOO_LONG = "QLMW031E: name too long";

// Each name twice: plain (id ending in p) and with format marks (id ending
// in m): a soft hyphen, direction marks and an embedding, a zero-width
// space, a byte order mark.
const char* const LIST = "1p,P,Smith,John\n"
                         "1m,P,Smi\u00ADth,\u200FJohn\n"
                         "2p,P,\u0639\u0644\u064A,\u0645\u062D\u0645\u062F\n"
                         "2m,P,\u200F\u0639\u0644\u064A,\u202B\u0645\u062D\u0645\u062F\u202C\n"
                         "3p,P,\u5F20,\u4F1F\n"
                         "3m,P,\u200F\u5F20,\u4F1F\uFEFF\n"
                         "4p,,\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432\n"
                         "4m,,\u0418\u0432\u0430\u043D\u200B \u041F\u0435\u0442\u0440\u043E\u0432\n";

// The sample's modules for Cyrillic, Arabic, Hebrew and Han script, its
// filter, custom cultures and reference files, and the datalist "names" of
// the list above; searches on the calling thread.
Scoring& service() {
    static scratch::Files files("service_texts_", ".csv");
    static Scoring s([] {
        Configuration c = svcfix::sampleConfiguration();
        c.transliterationModules.clear();
        for (const char* script : {"cyrillic", "arabic", "hebrew", "han"})
            c.transliterationModules.push_back(svcfix::wsample(std::string("translit/") + script + ".rules"));
        Configuration::Datalist d;
        d.type = 0;
        Configuration::Datalist::List list;
        list.file = toWstring(files.write(LIST));
        list.add = true;
        d.lists.push_back(list);
        c.datalists[L"names"] = d;
        c.maxThreads = 0;
        return c;
    }());
    return s;
}

std::wstring w(const char* utf8) { return toWstring(utf8); }
std::string u(const std::wstring& text) { return ustring(text); }

// Every field of a name, for comparing names whole.
std::string describe(const Name& n) {
    std::string s = std::to_string(n.category) + "|" + u(n.fullName) + "|" + u(n.surname) + "|" + u(n.givenName) + "|" +
                    u(n.givenNameTaq) + "|" + u(n.surnameTaq) + "|" + u(n.originalSurname) + "|" +
                    u(n.originalGivenName) + "|" + std::to_string(n.scriptType);
    for (long long v :
         {static_cast<long long>(n.nameCulture), static_cast<long long>(n.surnameCulture),
          static_cast<long long>(n.givenNameCulture), static_cast<long long>(n.nameCultureSet.value()),
          static_cast<long long>(n.surnameCultureSet.value()), static_cast<long long>(n.givenNameCultureSet.value())})
        s += "|" + std::to_string(v);
    return s;
}

std::string describe(const CompareData& d) {
    return std::to_string(d.nameScore) + "/" + std::to_string(d.givenNameScore) + "/" + std::to_string(d.surnameScore) +
           " " + describe(d.name1) + " " + describe(d.name2);
}

std::string describe(const std::vector<QueryName>& readings) {
    std::string s;
    for (const QueryName& q : readings) s += describe(q) + " " + std::to_string(q.parseScore) + ";";
    return s;
}

// The matches of a search of the datalist: id (without its p or m) and
// scores.
std::string matches(const Name& query) {
    SearchResults r;
    service().search(-1, query, {L"names"}, L"", UNKNOWNSET, 10, 0, r);
    std::string s;
    for (const SearchMatch& m : r.matches)
        s += u(m.nameId).substr(0, 1) + ":" + std::to_string(m.nameScore) + "/" + std::to_string(m.givenNameScore) +
             "/" + std::to_string(m.surnameScore) + " ";
    return s;
}

CompareData compared(Scoring& scoring, const Name& a, const Name& b) {
    CompareData d;
    scoring.compare(a, b, L"", false, d);
    return d;
}

CompareData compared(const Name& a, const Name& b) { return compared(service(), a, b); }

Name person(const std::wstring& surname, const std::wstring& givenName) {
    return Name(surname, givenName, L"", L"", NOSCRIPT, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

Name organisation(const std::wstring& text) {
    return Name(ORGANIZATIONSET, text, L"", L"", L"", L"", L"", L"", NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET,
                NOTSPECIFIEDSET, NOTSPECIFIEDSET);
}

}  // namespace

// ---- format marks ----

TEST(ServiceTexts, FormatMarksChangeNothing) {
    struct Case {
        const char* plain;
        const char* marked;
        const char* latin;  // a spelling to compare and search with
    } cases[] = {
        {"\u0645\u062D\u0645\u062F \u0639\u0644\u064A", "\u200F\u0645\u062D\u0645\u062F \u0639\u0644\u064A",
         "Mohammed Ali"},
        {"\u0645\u062D\u0645\u062F \u0639\u0644\u064A", "\u202B\u0645\u062D\u0645\u062F \u0639\u0644\u064A\u202C",
         "Mohammed Ali"},
        {"\u0645\u062D\u0645\u062F \u0639\u0644\u064A", "\u0645\u062D\u200D\u0645\u062F\u061C \u0639\u200C\u0644\u064A",
         "Mohammed Ali"},
        {"\u05DE\u05E9\u05D4 \u05DB\u05D4\u05DF", "\u200F\u05DE\u05E9\u05D4 \u05DB\u05D4\u05DF", "Moshe Cohen"},
        {"\u05DE\u05E9\u05D4 \u05DB\u05D4\u05DF", "\u2067\u05DE\u05E9\u05D4\u2069 \u2067\u05DB\u05D4\u05DF\u2069",
         "Moshe Cohen"},
        {"\u5F20\u4F1F", "\u200F\u5F20\u4F1F", "Zhang Wei"},
        {"\u5F20\u4F1F", "\u5F20\u200B\u4F1F\uFEFF", "Zhang Wei"},
        {"John Smith", "Jo\u00ADhn \u2060Smith\u200E", "Jon Smyth"},
        {"Acme Trading Ltd", "\u202AAcme\u202C Trading\u2063 Ltd", "Acme Trading Limited"},
        {"\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432",
         "\u200E\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u00AD\u0440\u043E\u0432", "Ivan Petrov"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marked);
        const std::wstring plain = w(c.plain), marked = w(c.marked);
        const Name latin = service().createName(w(c.latin));
        EXPECT_EQ(describe(service().createName(plain)), describe(service().createName(marked)));
        EXPECT_EQ(describe(service().createName(PERSONALSET, plain)),
                  describe(service().createName(PERSONALSET, marked)));
        CategorizeData a, b;
        service().categorize(plain, a);
        service().categorize(marked, b);
        EXPECT_EQ(std::to_string(a.category) + u(a.rule), std::to_string(b.category) + u(b.rule));
        std::vector<QueryName> pa, pb;
        service().analyzeForSearch(plain, 0, pa);
        service().analyzeForSearch(marked, 0, pb);
        EXPECT_EQ(describe(pa), describe(pb));
        const CompareData withoutMarks = compared(service().createName(plain), latin);
        EXPECT_EQ(describe(withoutMarks), describe(compared(service().createName(marked), latin)));
        EXPECT_GT(withoutMarks.nameScore, 0);
        EXPECT_EQ(matches(service().createName(plain)), matches(service().createName(marked)));
    }
    // A format character beyond the first plane comes as a surrogate pair.
    const std::wstring tag = {0xDB40, 0xDC41};
    EXPECT_EQ(describe(service().createName(L"John" + tag + L" Smith")), describe(service().createName(L"John Smith")));
}

TEST(ServiceTexts, FormatMarksInNamePartsAndListRecords) {
    // Parts of a name, title and qualifier parts included.
    EXPECT_EQ(
        describe(service().createName(w("\u200F\u0639\u0644\u064A"), w("\u0645\u062D\u0645\u062F\u200E"), L"D\u00ADr",
                                      L"\u200BJr", -1, -1)),
        describe(service().createName(w("\u0639\u0644\u064A"), w("\u0645\u062D\u0645\u062F"), L"Dr", L"Jr", -1, -1)));
    // Names a caller builds: the texts kept as originals lose their marks
    // as well.
    const Name plain(w("\u0639\u0644\u064A"), w("\u0645\u062D\u0645\u062F"), w("\u0639\u0644\u064A"), L"", NOSCRIPT, -1,
                     -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    const Name marked(w("\u0639\u0644\u064A\u200F"), w("\u202B\u0645\u062D\u0645\u062F\u202C"),
                      w("\u200F\u0639\u0644\u064A"), L"", NOSCRIPT, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET);
    const Name latin = service().createName(L"Ali", L"Mohammed", -1, -1);
    const CompareData d = compared(marked, latin);
    EXPECT_EQ(describe(compared(plain, latin)), describe(d));
    EXPECT_EQ(d.name1.originalSurname, w("\u0639\u0644\u064A"));
    EXPECT_EQ(matches(plain), matches(marked));

    // Records of a list file with marks are stored as those without: a
    // search finds both of each pair with the same scores.
    for (const char* query : {"John Smith", "Mohammed Ali", "\u5F20\u4F1F", "Ivan Petrov"}) {
        SearchResults r;
        service().search(-1, service().createName(w(query)), {L"names"}, L"", UNKNOWNSET, 10, 0, r);
        std::string plainScores, markedScores;
        for (const SearchMatch& m : r.matches) {
            const std::string score = u(m.nameId).substr(0, 1) + ":" + std::to_string(m.nameScore) + "/" +
                                      std::to_string(m.givenNameScore) + "/" + std::to_string(m.surnameScore) + " ";
            (u(m.nameId).back() == 'p' ? plainScores : markedScores) += score;
        }
        EXPECT_FALSE(plainScores.empty()) << query;
        EXPECT_EQ(plainScores, markedScores) << query;
    }
}

// ---- blank names ----

TEST(ServiceTexts, NamesWithoutALetterOrDigitAreRefused) {
    const Name john = service().createName(L"John Smith");
    const wchar_t* const blanks[] = {L"", L"   ", L".,;-&", L"\t\x01\x7F", L"\u200F\u200B", L"'' ~", L"\u00A0"};
    for (const wchar_t* text : blanks) {
        SCOPED_TRACE(u(text));
        const std::wstring t(text);
        const std::function<void()> refused[] = {
            [&] { service().createName(t); },
            [&] { service().createName(PERSONALSET, t); },
            [&] { service().createName(ORGANIZATIONSET, t); },
            [&] { service().createName(BOTHSET, t); },
            [&] { service().createName(t, t, -1, -1); },
            [&] { service().createName(t, t, t, t, -1, -1); },
            [&] {
                std::vector<QueryName> q;
                service().analyzeForSearch(t, 0, q);
            },
            [&] {
                std::vector<QueryName> q;
                service().analyzeForSearch(ORGANIZATIONSET, t, 0, q);
            },
            [&] {
                std::vector<QueryName> q;
                service().analyzeForSearch(t, t, 0, q);
            },
            [&] { compared(person(t, t), john); },
            [&] { compared(john, organisation(t)); },
            [&] {
                CompareData d;
                service().compare(john, person(t, L""), CompParmsOverrides(), false, d);
            },
            [&] {
                SearchResults r;
                service().search(-1, person(t, t), {L"names"}, L"", UNKNOWNSET, 10, 0, r);
            },
            [&] {
                SearchResults r;
                service().search(-1, organisation(t), {L"names"}, CompParmsOverrides(), UNKNOWNSET, 10, 0, r);
            },
        };
        for (size_t i = 0; i < sizeof refused / sizeof refused[0]; ++i)
            EXPECT_EQ(errorText(refused[i]), BLANK) << "operation " << i;
        // Adding keeps its own refusal.
        EXPECT_EQ(errorText([&] { service().addName(L"names", person(t, t), L"b", false); }),
                  "QLMW027E: Datalist add: surname and given name: no letter to store");
    }
    // A name of one letter or of digits is no blank: it compares with what
    // its fields give.
    const CompareData letters = compared(service().createName(L"X"), service().createName(L"Y"));
    EXPECT_EQ(letters.nameScore, 55);
    EXPECT_EQ(compared(service().createName(L"7"), service().createName(L"7")).nameScore, 100);
}

// ---- long texts ----

TEST(ServiceTexts, TextsTooLongToAnalyseAreRefused) {
    // About 100 KB: refused before anything reads it.
    std::wstring huge;
    while (huge.size() < 100000) huge += L"JOHN SMITH ";
    // 65 words of one letter: short, but more words than a name has.
    std::wstring words;
    for (int i = 0; i < 65; ++i) words += std::wstring(i ? L" " : L"") + wchar_t(L'A' + i % 26);
    const Name john = service().createName(L"John Smith");
    for (const std::wstring& t : {huge, words}) {
        SCOPED_TRACE(t.size());
        const std::function<void()> refused[] = {
            [&] { service().createName(t); },
            [&] { service().createName(ORGANIZATIONSET, t); },
            [&] { service().createName(t, L"John", -1, -1); },
            [&] { service().createName(L"Smith", t, -1, -1); },
            [&] { service().createName(L"Smith", L"John", t, L"", -1, -1); },
            [&] {
                std::vector<QueryName> q;
                service().analyzeForSearch(t, 0, q);
            },
            [&] {
                std::vector<QueryName> q;
                service().analyzeForSearch(PERSONALSET, t, 0, q);
            },
            [&] {
                std::vector<QueryName> q;
                service().analyzeForSearch(L"Smith", t, 0, q);
            },
            [&] {
                CategorizeData d;
                service().categorize(t, d);
            },
            [&] { compared(john, person(t, L"John")); },
            [&] { compared(organisation(t), john); },
            [&] {
                SearchResults r;
                service().search(-1, person(L"Smith", t), {L"names"}, L"", UNKNOWNSET, 10, 0, r);
            },
            [&] { service().addName(L"names", organisation(t), L"long", false); },
            [&] { service().updateName(L"names", L"1p", person(t, L"John"), L"long", false); },
            [&] { service().createPreprocessedName(person(L"Smith", t)); },
            // A name already in Chinese script is not transliterated, but
            // its texts are held to the same limits.
            [&] {
                Name n = john;
                n.scriptType = CHINESESCRIPT;
                n.surname = t;
                compared(n, john);
            },
        };
        for (size_t i = 0; i < sizeof refused / sizeof refused[0]; ++i)
            EXPECT_EQ(errorText(refused[i]), TOO_LONG) << "operation " << i;
    }
    // Nothing of a refused update changed the list.
    EXPECT_NE(matches(john).find("1:"), std::string::npos);
}

TEST(ServiceTexts, LimitsOfTheRawAndTheTransliteratedText) {
    auto created = [](const std::wstring& t) { return errorText([&] { service().createName(ORGANIZATIONSET, t); }); };
    const std::string accepted = "(no PxException)";
    // 4,096 bytes of UTF-8 as given, format marks (three bytes each)
    // counted: they go only after the length is checked.
    std::wstring raw = L"John Smith";
    while (ustring(raw).size() + 3 <= ISShared::MAX_TEXT_BYTES) raw += L"\u200F";
    raw += std::wstring(ISShared::MAX_TEXT_BYTES - ustring(raw).size(), L' ');
    ASSERT_EQ(ustring(raw).size(), ISShared::MAX_TEXT_BYTES);
    EXPECT_EQ(created(raw), accepted);
    EXPECT_EQ(service().createName(ORGANIZATIONSET, raw).fullName, L"JOHN SMITH");
    EXPECT_EQ(created(raw + L" "), TOO_LONG);

    // 1,024 bytes after transliteration.
    std::wstring latin;
    for (int i = 0; i < 64; ++i) latin += std::wstring(i ? L" " : L"") + std::wstring(15, L'A');
    latin += L"A";  // 64 words, 1,024 bytes
    ASSERT_EQ(latin.size(), ISShared::MAX_LATIN_BYTES);
    EXPECT_EQ(created(latin), accepted);
    EXPECT_EQ(created(latin + L"A"), TOO_LONG);
    // Counted in the transliteration: of two Cyrillic texts as long as each
    // other, the one whose first letter becomes four (SHCH) is too long.
    std::wstring cyrillic;
    for (int i = 0; i < 64; ++i) cyrillic += std::wstring(i ? L" " : L"") + std::wstring(15, L'\u0410');
    EXPECT_EQ(service().createName(ORGANIZATIONSET, cyrillic).fullName.size(), 1023u);
    EXPECT_EQ(created(L"\u0429" + cyrillic.substr(1)), TOO_LONG);
    // 64 words, then 65; words are runs of letters and digits.
    std::wstring words = L"A";
    for (int i = 1; i < 64; ++i) words += L"-" + std::to_wstring(i % 10);
    EXPECT_EQ(created(words), accepted);
    EXPECT_EQ(created(words + L"'S"), TOO_LONG);
}

TEST(ServiceTexts, OrganisationTextsAtTheLimitsWhateverPathCreatesThem) {
    // The words of an organisation of our own: a stem repeated, then a
    // legal form the filter knows, so that createName(text) files it as an
    // organisation as createName(ORGANIZATIONSET, text) does.
    const auto firm = [](int words, size_t stemLength) {
        std::wstring t;
        for (int i = 0; i + 1 < words; ++i) t += std::wstring(stemLength, wchar_t(L'B' + i % 20)) + L" ";
        return t + L"LTD";
    };
    const std::string accepted = "(no PxException)";
    struct Case {
        const char* kind;
        std::wstring text;
        std::string error;
    } cases[] = {
        {"64 words", firm(64, 4), accepted},
        {"65 words", firm(65, 4), TOO_LONG},
        {"1,024 bytes", std::wstring(ISShared::MAX_LATIN_BYTES - firm(64, 15).size(), L'D') + firm(64, 15), accepted},
        {"1,025 bytes", std::wstring(ISShared::MAX_LATIN_BYTES + 1 - firm(64, 15).size(), L'D') + firm(64, 15),
         TOO_LONG},
        {"a word with marks among 64", L"\u00C9" + firm(64, 4).substr(1), accepted},
        {"a word with marks among 65", L"\u00C9" + firm(65, 4).substr(1), TOO_LONG},
        {"NUL first", std::wstring(1, L'\0') + L"KORVALD LTD", "QLMW031E: invalid character in name: U+0000"},
        {"NUL inside", std::wstring(L"KORVALD") + L'\0' + L" LTD", "QLMW031E: invalid character in name: U+0000"},
        {"a control character and DEL", L"KORVALD\x01\x7F LTD", accepted},
        {"4,097 ASCII bytes", std::wstring(ISShared::MAX_TEXT_BYTES - 3, L'K') + L" LTD", TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Name byFilter, byCategory;
        EXPECT_EQ(errorText([&] { byFilter = service().createName(c.text); }), c.error);
        EXPECT_EQ(errorText([&] { byCategory = service().createName(ORGANIZATIONSET, c.text); }), c.error);
        if (c.error != accepted) continue;
        EXPECT_EQ(byFilter.category, ORGANIZATIONSET);
        EXPECT_EQ(byFilter.fullName, byCategory.fullName);
        EXPECT_EQ(byFilter.surname, byCategory.fullName);
        // What createName returns compares, with itself at 100.
        EXPECT_EQ(compared(byFilter, byCategory).nameScore, 100);
    }
}

// ---- characters no module reads ----

TEST(ServiceTexts, TextsNoModuleReadsWhollyAreRefusedAsComparisonRefusesThem) {
    // Kazakh and Mongolian letters that a Cyrillic module tolerates but has
    // no rule for.
    Configuration c = svcfix::sampleConfiguration();
    c.transliterationModules = {svcfix::wdata("partial_cyrillic.rules")};
    Scoring partial(c);
    const char* const texts[] = {"\u0425\u04AF\u0440\u044D\u043B\u0447\u04AF\u0445",
                                 "\u041D\u04B1\u0440\u043B\u0430\u043D \u0410\u0431\u0435\u04A3",
                                 "\u0492\u0430\u043B\u044B\u043C \u04B0\u043B\u044B", "\u04E8\u043B\u0437\u0438\u0439",
                                 "\u0406\u0432\u0430\u043D \u04BA\u04A3"};
    const Name john = partial.createName(L"John Smith");
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const std::wstring t = w(text);
        // What a comparison says of the text in a name a caller built.
        const std::string comparison = errorText([&] { compared(partial, organisation(t), john); });
        EXPECT_EQ(comparison.rfind("QLMW004E: QLMT049E", 0), 0u) << comparison;
        EXPECT_EQ(errorText([&] { partial.createName(t); }), comparison);
        EXPECT_EQ(errorText([&] { partial.createName(ORGANIZATIONSET, t); }), comparison);
        EXPECT_EQ(errorText([&] { compared(partial, person(t, L"John"), john); }).rfind("QLMW004E: QLMT049E", 0), 0u);
        EXPECT_EQ(errorText([&] { partial.createName(t, L"John", -1, -1); }).rfind("QLMW004E: QLMT049E", 0), 0u);
        EXPECT_EQ(errorText([&] {
                      std::vector<QueryName> q;
                      partial.analyzeForSearch(t, 0, q);
                  }).rfind("QLMW004E: QLMT049E", 0),
                  0u);
    }
    // Whatever a creation returns compares, with itself too.
    for (const char* text :
         {"\u0418\u0432\u0430\u043D \u041F\u0435\u0442\u0440\u043E\u0432", "\u05DE\u05E9\u05D4", "X", "\u5F20\u4F1F"}) {
        const Name n = service().createName(w(text));
        EXPECT_EQ(errorText([&] { compared(n, n); }), "(no PxException)") << text;
    }
}
