// A host program for the configuration tests, on Linux and under Wine. The
// configuration looks at the executable's own name and directory, so tests
// copy this program under the name of the host they stand for and run it. It
// detects the host as the module's start does and prints what the
// configuration decides, one "key=value" line each, for the commands given
// as arguments:
//   classpath            BuildClassPath
//   options [cp]         LocateJavaRuntime, then BuildJavaVMOptions with cp
//                        as the host's class path ("-" or none: no class path)
//   locate               LocateJavaRuntime, then PATH and the runtime library
//   create cp [name...]  KX_CreateJavaVM with cp ("-" for none), then the
//                        Java system properties named (the rest of the line)
// What the platform does first is in config_probe_posix.cpp and
// tests/windows/config_probe_windows.cpp.
#include "tests/config/config_probe.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "kxjvm170/ikx_javavm.h"
#include "os/environment.h"
#include "os/library.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/support/probe_output.h"
#include "tests/support/test_support.h"

namespace {

using kx_test::PrintValue;
using kx_test::TakeText;

// The class path argument: "-" stands for none.
const char* HostClassPath(const char* argument) {
  return argument == nullptr || std::strcmp(argument, "-") == 0 ? nullptr : argument;
}

std::string Environment(const char16_t* name) {
  char16_t value[8192] = {};
  DWORD n = GetEnvironmentVariableW(name, value, 8192);
  return n == 0 || n >= 8192 ? "<unset>" : kx_test::ToUtf8(value);
}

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
  config.LocateJavaRuntime();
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
    PrintValue("extra" + std::to_string(i), options[i].extraInfo != nullptr ? "set" : "null");
    SharedFree(options[i].optionString);
  }
  SharedFree(options);
}

void PrintLocate(CKX_JVMConfigInfo& config) {
  PrintValue("locate", config.LocateJavaRuntime() ? "1" : "0");
  PrintValue("path", Environment(u"PATH"));
  HMODULE runtime = ModuleRegistry == nullptr
                        ? nullptr
                        : ModuleRegistry->LoadCachedLibrary(kx_profile::kJvmLibraryName);
  char16_t file[kx_profile::kPathCapacity] = {};
  if (runtime != nullptr) GetModuleFileNameW(runtime, file, kx_profile::kPathCapacity);
  PrintValue("runtime", runtime == nullptr ? "<none>" : kx_test::ToUtf8(file));
}

// The property as Java has it, "<null>" when it is not set.
std::string JavaProperty(JNIEnv* env, const char* name) {
  jclass system = env->FindClass("java/lang/System");
  jmethodID get =
      env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF(name);
  auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
  std::string result = "<null>";
  if (value != nullptr) {
    const jchar* chars = env->GetStringChars(value, nullptr);
    result = kx_test::ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(chars),
                                            static_cast<size_t>(env->GetStringLength(value))));
    env->ReleaseStringChars(value, chars);
  }
  env->DeleteLocalRef(value);
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
  return result;
}

void PrintCreate(const char* host_class_path, char** names, int count) {
  std::u16string host = kx_test::ToUtf16(host_class_path == nullptr ? "" : host_class_path);
  IKX_JavaVM* vm = nullptr;
  char result[16];
  HRESULT created = KX_CreateJavaVM(&vm, host_class_path == nullptr ? nullptr : host.c_str());
  std::snprintf(result, sizeof result, "0x%08lx", static_cast<unsigned long>(created));
  PrintValue("create", result);
  if (vm == nullptr) return;
  JNIEnv* env = nullptr;
  if (vm->GetJNIEnv(&env) == S_OK) {
    for (int i = 0; i < count; ++i) {
      PrintValue(std::string("property.") + names[i], JavaProperty(env, names[i]));
    }
  }
  vm->Release();
}

}  // namespace

int main(int argc, char** argv) {
  CKX_JVMConfigInfo* config = config_probe::StartHost();
  if (config == nullptr) return 4;
  if (!config->LoadHostInfo()) {
    PrintValue("host", "<failed>");
    return 3;
  }
  PrintHost(*config);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "classpath") == 0) {
      PrintClassPath(*config);
    } else if (std::strcmp(argv[i], "options") == 0) {
      PrintOptions(*config, HostClassPath(i + 1 < argc ? argv[++i] : nullptr));
    } else if (std::strcmp(argv[i], "locate") == 0) {
      PrintLocate(*config);
    } else if (std::strcmp(argv[i], "create") == 0 && i + 1 < argc) {
      PrintCreate(HostClassPath(argv[i + 1]), argv + i + 2, argc - i - 2);
      break;
    }
  }
  return 0;
}
