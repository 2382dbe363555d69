#ifndef ONOMIX_FILTER_RULEFILEREADER_H
#define ONOMIX_FILTER_RULEFILEREADER_H

// Reader of the filter's rule files. One or more files (plain or scrambled)
// are read in order as one stream of lines; the reader hands out rule-list
// headers ("<name> ==", "<name> +=", "<name> -=") and, after each header,
// the rule lines up to the next blank line.
//
//   /* block comments (the lines "/*" and "*/" exactly) */
//   // comment lines; "//" also cuts a line short
//   <titles> ==
//   mr == PERSON,80
//   honorific: sheikh == PERSON,90
//
// A rule line is "label: body == CATEGORY,score"; the label, the category
// and the score are each optional.

#include <string>
#include <vector>

#include "filter/RuleCatInfo.h"
#include "runtime/export.h"

namespace onomix {
namespace io {
class xifstream;
}
namespace sievra {

class BasicTokenSequence;

// The characters that separate rule-file paths in one text.
extern ONOMIX_API const char FILE_SEPARATORS[];

// Cuts a path text at every separator; empty pieces stay.
ONOMIX_API std::vector<std::string> splitRuleFilePaths(const std::string& text);

struct ONOMIX_API RuleSetInfo {
    enum Operation { REPLACE = 0, ADD = 1, REMOVE = 2 };
    std::string name;
    int operation = REPLACE;
};

struct ONOMIX_API RuleInfo {
    RuleInfo() {}
    ~RuleInfo();
    RuleInfo(const RuleInfo&) = delete;
    RuleInfo& operator=(const RuleInfo&) = delete;
    // Deletes the body sequence.
    void releaseTokens();

    RuleCatInfo catInfo;
    BasicTokenSequence* tokens = nullptr;  // the body in rule mode; owned
};

class ONOMIX_API RuleFileReader {
public:
    // Opens the first file; a file that cannot be opened, an empty path or
    // no path at all raises QLMS051E (level 2) with the path as message.
    // The vector must outlive the reader.
    explicit RuleFileReader(const std::vector<std::string>& files);
    ~RuleFileReader();
    RuleFileReader(const RuleFileReader&) = delete;
    RuleFileReader& operator=(const RuleFileReader&) = delete;

    // The next line that is not a comment, trimmed; a blank line stands for
    // the end of a list. The line is left unchanged once every file is read.
    void readNextLine(std::string& line);
    // Reads up to and including the next header; false at the end.
    bool nextRuleSet(RuleSetInfo& info);
    // The next rule line of the current list; false at the blank line that
    // ends it, or at the end.
    bool nextRule(RuleInfo& info);

    // The line last read within the current file, from 1.
    int lineNumber() const { return lineNumber_; }
    // The path of the file being read (the last one once all are read).
    const std::string& currentPath() const;

private:
    void open(std::size_t file);

    const std::vector<std::string>& files_;
    std::size_t currentFile_ = 0;
    io::xifstream* stream_ = nullptr;
    int lineNumber_ = 0;
};

// Fills info from a rule line and leaves only the body in the line.
ONOMIX_API void parseCatInfoFromString(RuleCatInfo& info, std::string& line);
// "UNKNOWN", "PERSON", "ORGANIZATION" or "BOTH", exactly; else QLMS052E.
ONOMIX_API Category catFromStr(const std::string& text);
// Decimal digits only, within the int range; else QLMS052E.
ONOMIX_API int scoreFromStr(const std::string& text);

}  // namespace sievra
}  // namespace onomix

#endif
