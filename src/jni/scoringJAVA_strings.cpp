// Exceptions and strings of the binding: Java exceptions from C++ failures,
// Strings to and from wide texts, flat names to and from names.

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

using onomix::FlatName;
using namespace onomix::jni;

namespace {

// Each row maps a SWIG exception code to the JNI name of the Java class that is thrown for it.
struct JavaExceptionClass {
    SWIG_JavaExceptionCodes code;
    const char* className;
};

// The table is scanned in order, and the row with code 0 ends the scan. Any code not listed
// therefore falls through to UnknownError. Both RuntimeException and DirectorPureVirtual map to
// RuntimeException.
const JavaExceptionClass java_exceptions[] = {
    {SWIG_JavaOutOfMemoryError, "java/lang/OutOfMemoryError"},
    {SWIG_JavaIOException, "java/io/IOException"},
    {SWIG_JavaRuntimeException, "java/lang/RuntimeException"},
    {SWIG_JavaIndexOutOfBoundsException, "java/lang/IndexOutOfBoundsException"},
    {SWIG_JavaArithmeticException, "java/lang/ArithmeticException"},
    {SWIG_JavaIllegalArgumentException, "java/lang/IllegalArgumentException"},
    {SWIG_JavaNullPointerException, "java/lang/NullPointerException"},
    {SWIG_JavaDirectorPureVirtual, "java/lang/RuntimeException"},
    {SWIG_JavaUnknownError, "java/lang/UnknownError"},
    {static_cast<SWIG_JavaExceptionCodes>(0), "java/lang/UnknownError"},
};

// Every C++ failure translated by translateFailure is thrown as this class.
const char* const RUNTIME_EXCEPTION = "java/lang/RuntimeException";

// Writes the UTF-16 form of s into out (room for 2 * s.size() units) and
// returns the number of units.
std::size_t encodeUtf16(const std::wstring& s, jchar* out) {
    std::size_t n = 0;
    for (wchar_t c : s) {
        uint32_t u = static_cast<uint32_t>(c);
        // Values up to 0xFFFF are copied as one unit each.
        if (u <= 0xFFFF) {
            out[n++] = static_cast<jchar>(u);
        } else if (u <= 0x10FFFF) {
            // For example, U+1F600 leaves 0xF600. The high unit is 0xD800 + 0x3D = 0xD83D and the
            // low unit is 0xDC00 + 0x200 = 0xDE00.
            u -= 0x10000;
            out[n++] = static_cast<jchar>(0xD800 + (u >> 10));
            out[n++] = static_cast<jchar>(0xDC00 + (u & 0x3FF));
        } else {
            // Values above 0x10FFFF become U+FFFD. Every character takes at most two units, so 2 *
            // s.size() units always suffice.
            out[n++] = 0xFFFD;
        }
    }
    return n;
}

}  // namespace

// A code not in the table ends at the sentinel row. Any pending exception is cleared first,
// because throwJava does nothing while one is pending.
void SWIG_JavaThrowException(JNIEnv* env, SWIG_JavaExceptionCodes code, const char* msg) {
    const JavaExceptionClass* row = java_exceptions;
    while (row->code != code && row->code != 0) ++row;
    env->ExceptionClear();
    throwJava(env, row->className, msg ? msg : "");
}

