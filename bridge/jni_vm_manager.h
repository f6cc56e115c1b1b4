// CKX_JNIVMManager: the bridge object that KX_CreateJavaVM hands out.
//
// Every method works on the calling thread's JNIEnv (GetThreadEnv, slot 60),
// so one object serves every host thread, one at a time. Handles given out
// are local references of the calling thread, except NewGlobalRef's. Local
// references, string characters and array elements that the object takes for
// its own work are held by the owners of bridge/jni_owners.h, so they are
// given back on every way out of a method: a host thread attached from native
// code never returns to Java, so anything left behind would stay for the
// thread's life.
//
// The methods are defined by group: jni_env.cpp (thread environment and
// exception text), jni_classes.cpp, jni_calls.cpp, jni_strings.cpp,
// jni_fields_arrays.cpp, jni_service.cpp, jni_class_loader.cpp, and the
// lifetime in jni_vm_manager.cpp.
#pragma once

#include <cstdarg>

#include "bridge/javavm_manager.h"
#include "bridge/thread_env_cache.h"
#include "process/module_state.h"

class CKX_JNIVMManager final : public CKX_JavaVMManager {
 public:
  CKX_JNIVMManager() = default;

  // Classes, references and objects.
  HRESULT CastRef(jobject* out, jobject ref) override;        // 7
  HRESULT DeleteLocalRef(jobject ref) override;               // 8
  HRESULT DeleteLocalRef2(jobject ref) override;              // 9
  HRESULT DeleteLocalRef3(jobject ref) override;              // 10
  HRESULT DeleteGlobalRef(jobject ref) override;              // 11
  HRESULT FindClass(jclass* out, const char* name) override;  // 12
  HRESULT NewGlobalRef(jobject* out, jobject ref) override;   // 13

  // Strings.
  HRESULT NewString(jstring* out, const char16_t* text) override;                       // 14
  HRESULT GetStringLength(int32_t* out, jstring text) override;                         // 15
  HRESULT CopyStringChars(char16_t* buffer, int32_t* capacity, jstring text) override;  // 16
  HRESULT GetString(IKX_String** out, jstring text) override;                           // 17

  HRESULT NewObject(jobject* out, jclass cls, const char* argument_signature, ...) override;  // 18
  HRESULT NewDefaultObject(jobject* out, jclass cls) override;                               // 19

  // The call family.
  HRESULT CallIntMethod(int32_t* out, jclass cls, jobject obj, const char* name,
                        const char* signature, ...) override;
  HRESULT CallIntMethod2(int32_t* out, jclass cls, jobject obj, const char* name,
                         const char* signature, ...) override;
  HRESULT CallShortMethod(int16_t* out, jclass cls, jobject obj, const char* name,
                          const char* signature, ...) override;
  HRESULT CallShortMethod2(int16_t* out, jclass cls, jobject obj, const char* name,
                           const char* signature, ...) override;
  HRESULT CallFloatMethod(float* out, jclass cls, jobject obj, const char* name,
                          const char* signature, ...) override;
  HRESULT CallFloatMethod2(float* out, jclass cls, jobject obj, const char* name,
                           const char* signature, ...) override;
  HRESULT CallDoubleMethod(double* out, jclass cls, jobject obj, const char* name,
                           const char* signature, ...) override;
  HRESULT CallDoubleMethod2(double* out, jclass cls, jobject obj, const char* name,
                            const char* signature, ...) override;
  HRESULT CallByteMethod(int8_t* out, jclass cls, jobject obj, const char* name,
                         const char* signature, ...) override;
  HRESULT CallByteMethod2(int8_t* out, jclass cls, jobject obj, const char* name,
                          const char* signature, ...) override;
  HRESULT CallVoidMethod(jclass cls, jobject obj, const char* name, const char* signature,
                         ...) override;
  HRESULT CallVoidMethod2(jclass cls, jobject obj, const char* name, const char* signature,
                          ...) override;
  HRESULT CallObjectMethod(jobject* out, jclass cls, jobject obj, const char* name,
                           const char* signature, ...) override;
  HRESULT CallObjectMethod2(jobject* out, jclass cls, jobject obj, const char* name,
                            const char* signature, ...) override;
  HRESULT CallBooleanMethod(int32_t* out, jclass cls, jobject obj, const char* name,
                            const char* signature, ...) override;
  HRESULT CallBooleanMethod2(int32_t* out, jclass cls, jobject obj, const char* name,
                             const char* signature, ...) override;
  HRESULT CallLongMethod(int64_t* out, jclass cls, jobject obj, const char* name,
                         const char* signature, ...) override;
  HRESULT CallLongMethod2(int64_t* out, jclass cls, jobject obj, const char* name,
                          const char* signature, ...) override;
  HRESULT CallStaticBooleanMethod(int32_t* out, jclass cls, const char* name, const char* signature,
                                  ...) override;
  HRESULT CallStaticObjectMethod(jobject* out, jclass cls, const char* name, const char* signature,
                                 ...) override;
  HRESULT CallStaticVoidMethod(jclass cls, const char* name, const char* signature, ...) override;

