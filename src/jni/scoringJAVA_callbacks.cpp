// The callback stubs of the director: each Java call of a callback reaches
// the C++ director through the virtual table (an overriding Java class is
// called back) or its base version (the explicit form).

#include "jni/scoringJAVA_wrap.h"

// Generated from the Java class by javac -h (see scoringJAVA_wrap.cpp).
#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"

using onomix::FlatName;
using onomix::JavaHandle;
using onomix::ScoringDirector;
using namespace onomix::jni;

namespace {

// Calls `call` on the live director at the address; NullPointerException
// "null director" when there is none.
template <typename F>
jobject onDirector(JNIEnv* env, jlong address, F&& call) {
    // The director is looked up from the jlong Java passed. d stays in scope until this function
    // returns, so the reference handed to call is used only while d exists.
    DirectorRef d(env, address);
    // A failed lookup stops here: call never runs and nullptr is returned.
    if (!d) {
        nullDirector(env);
        return nullptr;
    }
    // The callback's result is cast to jobject. Create stubs pass on the director's result; set
    // stubs return JavaHandle(nullptr) instead, so their lambda still yields a value that can be
    // cast.
    return static_cast<jobject>(call(*d));
}

// A stub's call of a callback: through the virtual table (first form, an
// overriding Java class is reached) or the base version (explicit form).
#define ONOMIX_CALLBACK(d, base, name, ...) ((base) ? (d).ScoringDirector::name(__VA_ARGS__) : (d).name(__VA_ARGS__))

// The 15 values of a flat name as callback arguments.
#define ONOMIX_FLAT(n)                                                                                                 \
    (n).category, (n).nameCulture, (n).surnameCulture, (n).givenNameCulture, (n).nameCultureSet,                       \
        (n).surnameCultureSet, (n).givenNameCultureSet, (n).fullName, (n).surname, (n).givenName, (n).givenNameTaq,    \
        (n).surnameTaq, (n).originalSurname, (n).originalGivenName, (n).scriptType

// Stub for createQueryNameList. count goes through unchanged and the director's result becomes the
// Java return value; base picks the explicit base-class call over the virtual one.
jobject createQueryNameListStub(JNIEnv* env, jlong address, bool base, jint count) {
    // All work runs inside guarded, which receives a null jobject along with the lambda; whatever
    // guarded gives back is this stub's return.
    return guarded(env, jobject(nullptr), [&] {
        // There are no string arguments, so the director is reached with no conversion step first.
        return onDirector(env, address,
                          [&](ScoringDirector& d) { return ONOMIX_CALLBACK(d, base, createQueryNameList, count); });
    });
}

// Stub for setQueryName. parseScore and altParse sit between the culture sets and the strings in
// the director's parameter list, so ONOMIX_FLAT cannot be used and each field of n is named.
void setQueryNameStub(JNIEnv* env, jlong address, bool base, jobject list, jint index, jint category, jint nameCulture,
                      jint surnameCulture, jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet,
                      jlong givenNameCultureSet, jint parseScore, jboolean altParse, jstring fullName, jstring surname,
                      jstring givenName, jstring givenNameTaq, jstring surnameTaq, jstring originalSurname,
                      jstring originalGivenName, jint scriptType) {
    // The Java method is void, so guarded's result is dropped. The early return's jobject(nullptr)
    // gives both return paths of the lambda the same deduced type.
    guarded(env, jobject(nullptr), [&] {
        FlatName n;
        // When reading fails, the director is not looked up or called, and the stub returns with
        // nothing set.
        if (!readFlatName(env, n, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                          surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq,
                          surnameTaq, originalSurname, originalGivenName, scriptType))
            return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            // The director gets the converted values held in n, not the raw Java arguments;
            // altParse != 0 turns the jboolean into a bool.
            ONOMIX_CALLBACK(d, base, setQueryName, list, index, n.category, n.nameCulture, n.surnameCulture,
                            n.givenNameCulture, n.nameCultureSet, n.surnameCultureSet, n.givenNameCultureSet,
                            parseScore, altParse != 0, n.fullName, n.surname, n.givenName, n.givenNameTaq, n.surnameTaq,
                            n.originalSurname, n.originalGivenName, n.scriptType);
            // The director's own result is not returned to Java; this null handle is what
            // onDirector casts.
            return JavaHandle(nullptr);
        });
    });
}

