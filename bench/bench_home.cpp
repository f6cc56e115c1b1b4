/*
 * Gives a benchmark process a throwaway home, the module's entry point and a first JVM. The home
 * has to come first, because it writes system.reg and sets the process-wide environment before the
 * module is loaded and the JVM created. Failures to load or start abort, so no timing runs on a
 * half-made setup.
 */
#include "bench/bench_home.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kx_bench {
namespace {

constexpr char kRegistryHeader[] = "Windows Registry Editor Version 5.00\r\n\r\n";
// Left open on purpose: the appended text supplies the last key name and the closing bracket.
constexpr char kRuntimeKey[] =
    "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\";

std::string SystemRegistry(JvmSettings settings) {
  std::string reg = kRegistryHeader;
  reg += kRuntimeKey;
  if (settings == JvmSettings::kJit) {
    reg += "KXJVMconfig]\r\n\"Count\"=\"1\"\r\n\"0\"=\"-Xmx256m\"\r\n\r\n";
    reg += kRuntimeKey;
    reg += "KXJVMprops]\r\n\"kxbench.mode\"=\"jit\"\r\n";
  } else {
    reg += "KXJVMconfig]\r\n\"Count\"=\"1\"\r\n\"0\"=\"-Xmx128m\"\r\n";
  }
  return reg;
}

struct Home {
  std::string path;
  explicit Home(JvmSettings settings) {
    // A writable array, since mkdtemp replaces the XXXXXX in place.
    char pattern[] = "/tmp/kxbench.XXXXXX";
    path = mkdtemp(pattern);
    std::filesystem::create_directories(path + "/config");
    std::filesystem::create_directories(path + "/data");
    if (settings != JvmSettings::kDefaults) {
      std::ofstream reg(path + "/config/system.reg", std::ios::binary);
      reg << SystemRegistry(settings);
    }
    setenv("KX170_CONFIG_DIR", (path + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv("JAVA_HOME", KX_BENCH_JAVA_HOME, 1);
    unsetenv("CLASSPATH");
  }
  ~Home() {
    // With an error_code, a failed removal is dropped rather than thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

const std::string& PrepareHome(JvmSettings settings) {
  static Home home(settings);
  return home.path;
}

CreateJavaVMFn LoadModule() {
  void* module = dlopen(KX_BENCH_MODULE, RTLD_NOW | RTLD_LOCAL);
  // dlsym is skipped for a null module, so dlerror below still reports why dlopen failed.
  void* create = module != nullptr ? dlsym(module, "KX_CreateJavaVM") : nullptr;
  if (create == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", KX_BENCH_MODULE, dlerror());
    std::abort();
  }
  return reinterpret_cast<CreateJavaVMFn>(create);
}

std::u16string JarClassPath() {
  const std::string jar = KX_BENCH_JAR;
  return std::u16string(jar.begin(), jar.end());
}

void Fail(const char* what) {
  std::fprintf(stderr, "benchmark failed: %s\n", what);
  std::abort();
}

IKX_JavaVM* StartJvm(CreateJavaVMFn create, JavaVM** vm) {
  IKX_JavaVM* first = nullptr;
  // The temporary class path lives until create returns.
  if (FAILED(create(&first, JarClassPath().c_str()))) Fail("first KX_CreateJavaVM");
  first->SetLogging(0);
  JNIEnv* env = nullptr;
  if (first->GetJNIEnv(&env) != S_OK || env->GetJavaVM(vm) != JNI_OK) Fail("JavaVM");
  return first;
}

JvmSettings TakeSettings(int* argc, char** argv) {
  JvmSettings settings = JvmSettings::kDefaults;
  // Compacts argv in place behind argv[0]: {prog, --kx_jvm=jit, x} becomes {prog, x} with *argc 2.
  // The last --kx_jvm flag wins.
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::strcmp(argv[i], "--kx_jvm=jit") == 0) {
      settings = JvmSettings::kJit;
    } else if (std::strcmp(argv[i], "--kx_jvm=defaults") == 0) {
      settings = JvmSettings::kDefaults;
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return settings;
}

}  // namespace kx_bench
