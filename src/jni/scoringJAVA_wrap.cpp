/*
 * Connects a native scoring service to Java callbacks over JNI. ScoringDirector holds the shared
 * Scoring service and default callbacks that build nothing, and SwigDirector_ScoringDirector
 * overrides each callback to call a static method of the Java class scoringSWIGJNI, passing the
 * Java director object as the first argument. Java knows a director only by its address. The
 * registry of live directors lets exports pin one through DirectorRef, so a deletion asked for
 * while an export runs is carried out by the last unpin. The module init export must run before
 * upcalls reach Java, and connecting records the Java self reference and which callbacks its class
 * overrides. A failed service teardown waits in a per-thread slot until the code that let go of
 * the service rethrows it.
 */
#include "jni/scoringJAVA_wrap.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

// Generated from the Java class by javac -h: every export below must match
// its declaration there, so a signature that drifts from the Java side does
// not compile.
#include "com_tarvel_zyl_pxs_scoringSWIGJNI.h"
#include "runtime/pxexcept.h"
#include "runtime/ustring.h"

using onomix::FlatName;
using onomix::JavaHandle;
using onomix::ScoringDirector;
using onomix::SwigDirector_ScoringDirector;
using namespace onomix::jni;

// ---------------------------------------------------------------------------
// ScoringDirector: the callbacks do nothing until a subclass forwards them.

namespace onomix {

namespace {

// The deleter of a shared service. The teardown may fail (its locks), and it
// runs in whichever destructor lets go of the service last, which cannot
// pass that on: the failure is kept for the code that let go.
struct KeepTeardownFailure {
    // The deleter given to setScoring, called by whichever owner of the shared service releases it
    // last.
    ScoringDirector::ScoringDeleter deleter;

