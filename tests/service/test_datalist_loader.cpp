// The list-file loader of embedded datalists: how a list file is read into
// records, which entries each kind of record makes, and how a refused record
// is reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/pxexcept.h"
#include "service/EmbeddedDatalist.h"
#include "service/isshared.h"
#include "service/scoring.h"
#include "service/service_fixture.h"
#include "support/fresh_process.h"
#include "support/scratch_files.h"

using namespace onomix;

namespace {

using svcfix::errorText;

struct Entry {
    questor::Name name;
    std::string id;
    bool altParse;
};

class DatalistLoader : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared_ = new ISShared(svcfix::sampleConfiguration()); }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }

    ISShared& shared() { return *shared_; }

    // The entries a list file of these bytes makes.
    std::vector<Entry> load(const std::string& bytes, bool multiLine = false, bool includeTaqs = true) {
        std::vector<Entry> out;
        lastPath_ = files_.write(bytes);
        EmbeddedDatalist::readListFile(lastPath_, multiLine, includeTaqs, shared(),
                                       [&](const questor::Name& n, const std::string& id, bool alt) {
                                           out.push_back(Entry{n, id, alt});
                                           return true;
                                       });
        return out;
    }

    // The error of loading those bytes as "QLMW033E: 2:record": the path
    // that every error of a record names after the identifier is checked
    // and left out.
    std::string loadError(const std::string& bytes, bool multiLine = false) {
        const std::string error = errorText([&] { load(bytes, multiLine); });
        const size_t id = error.find(": ");
        if (id == std::string::npos) return error;
        const std::string named = ": " + lastPath_ + ": ";
        EXPECT_EQ(error.substr(id, named.size()), named) << error;
        return error.substr(0, id) + ": " + error.substr(id + named.size());
    }

    // The field 3 of every organisation record, as stored byte for byte in
    // the entry's original text: what the reader made of the file.
    std::vector<std::string> originals(const std::string& bytes, bool multiLine = false) {
        std::vector<std::string> out;
        for (const Entry& e : load(bytes, multiLine)) out.push_back(e.name.origGn);
        return out;
    }

    scratch::Files files_{"datalist_loader", ".csv"};
    std::string lastPath_;
    static ISShared* shared_;
};

ISShared* DatalistLoader::shared_ = nullptr;

}  // namespace

TEST(DatalistMakeRecord, QuotesOnlyWhatAListFileWouldNeedQuoted) {
    struct Case {
        long long number;
        std::vector<std::string> fields;
        const char* text;
    } cases[] = {
        {12, {"7", "P", "SMITH", "JOHN"}, "12:7,P,SMITH,JOHN"},
        {2, {""}, "2:"},
        {3, {"1", "", "A"}, "3:1,,A"},
        {4, {"1", " P", "A"}, "4:1,\" P\",A"},
        {5, {"1", "P ", "A\t"}, "5:1,\"P \",\"A\t\""},
        {6, {"say \"hi\""}, "6:\"say \"\"hi\"\"\""},
        {7, {"a,b", "c\nd"}, "7:\"a,b\",\"c\nd\""},
        {8, {"in ner"}, "8:in ner"},
        {9000000000LL, {"x"}, "9000000000:x"},
    };
    for (const Case& c : cases) EXPECT_EQ(EmbeddedDatalist::makeRecord(c.number, c.fields), c.text) << c.text;
}

