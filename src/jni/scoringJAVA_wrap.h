#ifndef ONOMIX_JNI_SCORINGJAVA_WRAP_H
#define ONOMIX_JNI_SCORINGJAVA_WRAP_H

// The Java binding: the native director that a Java ScoringDirector owns,
// the machinery through which it hands results to Java (upcalls to static
// methods of scoringSWIGJNI), and the conventions every JNI export follows:
// strings in and out, flat names, the translation of native failures into
// Java exceptions and the registry that tells live directors from stale
// addresses.
//
// JNI discipline kept throughout: every call that can raise a Java exception
// is followed by an exception test before any other JNI call, and once a Java
// exception is pending only exception handling and the deletion of
// references follow until the export returns to Java.

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/Configuration.h"
#include "runtime/export.h"
#include "runtime/zylculture.h"
#include "service/scoring.h"

namespace onomix {

class Scoring;

// A Java object reference (a JNI local reference) that a factory callback
// returns and the setters of the same export receive back. Native code never
// looks into it.
typedef void* JavaHandle;

// A name as it crosses the JNI boundary: 15 values in this order. The short
// form (additions and updates) leaves out the three culture sets.
struct FlatName {
    NameCategorySet category = UNKNOWNSET;
    Culture nameCulture = -1;
    Culture surnameCulture = -1;
    Culture givenNameCulture = -1;
    int64_t nameCultureSet = NOTSPECIFIEDSET;
    int64_t surnameCultureSet = NOTSPECIFIEDSET;
    int64_t givenNameCultureSet = NOTSPECIFIEDSET;
    std::wstring fullName;
    std::wstring surname;
    std::wstring givenName;
    std::wstring givenNameTaq;
    std::wstring surnameTaq;
    std::wstring originalSurname;
    std::wstring originalGivenName;
    ScriptType scriptType = NOSCRIPT;
};

// The native half of a Java director. It holds the service once an
// initialisation has put one in place, and never builds Java objects itself:
// every result leaves through the callbacks below, which do nothing here
// (factories return a null handle). SwigDirector_ScoringDirector forwards
// each to Java.
//
// The service is shared: each operation takes a reference of its own for the
// length of the call, so a re-initialisation from another thread (or from a
// callback of the call) never pulls the service from under it. The replaced
// service is destroyed when the last call using it lets go of it.
class ONOMIX_API ScoringDirector {
public:
    // Deletes a Scoring.
    typedef void (*ScoringDeleter)(Scoring*);

    ScoringDirector() = default;
    virtual ~ScoringDirector();
    ScoringDirector(const ScoringDirector&) = delete;
    ScoringDirector& operator=(const ScoringDirector&) = delete;

