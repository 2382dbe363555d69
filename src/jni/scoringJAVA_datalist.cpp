// Datalist maintenance and the service's information through a director:
// additions, updates, deletions and fetches of stored names, the names of
// the datalists and strategies, the version, culture texts and defined
// cultures, categorisation and date comparison.

#include <climits>
#include <memory>
#include <string>
#include <vector>

// Generated from the Java class by javac -h (see scoringJAVA_wrap.cpp).
#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"

using onomix::FlatName;
using onomix::ScoringDirector;
using namespace onomix::jni;

namespace onomix {

namespace {

// Converts a result count to the int that the Java list creators and setters take. A count above
// INT_MAX, such as 2147483648, throws "too many results" before any list is created.
int count(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX)) throw PxException(PX_INVALID_PARAMETER, std::string("too many results"));
    return static_cast<int>(n);
}

// A stored name comes in without culture sets: they stay unspecified
// whatever the flat name holds.
Name storedName(FlatName flat) {
    // flat is a by-value copy, so the caller's FlatName keeps its culture sets. All three are
    // reset here before conversion, whatever the caller filled in, so every caller of the add and
    // update methods stores names the same way.
    flat.nameCultureSet = NOTSPECIFIEDSET;
    flat.surnameCultureSet = NOTSPECIFIEDSET;
    flat.givenNameCultureSet = NOTSPECIFIEDSET;
    return toName(flat);
}

}  // namespace

// Returns false, so each fill loop below runs until its vector is exhausted. The loops still test
// it before every element.
bool ScoringDirector::reportAborted() const { return false; }

// Stores one name in the named datalist. The name passes through storedName, so its culture sets
// are dropped, and nameId and altParse go to the service unchanged.
void ScoringDirector::directorAddName(const std::wstring& datalist, const FlatName& name, const std::wstring& nameId,
                                      bool altParse) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    service->addName(datalist, storedName(name), nameId, altParse);
}

// Passes recordId to the service's updateName, together with a name prepared by storedName exactly
// as in directorAddName.
void ScoringDirector::directorUpdateName(const std::wstring& datalist, const std::wstring& recordId,
                                         const FlatName& name, const std::wstring& nameId, bool altParse) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    service->updateName(datalist, recordId, storedName(name), nameId, altParse);
}

// Needs no FlatName: only the datalist and the record id reach the service.
void ScoringDirector::directorDeleteName(const std::wstring& datalist, const std::wstring& recordId) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    service->deleteName(datalist, recordId);
}

// Fetches the names stored under one record. The service fills a local vector, count sizes a Java
// list to it, and each OriginalName is copied into the slot with its index.
JavaHandle ScoringDirector::directorDataFetch(const std::wstring& datalist, const std::wstring& recordId) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    std::vector<OriginalName> names;
    service->dataFetch(datalist, recordId, names);
    // The list is created at its full length before any slot is set, so an empty vector gives an
    // empty list, and an oversized vector throws in count before any list exists.
    JavaHandle list = createOriginalNamesList(count(names.size()));
    for (std::size_t i = 0; i < names.size() && !reportAborted(); ++i) {
        const OriginalName& n = names[i];
        // The cast cannot change i, because count has already bounded names.size() by INT_MAX.
        // Each slot gets the category, altParse and isReg flags, the three name texts, the two
        // cultures and the name id.
        setOriginalName(list, static_cast<int>(i), n.category, n.altParse, n.isReg, n.fullName, n.surname, n.givenName,
                        n.surnameCulture, n.givenNameCulture, n.nameId);
    }
    return list;
}

// Returns the datalist names in the order the service gives them, one slot per name.
JavaHandle ScoringDirector::directorGetDatalistNames() {
    const std::shared_ptr<Scoring> service = scoringForCall();
    std::vector<std::wstring> names;
    service->datalistNames(names);
    JavaHandle list = createDatalistNameList(count(names.size()));
    for (std::size_t i = 0; i < names.size() && !reportAborted(); ++i)
        setDatalistName(list, static_cast<int>(i), names[i]);
    return list;
}

// Same pattern for strategy names: the service fills a vector, count sizes the list, and there is
// one setter call per index.
JavaHandle ScoringDirector::directorGetSearchStrategyNames() {
    const std::shared_ptr<Scoring> service = scoringForCall();
    std::vector<std::wstring> names;
    service->strategyNames(names);
    JavaHandle list = createSearchStrategyNameList(count(names.size()));
    for (std::size_t i = 0; i < names.size() && !reportAborted(); ++i)
        setSearchStrategyName(list, static_cast<int>(i), names[i]);
    return list;
}

// Categorises a text and returns the category, rule and score that the service writes into result.
JavaHandle ScoringDirector::directorCategorize(const std::wstring& text) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    CategorizeData result;
    service->categorize(text, result);
    return createCategorizeData(result.category, result.rule, result.score);
}