// Same shape as the query name list stub, calling createDatalistNameList instead.
jobject createDatalistNameListStub(JNIEnv* env, jlong address, bool base, jint count) {
    return guarded(env, jobject(nullptr), [&] {
        return onDirector(env, address,
                          [&](ScoringDirector& d) { return ONOMIX_CALLBACK(d, base, createDatalistNameList, count); });
    });
}

// Stub for setDatalistName. Only the name needs converting; list and index reach the director
// exactly as Java passed them.
void setDatalistNameStub(JNIEnv* env, jlong address, bool base, jobject list, jint index, jstring jname) {
    guarded(env, jobject(nullptr), [&] {
        std::wstring name;
        // A failed conversion of jname returns before the lookup, so setDatalistName is never
        // called for that index.
        if (!fromJava(env, jname, name)) return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            ONOMIX_CALLBACK(d, base, setDatalistName, list, index, name);
            return JavaHandle(nullptr);
        });
    });
}

// Stub for createSearchStrategyNameList. Like the other list creators, it converts nothing and
// returns the director's result.
jobject createSearchStrategyNameListStub(JNIEnv* env, jlong address, bool base, jint count) {
    return guarded(env, jobject(nullptr), [&] {
        return onDirector(env, address, [&](ScoringDirector& d) {
            return ONOMIX_CALLBACK(d, base, createSearchStrategyNameList, count);
        });
    });
}

// Stub for setSearchStrategyName, built like the datalist name stub: convert the one string, then
// call the director with list and index untouched.
void setSearchStrategyNameStub(JNIEnv* env, jlong address, bool base, jobject list, jint index, jstring jname) {
    guarded(env, jobject(nullptr), [&] {
        std::wstring name;
        if (!fromJava(env, jname, name)) return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            ONOMIX_CALLBACK(d, base, setSearchStrategyName, list, index, name);
            return JavaHandle(nullptr);
        });
    });
}

// Stub for createCategorizeData. category and score pass through as jint; rule is converted to a
// wide string first.
jobject createCategorizeDataStub(JNIEnv* env, jlong address, bool base, jint category, jstring jrule, jint score) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring rule;
        // Conversion comes before the lookup. A bad rule string therefore returns null even when
        // no live director exists, and nullDirector is not reached in that case.
        if (!fromJava(env, jrule, rule)) return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            return ONOMIX_CALLBACK(d, base, createCategorizeData, category, rule, score);
        });
    });
}

// Stub for createSearchResults. Only five strings are converted and the numeric name fields go
// straight through, so no FlatName is built; arguments reach the director in the Java order.
jobject createSearchResultsStub(JNIEnv* env, jlong address, bool base, jint queryId, jint category, jint nameCulture,
                                jint surnameCulture, jint givenNameCulture, jlong nameCultureSet,
                                jlong surnameCultureSet, jlong givenNameCultureSet, jstring jfullName, jstring jsurname,
                                jstring jgivenName, jstring joriginalSurname, jstring joriginalGivenName,
                                jint scriptType, jint matchCount) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring fullName, surname, givenName, originalSurname, originalGivenName;
        // The || chain stops at the first failed conversion. If jsurname fails, for example,
        // givenName and both original names are never read and null is returned.
        if (!fromJava(env, jfullName, fullName) || !fromJava(env, jsurname, surname) ||
            !fromJava(env, jgivenName, givenName) || !fromJava(env, joriginalSurname, originalSurname) ||
            !fromJava(env, joriginalGivenName, originalGivenName))
            return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            return ONOMIX_CALLBACK(d, base, createSearchResults, queryId, category, nameCulture, surnameCulture,
                                   givenNameCulture, nameCultureSet, surnameCultureSet, givenNameCultureSet, fullName,
                                   surname, givenName, originalSurname, originalGivenName, scriptType, matchCount);
        });
    });
}

