// The module's DllMain: makes the registry at process attach, forgets ending
// threads, and releases everything the registry holds at process detach.
#include "bootstrap/vm_exit.h"
#include "bridge/member_cache.h"
#include "os/dll_entry.h"
#include "os/library.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace {

void OnProcessAttach(HINSTANCE instance) {
  ModuleRegistry = CKX_ModuleRegistry::Create();
  if (ModuleInstance == nullptr) {
    HMODULE own = OsModuleFromAddress(reinterpret_cast<const void*>(&ModuleInstance));
    ModuleInstance = own ? own : instance;
  }
}

// ProcessDetached goes up first. On POSIX other threads still run then, and
// host code runs on this thread afterwards: a thread that ends later must not
// reach the released lists, no initializer may detach its thread (the host
// may still use it), and a second process detach must not release twice.
void OnProcessDetach() {
  if (ProcessDetached.exchange(1, std::memory_order_acq_rel) != 0) return;
  // The JVM's log ends here: its threads still print while the process exits.
  StopJvmOutputHooks();
  // Other threads may be inside a bridge call: their member-id caches are
  // only retired here, and no JNI call is made for any cache.
  RetireMemberCaches();
  // Host threads may still call the bridge while the process exits: the
  // registry keeps its (now empty) lists' locks for them.
  if (ModuleRegistry != nullptr) CKX_ModuleRegistry::ReleaseContents(ModuleRegistry);
}

}  // namespace

BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      OnProcessAttach(instance);
      break;
    case DLL_THREAD_DETACH:
      if (ProcessDetached.load(std::memory_order_acquire) == 0) {
        // While the thread is still attached: the cache deletes its weak
        // references with the thread's own environment.
        ReleaseThreadMemberCache();
        if (ModuleRegistry != nullptr) ModuleRegistry->ReleaseCurrentThread();
      }
      break;
    case DLL_PROCESS_DETACH:
      OnProcessDetach();
      break;
    default:  // DLL_THREAD_ATTACH: threads are registered when they first need the JVM
      break;
  }
  return TRUE;
}