    // Must not throw, because it runs inside the release of a shared_ptr, often from a destructor.
    // An exception from the deleter is caught and parked in the releasing thread's slot instead.
    void operator()(Scoring* s) const noexcept {
        try {
            deleter(s);
        } catch (...) {
            // If a failure is already parked on this thread and not yet raised, this one replaces
            // it.
            ScoringDirector::teardownFailure() = std::current_exception();
        }
    }
};

}  // namespace

// The director's own reference goes with its members; the service goes with
// it unless a call still uses it, and a director is destroyed only once no
// call on it is running.
ScoringDirector::~ScoringDirector() = default;

// There is one slot per thread, so a failure is seen by the thread whose release ran the deleter.
// It is returned by reference so callers can store into it and take it out.
std::exception_ptr& ScoringDirector::teardownFailure() {
    static thread_local std::exception_ptr failure;
    return failure;
}

// The exchange empties the slot before rethrowing, so one failure is raised once; with an empty
// slot this returns normally. Any failure parked earlier on this thread and not yet raised comes
// out here too.
void ScoringDirector::raiseTeardownFailure() {
    std::exception_ptr failure = std::exchange(teardownFailure(), nullptr);
    if (failure) std::rethrow_exception(failure);
}

// The copy is taken under the lock and shares ownership, so the caller can keep using the service
// after setScoring swaps in another one. The old service is torn down when the last copy goes.
std::shared_ptr<Scoring> ScoringDirector::scoring() const {
    std::lock_guard<std::mutex> lock(scoringMutex_);
    return scoring_;
}

// For calls that need a service. If the service was never set, or was cleared by a null service,
// this throws PxException with PX_INVALID_PARAMETER.
std::shared_ptr<Scoring> ScoringDirector::scoringForCall() const {
    std::shared_ptr<Scoring> s = scoring();
    if (!s) throw PxException(PX_INVALID_PARAMETER, std::string("director not initialised"));
    return s;
}

// Installs service with its deleter, or clears the service when service is null; only the swap is
// under the lock. If the director held the last reference to the old service, its deleter runs
// here and raiseTeardownFailure rethrows any failure. If a call still holds a copy, the teardown
// happens when that copy goes, and its failure lands in that thread's slot.
void ScoringDirector::setScoring(Scoring* service, ScoringDeleter deleter) {
    // Should the reference itself fail to come about, the deleter has
    // already destroyed the service and the old one stays.
    std::shared_ptr<Scoring> next;
    // Wrapping the deleter routes its failure into the slot rather than out of the shared_ptr
    // release.
    if (service) next = std::shared_ptr<Scoring>(service, KeepTeardownFailure{deleter});
    std::shared_ptr<Scoring> old;
    {
        std::lock_guard<std::mutex> lock(scoringMutex_);
        old = std::exchange(scoring_, std::move(next));
    }
    // Outside the lock: a teardown takes long, and other calls only need
    // the new service.
    old.reset();
    // Raised only after the swap, so the new service is installed even when the old one's teardown
    // failed.
    raiseTeardownFailure();
}

// The base callbacks: each factory returns a null handle and each setter does nothing.
// SwigDirector_ScoringDirector overrides them to reach Java.
JavaHandle ScoringDirector::createQueryNameList(int) { return nullptr; }
void ScoringDirector::setQueryName(JavaHandle, int, NameCategorySet, Culture, Culture, Culture, int64_t, int64_t,
                                   int64_t, int, bool, const std::wstring&, const std::wstring&, const std::wstring&,
                                   const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                                   ScriptType) {}
JavaHandle ScoringDirector::createDatalistNameList(int) { return nullptr; }
void ScoringDirector::setDatalistName(JavaHandle, int, const std::wstring&) {}
JavaHandle ScoringDirector::createSearchStrategyNameList(int) { return nullptr; }
void ScoringDirector::setSearchStrategyName(JavaHandle, int, const std::wstring&) {}
JavaHandle ScoringDirector::createCategorizeData(int, const std::wstring&, int) { return nullptr; }
JavaHandle ScoringDirector::createSearchResults(int, NameCategorySet, Culture, Culture, Culture, int64_t, int64_t,
                                                int64_t, const std::wstring&, const std::wstring&, const std::wstring&,
                                                const std::wstring&, const std::wstring&, ScriptType, int) {
    return nullptr;
}
void ScoringDirector::setSearchMatch(JavaHandle, int, NameCategorySet, int, int, int, int, bool, bool,
                                     const std::wstring&, const std::wstring&, const std::wstring&, Culture, Culture,
                                     const std::wstring&, const std::wstring&) {}
JavaHandle ScoringDirector::createOriginalNamesList(int) { return nullptr; }
void ScoringDirector::setOriginalName(JavaHandle, int, NameCategorySet, bool, bool, const std::wstring&,
                                      const std::wstring&, const std::wstring&, Culture, Culture, const std::wstring&) {
}
JavaHandle ScoringDirector::createCompareData(NameCategorySet, Culture, Culture, Culture, int64_t, int64_t, int64_t,
                                              const std::wstring&, const std::wstring&, const std::wstring&,
                                              const std::wstring&, const std::wstring&, const std::wstring&,
                                              const std::wstring&, ScriptType, NameCategorySet, Culture, Culture,
                                              Culture, int64_t, int64_t, int64_t, const std::wstring&,
                                              const std::wstring&, const std::wstring&, const std::wstring&,
                                              const std::wstring&, const std::wstring&, const std::wstring&, ScriptType,
                                              int, int, int, bool, const std::wstring&) {
    return nullptr;
}
JavaHandle ScoringDirector::createPreprocessedNameCompareData(int, int, int) { return nullptr; }
JavaHandle ScoringDirector::createName(NameCategorySet, Culture, Culture, Culture, int64_t, int64_t, int64_t,
                                       const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, ScriptType) {
    return nullptr;
}

// Passes the fields in the parameter order of the long overload. Neighbouring parameters share
// types (three Culture, three int64_t, seven wstring), so a swapped pair would still compile; the
// order must be checked against that signature by hand.
JavaHandle ScoringDirector::createName(const FlatName& n) {
    return createName(n.category, n.nameCulture, n.surnameCulture, n.givenNameCulture, n.nameCultureSet,
                      n.surnameCultureSet, n.givenNameCultureSet, n.fullName, n.surname, n.givenName, n.givenNameTaq,
                      n.surnameTaq, n.originalSurname, n.originalGivenName, n.scriptType);
}

// Uses the same per-name order as createName: a's fifteen fields, then b's fifteen, then the three
// scores, the flag and the log, filling the long overload's 35 parameters.
JavaHandle ScoringDirector::createCompareData(const FlatName& a, const FlatName& b, int nameScore, int surnameScore,
                                              int givenNameScore, bool sameCategory, const std::wstring& log) {
    return createCompareData(a.category, a.nameCulture, a.surnameCulture, a.givenNameCulture, a.nameCultureSet,
                             a.surnameCultureSet, a.givenNameCultureSet, a.fullName, a.surname, a.givenName,
                             a.givenNameTaq, a.surnameTaq, a.originalSurname, a.originalGivenName, a.scriptType,
                             b.category, b.nameCulture, b.surnameCulture, b.givenNameCulture, b.nameCultureSet,
                             b.surnameCultureSet, b.givenNameCultureSet, b.fullName, b.surname, b.givenName,
                             b.givenNameTaq, b.surnameTaq, b.originalSurname, b.originalGivenName, b.scriptType,
                             nameScore, surnameScore, givenNameScore, sameCategory, log);
}

}  // namespace onomix

// ---------------------------------------------------------------------------
// The registry of live directors.

