// BootstrapJavaVM: loads the Java runtime library once and lets the calling
// thread create or join the JVM.
//
// Steps 1 and 15 read the flags and entry points without BootstrapLock. They
// are written (release) before BootstrapCount is raised, and a reader that
// sees the count (acquire) sees them too.
#include "bootstrap/loader.h"

#include <cstring>
#include <new>

#include "bootstrap/thread_attach.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/library.h"
#include "os/sync.h"
#include "platform/kxshr.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace {

constexpr size_t kFallbackNameSize = 512;

bool EntryPointsFound() {
  return JniGetCreatedJavaVMs.load(std::memory_order_acquire) != nullptr &&
         JniGetDefaultJavaVMInitArgs.load(std::memory_order_acquire) != nullptr &&
         JniCreateJavaVM.load(std::memory_order_acquire) != nullptr;
}

bool JvmAvailable() {
  return JvmCreatedHere.load(std::memory_order_acquire) != 0 ||
         JvmJoined.load(std::memory_order_acquire) != 0;
}

// "client/" + name in a zero-filled buffer; a name that does not fit is not
// tried (the buffer always keeps its terminator).
HMODULE LoadFallbackLibrary(const char* library_name) {
  char name[kFallbackNameSize] = {};
  size_t prefix = std::strlen(kx_profile::kJvmFallbackPrefix);
  size_t length = std::strlen(library_name);
  if (prefix + length >= sizeof(name)) return nullptr;
  std::memcpy(name, kx_profile::kJvmFallbackPrefix, prefix);
  std::memcpy(name + prefix, library_name, length);
  return ModuleRegistry->LoadCachedLibrary(name);
}

// Step 3: find, load and look into the Java runtime library. False when the
// bootstrap must fail now.
bool LoadJvmLibrary(const char* library_name) {
  if (!ConfigInfo().JavaHost && !ConfigInfo().LocateJavaRuntime()) return false;
  HMODULE library = ModuleRegistry->LoadCachedLibrary(library_name);
  if (library == nullptr) library = LoadFallbackLibrary(library_name);
  if (library == nullptr) return false;
  JniGetCreatedJavaVMs.store(
      GetProcAddressAs<KX_GetCreatedJavaVMsFn>(library, "JNI_GetCreatedJavaVMs"),
      std::memory_order_release);
  JniGetDefaultJavaVMInitArgs.store(
      GetProcAddressAs<KX_GetDefaultJavaVMInitArgsFn>(library, "JNI_GetDefaultJavaVMInitArgs"),
      std::memory_order_release);
  JniCreateJavaVM.store(GetProcAddressAs<KX_CreateJavaVMFn>(library, "JNI_CreateJavaVM"),
                        std::memory_order_release);
  return true;
}

// Steps 6 to 12: attach the calling thread, creating the JVM when none runs.
// A class path that cannot be recorded fails the attempt: a JVM made now
// would not get it, and the call would still report success.
void AttachBootstrapThread(const char16_t* class_path) {
  DWORD thread_id = GetCurrentThreadId();
  if (class_path != nullptr && !ModuleRegistry->SetThreadClassPath(thread_id, class_path)) return;
  JNIEnv* env = nullptr;
  bool registered = false;
  KX_ErrorInfo* error = nullptr;
  AttachThreadEnv(thread_id, &env, &registered, &error);
  if (env != nullptr && JvmCreatedHere.load(std::memory_order_acquire) == 0) {
    JvmJoined.store(1, std::memory_order_release);
  }
  // The caller learns only E_FAIL; the text reaches nobody.
  if (error != nullptr) SharedFree(error);
}

// Steps 2 to 14, under BootstrapLock. *created tells whether this call's
// initializer created the JVM (only the bootstrap creates it, under the lock).
bool RunBootstrap(const char* library_name, const char16_t* class_path, bool* created) {
  if (BootstrapCount.load(std::memory_order_acquire) != 0) return true;
  // The module has let go of its libraries and records: no JVM starts now.
  if (ProcessDetached.load(std::memory_order_acquire) != 0) return false;
  if (JvmLibraryReady.load(std::memory_order_acquire) == 0) {
    if (!LoadJvmLibrary(library_name)) return false;
  }
  JvmLibraryReady.store(1, std::memory_order_release);
  if (!EntryPointsFound()) return false;
  const bool created_before = JvmCreatedHere.load(std::memory_order_acquire) != 0;
  AttachBootstrapThread(class_path);
  *created = !created_before && JvmCreatedHere.load(std::memory_order_acquire) != 0;
  if (JvmAvailable()) BootstrapCount.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

}  // namespace

HRESULT BootstrapJavaVM(const char* library_name, const char16_t* class_path, bool* created_jvm) {
  bool created = false;
  if (BootstrapCount.load(std::memory_order_acquire) == 0) {
    if (library_name == nullptr || ModuleRegistry == nullptr) return E_FAIL;
    ScopedLock bootstrap(BootstrapLock);
    if (!RunBootstrap(library_name, class_path, &created)) return E_FAIL;
  }
  if (created_jvm != nullptr) *created_jvm = created;
  return EntryPointsFound() && JvmAvailable() ? S_OK : E_FAIL;
}
