#ifndef ONOMIX_RUNTIME_PXEXCEPT_H
#define ONOMIX_RUNTIME_PXEXCEPT_H

#include <exception>
#include <string>

#include "runtime/export.h"

namespace onomix {

// Every message id starts with these three letters.
extern const char prefix[4];

// A message identifier as the layer that raises it names it: component
// letter, number and the level it is raised at (0 to 2). Each layer lists its
// own in one header (engine/EngineErrors.h, index/IndexErrors.h) and raises
// them by name: throw Exception(CultureRefused, line).
struct MessageId {
    char module;
    int code;
    int level;
};

// Internal error of every component below the public interface. Its text is
// "QLM" + component letter + code (at least three digits) + "E", then a blank,
// then the detail number when one is given (not -1) followed by ':' when a
// message follows, then the message: "QLMS052E 12:bad category string",
// "QLMT033E 17", "QLML001E ".
class ONOMIX_API Exception : public std::exception {
public:
    Exception(int level, char module, int code, const std::string& message, int detail = -1);
    // The same with letter, code and level from a named identifier.
    explicit Exception(const MessageId& id, const std::string& message = std::string(), int detail = -1);
    ~Exception() override;

    const char* what() const noexcept override;

    int level() const { return level_; }
    char module() const { return module_; }
    int code() const { return code_; }
    const std::string& message() const { return message_; }
    int detail() const { return detail_; }
    // Whether this is the error named by id (letter and code; the level is
    // not compared).
    bool is(const MessageId& id) const { return module_ == id.module && code_ == id.code; }

    // Identifier plus, for a non-empty text, one blank and the text.
    static std::string formatMessage(char module, int code, const std::string& text);
    static std::string formatMessage(const MessageId& id, const std::string& text) {
        return formatMessage(id.module, id.code, text);
    }
    // "QLM" + module + code padded to three digits + "E".
    static std::string identifier(char module, int code);
    static std::string identifier(const MessageId& id) { return identifier(id.module, id.code); }

protected:
    void setWhat();

private:
    int level_;
    char module_;
    int code_;
    std::string message_;
    int detail_;
    std::string text_;
};

// An internal error found at a place in a file: the same error, its message
// quoted as an error quotes a text (runtime/TextCharacters.h: at most 200
// bytes, control characters shown as <U+0001>), and the path and line it was
// found at. Readers of files wrap their errors in it so that the service can
// write the place to its debug log while the message stays as the layer that
// raised it made it.
class ONOMIX_API FileError : public Exception {
public:
    // line: the line (or record) number, from 1; 0 when none is known.
    FileError(const Exception& error, const std::string& path, long long line);
    ~FileError() override;

    const std::string& path() const { return path_; }
    long long line() const { return line_; }

private:
    std::string path_;
    long long line_;
};

enum PxErrorCode {
    PX_NOT_IMPLEMENTED = 0,
    PX_CONFIG_LOAD = 1,
    PX_TRANSLITERATOR_INIT = 2,
    PX_TRANSLITERATOR_LOCK = 3,
    PX_TRANSLITERATION = 4,
    PX_PARSER_CONSTRUCTION = 5,
    PX_PARSER_LOCK = 6,
    PX_PARSING = 7,
    PX_CUSTOM_TOKENS = 8,
    PX_VARIANT_CONSTRUCTION = 9,
    PX_VARIANT_LOCK = 10,
    PX_VARIANT_GENERATION = 11,
    PX_COA_CONSTRUCTION = 12,
    PX_COA_LOCK = 13,
    PX_COA = 14,
    PX_ANALYTICS_CONSTRUCTION = 15,
    PX_SCORING_CONSTRUCTION = 16,
    PX_SIEVRA_CONSTRUCTION = 17,
    PX_DATECOMPARE_CONSTRUCTION = 18,
    PX_NAME_COMPARISON_INIT = 19,
    PX_NAME_COMPARISON = 20,
    PX_MISSING_DATALIST = 21,
    PX_DATALIST_CONFIG = 22,
    PX_DATALIST_NO_SERVER = 23,
    PX_MISSING_STRATEGY = 24,
    PX_SEARCHER_CONSTRUCTION = 25,
    PX_SEARCH_FAILURE = 26,
    PX_DATALIST_ADD = 27,
    PX_DATALIST_UPDATE = 28,
    PX_DATALIST_DELETE = 29,
    PX_DATALIST_FETCH = 30,
    PX_INVALID_PARAMETER = 31,
    PX_LIST_LOAD = 32,
    PX_LIST_LOAD_RECORD = 33,
    PX_COMP_PARMS_FILE = 35,
    PX_OVERRIDE_REFUSED = 37,
    PX_OVERRIDE_REFUSED_ENGINE = 38,
    PX_INVALID_DATALIST_TYPE = 39,
    PX_DUPLICATE_NAME = 40,
    PX_CUSTOM_CULTURE_FILE = 41  // a custom-culture file cannot be read; no table text
};

struct PxMessage {
    int code;
    const char* text;
};

// The message table: 32 entries in code order (codes without entry are
// always raised with a text of the raiser's own).
extern const PxMessage messages[32];

// Error of the public scoring interface: "QLMW" + code + "E", then ": " and
// the message when there is one.
class ONOMIX_API PxException : public std::exception {
public:
    // A null message takes the table's text for the code.
    PxException(PxErrorCode code, const char* message);
    // The message is taken as given (up to its first NUL), never from the table.
    PxException(PxErrorCode code, const std::string& message);
    ~PxException() override;

    const char* what() const noexcept override;
    PxErrorCode code() const { return code_; }
    const std::string& message() const { return message_; }

    // Text of the first table entry with this code; "" when there is none.
    static const char* findMessage(PxErrorCode code);

private:
    void setWhat();

    PxErrorCode code_;
    std::string message_;
    std::string text_;
};

// Raises the lock and thread failure QLML001E.
[[noreturn]] ONOMIX_API void ThreadingError();

}  // namespace onomix

// Raises an input-data error (level 2) with the given component letter, code,
// detail number and message (null counts as "").
[[noreturn]] ONOMIX_API void ZylThrowInput(char module, int code, int detail, const char* message);

#endif
