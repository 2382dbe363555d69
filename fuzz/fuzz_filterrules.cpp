// The name filter's rule files: any file, read after the sample's word lists
// or alone, builds a filter with a checked main list or is refused with a coded rule-file error
// (QLMS051E-053E). A filter that builds answers every name with a known
// category, a label and a score of 0 or more, the same through every form of
// categorize.

#include <memory>
#include <string>

#include "filter/Sievra.h"
#include "fuzz_support.h"
#include "runtime/pxexcept.h"

using namespace onomix;
using namespace onomix::sievra;

namespace {

const char* const NAMES[] = {"",
                             "JOHN SMITH",
                             "Smith, John A.",
                             "ACME TRADING LTD",
                             "DR MARIA DE LA CRUZ JR",
                             "BANK OF 42 & SONS",
                             "Müller-Lüdenscheidt",
                             "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD",
                             "A B C D E F G H I J K L M N O P"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::MemFile file("filterrules");
    // The form of the service, whose main list is checked.
    std::string files = file.write(data, size);
    if (size % 2 == 0) files = ONOMIX_SOURCE_DIR "/data/sample/filter_words.rules:" + files;
    std::unique_ptr<Sievra> filter;
    try {
        filter.reset(new Sievra(files.c_str()));
    } catch (const Exception& e) {
        FUZZ_CHECK_ERROR(e.module() == 'S' && e.code() >= 51 && e.code() <= 53, e);
        return 0;
    }
    for (const char* name : NAMES) {
        CategoryData answer;
        filter->categorize(name, answer);
        if (answer.category < UNKNOWN || answer.category > BOTH || !answer.label || answer.score < 0)
            fprintf(stderr, "\"%s\": category %d, label %s, score %d\n", name, answer.category,
                    answer.label ? answer.label : "(null)", answer.score);
        FUZZ_CHECK(answer.category >= UNKNOWN && answer.category <= BOTH);
        FUZZ_CHECK(answer.label != nullptr && answer.score >= 0);
        FUZZ_CHECK(filter->categorize(name) == answer.category);
    }
    return 0;
}
