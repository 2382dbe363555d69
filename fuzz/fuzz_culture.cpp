// The culture decision and the countries of association on outside input:
// overrides and country rules as a custom-culture file would set them (any
// names, country codes, fields and numbers), then decisions and country
// statistics of any texts. Refused overrides and rules raise only their
// coded errors (QLMN067E, QLMA067E); every decision is one of the known
// cultures and lies in the field's set; country statistics carry known
// two-letter codes and shares of 1 to 100, at most as many as asked for.

#include <cstring>
#include <string>
#include <vector>

#include "culture/COA.h"
#include "culture/NC_COA.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"

using namespace onomix;

namespace {

int64_t cultureBits(fuzz::Reader& in) {
    int64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | in.byte();
    return bits & VALID;
}

bool inSet(Culture c, int64_t set) { return c >= 0 && c <= 60 && ((set >> c) & 1) != 0; }

void checkDecision(const cc::NC_COA& decision, const std::string& surname, const std::string& givenName) {
    const int64_t defined = decision.getDefinedCultures();
    cc::Decision one;
    decision.decide(surname, givenName, one);
    for (Culture c : {one.givenName, one.surname, one.wholeName})
        FUZZ_CHECK(info::Culture::isValid(c) && inSet(c, defined));

    cc::DecisionVector all;
    decision.decide(surname, givenName, all);
    for (const std::vector<Culture>* field : {&all.givenName, &all.surname, &all.wholeName}) {
        for (size_t i = 0; i < field->size(); ++i) {
            FUZZ_CHECK(info::Culture::isValid((*field)[i]) && inSet((*field)[i], defined));
            if (i > 0) FUZZ_CHECK((*field)[i - 1] < (*field)[i]);
        }
    }
    // The same texts as C strings decide alike.
    cc::Decision viaC;
    decision.decide(surname.c_str(), givenName.c_str(), viaC);
    if (std::strlen(surname.c_str()) == surname.size() && std::strlen(givenName.c_str()) == givenName.size())
        FUZZ_CHECK(viaC.givenName == one.givenName && viaC.surname == one.surname && viaC.wholeName == one.wholeName);
}

void checkCountries(const coa::COA& coa, const std::string& surname, const std::string& givenName, int maxElements) {
    std::vector<coa::Segment> sn, gn;
    const bool found = coa.getCountryData(surname, givenName, sn, gn, maxElements);
    bool anyKnown = false;
    for (const std::vector<coa::Segment>* field : {&sn, &gn}) {
        for (const coa::Segment& s : *field) {
            FUZZ_CHECK(s.field == (field == &sn ? 2 : 1));
            if (maxElements >= 0) FUZZ_CHECK(static_cast<int>(s.elements.size()) <= maxElements);
            if (!s.elements.empty()) anyKnown = true;
            for (const coa::Element& e : s.elements) {
                FUZZ_CHECK(e.code != nullptr && std::strlen(e.code) == 2);
                FUZZ_CHECK(e.percent >= 1 && e.percent <= 100);
            }
        }
    }
    if (maxElements != 0) FUZZ_CHECK(found == anyKnown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const coa::COA countries;
    fuzz::Reader in(data, size);
    cc::NC_COA decision;
    while (!in.done()) {
        switch (in.byte() % 4) {
        case 0: {
            const std::string name = in.text(40);
            const NameFieldType field = in.byte() % 4;
            const int64_t cultures = cultureBits(in);
            try {
                decision.setOverride(name, field, cultures);
                FUZZ_CHECK(field == 1 || field == 2);
            } catch (const Exception& e) {
                FUZZ_CHECK_ERROR(e.module() == 'N' && e.code() == 67 && e.detail() == field, e);
            }
            break;
        }
        case 1: {
            std::vector<std::string> codes;
            for (int n = in.byte() % 5; n > 0; --n) codes.push_back(in.text(3));
            const int64_t cultures = cultureBits(in);
            const NameFieldType field = in.byte() % 4;
            const int significance = in.byte() - 20;
            const int frequency = in.byte() - 20;
            const int marginal = (in.byte() << 8 | in.byte()) - 2;
            try {
                decision.setRule(codes, cultures, field, significance, frequency, marginal);
                // A rule without countries files nothing, whatever its field.
                FUZZ_CHECK(field == 1 || field == 2 || codes.empty());
                FUZZ_CHECK(significance >= 1 && significance <= 100 && frequency >= 1 && frequency <= 100);
            } catch (const Exception& e) {
                FUZZ_CHECK_ERROR(e.code() == 67 && (e.module() == 'N' || e.module() == 'A'), e);
            }
            break;
        }
        case 2: {
            const std::string surname = in.text(60);
            const std::string givenName = in.text(60);
            checkDecision(decision, surname, givenName);
            break;
        }
        default: {
            const int maxElements = in.byte() % 8 - 1;
            const std::string surname = in.text(60);
            const std::string givenName = in.text(60);
            checkCountries(countries, surname, givenName, maxElements);
            break;
        }
        }
    }
    return 0;
}