namespace onomix {
namespace jni {

namespace {

// Bookkeeping for one live director. pins counts the DirectorRefs using it right now, and deleted
// records that Java asked for its deletion. An entry with deleted set remains only while pins is
// above zero.
struct Entry {
    int pins = 0;
    bool deleted = false;
};

// Guards the registry map and every Entry in it. It is held only for map work, never while a
// director is destroyed.
std::mutex registryMutex;

// Never destroyed: directors may still be deleted while the process exits
// (the Java cleaner thread), after static destructors have run.
std::unordered_map<ScoringDirector*, Entry>& registry() {
    // Built on first use; the language runs this initialisation once even when threads race to the
    // first call.
    static auto* live = new std::unordered_map<ScoringDirector*, Entry>();
    return *live;
}

// Returns the director for an address Java passed, with its pin count raised. It returns null for
// 0, for an address not registered, or for a director already marked deleted, so no new use begins
// once deletion was asked for. Each non-null result needs exactly one unpin.
ScoringDirector* pin(jlong address) {
    if (address == 0) return nullptr;
    // Only a key until it is found: nothing is read through it before.
    ScoringDirector* d = reinterpret_cast<ScoringDirector*>(address);
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry().find(d);
    if (it == registry().end() || it->second.deleted) return nullptr;
    ++it->second.pins;
    return d;
}

// True when the caller held the last pin of a deleted director and must
// destroy it.
bool unpin(ScoringDirector* d) {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto it = registry().find(d);
    if (it == registry().end()) return false;
    // Example: a deleted director with 2 pins. The first unpin leaves 1 and returns false; the
    // second reaches 0, erases the entry and returns true. A director that is not deleted keeps
    // its entry at 0 pins.
    if (--it->second.pins > 0 || !it->second.deleted) return false;
    registry().erase(it);
    return true;
}

// The delete runs the director's destructors, including the Java disconnect and the release of its
// service reference, outside the registry lock. A teardown failure parked by that release is
// rethrown to the caller of destroy.
void destroy(ScoringDirector* d) {
    delete d;
    std::exception_ptr failure = std::exchange(ScoringDirector::teardownFailure(), nullptr);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

// Called for a new director before its address is handed to Java. The entry starts with no pins
// and not deleted; emplace leaves an existing entry for the same key unchanged.
jlong registerDirector(ScoringDirector* director) {
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().emplace(director, Entry());
    return reinterpret_cast<jlong>(director);
}

// Carries out Java's delete. A zero, unknown or already deleted address does nothing, so a
// repeated delete has no effect. Marking the entry deleted stops new pins. With no pins, the entry
// is erased under the lock and the director is destroyed here; otherwise the last DirectorRef to
// unpin destroys it.
void deleteDirector(jlong address) {
    if (address == 0) return;
    ScoringDirector* d = reinterpret_cast<ScoringDirector*>(address);
    bool now = false;
    {
        std::lock_guard<std::mutex> lock(registryMutex);
        auto it = registry().find(d);
        if (it == registry().end() || it->second.deleted) return;
        it->second.deleted = true;
        now = it->second.pins == 0;
        if (now) registry().erase(it);
    }
    // Outside the lock, because destruction calls into Java and may tear down the service. A
    // teardown failure propagates out of deleteDirector.
    if (now) destroy(d);
}

// Pins in the constructor. When the pin fails, the held director is null and the exports skip
// their work.
DirectorRef::DirectorRef(JNIEnv* env, jlong address) : env_(env), director_(pin(address)) {}

DirectorRef::~DirectorRef() {
    // A destructor cannot pass a failure on. So when this ref held the last pin of a deleted
    // director, a failure from destroying it goes to translateFailure with this export's env.
    if (director_ && unpin(director_)) {
        try {
            destroy(director_);
        } catch (...) {
            translateFailure(env_);
        }
    }
}

}  // namespace jni
}  // namespace onomix

// ---------------------------------------------------------------------------
// Swig::Director: the reference to the Java object.

namespace Swig {

// Set by the module init export: a global reference to scoringSWIGJNI and the ids of its static
// callback methods. The entry for slot 1 to 14 is at index slot minus 1.
jclass jclass_scoringSWIGJNI = nullptr;
jmethodID director_methids[14] = {};

// Keeps the JavaVM rather than env, since an env belongs to one thread while the VM pointer serves
// any thread through attach. A null env or a failed lookup leaves java_vm null; attach then
// returns null and no upcall reaches Java.
Director::Director(JNIEnv* env) : java_vm(nullptr), self_ref(nullptr), self_ref_is_weak(true) {
    if (env && env->GetJavaVM(&java_vm) != JNI_OK) java_vm = nullptr;
}

Director::~Director() {
    // Deleting references is allowed while a Java exception is pending. A
    // weak reference is deleted also when its object has been collected:
    // the reference itself still takes a slot of the VM.
    if (self_ref) {
        JNIEnv* env = attach();
        if (env) {
            if (self_ref_is_weak) {
                env->DeleteWeakGlobalRef(self_ref);
            } else {
                env->DeleteGlobalRef(self_ref);
            }
        }
    }
    self_ref = nullptr;
    self_ref_is_weak = true;
}

// Returns the calling thread's env, attaching the thread if it is not attached yet. It returns
// null when there is no VM or the attach fails, and callers treat that as no Java available.
JNIEnv* Director::attach() const {
    JNIEnv* env = nullptr;
    if (!java_vm || java_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    return env;
}

// Returns false when a reference is already held, so a second connect neither replaces it nor
// refreshes the override flags. A null self returns true with no reference held, and an upcall on
// such a director raises NullPointerException. The reference is weak when weakGlobal is asked for
// or memOwn is false; a weak reference does not keep the Java object from being collected.
bool Director::swig_set_self(JNIEnv* env, jobject self, bool memOwn, bool weakGlobal) {
    if (self_ref) return false;
    if (self) {
        bool weak = weakGlobal || !memOwn;
        jobject ref = weak ? env->NewWeakGlobalRef(self) : env->NewGlobalRef(self);
        // Creating a reference can throw, for example OutOfMemoryError. Any reference made is
        // deleted, the exception stays pending and the director stays unconnected.
        if (env->ExceptionCheck()) {
            if (ref) weak ? env->DeleteWeakGlobalRef(ref) : env->DeleteGlobalRef(ref);
            return false;
        }
        self_ref = ref;
        // A null reference is recorded as weak, the state the constructor starts with.
        self_ref_is_weak = weak || !ref;
    }
    return true;
}

// take switches a strong reference to a weak one, and a false take switches weak to strong; a
// director already in the asked state is left alone. The new reference is made before the old one
// is deleted, so the object stays referenced throughout. When making it fails, the old reference
// is kept.
void Director::swig_java_change_ownership(JNIEnv* env, jobject self, bool take) {
    // Nothing to switch before a reference is held: taking one here would
    // make the later connection find the director connected already.
    if (!self || !self_ref) return;
    if (take) {
        if (self_ref_is_weak) return;
        jobject weak = env->NewWeakGlobalRef(self);
        if (env->ExceptionCheck() || !weak) return;
        env->DeleteGlobalRef(self_ref);
        self_ref = weak;
        self_ref_is_weak = true;
    } else {
        if (!self_ref_is_weak) return;
        jobject strong = env->NewGlobalRef(self);
        if (env->ExceptionCheck() || !strong) {
            if (strong) env->DeleteGlobalRef(strong);
            return;
        }
        env->DeleteWeakGlobalRef(self_ref);
        self_ref = strong;
        self_ref_is_weak = false;
    }
}

}  // namespace Swig

// ---------------------------------------------------------------------------
// SwigDirector_ScoringDirector: connection, destruction and the upcalls.

namespace {

// Name and JNI descriptor of one static method on scoringSWIGJNI. The descriptor's first parameter
// is the Java director object.
struct UpcallMethod {
    const char* name;
    const char* descriptor;
};

// The static methods of scoringSWIGJNI, in slot order.
const UpcallMethod methods[onomix::SwigDirector_ScoringDirector::SLOTS] = {
    {"SwigDirector_ScoringDirector_createQueryNameList", "(Lcom/tarvel/zyl/pxs/ScoringDirector;I)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_setQueryName",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;Ljava/lang/Object;IIIIIJJJIZLjava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V"},
    {"SwigDirector_ScoringDirector_createDatalistNameList",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;I)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_setDatalistName",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;Ljava/lang/Object;ILjava/lang/String;)V"},
    {"SwigDirector_ScoringDirector_createSearchStrategyNameList",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;I)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_setSearchStrategyName",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;Ljava/lang/Object;ILjava/lang/String;)V"},
    {"SwigDirector_ScoringDirector_createCategorizeData",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;ILjava/lang/String;I)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_createSearchResults",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;IIIIIJJJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;Ljava/lang/String;II)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_setSearchMatch",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;Ljava/lang/Object;IIIIIIZZLjava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;IILjava/lang/String;Ljava/lang/String;)V"},
    {"SwigDirector_ScoringDirector_createOriginalNamesList",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;I)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_setOriginalName",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;Ljava/lang/Object;IIZZLjava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;IILjava/lang/String;)V"},
    {"SwigDirector_ScoringDirector_createCompareData",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;IIIIJJJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;IIIIIJJJLjava/lang/String;"
     "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;IIIIZLjava/lang/String;)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_createPreprocessedNameCompareData",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;III)Ljava/lang/Object;"},
    {"SwigDirector_ScoringDirector_createName",
     "(Lcom/tarvel/zyl/pxs/ScoringDirector;IIIIJJJLjava/lang/String;Ljava/lang/String;Ljava/lang/String;"
     "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/Object;"},
};

// The Java base class. Each subclass's method ids are compared against its ids when connecting.
const char* const DIRECTOR_CLASS = "com/tarvel/zyl/pxs/ScoringDirector";

// The instance methods of ScoringDirector, row i made from row i of the
// static table: the name without its prefix, the descriptor without the
// leading director parameter.
struct ConnectMethod {
    std::string name;
    std::string descriptor;
};

// Derives the instance-method table once from the static one, so the two tables cannot drift
// apart. Rows share an index, which is slot minus 1.
const std::vector<ConnectMethod>& connectMethods() {
    // Never destroyed: directors may still be made while the process exits.
    static const std::vector<ConnectMethod>& rows = *new std::vector<ConnectMethod>([] {
        static const char prefix[] = "SwigDirector_ScoringDirector_";
        static const char self[] = "Lcom/tarvel/zyl/pxs/ScoringDirector;";
        std::vector<ConnectMethod> v;
        for (const UpcallMethod& m : methods) {
            // The offsets skip the fixed prefix and self parameter without checking, so a row
            // added in another shape would be cut wrongly. Example:
            // "SwigDirector_ScoringDirector_createQueryNameList" with
            // "(Lcom/tarvel/zyl/pxs/ScoringDirector;I)Ljava/lang/Object;" becomes
            // "createQueryNameList" with "(I)Ljava/lang/Object;".
            v.push_back({m.name + (sizeof prefix - 1), "(" + std::string(m.descriptor + 1 + (sizeof self - 1))});
        }
        return v;
    }());
    return rows;
}

// Process-wide: the Java base class and its method ids, found at the first
// connection. Every thread that finds them stores the same values.
std::atomic<jclass> baseclass{nullptr};
// The base class's method id for each slot. It is filled at the first connection that reaches that
// slot and reused by every later connection.
std::atomic<jmethodID> baseMethodIds[onomix::SwigDirector_ScoringDirector::SLOTS];

// The local references an upcall makes, deleted on every way out, so that a
// report of many results does not pile them up in the running export.
class UpcallLocals {
public:
    explicit UpcallLocals(JNIEnv* env) : env_(env) {}
    // Deletes every reference kept: the self reference and each String. The factory result is not
    // kept, so it outlives this.
    ~UpcallLocals() {
        for (int i = 0; i < n_; ++i) env_->DeleteLocalRef(refs_[i]);
    }
    UpcallLocals(const UpcallLocals&) = delete;
    UpcallLocals& operator=(const UpcallLocals&) = delete;