// Stub for setSearchMatch. It converts fullName, surname, givenName, nameId and datalist, and
// turns altParse and isReg into bool.
void setSearchMatchStub(JNIEnv* env, jlong address, bool base, jobject results, jint index, jint category,
                        jint nameScore, jint surnameScore, jint givenNameScore, jint nameCount, jboolean altParse,
                        jboolean isReg, jstring jfullName, jstring jsurname, jstring jgivenName, jint surnameCulture,
                        jint givenNameCulture, jstring jnameId, jstring jdatalist) {
    guarded(env, jobject(nullptr), [&] {
        std::wstring fullName, surname, givenName, nameId, datalist;
        if (!fromJava(env, jfullName, fullName) || !fromJava(env, jsurname, surname) ||
            !fromJava(env, jgivenName, givenName) || !fromJava(env, jnameId, nameId) ||
            !fromJava(env, jdatalist, datalist))
            return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            // Converted strings replace the jstring arguments. The two culture values come after
            // givenName and before nameId, matching the Java signature.
            ONOMIX_CALLBACK(d, base, setSearchMatch, results, index, category, nameScore, surnameScore, givenNameScore,
                            nameCount, altParse != 0, isReg != 0, fullName, surname, givenName, surnameCulture,
                            givenNameCulture, nameId, datalist);
            return JavaHandle(nullptr);
        });
    });
}

// Stub for createOriginalNamesList, the fourth list creator with the same count-only form.
jobject createOriginalNamesListStub(JNIEnv* env, jlong address, bool base, jint count) {
    return guarded(env, jobject(nullptr), [&] {
        return onDirector(env, address,
                          [&](ScoringDirector& d) { return ONOMIX_CALLBACK(d, base, createOriginalNamesList, count); });
    });
}

// Stub for setOriginalName. It works like the search match stub but without scores or datalist,
// converting four strings.
void setOriginalNameStub(JNIEnv* env, jlong address, bool base, jobject list, jint index, jint category,
                         jboolean altParse, jboolean isReg, jstring jfullName, jstring jsurname, jstring jgivenName,
                         jint surnameCulture, jint givenNameCulture, jstring jnameId) {
    guarded(env, jobject(nullptr), [&] {
        std::wstring fullName, surname, givenName, nameId;
        // If any of the four conversions fails, the stub returns before the director lookup.
        if (!fromJava(env, jfullName, fullName) || !fromJava(env, jsurname, surname) ||
            !fromJava(env, jgivenName, givenName) || !fromJava(env, jnameId, nameId))
            return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            ONOMIX_CALLBACK(d, base, setOriginalName, list, index, category, altParse != 0, isReg != 0, fullName,
                            surname, givenName, surnameCulture, givenNameCulture, nameId);
            return JavaHandle(nullptr);
        });
    });
}