TEST_F(DatalistLoader, ReadsFieldsByTheListFileRules) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> field3;
    } cases[] = {
        {"plain, last record without line feed", "1,O,A,x\n2,O,B,last", {"x", "last"}},
        {"carriage returns dropped everywhere", "1,O,A,a\rb\r\n2,O,B,\"c\rd\"\r\n", {"ab", "cd"}},
        {"doubled quote inside quotes is one quote", "1,O,A,\"a\"\"b\"\n", {"a\"b"}},
        {"doubled quote outside quotes vanishes", "1,O,A,a\"\"b\n", {"ab"}},
        {"quote may start inside a field", "1,O,A,ab\"c,d\"e\n", {"abc,de"}},
        {"quoted comma kept", "1,O,A,\"x,y\"\n", {"x,y"}},
        {"no trimming", "1,O,A, x \n", {" x "}},
        {"NUL padding ends the input", std::string("1,O,A,x\n\0\0\0", 11), {"x"}},
        {"NUL right after the last field", std::string("1,O,A,x\0", 8), {"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(originals(c.bytes), c.field3) << c.name;
}

// Carriage returns inside the id are dropped as anywhere else: every entry of
// the record carries the id as the reader sees it. The first two files once
// passed for ids that were no piece of the file.
TEST_F(DatalistLoader, CarriageReturnsInsideTheIdAreDropped) {
    struct Case {
        std::string bytes;
        std::string id;
    } cases[] = {
        {std::string("\x15\r#,,\x14%,", 8), "\x15#"},
        {std::string("\x06#\r;,,J\0", 8), "\x06#;"},
        {"\r7\r1\r,O,ACME LTD\r\n", "71"},
    };
    for (const Case& c : cases) {
        const std::vector<Entry> entries = load(c.bytes, false, false);
        ASSERT_FALSE(entries.empty()) << c.id;
        for (const Entry& e : entries) EXPECT_EQ(e.id, c.id);
    }
}

TEST_F(DatalistLoader, LineBreaksInsideQuotesNeedMultiLineMode) {
    // Without it the break ends the record, and what follows is a record of
    // its own: here a single field, which is refused.
    EXPECT_EQ(loadError("1,O,A,\"a\nb\"\n"), "QLMW033E: 2: a record has 3 to 11 fields, this one 1: b");
    EXPECT_EQ(originals("1,O,A,\"a\nb\"\n", true), std::vector<std::string>{"a\nb"});
}

TEST_F(DatalistLoader, TrailingCommaAtTheEndOfTheFileAddsNoField) {
    // Eleven fields and a trailing comma: at the end of the file the empty
    // last field is dropped; before a line feed it is a twelfth field.
    const std::string eleven = "1,O,A,x,,,,,,,";
    EXPECT_EQ(originals(eleven + ","), std::vector<std::string>{"x"});
    EXPECT_EQ(loadError(eleven + ",\n"), "QLMW033E: 1: a record has 3 to 11 fields, this one 12: 1,O,A,x,,,,,,,,");
}

TEST_F(DatalistLoader, RefusedRecordsNameTheirNumberAndText) {
    struct Case {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"1,O,A,x\n\n3,O,B,y\n", "QLMW033E: 2: a blank line"},
        {"1,O\n", "QLMW033E: 1: a record has 3 to 11 fields, this one 2: 1,O"},
        {"1,O,A,4,5,6,7,8,9,10,11,12\n",
         "QLMW033E: 1: a record has 3 to 11 fields, this one 12: 1,O,A,4,5,6,7,8,9,10,11,12"},
        {"1,X,A\n", "QLMW033E: 1: field 2 (category code): not B, P or O: 1,X,A"},
        // Codes are compared whole.
        {"1, P,SMITH,JOHN\n", "QLMW033E: 1: field 2 (category code): not B, P or O: 1,\" P\",SMITH,JOHN"},
        {"1,PO,A\n", "QLMW033E: 1: field 2 (category code): not B, P or O: 1,PO,A"},
        {"1,P,SMITH,JOHN,-1\n", "QLMW033E: 1: field 5 (surname culture): not a culture 0 to 20 or 41 to 60: "
                                "1,P,SMITH,JOHN,-1"},
        {"1,P,SMITH,JOHN,1,21\n", "QLMW033E: 1: field 6 (given-name culture): not a culture 0 to 20 or 41 to 60: "
                                  "1,P,SMITH,JOHN,1,21"},
        {"1,P,SMITH,JOHN,61,1\n", "QLMW033E: 1: field 5 (surname culture): not a culture 0 to 20 or 41 to 60: "
                                  "1,P,SMITH,JOHN,61,1"},
        // Would wrap to 3 in 32 bits.
        {"1,P,SMITH,JOHN,4294967299,1\n", "QLMW033E: 1: field 5 (surname culture): not a culture 0 to 20 or 41 to "
                                          "60: 1,P,SMITH,JOHN,4294967299,1"},
        {"1,P,SMITH,JOHN,1,99999999999999999999999\n", "QLMW033E: 1: field 6 (given-name culture): not a culture 0 "
                                                       "to 20 or 41 to 60: 1,P,SMITH,JOHN,1,99999999999999999999999"},
        // An organisation must not be a Chinese personal name.
        {"1,O,张伟\n", "QLMW033E: 1: field 3 (surname or name): an organisation name read as a Han person's name: "
                       "1,O,张伟"},
        // Data after a NUL: the rest of the file must not vanish silently.
        {std::string("1,O,A,x\n2,O,B\0C,y\n", 18), "QLMW033E: 2: a NUL byte, which ends the file, with more after "
                                                   "it: 2,O,B"},
        // Texts are stored whole or not at all: a non-character, a
        // surrogate written in UTF-8 and bytes that are no UTF-8 are named
        // with their field, and control characters are shown, not written.
        {"1,P,SM\xEF\xBF\xBETH,JOHN\n", "QLMW033E: 1: field 3 (surname or name): invalid character U+FFFE: "
                                        "1,P,SM<U+FFFE>TH,JOHN"},
        {"1\xEF\xB7\x90,P,SMITH,JOHN\n", "QLMW033E: 1: field 1 (id): invalid character U+FDD0: "
                                         "1<U+FDD0>,P,SMITH,JOHN"},
        {"1,P,SMITH,JO\xED\xA0\x80HN\n", "QLMW033E: 1: field 4 (given name): invalid character U+D800: "
                                         "1,P,SMITH,JO<U+D800>HN"},
        {"1,P,SMITH,JOHN,1,1,SM\xF0\x9F\xBF\xBFTH\n", "QLMW033E: 1: field 7 (original surname): invalid "
                                                      "character U+1FFFF: 1,P,SMITH,JOHN,1,1,SM<U+1FFFF>TH"},
        {"1,P,SMITH,JO\xC3\x28HN\n", "QLMW033E: 1: field 4 (given name): not UTF-8 text: byte 0xC3: "
                                     "1,P,SMITH,JO<0xC3>(HN"},
        {"1,X\x01,SMITH\tJOHN\n", "QLMW033E: 1: field 2 (category code): not B, P or O: 1,X<U+0001>,SMITH<U+0009>JOHN"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(c.bytes), c.error) << c.bytes;
}

TEST_F(DatalistLoader, BlankLinesAfterTheLastRecordArePassedOver) {
    // An editor's trailing line ends: nothing but blanks, tabs and carriage
    // returns after the last record. Anywhere before a record a blank line is
    // still a refused record of its own number, its text as read.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> field3;  // when loaded
        const char* error;                // when refused
    } cases[] = {
        {"one more line feed", "1,O,A,x\n2,O,B,y\n\n", {"x", "y"}, nullptr},
        {"several, of blanks, tabs and CRs", "1,O,A,x\r\n\r\n \t\n\t \r\n  ", {"x"}, nullptr},
        {"followed by NUL padding", std::string("1,O,A,x\n\n\0\0", 11), {"x"}, nullptr},
        {"nothing but blank lines", "\n \n\n", {}, nullptr},
        {"in the middle", "1,O,A,x\n\n3,O,B,y\n", {}, "QLMW033E: 2: a blank line"},
        {"the first of several in the middle", "1,O,A,x\n\n \n4,O,B,y\n\n", {}, "QLMW033E: 2: a blank line"},
        {"blanks kept in the refused text", "1,O,A,x\n  \n3,O,B,y\n", {}, "QLMW033E: 2: a blank line: \"  \""},
        {"before the first record", "\n1,O,A,x\n", {}, "QLMW033E: 1: a blank line"},
        {"before a record of quotes only", "1,O,A,x\n\n\"\"\n", {}, "QLMW033E: 2: a blank line"},
        {"before data after a NUL", std::string("1,O,A,x\n\n\0y\n", 12), {}, "QLMW033E: 2: a blank line"},
        {"a blank line before a bad record is the one refused", "1,O,A,x\n\n3,X,B\n", {}, "QLMW033E: 2: a blank line"},
    };
    for (const Case& c : cases) {
        if (c.error)
            EXPECT_EQ(loadError(c.bytes), c.error) << c.name;
        else
            EXPECT_EQ(originals(c.bytes), c.field3) << c.name;
    }
}

TEST_F(DatalistLoader, ErrorsOfTheSharedEnginesAndTheFileItself) {
    // No module handles Greek here: the transliteration error passes as it is.
    EXPECT_EQ(loadError("1,O,A,x\n2,O,Ωμέγα\n").rfind("QLMW004E: ", 0), 0u);
    const std::string missing = svcfix::data("no_such_list.csv");
    EXPECT_EQ(errorText([&] {
                  EmbeddedDatalist::readListFile(missing, false, true, shared(),
                                                 [](const questor::Name&, const std::string&, bool) { return true; });
              }),
              "QLMW032E: " + missing);
}

TEST_F(DatalistLoader, CulturesWithinRangeAreTakenAsWritten) {
    struct Case {
        const char* sn;
        const char* gn;
        Culture snCulture, gnCulture;
    } cases[] = {{"4", "6", 4, 6}, {" +7", "\t41", 7, 41}, {"", "", 0, 0}, {"x", "60abc", 0, 60}, {"-0", "20", 0, 20}};
    for (const Case& c : cases) {
        const std::vector<Entry> e = load(std::string("1,P,SMITH,JOHN,") + c.sn + "," + c.gn + "\n");
        ASSERT_FALSE(e.empty()) << c.sn;
        // Six fields: no classification, whatever the decision would say.
        EXPECT_EQ(e[0].name.snCulture, c.snCulture) << c.sn;
        EXPECT_EQ(e[0].name.gnCulture, c.gnCulture) << c.gn;
    }
}

TEST_F(DatalistLoader, FourAndFiveFieldRecordsAreClassified) {
    NCData d;
    shared().classify("SMITH", "JOHN", d);
    const Culture sn = d.surnameCulture == 0 ? d.nameCulture : d.surnameCulture;
    const Culture gn = d.givenNameCulture == 0 ? d.nameCulture : d.givenNameCulture;
    ASSERT_NE(sn, 5);  // so that field 4 below would show if it were used
    for (const char* bytes : {"1,P,SMITH,JOHN\n", "1,P,SMITH,JOHN,5\n"}) {
        const std::vector<Entry> e = load(bytes);
        ASSERT_EQ(e.size(), 1u) << bytes;  // the parser reads JOHN SMITH the same way
        EXPECT_EQ(e[0].name.snCulture, sn) << bytes;
        EXPECT_EQ(e[0].name.gnCulture, gn) << bytes;
    }
    // Field 4 of a five-field record is still checked.
    EXPECT_EQ(loadError("1,P,SMITH,JOHN,22\n"),
              "QLMW033E: 1: field 5 (surname culture): not a culture 0 to 20 or 41 to 60: 1,P,SMITH,JOHN,22");
}

TEST_F(DatalistLoader, PersonalEntryOfAFourFieldRecord) {
    const std::vector<Entry> e = load("17,P,Петров,Иван\n");
    ASSERT_GE(e.size(), 1u);
    const questor::Name& n = e[0].name;
    EXPECT_EQ(e[0].id, "17");
    EXPECT_EQ(n.category, 1);
    EXPECT_EQ(n.sn, "PETROV");
    EXPECT_EQ(n.gn, "IVAN");
    EXPECT_EQ(n.origSn, "Петров");
    EXPECT_EQ(n.origGn, "Иван");
    EXPECT_EQ(n.scriptType, 0);
    EXPECT_FALSE(e[0].altParse);
    // Further readings are marked as alternative parses, with the record's
    // originals, and never repeat the record's own reading.
    for (size_t i = 1; i < e.size(); ++i) {
        EXPECT_TRUE(e[i].altParse);
        EXPECT_EQ(e[i].name.origSn, "Петров");
        EXPECT_FALSE(e[i].name.sn == "PETROV" && e[i].name.gn == "IVAN");
    }
}

TEST_F(DatalistLoader, ChinesePairsAndChineseWholeNames) {
    // A Han pair of four fields: transliterated together, Chinese cultures
    // and script.
    std::vector<Entry> e = load("1,P,张,伟\n");
    ASSERT_GE(e.size(), 1u);
    EXPECT_EQ(e[0].name.sn, "ZHANG");
    EXPECT_EQ(e[0].name.gn, "WEI");
    EXPECT_EQ(e[0].name.snCulture, 3);
    EXPECT_EQ(e[0].name.gnCulture, 3);
    EXPECT_EQ(e[0].name.scriptType, 1);
    EXPECT_EQ(e[0].name.origSn, "张");

    // A whole name of three fields: split at the surname, original text kept
    // as original surname. The parser's reading with the same surname is the
    // same name and is not stored twice.
    e = load("2,P,张伟\n");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].name.sn, "ZHANG");
    EXPECT_EQ(e[0].name.gn, "WEI");
    EXPECT_EQ(e[0].name.origSn, "张伟");
    EXPECT_EQ(e[0].name.origGn, "");
    EXPECT_EQ(e[0].name.scriptType, 1);
    EXPECT_FALSE(e[0].altParse);
}