    // refs_ has room for 24 references. The largest upcall, createCompareData, keeps self and 15
    // Strings, 16 in all; new String parameters must stay within 24.
    void keep(jobject ref) { refs_[n_++] = ref; }

    bool put(jvalue& v, int x) {
        v.i = x;
        return true;
    }
    bool put(jvalue& v, int64_t x) {
        v.j = x;
        return true;
    }
    bool put(jvalue& v, bool x) {
        v.z = x ? JNI_TRUE : JNI_FALSE;
        return true;
    }
    bool put(jvalue& v, JavaHandle h) {
        // A handle is the jobject an earlier factory upcall returned, handed back as the Object
        // parameter. It is not kept, so it is not deleted here.
        v.l = static_cast<jobject>(h);
        return true;
    }
    bool put(jvalue& v, const std::wstring& s) {
        jstring js = toJava(env_, s);
        // A null String leaves the VM's error pending, and upcall stops before calling Java.
        if (!js) return false;
        keep(js);
        v.l = js;
        return true;
    }

private:
    JNIEnv* env_;
    jobject refs_[24];
    int n_ = 0;
};

}  // namespace

namespace onomix {

SwigDirector_ScoringDirector::SwigDirector_ScoringDirector(JNIEnv* env) : ScoringDirector(), Swig::Director(env) {}

SwigDirector_ScoringDirector::~SwigDirector_ScoringDirector() {
    // This body runs before the base Swig::Director destructor, so self_ref is still held here.
    // Without a reference or an env, there is no Java object to tell.
    if (!self_ref) return;
    JNIEnv* env = attach();
    if (!env) return;
    // A Java exception pending here (a deletion at the end of an export
    // whose callback threw) is kept aside while the Java object is told, and
    // raised again afterwards: it is the one the caller must see.
    jthrowable pending = env->ExceptionOccurred();
    if (pending) env->ExceptionClear();
    jobject self = env->NewLocalRef(self_ref);  // null once the Java object is gone
    if (self) {
        jclass cls = env->GetObjectClass(self);
        // A missing swigDirectorDisconnect raises NoSuchMethodError, which is cleared below so it
        // does not become the caller's exception.
        jmethodID disconnect = env->GetMethodID(cls, "swigDirectorDisconnect", "()V");
        if (disconnect) {
            env->CallVoidMethod(self, disconnect);
            // What the Java side threw is the caller's, unless it already has one.
            if (env->ExceptionCheck() && pending) env->ExceptionClear();
        } else {
            env->ExceptionClear();
        }
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(self);
    }
    if (pending) {
        // After Throw, the kept exception is pending again and its local reference is no longer
        // needed.
        env->Throw(pending);
        env->DeleteLocalRef(pending);
    }
}

// Runs after Java has created the object for a director. It records the self reference, then for
// each slot fills the base method id and sets overridden when the Java class gives a different id
// for that name and descriptor. When the reference was already set or could not be made, it
// returns before touching anything else. An early return on a lookup error leaves later slots as
// they were.
void SwigDirector_ScoringDirector::swig_connect_director(JNIEnv* env, jobject self, jclass cls, bool memOwn,
                                                         bool weakGlobal) {
    if (!swig_set_self(env, self, memOwn, weakGlobal)) return;
    jclass base = baseclass.load();
    if (!base) {
        jclass found = env->FindClass(DIRECTOR_CLASS);
        if (!found) return;  // NoClassDefFoundError stays pending; the flags stay false
        jclass global = static_cast<jclass>(env->NewGlobalRef(found));
        env->DeleteLocalRef(found);
        if (!global) return;
        jclass expected = nullptr;
        // Two threads racing the first connection each make a global reference. The one that loses
        // the exchange deletes its own and uses the winner's, so the process keeps a single
        // reference.
        if (!baseclass.compare_exchange_strong(expected, global)) {
            env->DeleteGlobalRef(global);
            global = expected;
        }
        base = global;
    }
    // An object of exactly the base class overrides nothing, so every upcall on it returns null
    // without calling Java.
    bool derived = !env->IsSameObject(base, cls);
    const std::vector<ConnectMethod>& rows = connectMethods();
    for (int i = 0; i < SLOTS; ++i) {
        jmethodID baseId = baseMethodIds[i].load();
        if (!baseId) {
            baseId = env->GetMethodID(base, rows[i].name.c_str(), rows[i].descriptor.c_str());
            if (!baseId) return;  // the base class lacks a callback: its error stays pending
            baseMethodIds[i].store(baseId);
        }
        overridden[i] = false;
        if (derived) {
            jmethodID id = env->GetMethodID(cls, rows[i].name.c_str(), rows[i].descriptor.c_str());
            // A failed lookup on the subclass counts as not overridden. The clear drops its error
            // so the remaining slots still get checked.
            overridden[i] = id && id != baseId;
            env->ExceptionClear();
        }
    }
}

// Calls the static method in row slot - 1 (slot is 1-based), passing the self reference and then
// the arguments in order. It returns the Object result when factory is set, and null otherwise or
// on any failure.
template <typename... A>
jobject SwigDirector_ScoringDirector::upcall(int slot, bool factory, const A&... args) {
    // Not overridden: the base version's answer, without a VM call.
    if (!overridden[slot - 1]) return nullptr;
    jmethodID method = Swig::director_methids[slot - 1];
    jclass cls = Swig::jclass_scoringSWIGJNI;
    // Null until module init has run, or when init stopped at a missing method before this slot.
    if (!method || !cls) return nullptr;
    JNIEnv* env = attach();
    // Once a Java exception is pending (an earlier callback of this export
    // threw), nothing more goes to Java: the caller receives that exception.
    if (!env || env->ExceptionCheck()) return nullptr;
    // NewLocalRef on a weak reference yields null once the Java object is collected. That case and
    // a director that was never connected both raise NullPointerException in Java.
    jobject self = self_ref ? env->NewLocalRef(self_ref) : nullptr;
    if (!self) {
        SWIG_JavaThrowException(env, SWIG_JavaNullPointerException, "null upcall object");
        return nullptr;
    }
    UpcallLocals locals(env);
    locals.keep(self);
    jvalue values[1 + sizeof...(A)];
    values[0].l = self;
    std::size_t i = 1;
    bool ok = true;
    ((ok = ok && locals.put(values[i++], args)), ...);
    if (!ok) return nullptr;  // a String could not be made: the VM's error is pending
    jobject result = nullptr;
    if (factory) {
        // result is a local reference left for the export to hand on. It is not in locals, so it
        // survives their deletion.
        result = env->CallStaticObjectMethodA(cls, method, values);
    } else {
        env->CallStaticVoidMethodA(cls, method, values);
    }
    // When the callback threw, any result is dropped and null is returned, leaving the exception
    // pending for the export.
    if (env->ExceptionCheck()) {
        if (result) env->DeleteLocalRef(result);
        return nullptr;
    }
    return result;
}

// A report ends once a callback has left a Java exception pending; the
// caller receives that exception.
bool SwigDirector_ScoringDirector::reportAborted() const {
    // Also false when no env can be had.
    JNIEnv* env = attach();
    return env && env->ExceptionCheck();
}

// Slot numbers follow the rows of the static table, from 1 here to 14 for createName, which uses
// the last row.
JavaHandle SwigDirector_ScoringDirector::createQueryNameList(int count) { return upcall(1, true, count); }

void SwigDirector_ScoringDirector::setQueryName(JavaHandle list, int index, NameCategorySet category,
                                                Culture nameCulture, Culture surnameCulture, Culture givenNameCulture,
                                                int64_t nameCultureSet, int64_t surnameCultureSet,
                                                int64_t givenNameCultureSet, int parseScore, bool altParse,
                                                const std::wstring& fullName, const std::wstring& surname,
                                                const std::wstring& givenName, const std::wstring& givenNameTaq,
                                                const std::wstring& surnameTaq, const std::wstring& originalSurname,
                                                const std::wstring& originalGivenName, ScriptType scriptType) {
    // A setter's upcall returns null. A failure shows only as a pending Java exception, which
    // reportAborted detects.
    upcall(2, false, list, index, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
           surnameCultureSet, givenNameCultureSet, parseScore, altParse, fullName, surname, givenName, givenNameTaq,
           surnameTaq, originalSurname, originalGivenName, scriptType);
}

JavaHandle SwigDirector_ScoringDirector::createDatalistNameList(int count) { return upcall(3, true, count); }

void SwigDirector_ScoringDirector::setDatalistName(JavaHandle list, int index, const std::wstring& name) {
    upcall(4, false, list, index, name);
}

JavaHandle SwigDirector_ScoringDirector::createSearchStrategyNameList(int count) { return upcall(5, true, count); }

void SwigDirector_ScoringDirector::setSearchStrategyName(JavaHandle list, int index, const std::wstring& name) {
    upcall(6, false, list, index, name);
}

// Arguments go in the descriptor's order (I, String, I). Java sees only positions, not these
// names.
JavaHandle SwigDirector_ScoringDirector::createCategorizeData(int category, const std::wstring& rule, int score) {
    return upcall(7, true, category, rule, score);
}

JavaHandle SwigDirector_ScoringDirector::createSearchResults(
    int queryId, NameCategorySet category, Culture nameCulture, Culture surnameCulture, Culture givenNameCulture,
    int64_t nameCultureSet, int64_t surnameCultureSet, int64_t givenNameCultureSet, const std::wstring& fullName,
    const std::wstring& surname, const std::wstring& givenName, const std::wstring& originalSurname,
    const std::wstring& originalGivenName, ScriptType scriptType, int matchCount) {
    return upcall(8, true, queryId, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet,
                  surnameCultureSet, givenNameCultureSet, fullName, surname, givenName, originalSurname,
                  originalGivenName, scriptType, matchCount);
}

void SwigDirector_ScoringDirector::setSearchMatch(JavaHandle results, int index, NameCategorySet category,
                                                  int nameScore, int surnameScore, int givenNameScore, int nameCount,
                                                  bool altParse, bool isReg, const std::wstring& fullName,
                                                  const std::wstring& surname, const std::wstring& givenName,
                                                  Culture surnameCulture, Culture givenNameCulture,
                                                  const std::wstring& nameId, const std::wstring& datalist) {
    upcall(9, false, results, index, category, nameScore, surnameScore, givenNameScore, nameCount, altParse, isReg,
           fullName, surname, givenName, surnameCulture, givenNameCulture, nameId, datalist);
}

JavaHandle SwigDirector_ScoringDirector::createOriginalNamesList(int count) { return upcall(10, true, count); }

void SwigDirector_ScoringDirector::setOriginalName(JavaHandle list, int index, NameCategorySet category, bool altParse,
                                                   bool isReg, const std::wstring& fullName,
                                                   const std::wstring& surname, const std::wstring& givenName,
                                                   Culture surnameCulture, Culture givenNameCulture,
                                                   const std::wstring& nameId) {
    upcall(11, false, list, index, category, altParse, isReg, fullName, surname, givenName, surnameCulture,
           givenNameCulture, nameId);
}

JavaHandle SwigDirector_ScoringDirector::createCompareData(
    NameCategorySet category1, Culture nameCulture1, Culture surnameCulture1, Culture givenNameCulture1,
    int64_t nameCultureSet1, int64_t surnameCultureSet1, int64_t givenNameCultureSet1, const std::wstring& fullName1,
    const std::wstring& surname1, const std::wstring& givenName1, const std::wstring& givenNameTaq1,
    const std::wstring& surnameTaq1, const std::wstring& originalSurname1, const std::wstring& originalGivenName1,
    ScriptType scriptType1, NameCategorySet category2, Culture nameCulture2, Culture surnameCulture2,
    Culture givenNameCulture2, int64_t nameCultureSet2, int64_t surnameCultureSet2, int64_t givenNameCultureSet2,
    const std::wstring& fullName2, const std::wstring& surname2, const std::wstring& givenName2,
    const std::wstring& givenNameTaq2, const std::wstring& surnameTaq2, const std::wstring& originalSurname2,
    const std::wstring& originalGivenName2, ScriptType scriptType2, int nameScore, int surnameScore, int givenNameScore,
    bool sameCategory, const std::wstring& log) {
    return upcall(12, true, category1, nameCulture1, surnameCulture1, givenNameCulture1, nameCultureSet1,
                  surnameCultureSet1, givenNameCultureSet1, fullName1, surname1, givenName1, givenNameTaq1, surnameTaq1,
                  originalSurname1, originalGivenName1, scriptType1, category2, nameCulture2, surnameCulture2,
                  givenNameCulture2, nameCultureSet2, surnameCultureSet2, givenNameCultureSet2, fullName2, surname2,
                  givenName2, givenNameTaq2, surnameTaq2, originalSurname2, originalGivenName2, scriptType2, nameScore,
                  surnameScore, givenNameScore, sameCategory, log);
}

JavaHandle SwigDirector_ScoringDirector::createPreprocessedNameCompareData(int nameScore, int surnameScore,
                                                                           int givenNameScore) {
    return upcall(13, true, nameScore, surnameScore, givenNameScore);
}

JavaHandle SwigDirector_ScoringDirector::createName(NameCategorySet category, Culture nameCulture,
                                                    Culture surnameCulture, Culture givenNameCulture,
                                                    int64_t nameCultureSet, int64_t surnameCultureSet,
                                                    int64_t givenNameCultureSet, const std::wstring& fullName,
                                                    const std::wstring& surname, const std::wstring& givenName,
                                                    const std::wstring& givenNameTaq, const std::wstring& surnameTaq,
                                                    const std::wstring& originalSurname,
                                                    const std::wstring& originalGivenName, ScriptType scriptType) {
    return upcall(14, true, category, nameCulture, surnameCulture, givenNameCulture, nameCultureSet, surnameCultureSet,
                  givenNameCultureSet, fullName, surname, givenName, givenNameTaq, surnameTaq, originalSurname,
                  originalGivenName, scriptType);
}

}  // namespace onomix