    // Slots 1 to 14, in this order.
    virtual JavaHandle createQueryNameList(int count);
    virtual void setQueryName(JavaHandle list, int index, NameCategorySet category, Culture nameCulture,
                              Culture surnameCulture, Culture givenNameCulture, int64_t nameCultureSet,
                              int64_t surnameCultureSet, int64_t givenNameCultureSet, int parseScore, bool altParse,
                              const std::wstring& fullName, const std::wstring& surname, const std::wstring& givenName,
                              const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                              const std::wstring& originalSurname, const std::wstring& originalGivenName,
                              ScriptType scriptType);
    virtual JavaHandle createDatalistNameList(int count);
    virtual void setDatalistName(JavaHandle list, int index, const std::wstring& name);
    virtual JavaHandle createSearchStrategyNameList(int count);
    virtual void setSearchStrategyName(JavaHandle list, int index, const std::wstring& name);
    virtual JavaHandle createCategorizeData(int category, const std::wstring& rule, int score);
    virtual JavaHandle createSearchResults(int queryId, NameCategorySet category, Culture nameCulture,
                                           Culture surnameCulture, Culture givenNameCulture, int64_t nameCultureSet,
                                           int64_t surnameCultureSet, int64_t givenNameCultureSet,
                                           const std::wstring& fullName, const std::wstring& surname,
                                           const std::wstring& givenName, const std::wstring& originalSurname,
                                           const std::wstring& originalGivenName, ScriptType scriptType,
                                           int matchCount);
    virtual void setSearchMatch(JavaHandle results, int index, NameCategorySet category, int nameScore,
                                int surnameScore, int givenNameScore, int nameCount, bool altParse, bool isReg,
                                const std::wstring& fullName, const std::wstring& surname,
                                const std::wstring& givenName, Culture surnameCulture, Culture givenNameCulture,
                                const std::wstring& nameId, const std::wstring& datalist);
    virtual JavaHandle createOriginalNamesList(int count);
    virtual void setOriginalName(JavaHandle list, int index, NameCategorySet category, bool altParse, bool isReg,
                                 const std::wstring& fullName, const std::wstring& surname,
                                 const std::wstring& givenName, Culture surnameCulture, Culture givenNameCulture,
                                 const std::wstring& nameId);
    virtual JavaHandle createCompareData(
        NameCategorySet category1, Culture nameCulture1, Culture surnameCulture1, Culture givenNameCulture1,
        int64_t nameCultureSet1, int64_t surnameCultureSet1, int64_t givenNameCultureSet1,
        const std::wstring& fullName1, const std::wstring& surname1, const std::wstring& givenName1,
        const std::wstring& givenNameTaq1, const std::wstring& surnameTaq1, const std::wstring& originalSurname1,
        const std::wstring& originalGivenName1, ScriptType scriptType1, NameCategorySet category2, Culture nameCulture2,
        Culture surnameCulture2, Culture givenNameCulture2, int64_t nameCultureSet2, int64_t surnameCultureSet2,
        int64_t givenNameCultureSet2, const std::wstring& fullName2, const std::wstring& surname2,
        const std::wstring& givenName2, const std::wstring& givenNameTaq2, const std::wstring& surnameTaq2,
        const std::wstring& originalSurname2, const std::wstring& originalGivenName2, ScriptType scriptType2,
        int nameScore, int surnameScore, int givenNameScore, bool sameCategory, const std::wstring& log);
    virtual JavaHandle createPreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore);
    virtual JavaHandle createName(NameCategorySet category, Culture nameCulture, Culture surnameCulture,
                                  Culture givenNameCulture, int64_t nameCultureSet, int64_t surnameCultureSet,
                                  int64_t givenNameCultureSet, const std::wstring& fullName,
                                  const std::wstring& surname, const std::wstring& givenName,
                                  const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                                  const std::wstring& originalSurname, const std::wstring& originalGivenName,
                                  ScriptType scriptType);

    // The callbacks that report one name, given its flat form.
    JavaHandle createName(const FlatName& n);
    JavaHandle createCompareData(const FlatName& n1, const FlatName& n2, int nameScore, int surnameScore,
                                 int givenNameScore, bool sameCategory, const std::wstring& log);

    // ---- initialisation ----

    // Builds a service from the configuration file at the path and puts it
    // in place. A failure leaves the director as it was.
    void initialize(const std::wstring& configurationPath);

    // Builds a service from three settings and ten delimited strings (see
    // buildConfiguration) and puts it in place. The first error is thrown
    // and leaves the director as it was.
    void initialize(int maxThreads, bool overrideFPU, double defaultAltScoreFactor, const std::wstring& s1,
                    const std::wstring& s2, const std::wstring& s3, const std::wstring& s4, const std::wstring& s5,
                    const std::wstring& s6, const std::wstring& s7, const std::wstring& s8, const std::wstring& s9,
                    const std::wstring& s10);

