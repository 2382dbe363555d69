#ifndef ONOMIX_EXAMPLES_PARSER_REPORT_H
#define ONOMIX_EXAMPLES_PARSER_REPORT_H

// What the name parser makes of one text, printed for people. For an example
// program such as analyse_name:
//
//     onomix::parser::NameParser parser;
//     printParse(std::cout, parser, "MR SMITH, JOHN A");    // names, validity, re-parse
//     printPhrases(std::cout, parser, "MR SMITH, JOHN A");  // phrases and fields

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "parser/NameParser.h"

namespace parserreport {

inline std::string fixed(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

inline const char* tokenTypeName(onomix::parser::TokenType type) {
    static const char* const names[] = {"unknown word", "name word", "initial",     "prefix", "suffix",
                                        "title",        "qualifier", "conjunction", "blank",  "punctuation",
                                        "comma",        "hyphen",    "number"};
    return type >= 0 && type <= 12 ? names[type] : "?";
}

// A name as the scoring service reads it: the folded title, given-name,
// surname and qualifier texts, and the validity.
inline void printName(std::ostream& out, const onomix::parser::ParsedName& name, const char* indent) {
    using namespace onomix::parser;
    static const struct {
        FieldType type;
        const char* label;
    } fields[] = {
        {FT_TITLE, "title"}, {FT_GIVEN_NAMES, "given names"}, {FT_SURNAME, "surname"}, {FT_QUALIFIER, "qualifier"}};
    if (name.hasField(FT_LEADING_CONJUNCTION))
        out << indent << "conjunction: " << name.field(FT_LEADING_CONJUNCTION).getTransformedText() << '\n';
    for (const auto& f : fields) {
        const std::string text = name.field(f.type).getTransformedText();
        out << indent << f.label << ": " << (text.empty() ? "(none)" : text) << '\n';
    }
    out << indent << "validity: " << fixed(name.validity) << '\n';
}

// Every name of the text, with its re-parse when one is offered at the
// threshold the scoring service uses by default (0.5).
inline void printParse(std::ostream& out, onomix::parser::NameParser& parser, const std::string& text,
                       double threshold = 0.5) {
    using namespace onomix::parser;
    std::unique_ptr<ParsedNames> names;
    ParsedNameList reparses;
    parser.parseAndReparse(text, names, reparses, threshold, true);
    out << "parse: " << text << '\n';
    for (size_t i = 0; i < names->names.size(); ++i) {
        out << "  name " << i + 1 << '\n';
        printName(out, names->names[i], "    ");
        if (reparses[i]) {
            out << "    re-parse (scores better below " << fixed(threshold) << ")\n";
            printName(out, *reparses[i], "      ");
        }
    }
}

// The phrases of the text as segmented (commas joined to the phrase before
// them), and the fields of the text read as one name, given names first.
inline void printPhrases(std::ostream& out, onomix::parser::NameParser& parser, const std::string& text) {
    using namespace onomix::parser;
    std::unique_ptr<NameStats> stats = parser.getNameStats(text);
    out << "phrases: " << text << '\n';
    for (const NamephrasePtr& p : stats->phrases) {
        out << "  " << p->getTransformedText() << "  stem " << p->stem().getTransformedText() << " ("
            << tokenTypeName(p->stemType()) << "), given-name count " << p->gnCount << ", surname count " << p->snCount
            << (p->hyphenated ? ", hyphenated" : "") << '\n';
    }
    std::unique_ptr<ParsedNames> names = parser.parseName(text, true, false);
    if (names->names.size() != 1) {
        out << "fields: the text holds " << names->names.size() << " names\n";
        return;
    }
    static const char* const labels[] = {"none", "given names", "surname", "title", "qualifier", "conjunction"};
    out << "fields (given names first):\n";
    for (const NameField& f : names->names[0].fields)
        out << "  " << labels[f.fieldType] << ": " << f.getTransformedText() << '\n';
}

}  // namespace parserreport

#endif
