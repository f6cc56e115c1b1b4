// The bridge suites of tests/bridge on Windows: the module loaded as a host
// loads it (LoadLibraryW, the export by ordinal 1), and a test home whose
// option list and JDK and JRE locations are in the registry. The JVM log is
// vm.out in the local application data folder.
#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "tests/bridge/bridge_test_support.h"
#include "tests/bridge/joined_support.h"
#include "tests/support/test_support.h"
#include "tests/windows/support/win_registry.h"
#include "tests/windows/support/win_test_util.h"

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
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  return home->path();
}

std::string LogFile() {
  wchar_t folder[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
  std::u16string path(reinterpret_cast<const char16_t*>(folder));
  return kx_test::ToUtf8(path) + "\\vm.out";
}

// The host's own JVM, started from the test runtime with its class path in
// the home's config folder; the fixture jar is on CLASSPATH only.
JNIEnv* StartHostJvm() {
  static JNIEnv* env = nullptr;
  if (env != nullptr) return env;
  PrepareHome();
  kx_test::SetEnv("CLASSPATH", FixtureJar().c_str());
  const std::string library = kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "\\bin\\server\\jvm.dll";
  HMODULE jvm = LoadLibraryW(kx_win_test::Wide(library).c_str());
  if (jvm == nullptr) {
    ADD_FAILURE() << "cannot load " << library << ": " << GetLastError();
    return nullptr;
  }
  using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(jvm, "JNI_CreateJavaVM")));
  static std::string class_path = "-Djava.class.path=" + PrepareHome() + "\\config";
  JavaVMOption options[] = {{const_cast<char*>("-Xmx128m"), nullptr}, {class_path.data(), nullptr}};
  JavaVMInitArgs args{JNI_VERSION_1_2, 2, options, JNI_FALSE};
  JavaVM* vm = nullptr;
  if (create == nullptr || create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    ADD_FAILURE() << "the host could not start its JVM";
    env = nullptr;
  }
  return env;
}

}  // namespace kx_bridge_test