// With no named local, the temporary shared_ptr from scoringForCall lives until the end of the
// full expression, which is long enough for the returned string to be built.
std::wstring ScoringDirector::directorGetVersion() { return scoringForCall()->getVersion(); }

std::wstring ScoringDirector::directorGetCultureNameText(Culture culture) {
    return scoringForCall()->getCultureNameText(culture);
}

// The value() of the defined culture set is returned as int64_t, and the export passes it to Java
// as a jlong.
int64_t ScoringDirector::directorGetDefinedCultureSet() { return scoringForCall()->getDefinedCultureSet().value(); }

// score starts at 0 and is returned as the service leaves it.
int ScoringDirector::directorDateCompare(const std::wstring& date1, const std::wstring& date2) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    int score = 0;
    service->dateCompare(date1, date2, score);
    return score;
}

// Same shape as directorDateCompare, with the service writing into days instead of score.
int ScoringDirector::directorDateDifference(const std::wstring& date1, const std::wstring& date2) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    int days = 0;
    service->dateDifference(date1, date2, days);
    return days;
}

// Static and independent of any service. It gives the PreprocessedName version that the comparison
// code checks against byte 0 of a preprocessed name.
int ScoringDirector::directorPreprocessedNameVersion() { return PreprocessedName::version(); }

}  // namespace onomix

// ---------------------------------------------------------------------------
// The exports. Every String is converted, in argument order, before the
// director is looked at; a void export's failure value is nothing.

namespace {

// The twelve values of a short flat name: the flat name without its
// culture sets.
bool readShortFlatName(JNIEnv* env, FlatName& n, jint category, jint nameCulture, jint surnameCulture,
                       jint givenNameCulture, jstring fullName, jstring surname, jstring givenName,
                       jstring givenNameTaq, jstring surnameTaq, jstring originalSurname, jstring originalGivenName,
                       jint scriptType) {
    // Supplies NOTSPECIFIEDSET for the three culture sets, so readFlatName gets its full fifteen
    // values while Java sends only twelve.
    return readFlatName(env, n, category, nameCulture, surnameCulture, givenNameCulture, onomix::NOTSPECIFIEDSET,
                        onomix::NOTSPECIFIEDSET, onomix::NOTSPECIFIEDSET, fullName, surname, givenName, givenNameTaq,
                        surnameTaq, originalSurname, originalGivenName, scriptType);
}

// An empty type that lets the void exports go through guarded and onDirectorCall, both of which
// take and return a value. The value produced is simply dropped.
struct Nothing {};

}  // namespace

// Unsuffixed parameter names, because each export in this file takes at most one flat name.
#define ONOMIX_SHORT_FLAT_PARAMETERS                                                                                   \
    jint category, jint nameCulture, jint surnameCulture, jint givenNameCulture, jstring fullName, jstring surname,    \
        jstring givenName, jstring givenNameTaq, jstring surnameTaq, jstring originalSurname,                          \
        jstring originalGivenName, jint scriptType

// Reads the twelve parameters of ONOMIX_SHORT_FLAT_PARAMETERS into flat. The macro uses the env in
// scope and yields readShortFlatName's bool.
#define ONOMIX_READ_SHORT_FLAT(flat)                                                                                   \
    readShortFlatName(env, flat, category, nameCulture, surnameCulture, givenNameCulture, fullName, surname,           \
                      givenName, givenNameTaq, surnameTaq, originalSurname, originalGivenName, scriptType)

