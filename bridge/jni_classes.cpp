// CKX_JNIVMManager: classes, references and objects.
#include <cstring>

#include "bridge/jni_owners.h"
#include "bridge/jni_vm_manager.h"
#include "bridge/member_cache.h"
#include "bridge/thread_env_cache.h"
#include "os/wide.h"
#include "process/module_state.h"

namespace {

constexpr char kUrlClassLoaderClass[] = "java/net/URLClassLoader";
constexpr char kLoadClassSignature[] = "(Ljava/lang/String;)Ljava/lang/Class;";
constexpr char16_t kNotFoundFormat[] = u"Unable to find java %s class. Check CLASSPATH.";

// A SharedAlloc copy of a narrow name in UTF-16 (the current locale's
// multibyte text); bytes that do not convert are taken one by one. Null
// when memory is short.
char16_t* WidenName(const char* name) {
  size_t count = mbstowcs(static_cast<char16_t*>(nullptr), name, 0);
  const bool converts = count != static_cast<size_t>(-1);
  if (!converts) count = std::strlen(name);
  auto* wide = static_cast<char16_t*>(SharedAlloc((count + 1) * sizeof(char16_t)));
  if (wide == nullptr) return nullptr;
  if (converts) {
    mbstowcs(wide, name, count + 1);
  } else {
    for (size_t i = 0; i < count; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  }
  wide[count] = 0;
  return wide;
}

}  // namespace

HRESULT CKX_JNIVMManager::CastRef(jobject* out, jobject ref) {
  if (out == nullptr) return E_INVALIDARG;
  *out = ref;
  return S_OK;
}

HRESULT CKX_JNIVMManager::DeleteLocalRef(jobject ref) {
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  env->DeleteLocalRef(ref);
  return S_OK;
}

HRESULT CKX_JNIVMManager::DeleteLocalRef2(jobject ref) { return DeleteLocalRef(ref); }

HRESULT CKX_JNIVMManager::DeleteLocalRef3(jobject ref) { return DeleteLocalRef(ref); }

HRESULT CKX_JNIVMManager::DeleteGlobalRef(jobject ref) {
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  env->DeleteGlobalRef(ref);
  return S_OK;
}

HRESULT CKX_JNIVMManager::NewGlobalRef(jobject* out, jobject ref) {
  if (out == nullptr) return E_INVALIDARG;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  *out = env->NewGlobalRef(ref);
  return S_OK;
}

HRESULT CKX_JNIVMManager::FindClass(jclass* out, const char* name) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (name == nullptr) name = "";
  JNIEnv* env = GetThreadEnv();
  if (env != nullptr) {
    ClearException(env);
    *out = env->FindClass(name);
    if (*out != nullptr) return S_OK;
    DiscardLastError();
    if (JvmCreatedHere.load(std::memory_order_acquire) == 0) {
      ClearException(env);
      if (ClassLoader != nullptr || SUCCEEDED(BuildClassLoader(env))) {
        LoadThroughClassLoader(env, out, name);
        if (*out != nullptr) return S_OK;
      }
    }
  }
  ReportClassNotFound(env, name);
  return E_FAIL;
}

void CKX_JNIVMManager::LoadThroughClassLoader(JNIEnv* env, jclass* out, const char* name) {
  char16_t* wide = WidenName(name);
  if (wide == nullptr) return;
  // A class loader takes binary names: "a.b.C".
  for (char16_t* c = wide; *c != 0; ++c) {
    if (*c == u'/') *c = u'.';
  }
  kx_jni::LocalRef<jstring> java_name(env);
  const HRESULT made = NewString(java_name.Put(), wide);
  SharedFree(wide);
  if (FAILED(made) || !java_name) return;

  // A missing loader or loader class is reported by the call itself.
  kx_jni::LocalRef<jclass> loader_class(env, env->FindClass(kUrlClassLoaderClass));
  CallObjectMethod2(reinterpret_cast<jobject*>(out), loader_class.get(), ClassLoader, "loadClass",
                    kLoadClassSignature, java_name.get());
}

void CKX_JNIVMManager::ReportClassNotFound(JNIEnv* env, const char* name) {
  if (LastError != nullptr) return;
  KX_ErrorInfo* record = nullptr;
  if (CheckJavaException(&record, env) == 1 && record != nullptr) {
    PutRecord(&LastError, record);
    return;
  }
  char16_t* wide = WidenName(name);
  char16_t message[512];
  wnsprintfW(message, 512, kNotFoundFormat, wide != nullptr ? wide : u"");
  if (wide != nullptr) SharedFree(wide);
  SetLastError(message, 0);
}

namespace {

// HotSpot keeps the new object's local reference when its constructor throws
// (NewObject then returns null), and a host thread that never returns to Java
// would hold it for the rest of its life: the object is made inside a local
// frame of its own, which takes the stray reference away. Both frame calls are
// allowed with the constructor's exception pending.
jobject NewObjectInFrame(JNIEnv* env, jclass cls, jmethodID constructor, va_list args) {
  if (env->PushLocalFrame(1) != 0) return nullptr;  // OutOfMemoryError pending
  return env->PopLocalFrame(env->NewObjectV(cls, constructor, args));
}

jobject NewDefaultObjectInFrame(JNIEnv* env, jclass cls, jmethodID constructor) {
  if (env->PushLocalFrame(1) != 0) return nullptr;
  return env->PopLocalFrame(env->NewObjectA(cls, constructor, nullptr));
}

}  // namespace

HRESULT CKX_JNIVMManager::NewObject(jobject* out, jclass cls, const char* argument_signature, ...) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (cls == nullptr || argument_signature == nullptr) return E_FAIL;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;

  // The caller gives the argument part only; a constructor returns nothing.
  char signature[512];
  size_t length = std::strlen(argument_signature);
  if (length > 510) length = 510;
  std::memcpy(signature, argument_signature, length);
  signature[length] = 'V';
  signature[length + 1] = 0;

  jmethodID constructor = CachedMethodId(ThreadEnvCacheSlot, env, cls, "<init>", signature);
  if (constructor == nullptr) return E_FAIL;
  va_list args;
  va_start(args, argument_signature);
  *out = NewObjectInFrame(env, cls, constructor, args);
  va_end(args);
  return S_OK;
}

HRESULT CKX_JNIVMManager::NewDefaultObject(jobject* out, jclass cls) {
  if (out == nullptr) return E_INVALIDARG;
  if (cls == nullptr) return E_FAIL;
  JNIEnv* env = GetThreadEnv();
  if (env == nullptr) return E_FAIL;
  jmethodID constructor = CachedMethodId(ThreadEnvCacheSlot, env, cls, "<init>", "()V");
  if (constructor == nullptr) return E_FAIL;
  *out = NewDefaultObjectInFrame(env, cls, constructor);
  return S_OK;
}
