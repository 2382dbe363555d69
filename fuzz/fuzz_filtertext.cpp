// The name filter on any text, with the sample's rule files: every text is
// answered with a known category, a label and a score of 0 or more; the wide
// form of a text answers as its UTF-8 form does.

#include <string>

#include "filter/Sievra.h"
#include "fuzz_support.h"
#include "runtime/ustring.h"

using namespace onomix;
using namespace onomix::sievra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Sievra filter(ONOMIX_SOURCE_DIR "/data/sample/filter_words.rules:" ONOMIX_SOURCE_DIR
                                                 "/data/sample/filter_main.rules");
    // Names end at their NUL, as callers pass them.
    const std::string text = std::string(reinterpret_cast<const char*>(data), size).c_str();

    CategoryData answer;
    filter.categorize(text.c_str(), answer);
    FUZZ_CHECK(answer.category >= UNKNOWN && answer.category <= BOTH);
    FUZZ_CHECK(answer.label != nullptr && answer.score >= 0);
    FUZZ_CHECK(filter.categorize(text.c_str()) == answer.category);

    // Wide: one UTF-16 unit per character.
    const std::wstring wide = toWstring(text);
    CategoryData wideAnswer;
    filter.categorize(wide.c_str(), wideAnswer);
    FUZZ_CHECK(wideAnswer.category >= UNKNOWN && wideAnswer.category <= BOTH && wideAnswer.label != nullptr);
    FUZZ_CHECK(filter.categorize(wide.c_str()) == wideAnswer.category);
    if (std::string(ustring(wide)) == text) {
        FUZZ_CHECK(wideAnswer.category == answer.category && wideAnswer.score == answer.score);
        FUZZ_CHECK(std::string(wideAnswer.label) == answer.label);
    }
    return 0;
}