    // The configuration the settings and strings describe, read in the order
    // s1, s2, s3, s4, s5, s8, s7, s6, s9, s10; the first error is thrown as
    // PxException (31 with a text naming what was malformed, 39 a server or
    // list file the datalist's type does not allow, 40 a strategy or
    // datalist named twice).
    //   s1  rule-filter rules path         s2  comparison-parameter defaults path
    //   s3  modules, "^"-separated         s4  TOKEN=TYPE items, "^"-separated
    //   s5  RULE=SCORE items, "^"          s6  datalist records, "^"; 10 fields, "$"
    //   s7  strategy records, "^"; 12 fields, "$"
    //   s8  comparison files (parseComparisonFiles)
    //   s9  CULTURE=TEXT items, "^"        s10 custom-culture files, "^"
    // Numbers are decimal integers read as far as they go (0 without
    // digits), held to the int range.
    static Configuration buildConfiguration(int maxThreads, bool overrideFPU, double defaultAltScoreFactor,
                                            const std::wstring& s1, const std::wstring& s2, const std::wstring& s3,
                                            const std::wstring& s4, const std::wstring& s5, const std::wstring& s6,
                                            const std::wstring& s7, const std::wstring& s8, const std::wstring& s9,
                                            const std::wstring& s10);

    // Appends the files of a comparison-files text: eight sections separated
    // by "?": TAQ, ONTERM, SNV, GNV and ONV files separated by "*", then
    // PNREG and ONREG items CULTURE=FILE and NativeVar items SCRIPT=FILE,
    // separated by "*". A refused text leaves the record as it was.
    static void parseComparisonFiles(const std::wstring& text, Configuration::ComparisonFiles& files);

    // The date rule of that exact name ("EEE" to "IEE"); PxException 31
    // "rule type name" for any other text.
    static Configuration::RuleType parseRuleType(const std::wstring& name);

    // ---- comparisons ----

    // Two flat names under a configured strategy (L"": the default one), or
    // under three override strings; the result is what createCompareData
    // returned. The strategy form builds the first name first, the override
    // form the second, so each reports that name's error when both are bad.
    JavaHandle directorCompare(const FlatName& name1, const FlatName& name2, const std::wstring& strategy,
                               bool explain);
    JavaHandle directorCompare(const FlatName& name1, const FlatName& name2, const std::wstring& surnameOverrides,
                               const std::wstring& givenNameOverrides, const std::wstring& organizationOverrides,
                               bool explain);
    // Two preprocessed names, one byte per character; the result is what
    // createPreprocessedNameCompareData returned. A form with a character
    // above U+00FF, shorter than 4 bytes or not of version 1 is refused with
    // PxException 31 "invalid preprocessed name".
    JavaHandle directorCompare(const std::wstring& name1, const std::wstring& name2, const std::wstring& strategy);
    JavaHandle directorCompare(const std::wstring& name1, const std::wstring& name2,
                               const std::wstring& surnameOverrides, const std::wstring& givenNameOverrides,
                               const std::wstring& organizationOverrides);
    // The preprocessed form of a flat name as lower-case hexadecimal text,
    // two digits a byte.
    std::wstring directorCreatePreprocessedName(const FlatName& name);

    // Override strings into overrides: items KEY=VALUE separated by "^",
    // split at the first "="; empty items are passed over, an item without
    // "=" is refused (PxException 37 with the item), and a later item
    // replaces an earlier one of the same key.
    static void parseCompParmStrings(const std::wstring& surnameOverrides, const std::wstring& givenNameOverrides,
                                     const std::wstring& organizationOverrides, CompParmsOverrides& overrides);

    // ---- search, analysis and names ----

    // Searches the datalists named in `datalists` (joined by "^"; every
    // piece names one, an empty piece the datalist of empty name; an empty
    // text none, so nothing is found) for the flat name under a configured
    // strategy (L"": the default one). The three culture sets are checked
    // first (given name, surname, whole name: PxException 31 "invalid
    // culture set"); category and `categories` keep their two low bits.
    // createSearchResults receives the results' query id and validated
    // query and the number of matches, then setSearchMatch each match in
    // rank order; the result is what createSearchResults returned.
    JavaHandle directorSearch(int queryId, const FlatName& query, const std::wstring& datalists,
                              const std::wstring& strategy, NameCategorySet categories, int maxResults, int threshold);
    // The same under three override strings (see parseCompParmStrings).
    JavaHandle directorSearch(int queryId, NameCategorySet category, Culture nameCulture, Culture surnameCulture,
                              Culture givenNameCulture, int64_t nameCultureSet, int64_t surnameCultureSet,
                              int64_t givenNameCultureSet, const std::wstring& fullName, const std::wstring& surname,
                              const std::wstring& givenName, const std::wstring& givenNameTaq,
                              const std::wstring& surnameTaq, const std::wstring& originalSurname,
                              const std::wstring& originalGivenName, ScriptType scriptType,
                              const std::wstring& datalists, const std::wstring& surnameOverrides,
                              const std::wstring& givenNameOverrides, const std::wstring& organizationOverrides,
                              NameCategorySet categories, int maxResults, int threshold);

