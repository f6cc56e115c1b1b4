// The module's four exports.
#include "bootstrap/loader.h"
#include "bootstrap/output_hooks.h"
#include "bridge/bridge_factory.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "config/registry_version.h"
#include "kxjvm170/ikx_javavm.h"
#include "os/export.h"
#include "os/sync.h"
#include "os/types.h"
#include "process/module_state.h"

namespace {

// The option builder reads the fields under BootstrapLock, so they are
// written under it too. Once a bootstrap has succeeded no options are built
// again and the fields already hold these values.
void StoreOutputHooks(CKX_JVMConfigInfo& config) {
  if (BootstrapCount.load(std::memory_order_acquire) != 0) return;
  ScopedLock bootstrap(BootstrapLock);
  config.VfprintfHook = reinterpret_cast<void*>(&JvmVfprintfHook);
  config.ExitHook = reinterpret_cast<void*>(&JvmExitHook);
  config.AbortHook = reinterpret_cast<void*>(&JvmAbortHook);
}

}  // namespace

extern "C" KX_API_EXPORT HRESULT KX_CreateJavaVM(IKX_JavaVM** out, const char16_t* class_path) {
  if (out == nullptr) return E_INVALIDARG;
  CKX_JVMConfigInfo& config = ConfigInfo();
  // Whatever this call reads of the registry comes from one version of it.
  kx_cfg::RegistryVersionScope one_version;
  if (!config.LoadHostInfo()) return E_FAIL;
  StoreOutputHooks(config);
  bool created_by_this_call = false;
  if (BootstrapJavaVM(kx_profile::kJvmLibraryName, class_path, &created_by_this_call) < 0) {
    return E_FAIL;
  }
  IKX_JavaVM* bridge = NewBridgeObject();
  *out = bridge;
  if (bridge == nullptr) return E_OUTOFMEMORY;
  const bool created_elsewhere =
      !created_by_this_call && JvmCreatedHere.load(std::memory_order_acquire) != 0;
  // The JVM was created in another call (an earlier one, or one that won the
  // bootstrap lock while this one waited for it).
  return class_path != nullptr && created_elsewhere ? KX_CLASS_PATH_NOT_USED : S_OK;
}

extern "C" KX_API_EXPORT HRESULT DllRegisterServer(void) { return S_OK; }

extern "C" KX_API_EXPORT HRESULT DllUnregisterServer(void) { return S_OK; }

extern "C" KX_API_EXPORT void KX_SetJavaVMDebugMode(unsigned char mode) {
  ConfigInfo().DebugMode.store(mode, std::memory_order_release);
}
