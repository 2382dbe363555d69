// Replies of a name server: any bytes read as a reply give elements whose
// tags, names and values are pieces of the reply, raw matches and fetched names with
// scores of 0-100 and cultures a name can carry, and the same reading twice.

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "service/ExternalDatalist.h"
#include "service/searcher.h"

using namespace onomix;

namespace {

bool validCulture(int c) { return c == -1 || (c >= 0 && c <= 20) || (c >= 41 && c <= 60); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A reply ends at its NUL on the wire, so it holds none.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();

    ServerReply reply(text);
    // Every tag, name and value is a piece of the reply.
    for (const ServerReply::Element& e : reply.elements()) {
        FUZZ_CHECK(!e.tag.empty());
        FUZZ_CHECK(text.find(std::string(e.tag)) != std::string::npos);
        for (const ServerReply::Attribute& a : e.attributes) {
            FUZZ_CHECK(text.find(std::string(a.name)) != std::string::npos);
            FUZZ_CHECK(text.find(std::string(a.value)) != std::string::npos);
        }
    }
    reply.hasError();
    reply.errorCode();
    reply.errorMessage();
    reply.requestId();

    std::vector<MatchedName> matches;
    readSearchMatches(reply, "fuzz", 2, matches);
    for (const MatchedName& m : matches) {
        FUZZ_CHECK(m.score >= 0 && m.score <= 100);
        FUZZ_CHECK(m.givenNameScore >= 0 && m.givenNameScore <= 100);
        FUZZ_CHECK(m.surnameScore >= 0 && m.surnameScore <= 100);
        FUZZ_CHECK(validCulture(m.surnameCulture) && validCulture(m.givenNameCulture));
    }
    std::vector<OriginalName> names;
    readOriginalNames(reply, names);
    FUZZ_CHECK(names.size() == matches.size());
    for (const OriginalName& n : names) FUZZ_CHECK(validCulture(n.surnameCulture) && validCulture(n.givenNameCulture));

    // Reading is a function of the text alone.
    ServerReply again(text);
    FUZZ_CHECK(again.elements().size() == reply.elements().size());
    FUZZ_CHECK(again.requestId() == reply.requestId());
    return 0;
}
