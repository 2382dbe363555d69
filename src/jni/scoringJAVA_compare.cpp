// Comparisons through a director: two flat names or two preprocessed names,
// under a configured strategy or three override strings, and the
// preprocessed form of a name as hexadecimal text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Generated from the Java class by javac -h (see scoringJAVA_wrap.cpp).
#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/TextCharacters.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

using onomix::FlatName;
using onomix::ScoringDirector;
using namespace onomix::jni;

namespace onomix {

namespace {

// Both refusals in preprocessedBytes use this one text, so a character above U+00FF and a bad head
// reach the caller as the same PX_INVALID_PARAMETER message.
const char* const INVALID_PREPROCESSED = "invalid preprocessed name";

// A preprocessed name that came in as a String, one byte per character. A
// character above U+00FF is no byte: masking it would compare another name.
// The service reads the category and culture bytes of the head before the
// engine checks the rest, so the head is checked here.
PreprocessedName preprocessedBytes(const std::wstring& text) {
    // Sized to the text up front. Each character becomes the byte at the same index, so the result
    // is exactly as long as the String, with no separator or terminator added.
    PreprocessedName bytes(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Checked before the cast below. U+0141 is 321, above 0xFF, and refuses the whole name;
        // U+00E9 is 233 and passes as the byte 0xE9.
        if (static_cast<uint32_t>(text[i]) > 0xFF)
            throw PxException(PX_INVALID_PARAMETER, std::string(INVALID_PREPROCESSED));
        bytes[i] = static_cast<unsigned char>(text[i]);
    }
    // This runs only after every character has been converted, so a wide character is reported
    // before a bad head. A text of fewer than four bytes is refused even when byte 0 matches.
    // Otherwise byte 0 must equal PreprocessedName::version().
    if (bytes.size() < 4 || bytes[0] != PreprocessedName::version())
        throw PxException(PX_INVALID_PARAMETER, std::string(INVALID_PREPROCESSED));
    return bytes;
}

// Writes two lowercase hex digits per byte, high nibble first, with no prefix or separator. An
// empty name gives an empty text.
std::wstring hexText(const PreprocessedName& bytes) {
    static const wchar_t digits[] = L"0123456789abcdef";
    // Filled with '0' at twice the byte count, and every position is then overwritten. A
    // three-byte name gives six characters.
    std::wstring text(2 * bytes.size(), L'0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // For the byte 0x3A, 0x3A >> 4 is 3 and 0x3A & 0xF is 10, so the pair written is "3a".
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0xF];
    }
    return text;
}

// Each item is a key and its value at the first '=', as a caller of the
// C++ calls gives them in a map; an item without '=' has no value to give
// and is refused as the C++ calls refuse an unknown key (37).
void overrideItems(const std::wstring& text, std::map<std::wstring, std::wstring>& overrides) {
    // Items are cut at '^'. Empty items, which come from neighbouring or trailing separators, are
    // skipped rather than refused, so "A=1^^" yields only A.
    for (const std::wstring& item : splitText(text, L'^')) {
        if (item.empty()) continue;
        const std::size_t eq = item.find(L'=');
        // The refusal carries the whole item as shownText renders it, so the caller sees which
        // item lacked '='.
        if (eq == std::wstring::npos) throw PxException(PX_OVERRIDE_REFUSED, shownText(item));
        // Only the first '=' splits the item: "B=x=y" stores key B with value "x=y", and "C="
        // stores C with an empty value. When a key appears twice, the later value wins, because
        // the map entry is assigned rather than inserted.
        overrides[item.substr(0, eq)] = item.substr(eq + 1);
    }
}

}  // namespace

// Fills the surname, given-name and organisation maps in that order. An item refused in a later
// string throws after the earlier maps were filled, so overrides can hold part of the input. The
// callers here pass a fresh local, which the throw discards before any comparison runs.
void ScoringDirector::parseCompParmStrings(const std::wstring& surnameOverrides, const std::wstring& givenNameOverrides,
                                           const std::wstring& organizationOverrides, CompParmsOverrides& overrides) {
    overrideItems(surnameOverrides, overrides.snOverrides);
    overrideItems(givenNameOverrides, overrides.gnOverrides);
    overrideItems(organizationOverrides, overrides.onOverrides);
}