// Stub for createCompareData. Two names arrive as two runs of fifteen flat values, followed by
// three scores, sameCategory and a log string.
jobject createCompareDataStub(JNIEnv* env, jlong address, bool base, jint category1, jint nameCulture1,
                              jint surnameCulture1, jint givenNameCulture1, jlong nameCultureSet1,
                              jlong surnameCultureSet1, jlong givenNameCultureSet1, jstring fullName1, jstring surname1,
                              jstring givenName1, jstring givenNameTaq1, jstring surnameTaq1, jstring originalSurname1,
                              jstring originalGivenName1, jint scriptType1, jint category2, jint nameCulture2,
                              jint surnameCulture2, jint givenNameCulture2, jlong nameCultureSet2,
                              jlong surnameCultureSet2, jlong givenNameCultureSet2, jstring fullName2, jstring surname2,
                              jstring givenName2, jstring givenNameTaq2, jstring surnameTaq2, jstring originalSurname2,
                              jstring originalGivenName2, jint scriptType2, jint nameScore, jint surnameScore,
                              jint givenNameScore, jboolean sameCategory, jstring jlog) {
    return guarded(env, jobject(nullptr), [&] {
        // a takes the first name and b the second; both, and the log, are read before the director
        // is looked up.
        FlatName a, b;
        std::wstring log;
        // Reading stops at the first failure: if name a fails, b and the log are never read and
        // null is returned.
        if (!readFlatName(env, a, category1, nameCulture1, surnameCulture1, givenNameCulture1, nameCultureSet1,
                          surnameCultureSet1, givenNameCultureSet1, fullName1, surname1, givenName1, givenNameTaq1,
                          surnameTaq1, originalSurname1, originalGivenName1, scriptType1) ||
            !readFlatName(env, b, category2, nameCulture2, surnameCulture2, givenNameCulture2, nameCultureSet2,
                          surnameCultureSet2, givenNameCultureSet2, fullName2, surname2, givenName2, givenNameTaq2,
                          surnameTaq2, originalSurname2, originalGivenName2, scriptType2) ||
            !fromJava(env, jlog, log))
            return jobject(nullptr);
        return onDirector(env, address, [&](ScoringDirector& d) {
            // ONOMIX_FLAT expands each name into its fifteen fields, so the director receives
            // thirty name values followed by the scores, the sameCategory bool and the converted
            // log.
            return ONOMIX_CALLBACK(d, base, createCompareData, ONOMIX_FLAT(a), ONOMIX_FLAT(b), nameScore, surnameScore,
                                   givenNameScore, sameCategory != 0, log);
        });
    });
}

// Stub for createPreprocessedNameCompareData. It takes only three scores, so nothing is converted
// and nothing can return early before the lookup.
jobject createPreprocessedNameCompareDataStub(JNIEnv* env, jlong address, bool base, jint nameScore, jint surnameScore,
                                              jint givenNameScore) {
    return guarded(env, jobject(nullptr), [&] {
        return onDirector(env, address, [&](ScoringDirector& d) {
            return ONOMIX_CALLBACK(d, base, createPreprocessedNameCompareData, nameScore, surnameScore, givenNameScore);
        });
    });
}

// Stub for createName. One flat name is read and passed whole through ONOMIX_FLAT, because its
// fifteen values stand together here with nothing between them.
jobject createNameStub(JNIEnv* env, jlong address, bool base, jint category, jint nameCulture, jint surnameCulture,
                       jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet,
                       jstring fullName, jstring surname, jstring givenName, jstring givenNameTaq, jstring surnameTaq,
                       jstring originalSurname, jstring originalGivenName, jint scriptType) {
    return guarded(env, jobject(nullptr), [&] {
        FlatName n;
        if (!readFlatName(env, n, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                          surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq,
                          surnameTaq, originalSurname, originalGivenName, scriptType))
            return jobject(nullptr);
        return onDirector(env, address,
                          [&](ScoringDirector& d) { return ONOMIX_CALLBACK(d, base, createName, ONOMIX_FLAT(n)); });
    });
}

}  // namespace

extern "C" {

// JNI entry for the static native Java method ScoringDirector_createQueryNameList; the _1 in the
// symbol encodes the underscore. The unnamed jobject is not used, because the director is found by
// address alone.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createQueryNameList(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createQueryNameListStub(env, address, false, count);
}

// Explicit form: base is true, so ScoringDirector's own createQueryNameList runs even when a
// subclass overrides it.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createQueryNameListSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createQueryNameListStub(env, address, true, count);
}

// Virtual form of setQueryName: base is false, so the director call is dispatched through the
// virtual table.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setQueryName(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jint category, jint nameCulture,
    jint surnameCulture, jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet,
    jlong givenNameCultureSet, jint parseScore, jboolean altParse, jstring fullName, jstring surname, jstring givenName,
    jstring givenNameTaq, jstring surnameTaq, jstring originalSurname, jstring originalGivenName, jint scriptType) {
    setQueryNameStub(env, address, false, list, index, category, nameCulture, surnameCulture, givenNameCulture,
                     nameCultureSet, surnameCultureSet, givenNameCultureSet, parseScore, altParse, fullName, surname,
                     givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName, scriptType);
}

