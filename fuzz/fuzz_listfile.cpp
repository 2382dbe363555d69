// List files of embedded datalists (CSV records of names): any file is read
// into entries whose texts hold characters only (no lone surrogate, no
// non-character), or refused with PxException 33 naming the file, the
// refused record and why, in a short text (or with the transliterator's PxException 4 for a character
// of a script no installed module reads), as it is when the receiver refuses
// an entry. Records run long (MAX_LEN): those over the limits of a caller's
// text are refused too.
// Every entry carries cultures a name can carry and the id of its record; in
// a file without quotes the ids come in file order, each the first field of
// a line as the reader sees the file.

#include <string>
#include <vector>

#include "engine/NameInfo.h"
#include "fuzz_support.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/zylculture.h"
#include "service/EmbeddedDatalist.h"
#include "service/isshared.h"
#include "service_support.h"

using namespace onomix;

namespace {

// The first field of every line of a file without quotes, as the reader
// sees it: carriage returns dropped wherever they stand, the input ended by
// the first NUL, a line ended by a line feed and a field by a comma.
std::vector<std::string> lineIds(const std::string& whole) {
    std::vector<std::string> ids(1);
    bool inId = true;
    for (char c : whole) {
        if (c == '\0') break;
        if (c == '\r') continue;
        if (c == '\n') {
            ids.emplace_back();
            inId = true;
        } else if (c == ',') {
            inId = false;
        } else if (inId) {
            ids.back() += c;
        }
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ISShared* shared = new ISShared(fuzz::sampleEngines());
    static fuzz::MemFile file("listfile");
    const std::string& path = file.write(data, size);
    const bool multiLine = size % 2 == 1;
    const bool includeTaqs = size % 3 == 1;

    const std::string whole(reinterpret_cast<const char*>(data), size);
    const bool quoted = whole.find('"') != std::string::npos;
    const std::vector<std::string> ids = quoted ? std::vector<std::string>() : lineIds(whole);
    size_t line = 0;
    bool refused = false;
    const EmbeddedDatalist::EntrySink sink = [&](const questor::Name& name, const std::string& id, bool) {
        FUZZ_CHECK(info::Culture::isValid(name.gnCulture) && info::Culture::isValid(name.snCulture));
        // The id is the first field of this record's line or of a later one
        // (lines that make no entry are passed over).
        if (!quoted) {
            while (line < ids.size() && ids[line] != id) ++line;
            if (line == ids.size()) {
                fprintf(stderr, "id \"%s\" is no first field of a line at or after the last entry's\n", id.c_str());
                FUZZ_CHECK(false);
            }
        }
        // Nothing is stored changed: every text of an entry holds characters
        // only, as the record did.
        for (const std::string* t : {&id, &name.gn, &name.sn, &name.origGn, &name.origSn})
            FUZZ_CHECK(textFault(*t).empty());
        // The receiver refuses the entries of ids beginning with "!".
        if (!id.empty() && id[0] == '!') refused = true;
        return !refused;
    };
    try {
        EmbeddedDatalist::readListFile(path, multiLine, includeTaqs, *shared, sink);
        FUZZ_CHECK(!refused);
    } catch (const PxException& e) {
        if (e.code() == PX_TRANSLITERATION) return 0;
        FUZZ_CHECK_ERROR(e.code() == PX_LIST_LOAD_RECORD, e);
        // "path: number:record"
        const std::string prefix = path + ": ";
        FUZZ_CHECK_ERROR(e.message().compare(0, prefix.size(), prefix) == 0, e);
        const std::string message = e.message().substr(prefix.size());
        FUZZ_CHECK_ERROR(!message.empty() && message.find(':') != std::string::npos, e);
        FUZZ_CHECK_ERROR(std::stoll(message.substr(0, message.find(':'))) >= 1, e);
        // However long the record, the error quotes a little of it.
        FUZZ_CHECK_ERROR(message.size() <= 300, e);
    }
    return 0;
}