TEST_F(DatalistLoader, ThreeFieldReadingsFoldTitlesAndQualifiersWhenTheDatalistKeepsThem) {
    const std::string record = "1,P,DR JOHN SMITH JR\n";
    std::vector<Entry> kept = load(record, false, true);
    std::vector<Entry> dropped = load(record, false, false);
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(kept.size(), dropped.size());
    EXPECT_EQ(kept[0].name.gn, "DR JOHN");
    EXPECT_EQ(kept[0].name.sn, "SMITH JR");
    EXPECT_EQ(dropped[0].name.gn, "JOHN");
    EXPECT_EQ(dropped[0].name.sn, "SMITH");
    // Cultures are decided before the folding: the same either way.
    EXPECT_EQ(kept[0].name.snCulture, dropped[0].name.snCulture);
    EXPECT_EQ(kept[0].name.origSn, "DR JOHN SMITH JR");
    EXPECT_FALSE(kept[0].altParse);
}

TEST_F(DatalistLoader, CategoryCodesDecideTheEntries) {
    auto categories = [&](const std::string& bytes) {
        std::string out;
        for (const Entry& e : load(bytes)) out += e.name.category == 1 ? 'P' : 'O';
        return out;
    };
    // Eleven fields with field 10 "1": no personal entry, whatever the code.
    EXPECT_EQ(categories("1,B,ACME,x,1,1,,,,,1\n"), "O");
    EXPECT_EQ(categories("1,b,ACME,x,1,1,,,,,1\n"), "O");
    EXPECT_EQ(categories("1,P,SMITH,JOHN,1,1,,,,,1\n"), "");
    // Field 10 not exactly "1": both entries, the organisation first.
    EXPECT_EQ(categories("1,b,ACME,x,1,1,,,,,0\n"), "OP");
    EXPECT_EQ(categories("1,B,ACME,x,1,1,,,,, 1\n"), "OP");
    EXPECT_EQ(categories("1,o,ACME,x\n"), "O");
    // An empty code with a given name is personal.
    EXPECT_EQ(categories("1,,ACME,x,1,1\n"), "P");
}

