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

bool IsJavaHost(const char16_t* file_name) {
  for (const char16_t* name : kx_profile::kJavaHostNames) {
    if (lstrcmpW(file_name, name) == 0) return true;
  }
  return false;
}

// The index in kHostCodes of the product executable named file_name, or -1.
int FindHostCode(const char16_t* file_name) {
  int index = 0;
  for (const kx_profile::HostCode& host : kx_profile::kHostCodes) {
    CKX_StringRef name;
    name.Assign(host.code);
    name.Append(CKX_StringRef(kx_profile::kHostVersion));
    name.Append(CKX_StringRef(kx_profile::kHostSuffix));
    if (name.Text() != nullptr && lstrcmpW(name.Text(), file_name) == 0) return index;
    ++index;
  }
  return -1;
}

// The web configuration's log path from the runtime library, if it gives one.
void ReadWebConfigLogPath(char16_t (&log_path)[kLogPathCapacity]) {
  char16_t extra[kWebConfigExtraCapacity] = {};
  char16_t library_name[kPathCapacity] = {};
  wcscpy_s(library_name, kPathCapacity, kx_profile::kRuntimeLibraryName);
  // Never freed: the module keeps using it for the life of the process.
  HMODULE library = GetModuleHandleW(library_name);
  if (library == nullptr) library = LoadLibraryW(library_name);
  if (library == nullptr) return;
  auto get_web_config = GetProcAddressAs<KX_RTGetJvmWebConfigFn>(library, KX_RTGetJvmWebConfigName);
  if (get_web_config == nullptr) return;
  // The library writes at most 260 characters and a terminator.
  get_web_config(log_path, extra);
  log_path[kFileNameCapacity - 1] = 0;
}

// folder + separator + "vm.out". Without a folder, or when the name would
// not fit, "vm.out" alone: a log at the file system's root could not be
// written, and a cut name would be some other file.
void AppendDefaultLogFile(char16_t (&log_path)[kLogPathCapacity]) {
  size_t needed =
      wcslen(log_path) + wcslen(kx_profile::kPathSeparator) + wcslen(kx_profile::kDefaultLogFile);
  if (log_path[0] == 0 || needed >= kLogPathCapacity) {
    wcscpy_s(log_path, kLogPathCapacity, kx_profile::kDefaultLogFile);
    return;
  }
  wcscat_s(log_path, kLogPathCapacity, kx_profile::kPathSeparator);
  wcscat_s(log_path, kLogPathCapacity, kx_profile::kDefaultLogFile);
}

void ReadLogPath(char16_t (&log_path)[kLogPathCapacity]) {
  for (char16_t& c : log_path) c = 0;
  if (UseJvmWebConfig() != 0) {
    ReadWebConfigLogPath(log_path);
    if (log_path[0] == 0) wcscpy_s(log_path, kLogPathCapacity, kx_profile::kDefaultLogFile);
    return;
  }
  if (GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, log_path, kPathCapacity, 1, 0) == 0) {
    GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, log_path, kPathCapacity, 1, 1);
  }
  log_path[kPathCapacity - 1] = 0;
  AppendDefaultLogFile(log_path);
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
  char16_t file_name[kFileNameCapacity] = {};
  GetPathFileName(path, file_name, kFileNameCapacity);

  if (IsJavaHost(file_name)) {
    DevelopmentHost = 1;
    JavaHost = 1;
    CorvennaFamily = 1;
  } else {
    int index = FindHostCode(file_name);
    if (index >= 0) {
      DevelopmentHost = 1;
      CorvennaFamily = kx_profile::kHostCodes[index].corvenna ? 1 : 0;
    }
  }
  LoadStringW(ModuleInstance,
              CorvennaFamily != 0 ? IDS_SERVICE_TITLE_CORVENNA : IDS_SERVICE_TITLE_LUMISHEET,
              ServiceTitle, static_cast<int>(sizeof(ServiceTitle) / sizeof(ServiceTitle[0])));

  char16_t log_path[kLogPathCapacity];
  ReadLogPath(log_path);
  IKX_String* log_file = nullptr;
  if (FAILED(CreateString(log_path, &log_file))) log_file = nullptr;
  {
    ScopedLock fields(&FieldLock);
    // A name set before detection finished is the caller's choice and stays.
    if (LogFileName == nullptr) {
      LogFileName = log_file;
      log_file = nullptr;
    }
  }
  if (log_file != nullptr) log_file->Release();

  HostInfoLoaded.store(1, std::memory_order_release);
  return true;
}