// Same arguments with base true; every parameter after the unused jobject is forwarded in the same
// order.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setQueryNameSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jint category, jint nameCulture,
    jint surnameCulture, jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet,
    jlong givenNameCultureSet, jint parseScore, jboolean altParse, jstring fullName, jstring surname, jstring givenName,
    jstring givenNameTaq, jstring surnameTaq, jstring originalSurname, jstring originalGivenName, jint scriptType) {
    setQueryNameStub(env, address, true, list, index, category, nameCulture, surnameCulture, givenNameCulture,
                     nameCultureSet, surnameCultureSet, givenNameCultureSet, parseScore, altParse, fullName, surname,
                     givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName, scriptType);
}

// Virtual form for the datalist name list; only address and count matter.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createDatalistNameList(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createDatalistNameListStub(env, address, false, count);
}

// Explicit counterpart of the datalist list creator, passing base true.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createDatalistNameListSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createDatalistNameListStub(env, address, true, count);
}

// Virtual form of setDatalistName; the jstring is converted later, in the stub.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setDatalistName(JNIEnv* env, jclass,
                                                                                               jlong address, jobject,
                                                                                               jobject list, jint index,
                                                                                               jstring name) {
    setDatalistNameStub(env, address, false, list, index, name);
}

// Explicit form of setDatalistName, calling the ScoringDirector version directly.
JNIEXPORT void JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setDatalistNameSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jstring name) {
    setDatalistNameStub(env, address, true, list, index, name);
}

// Virtual form for the search strategy name list.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createSearchStrategyNameList(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createSearchStrategyNameListStub(env, address, false, count);
}

// Explicit form for the search strategy name list, with base true.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createSearchStrategyNameListSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createSearchStrategyNameListStub(env, address, true, count);
}

// Virtual form of setSearchStrategyName; list and index are forwarded as received.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setSearchStrategyName(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jstring name) {
    setSearchStrategyNameStub(env, address, false, list, index, name);
}

// Explicit form of setSearchStrategyName.
JNIEXPORT void JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setSearchStrategyNameSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jstring name) {
    setSearchStrategyNameStub(env, address, true, list, index, name);
}

// Virtual form of createCategorizeData; the stub converts rule before any director call.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createCategorizeData(
    JNIEnv* env, jclass, jlong address, jobject, jint category, jstring rule, jint score) {
    return createCategorizeDataStub(env, address, false, category, rule, score);
}

// Explicit form of createCategorizeData, reaching the base version.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createCategorizeDataSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint category, jstring rule, jint score) {
    return createCategorizeDataStub(env, address, true, category, rule, score);
}

// Virtual form of createSearchResults; all seventeen Java arguments after the jobject are passed
// unchanged to the stub.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createSearchResults(
    JNIEnv* env, jclass, jlong address, jobject, jint queryId, jint category, jint nameCulture, jint surnameCulture,
    jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName,
    jstring surname, jstring givenName, jstring originalSurname, jstring originalGivenName, jint scriptType,
    jint matchCount) {
    return createSearchResultsStub(env, address, false, queryId, category, nameCulture, surnameCulture,
                                   givenNameCulture, nameCultureSet, surnameCultureSet, givenNameCultureSet, fullName,
                                   surname, givenName, originalSurname, originalGivenName, scriptType, matchCount);
}

// Explicit form of createSearchResults, with the same argument order and base true.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createSearchResultsSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint queryId, jint category, jint nameCulture, jint surnameCulture,
    jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName,
    jstring surname, jstring givenName, jstring originalSurname, jstring originalGivenName, jint scriptType,
    jint matchCount) {
    return createSearchResultsStub(env, address, true, queryId, category, nameCulture, surnameCulture, givenNameCulture,
                                   nameCultureSet, surnameCultureSet, givenNameCultureSet, fullName, surname, givenName,
                                   originalSurname, originalGivenName, scriptType, matchCount);
}