TEST_F(DatalistLoader, EmptyCodeOfAWholeNameAsksTheFilter) {
    for (const char* text : {"ACME LTD", "JOHN SMITH", "张伟", "XQZW"}) {
        const std::string code = EmbeddedDatalist::getCategory(shared(), text);
        std::string made;
        for (const Entry& e : load(std::string("1,,") + text + "\n")) made += e.name.category == 1 ? 'P' : 'O';
        const std::string expected = code == "B" ? "OP" : code == "O" ? "O" : "P";
        EXPECT_EQ(made.substr(0, expected.size()), expected) << text;
        if (code != "B") {
            EXPECT_EQ(made.find(code == "O" ? 'P' : 'O'), std::string::npos) << text;
        }
    }
}

TEST_F(DatalistLoader, GetCategoryMapsTheFiltersAnswer) {
    EXPECT_EQ(EmbeddedDatalist::getCategory(shared(), "张伟"), "P");
    for (const char* text : {"ACME LTD", "JOHN SMITH", "XQZW", "SMITH AND JONES"}) {
        sievra::CategoryData d;
        shared().categorize(std::string(text), d);
        const char* expected = d.category == sievra::PERSON                                  ? "P"
                               : d.category == sievra::UNKNOWN || d.category == sievra::BOTH ? "B"
                                                                                             : "O";
        EXPECT_EQ(EmbeddedDatalist::getCategory(shared(), text), expected) << text;
    }
    sievra::CategoryData d;
    shared().categorize(std::string("ACME LTD"), d);
    EXPECT_EQ(d.category, sievra::ORGANIZATION);  // the sample rules know legal forms
}

