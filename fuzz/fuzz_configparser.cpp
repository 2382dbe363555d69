// The main configuration file: any file is either parsed into a
// configuration or refused with a coded error of the public interface.

#include "fuzz_support.h"
#include "runtime/ConfigParser.h"
#include "runtime/Configuration.h"
#include "runtime/pxexcept.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("configparser");
    onomix::Configuration cfg;
    try {
        onomix::Util::parseConfig(cfg, file.write(data, size).c_str());
    } catch (const onomix::PxException&) {
    }
    return 0;
}
