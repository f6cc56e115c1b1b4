// The module and the Java runtime where real machines put them, the module
// loaded by its path as a host loads it: the module copied under a directory
// of 300 characters starts the JVM from a Java home and from a runtime beside
// itself; a JAVA_HOME relative to the current directory starts it too.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "tests/module/module_test_support.h"
#include "tests/support/system_java.h"

namespace {

using kx_module_test::TestHome;

constexpr size_t kInstallPathLength = 300;

// base + "/" + segments of at most 100 characters, length characters in all.
std::string PathOfLength(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() + 1 < length) {
    size_t left = length - path.size() - 1;
    path += "/" + std::string(left > 100 ? 100 : left, 'd');
  }
  return path;
}

// The module and the libraries it finds beside itself, copied into directory.
void InstallModule(const std::string& directory) {
  kx_test::MakeDirs(directory);
  const std::string out = kx_test::RequiredEnv("KX_TEST_OUT_DIR");
  for (const char* file : {"libkxjvm170.so", "libkxshr170.so", "libkxrth170.so"}) {
    std::filesystem::copy_file(out + "/" + file, directory + "/" + file);
  }
}

// KX_CreateJavaVM of the module at directory; a JVM that answers a call.
HRESULT StartFrom(const std::string& directory) {
  void* module = dlopen((directory + "/libkxjvm170.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(module, nullptr) << dlerror();
  if (module == nullptr) return E_FAIL;
  auto create = reinterpret_cast<HRESULT (*)(IKX_JavaVM**, const char16_t*)>(
      dlsym(module, "KX_CreateJavaVM"));
  IKX_JavaVM* vm = nullptr;
  HRESULT result = create(&vm, nullptr);
  if (vm == nullptr) return result;
  jclass type = nullptr;
  EXPECT_EQ(vm->FindClass(&type, "java/lang/System"), S_OK);
  if (type != nullptr) vm->DeleteLocalRef(type);
  vm->Release();
  return result;
}

TEST(InstallLocation, ModuleUnderALongPathStartsTheJvmFromJavaHome) {
  TestHome home;
  std::string directory = PathOfLength(home.path() + "/install", kInstallPathLength);
  ASSERT_EQ(directory.size(), kInstallPathLength);
  InstallModule(directory);
  EXPECT_EQ(StartFrom(directory), S_OK);
}

TEST(InstallLocation, ModuleUnderALongPathStartsTheRuntimeBesideIt) {
  // No Java home of any kind, so that the search goes on beside the module.
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  TestHome home("");
  kx_test::SetEnv("PATH", kx_test::kPathWithoutJava);
  // A directory name that is not UTF-8 ("\xe9" alone is Latin-1) as well.
  std::string directory = PathOfLength(home.path() + "/install-\xe9", kInstallPathLength);
  InstallModule(directory);
  kx_test::MakeDirs(directory + "/jre/lib");
  std::filesystem::create_directory_symlink(TestHome::RealJavaHome() + "/lib/server",
                                            directory + "/jre/lib/server");
  EXPECT_EQ(StartFrom(directory), S_OK);
  const std::string path = std::getenv("PATH");
  EXPECT_EQ(path, directory + "/jre/lib/server:" + kx_test::kPathWithoutJava);
}

// JAVA_HOME=jdk: the directory below the current one when the JVM starts.
TEST(InstallLocation, RelativeJavaHomeStartsTheJvm) {
  TestHome home("jdk");
  kx_test::SetEnv("PATH", "/usr/bin:/bin");
  std::filesystem::create_directory_symlink(TestHome::RealJavaHome(), home.path() + "/jdk");
  std::filesystem::current_path(home.path());
  const std::string work = std::filesystem::current_path().string();
  EXPECT_EQ(StartFrom(kx_test::RequiredEnv("KX_TEST_OUT_DIR")), S_OK);
  const std::string path = std::getenv("PATH");
  EXPECT_EQ(path, work + "/jdk/lib/server:/usr/bin:/bin");
}

}  // namespace