TEST_F(DatalistLoader, LongRecordsTakeOriginalsFlagsAndNoReadings) {
    struct Case {
        const char* record;
        const char* origSn;
        const char* origGn;
        int script;
        bool altParse;
    } cases[] = {
        {"1,P,SMITH,JOHN,1,1,Smyth\n", "Smyth", "JOHN", 0, false},
        {"1,P,SMITH,JOHN,1,1,Smyth,Jon\n", "Smyth", "Jon", 0, false},
        {"1,P,SMITH,JOHN,1,1,,,1\n", "", "", 1, false},
        {"1,P,SMITH,JOHN,1,1,,, 1\n", "", "", 1, false},  // read as a number
        {"1,P,SMITH,JOHN,1,1,,,2\n", "", "", 0, false},
        {"1,P,SMITH,JOHN,1,1,,,4294967297\n", "", "", 0, false},  // would wrap to 1
        {"1,P,SMITH,JOHN,1,1,,,0,1\n", "", "", 0, true},
        {"1,P,SMITH,JOHN,1,1,,,0, 1\n", "", "", 0, false},  // exactly "1" only
        {"1,P,SMITH,JOHN,1,1,,,0,1,0\n", "", "", 0, true},
    };
    for (const Case& c : cases) {
        const std::vector<Entry> e = load(c.record);
        ASSERT_EQ(e.size(), 1u) << c.record;
        EXPECT_EQ(e[0].name.origSn, c.origSn) << c.record;
        EXPECT_EQ(e[0].name.origGn, c.origGn) << c.record;
        EXPECT_EQ(e[0].name.scriptType, c.script) << c.record;
        EXPECT_EQ(e[0].altParse, c.altParse) << c.record;
        EXPECT_EQ(e[0].name.sn, "SMITH");
        EXPECT_EQ(e[0].name.gn, "JOHN");
    }
}

