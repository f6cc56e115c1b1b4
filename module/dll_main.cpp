// The module's DllMain: makes the registry at process attach, forgets ending
// threads, and releases everything the registry holds at process detach.
#include <atomic>

#include "bootstrap/vm_exit.h"
#include "bridge/member_cache.h"
#include "os/dll_entry.h"
#include "os/library.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace {

// Set at the start of process detach. On POSIX other threads still run then,
// and a thread that ends afterwards must not reach the destroyed registry;
// a second process detach must not destroy it twice.
std::atomic<bool> g_processDetached{false};

void OnProcessAttach(HINSTANCE instance) {
  ModuleRegistry = CKX_ModuleRegistry::Create();
  if (ModuleInstance == nullptr) {
    HMODULE own = OsModuleFromAddress(reinterpret_cast<const void*>(&ModuleInstance));
    ModuleInstance = own ? own : instance;
  }
}

void OnProcessDetach() {
  if (g_processDetached.exchange(true, std::memory_order_acq_rel)) return;
  // The configuration object goes with the static destruction that follows;
  // JVM threads that still print must not reach it.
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
      if (!g_processDetached.load(std::memory_order_acquire)) {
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
