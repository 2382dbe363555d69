// Searches, analyses for searching and name creation through a director:
// each calls one operation of the service and reports what it returned
// through the director's callbacks, the list protocol for many results (the
// factory once with the count, then the setter per element in order).

#include <climits>
#include <memory>
#include <string>
#include <vector>

// Generated from the Java class by javac -h (see scoringJAVA_wrap.cpp).
#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

using onomix::FlatName;
using onomix::ScoringDirector;
using namespace onomix::jni;

namespace onomix {

namespace {

// Every "^" ends a datalist name: neighbouring separators and a trailing one
// name the datalist of empty name; an empty text names none.
std::vector<std::wstring> datalistNames(const std::wstring& text) { return splitText(text, L'^'); }

// The query of a search: its culture sets checked in the order given name,
// surname, whole name before anything else is made of it.
Name searchQuery(const FlatName& query) {
    // The first invalid set throws PX_INVALID_PARAMETER. So when the given-name set is bad, that
    // is the error reported, even if the other sets are bad too, and no Name is built.
    for (int64_t bits : {query.givenNameCultureSet, query.surnameCultureSet, query.nameCultureSet})
        if (!CultureSet::isValid(bits)) throw PxException(PX_INVALID_PARAMETER, std::string("invalid culture set"));
    // toName takes the FlatName by copy and masks its category with BOTHSET. The caller's query
    // keeps its category unmasked.
    return toName(query);
}

// This narrows a result count to the int passed to the list factories. For example, 2147483647
// passes unchanged, while one more throws before any factory is called.
int count(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX)) throw PxException(PX_INVALID_PARAMETER, std::string("too many results"));
    return static_cast<int>(n);
}

// The factory gets the query name and the match count. Then setSearchMatch is called once per
// match, indexed from 0, until the matches run out or the director reports an abort.
JavaHandle reportSearch(ScoringDirector& d, const SearchResults& results) {
    const Name& q = results.queryName;
    // count() is an argument, so a count above INT_MAX throws before createSearchResults is
    // entered.
    JavaHandle handle = d.createSearchResults(
        results.queryId, q.category, q.nameCulture, q.surnameCulture, q.givenNameCulture, q.nameCultureSet.value(),
        q.surnameCultureSet.value(), q.givenNameCultureSet.value(), q.fullName, q.surname, q.givenName,
        q.originalSurname, q.originalGivenName, q.scriptType, count(results.matches.size()));
    // reportAborted is checked before every element, including the first. An abort raised during
    // the factory call therefore stops all setters, and the handle is still returned.
    for (std::size_t i = 0; i < results.matches.size() && !d.reportAborted(); ++i) {
        const SearchMatch& m = results.matches[i];
        // The int cast cannot overflow, since count() has already bounded the size by INT_MAX.
        d.setSearchMatch(handle, static_cast<int>(i), m.category, m.nameScore, m.surnameScore, m.givenNameScore,
                         m.nameCount, m.altParse, m.isReg, m.fullName, m.surname, m.givenName, m.surnameCulture,
                         m.givenNameCulture, m.nameId, m.datalist);
    }
    return handle;
}

// This follows the same protocol as reportSearch: createQueryNameList gets the count once, then
// setQueryName is called per element in order, stopping early when reportAborted returns true.
JavaHandle reportQueryNames(ScoringDirector& d, const std::vector<QueryName>& names) {
    JavaHandle list = d.createQueryNameList(count(names.size()));
    for (std::size_t i = 0; i < names.size() && !d.reportAborted(); ++i) {
        const QueryName& n = names[i];
        d.setQueryName(list, static_cast<int>(i), n.category, n.nameCulture, n.surnameCulture, n.givenNameCulture,
                       n.nameCultureSet.value(), n.surnameCultureSet.value(), n.givenNameCultureSet.value(),
                       n.parseScore, n.altParse, n.fullName, n.surname, n.givenName, n.givenNameTaq, n.surnameTaq,
                       n.originalSurname, n.originalGivenName, n.scriptType);
    }
    return list;
}

}  // namespace

// The service is fetched first and held in a shared_ptr, so it stays alive for the whole call.
// Then the datalist names are split and the query is checked. A failing check throws before search
// runs.
JavaHandle ScoringDirector::directorSearch(int queryId, const FlatName& query, const std::wstring& datalists,
                                           const std::wstring& strategy, NameCategorySet categories, int maxResults,
                                           int threshold) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    // Tracing splitText gives "A^B" as {"A","B"}, "A^" as {"A",""}, "^" as {"",""} and "" as an
    // empty list.
    const std::vector<std::wstring> names = datalistNames(datalists);
    const Name name = searchQuery(query);
    SearchResults results;
    // Category bits outside BOTHSET are dropped before the service sees them. The search fills
    // results, which reportSearch then hands to Java.
    service->search(queryId, name, names, strategy, categories & BOTHSET, maxResults, threshold, results);
    return reportSearch(*this, results);
}