TEST_F(DatalistLoader, OrganisationEntryKeepsItsOriginalText) {
    struct Case {
        const char* record;
        const char* gn;
        const char* origGn;
    } cases[] = {{"1,O,Acme Ltd\n", "ACME LTD", "Acme Ltd"},
                 {"1,O,Acme Ltd,ACME LIMITED\n", "ACME LTD", "ACME LIMITED"},
                 {"1,O,Рога и копыта\n", "ROGA I KOPYTA", "Рога и копыта"}};
    for (const Case& c : cases) {
        const std::vector<Entry> e = load(c.record);
        ASSERT_EQ(e.size(), 1u) << c.record;
        EXPECT_EQ(e[0].name.category, 2);
        EXPECT_EQ(e[0].name.gn, c.gn);
        EXPECT_EQ(e[0].name.sn, "");
        EXPECT_EQ(e[0].name.gnCulture, 0);
        EXPECT_EQ(e[0].name.snCulture, 0);
        EXPECT_EQ(e[0].name.origGn, c.origGn);
        EXPECT_EQ(e[0].name.origSn, "");
        EXPECT_FALSE(e[0].altParse);
    }
}

TEST_F(DatalistLoader, AFailedLoadAddsNoList) {
    EmbeddedDatalist d(0, true);
    d.addList(files_.write("1,P,SMITH,JOHN,1,1\n"), false, false, shared());
    EXPECT_EQ(d.listCount(), 1u);
    const std::string badCode = files_.write("1,P,SMITH,JOHN,1,1\n2,Q,X\n");
    EXPECT_EQ(errorText([&] { d.addList(badCode, false, true, shared()); }),
              "QLMW033E: " + badCode + ": 2: field 2 (category code): not B, P or O: 2,Q,X");
    EXPECT_EQ(d.listCount(), 1u);
    // The engine refuses a blank name; so does the record.
    const std::string blank = files_.write("1,O,A,x\n2,P,,\n");
    EXPECT_EQ(errorText([&] { d.addList(blank, false, true, shared()); }),
              "QLMW033E: " + blank + ": 2: the list does not take its entry (a blank name): 2,P,,");
    EXPECT_EQ(d.listCount(), 1u);
    ASSERT_NE(d.lists[0], nullptr);
    EXPECT_FALSE(d.lists[0]->addable);
}

