// The native side of the binding inside a VM of the test's own (started once
// per process, under -Xcheck:jni): string conversions, the upcalls of the
// director, Java exceptions pending across callbacks, local references,
// the translation of native failures and the order of destruction.

#include <gtest/gtest.h>

#include <jni.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"
#include "jni/scoringJAVA_wrap.h"
#include "runtime/pxexcept.h"

using onomix::ScoringDirector;
using onomix::SwigDirector_ScoringDirector;

namespace {

JNIEnv* startVm() {
    static JNIEnv* env = nullptr;
    if (env) return env;
    std::string classpath = std::string("-Djava.class.path=") + ONOMIX_JNI_CLASSPATH;
    std::string library = std::string("-Donomix.library=") + ONOMIX_JNI_LIBRARY;
    JavaVMOption options[3] = {};
    options[0].optionString = const_cast<char*>(classpath.c_str());
    options[1].optionString = const_cast<char*>(library.c_str());
    options[2].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args = {};
    args.version = JNI_VERSION_10;
    args.nOptions = 3;
    args.options = options;
    JavaVM* vm = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) env = nullptr;
    return env;
}

class JniTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = startVm();
        ASSERT_NE(nullptr, env) << "the Java VM did not start";
        ASSERT_EQ(0, env->PushLocalFrame(64));
        // Loading the class loads the library and initialises the module.
        jni = findClass("com/tarvel/zyl/pxs/scoringSWIGJNI");
        ASSERT_NE(nullptr, jni);
    }

    void TearDown() override {
        if (!env) return;
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "a Java exception was left pending";
        }
        env->PopLocalFrame(nullptr);
    }

    // The value of a JNI call that must not raise: the VM's checks want the
    // exception test after every call into Java.
    template <typename T>
    T checked(T value) {
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << "unexpected Java exception";
        }
        return value;
    }

    jclass findClass(const char* name) {
        jclass c = env->FindClass(name);
        if (!c) {
            env->ExceptionDescribe();
            ADD_FAILURE() << "class not found: " << name;
        }
        return c;
    }

    // A new Java director of the class (its constructor creates and connects
    // the native half).
    jobject newDirector(const char* className) {
        jclass c = findClass(className);
        return checked(env->NewObject(c, env->GetMethodID(c, "<init>", "()V")));
    }

    jlong address(jobject director) {
        jclass c = findClass("com/tarvel/zyl/pxs/ScoringDirector");
        jmethodID m = env->GetStaticMethodID(c, "getCPtr", "(Lcom/tarvel/zyl/pxs/ScoringDirector;)J");
        return checked(env->CallStaticLongMethod(c, m, director));
    }

    SwigDirector_ScoringDirector* native(jobject director) {
        // The address is that of the ScoringDirector, the first base.
        return static_cast<SwigDirector_ScoringDirector*>(reinterpret_cast<ScoringDirector*>(address(director)));
    }

    int intField(jobject o, const char* name) {
        return env->GetIntField(o, env->GetFieldID(env->GetObjectClass(o), name, "I"));
    }

    std::u16string units(jstring s) {
        const jchar* c = env->GetStringChars(s, nullptr);
        std::u16string u(c, c + env->GetStringLength(s));
        env->ReleaseStringChars(s, c);
        return u;
    }

    jstring newString(const std::u16string& u) {
        return env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
    }

    // Class and message of the pending Java exception, which is cleared;
    // empty when none is pending.
    std::pair<std::string, std::u16string> takeException() {
        jthrowable t = env->ExceptionOccurred();
        if (!t) return {};
        env->ExceptionClear();
        jclass c = env->GetObjectClass(t);
        jstring n = static_cast<jstring>(checked(
            env->CallObjectMethod(c, env->GetMethodID(env->GetObjectClass(c), "getName", "()Ljava/lang/String;"))));
        jstring m = static_cast<jstring>(
            checked(env->CallObjectMethod(t, env->GetMethodID(c, "getMessage", "()Ljava/lang/String;"))));
        std::u16string name = units(n);
        return {std::string(name.begin(), name.end()), m ? units(m) : u""};
    }

    // Argument i of the RecordingDirector's last call.
    jobject lastArgument(jobject recorder, int i) {
        jclass rc = env->GetObjectClass(recorder);
        jobject call = checked(env->CallObjectMethod(
            recorder, env->GetMethodID(rc, "last", "()Lcom/tarvel/zyl/pxs/tests/RecordingDirector$Call;")));
        jobject args = checked(
            env->CallObjectMethod(call, env->GetMethodID(env->GetObjectClass(call), "args", "()Ljava/util/List;")));
        return checked(env->CallObjectMethod(
            args, env->GetMethodID(env->GetObjectClass(args), "get", "(I)Ljava/lang/Object;"), i));
    }

    void deleteDirector(jlong address) {
        Java_com_tarvel_zyl_pxs_scoringSWIGJNI_delete_1ScoringDirector(env, jni, address);
    }

    JNIEnv* env = nullptr;
    jclass jni = nullptr;
};