// This overload takes the query field by field, plus three override texts that replace the
// strategy name of the other overload.
JavaHandle ScoringDirector::directorSearch(
    int queryId, NameCategorySet category, Culture nameCulture, Culture surnameCulture, Culture givenNameCulture,
    int64_t nameCultureSet, int64_t surnameCultureSet, int64_t givenNameCultureSet, const std::wstring& fullName,
    const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
    const std::wstring& surnameTaq, const std::wstring& originalSurname, const std::wstring& originalGivenName,
    ScriptType scriptType, const std::wstring& datalists, const std::wstring& surnameOverrides,
    const std::wstring& givenNameOverrides, const std::wstring& organizationOverrides, NameCategorySet categories,
    int maxResults, int threshold) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    CompParmsOverrides overrides;
    // The override texts are parsed before the datalists are split and before the query is built
    // or checked.
    parseCompParmStrings(surnameOverrides, givenNameOverrides, organizationOverrides, overrides);
    const std::vector<std::wstring> names = datalistNames(datalists);
    // The parameters are copied into a FlatName, so the same searchQuery checks run as in the
    // other overload.
    FlatName query;
    query.category = category;
    query.nameCulture = nameCulture;
    query.surnameCulture = surnameCulture;
    query.givenNameCulture = givenNameCulture;
    query.nameCultureSet = nameCultureSet;
    query.surnameCultureSet = surnameCultureSet;
    query.givenNameCultureSet = givenNameCultureSet;
    query.fullName = fullName;
    query.surname = surname;
    query.givenName = givenName;
    query.givenNameTaq = givenNameTaq;
    query.surnameTaq = surnameTaq;
    query.originalSurname = originalSurname;
    query.originalGivenName = originalGivenName;
    query.scriptType = scriptType;
    const Name name = searchQuery(query);
    SearchResults results;
    // Here the parsed overrides go to search where the other overload passes a strategy name. The
    // categories are masked to BOTHSET as before.
    service->search(queryId, name, names, overrides, categories & BOTHSET, maxResults, threshold, results);
    return reportSearch(*this, results);
}

// The service fills names, and reportQueryNames passes them to Java through the list protocol.
JavaHandle ScoringDirector::directorAnalyzeForSearch(const std::wstring& fullName, int threshold) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    std::vector<QueryName> names;
    service->analyzeForSearch(fullName, threshold, names);
    return reportQueryNames(*this, names);
}

// Only here is the category masked to BOTHSET before analysis. The other two analysis overloads
// take no category.
JavaHandle ScoringDirector::directorAnalyzeForSearch(NameCategorySet category, const std::wstring& fullName,
                                                     int threshold) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    std::vector<QueryName> names;
    service->analyzeForSearch(category & BOTHSET, fullName, threshold, names);
    return reportQueryNames(*this, names);
}

// Surname and given name are passed separately, with no category.
JavaHandle ScoringDirector::directorAnalyzeForSearch(const std::wstring& surname, const std::wstring& givenName,
                                                     int threshold) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    std::vector<QueryName> names;
    service->analyzeForSearch(surname, givenName, threshold, names);
    return reportQueryNames(*this, names);
}

// The Name returned by the service is flattened by toFlatName. Its fields then go to the
// director's createName, and that handle is returned.
JavaHandle ScoringDirector::directorCreateName(const std::wstring& fullName) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    return createName(toFlatName(service->createName(fullName)));
}

// The category is masked to BOTHSET before the service creates the name.
JavaHandle ScoringDirector::directorCreateName(NameCategorySet category, const std::wstring& fullName) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    return createName(toFlatName(service->createName(category & BOTHSET, fullName)));
}

// The four texts and two cultures are passed through unchanged.
JavaHandle ScoringDirector::directorCreateName(const std::wstring& surname, const std::wstring& givenName,
                                               const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                                               Culture surnameCulture, Culture givenNameCulture) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    return createName(toFlatName(
        service->createName(surname, givenName, givenNameTaq, surnameTaq, surnameCulture, givenNameCulture)));
}

}  // namespace onomix

// ---------------------------------------------------------------------------
// The exports. Every String is converted, in argument order, before the
// director is looked at.

#define ONOMIX_FLAT_PARAMETERS                                                                                         \
    jint category, jint nameCulture, jint surnameCulture, jint givenNameCulture, jlong nameCultureSet,                 \
        jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName, jstring surname, jstring givenName,      \
        jstring givenNameTaq, jstring surnameTaq, jstring originalSurname, jstring originalGivenName, jint scriptType

// The macro uses the names env and those declared by ONOMIX_FLAT_PARAMETERS, so it can only be
// expanded inside an export whose parameters come from that macro.
#define ONOMIX_READ_FLAT(flat)                                                                                         \
    readFlatName(env, flat, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,                   \
                 surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq,       \
                 originalSurname, originalGivenName, scriptType)