// Virtual form of setSearchMatch; the jboolean flags are converted to bool in the stub.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setSearchMatch(
    JNIEnv* env, jclass, jlong address, jobject, jobject results, jint index, jint category, jint nameScore,
    jint surnameScore, jint givenNameScore, jint nameCount, jboolean altParse, jboolean isReg, jstring fullName,
    jstring surname, jstring givenName, jint surnameCulture, jint givenNameCulture, jstring nameId, jstring datalist) {
    setSearchMatchStub(env, address, false, results, index, category, nameScore, surnameScore, givenNameScore,
                       nameCount, altParse, isReg, fullName, surname, givenName, surnameCulture, givenNameCulture,
                       nameId, datalist);
}

// Explicit form of setSearchMatch.
JNIEXPORT void JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setSearchMatchSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jobject results, jint index, jint category, jint nameScore,
    jint surnameScore, jint givenNameScore, jint nameCount, jboolean altParse, jboolean isReg, jstring fullName,
    jstring surname, jstring givenName, jint surnameCulture, jint givenNameCulture, jstring nameId, jstring datalist) {
    setSearchMatchStub(env, address, true, results, index, category, nameScore, surnameScore, givenNameScore, nameCount,
                       altParse, isReg, fullName, surname, givenName, surnameCulture, givenNameCulture, nameId,
                       datalist);
}

// Virtual form for the original names list creator.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createOriginalNamesList(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createOriginalNamesListStub(env, address, false, count);
}

// Explicit form for the original names list creator.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createOriginalNamesListSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint count) {
    return createOriginalNamesListStub(env, address, true, count);
}

// Virtual form of setOriginalName.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setOriginalName(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jint category, jboolean altParse,
    jboolean isReg, jstring fullName, jstring surname, jstring givenName, jint surnameCulture, jint givenNameCulture,
    jstring nameId) {
    setOriginalNameStub(env, address, false, list, index, category, altParse, isReg, fullName, surname, givenName,
                        surnameCulture, givenNameCulture, nameId);
}

// Explicit form of setOriginalName, forwarding the same fourteen values after the jobject.
JNIEXPORT void JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1setOriginalNameSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jobject list, jint index, jint category, jboolean altParse,
    jboolean isReg, jstring fullName, jstring surname, jstring givenName, jint surnameCulture, jint givenNameCulture,
    jstring nameId) {
    setOriginalNameStub(env, address, true, list, index, category, altParse, isReg, fullName, surname, givenName,
                        surnameCulture, givenNameCulture, nameId);
}

// Virtual form of createCompareData. The two names come as two runs of fifteen values each and are
// regrouped into FlatName objects in the stub.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createCompareData(
    JNIEnv* env, jclass, jlong address, jobject, jint category1, jint nameCulture1, jint surnameCulture1,
    jint givenNameCulture1, jlong nameCultureSet1, jlong surnameCultureSet1, jlong givenNameCultureSet1,
    jstring fullName1, jstring surname1, jstring givenName1, jstring givenNameTaq1, jstring surnameTaq1,
    jstring originalSurname1, jstring originalGivenName1, jint scriptType1, jint category2, jint nameCulture2,
    jint surnameCulture2, jint givenNameCulture2, jlong nameCultureSet2, jlong surnameCultureSet2,
    jlong givenNameCultureSet2, jstring fullName2, jstring surname2, jstring givenName2, jstring givenNameTaq2,
    jstring surnameTaq2, jstring originalSurname2, jstring originalGivenName2, jint scriptType2, jint nameScore,
    jint surnameScore, jint givenNameScore, jboolean sameCategory, jstring log) {
    return createCompareDataStub(env, address, false, category1, nameCulture1, surnameCulture1, givenNameCulture1,
                                 nameCultureSet1, surnameCultureSet1, givenNameCultureSet1, fullName1, surname1,
                                 givenName1, givenNameTaq1, surnameTaq1, originalSurname1, originalGivenName1,
                                 scriptType1, category2, nameCulture2, surnameCulture2, givenNameCulture2,
                                 nameCultureSet2, surnameCultureSet2, givenNameCultureSet2, fullName2, surname2,
                                 givenName2, givenNameTaq2, surnameTaq2, originalSurname2, originalGivenName2,
                                 scriptType2, nameScore, surnameScore, givenNameScore, sameCategory, log);
}