// A record in a script no module reads fails the load with the
// transliteration's code, as the service raised it; the debug log names the
// file and the record.
TEST(DatalistLoaderLog, RecordInAScriptNoModuleReadsIsLogged) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("datalist_loader_log", ".csv");
    const std::string log = files.write("");
    setenv("DEBUGLOG", log.c_str(), 1);
    ISShared shared(svcfix::sampleConfiguration());
    unsetenv("DEBUGLOG");
    const std::string list = files.write("1,O,ACME,x\n2,P,PETROV,IVAN\n3,O,\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1\n");
    const std::string error = errorText([&] {
        EmbeddedDatalist::readListFile(list, false, true, shared,
                                       [](const questor::Name&, const std::string&, bool) { return true; });
    });
    // The error names the file and the record; the log has the error as the
    // service raised it.
    const std::string named = "QLMW004E: " + list + ": record 3: ";
    ASSERT_EQ(error.rfind(named, 0), 0u) << error;
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("List file refused: " + list + ": record 3: QLMW004E: " + error.substr(named.size())),
              std::string::npos)
        << text;
}

// A datalist without a single reference file is started, and the debug log
// warns about it with the keys it could have; one with any file is not named.
TEST(DatalistLoaderLog, ADatalistWithoutReferenceFilesIsWarnedAbout) {
    IN_A_FRESH_PROCESS();
    scratch::Files files("datalist_loader_warn", ".csv");
    const std::string log = files.write("");
    const std::wstring list = toWstring(files.write("1,O,ACME TRADING LTD\n"));
    Configuration c;
    for (const wchar_t* name : {L"bare", L"equipped", L"defaults"}) {
        Configuration::Datalist d;
        d.type = 0;
        d.lists.push_back({list, false});
        c.datalists[name] = d;
    }
    c.datalists[L"equipped"].comparisonFiles.taqFiles.push_back(svcfix::wsample("taqs.txt"));
    c.datalists[L"defaults"].compParmsDefaults = svcfix::wsample("datalist_defaults.ini");
    setenv("DEBUGLOG", log.c_str(), 1);
    {
        Scoring scoring(c);
        SearchResults found;
        scoring.search(-1,
                       Name(ORGANIZATIONSET, L"ACME TRADING LTD", L"ACME TRADING LTD", L"", L"", L"", L"", L"",
                            NOSCRIPT, -1, -1, -1, NOTSPECIFIEDSET, NOTSPECIFIEDSET, NOTSPECIFIEDSET),
                       {L"bare"}, L"", ORGANIZATIONSET, 10, -1, found);
        EXPECT_EQ(found.matches.size(), 1u);
    }
    unsetenv("DEBUGLOG");
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Warning: datalist bare has no reference files (none of TAQ, ONTERM, SNV, GNV, ONV, NativeVar, "
                        "PNREG, ONREG, CompParmsDefaults)"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("datalist equipped"), std::string::npos) << text;
    EXPECT_EQ(text.find("datalist defaults"), std::string::npos) << text;
}

TEST(DatalistSampleLists, LoadWithTheSampleModulesAndFilter) {
    Configuration c;
    for (const char* m : {"cyrillic", "greek", "arabic", "hebrew", "devanagari", "thai", "hangul", "kana", "han"})
        c.transliterationModules.push_back(svcfix::wsample(std::string("translit/") + m + ".rules"));
    c.sievraRules = svcfix::sampleRules();
    ISShared shared(c);

    std::map<std::string, std::vector<questor::Name>> byId;
    auto collect = [&](const questor::Name& n, const std::string& id, bool) {
        byId[id].push_back(n);
        return true;
    };
    // The generated list: every record makes at least one entry.
    EmbeddedDatalist::readListFile(svcfix::sample("names_list.csv"), false, true, shared, collect);
    EXPECT_EQ(byId.size(), 2000u);

    byId.clear();
    EmbeddedDatalist::readListFile(svcfix::sample("watchlist.csv"), false, true, shared, collect);
    EXPECT_EQ(byId.size(), 12u);
    // Eleven fields with the no-personal flag: the organisation alone.
    ASSERT_EQ(byId["W5"].size(), 1u);
    EXPECT_EQ(byId["W5"][0].category, 2);
    // Chinese script, whole name of three fields.
    ASSERT_FALSE(byId["W7"].empty());
    EXPECT_EQ(byId["W7"][0].scriptType, 1);
    EXPECT_EQ(byId["W7"][0].sn, "ZHANG");
    // A quoted comma stays in the organisation's original text.
    EXPECT_EQ(byId["W9"][0].origGn, "Smith, Barney & Co.");
    // Originals of a ten-field record, and its alternative-parse flag.
    EXPECT_EQ(byId["W4"][0].origSn, "García López");
}

