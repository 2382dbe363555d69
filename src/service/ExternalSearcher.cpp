// The search of one name server: one S request, its reply read into raw
// matches.

#include <string>
#include <utility>

#include "runtime/pxexcept.h"
#include "service/ExternalDatalist.h"
#include "service/searcher.h"

namespace onomix {

// Appends one MatchedName per NAME element in reply order and skips every other element; matches
// already in the vector stay in place.
void readSearchMatches(const ServerReply& reply, const std::string& datalistName, int datalistType,
                       std::vector<MatchedName>& matches) {
    for (const ServerReply::Element& e : reply.elements()) {
        if (e.tag != "NAME") continue;
        MatchedName m;
        m.givenName = e.text("GN");
        m.surname = e.text("SN");
        m.fullName = e.text("NAME");
        m.category = e.text("NEC");
        m.nameId = e.text("NAME_ID");
        m.datalist = datalistName;
        // NAME_CNT is read only for type 2 datalists; for any other type nameCount keeps its
        // default even when the reply carries the attribute.
        if (datalistType == 2)
            if (const std::string_view* v = e.raw("NAME_CNT")) m.nameCount = ServerReply::integer(*v);
        // Scores arrive as fractions: "0.875" becomes 87 (times 100, truncated, clamped to 0-100);
        // an absent attribute leaves the default score.
        if (const std::string_view* v = e.raw("FULL_NAME_SCORE")) m.score = ServerReply::score(*v);
        if (const std::string_view* v = e.raw("GN_SCORE")) m.givenNameScore = ServerReply::score(*v);
        if (const std::string_view* v = e.raw("SN_SCORE")) m.surnameScore = ServerReply::score(*v);
        m.altParse = e.text("ALT_PARSE") == "Y";
        m.isReg = e.text("IS_REG") == "Y";
        const std::string_view* sn = e.raw("CULTURE_SN");
        const std::string_view* gn = e.raw("CULTURE_GN");
        // An absent culture attribute gives 0, while a present value outside -1, 0-20 and 41-60,
        // such as "30", gives -1.
        m.surnameCulture = sn ? ServerReply::culture(*sn) : 0;
        m.givenNameCulture = gn ? ServerReply::culture(*gn) : 0;
        matches.push_back(std::move(m));
    }
}

void ExternalSearcher::search() {
    // The searcher's target is read as the Server this search goes to.
    ExternalDatalist::Server& server = *static_cast<ExternalDatalist::Server*>(target);
    std::string message;
    try {
        ExternalDatalist::SearchRequest q;
        q.queryId = queryId;
        q.datalistType = datalistType();
        q.overrides = &overrides;
        q.altScoreFactor = altScoreFactor;
        q.categories = categories;
        q.maxResults = maxResults;
        q.threshold = threshold;
        q.queryCategory = queryCategory;
        q.surname = surname;
        q.givenName = givenName;
        q.fullName = fullName;
        q.surnameCulture = surnameCulture;
        q.givenNameCulture = givenNameCulture;
        q.originalSurname = originalSurname;
        q.originalGivenName = originalGivenName;
        q.scriptType = scriptType;
        message = ExternalDatalist::searchMessage(q);
    } catch (const PxException& e) {
        // A text the request cannot carry: nothing is sent.
        error = e.what();
        return;
    }
    std::string reply;
    // A failed exchange records only its numeric code, for example "110" after a time-out, and
    // adds no matches.
    if (int code = server.exchange(message, reply)) {
        error = std::to_string(code);
        return;
    }
    ServerReply r(std::move(reply));
    const std::string code = r.errorCode();
    // A reported server error is stored as "code:message" and the reply's matches are not read.
    if (!code.empty()) {
        error = code + ":" + r.errorMessage();
        return;
    }
    // queryId takes the REQUEST_ID of the reply, -1 when that element is missing or empty.
    queryId = r.requestId();
    readSearchMatches(r, datalistName, datalistType(), results);
}

}  // namespace onomix