// Scores two flat names under a named strategy. Both names are converted before the service is
// asked. The Java result is built from the names the service writes back into result, not from the
// ones passed in, together with the three scores, the category match and the log.
JavaHandle ScoringDirector::directorCompare(const FlatName& name1, const FlatName& name2, const std::wstring& strategy,
                                            bool explain) {
    // Holding this shared_ptr copy keeps the service object alive until the method returns.
    const std::shared_ptr<Scoring> service = scoringForCall();
    const Name first = toName(name1);
    const Name second = toName(name2);
    CompareData result;
    service->compare(first, second, strategy, explain, result);
    return createCompareData(toFlatName(result.name1), toFlatName(result.name2), result.nameScore, result.surnameScore,
                             result.givenNameScore, result.sameCategory, result.log);
}

// Same comparison, with three override strings in place of a strategy name. The strings are parsed
// before either name is converted, so a malformed override item is refused before any name work is
// done.
JavaHandle ScoringDirector::directorCompare(const FlatName& name1, const FlatName& name2,
                                            const std::wstring& surnameOverrides,
                                            const std::wstring& givenNameOverrides,
                                            const std::wstring& organizationOverrides, bool explain) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    CompParmsOverrides overrides;
    parseCompParmStrings(surnameOverrides, givenNameOverrides, organizationOverrides, overrides);
    const Name second = toName(name2);
    const Name first = toName(name1);
    CompareData result;
    service->compare(first, second, overrides, explain, result);
    return createCompareData(toFlatName(result.name1), toFlatName(result.name2), result.nameScore, result.surnameScore,
                             result.givenNameScore, result.sameCategory, result.log);
}

// Compares two preprocessed names given as Strings. preprocessedBytes checks name1 before name2,
// so a refusal of name1 stops the call before name2 is read.
JavaHandle ScoringDirector::directorCompare(const std::wstring& name1, const std::wstring& name2,
                                            const std::wstring& strategy) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    const PreprocessedName first = preprocessedBytes(name1);
    const PreprocessedName second = preprocessedBytes(name2);
    PreprocessedNameCompareData result;
    service->compare(first, second, strategy, result);
    // Only three scores come back for preprocessed names: no names, no category flag and no log.
    return createPreprocessedNameCompareData(result.nameScore, result.surnameScore, result.givenNameScore);
}

JavaHandle ScoringDirector::directorCompare(const std::wstring& name1, const std::wstring& name2,
                                            const std::wstring& surnameOverrides,
                                            const std::wstring& givenNameOverrides,
                                            const std::wstring& organizationOverrides) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    const PreprocessedName first = preprocessedBytes(name1);
    const PreprocessedName second = preprocessedBytes(name2);
    CompParmsOverrides overrides;
    // The overrides are parsed only after both names have passed preprocessedBytes, so a bad name
    // is reported ahead of a bad override item.
    parseCompParmStrings(surnameOverrides, givenNameOverrides, organizationOverrides, overrides);
    PreprocessedNameCompareData result;
    service->compare(first, second, overrides, result);
    return createPreprocessedNameCompareData(result.nameScore, result.surnameScore, result.givenNameScore);
}

// Builds the preprocessed form of a flat name through the service and returns it as hex text, two
// characters per byte.
std::wstring ScoringDirector::directorCreatePreprocessedName(const FlatName& name) {
    const std::shared_ptr<Scoring> service = scoringForCall();
    return hexText(service->createPreprocessedName(toName(name)));
}

}  // namespace onomix

// ---------------------------------------------------------------------------
// The exports. A flat name arrives as its 15 values; every String is
// converted before anything else happens.

#define ONOMIX_FLAT_PARAMETERS(n)                                                                                      \
    jint category##n, jint nameCulture##n, jint surnameCulture##n, jint givenNameCulture##n, jlong nameCultureSet##n,  \
        jlong surnameCultureSet##n, jlong givenNameCultureSet##n, jstring fullName##n, jstring surname##n,             \
        jstring givenName##n, jstring givenNameTaq##n, jstring surnameTaq##n, jstring originalSurname##n,              \
        jstring originalGivenName##n, jint scriptType##n