    // The readings of a text for searching, reported through
    // createQueryNameList and setQueryName; the result is the list.
    JavaHandle directorAnalyzeForSearch(const std::wstring& fullName, int threshold);
    JavaHandle directorAnalyzeForSearch(NameCategorySet category, const std::wstring& fullName, int threshold);
    JavaHandle directorAnalyzeForSearch(const std::wstring& surname, const std::wstring& givenName, int threshold);

    // A name created from raw text, reported through createName.
    JavaHandle directorCreateName(const std::wstring& fullName);
    JavaHandle directorCreateName(NameCategorySet category, const std::wstring& fullName);
    JavaHandle directorCreateName(const std::wstring& surname, const std::wstring& givenName,
                                  const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                                  Culture surnameCulture, Culture givenNameCulture);

    // ---- datalists and information ----

    // Maintenance of a configured datalist. The name is the short flat name
    // (its culture sets are not looked at): category kept to its two low
    // bits, culture codes checked by Name.
    void directorAddName(const std::wstring& datalist, const FlatName& name, const std::wstring& nameId, bool altParse);
    void directorUpdateName(const std::wstring& datalist, const std::wstring& recordId, const FlatName& name,
                            const std::wstring& nameId, bool altParse);
    void directorDeleteName(const std::wstring& datalist, const std::wstring& recordId);
    // The names stored under the id, through createOriginalNamesList and
    // setOriginalName; the result is the list.
    JavaHandle directorDataFetch(const std::wstring& datalist, const std::wstring& recordId);

    // Names of the configured datalists (catalogue order) and strategies,
    // through the list callbacks of each; the result is the list.
    JavaHandle directorGetDatalistNames();
    JavaHandle directorGetSearchStrategyNames();
    // Through createCategorizeData.
    JavaHandle directorCategorize(const std::wstring& text);

    std::wstring directorGetVersion();
    std::wstring directorGetCultureNameText(Culture culture);
    int64_t directorGetDefinedCultureSet();
    int directorDateCompare(const std::wstring& date1, const std::wstring& date2);
    int directorDateDifference(const std::wstring& date1, const std::wstring& date2);
    static int directorPreprocessedNameVersion();

    // True once a callback has failed in a way that ends the report it
    // belongs to (a Java exception pending): the operation then calls no
    // further setter. Never here; the Java director tells.
    virtual bool reportAborted() const;

    // ---- the service ----

    // The service in place, shared with the caller; null before the first
    // successful initialisation.
    std::shared_ptr<Scoring> scoring() const;
    // The same for an operation that needs it: PxException 31 "director not
    // initialised" when there is none.
    std::shared_ptr<Scoring> scoringForCall() const;
    // Puts a service in place (null: none), to be destroyed by the deleter
    // once the director and every call using it have let go of it. The one
    // it replaces is destroyed here when no call uses it any more; a failure
    // of that teardown is then thrown, the new service being in place all
    // the same.
    void setScoring(Scoring* service, ScoringDeleter deleter);

    // A failure of a service's teardown, which runs in a destructor (of the
    // director, or of the last reference a call held), is kept here for the
    // thread that let go of the service; raiseTeardownFailure throws it.
    static std::exception_ptr& teardownFailure();
    static void raiseTeardownFailure();

private:
    mutable std::mutex scoringMutex_;
    std::shared_ptr<Scoring> scoring_;
};

}  // namespace onomix