// ---------------------------------------------------------------------------
// Strings.

TEST_F(JniTest, StringsInKeepEveryUtf16UnitAsOneWideCharacter) {
    struct Case {
        std::u16string java;
        std::wstring wide;
    };
    const Case cases[] = {
        {u"", L""},
        {u"Smith", L"Smith"},
        {u"\U0001D11E", std::wstring{wchar_t(0xD834), wchar_t(0xDD1E)}},
        {std::u16string{0xD800}, std::wstring{wchar_t(0xD800)}},
        {std::u16string{u'a', 0, u'b'}, std::wstring{L'a', 0, L'b'}},
        {u"\uFFFF\u00e9", std::wstring{wchar_t(0xFFFF), wchar_t(0xE9)}},
    };
    for (const Case& c : cases) {
        std::wstring out = L"stale";
        ASSERT_TRUE(onomix::jni::fromJava(env, newString(c.java), out));
        EXPECT_EQ(c.wide, out);
    }
    std::wstring out;
    EXPECT_FALSE(onomix::jni::fromJava(env, nullptr, out));
    auto e = takeException();
    EXPECT_EQ("java.lang.NullPointerException", e.first);
    EXPECT_EQ(u"null std::wstring", e.second);
}

TEST_F(JniTest, StringsOutBecomeUtf16WithSurrogatePairs) {
    struct Case {
        std::wstring wide;
        std::u16string java;
    };
    std::wstring longWide(300, L'x');
    longWide[150] = wchar_t(0x1F600);
    std::u16string longJava(150, u'x');
    longJava += u"\U0001F600";
    longJava += std::u16string(149, u'x');
    const Case cases[] = {
        {L"", u""},
        {std::wstring{wchar_t(0x1D11E)}, u"\U0001D11E"},
        {std::wstring{wchar_t(0x10000), wchar_t(0x10FFFF)}, std::u16string{0xD800, 0xDC00, 0xDBFF, 0xDFFF}},
        // Nothing above U+10FFFF is a character.
        {std::wstring{L'a', wchar_t(0x110000), L'b'}, u"a\uFFFDb"},
        {std::wstring{wchar_t(-1)}, u"\uFFFD"},
        // The two surrogates of a pair that came in stay as they are, and so
        // does a lone one.
        {std::wstring{wchar_t(0xD834), wchar_t(0xDD1E), wchar_t(0xDC00)}, std::u16string{0xD834, 0xDD1E, 0xDC00}},
        {std::wstring{L'a', 0, wchar_t(0xFFFF)}, std::u16string{u'a', 0, 0xFFFF}},
        {longWide, longJava},
    };
    for (const Case& c : cases) {
        jstring s = onomix::jni::toJava(env, c.wide);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(c.java, units(s));
    }
}

