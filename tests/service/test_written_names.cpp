// Names as lists write them, through the shipped sample configuration: the
// order a comma states, middle initials, suffixes and degrees, titles,
// nicknames and patronymics keep their places in the fields, and the name
// filter tells persons written that way from organisations named by what
// they are or do.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "runtime/ustring.h"
#include "service/scoring.h"
#include "service/service_fixture.h"

using namespace onomix;

namespace {

using svcfix::sampleService;

std::string utf8(const std::wstring& w) { return ustring(w); }

std::string fields(const Name& n) {
    return "[" + utf8(n.givenNameTaq) + "] " + utf8(n.givenName) + " / " + utf8(n.surname) + " [" + utf8(n.surnameTaq) +
           "]";
}

const char* category(NameCategorySet c) {
    return c == PERSONALSET ? "PERSON" : c == ORGANIZATIONSET ? "ORGANIZATION" : "BOTH";
}

// The fields of a CSV line; a field in double quotes may hold commas.
std::vector<std::string> csvFields(const std::string& line) {
    std::vector<std::string> out(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// The words of a field, letters only, one blank between them.
std::string words(const std::wstring& field) {
    std::string out, word;
    for (const char c : utf8(field) + " ") {
        if (c >= 'A' && c <= 'Z') {
            word += c;
        } else if (c == ' ' || c == ',' || c == '-' || c == '.') {
            if (!word.empty()) out += (out.empty() ? "" : " ") + word;
            word.clear();
        }
    }
    return out;
}

}  // namespace

TEST(WrittenNames, FieldsKeepTheirPlaces) {
    struct Case {
        const wchar_t* text;
        const char* fields;  // [title] given / surname [qualifier]
    } cases[] = {
        // The words before the comma are the surname, however the name data
        // count them.
        {L"BARRETO SALAZAR, Anita de la Paz", "[] ANITA DE LA PAZ / BARRETO SALAZAR []"},
        {L"OKONKWO, Chidi", "[] CHIDI / OKONKWO []"},
        {L"HARTLEY III, THOMAS W", "[] THOMAS W / HARTLEY [III]"},
        {L"QUIRINO, Dr. Lucas Andre", "[DR] LUCAS ANDRE / QUIRINO []"},
        {L"SARWARI, Haji Nasrullah", "[HAJI] NASRULLAH / SARWARI []"},
        {L"SAYED, Nasrullah", "[] NASRULLAH / SAYED []"},
        // Middle initials stay with the given names.
        {L"Peter K. Lindqvist", "[] PETER K / LINDQVIST []"},
        {L"Margit E. Halvorsen", "[] MARGIT E / HALVORSEN []"},
        {L"W. Harold Brennan", "[] W HAROLD / BRENNAN []"},
        // A surname the name data does not know stays the surname after a
        // given name that is more often a surname (RUSSELL), and moves
        // behind one that is plainly a given name.
        {L"Russell Pettigrew", "[] RUSSELL / PETTIGREW []"},
        {L"Pettigrew Craig", "[] CRAIG / PETTIGREW []"},
        // Generational suffixes and degrees, dotted or not, are qualifiers.
        {L"Dennis R. Fairweather II", "[] DENNIS R / FAIRWEATHER [II]"},
        {L"Oscar Blum, Jr.", "[] OSCAR / BLUM [JR]"},
        {L"Lena Ortiz, MD", "[] LENA / ORTIZ [MD]"},
        {L"Carl Webber, D.O.", "[] CARL / WEBBER [D O]"},
        {L"Carl Webber, DO", "[] CARL / WEBBER [DO]"},
        {L"Ruth Ellison, CPA", "[] RUTH / ELLISON [CPA]"},
        {L"Ruth Ellison, DDS", "[] RUTH / ELLISON [DDS]"},
        // A comma before nothing but qualifiers, or before nothing at all,
        // states no surname.
        {L"Russell Pettigrew, Jr.", "[] RUSSELL / PETTIGREW [JR]"},
        {L"Russell Pettigrew, R.N.", "[] RUSSELL / PETTIGREW [R N]"},
        {L"Glenn Patrick Haldane,", "[] GLENN PATRICK / HALDANE []"},
        // Honorifics of the shipped cultures are titles.
        {L"Mullah Abdul Ghani", "[MULLAH] ABDUL / GHANI []"},
        // A known limit: MAULANA is no sample title (no dictionary the
        // sample's titles come from holds it), so it is a given name.
        {L"Maulana Yusuf Rahimi", "[] MAULANA YUSUF / RAHIMI []"},
        {L"Sir Edmund Fairley", "[SIR] EDMUND / FAIRLEY []"},
        // Nicknames in quotes or brackets are in neither field.
        {L"Carl 'Buddy' Haines", "[] CARL / HAINES []"},
        {L"Irina (Ira) Volkova", "[] IRINA / VOLKOVA []"},
        {L"Tom \"The Hammer\" Brandt", "[] TOM / BRANDT []"},
        {L"Ирина «Ира» Волкова", "[] IRINA / VOLKOVA []"},
        // Patronymics are middle names.
        {L"RUSLAN ALIKHANOVICH TEMIROV", "[] RUSLAN ALIKHANOVICH / TEMIROV []"},
        {L"Olga Sergeyevna Morozova", "[] OLGA SERGEYEVNA / MOROZOVA []"},
    };
    for (const Case& c : cases) {
        const Name n = sampleService().createName(PERSONALSET, c.text);
        EXPECT_EQ(c.fields, fields(n)) << utf8(c.text);
        // The full name is the text as written, nickname and all.
        EXPECT_FALSE(n.fullName.empty());
    }
    EXPECT_EQ(L"CARL 'BUDDY' HAINES", sampleService().createName(PERSONALSET, L"Carl 'Buddy' Haines").fullName);
}

TEST(WrittenNames, SearchReadingsKeepTheComma) {
    // Every reading offered for a comma name has the surname the comma
    // states.
    std::vector<QueryName> readings;
    sampleService().analyzeForSearch(L"BARRETO SALAZAR, Anita de la Paz", 100, readings);
    ASSERT_FALSE(readings.empty());
    for (const QueryName& q : readings) {
        EXPECT_EQ(L"BARRETO SALAZAR", q.surname);
        EXPECT_EQ(L"ANITA DE LA PAZ", q.givenName);
    }
    sampleService().analyzeForSearch(L"Carl (Buddy) Haines", 100, readings);
    ASSERT_FALSE(readings.empty());
    EXPECT_EQ(L"CARL", readings[0].givenName);
    EXPECT_EQ(L"HAINES", readings[0].surname);
}

TEST(WrittenNames, FilterTellsPersonsFromOrganisations) {
    struct Case {
        const wchar_t* text;
        NameCategorySet category;
    } cases[] = {
        // Persons with initials, suffixes, titles, nicknames, and couples.
        {L"Margit E. Halvorsen", PERSONALSET},
        {L"W. Harold Brennan", PERSONALSET},
        {L"J Okafor", PERSONALSET},
        {L"KOVAC, ANDREA M", PERSONALSET},
        {L"HARTLEY III, THOMAS W", PERSONALSET},
        {L"Dennis R. Fairweather II", PERSONALSET},
        {L"Ruth Ellison, CPA", PERSONALSET},
        {L"Carl Webber, D.O.", PERSONALSET},
        {L"Maulana Yusuf Rahimi", PERSONALSET},
        {L"Ms Dagny T Arneson", PERSONALSET},
        {L"Tom \"The Hammer\" Brandt", PERSONALSET},
        {L"Mr. and Mrs. Paul Lindgren", PERSONALSET},
        {L"Anna and Tomas Lindgren", PERSONALSET},
        {L"Dr. Weiss & Dr. Okafor", PERSONALSET},
        // Organisations named by what they are or do, in several languages
        // (words of the WordNet, FreeDict, NAICS and preset lists).
        {L"St. Olaf Lutheran Church", ORGANIZATIONSET},
        {L"Lakeside Dental Care", ORGANIZATIONSET},
        {L"Lakeside Dental Clinic", ORGANIZATIONSET},
        {L"Riverside Meat Packers", ORGANIZATIONSET},
        {L"Riverside Meat Warehouse", ORGANIZATIONSET},
        {L"Northgate Architects", ORGANIZATIONSET},
        {L"Northgate Bakery", ORGANIZATIONSET},
        {L"Kane County Vending", ORGANIZATIONSET},
        {L"Pinecrest Law Offices", ORGANIZATIONSET},
        {L"Escuela Nacional de Musica", ORGANIZATIONSET},
        {L"Iglesia Bautista Central", ORGANIZATIONSET},
        {L"Cabinet Dupont Associes", ORGANIZATIONSET},
        {L"Compagnie Dupont et Fils", ORGANIZATIONSET},
        {L"Ministerio de Salud Publica", ORGANIZATIONSET},
        {L"Stiftung Kinderhilfe", ORGANIZATIONSET},
        {L"Zavod Metallist", ORGANIZATIONSET},
        {L"Sharikat al Nur", ORGANIZATIONSET},
        {L"Pharmacie du Centre", ORGANIZATIONSET},
        {L"Scuola Santa Chiara", ORGANIZATIONSET},
        {L"Empresa Nortena de Transportes", ORGANIZATIONSET},
        {L"Hartmann Inc. of Texas", ORGANIZATIONSET},
        {L"Tony's Place", ORGANIZATIONSET},
        {L"Friends of the Library", ORGANIZATIONSET},
        {L"Nordvik AB", ORGANIZATIONSET},
    };
    for (const Case& c : cases) {
        const Name n = sampleService().createName(c.text);
        EXPECT_STREQ(category(c.category), category(n.category)) << utf8(c.text);
        CategorizeData d;
        sampleService().categorize(c.text, d);
        EXPECT_EQ(c.category == PERSONALSET ? 1 : 2, d.category) << utf8(c.text);
    }
}

// Plain business names of two to four words without a legal form, named by
// what the business does or sells, in English and other languages; and
// persons whose surname is a noun, or whose words a business word shares,
// told by a given name before the noun, a comma, a particle or a degree.
TEST(WrittenNames, PlainBusinessNamesAndNounSurnames) {
    const struct {
        const wchar_t* name;
        int category;  // 1 person, 2 organisation
    } cases[] = {
        // A trade, a practice, a product or a place of business.
        {L"Harborview Upholstery", 2},
        {L"Elmwood Orthodontics", 2},
        {L"Tidewater Asphalt", 2},
        {L"Bluejay Records", 2},
        {L"Fairmont County Water District", 2},
        {L"Kessler Plumbing", 2},
        {L"Marlowe Photography", 2},
        {L"Westbrook Machinery", 2},
        {L"Northfield Electrical", 2},
        {L"Sandpiper Furniture Gallery", 2},
        {L"Quenwick Bakeries", 2},
        // The doers of a trade in the plural, and an abbreviated legal word.
        {L"Ridgeline Roofers", 2},
        {L"Oakhurst Glaziers", 2},
        {L"Bolton Cleaners", 2},
        {L"Quenwick Bros", 2},
        // Other languages' names of a trade.
        {L"Panaderia Zorblat", 2},
        {L"Boulangerie Quenwick", 2},
        {L"Ferreteria Quenwick", 2},
        {L"Dupont Apotheke", 2},
        // A business word that may be a name, beside words no person has.
        {L"Quenwick Florist", 2},
        {L"Zorblat Quenwick District", 2},
        // A given name before one organisation noun that is a simple word:
        // a surname, unless a business word or a legal form stands with it;
        // a noun made with a derivational ending is no surname.
        {L"Edith Chapel", 1},
        {L"Marta Guild", 1},
        {L"Nora Croft", 1},
        {L"Edith Chapel Bakery", 2},
        {L"Marta Guild Inc", 2},
        {L"Maria Florist", 2},
        {L"Omar Association", 2},
        {L"Hilda Workforce", 2},
        // A given name after the comma, a particle before the last word or a
        // degree after the comma say person, whatever the words.
        {L"Grove, Maria", 1},
        {L"Quenwick, Maria Elena", 1},
        {L"Ruth van Meter", 1},
        {L"Harold Kitchen, Jr.", 1},
        // A business word that is a name, after a given name.
        {L"Carl Painter", 1},
        {L"Mary Abbey", 1},
    };
    for (const auto& c : cases) {
        CategorizeData d;
        sampleService().categorize(c.name, d);
        EXPECT_EQ(c.category, d.category) << utf8(c.name) << " (" << utf8(d.rule) << ")";
    }
}


TEST(WrittenNames, OneNameWrittenTwoWaysScoresAsOne) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
    } cases[] = {
        {L"BARRETO SALAZAR, Anita de la Paz", L"BARRETO SALAZAR, Annita de la Paz"},
        {L"OKONKWO, Chidi", L"OKONKWO, Chiddi"},
        {L"AL-KHATIB, Rami", L"AL-KHATEEB, Rami"},
        {L"Peter K. Lindqvist", L"Peter Lindqvist"},
        {L"Russell T. Vellacott", L"Russell Vellacott"},
        {L"Carl 'Buddy' Haines", L"Carl Haines"},
    };
    for (const Case& c : cases) {
        CompareData d;
        sampleService().compare(sampleService().createName(PERSONALSET, c.a),
                                sampleService().createName(PERSONALSET, c.b), L"", false, d);
        EXPECT_GE(d.nameScore, 85) << utf8(c.a) << " | " << utf8(c.b);
    }
}

