// The bridge suites of tests/bridge on Windows: the module loaded as a host
// loads it (LoadLibraryW, the export by ordinal 1), and a test home whose
// option list and JDK and JRE locations are in the registry. The JVM log is
// vm.out in the local application data folder.
#include <windows.h>

#include <memory>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"
#include "tests/windows/jvm/jvm_machine.h"
#include "tests/windows/support/win_registry.h"

namespace kx_bridge_test {

CreateJavaVMFn ModuleCreator() {
  static HMODULE module = nullptr;
  if (module == nullptr) module = LoadLibraryW(L"KXJVM170.dll");
  if (module == nullptr) {
    ADD_FAILURE() << "cannot load KXJVM170.dll: " << GetLastError();
    return nullptr;
  }
  return reinterpret_cast<CreateJavaVMFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCEA(1))));
}

const std::string& PrepareHome(bool check_jni) {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  kx_test::MakeDirs(*home / "config");
  const std::string java = "HKLM\\Software\\Vorlane\\Corvenna\\17.0\\Java";
  kx_win_test::RegistryKey options{java + "\\KXRTConfig\\KXJVMconfig",
                                   {{"Count", "1"}, {"0", "-Xmx128m"}}};
  if (check_jni) options.values = {{"Count", "2"}, {"0", "-Xmx128m"}, {"1", "-Xcheck:jni"}};
  kx_win_test::ReplaceModuleRegistry({options,
                                      {java,
                                       {{"JDKLocation", kx_test::ToUtf8(kJdkLocation)},
                                        {"JREBinLocation", kx_test::ToUtf8(kJreBinLocation)}}}});
  kx_test::SetEnv("KX170_CONFIG_DIR", (*home / "config").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_win_jvm::JavaHome().c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  return home->path();
}

std::string LogFile() { return kx_win_jvm::DefaultLogFile(); }

}  // namespace kx_bridge_test