// Pastes the suffix n onto every parameter name, so ONOMIX_READ_FLAT(a, 1) hands category1 through
// scriptType1 to readFlatName and fills a. The macro relies on a variable named env being in scope
// and yields readFlatName's bool.
#define ONOMIX_READ_FLAT(flat, n)                                                                                      \
    readFlatName(env, flat, category##n, nameCulture##n, surnameCulture##n, givenNameCulture##n, nameCultureSet##n,    \
                 surnameCultureSet##n, givenNameCultureSet##n, fullName##n, surname##n, givenName##n, givenNameTaq##n, \
                 surnameTaq##n, originalSurname##n, originalGivenName##n, scriptType##n)

extern "C" {

// Export for the flat-name comparison under a strategy. address selects the director for
// onDirectorCall; the unnamed jclass and jobject are never read.
JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCompare_1_1SWIG_10(
    JNIEnv* env, jclass, jlong address, jobject, ONOMIX_FLAT_PARAMETERS(1), ONOMIX_FLAT_PARAMETERS(2),
    jstring jstrategy, jboolean explain) {
    // guarded wraps the whole body, conversions included, and is given null as the value for this
    // export.
    return guarded(env, jobject(nullptr), [&] {
        FlatName a, b;
        std::wstring strategy;
        // The || chain stops at the first conversion that fails. Later Strings are not read, the
        // director is not called, and null is returned.
        if (!ONOMIX_READ_FLAT(a, 1) || !ONOMIX_READ_FLAT(b, 2) || !fromJava(env, jstrategy, strategy))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            // Any nonzero jboolean counts as true. The JavaHandle from the director is cast to
            // jobject for the return.
            return static_cast<jobject>(d.directorCompare(a, b, strategy, explain != 0));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCompare_1_1SWIG_11(
    JNIEnv* env, jclass, jlong address, jobject, ONOMIX_FLAT_PARAMETERS(1), ONOMIX_FLAT_PARAMETERS(2), jstring jsn,
    jstring jgn, jstring jon, jboolean explain) {
    return guarded(env, jobject(nullptr), [&] {
        FlatName a, b;
        std::wstring sn, gn, on;
        // Five conversions run in argument order: the two names, then the surname, given-name and
        // organisation override Strings.
        if (!ONOMIX_READ_FLAT(a, 1) || !ONOMIX_READ_FLAT(b, 2) || !fromJava(env, jsn, sn) || !fromJava(env, jgn, gn) ||
            !fromJava(env, jon, on))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(d.directorCompare(a, b, sn, gn, on, explain != 0));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCompare_1_1SWIG_12(
    JNIEnv* env, jclass, jlong address, jobject, jstring jname1, jstring jname2, jstring jstrategy) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring name1, name2, strategy;
        // Only String conversion happens here. The check that each name has one byte per character
        // and a valid head is made by preprocessedBytes inside the director call.
        if (!fromJava(env, jname1, name1) || !fromJava(env, jname2, name2) || !fromJava(env, jstrategy, strategy))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(d.directorCompare(name1, name2, strategy));
        });
    });
}

JNIEXPORT jobject JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCompare_1_1SWIG_13(
    JNIEnv* env, jclass, jlong address, jobject, jstring jname1, jstring jname2, jstring jsn, jstring jgn,
    jstring jon) {
    return guarded(env, jobject(nullptr), [&] {
        std::wstring name1, name2, sn, gn, on;
        if (!fromJava(env, jname1, name1) || !fromJava(env, jname2, name2) || !fromJava(env, jsn, sn) ||
            !fromJava(env, jgn, gn) || !fromJava(env, jon, on))
            return jobject(nullptr);
        return onDirectorCall(env, address, jobject(nullptr), [&](ScoringDirector& d) {
            return static_cast<jobject>(d.directorCompare(name1, name2, sn, gn, on));
        });
    });
}

// Export that returns the preprocessed name of one flat name as a Java String, or null when the
// flat name cannot be read.
JNIEXPORT jstring JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1directorCreatePreprocessedName(
    JNIEnv* env, jclass, jlong address, jobject, ONOMIX_FLAT_PARAMETERS(1)) {
    return guarded(env, jstring(nullptr), [&] {
        FlatName n;
        if (!ONOMIX_READ_FLAT(n, 1)) return jstring(nullptr);
        // toJava turns the hex text into a jstring inside the director call.
        return onDirectorCall(env, address, jstring(nullptr),
                              [&](ScoringDirector& d) { return toJava(env, d.directorCreatePreprocessedName(n)); });
    });
}

}  // extern "C"