TEST_F(JniTest, UpcallsPassStringsInUtf16) {
    jobject recorder = newDirector("com/tarvel/zyl/pxs/tests/RecordingDirector");
    SwigDirector_ScoringDirector* d = native(recorder);
    std::wstring clef{wchar_t(0x1D11E)};
    ASSERT_NE(nullptr, d->createName(1, -1, 2, 3, 0, 0, 0, L"", clef, L"G", L"", L"", L"", L"", 0));
    jstring surname = static_cast<jstring>(lastArgument(recorder, 8));
    EXPECT_EQ(u"\U0001D11E", units(surname));
    deleteDirector(address(recorder));
}

// ---------------------------------------------------------------------------
// Which callbacks reach Java.

TEST_F(JniTest, OnlyTheCallbacksAJavaClassOverridesReachJava) {
    struct Case {
        const char* className;
        std::vector<int> overridden;
    };
    const Case cases[] = {
        {"com/tarvel/zyl/pxs/ScoringDirector", {}},
        {"com/tarvel/zyl/pxs/DefaultScoringDirector", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"com/tarvel/zyl/pxs/tests/ThrowingDirector", {2, 8, 9, 14, 1}},
        {"com/tarvel/zyl/pxs/tests/WeakStringsDirector", {9}},
    };
    for (const Case& c : cases) {
        jobject director = newDirector(c.className);
        SwigDirector_ScoringDirector* d = native(director);
        for (int slot = 1; slot <= SwigDirector_ScoringDirector::SLOTS; ++slot) {
            bool expected = std::find(c.overridden.begin(), c.overridden.end(), slot) != c.overridden.end();
            EXPECT_EQ(expected, d->swig_overrides(slot)) << c.className << " slot " << slot;
        }
        deleteDirector(address(director));
    }
}

TEST_F(JniTest, ADirectorNeverConnectedMakesNoJavaCall) {
    jlong a = Java_com_tarvel_zyl_pxs_scoringSWIGJNI_new_1ScoringDirector(env, jni);
    ASSERT_NE(0, a);
    ScoringDirector* d = reinterpret_cast<ScoringDirector*>(a);
    // Were the flags unset, these would look for a Java object that was never
    // connected and raise "null upcall object".
    EXPECT_EQ(nullptr, d->createQueryNameList(2));
    EXPECT_EQ(nullptr, d->createPreprocessedNameCompareData(1, 2, 3));
    d->setDatalistName(nullptr, 0, L"names");
    EXPECT_FALSE(env->ExceptionCheck());

    // Neither a connection without a Java object nor a change of ownership
    // before any connection takes a reference; the real connection then
    // still works.
    jobject recorder = newDirector("com/tarvel/zyl/pxs/tests/RecordingDirector");
    jlong own = address(recorder);
    Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1director_1connect(env, jni, nullptr, a, JNI_TRUE, JNI_TRUE);
    Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1change_1ownership(env, jni, recorder, a, JNI_FALSE);
    EXPECT_EQ(nullptr, static_cast<SwigDirector_ScoringDirector*>(d)->swig_self_ref());
    Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1director_1connect(env, jni, recorder, a, JNI_TRUE,
                                                                              JNI_TRUE);
    EXPECT_TRUE(static_cast<SwigDirector_ScoringDirector*>(d)->swig_is_weak());
    EXPECT_NE(nullptr, d->createQueryNameList(2));
    EXPECT_FALSE(env->ExceptionCheck());
    deleteDirector(a);
    EXPECT_EQ(1, intField(recorder, "disconnects"));
    deleteDirector(own);
}

// ---------------------------------------------------------------------------
// Java exceptions and local references inside one export.

