/*
 * Builds the message texts of the library's two error types and raises its common failures.
 * Exception composes its what() text once, in the constructor, from the prefix, the component
 * letter, the padded code, an optional detail and the message. FileError goes through the same
 * constructor but first passes the message through shownText. PxException composes "QLMW" plus the
 * padded code, and takes its message from the caller or, for a null one, from the messages table
 * by a linear search. ThreadingError and ZylThrowInput are shorthands that throw an Exception with
 * a fixed level, and for ThreadingError a fixed letter and code.
 */
#include "runtime/pxexcept.h"

#include <cstdio>
#include <cstring>

#include "runtime/TextCharacters.h"

namespace onomix {

const char prefix[4] = "QLM";

const PxMessage messages[32] = {
    {0, "Feature not implemented"},
    {1, "Could not load configuration file"},
    {2, "Transliterator init"},
    {3, "Transliterator lock"},
    {4, "Transliteration"},
    {5, "Parser construction"},
    {6, "Parser lock"},
    {7, "Parsing"},
    {8, "Custom tokens"},
    {9, "Variant generator construction"},
    {10, "Variant generator lock"},
    {11, "Variant generation"},
    {12, "COA construction"},
    {13, "COA lock"},
    {14, "COA"},
    {15, "Analytics implementation construction"},
    {16, "Scoring implementation construction"},
    {17, "Sievra construction"},
    {18, "DateCompare construction"},
    {19, "Name comparison init"},
    {20, "Name comparison"},
    {21, "Missing datalist"},
    {23, "Datalist with no server data"},
    {24, "Missing Search Strategy"},
    {25, "Searcher construction"},
    {26, "Search failure"},
    {27, "Datalist add"},
    {28, "Datalist update"},
    {29, "Datalist delete"},
    {30, "Datalist fetch"},
    {31, "Invalid parameter value"},
    {39, "Invalid datalist type"},
};

namespace {
// Pads to at least three digits with zeros: 7 gives "007" and 31 gives "031", while 1234 stays
// "1234". The 16-byte buffer holds any int.
std::string paddedCode(int code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", code);
    return buf;
}
}  // namespace

Exception::Exception(int level, char module, int code, const std::string& message, int detail)
    : level_(level), module_(module), code_(code), message_(message), detail_(detail) {
    // text_ is composed once here from fields that nothing changes afterwards, so what() only
    // hands out the stored text and can stay noexcept.
    setWhat();
}

Exception::Exception(const MessageId& id, const std::string& message, int detail)
    : Exception(id.level, id.module, id.code, message, detail) {}

Exception::~Exception() = default;

// The error's message most often quotes the refused line, which may be of any
// length and hold anything: it is kept as an error quotes a text.
FileError::FileError(const Exception& error, const std::string& path, long long line)
    : Exception(error.level(), error.module(), error.code(), shownText(error.message()), error.detail()), path_(path),
      line_(line > 0 ? line : 0) {}

FileError::~FileError() = default;

std::string Exception::identifier(char module, int code) {
    std::string id(prefix);
    id += module;
    id += paddedCode(code);
    id += 'E';
    return id;
}

void Exception::setWhat() {
    text_ = identifier(module_, code_);
    text_ += ' ';
    // A detail of -1 means none and writes nothing. With detail 7 and an empty message the text is
    // "QLMT033E 7", with no colon, because the colon only separates a detail from a following
    // message.
    if (detail_ != -1) {
        text_ += std::to_string(detail_);
        if (!message_.empty()) text_ += ':';
    }
    text_ += message_;
}

const char* Exception::what() const noexcept { return text_.c_str(); }

std::string Exception::formatMessage(char module, int code, const std::string& text) {
    std::string s = identifier(module, code);
    if (!text.empty()) {
        s += ' ';
        s += text;
    }
    return s;
}

PxException::PxException(PxErrorCode code, const char* message)
    : code_(code), message_(message ? message : findMessage(code)) {
    setWhat();
}

PxException::PxException(PxErrorCode code, const std::string& message) : code_(code), message_(message.c_str()) {
    setWhat();
}

PxException::~PxException() = default;

void PxException::setWhat() {
    // Code 31 with message "x=abc" reads "QLMW031E: x=abc"; with an empty message the text is only
    // "QLMW031E".
    text_ = "QLMW" + paddedCode(static_cast<int>(code_)) + "E";
    if (!message_.empty()) {
        text_ += ": ";
        text_ += message_;
    }
}

const char* PxException::what() const noexcept { return text_.c_str(); }

// Scans all 32 entries for the first one with this code. Code 22 has no entry, so
// PX_DATALIST_CONFIG with a null message gives the bare text "QLMW022E".
const char* PxException::findMessage(PxErrorCode code) {
    for (const PxMessage& m : messages) {
        if (m.code == static_cast<int>(code)) return m.text;
    }
    return "";
}

void ThreadingError() { throw Exception(0, 'L', 1, ""); }

}  // namespace onomix

void ZylThrowInput(char module, int code, int detail, const char* message) {
    throw onomix::Exception(2, module, code, message ? message : "", detail);
}