// Explicit form of createCompareData, identical apart from base true.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createCompareDataSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint category1, jint nameCulture1, jint surnameCulture1,
    jint givenNameCulture1, jlong nameCultureSet1, jlong surnameCultureSet1, jlong givenNameCultureSet1,
    jstring fullName1, jstring surname1, jstring givenName1, jstring givenNameTaq1, jstring surnameTaq1,
    jstring originalSurname1, jstring originalGivenName1, jint scriptType1, jint category2, jint nameCulture2,
    jint surnameCulture2, jint givenNameCulture2, jlong nameCultureSet2, jlong surnameCultureSet2,
    jlong givenNameCultureSet2, jstring fullName2, jstring surname2, jstring givenName2, jstring givenNameTaq2,
    jstring surnameTaq2, jstring originalSurname2, jstring originalGivenName2, jint scriptType2, jint nameScore,
    jint surnameScore, jint givenNameScore, jboolean sameCategory, jstring log) {
    return createCompareDataStub(env, address, true, category1, nameCulture1, surnameCulture1, givenNameCulture1,
                                 nameCultureSet1, surnameCultureSet1, givenNameCultureSet1, fullName1, surname1,
                                 givenName1, givenNameTaq1, surnameTaq1, originalSurname1, originalGivenName1,
                                 scriptType1, category2, nameCulture2, surnameCulture2, givenNameCulture2,
                                 nameCultureSet2, surnameCultureSet2, givenNameCultureSet2, fullName2, surname2,
                                 givenName2, givenNameTaq2, surnameTaq2, originalSurname2, originalGivenName2,
                                 scriptType2, nameScore, surnameScore, givenNameScore, sameCategory, log);
}

// Virtual form of createPreprocessedNameCompareData, which carries only three scores.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createPreprocessedNameCompareData(
    JNIEnv* env, jclass, jlong address, jobject, jint nameScore, jint surnameScore, jint givenNameScore) {
    return createPreprocessedNameCompareDataStub(env, address, false, nameScore, surnameScore, givenNameScore);
}

// Explicit form of createPreprocessedNameCompareData.
JNIEXPORT jobject JNICALL
Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createPreprocessedNameCompareDataSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint nameScore, jint surnameScore, jint givenNameScore) {
    return createPreprocessedNameCompareDataStub(env, address, true, nameScore, surnameScore, givenNameScore);
}

// Virtual form of createName; the stub reads the fifteen values into one FlatName.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createName(
    JNIEnv* env, jclass, jlong address, jobject, jint category, jint nameCulture, jint surnameCulture,
    jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName,
    jstring surname, jstring givenName, jstring givenNameTaq, jstring surnameTaq, jstring originalSurname,
    jstring originalGivenName, jint scriptType) {
    return createNameStub(env, address, false, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                          surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq,
                          surnameTaq, originalSurname, originalGivenName, scriptType);
}

// Explicit form of createName, the last of the paired entries, calling the ScoringDirector version
// with base true.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createNameSwigExplicitScoringDirector(
    JNIEnv* env, jclass, jlong address, jobject, jint category, jint nameCulture, jint surnameCulture,
    jint givenNameCulture, jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName,
    jstring surname, jstring givenName, jstring givenNameTaq, jstring surnameTaq, jstring originalSurname,
    jstring originalGivenName, jint scriptType) {
    return createNameStub(env, address, true, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                          surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, givenNameTaq,
                          surnameTaq, originalSurname, originalGivenName, scriptType);
}

}  // extern "C"