extern "C" {

// Takes no address and no director object: the version is static, so no service is consulted.
JNIEXPORT jint JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorPreprocessedNameVersion(JNIEnv*,
                                                                                                               jclass) {
    return ScoringDirector::directorPreprocessedNameVersion();
}

// There is no String to convert, so onDirectorCall is reached directly, with null passed as its
// failure value and no guarded wrapper around it.
JNIEXPORT jstring JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorGetVersion(JNIEnv* env,
                                                                                                     jclass,
                                                                                                     jlong address,
                                                                                                     jobject) {
    return onDirectorCall(env, address, jstring(nullptr),
                          [&](ScoringDirector& d) { return toJava(env, d.directorGetVersion()); });
}

JNIEXPORT jstring JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorGetCultureNameText(
    JNIEnv* env, jclass, jlong address, jobject, jint culture) {
    return onDirectorCall(env, address, jstring(nullptr),
                          [&](ScoringDirector& d) { return toJava(env, d.directorGetCultureNameText(culture)); });
}

// The jlong result is the director's int64_t as it stands; 0 is the value given to onDirectorCall
// for failure.
JNIEXPORT jlong JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorGetDefinedCultureSet(
    JNIEnv* env, jclass, jlong address, jobject) {
    return onDirectorCall(env, address, jlong(0),
                          [&](ScoringDirector& d) { return jlong(d.directorGetDefinedCultureSet()); });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorGetDatalistNames(
    JNIEnv* env, jclass, jlong address, jobject) {
    return onDirectorCall(env, address, jobject(nullptr),
                          [&](ScoringDirector& d) { return static_cast<jobject>(d.directorGetDatalistNames()); });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorGetSearchStrategyNames(
    JNIEnv* env, jclass, jlong address, jobject) {
    return onDirectorCall(env, address, jobject(nullptr),
                          [&](ScoringDirector& d) { return static_cast<jobject>(d.directorGetSearchStrategyNames()); });
}

// The Java call returns nothing, and guarded's Nothing result is discarded. The datalist String is
// read first, then the twelve short flat values, then the name id.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorAddName(
    JNIEnv* env, jclass, jlong address, jobject, jstring jdatalist, ONOMIX_SHORT_FLAT_PARAMETERS, jstring jnameId,
    jboolean altParse) {
    // When a conversion fails, Nothing is returned at once and directorAddName is never reached.
    guarded(env, Nothing(), [&] {
        FlatName n;
        std::wstring datalist, nameId;
        if (!fromJava(env, jdatalist, datalist) || !ONOMIX_READ_SHORT_FLAT(n) || !fromJava(env, jnameId, nameId))
            return Nothing();
        return onDirectorCall(env, address, Nothing(), [&](ScoringDirector& d) {
            d.directorAddName(datalist, n, nameId, altParse != 0);
            return Nothing();
        });
    });
}

// recordId is read between the datalist and the flat name, matching the parameter order, and it
// goes to directorUpdateName as the second argument.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorUpdateName(
    JNIEnv* env, jclass, jlong address, jobject, jstring jdatalist, jstring jrecordId, ONOMIX_SHORT_FLAT_PARAMETERS,
    jstring jnameId, jboolean altParse) {
    guarded(env, Nothing(), [&] {
        FlatName n;
        std::wstring datalist, recordId, nameId;
        if (!fromJava(env, jdatalist, datalist) || !fromJava(env, jrecordId, recordId) || !ONOMIX_READ_SHORT_FLAT(n) ||
            !fromJava(env, jnameId, nameId))
            return Nothing();
        return onDirectorCall(env, address, Nothing(), [&](ScoringDirector& d) {
            d.directorUpdateName(datalist, recordId, n, nameId, altParse != 0);
            return Nothing();
        });
    });
}

// Only two Strings are read, and a failure in either skips the director call.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorDeleteName(
    JNIEnv* env, jclass, jlong address, jobject, jstring jdatalist, jstring jrecordId) {
    guarded(env, Nothing(), [&] {
        std::wstring datalist, recordId;
        if (!fromJava(env, jdatalist, datalist) || !fromJava(env, jrecordId, recordId)) return Nothing();
        return onDirectorCall(env, address, Nothing(), [&](ScoringDirector& d) {
            d.directorDeleteName(datalist, recordId);
            return Nothing();
        });
    });
}

// Returns the list handle from directorDataFetch as a jobject, or null when either String cannot
// be converted.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorDataFetch(
    JNIEnv* env, jclass, jlong address, jobject, jstring jdatalist, jstring jrecordId) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring datalist, recordId;
        if (!fromJava(env, jdatalist, datalist) || !fromJava(env, jrecordId, recordId)) return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(d.directorDataFetch(datalist, recordId));
        });
    });
}

// A single String is converted and passed to directorCategorize, and the handle it returns is cast
// to jobject.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCategorize(
    JNIEnv* env, jclass, jlong address, jobject, jstring jtext) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring text;
        if (!fromJava(env, jtext, text)) return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr),
                              [&](ScoringDirector& d) { return static_cast<jobject>(d.directorCategorize(text)); });
    });
}

// Returns 0 without calling the director when either date String cannot be converted.
JNIEXPORT jint JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorDateCompare(
    JNIEnv* env, jclass, jlong address, jobject, jstring jdate1, jstring jdate2) {
    return guarded(env, jint(0), [&] {
        std::wstring date1, date2;
        if (!fromJava(env, jdate1, date1) || !fromJava(env, jdate2, date2)) return jint(0);
        return onDirectorCall(env, address, jint(0),
                              [&](ScoringDirector& d) { return jint(d.directorDateCompare(date1, date2)); });
    });
}

// Same flow as the date comparison export, returning directorDateDifference's day count as a jint.
JNIEXPORT jint JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorDateDifference(
    JNIEnv* env, jclass, jlong address, jobject, jstring jdate1, jstring jdate2) {
    return guarded(env, jint(0), [&] {
        std::wstring date1, date2;
        if (!fromJava(env, jdate1, date1) || !fromJava(env, jdate2, date2)) return jint(0);
        return onDirectorCall(env, address, jint(0),
                              [&](ScoringDirector& d) { return jint(d.directorDateDifference(date1, date2)); });
    });
}

}  // extern "C"
