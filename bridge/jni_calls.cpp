// CKX_JNIVMManager: the call family, slots 20 to 40.
//
// Every member takes its method id from the thread's member-id cache (which
// looks it up on a miss), writes exactly the width of its out variable and
// only when the method id was found, and turns a Java exception into the
// last error with -1001. The two members of each pair share one body.
#include "bridge/jni_vm_manager.h"
#include "bridge/member_cache.h"
#include "bridge/thread_env_cache.h"

// Runs Java methods for the host through four shared bodies: instance or static, each with or
// without a result. A body takes the thread's cache slot, gets the env from BeginJavaCall, checks
// its pointers, looks up the method id, makes the call and lets FinishJavaCall decide the HRESULT.
// The exported members only pack their variadic tail into a va_list and choose the template
// arguments, so a change in a body reaches each member built on it.
template <typename Out, typename Result, Result (JNIEnv::*Call)(jobject, jmethodID, va_list)>
HRESULT CKX_JNIVMManager::CallInstance(Out* out, jclass cls, jobject obj, const char* name,
                                       const char* signature, va_list args) {
  KX_ThreadEnvCache& slot = ThisThreadEnvCache();
  // This comes before the checks, so a call refused for a null argument has also discarded the
  // earlier error record.
  JNIEnv* env = BeginJavaCall(slot);
  if (env == nullptr || out == nullptr || cls == nullptr || obj == nullptr || name == nullptr ||
      signature == nullptr) {
    // No JNI call has been made and *out is untouched; FailInternal leaves its own record as the
    // last error.
    return FailInternal();
  }
  jmethodID method = CachedMethodId(slot, env, cls, name, signature);
  // Once the id is found, *out is written even if the Java method throws, and the value then means
  // nothing: callers must test the HRESULT before they use it.
  if (method != nullptr) *out = static_cast<Out>((env->*Call)(obj, method, args));
  return FinishJavaCall(env);
}

// Follows the same steps as CallInstance, but the class is the receiver, so there is no object to
// check. The id must come from the static lookup, because JNI does not let instance and static
// method ids stand in for each other.
template <typename Out, typename Result, Result (JNIEnv::*Call)(jclass, jmethodID, va_list)>
HRESULT CKX_JNIVMManager::CallStatic(Out* out, jclass cls, const char* name, const char* signature,
                                     va_list args) {
  KX_ThreadEnvCache& slot = ThisThreadEnvCache();
  JNIEnv* env = BeginJavaCall(slot);
  if (env == nullptr || out == nullptr || cls == nullptr || name == nullptr ||
      signature == nullptr) {
    return FailInternal();
  }
  jmethodID method = CachedStaticMethodId(slot, env, cls, name, signature);
  if (method != nullptr) *out = static_cast<Out>((env->*Call)(cls, method, args));
  return FinishJavaCall(env);
}

// A void Java method gives no value to convert or store, so this body has no out pointer to test
// and the HRESULT is the caller's only answer.
HRESULT CKX_JNIVMManager::CallInstanceVoid(jclass cls, jobject obj, const char* name,
                                           const char* signature, va_list args) {
  KX_ThreadEnvCache& slot = ThisThreadEnvCache();
  JNIEnv* env = BeginJavaCall(slot);
  if (env == nullptr || cls == nullptr || obj == nullptr || name == nullptr ||
      signature == nullptr) {
    return FailInternal();
  }
  jmethodID method = CachedMethodId(slot, env, cls, name, signature);
  // The JNI call consumes args; a second call with the same va_list would read indeterminate
  // values.
  if (method != nullptr) env->CallVoidMethodV(obj, method, args);
  return FinishJavaCall(env);
}

// Needs only a class, a name and a signature; a null in one of them, or a missing env, ends in
// FailInternal before a lookup.
HRESULT CKX_JNIVMManager::CallStaticVoid(jclass cls, const char* name, const char* signature,
                                         va_list args) {
  KX_ThreadEnvCache& slot = ThisThreadEnvCache();
  JNIEnv* env = BeginJavaCall(slot);
  if (env == nullptr || cls == nullptr || name == nullptr || signature == nullptr) {
    return FailInternal();
  }
  jmethodID method = CachedStaticMethodId(slot, env, cls, name, signature);
  if (method != nullptr) env->CallStaticVoidMethodV(cls, method, args);
  return FinishJavaCall(env);
}

