#include "tests/windows/jvm/jvm_machine.h"

#include <shlobj.h>
#include <windows.h>

#include "tests/support/test_support.h"
#include "tests/windows/support/win_registry.h"

namespace kx_win_jvm {

std::string JavaHome() { return kx_test::RequiredEnv("KX_TEST_JAVA_HOME"); }

std::string RuntimeLibrary() { return JavaHome() + "\\bin\\server\\jvm.dll"; }

void ResetMachine() {
  kx_win_test::ReplaceModuleRegistry({});
  kx_test::SetEnv("CLASSPATH", nullptr);
  kx_test::SetEnv("PATH", kSystemPath);
  kx_test::SetEnv("JAVA_HOME", JavaHome().c_str());
}

std::string DefaultLogFile() {
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
  return kx_test::ToUtf8(reinterpret_cast<const char16_t*>(folder)) + "\\vm.out";
}

}  // namespace kx_win_jvm
