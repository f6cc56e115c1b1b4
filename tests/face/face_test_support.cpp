#include "tests/face/face_test_support.h"

#include <cstring>
#include <memory>

#include "platform/kxshr.h"
#include "tests/support/jni_local_refs.h"
#include "tests/support/test_support.h"

namespace kx_face_test {

const std::string& PrepareHome() {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  const std::string config = *home / "config";
  kx_test::MakeDirs(config);
  kx_test::MakeDirs(*home / "data");
  kx_test::WriteFile(
      config + "/system.reg",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\r\n"
      "\"Count\"=\"2\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xcheck:jni\"\r\n");
  kx_test::SetEnv("KX170_CONFIG_DIR", config.c_str());
  kx_test::SetEnv("XDG_DATA_HOME", (*home / "data").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  kx_test::SetEnv("KX_MODULE", nullptr);
  return home->path();
}

std::string LogFile() { return PrepareHome() + "/data/vm.out"; }

std::string FixtureJar() { return kx_test::RequiredEnv("KX_TEST_FACE_JAR"); }

std::string ModulePath() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so"; }

const kx::Vm& TheVm() {
  PrepareHome();
  static const kx::Vm vm = kx::Vm::create(FixtureJar());
  return vm;
}

int LocalRefCount() { return kx_test::LocalRefCount(TheVm().env()); }

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }

void FaceTest::SetUp() {
  probe = TheVm().find_class("kxface.Probe");
  object = probe.construct();
}

void FaceTest::TearDown() {
  JNIEnv* env = TheVm().env();
  EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
  env->ExceptionClear();
}

}  // namespace kx_face_test
