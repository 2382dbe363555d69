// CSV records: any file reads record by record until it ends, in both line
// modes, and what was read writes out again.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/zylio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile in("csv-in");
    static fuzz::MemFile out("csv-out");
    if (size == 0) return 0;
    const bool multiLine = data[0] & 1;
    const std::string& path = in.write(data + 1, size - 1);

    onomix::io::CsvReader reader(path.c_str(), multiLine);
    onomix::io::CsvWriter writer(out.path().c_str(), false);
    std::vector<std::string> fields;
    size_t records = 0;
    while (reader.readRecord(fields)) {
        // Every record consumes at least one byte.
        FUZZ_CHECK(++records <= size);
        writer.writeRecord(fields);
    }
    FUZZ_CHECK(fields.empty() || !reader.good());
    return 0;
}
