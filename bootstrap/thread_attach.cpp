// AttachThreadEnv (see bootstrap/thread_attach.h).
#include "bootstrap/thread_attach.h"

#include <new>

#include "bootstrap/jni_initializer.h"
#include "bootstrap/vm_exit.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace {

// The environment the JVM itself knows for the calling thread, or null. Asks
// nothing once the JVM has exited.
JNIEnv* CurrentThreadEnv() {
  KX_GetCreatedJavaVMsFn get_created = JniGetCreatedJavaVMs.load(std::memory_order_acquire);
  if (get_created == nullptr || JvmExiting()) return nullptr;
  JavaVM* vm = nullptr;
  jsize count = 0;
  if (get_created(&vm, 1, &count) != JNI_OK || count < 1 || vm == nullptr) return nullptr;
  void* env = nullptr;
  if (vm->GetEnv(&env, JNI_VERSION_1_2) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

}  // namespace

HRESULT AttachThreadEnv(DWORD thread_id, JNIEnv** env, bool* registered, KX_ErrorInfo** error) {
  *env = nullptr;
  *registered = false;
  CKX_ModuleRegistry* registry = ModuleRegistry;
  if (registry == nullptr || JvmExiting()) return S_OK;
  // Late calls (a host's global destructors and exit handlers, its other
  // threads): what is attached keeps working, nothing new is attached.
  if (ProcessDetached.load(std::memory_order_acquire) != 0) {
    *env = CurrentThreadEnv();
    return S_OK;
  }
  auto* initializer = new (std::nothrow) CKX_JNIInitializer();
  if (initializer == nullptr) return E_OUTOFMEMORY;
  HRESULT result = initializer->Initialize(thread_id, error);
  JNIEnv* attached = SUCCEEDED(result) ? initializer->GetAttachedEnv() : nullptr;
  if (attached != nullptr && registry->AddThreadInitializer(initializer)) {
    *env = attached;
    *registered = true;
    return S_OK;
  }
  // Not attached, or not kept (no memory for the record, or process detach
  // took the lists meanwhile): destroying the initializer detaches what it
  // attached, unless process detach has begun; what the thread still has is
  // its own.
  delete initializer;
  if (FAILED(result)) return result;
  if (attached != nullptr) *env = CurrentThreadEnv();
  return S_OK;
}
