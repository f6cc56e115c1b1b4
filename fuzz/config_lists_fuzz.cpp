// Class path and JVM option assembly from registry values. The fuzzed bytes
// are both registry files (system.reg keeps the HKEY_LOCAL_MACHINE sections,
// user.reg the HKEY_CURRENT_USER ones), read through the real shared
// library, and the configuration object builds what a start builds: the
// option list (class path, properties, configured options), the counted
// lists with their messages, the user's class path and the two locations,
// for the kind of host that the input's length picks. Beyond what the
// sanitizers catch: a build that succeeds hands out the fixed options first
// and a text for every option, a failed one hands out nothing, and releasing
// what was handed out gives back every block of the shared heap.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "config/jvm_config_info.h"
#include "fuzz/fuzz_support.h"
#include "platform/kxshr.h"

namespace {

int g_hook;
std::string g_dir;
int64_t g_version = 0;

struct Host {
  uint8_t development, java, corvenna;
};
// A deployed application, a Corvenna and a Lumisheet tool, a Java host.
constexpr Host kHosts[] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 1}};

// Each version gets a modification time of its own, so that the library
// reads it again whatever the clock's resolution.
void WriteHive(const std::string& name, const uint8_t* data, size_t size) {
  std::string path = g_dir + "/" + name;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  struct timespec times[2] = {{0, UTIME_OMIT}, {++g_version, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Reads both files now, so that the hives they replace are freed before the
// blocks are counted (the parsed files stay cached between calls).
void LoadHives() {
  IKX_String* path = nullptr;
  if (CreateString(u"", &path) != S_OK) return;
  for (uintptr_t root : {uintptr_t{KX_HKEY_LOCAL_MACHINE}, uintptr_t{KX_HKEY_CURRENT_USER}}) {
    IKX_RegKey* key = nullptr;
    if (OpenRegistryKey(root, path, KEY_READ, &key) == S_OK) key->Release();
  }
  path->Release();
}

void Release(IKX_String* string) {
  if (string != nullptr) string->Release();
}

void BuildOptions() {
  JavaVMOption* options = nullptr;
  int32_t count = -1;
  CKX_JVMConfigInfo& config = ConfigInfo();
  if (!config.BuildJavaVMOptions(&options, &count, u"/host/app.jar")) {
    KX_FUZZ_CHECK(options == nullptr && count == 0);
    return;
  }
  KX_FUZZ_CHECK(count >= 4);
  for (int32_t i = 0; i < count; ++i) KX_FUZZ_CHECK(options[i].optionString != nullptr);
  KX_FUZZ_CHECK(std::strncmp(options[0].optionString, "-Djava.class.path=/host/app.jar:", 32) == 0);
  // The boot class path option comes only with deployment jars that exist.
  int32_t hooks = std::strncmp(options[1].optionString, "-Xbootclasspath/a:", 18) == 0 ? 2 : 1;
  KX_FUZZ_CHECK(count >= hooks + 3);
  KX_FUZZ_CHECK(std::strcmp(options[hooks].optionString, "vfprintf") == 0 &&
                options[hooks].extraInfo == config.VfprintfHook);
  KX_FUZZ_CHECK(std::strcmp(options[hooks + 1].optionString, "exit") == 0 &&
                options[hooks + 1].extraInfo == config.ExitHook);
  KX_FUZZ_CHECK(std::strcmp(options[count - 1].optionString, "abort") == 0 &&
                options[count - 1].extraInfo == config.AbortHook);
  for (int32_t i = 0; i < count; ++i) SharedFree(options[i].optionString);
  SharedFree(options);
}

void ReadLists() {
  CKX_JVMConfigInfo& config = ConfigInfo();
  IKX_String* list = nullptr;
  config.ReadValueList(KX_HKEY_LOCAL_MACHINE, u"Java\\KXIDEConfig\\KXSysclasspath", KEY_READ, &list,
                       false);
  Release(list);
  list = nullptr;
  config.ReadUserClassPath(&list);
  Release(list);
  IKX_String* location = nullptr;
  if (config.GetJDKLocation(&location)) Release(location);
  location = nullptr;
  if (config.GetJREBinLocation(&location)) Release(location);
}

}  // namespace

void RemoveDirectory() {
  for (const char* name : {"/system.reg", "/user.reg"}) std::remove((g_dir + name).c_str());
  rmdir(g_dir.c_str());
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where the machine has a tmpfs: two files are written per input.
  struct stat shm;
  std::string base = stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/kxfuzz-config.XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_dir = pattern;
  std::atexit(RemoveDirectory);
  setenv("KX170_CONFIG_DIR", g_dir.c_str(), 1);
  setenv("XDG_DATA_HOME", g_dir.c_str(), 1);
  setenv("XDG_CONFIG_HOME", g_dir.c_str(), 1);
  // No Java runtime to be found or loaded: the boot class path stays bare.
  setenv("PATH", g_dir.c_str(), 1);
  unsetenv("JAVA_HOME");
  unsetenv("CLASSPATH");
  ConfigInfo().VfprintfHook = &g_hook;
  ConfigInfo().ExitHook = &g_hook;
  ConfigInfo().AbortHook = &g_hook;
  // What the module keeps for the rest of the process (such as the runtime
  // library it did not find) is made before any blocks are counted.
  BuildOptions();
  ReadLists();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteHive("system.reg", data, size);
  WriteHive("user.reg", data, size);
  const Host& host = kHosts[size % 4];
  CKX_JVMConfigInfo& config = ConfigInfo();
  config.DevelopmentHost = host.development;
  config.JavaHost = host.java;
  config.CorvennaFamily = host.corvenna;
  LoadHives();
  const int64_t live_blocks = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
  BuildOptions();
  ReadLists();
  KX_FUZZ_CHECK(SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0) == live_blocks);
  return 0;
}
