// The face suites' home and module on POSIX: the option list in the home's
// own system.reg, the module of this build by its file.
#include <dlfcn.h>

#include <memory>

#include "tests/face/face_test_support.h"
#include "tests/support/test_support.h"

namespace kx_face_test {

// Only the first call builds the home and touches the environment. Later calls return the same
// path, so a test that has since changed KX_MODULE or JAVA_HOME keeps its change when TheVm or
// LogFile comes through here again.
const std::string& PrepareHome() {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  const std::string config = *home / "config";
  kx_test::MakeDirs(config);
  kx_test::MakeDirs(*home / "data");
  // Count must match the numbered entries, which start at 0: here 2, for "0" and "1".
  kx_test::WriteFile(
      config + "/system.reg",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\r\n"
      "\"Count\"=\"2\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xcheck:jni\"\r\n");
  kx_test::SetEnv("KX170_CONFIG_DIR", config.c_str());
  kx_test::SetEnv("XDG_DATA_HOME", (*home / "data").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  // An inherited KX_MODULE would win over the package's path and put another build's module under
  // test.
  kx_test::SetEnv("KX_MODULE", nullptr);
  return home->path();
}

std::string LogFile() { return PrepareHome() + "/data/vm.out"; }

std::string ModulePath() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so"; }

std::string LibraryWithoutTheExport() {
  return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxrth170.so";
}

kx::Vm::CreateFunction OpenModule() {
  // The handle is not closed, which keeps the returned function pointer valid for the rest of the
  // process.
  void* module = dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << dlerror();
  if (module == nullptr) return nullptr;
  return reinterpret_cast<kx::Vm::CreateFunction>(dlsym(module, "KX_CreateJavaVM"));
}

}  // namespace kx_face_test
