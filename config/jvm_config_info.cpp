// CKX_JVMConfigInfo: construction, destruction and the JVM log file name.
#include "config/jvm_config_info.h"

#include <new>

#include "config/config_internal.h"
#include "config/profile.h"
#include "os/wide.h"

// Zero until the constructor runs (constant initialisation).
char16_t OwnModuleName[32];


namespace {

// The one object, constructed in place and never destroyed: on POSIX a host's
// global destructors and earlier exit handlers run after the module's own
// static destruction and may still call in (through the bridge, or a late
// KX_CreateJavaVM), as may the host's other threads.
class ConfigStorage {
 public:
  ConfigStorage() { new (storage_) CKX_JVMConfigInfo(); }
  ConfigStorage(const ConfigStorage&) = delete;
  ConfigStorage& operator=(const ConfigStorage&) = delete;
  CKX_JVMConfigInfo& get() { return *std::launder(reinterpret_cast<CKX_JVMConfigInfo*>(storage_)); }

 private:
  alignas(CKX_JVMConfigInfo) unsigned char storage_[sizeof(CKX_JVMConfigInfo)];
};

// Between the two process locks of process/module_state.cpp (101 and 103).
ConfigStorage g_config_info __attribute__((init_priority(102)));

}  // namespace

CKX_JVMConfigInfo& ConfigInfo() { return g_config_info.get(); }

CKX_JVMConfigInfo::CKX_JVMConfigInfo() {
  InitializeCriticalSection(&FieldLock);
  wcscpy_s(OwnModuleName, sizeof(OwnModuleName) / sizeof(OwnModuleName[0]),
           kx_profile::kOwnModuleName);
}

CKX_JVMConfigInfo::~CKX_JVMConfigInfo() {
  IKX_String* jdk;
  IKX_String* jre_bin;
  IKX_String* log_file;
  {
    // The fields are emptied first: a JVM thread that logs after this point
    // finds no name and uses the default one.
    ScopedLock lock(&FieldLock);
    jdk = JDKLocationCache;
    jre_bin = JREBinLocationCache;
    log_file = LogFileName;
    JDKLocationCache = nullptr;
    JREBinLocationCache = nullptr;
    LogFileName = nullptr;
  }
  if (jdk != nullptr) jdk->Release();
  if (jre_bin != nullptr) jre_bin->Release();
  if (log_file != nullptr) log_file->Release();
}

void CKX_JVMConfigInfo::GetLogFileName(IKX_String** out) {
  if (out == nullptr) return;
  *out = nullptr;
  ScopedLock lock(&FieldLock);
  const char16_t* text = nullptr;
  if (LogFileName != nullptr) LogFileName->GetText(&text);
  if (text == nullptr) text = kx_profile::kDefaultLogFile;
  if (FAILED(CreateString(text, out))) *out = nullptr;
}

void CKX_JVMConfigInfo::SetLogFileName(IKX_String* name) {
  IKX_String* old;
  {
    ScopedLock lock(&FieldLock);
    old = LogFileName;
    LogFileName = name;
  }
  if (old != nullptr) old->Release();
}

void CKX_JVMConfigInfo::CopyProductKeyPath(char16_t* buffer, size_t capacity) {
  ScopedLock lock(&FieldLock);
  wcscpy_s(buffer, capacity, ProductKeyPath);
}