// Records turned into entries on helper threads reach the sink as without
// them: the same entries in the same order, and a refused record (by the
// loader, by the reading of the file, or by the sink) reported alike, with
// the entries of the records before it passed on first.
TEST(DatalistLoaderHelpers, EntriesAndRefusalsAsWithoutHelpers) {
    ISShared shared(svcfix::sampleConfiguration());
    std::ifstream in(svcfix::sample("names_list.csv"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2000u);
    auto file = [&](size_t at, const std::string& insert, size_t count) {
        std::string bytes;
        for (size_t i = 0; i < count && i < lines.size(); ++i) {
            if (i == at) bytes += insert;
            bytes += lines[i] + "\n";
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusedId;  // the sink refuses this id
        const char* error;      // the start of the error, "" for none
        bool sinkThrows;        // the sink raises an error of its own for the id instead
    } cases[] = {
        {"whole list", file(2000, "", 2000), nullptr, "", false},
        {"bad category", file(700, "x,Q,FOO BAR\n", 1200), nullptr,
         "QLMW033E: 701: field 2 (category code): not B, P or O: x,Q,FOO BAR", false},
        {"blank line, then records", file(700, "  \n", 1200), nullptr, "QLMW033E: 701: a blank line", false},
        {"data after a NUL", file(1200, "", 1200) + std::string("\0x", 2), nullptr,
         "QLMW033E: 1201: a NUL byte, which ends the file, with more after it", false},
        {"script no module reads", file(900, "y,P,\xe1\x8f\xa3\xe1\x8e\xb3,JOHN\n", 1200), nullptr,
         "QLMW004E: ", false},
        {"sink refuses", file(2000, "", 1500), "1234", "QLMW033E: 1234: the list does not take its entry", false},
        {"sink raises", file(2000, "", 1500), "1234", "QLMW033E: 1234: it cannot be read: full: 1234,", true},
    };
    scratch::Files files("datalist_loader_helpers", ".csv");
    for (const Case& c : cases) {
        const std::string path = files.write(c.bytes);
        std::string expected;
        for (int helpers : {0, 1, 3}) {
            std::string seen;
            size_t entries = 0;
            const std::string error = errorText([&] {
                EmbeddedDatalist::readListFile(
                    path, false, true, shared,
                    [&](const questor::Name& n, const std::string& id, bool alt) {
                        if (c.refusedId && id == c.refusedId && c.sinkThrows) throw std::runtime_error("full");
                        if (c.refusedId && id == c.refusedId) return false;
                        ++entries;
                        seen += id + "|" + n.sn + "|" + n.gn + "|" + std::to_string(n.snCulture) + "/" +
                                std::to_string(n.gnCulture) + (alt ? "|alt" : "") + "\n";
                        return true;
                    },
                    helpers);
            });
            const std::string row = seen + "=> " + error;
            if (helpers == 0) {
                expected = row;
                EXPECT_GT(entries, 600u) << c.name;
                if (*c.error == 0) {
                    EXPECT_EQ("(no PxException)", error) << c.name;
                } else {
                    // The error names the file after its identifier.
                    const std::string id(c.error, 10);
                    EXPECT_EQ(0u, error.rfind(id + path + ": " + (c.error + 10), 0)) << c.name << ": " << error;
                }
            } else {
                EXPECT_EQ(expected, row) << c.name << " with " << helpers << " helpers";
            }
        }
    }
}