TEST_F(JniTest, OnceACallbackThrowsNothingMoreGoesToJava) {
    jobject thrower = newDirector("com/tarvel/zyl/pxs/tests/ThrowingDirector");
    SwigDirector_ScoringDirector* d = native(thrower);
    // What a search does: the results object, then one setter per match.
    onomix::JavaHandle results =
        d->createSearchResults(5, 1, -1, -1, -1, 0, 0, 0, L"John Smith", L"Smith", L"John", L"", L"", 0, 3);
    EXPECT_EQ(nullptr, results);
    ASSERT_TRUE(env->ExceptionCheck());
    for (int i = 0; i < 3; ++i) {
        d->setSearchMatch(results, i, 1, 90, 90, 90, 1, false, false, L"John Smith", L"Smith", L"John", 1, 1, L"id",
                          L"names");
    }
    EXPECT_EQ(nullptr, d->createName(1, -1, -1, -1, 0, 0, 0, L"", L"Smith", L"John", L"", L"", L"", L"", 0));
    // Still the first exception: neither the setters nor the second factory
    // (which would have thrown one of its own) reached Java.
    auto e = takeException();
    EXPECT_EQ("java.lang.IllegalStateException", e.first);
    EXPECT_EQ(u"createSearchResults refused", e.second);
    EXPECT_EQ(0, intField(thrower, "setterCalls"));
    // Without a pending exception the setters reach Java again.
    d->setSearchMatch(nullptr, 0, 1, 90, 90, 90, 1, false, false, L"", L"", L"", 1, 1, L"", L"");
    EXPECT_EQ(1, intField(thrower, "setterCalls"));
    deleteDirector(address(thrower));
}

TEST_F(JniTest, AHundredThousandSetterUpcallsLeaveNoLocalReferences) {
    jobject director = newDirector("com/tarvel/zyl/pxs/tests/WeakStringsDirector");
    SwigDirector_ScoringDirector* d = native(director);
    const int matches = 100000;
    // One frame, as one search export reporting all its matches; its
    // capacity is far below what leaked references would need.
    ASSERT_EQ(0, env->PushLocalFrame(16));
    for (int i = 0; i < matches; ++i) {
        d->setSearchMatch(nullptr, i, 1, 90, 80, 70, 1, false, true, L"John Smith", L"Smith", L"John", 1, 1,
                          L"id" + std::to_wstring(i), L"names");
    }
    ASSERT_FALSE(env->ExceptionCheck());
    jclass c = env->GetObjectClass(director);
    EXPECT_EQ(matches, checked(env->CallIntMethod(director, env->GetMethodID(c, "seenCount", "()I"))));
    // Every String handed over is garbage once its upcall returned, unless a
    // local reference still holds it.
    EXPECT_EQ(0, checked(env->CallIntMethod(director, env->GetMethodID(c, "aliveAfterCollection", "()I"))));
    env->PopLocalFrame(nullptr);
    deleteDirector(address(director));
}

// ---------------------------------------------------------------------------
// Addresses that are no live director.

