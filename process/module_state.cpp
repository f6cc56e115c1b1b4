// The module's process-wide variables.
//
// The two locks are made during static initialisation, before every other
// static object of the module (init_priority 101 and 103; the configuration
// object of config/ takes 102 between them), because DllMain's process attach
// runs as part of the library's initialisation and every export relies on
// them.
#include "process/module_state.h"

#include <new>

#include "platform/kxshr.h"

namespace {

// A lock for the life of the process: a block from the shared heap, or, when
// that cannot be had, static storage. Never deleted, so that no thread can
// find it gone while the process exits.
CRITICAL_SECTION* NewProcessLock(CRITICAL_SECTION* fallback) {
  void* block = SharedAlloc(sizeof(CRITICAL_SECTION));
  CRITICAL_SECTION* lock = block ? static_cast<CRITICAL_SECTION*>(block) : fallback;
  InitializeCriticalSection(lock);
  return lock;
}

CRITICAL_SECTION g_bootstrap_fallback;
CRITICAL_SECTION g_config_fallback;

struct ProcessLockInit {
  ProcessLockInit(CRITICAL_SECTION** slot, CRITICAL_SECTION* fallback) {
    *slot = NewProcessLock(fallback);
  }
};

}  // namespace

CRITICAL_SECTION* BootstrapLock = nullptr;
CRITICAL_SECTION* ConfigLock = nullptr;
HINSTANCE ModuleInstance = nullptr;
CKX_ModuleRegistry* ModuleRegistry = nullptr;

std::atomic<int32_t> BootstrapCount{0};
std::atomic<int32_t> JvmLibraryReady{0};
std::atomic<int32_t> JvmCreatedHere{0};
std::atomic<int32_t> JvmJoined{0};
std::atomic<int32_t> ProcessDetached{0};

std::atomic<KX_GetCreatedJavaVMsFn> JniGetCreatedJavaVMs{nullptr};
std::atomic<KX_GetDefaultJavaVMInitArgsFn> JniGetDefaultJavaVMInitArgs{nullptr};
std::atomic<KX_CreateJavaVMFn> JniCreateJavaVM{nullptr};

std::atomic<int32_t> InForkedChild{0};

std::atomic<int32_t> LoggingEnabled{1};
std::atomic<uint8_t> LogStarted{0};
std::atomic<uint8_t> LogFailed{0};
std::atomic<uint8_t> ConsoleOutput{0};

namespace {

ProcessLockInit g_bootstrap_lock_init
    __attribute__((init_priority(101))) (&BootstrapLock, &g_bootstrap_fallback);
ProcessLockInit g_config_lock_init
    __attribute__((init_priority(103))) (&ConfigLock, &g_config_fallback);

}  // namespace