// tests/data/eval/written_forms.csv: titles, ranks and forms of address of
// one or several words before the name, after the comma and among the
// surname's words; degrees, designations and honours, alone and in runs
// after commas; DO, I and V read as qualifiers only where qualifiers stand;
// middle names; long, compound and titled names and couples the filter
// calls persons; companies it still calls organisations. Every row holds:
// the single-text createName gives the category, and createName of a
// person puts every word in its part.
TEST(WrittenNames, TableOfWrittenForms) {
    std::ifstream in(std::string(ONOMIX_TEST_DATA) + "/eval/written_forms.csv");
    ASSERT_TRUE(in.good());
    std::vector<std::string> header;
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = csvFields(line);
        if (header.empty()) {
            header = f;
            continue;
        }
        ASSERT_EQ(header.size(), f.size()) << line;
        std::map<std::string, std::string> r;
        for (size_t i = 0; i < f.size(); ++i) r[header[i]] = f[i];
        ++rows;
        const std::wstring text = toWstring(r["text"]);
        EXPECT_STREQ(r["category"].c_str(), category(sampleService().createName(text).category)) << r["text"];
        if (r["title"] + r["given"] + r["surname"] + r["qualifier"] == "") continue;
        const Name n = sampleService().createName(PERSONALSET, text);
        const std::string got = "[" + words(n.givenNameTaq) + "] " + words(n.givenName) + " / " + words(n.surname) +
                                " [" + words(n.surnameTaq) + "]";
        EXPECT_EQ("[" + r["title"] + "] " + r["given"] + " / " + r["surname"] + " [" + r["qualifier"] + "]", got)
            << r["kind"] << ": " << r["text"];
    }
    EXPECT_GT(rows, 80);
}

TEST(WrittenNames, AlternativeReadingIsSearchedButDoesNotReplaceTheWrittenOrder) {
    // One word alone speaks for reading YOUSSEF KHALID / OMAR: the name keeps
    // the order as written, and a search tries the other reading after it.
    const Name n = sampleService().createName(PERSONALSET, L"Khalid Omar Youssef");
    EXPECT_EQ(L"KHALID OMAR", n.givenName);
    EXPECT_EQ(L"YOUSSEF", n.surname);
    std::vector<QueryName> readings;
    sampleService().analyzeForSearch(L"Khalid Omar Youssef", 100, readings);
    ASSERT_GE(readings.size(), 2u);
    EXPECT_EQ(L"KHALID OMAR", readings[0].givenName);
    EXPECT_EQ(L"YOUSSEF", readings[0].surname);
    EXPECT_NE(L"YOUSSEF", readings[1].surname);
}