extern "C" {

// The unnamed jobject parameter is not used, and address picks the director for onDirectorCall.
// When a conversion fails, null is returned and fromJava's Java exception is left pending.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorSearch_1_1SWIG_10(
    JNIEnv* env, jclass, jlong address, jobject, jint queryId, ONOMIX_FLAT_PARAMETERS, jstring jdatalists,
    jstring jstrategy, jint categories, jint maxResults, jint threshold) {
    return guarded(env, jobject(nullptr), [&] {
        FlatName q;
        std::wstring datalists, strategy;
        // Because of ||, conversion stops at the first failing String, and the later ones are
        // never read. The order is the flat name's texts, then datalists, then strategy.
        if (!ONOMIX_READ_FLAT(q) || !fromJava(env, jdatalists, datalists) || !fromJava(env, jstrategy, strategy))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(
                d.directorSearch(queryId, q, datalists, strategy, categories, maxResults, threshold));
        });
    });
}

// jsn, jgn and jon carry the surname, given-name and organization override texts, in that order.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorSearch_1_1SWIG_11(
    JNIEnv* env, jclass, jlong address, jobject, jint queryId, ONOMIX_FLAT_PARAMETERS, jstring jdatalists, jstring jsn,
    jstring jgn, jstring jon, jint categories, jint maxResults, jint threshold) {
    return guarded(env, jobject(nullptr), [&] {
        FlatName q;
        std::wstring datalists, sn, gn, on;
        if (!ONOMIX_READ_FLAT(q) || !fromJava(env, jdatalists, datalists) || !fromJava(env, jsn, sn) ||
            !fromJava(env, jgn, gn) || !fromJava(env, jon, on))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            // The FlatName is unpacked field by field because this directorSearch overload takes
            // the fields separately and rebuilds a FlatName itself.
            return static_cast<jobject>(
                d.directorSearch(queryId, q.category, q.nameCulture, q.surnameCulture, q.givenNameCulture,
                                 q.nameCultureSet, q.surnameCultureSet, q.givenNameCultureSet, q.fullName, q.surname,
                                 q.givenName, q.givenNameTaq, q.surnameTaq, q.originalSurname, q.originalGivenName,
                                 q.scriptType, datalists, sn, gn, on, categories, maxResults, threshold));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorAnalyzeForSearch_1_1SWIG_10(
    JNIEnv* env, jclass, jlong address, jobject, jstring jfullName, jint threshold) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring text;
        if (!fromJava(env, jfullName, text)) return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            // threshold is passed through unchecked.
            return static_cast<jobject>(d.directorAnalyzeForSearch(text, threshold));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorAnalyzeForSearch_1_1SWIG_11(
    JNIEnv* env, jclass, jlong address, jobject, jint category, jstring jfullName, jint threshold) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring text;
        if (!fromJava(env, jfullName, text)) return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            // category arrives as jint and is masked only inside directorAnalyzeForSearch.
            return static_cast<jobject>(d.directorAnalyzeForSearch(category, text, threshold));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorAnalyzeForSearch_1_1SWIG_12(
    JNIEnv* env, jclass, jlong address, jobject, jstring jsurname, jstring jgivenName, jint threshold) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring surname, givenName;
        // The given name is converted only if the surname converted.
        if (!fromJava(env, jsurname, surname) || !fromJava(env, jgivenName, givenName)) return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(d.directorAnalyzeForSearch(surname, givenName, threshold));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCreateName_1_1SWIG_10(
    JNIEnv* env, jclass, jlong address, jobject, jstring jfullName) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring text;
        if (!fromJava(env, jfullName, text)) return jobject(nullptr);
        // The handle that directorCreateName returns is passed back to Java as a jobject.
        return onDirectorCall(env, address, jobject(nullptr),
                              [&](ScoringDirector& d) { return static_cast<jobject>(d.directorCreateName(text)); });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCreateName_1_1SWIG_11(
    JNIEnv* env, jclass, jlong address, jobject, jint category, jstring jfullName) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring text;
        if (!fromJava(env, jfullName, text)) return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            // category is masked to BOTHSET inside directorCreateName, not here.
            return static_cast<jobject>(d.directorCreateName(category, text));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCreateName_1_1SWIG_12(
    JNIEnv* env, jclass, jlong address, jobject, jstring jsurname, jstring jgivenName, jstring jgivenNameTaq,
    jstring jsurnameTaq, jint surnameCulture, jint givenNameCulture) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring surname, givenName, givenNameTaq, surnameTaq;
        // The four texts are converted in parameter order. The two culture ints are passed on as
        // received.
        if (!fromJava(env, jsurname, surname) || !fromJava(env, jgivenName, givenName) ||
            !fromJava(env, jgivenNameTaq, givenNameTaq) || !fromJava(env, jsurnameTaq, surnameTaq))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(
                d.directorCreateName(surname, givenName, givenNameTaq, surnameTaq, surnameCulture, givenNameCulture));
        });
    });
}

}  // extern "C"