namespace Swig {

// The Java half of a director: the VM, and a reference to the Java object,
// weak while the Java object owns the native one.
class ONOMIX_API Director {
public:
    explicit Director(JNIEnv* env);
    virtual ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The env of the calling thread, attaching it when needed (never
    // detached); null when the VM refuses.
    JNIEnv* attach() const;

    // Takes the reference to the Java object once; false when one was held.
    bool swig_set_self(JNIEnv* env, jobject self, bool memOwn, bool weakGlobal);
    // take: the Java object owns the native director (weak reference);
    // otherwise the native director keeps the Java object alive (strong).
    void swig_java_change_ownership(JNIEnv* env, jobject self, bool take);

    bool swig_is_weak() const { return self_ref_is_weak; }
    jobject swig_self_ref() const { return self_ref; }

protected:
    JavaVM* java_vm;
    jobject self_ref;
    bool self_ref_is_weak;
};

// Set by module initialisation: the class scoringSWIGJNI and the ids of its
// 14 static upcall methods, index = slot - 1.
extern jclass jclass_scoringSWIGJNI;
extern jmethodID director_methids[14];

}  // namespace Swig

namespace onomix {

class ONOMIX_API SwigDirector_ScoringDirector : public ScoringDirector, public Swig::Director {
public:
    static constexpr int SLOTS = 14;

    explicit SwigDirector_ScoringDirector(JNIEnv* env);
    ~SwigDirector_ScoringDirector() override;

    // Connects the Java object once and finds out which callbacks its class
    // overrides; only those reach Java.
    void swig_connect_director(JNIEnv* env, jobject self, jclass cls, bool memOwn, bool weakGlobal);
    bool swig_overrides(int slot) const { return slot >= 1 && slot <= SLOTS && overridden[slot - 1]; }

    JavaHandle createQueryNameList(int count) override;
    void setQueryName(JavaHandle list, int index, NameCategorySet category, Culture nameCulture, Culture surnameCulture,
                      Culture givenNameCulture, int64_t nameCultureSet, int64_t surnameCultureSet,
                      int64_t givenNameCultureSet, int parseScore, bool altParse, const std::wstring& fullName,
                      const std::wstring& surname, const std::wstring& givenName, const std::wstring& givenNameTaq,
                      const std::wstring& surnameTaq, const std::wstring& originalSurname,
                      const std::wstring& originalGivenName, ScriptType scriptType) override;
    JavaHandle createDatalistNameList(int count) override;
    void setDatalistName(JavaHandle list, int index, const std::wstring& name) override;
    JavaHandle createSearchStrategyNameList(int count) override;
    void setSearchStrategyName(JavaHandle list, int index, const std::wstring& name) override;
    JavaHandle createCategorizeData(int category, const std::wstring& rule, int score) override;
    JavaHandle createSearchResults(int queryId, NameCategorySet category, Culture nameCulture, Culture surnameCulture,
                                   Culture givenNameCulture, int64_t nameCultureSet, int64_t surnameCultureSet,
                                   int64_t givenNameCultureSet, const std::wstring& fullName,
                                   const std::wstring& surname, const std::wstring& givenName,
                                   const std::wstring& originalSurname, const std::wstring& originalGivenName,
                                   ScriptType scriptType, int matchCount) override;
    void setSearchMatch(JavaHandle results, int index, NameCategorySet category, int nameScore, int surnameScore,
                        int givenNameScore, int nameCount, bool altParse, bool isReg, const std::wstring& fullName,
                        const std::wstring& surname, const std::wstring& givenName, Culture surnameCulture,
                        Culture givenNameCulture, const std::wstring& nameId, const std::wstring& datalist) override;
    JavaHandle createOriginalNamesList(int count) override;
    void setOriginalName(JavaHandle list, int index, NameCategorySet category, bool altParse, bool isReg,
                         const std::wstring& fullName, const std::wstring& surname, const std::wstring& givenName,
                         Culture surnameCulture, Culture givenNameCulture, const std::wstring& nameId) override;
    JavaHandle createCompareData(
        NameCategorySet category1, Culture nameCulture1, Culture surnameCulture1, Culture givenNameCulture1,
        int64_t nameCultureSet1, int64_t surnameCultureSet1, int64_t givenNameCultureSet1,
        const std::wstring& fullName1, const std::wstring& surname1, const std::wstring& givenName1,
        const std::wstring& givenNameTaq1, const std::wstring& surnameTaq1, const std::wstring& originalSurname1,
        const std::wstring& originalGivenName1, ScriptType scriptType1, NameCategorySet category2, Culture nameCulture2,
        Culture surnameCulture2, Culture givenNameCulture2, int64_t nameCultureSet2, int64_t surnameCultureSet2,
        int64_t givenNameCultureSet2, const std::wstring& fullName2, const std::wstring& surname2,
        const std::wstring& givenName2, const std::wstring& givenNameTaq2, const std::wstring& surnameTaq2,
        const std::wstring& originalSurname2, const std::wstring& originalGivenName2, ScriptType scriptType2,
        int nameScore, int surnameScore, int givenNameScore, bool sameCategory, const std::wstring& log) override;
    JavaHandle createPreprocessedNameCompareData(int nameScore, int surnameScore, int givenNameScore) override;
    JavaHandle createName(NameCategorySet category, Culture nameCulture, Culture surnameCulture,
                          Culture givenNameCulture, int64_t nameCultureSet, int64_t surnameCultureSet,
                          int64_t givenNameCultureSet, const std::wstring& fullName, const std::wstring& surname,
                          const std::wstring& givenName, const std::wstring& givenNameTaq,
                          const std::wstring& surnameTaq, const std::wstring& originalSurname,
                          const std::wstring& originalGivenName, ScriptType scriptType) override;
    using ScoringDirector::createCompareData;
    using ScoringDirector::createName;

