// A host program for the configuration tests. The configuration looks at the
// executable's own name and directory, so tests copy this program under the
// name of the host they stand for and run it. It detects the host as the
// module's start does and prints what the configuration decides, one
// "key=value" line each, for the commands given as arguments:
//   classpath        BuildClassPath
//   options [cp]     BuildJavaVMOptions, with cp as the host's class path
//   locate           LocateJavaRuntime, then PATH and the runtime library
// With KX_PROBE_CHDIR set it first changes to that directory, as a host may
// before it loads the module.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/library.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/support/probe_output.h"
#include "tests/support/test_support.h"

namespace {

using kx_test::PrintValue;
using kx_test::TakeText;

void PrintHost(CKX_JVMConfigInfo& config) {
  PrintValue("flags", "dev=" + std::to_string(config.DevelopmentHost) +
                     " java=" + std::to_string(config.JavaHost) +
                     " corvenna=" + std::to_string(config.CorvennaFamily));
  PrintValue("title", kx_test::ToUtf8(config.ServiceTitle));
  IKX_String* log = nullptr;
  config.GetLogFileName(&log);
  PrintValue("log", TakeText(log));
}

void PrintClassPath(CKX_JVMConfigInfo& config) {
  IKX_String* path = nullptr;
  PrintValue("classpath", config.BuildClassPath(&path) ? TakeText(path) : "<failed>");
}

void PrintOptions(CKX_JVMConfigInfo& config, const char* host_class_path) {
  std::u16string host = kx_test::ToUtf16(host_class_path == nullptr ? "" : host_class_path);
  JavaVMOption* options = nullptr;
  int32_t count = 0;
  if (!config.BuildJavaVMOptions(&options, &count, host_class_path ? host.c_str() : nullptr)) {
    PrintValue("options", "<failed>");
    return;
  }
  PrintValue("options", std::to_string(count));
  for (int32_t i = 0; i < count; ++i) {
    PrintValue("option" + std::to_string(i), options[i].optionString);
    SharedFree(options[i].optionString);
  }
  SharedFree(options);
}

void PrintLocate(CKX_JVMConfigInfo& config) {
  PrintValue("locate", config.LocateJavaRuntime() ? "1" : "0");
  const char* path = std::getenv("PATH");
  PrintValue("path", path == nullptr ? "<unset>" : path);
  HMODULE runtime = ModuleRegistry == nullptr
                        ? nullptr
                        : ModuleRegistry->LoadCachedLibrary(kx_profile::kJvmLibraryName);
  char16_t file[PATH_MAX] = {};
  if (runtime != nullptr) GetModuleFileNameW(runtime, file, PATH_MAX);
  PrintValue("runtime", runtime == nullptr ? "<none>" : kx_test::ToUtf8(file));
}

}  // namespace

int main(int argc, char** argv) {
  const char* directory = std::getenv("KX_PROBE_CHDIR");
  if (directory != nullptr && chdir(directory) != 0) return 4;
  CKX_JVMConfigInfo& config = ConfigInfo();
  if (!config.LoadHostInfo()) {
    PrintValue("host", "<failed>");
    return 3;
  }
  PrintHost(config);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "classpath") == 0) {
      PrintClassPath(config);
    } else if (std::strcmp(argv[i], "options") == 0) {
      const char* host_class_path = i + 1 < argc ? argv[++i] : nullptr;
      PrintOptions(config, host_class_path);
    } else if (std::strcmp(argv[i], "locate") == 0) {
      PrintLocate(config);
    }
  }
  return 0;
}