namespace onomix {
namespace jni {

// An empty text gives no pieces. Otherwise there is always one more piece than there are
// separators; for example, "A^^B" gives {"A","","B"}.
std::vector<std::wstring> splitText(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    if (text.empty()) return pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(separator); at != std::wstring::npos; at = text.find(separator, start)) {
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// A null String raises a Java NullPointerException and returns false, leaving out unchanged.
bool fromJava(JNIEnv* env, jstring s, std::wstring& out) {
    if (!s) {
        SWIG_JavaThrowException(env, SWIG_JavaNullPointerException, "null std::wstring");
        return false;
    }
    // Copied into a buffer of our own: a VM that keeps strings compact
    // would otherwise build (and free) a UTF-16 copy on every call.
    const jsize n = env->GetStringLength(s);
    // Up to 256 units are copied on the stack, and longer Strings use a heap vector of exactly n
    // units.
    jchar small[256];
    std::vector<jchar> large;
    jchar* units = small;
    if (n > static_cast<jsize>(sizeof small / sizeof small[0])) {
        large.resize(static_cast<std::size_t>(n));
        units = large.data();
    }
    env->GetStringRegion(s, 0, n, units);
    // If the copy failed, the Java exception stays pending and out keeps its old value.
    if (env->ExceptionCheck()) return false;
    // Each UTF-16 unit is widened to one wchar_t.
    out.assign(units, units + n);
    return true;
}

jstring toJava(JNIEnv* env, const std::wstring& s) {
    // The limit keeps 2 * s.size() within INT_MAX, so the unit count always fits a jsize.
    if (s.size() > static_cast<std::size_t>(INT_MAX / 2)) throw std::length_error("string too long for Java");
    jchar small[256];
    std::vector<jchar> large;
    jchar* units = small;
    // There is room for two units per character, so up to 128 characters use the stack buffer and
    // 129 or more use the heap.
    if (2 * s.size() > sizeof small / sizeof small[0]) {
        large.resize(2 * s.size());
        units = large.data();
    }
    std::size_t n = encodeUtf16(s, units);
    jstring js = env->NewString(units, static_cast<jsize>(n));
    // On failure the pending exception is left for Java and null is returned.
    if (env->ExceptionCheck()) {
        if (js) env->DeleteLocalRef(js);
        return nullptr;
    }
    return js;
}

void throwJava(JNIEnv* env, const char* className, const std::string& text) {
    // An exception already pending wins, and no second one replaces it.
    if (env->ExceptionCheck()) return;
    jclass cls = env->FindClass(className);
    if (!cls) return;  // its own error stays pending
    jmethodID ctor = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;)V");
    if (ctor) {
        jstring message = nullptr;
        // toJava can throw std::length_error, and it is caught here because throwJava is called
        // from exception handlers.
        try {
            message = toJava(env, toWstring(text));
        } catch (...) {
            message = nullptr;
        }
        if (message) {
            jobject ex = env->NewObject(cls, ctor, message);
            bool failed = env->ExceptionCheck();
            // The throw happens only when the object was built without error. Both local
            // references are released either way.
            if (ex && !failed) env->Throw(static_cast<jthrowable>(ex));
            if (ex) env->DeleteLocalRef(ex);
            env->DeleteLocalRef(message);
        }
    }
    env->DeleteLocalRef(cls);
}

// The bare throw rethrows the exception currently being handled, so this may only be called from
// inside a catch handler. PxException messages pass unchanged, while other std::exception messages
// get the "QLMW000E: " prefix.
void translateFailure(JNIEnv* env) {
    try {
        try {
            throw;
        } catch (const PxException& e) {
            throwJava(env, RUNTIME_EXCEPTION, e.what());
        } catch (const std::exception& e) {
            ustring text;
            text.format("QLMW000E: %s", e.what());
            throwJava(env, RUNTIME_EXCEPTION, text);
        } catch (...) {
            throwJava(env, RUNTIME_EXCEPTION, "QLMW000E: [unknown C++ exception]");
        }
    } catch (...) {
        // Nothing is left to report with; the export still returns normally.
    }
}

// A CultureSet is built from each of the three set values, then the category is masked to BOTHSET.
// The name is changed in place.
void checkFlatName(FlatName& name) {
    CultureSet nameSet(name.nameCultureSet);
    CultureSet surnameSet(name.surnameCultureSet);
    CultureSet givenNameSet(name.givenNameCultureSet);
    name.category &= BOTHSET;
}

// flat is a copy, so checkFlatName's masking does not reach the caller's FlatName.
Name toName(FlatName flat) {
    checkFlatName(flat);
    return Name(flat.category, flat.fullName, flat.surname, flat.givenName, flat.givenNameTaq, flat.surnameTaq,
                flat.originalSurname, flat.originalGivenName, flat.scriptType, flat.nameCulture, flat.surnameCulture,
                flat.givenNameCulture, flat.nameCultureSet, flat.surnameCultureSet, flat.givenNameCultureSet);
}

// Each field is copied across, and the three culture sets are stored as their value().
FlatName toFlatName(const Name& name) {
    FlatName flat;
    flat.category = name.category;
    flat.nameCulture = name.nameCulture;
    flat.surnameCulture = name.surnameCulture;
    flat.givenNameCulture = name.givenNameCulture;
    flat.nameCultureSet = name.nameCultureSet.value();
    flat.surnameCultureSet = name.surnameCultureSet.value();
    flat.givenNameCultureSet = name.givenNameCultureSet.value();
    flat.fullName = name.fullName;
    flat.surname = name.surname;
    flat.givenName = name.givenName;
    flat.givenNameTaq = name.givenNameTaq;
    flat.surnameTaq = name.surnameTaq;
    flat.originalSurname = name.originalSurname;
    flat.originalGivenName = name.originalGivenName;
    flat.scriptType = name.scriptType;
    return flat;
}

void nullDirector(JNIEnv* env) { SWIG_JavaThrowException(env, SWIG_JavaNullPointerException, "null director"); }

// The numeric fields are stored first, then the seven texts in order. Reading stops at the first
// failure, which leaves n partly filled and returns false.
bool readFlatName(JNIEnv* env, FlatName& n, jint category, jint nameCulture, jint surnameCulture, jint givenNameCulture,
                  jlong nameCultureSet, jlong surnameCultureSet, jlong givenNameCultureSet, jstring fullName,
                  jstring surname, jstring givenName, jstring givenNameTaq, jstring surnameTaq, jstring originalSurname,
                  jstring originalGivenName, jint scriptType) {
    n.category = category;
    n.nameCulture = nameCulture;
    n.surnameCulture = surnameCulture;
    n.givenNameCulture = givenNameCulture;
    n.nameCultureSet = nameCultureSet;
    n.surnameCultureSet = surnameCultureSet;
    n.givenNameCultureSet = givenNameCultureSet;
    n.scriptType = scriptType;
    return fromJava(env, fullName, n.fullName) && fromJava(env, surname, n.surname) &&
           fromJava(env, givenName, n.givenName) && fromJava(env, givenNameTaq, n.givenNameTaq) &&
           fromJava(env, surnameTaq, n.surnameTaq) && fromJava(env, originalSurname, n.originalSurname) &&
           fromJava(env, originalGivenName, n.originalGivenName);
}

}  // namespace jni
}  // namespace onomix
