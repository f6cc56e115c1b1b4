// Host detection: which executable loaded the module decides the host flags,
// the service title and where the JVM's console output is logged.
#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/library.h"
#include "os/ui.h"
#include "os/wide.h"
#include "platform/kxrth.h"
#include "process/module_state.h"
#include "resources/resource_ids.h"

namespace {

using kx_cfg::kFileNameCapacity;
using kx_cfg::kLogPathCapacity;
using kx_cfg::kPathCapacity;

constexpr size_t kWebConfigExtraCapacity = 1024;

bool IsJavaHost(const char16_t* fileName) {
  for (const char16_t* name : kx_profile::kJavaHostNames) {
    if (lstrcmpW(fileName, name) == 0) return true;
  }
  return false;
}

// The index in kHostCodes of the product executable named fileName, or -1.
int FindHostCode(const char16_t* fileName) {
  int index = 0;
  for (const kx_profile::HostCode& host : kx_profile::kHostCodes) {
    CKX_StringRef name;
    name.Assign(host.code);
    name.Append(CKX_StringRef(kx_profile::kHostVersion));
    name.Append(CKX_StringRef(kx_profile::kHostSuffix));
    if (name.Text() != nullptr && lstrcmpW(name.Text(), fileName) == 0) return index;
    ++index;
  }
  return -1;
}

// The web configuration's log path from the runtime library, if it gives one.
void ReadWebConfigLogPath(char16_t (&logPath)[kLogPathCapacity]) {
  char16_t extra[kWebConfigExtraCapacity] = {};
  char16_t libraryName[kPathCapacity] = {};
  wcscpy_s(libraryName, kPathCapacity, kx_profile::kRuntimeLibraryName);
  // Never freed: the module keeps using it for the life of the process.
  HMODULE library = GetModuleHandleW(libraryName);
  if (library == nullptr) library = LoadLibraryW(libraryName);
  if (library == nullptr) return;
  auto getWebConfig = GetProcAddressAs<KX_RTGetJvmWebConfigFn>(library, KX_RTGetJvmWebConfigName);
  if (getWebConfig == nullptr) return;
  // The library writes at most 260 characters and a terminator.
  getWebConfig(logPath, extra);
  logPath[kFileNameCapacity - 1] = 0;
}

// folder + separator + "vm.out". Without a folder, or when the name would
// not fit, "vm.out" alone: a log at the file system's root could not be
// written, and a cut name would be some other file.
void AppendDefaultLogFile(char16_t (&logPath)[kLogPathCapacity]) {
  size_t needed =
      wcslen(logPath) + wcslen(kx_profile::kPathSeparator) + wcslen(kx_profile::kDefaultLogFile);
  if (logPath[0] == 0 || needed >= kLogPathCapacity) {
    wcscpy_s(logPath, kLogPathCapacity, kx_profile::kDefaultLogFile);
    return;
  }
  wcscat_s(logPath, kLogPathCapacity, kx_profile::kPathSeparator);
  wcscat_s(logPath, kLogPathCapacity, kx_profile::kDefaultLogFile);
}

void ReadLogPath(char16_t (&logPath)[kLogPathCapacity]) {
  for (char16_t& c : logPath) c = 0;
  if (UseJvmWebConfig() != 0) {
    ReadWebConfigLogPath(logPath);
    if (logPath[0] == 0) wcscpy_s(logPath, kLogPathCapacity, kx_profile::kDefaultLogFile);
    return;
  }
  if (GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, logPath, kPathCapacity, 1, 0) == 0) {
    GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, logPath, kPathCapacity, 1, 1);
  }
  logPath[kPathCapacity - 1] = 0;
  AppendDefaultLogFile(logPath);
}

}  // namespace

bool CKX_JVMConfigInfo::LoadHostInfo() {
  if (HostInfoLoaded.load(std::memory_order_acquire) != 0) return true;
  ScopedLock lock(ConfigLock);
  if (HostInfoLoaded.load(std::memory_order_acquire) != 0) return true;

  char16_t path[kPathCapacity] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, kPathCapacity);
  if (length == 0 || length == kPathCapacity) return false;
  CharLowerW(path);
  char16_t fileName[kFileNameCapacity] = {};
  GetPathFileName(path, fileName, kFileNameCapacity);

  if (IsJavaHost(fileName)) {
    DevelopmentHost = 1;
    JavaHost = 1;
    CorvennaFamily = 1;
  } else {
    int index = FindHostCode(fileName);
    if (index >= 0) {
      DevelopmentHost = 1;
      CorvennaFamily = kx_profile::kHostCodes[index].corvenna ? 1 : 0;
    }
  }
  LoadStringW(ModuleInstance,
              CorvennaFamily != 0 ? IDS_SERVICE_TITLE_CORVENNA : IDS_SERVICE_TITLE_LUMISHEET,
              ServiceTitle, static_cast<int>(sizeof(ServiceTitle) / sizeof(ServiceTitle[0])));

  char16_t logPath[kLogPathCapacity];
  ReadLogPath(logPath);
  IKX_String* logFile = nullptr;
  if (FAILED(CreateString(logPath, &logFile))) logFile = nullptr;
  {
    ScopedLock fields(&FieldLock);
    // A name set before detection finished is the caller's choice and stays.
    if (LogFileName == nullptr) {
      LogFileName = logFile;
      logFile = nullptr;
    }
  }
  if (logFile != nullptr) logFile->Release();

  HostInfoLoaded.store(1, std::memory_order_release);
  return true;
}
