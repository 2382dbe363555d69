// The INI-style reader: any file reads into sections and entries that every
// lookup and typed reader can walk without fault; typed readers refuse bad
// values only with the public interface's coded error. A file without
// remarks (one its callers accept) is text: no NUL, no control character but
// tab, line feed and carriage return; the remarks come in line order, and
// the refusal text names the first.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "runtime/TextCharacters.h"
#include "runtime/ZylCfgReader.h"
#include "runtime/pxexcept.h"

using onomix::CfgReader;
using onomix::PxException;
using onomix::ustring;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("cfgreader");
    const std::string& path = file.write(data, size);
    CfgReader reader(path.c_str());
    FUZZ_CHECK(reader.loaded);
    const std::vector<CfgReader::Remark>& remarks = reader.remarks();
    for (size_t i = 1; i < remarks.size(); ++i) FUZZ_CHECK(remarks[i - 1].line <= remarks[i].line);
    const std::string fault = reader.faultText(path);
    FUZZ_CHECK(fault.empty() == remarks.empty());
    if (remarks.empty()) {
        for (size_t i = 0; i < size; ++i)
            FUZZ_CHECK(data[i] >= 0x20 || data[i] == '\t' || data[i] == '\n' || data[i] == '\r');
    } else {
        FUZZ_CHECK(fault.compare(0, path.size() + 7, path + ": line ") == 0);
        // However long the line, the refusal quotes a little of it, and
        // shows its control characters rather than carrying them.
        FUZZ_CHECK(fault.size() <= path.size() + 300);
        for (char c : fault) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    }

    std::vector<ustring> sections;
    reader.sectionNames(sections);
    for (const ustring& section : sections) {
        CfgReader::Entries entries;
        reader.entries(section.c_str(), entries);
        // An empty section name ("[]") is listed but never looked up.
        FUZZ_CHECK(reader.exists(section.c_str(), "") == !section.empty());
        for (const CfgReader::Entry& e : entries) {
            std::vector<ustring> values;
            reader.values(section.c_str(), e.name.c_str(), values);
            FUZZ_CHECK(!values.empty());
            const char* raw = reader.rawValue(section.c_str(), e.name.c_str());
            if (raw && !section.empty()) FUZZ_CHECK(reader.exists(section.c_str(), e.name.c_str()));
            (void)reader.value(section.c_str(), e.name.c_str(), 7);
            (void)reader.value(section.c_str(), e.name.c_str(), "default");
            try {
                (void)onomix::validInt(reader, section, e.name.c_str(), 1);
            } catch (const PxException& x) {
                FUZZ_CHECK(x.code() == onomix::PX_INVALID_PARAMETER);
                FUZZ_CHECK(x.message().size() <= e.name.size() + 1 + onomix::SHOWN_BYTES + 8);
            }
            try {
                (void)onomix::validDouble(reader, section, e.name.c_str(), 0.5);
            } catch (const PxException& x) {
                FUZZ_CHECK(x.code() == onomix::PX_INVALID_PARAMETER);
            }
            try {
                (void)onomix::validBool(reader, section, e.name.c_str(), true);
            } catch (const PxException& x) {
                FUZZ_CHECK(x.code() == onomix::PX_INVALID_PARAMETER);
            }
        }
    }
    return 0;
}