TEST_F(JniTest, AnAddressThatIsNoLiveDirectorIsNeverUsed) {
    jobject recorder = newDirector("com/tarvel/zyl/pxs/tests/RecordingDirector");
    long notADirector[8] = {};
    jlong bogus = reinterpret_cast<jlong>(&notADirector);
    const jlong addresses[] = {0, bogus};
    for (jlong a : addresses) {
        EXPECT_EQ(nullptr, Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createQueryNameList(env, jni, a,
                                                                                                       recorder, 1));
        auto e = takeException();
        EXPECT_EQ("java.lang.NullPointerException", e.first);
        EXPECT_EQ(u"null director", e.second);
        // Connection, change of ownership and deletion do nothing.
        Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1director_1connect(env, jni, recorder, a, JNI_TRUE,
                                                                                  JNI_TRUE);
        Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1change_1ownership(env, jni, recorder, a, JNI_FALSE);
        deleteDirector(a);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    for (long x : notADirector) EXPECT_EQ(0, x);
    deleteDirector(address(recorder));
}

// ---------------------------------------------------------------------------
// Destruction: the Java object is told before the service goes, and a
// failure of the service's teardown reaches Java.

struct Teardown {
    JNIEnv* env = nullptr;
    jobject director = nullptr;
    int deletions = 0;
    int disconnectsSeen = -1;
    int failure = 0;  // 0 none, 1 PxException, 2 std::exception, 3 anything else
};
Teardown teardown;

void deleteFakeScoring(onomix::Scoring*) {
    ++teardown.deletions;
    // Nothing but exception handling while a Java exception is pending.
    if (teardown.env->ExceptionCheck()) {
        teardown.disconnectsSeen = -2;
    } else {
        jclass c = teardown.env->GetObjectClass(teardown.director);
        teardown.disconnectsSeen =
            teardown.env->GetIntField(teardown.director, teardown.env->GetFieldID(c, "disconnects", "I"));
        teardown.env->DeleteLocalRef(c);
    }
    switch (teardown.failure) {
    case 1:
        throw onomix::PxException(onomix::PX_INVALID_PARAMETER, "invalid culture set");
    case 2:
        throw std::runtime_error("lock lost \xc3\x9c \xf0\x9d\x84\x9e");
    case 3:
        throw 42;
    }
}

TEST_F(JniTest, DeletionTellsTheJavaObjectBeforeTheServiceGoes) {
    jobject recorder = newDirector("com/tarvel/zyl/pxs/tests/RecordingDirector");
    teardown = Teardown();
    teardown.env = env;
    teardown.director = recorder;
    int fakeScoring = 0;
    native(recorder)->setScoring(reinterpret_cast<onomix::Scoring*>(&fakeScoring), deleteFakeScoring);
    jlong a = address(recorder);
    deleteDirector(a);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(1, teardown.deletions);
    EXPECT_EQ(1, teardown.disconnectsSeen);
    deleteDirector(a);
    EXPECT_EQ(1, teardown.deletions);
    EXPECT_EQ(1, intField(recorder, "disconnects"));
}

TEST_F(JniTest, AFailingTeardownIsRaisedInJavaUnlessAnExceptionIsPending) {
    struct Case {
        int failure;
        bool pendingBefore;
        const char* javaClass;
        std::u16string message;
    };
    const Case cases[] = {
        {1, false, "java.lang.RuntimeException", u"QLMW031E: invalid culture set"},
        // Non-ASCII text arrives as written, not mangled by modified UTF-8.
        {2, false, "java.lang.RuntimeException", u"QLMW000E: lock lost \u00dc \U0001D11E"},
        {3, false, "java.lang.RuntimeException", u"QLMW000E: [unknown C++ exception]"},
        // An exception already pending wins; nothing is raised over it.
        {2, true, "java.lang.IllegalStateException", u"earlier"},
    };
    for (const Case& c : cases) {
        jobject recorder = newDirector("com/tarvel/zyl/pxs/tests/RecordingDirector");
        teardown = Teardown();
        teardown.env = env;
        teardown.director = recorder;
        teardown.failure = c.failure;
        int fakeScoring = 0;
        native(recorder)->setScoring(reinterpret_cast<onomix::Scoring*>(&fakeScoring), deleteFakeScoring);
        jlong a = address(recorder);
        if (c.pendingBefore) env->ThrowNew(findClass("java/lang/IllegalStateException"), "earlier");
        deleteDirector(a);
        auto e = takeException();
        EXPECT_EQ(c.javaClass, e.first) << "failure " << c.failure;
        EXPECT_EQ(c.message, e.second) << "failure " << c.failure;
        EXPECT_EQ(1, teardown.deletions);
        EXPECT_EQ(c.pendingBefore ? -2 : 1, teardown.disconnectsSeen);
        EXPECT_EQ(1, intField(recorder, "disconnects"));
        // The director is gone all the same.
        EXPECT_EQ(nullptr, Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1createQueryNameList(env, jni, a,
                                                                                                       recorder, 1));
        EXPECT_EQ(u"null director", takeException().second);
    }
}

}  // namespace