  // Fields and arrays.
  HRESULT GetStaticIntField(int32_t* out, jclass cls, const char* name) override;            // 41
  HRESULT GetStaticShortField(int16_t* out, jclass cls, const char* name) override;          // 42
  HRESULT NewStringArray(jobjectArray* out, int32_t length) override;                        // 43
  HRESULT SetObjectArrayElement(jobjectArray array, int32_t index, jobject value) override;  // 44
  HRESULT NewByteArray(jbyteArray* out, int32_t length) override;                            // 45
  HRESULT ReadByteArray(jobject array, int32_t unused, int32_t count,
                        void* destination) override;  // 46
  HRESULT WriteByteArray(jobject array, int32_t unused, const void* source,
                         int32_t count) override;  // 47

  HRESULT GetJNIEnv(JNIEnv** out) override;  // 48

  // Service state.
  HRESULT GetJDKLocation(IKX_String** out) override;      // 49
  HRESULT GetJREBinLocation(IKX_String** out) override;   // 50
  HRESULT GetLogFileName(IKX_String** out) override;      // 51
  HRESULT SetLogFileName(const char16_t* name) override;  // 52
  HRESULT SetLogging(int32_t enabled) override;           // 53
  HRESULT IsJVMCreatedHere(int32_t* out) override;        // 54

  // Class path and version.
  HRESULT GetClassPath(IKX_String** out) override;    // 55
  HRESULT GetJavaVersion(IKX_String** out) override;  // 56

  void Destroy(uint32_t flags) override;                                 // 57
  void ClearException(JNIEnv* env) override;                             // 58
  int32_t CheckJavaException(KX_ErrorInfo** out, JNIEnv* env) override;  // 59
  // 60: the calling thread's environment, attaching the thread on its first
  // call; null (with the reason as the last error, when one could be made)
  // when the thread cannot be attached.
  virtual JNIEnv* GetThreadEnv();

  // For a joined JVM: builds, once, a java.net.URLClassLoader over the
  // configured class path into the class loader field. S_OK also when the
  // class path gave no loader; negative when a class is missing or the class
  // path cannot be read.
  HRESULT BuildClassLoader(JNIEnv* env);

  jobject ClassLoaderForTest() const { return ClassLoader; }

 private:
  // Deletes the class loader's global reference, when one was made.
  ~CKX_JNIVMManager();

  // The frame of slots 20 to 47: the environment (may be null), with any
  // held record discarded and the thread's pending exception cleared.
  // Inline, as is FinishJavaCall's common case: they frame every call.
  // slot is the calling thread's ThreadEnvCacheSlot, for callers that read
  // it again (thread-local storage costs a call per read in a module).
  JNIEnv* BeginJavaCall() { return BeginJavaCall(ThreadEnvCacheSlot); }
  JNIEnv* BeginJavaCall(const KX_ThreadEnvCache& slot) {
    JNIEnv* env = slot.registry == ModuleRegistry ? slot.env : nullptr;
    if (env == nullptr) env = GetThreadEnv();
    if (LastError != nullptr) DropEarlierError(env);
    return env;
  }
  // "KXJava Internal Exception", -1001, E_FAIL.
  HRESULT FailInternal();
  // E_FAIL with the pending exception as the last error (-1001), or S_OK.
  HRESULT FinishJavaCall(JNIEnv* env) {
    if (env != nullptr && LastError == nullptr && env->ExceptionCheck() == JNI_FALSE) return S_OK;
    return ReportJavaException(env);
  }
  // The uncommon ends of the frame, out of line.
  void DropEarlierError(JNIEnv* env);
  HRESULT ReportJavaException(JNIEnv* env);

  template <typename Out, typename Result, Result (JNIEnv::*Call)(jobject, jmethodID, va_list)>
  HRESULT CallInstance(Out* out, jclass cls, jobject obj, const char* name, const char* signature,
                       va_list args);
  template <typename Out, typename Result, Result (JNIEnv::*Call)(jclass, jmethodID, va_list)>
  HRESULT CallStatic(Out* out, jclass cls, const char* name, const char* signature, va_list args);
  HRESULT CallInstanceVoid(jclass cls, jobject obj, const char* name, const char* signature,
                           va_list args);
  HRESULT CallStaticVoid(jclass cls, const char* name, const char* signature, va_list args);
  // The frame of ReadByteArray and WriteByteArray: count bytes from the
  // array's start, refused outside 0..length; to_java says which way they go.
  HRESULT CopyBytes(jobject array, int32_t count, void* bytes, bool to_java);

  template <typename Out, typename Result, Result (JNIEnv::*Get)(jclass, jfieldID)>
  HRESULT GetStaticField(Out* out, jclass cls, const char* name, const char* signature);

  // The toString text of a pending-then-cleared exception, cut to 511
  // characters; false when it cannot be had.
  bool ReadThrowableText(JNIEnv* env, jthrowable exception, char16_t (&text)[512]);
  // The class loader fallback of FindClass: loadClass with the "."-form of
  // name into *out.
  void LoadThroughClassLoader(JNIEnv* env, jclass* out, const char* name);
  // The last error after a failed FindClass, when nothing else left one.
  void ReportClassNotFound(JNIEnv* env, const char* name);
  HRESULT ReadSystemProperty(const char16_t* key, IKX_String** out);
  // Fills the URL array of the class loader from the class path entries.
  void FillUrls(JNIEnv* env, jobjectArray urls, jclass file_class, char16_t* entries);

  jobject ClassLoader = nullptr;      // global reference, set at most once
  bool ReadingExceptionText = false;  // stops CheckJavaException recursing through FindClass
};
