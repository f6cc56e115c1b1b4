// CKX_JNIVMManager: service state handed to the host or changed by it.
#include "bridge/jni_vm_manager.h"
#include "config/jvm_config_info.h"
#include "process/module_state.h"

HRESULT CKX_JNIVMManager::GetJDKLocation(IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  return ConfigInfo().GetJDKLocation(out) ? S_OK : E_FAIL;
}

HRESULT CKX_JNIVMManager::GetJREBinLocation(IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  return ConfigInfo().GetJREBinLocation(out) ? S_OK : E_FAIL;
}

HRESULT CKX_JNIVMManager::GetLogFileName(IKX_String** out) {
  if (out == nullptr) return E_INVALIDARG;
  ConfigInfo().GetLogFileName(out);
  return S_OK;
}

HRESULT CKX_JNIVMManager::SetLogFileName(const char16_t* name) {
  // A null name (or a string that cannot be made) empties the setting, which
  // then reads as the default file.
  IKX_String* text = nullptr;
  if (name != nullptr && FAILED(CreateString(name, &text))) text = nullptr;
  ConfigInfo().SetLogFileName(text);
  LogStarted.store(0, std::memory_order_release);
  LogFailed.store(0, std::memory_order_release);
  LoggingEnabled.store(1, std::memory_order_release);
  return S_OK;
}

HRESULT CKX_JNIVMManager::SetLogging(int32_t enabled) {
  LoggingEnabled.store(enabled, std::memory_order_release);
  return S_OK;
}

HRESULT CKX_JNIVMManager::IsJVMCreatedHere(int32_t* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = JvmCreatedHere.load(std::memory_order_acquire);
  return S_OK;
}