    bool reportAborted() const override;

private:
    template <typename... A>
    jobject upcall(int slot, bool factory, const A&... args);

    // Starts all false: a director that was never connected makes no Java call.
    bool overridden[SLOTS] = {};
};

}  // namespace onomix

// Codes of the Java exceptions the binding can raise; it raises only
// SWIG_JavaNullPointerException.
enum SWIG_JavaExceptionCodes {
    SWIG_JavaOutOfMemoryError = 1,
    SWIG_JavaIOException,
    SWIG_JavaRuntimeException,
    SWIG_JavaIndexOutOfBoundsException,
    SWIG_JavaArithmeticException,
    SWIG_JavaIllegalArgumentException,
    SWIG_JavaNullPointerException,
    SWIG_JavaDirectorPureVirtual,
    SWIG_JavaUnknownError
};

// Discards any pending Java exception and raises one of the code's class with
// the message (UTF-8). When the class cannot be found or built, the VM's own
// error is left pending instead.
void SWIG_JavaThrowException(JNIEnv* env, SWIG_JavaExceptionCodes code, const char* msg);

namespace onomix {
namespace jni {

// Java String to wide string, one wide character per UTF-16 unit (surrogate
// pairs stay two characters). A null String raises NullPointerException
// "null std::wstring"; when the VM cannot provide the characters its error is
// left pending. Either way false: the export returns its failure value.
ONOMIX_API bool fromJava(JNIEnv* env, jstring s, std::wstring& out);

// A new Java String (a local reference) of a wide string, in UTF-16:
// characters up to U+FFFF pass unchanged (lone surrogates too), U+10000 to
// U+10FFFF become surrogate pairs, anything else U+FFFD. Null with the VM's
// error pending when it cannot be made.
ONOMIX_API jstring toJava(JNIEnv* env, const std::wstring& s);

// The pieces of a text of the binding's delimited strings (datalist names,
// override items, the initialisation strings): every separator ends a
// piece, so neighbouring separators give an empty piece and a trailing one
// an empty last piece; an empty text gives none. Unlike the string class's
// splitter this one reads the whole text: a NUL inside a piece stays there,
// to be refused with the piece, rather than ending the text unseen.
ONOMIX_API std::vector<std::wstring> splitText(const std::wstring& text, wchar_t separator);

// Raises a Java exception of the named class carrying the UTF-8 text.
// Nothing is raised over a Java exception that is already pending; when the
// class or the exception cannot be made, the VM's error is left pending.
void throwJava(JNIEnv* env, const char* className, const std::string& text);

// Inside a catch clause: raises the current native exception in Java as a
// RuntimeException (PxException: its text; other standard exceptions:
// "QLMW000E: " and their text; anything else "QLMW000E: [unknown C++
// exception]"). A pending Java exception is left alone.
void translateFailure(JNIEnv* env);

// Runs body inside the failure translation; failure is the export's result
// when a native exception leaves body.
template <typename R, typename F>
R guarded(JNIEnv* env, R failure, F&& body) {
    try {
        return body();
    } catch (...) {
        translateFailure(env);
        return failure;
    }
}

// Checks a flat name that came in from Java before a name is built from
// it: each culture set must be a valid set (PxException 31 "invalid culture
// set", so this error comes before any error of a culture code), and the
// category keeps its two low bits.
ONOMIX_API void checkFlatName(FlatName& name);

// The Name a flat name from Java stands for: checked as above, then built by
// Name's full constructor, which refuses a bad culture code (PxException 31
// naming the field).
ONOMIX_API Name toName(FlatName flat);

// The flat form of a name going to Java (its category as stored).
ONOMIX_API FlatName toFlatName(const Name& name);

// Raises NullPointerException "null director": the address is 0 or names no
// live director.
void nullDirector(JNIEnv* env);

// The registry of live directors. Creation registers a director, deletion
// takes it out; every export that acts on a director pins it through a
// DirectorRef for the length of the call, so an address of 0, of a deleted
// director or of anything else is never dereferenced, and a director deleted
// while another call still uses it (from another thread, or from a Java
// callback of that very call) is destroyed when the last such call returns.
jlong registerDirector(ScoringDirector* director);

// Takes the director out of the registry and destroys it (now, or when the
// last call using it returns). An address that names no live director does
// nothing. A failure of the service's teardown is thrown.
void deleteDirector(jlong address);

class DirectorRef {
public:
    DirectorRef(JNIEnv* env, jlong address);
    ~DirectorRef();
    DirectorRef(const DirectorRef&) = delete;
    DirectorRef& operator=(const DirectorRef&) = delete;

