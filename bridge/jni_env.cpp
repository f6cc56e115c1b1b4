// CKX_JNIVMManager: the thread environment, Java exception text, and the
// frame that the call, field and array methods share.
#include "bootstrap/thread_attach.h"
#include "bridge/jni_owners.h"
#include "bridge/jni_vm_manager.h"
#include "bridge/member_cache.h"
#include "bridge/thread_env_cache.h"
#include "bridge/thread_watch.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace {

constexpr char16_t kInitializationError[] = u"Java VM initialization error. Cannot proceed!!";
constexpr char16_t kNoEnvironment[] = u"KXJava Exception JNI Environment not available";
constexpr char16_t kUnknownException[] = u"KXJava Unknown Exception";
constexpr char16_t kInternalException[] = u"KXJava Internal Exception";

}  // namespace

JNIEnv* CKX_JNIVMManager::GetThreadEnv() {
  CKX_ModuleRegistry* registry = ModuleRegistry;
  if (JNIEnv* cached = CachedThreadEnv(registry)) return cached;
  if (registry == nullptr) return nullptr;
  if (InForkedChild.load(std::memory_order_acquire) != 0) {
    SetLastError(kForkedChildText, 0);
    return nullptr;
  }

  const DWORD thread_id = GetCurrentThreadId();
  // A thread that its host detached has a stale record: it goes, and the
  // thread is attached again below.
  if (TakeDetachedByJvm()) registry->ForgetCurrentThreadAttachment();
  if (JNIEnv* env = registry->FindThreadInitializer(thread_id)) {
    WatchHostDetaches(env);
    RememberThreadEnv(registry, env);
    return env;
  }

  // First use on this thread: attach it.
  DiscardLastError();
  JNIEnv* env = nullptr;
  bool registered = false;
  if (FAILED(AttachThreadEnv(thread_id, &env, &registered, &LastError))) return nullptr;
  if (env == nullptr) {
    SetLastError(kInitializationError, 0);
    return nullptr;
  }
  WatchHostDetaches(env);
  // Only what the registry holds may be cached (see bridge/thread_env_cache.h).
  if (registered) RememberThreadEnv(registry, env);
  return env;
}

void CKX_JNIVMManager::ClearException(JNIEnv* env) {
  if (env != nullptr) env->ExceptionClear();
}

int32_t CKX_JNIVMManager::CheckJavaException(KX_ErrorInfo** out, JNIEnv* env) {
  PutRecord(out, nullptr);
  if (env == nullptr) {
    PutRecord(out, MakeErrorInfo(kNoEnvironment, 0));
    return 1;
  }
  // The common case, no exception, makes no local reference.
  if (env->ExceptionCheck() == JNI_FALSE) return 0;
  kx_jni::LocalRef<jthrowable> exception(env, env->ExceptionOccurred());
  if (!exception) return 0;
  env->ExceptionDescribe();

  char16_t text[512];
  const bool have_text = ReadThrowableText(env, exception.get(), text);
  PutRecord(out, MakeErrorInfo(have_text ? text : kUnknownException, 0));
  ClearException(env);
  return 1;
}

bool CKX_JNIVMManager::ReadThrowableText(JNIEnv* env, jthrowable exception, char16_t (&text)[512]) {
  // FindClass reports its own failures through CheckJavaException; a failure
  // met while already reading a text must not go round again.
  if (ReadingExceptionText) return false;
  ReadingExceptionText = true;
  bool have_text = false;
  kx_jni::LocalRef<jclass> throwable(env);
  if (SUCCEEDED(FindClass(throwable.Put(), "java/lang/Throwable")) && throwable) {
    jmethodID to_string = CachedMethodId(ThreadEnvCacheSlot, env, throwable.get(), "toString",
                                         "()Ljava/lang/String;");
    if (to_string != nullptr) {
      kx_jni::LocalRef<jstring> string(
          env, static_cast<jstring>(env->CallObjectMethod(exception, to_string)));
      // A toString that threw gives no text; the caller clears its exception.
      if (string && !env->ExceptionCheck()) {
        int32_t capacity = 512;
        have_text = CopyStringChars(text, &capacity, string.get()) == S_OK;
      }
    }
  }
  ReadingExceptionText = false;
  return have_text;
}

HRESULT CKX_JNIVMManager::GetJNIEnv(JNIEnv** out) {
  if (out == nullptr) return E_INVALIDARG;
  JNIEnv* env = GetThreadEnv();
  *out = env;
  if (env == nullptr) return E_FAIL;
  if (env->ExceptionCheck() == JNI_TRUE) env->ExceptionClear();
  return S_OK;
}

void CKX_JNIVMManager::DropEarlierError(JNIEnv* env) {
  DiscardLastError();
  ClearException(env);
}

HRESULT CKX_JNIVMManager::FailInternal() {
  // In a forked child the reason stays the one that says why.
  if (InForkedChild.load(std::memory_order_acquire) != 0) {
    SetLastError(kForkedChildText, 0);
  } else {
    SetLastError(kInternalException, KX_ERROR_CODE_JAVA);
  }
  return E_FAIL;
}

HRESULT CKX_JNIVMManager::ReportJavaException(JNIEnv* env) {
  if (CheckJavaException(&LastError, env) != 1) return S_OK;
  if (LastError != nullptr) LastError->Code = KX_ERROR_CODE_JAVA;
  return E_FAIL;
}