// ---------------------------------------------------------------------------
// The exports of the director's lifetime; the callback stubs are in
// scoringJAVA_callbacks.cpp.

extern "C" {

// Called by Java when scoringSWIGJNI loads. It replaces any class reference from an earlier init,
// deleting the old one after the new one is stored, then looks up each static method by row. Slots
// filled before a missing method keep their new ids; later slots stay as they were.
JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_swig_1module_1init(JNIEnv* env, jclass cls) {
    jclass global = static_cast<jclass>(env->NewGlobalRef(cls));
    if (!global) return;
    jclass old = Swig::jclass_scoringSWIGJNI;
    Swig::jclass_scoringSWIGJNI = global;
    if (old) env->DeleteGlobalRef(old);
    for (int i = 0; i < SwigDirector_ScoringDirector::SLOTS; ++i) {
        jmethodID id = env->GetStaticMethodID(cls, methods[i].name, methods[i].descriptor);
        // A missing method leaves its NoSuchMethodError pending: the class
        // fails to load, and the callbacks found so far keep working.
        if (!id) return;
        Swig::director_methids[i] = id;
    }
}

// The unique_ptr frees the director if registering throws. Once registered, the registry owns it
// until deleteDirector or the last unpin destroys it. Connecting it to its Java object is a
// separate export.
JNIEXPORT jlong JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_new_1ScoringDirector(JNIEnv* env, jclass) {
    return guarded(env, jlong(0), [&] {
        std::unique_ptr<SwigDirector_ScoringDirector> d(new SwigDirector_ScoringDirector(env));
        jlong address = registerDirector(d.get());
        d.release();
        return address;
    });
}

JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_delete_1ScoringDirector(JNIEnv* env, jclass,
                                                                                      jlong address) {
    // Java may delete a director while another thread's export uses it; deleteDirector then leaves
    // destruction to that export's DirectorRef.
    guarded(env, 0, [&] {
        deleteDirector(address);
        return 0;
    });
}

JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1director_1connect(
    JNIEnv* env, jclass, jobject self, jlong address, jboolean memOwn, jboolean weakGlobal) {
    // A null self is refused before any pin, so swig_set_self is reached only with an object.
    if (!self) return;
    guarded(env, 0, [&] {
        // The pin keeps the director alive for the whole connection even if Java deletes it
        // concurrently. An address that does not pin, or a director of another type, is ignored.
        DirectorRef d(env, address);
        SwigDirector_ScoringDirector* director = d ? dynamic_cast<SwigDirector_ScoringDirector*>(d.get()) : nullptr;
        if (director) {
            jclass cls = env->GetObjectClass(self);
            director->swig_connect_director(env, self, cls, memOwn == JNI_TRUE, weakGlobal == JNI_TRUE);
            // Frees the local class reference made by GetObjectClass.
            env->DeleteLocalRef(cls);
        }
        return 0;
    });
}

JNIEXPORT void JNICALL Java_com_tarvel_zyl_pxs_scoringSWIGJNI_ScoringDirector_1change_1ownership(JNIEnv* env, jclass,
                                                                                                 jobject self,
                                                                                                 jlong address,
                                                                                                 jboolean take) {
    guarded(env, 0, [&] {
        // Pinned as in connect, which keeps the director from being destroyed while its reference
        // is switched.
        DirectorRef d(env, address);
        SwigDirector_ScoringDirector* director = d ? dynamic_cast<SwigDirector_ScoringDirector*>(d.get()) : nullptr;
        if (director) director->swig_java_change_ownership(env, self, take != 0);
        return 0;
    });
}

}  // extern "C"
