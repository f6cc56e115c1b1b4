// The face suites of tests/face on Windows: a test home whose option list
// is in the registry, the module of this build beside the test program, and
// the JVM log in the local application data folder.
#include <windows.h>

#include <memory>

#include "tests/face/face_test_support.h"
#include "tests/support/test_support.h"
#include "tests/windows/jvm/jvm_machine.h"
#include "tests/windows/support/win_registry.h"
#include "tests/windows/support/win_test_util.h"

namespace kx_face_test {

const std::string& PrepareHome() {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  kx_test::MakeDirs(*home / "config");
  kx_win_test::ReplaceModuleRegistry(
      {{"HKLM\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig",
        {{"Count", "2"}, {"0", "-Xmx128m"}, {"1", "-Xcheck:jni"}}}});
  kx_test::SetEnv("KX170_CONFIG_DIR", (*home / "config").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_win_jvm::JavaHome().c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  kx_test::SetEnv("KX_MODULE", nullptr);
  return home->path();
}

std::string LogFile() { return kx_win_jvm::DefaultLogFile(); }

std::string ModulePath() { return kx_win_test::OutDir() + "\\KXJVM170.dll"; }

std::string LibraryWithoutTheExport() { return kx_win_test::OutDir() + "\\kxrth170.dll"; }

kx::Vm::CreateFunction OpenModule() {
  HMODULE module = LoadLibraryW(kx_win_test::Wide(ModulePath()).c_str());
  EXPECT_NE(module, nullptr) << GetLastError();
  if (module == nullptr) return nullptr;
  return reinterpret_cast<kx::Vm::CreateFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "KX_CreateJavaVM")));
}

}  // namespace kx_face_test
