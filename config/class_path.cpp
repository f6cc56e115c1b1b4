// Class path assembly: runtime jars, the system list beside the module, the
// development and per-user lists, CLASSPATH and ".".
#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/file.h"
#include "os/wide.h"

namespace {

using kx_cfg::kPathCapacity;
using kx_cfg::TextBuilder;

constexpr const char16_t* kSystemListPath = u"Java\\KXRTConfig\\KXSysclasspath";
constexpr const char16_t* kDevelopmentListPath = u"Java\\KXIDEConfig\\KXSysclasspath";

// jdk/jre/lib/rt.jar:jdk/lib/tools.jar: (a missing location is empty text).
void AppendJdkJars(const CKX_StringRef& jdk, TextBuilder* path) {
  path->Add(jdk).Add(kx_profile::kJreLibDir).Add(kx_profile::kRtJar);
  path->Add(kx_profile::kListSeparator);
  path->Add(jdk).Add(kx_profile::kLibDir).Add(kx_profile::kToolsJar);
  path->Add(kx_profile::kListSeparator);
}

// The runtime jar beside the module, when that file exists.
void AppendModuleRuntimeJar(const CKX_StringRef& module_directory, TextBuilder* path) {
  TextBuilder jar(module_directory);
  jar.Add(kx_profile::kJreLibDir).Add(kx_profile::kRtJar);
  if (jar.Failed()) {
    path->Fail();
    return;
  }
  if (GetFileAttributesW(jar.Text()) == INVALID_FILE_ATTRIBUTES) return;
  path->Add(jar.Result()).Add(kx_profile::kListSeparator);
}

// The system list of the default-backed key, each item behind the module
// directory. False when the list key or its "Count" is missing.
bool AppendSystemList(IKX_RegKey* defaults, const CKX_StringRef& module_directory,
                      TextBuilder* path) {
  kx_cfg::ScopedKey list;
  CKX_StringRef count;
  if (FAILED(kx_cfg::OpenSubKeyPath(defaults, kSystemListPath, list.Out())) ||
      FAILED(kx_cfg::QueryValue(list.Get(), u"Count", &count))) {
    return false;
  }
  kx_cfg::AppendCountedItems(list.Get(), kx_cfg::CountOf(count), module_directory,
                             kx_profile::kListSeparator, path);
  return true;
}

}  // namespace

bool CKX_JVMConfigInfo::BuildSystemClassPath(IKX_String** out) {
  kx_cfg::ScopedKey defaults;
  if (!kx_cfg::OpenDefaultKey(defaults.Out())) return false;
  char16_t directory_buffer[kPathCapacity] = {};
  if (!kx_cfg::ReadOwnModuleDirectory(directory_buffer)) return false;
  CKX_StringRef module_directory(directory_buffer);
  if (module_directory.Get() == nullptr) return false;

  TextBuilder path(u"");
  if (JavaHost != 0) {
    // A Java host brings its own runtime jars.
  } else if (DevelopmentHost != 0) {
    // A missing location is an empty text; one that could not be read fails.
    CKX_StringRef jdk;
    bool out_of_memory = false;
    GetLocation(u"JDKLocation", &JDKLocationCache, jdk.ReleaseForOutput(), &out_of_memory);
    if (out_of_memory) return false;
    AppendJdkJars(jdk, &path);
  } else {
    AppendModuleRuntimeJar(module_directory, &path);
  }
  bool list_found = AppendSystemList(defaults.Get(), module_directory, &path);
  defaults.Reset();
  if (!list_found) return false;

  if (DevelopmentHost != 0 && JavaHost == 0) {
    CKX_StringRef list;
    if (!ReadValueList(KX_HKEY_LOCAL_MACHINE, kDevelopmentListPath, KEY_READ,
                       list.ReleaseForOutput(), false)) {
      return false;
    }
    path.Add(kx_profile::kListSeparator).Add(list);
  }
  if (path.Failed() || path.Text() == nullptr) return false;
  kx_cfg::HandOut(path.Result(), out);
  return true;
}

bool CKX_JVMConfigInfo::BuildClassPath(IKX_String** out) {
  CKX_StringRef system;
  CKX_StringRef user(u"");
  if (!BuildSystemClassPath(system.ReleaseForOutput())) return false;
  if (DevelopmentHost != 0) ReadUserClassPath(user.ReleaseForOutput());
  // Without a string for a part its length would count as -1 and add a
  // separator of its own: only a lack of memory does that.
  if (system.Get() == nullptr || user.Get() == nullptr) return false;
  CKX_StringRef environment;
  kx_cfg::EnvRead read = kx_cfg::ReadEnvironment(u"CLASSPATH", environment.ReleaseForOutput());
  // A value that is there but could not be read would be left out unseen.
  if (read == kx_cfg::EnvRead::kUnreadable) return false;
  bool has_environment = read == kx_cfg::EnvRead::kRead;

  // Lengths without the terminator: 0 for an empty text, -1 for no text.
  int32_t system_length = system.Length() - 1;
  int32_t user_length = user.Length() - 1;
  int32_t environment_length = has_environment ? environment.Length() - 1 : 0;

  TextBuilder path(system);
  if (system_length != 0 && user_length != 0) path.Add(kx_profile::kListSeparator);
  path.Add(user);
  int32_t total = system_length + user_length + 1;
  if (total != 0 && environment_length != 0) path.Add(kx_profile::kListSeparator);
  if (has_environment) path.Add(environment);
  total += environment_length + 1;
  if (total != 0) path.Add(kx_profile::kListSeparator);
  path.Add(u".");
  if (path.Failed() || path.Text() == nullptr) return false;
  kx_cfg::HandOut(path.Result(), out);
  return true;
}
