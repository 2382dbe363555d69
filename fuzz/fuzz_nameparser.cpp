// The name parser on any text: a text is parsed, or refused only with
// QLMP026E (malformed UTF-8, detail the byte offset, which lies inside the
// text). Parsed names have validities of 0 to 1 when asked for, re-parses
// score better than what they re-read, and every way of asking agrees: the
// two-text and three-text forms read as the joined text, parseAndReparse
// parses as parseName does.

#include <memory>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "parser/NameParser.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::parser;

namespace {

NameParser& sharedParser() {
    static NameParser* parser = [] {
        NameParser* p = new NameParser();
        TokenCountMap tokens;
        tokens["HRH"] = TokenCounts{TT_TITLE, 0, 0};
        tokens["ESQ"] = TokenCounts{TT_QUALIFIER, 0, 0};
        tokens["DE LA"] = TokenCounts{TT_PREFIX, 0, 0};
        p->setExternalTokenList(tokens);
        return p;
    }();
    return *parser;
}

std::string rendered(const ParsedNameUnit& unit) {
    std::string text;
    unit.appendText(text, false);
    return text;
}

bool validValidity(double v) { return v >= 0.0 && v <= 1.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NameParser& parser = sharedParser();
    fuzz::Reader in(data, size);
    const uint8_t flags = in.byte();
    const bool givenNameFirst = flags & 1;
    const double threshold = (flags >> 1) / 127.0;
    // Texts end at their NUL, as every caller passes them.
    const std::string text = in.rest().c_str();

    std::unique_ptr<ParsedNames> names;
    try {
        names = parser.parseName(text, givenNameFirst, true);
    } catch (const Exception& e) {
        FUZZ_CHECK_ERROR(e.module() == 'P' && e.code() == 26, e);
        FUZZ_CHECK_ERROR(e.detail() >= 0 && static_cast<size_t>(e.detail()) < text.size(), e);
        return 0;
    }
    FUZZ_CHECK(names != nullptr);
    for (ParsedName& name : names->names) {
        FUZZ_CHECK(validValidity(name.validity));
        FUZZ_CHECK(parser.getValidityScore(name) == name.validity);
        rendered(name);
    }
    std::unique_ptr<ParsedNames> plain = parser.parseName(text, givenNameFirst, false);
    FUZZ_CHECK(plain->names.size() == names->names.size());
    FUZZ_CHECK(rendered(*plain) == rendered(*names));

    std::unique_ptr<NameStats> stats = parser.getNameStats(text);
    FUZZ_CHECK(stats != nullptr);
    rendered(*stats);

    // Several names with their re-parses.
    std::unique_ptr<ParsedNames> again;
    ParsedNameList reparses;
    parser.parseAndReparse(text, again, reparses, threshold, givenNameFirst);
    FUZZ_CHECK(again->names.size() == names->names.size());
    FUZZ_CHECK(reparses.size() == again->names.size());
    for (size_t i = 0; i < reparses.size(); ++i) {
        FUZZ_CHECK(again->names[i].validity == names->names[i].validity);
        if (!reparses[i]) continue;
        FUZZ_CHECK(names->names[i].validity < threshold);
        FUZZ_CHECK(validValidity(reparses[i]->validity) && reparses[i]->validity > names->names[i].validity);
    }

    // One name with its re-parse: the text of no name is out of range.
    std::unique_ptr<ParsedName> one, reparsed;
    try {
        parser.parseAndReparse(text, one, reparsed, threshold, givenNameFirst);
        FUZZ_CHECK(!names->names.empty());
        if (names->names.size() >= 2) FUZZ_CHECK(!one && !reparsed);
        if (names->names.size() == 1) FUZZ_CHECK(one && one->validity == names->names[0].validity);
    } catch (const std::out_of_range&) {
        FUZZ_CHECK(names->names.empty());
    }

    // The joined forms.
    const size_t cut = text.size() / 3;
    const std::string a = text.substr(0, cut), b = text.substr(cut, cut), c = text.substr(2 * cut);
    try {
        FUZZ_CHECK(rendered(*parser.parseName(a, b, false)) == rendered(*parser.parseName(b + " " + a, true, false)));
        FUZZ_CHECK(rendered(*parser.parseName(a, b, c, false)) ==
                   rendered(*parser.parseName(a + " " + b + " " + c, true, false)));
        FUZZ_CHECK(rendered(*parser.getNameStats(a, b)) == rendered(*parser.getNameStats(b + " " + a)));
    } catch (const Exception& e) {
        // A cut inside a multi-byte character.
        FUZZ_CHECK_ERROR(e.module() == 'P' && e.code() == 26, e);
    }
    return 0;
}
