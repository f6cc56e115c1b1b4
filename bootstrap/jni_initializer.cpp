// CKX_JNIInitializer: one thread's attachment to the JVM.
#include "bootstrap/jni_initializer.h"

#include <cxxabi.h>

#include "bootstrap/output_hooks.h"
#include "bootstrap/vm_exit.h"
#include "config/jvm_config_info.h"
#include "os/sync.h"
#include "platform/kxshr.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace {

constexpr const char16_t* kNotInitialized = u"Java VM not initialized properly. Cannot proceed!!";
constexpr const char16_t* kConfigurationError =
    u"There was a JVM Service configuration error. Cannot proceed!!";
constexpr const char16_t* kCreateThrew =
    u"Java VM threw an unhandled exception on initialize. Cannot proceed!!";
constexpr jsize kJvmBufferLength = 3;

void FreeOptions(JavaVMOption* options, int32_t count) {
  if (options == nullptr) return;
  for (int32_t i = 0; i < count; ++i) SharedFree(options[i].optionString);
  SharedFree(options);
}

// JNI_CreateJavaVM inside the one guard of the module: a software exception
// that leaves the call becomes a failure. Forced unwinding (thread
// cancellation) must go on.
bool CallCreateJavaVM(KX_CreateJavaVMFn create, JavaVM** vm, JNIEnv** env, JavaVMInitArgs* args,
                      jint* result) {
  try {
    *result = create(vm, reinterpret_cast<void**>(env), args);
    return true;
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    return false;
  }
}

}  // namespace

CKX_JNIInitializer::~CKX_JNIInitializer() { Terminate(); }

JNIEnv* CKX_JNIInitializer::GetAttachedEnv() { return Env; }

void CKX_JNIInitializer::ForgetAttachment() {
  Vm = nullptr;
  Env = nullptr;
}

void CKX_JNIInitializer::Fail(const char16_t* text, KX_ErrorInfo** error) {
  Vm = nullptr;
  Env = nullptr;
  *error = MakeErrorInfo(text, 0);
}

HRESULT CKX_JNIInitializer::Initialize(DWORD thread_id, KX_ErrorInfo** error) {
  if (error == nullptr) return E_INVALIDARG;
  *error = nullptr;
  ThreadId = thread_id;
  KX_GetCreatedJavaVMsFn get_created = JniGetCreatedJavaVMs.load(std::memory_order_acquire);
  if (get_created == nullptr) {
    Fail(kNotInitialized, error);
    return E_FAIL;
  }
  JavaVM* vms[kJvmBufferLength] = {};
  jsize count = 0;
  if (get_created(vms, kJvmBufferLength, &count) == JNI_OK && count >= 1)
    return Join(vms[0], error);
  return Create(error);
}

HRESULT CKX_JNIInitializer::Join(JavaVM* vm, KX_ErrorInfo** error) {
  if (vm == nullptr) {
    Fail(kNotInitialized, error);
    return E_FAIL;
  }
  void* existing = nullptr;
  AttachedHere = vm->GetEnv(&existing, JNI_VERSION_1_2) != JNI_OK;
  Vm = vm;
  JavaVMAttachArgs args{JNI_VERSION_1_2, nullptr, nullptr};
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&Env), &args) == JNI_OK) return S_OK;
  Fail(kNotInitialized, error);
  return E_FAIL;
}

HRESULT CKX_JNIInitializer::Create(KX_ErrorInfo** error) {
  KX_CreateJavaVMFn create = JniCreateJavaVM.load(std::memory_order_acquire);
  const char16_t* class_path =
      ModuleRegistry != nullptr ? ModuleRegistry->GetThreadClassPath(ThreadId) : nullptr;
  JavaVMOption* options = nullptr;
  int32_t count = 0;
  if (create == nullptr || !ConfigInfo().BuildJavaVMOptions(&options, &count, class_path)) {
    Fail(kConfigurationError, error);
    return E_FAIL;
  }
  JavaVMInitArgs args{};
  args.version = JNI_VERSION_1_2;
  args.nOptions = count;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  jint created = JNI_ERR;
  HRESULT result = E_FAIL;
  KeepJvmLogOpen(true);
  const bool returned = CallCreateJavaVM(create, &Vm, &Env, &args, &created);
  KeepJvmLogOpen(false);
  if (!returned) {
    ConfigInfo().ReportJvmStartFailure(0, true);
    Fail(kCreateThrew, error);
  } else if (created < 0) {
    ConfigInfo().ReportJvmStartFailure(created, false);
    Fail(kNotInitialized, error);
  } else {
    AttachedHere = true;
    JvmCreatedHere.store(1, std::memory_order_release);
    result = S_OK;
  }
  FreeOptions(options, count);
  return result;
}

// Only the thread that this object attached, and only on that thread. Never
// from process detach on: the host may still call in on any thread then (its
// global destructors and exit handlers run after it on POSIX), so every
// attachment stays until the process ends. Once the JVM has exited,
// DetachCurrentThread would never return; once it has been destroyed, there
// is nothing left to detach from. Nor in a forked child, where the JVM's
// threads, which a detach waits for, are missing.
bool CKX_JNIInitializer::ShouldDetach() const {
  if (!AttachedHere || ThreadId != GetCurrentThreadId()) return false;
  if (ProcessDetached.load(std::memory_order_acquire) != 0 || JvmExiting()) return false;
  if (InForkedChild.load(std::memory_order_acquire) != 0) return false;
  if (!JvmStillRuns(Vm)) return false;
  return SuppressJvmDetach() == 0 && !ConfigInfo().JavaHost;
}

void CKX_JNIInitializer::Terminate() {
  if (Vm == nullptr || Env == nullptr) return;
  if (ShouldDetach()) Vm->DetachCurrentThread();
  Vm = nullptr;
  Env = nullptr;
}