    explicit operator bool() const { return director_ != nullptr; }
    ScoringDirector* get() const { return director_; }
    ScoringDirector* operator->() const { return director_; }
    ScoringDirector& operator*() const { return *director_; }

private:
    JNIEnv* env_;
    ScoringDirector* director_;
};

// The 15 values of a flat name from Java, its seven Strings converted in
// order; false when one is null or unavailable (its Java exception pending).
bool readFlatName(JNIEnv* env, FlatName& n, jint category, jint nameCulture, jint surnameCulture, jint givenNameCulture,
                  jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName,
                  jstring surname, jstring givenName, jstring givenNameTaq, jstring surnameTaq, jstring originalSurname,
                  jstring originalGivenName, jint scriptType);

// The work of an operation export on the director at the address, inside
// the failure translation and with the director pinned: NullPointerException
// "null director" when there is none, and failure whenever a Java exception
// is raised. When the call let go of a replaced service last, a failure of
// that service's teardown is raised after the call.
template <typename R, typename F>
R onDirectorCall(JNIEnv* env, jlong address, R failure, F&& call) {
    return guarded(env, failure, [&]() -> R {
        DirectorRef d(env, address);
        if (!d) {
            nullDirector(env);
            return failure;
        }
        R result = failure;
        try {
            result = call(*d);
        } catch (...) {
            // The call's own failure is the one to report.
            ScoringDirector::teardownFailure() = nullptr;
            throw;
        }
        ScoringDirector::raiseTeardownFailure();
        return result;
    });
}

}  // namespace jni
}  // namespace onomix

#endif