// One exported member: gathers the variadic tail and hands it to the body.
#define KX_INSTANCE_CALL(Member, Out, Result, JniCall)                                     \
  HRESULT CKX_JNIVMManager::Member(Out* out, jclass cls, jobject obj, const char* name,    \
                                   const char* signature, ...) {                           \
    va_list args;                                                                          \
    va_start(args, signature);                                                             \
    const HRESULT result =                                                                 \
        CallInstance<Out, Result, &JNIEnv::JniCall>(out, cls, obj, name, signature, args); \
    va_end(args);                                                                          \
    return result;                                                                         \
  }

// Out is the type the host's variable has, Result the type JNI returns. For CallShortMethod a Java
// result of -2 arrives as a jshort and fills exactly two bytes, so memory next to the variable is
// not touched. The method's return type must fit the member chosen: "(I)S" belongs to a short
// call, not an int one.
KX_INSTANCE_CALL(CallIntMethod, int32_t, jint, CallIntMethodV)
KX_INSTANCE_CALL(CallIntMethod2, int32_t, jint, CallIntMethodV)
KX_INSTANCE_CALL(CallShortMethod, int16_t, jshort, CallShortMethodV)
KX_INSTANCE_CALL(CallShortMethod2, int16_t, jshort, CallShortMethodV)
KX_INSTANCE_CALL(CallFloatMethod, float, jfloat, CallFloatMethodV)
KX_INSTANCE_CALL(CallFloatMethod2, float, jfloat, CallFloatMethodV)
KX_INSTANCE_CALL(CallDoubleMethod, double, jdouble, CallDoubleMethodV)
KX_INSTANCE_CALL(CallDoubleMethod2, double, jdouble, CallDoubleMethodV)
KX_INSTANCE_CALL(CallByteMethod, int8_t, jbyte, CallByteMethodV)
KX_INSTANCE_CALL(CallByteMethod2, int8_t, jbyte, CallByteMethodV)
KX_INSTANCE_CALL(CallObjectMethod, jobject, jobject, CallObjectMethodV)
KX_INSTANCE_CALL(CallObjectMethod2, jobject, jobject, CallObjectMethodV)
// jboolean is unsigned: widening gives exactly 0 or 1.
KX_INSTANCE_CALL(CallBooleanMethod, int32_t, jboolean, CallBooleanMethodV)
KX_INSTANCE_CALL(CallBooleanMethod2, int32_t, jboolean, CallBooleanMethodV)
KX_INSTANCE_CALL(CallLongMethod, int64_t, jlong, CallLongMethodV)
KX_INSTANCE_CALL(CallLongMethod2, int64_t, jlong, CallLongMethodV)

#undef KX_INSTANCE_CALL

#define KX_INSTANCE_VOID_CALL(Member)                                         \
  HRESULT CKX_JNIVMManager::Member(jclass cls, jobject obj, const char* name, \
                                   const char* signature, ...) {              \
    va_list args;                                                             \
    va_start(args, signature);                                                \
    const HRESULT result = CallInstanceVoid(cls, obj, name, signature, args); \
    va_end(args);                                                             \
    return result;                                                            \
  }

KX_INSTANCE_VOID_CALL(CallVoidMethod)
KX_INSTANCE_VOID_CALL(CallVoidMethod2)

#undef KX_INSTANCE_VOID_CALL

HRESULT CKX_JNIVMManager::CallStaticBooleanMethod(int32_t* out, jclass cls, const char* name,
                                                  const char* signature, ...) {
  va_list args;
  // The tail starts after signature, the last named parameter. Nothing here checks it against the
  // signature, so the caller must pass what that names: "(I)Z" needs one int.
  va_start(args, signature);
  // JNI returns a one-byte jboolean while *out is an int32_t: JNI_TRUE becomes 1 across all four
  // bytes.
  const HRESULT result = CallStatic<int32_t, jboolean, &JNIEnv::CallStaticBooleanMethodV>(
      out, cls, name, signature, args);
  va_end(args);
  return result;
}

HRESULT CKX_JNIVMManager::CallStaticObjectMethod(jobject* out, jclass cls, const char* name,
                                                 const char* signature, ...) {
  va_list args;
  va_start(args, signature);
  // The object arrives as a local reference, valid on this thread only. The caller has to release
  // it, as ReadSystemProperty does by receiving it in a LocalRef.
  const HRESULT result = CallStatic<jobject, jobject, &JNIEnv::CallStaticObjectMethodV>(
      out, cls, name, signature, args);
  va_end(args);
  return result;
}

HRESULT CKX_JNIVMManager::CallStaticVoidMethod(jclass cls, const char* name, const char* signature,
                                               ...) {
  va_list args;
  va_start(args, signature);
  // Bad arguments are reported by the body as a result, so va_end is reached on failure as well as
  // on success.
  const HRESULT result = CallStaticVoid(cls, name, signature, args);
  va_end(args);
  return result;
}
