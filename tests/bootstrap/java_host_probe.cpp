// Run by bootstrap_jvm_test under the executable name "java" (the module must
// take the process for a Java host) and "kx170" (a development host).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "config/jvm_config_info.h"
#include "kxjvm170/ikx_javavm.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bootstrap/jvm_test_support.h"
#include "tests/module/module_test_support.h"

namespace {

TEST(JavaHostProbe, JoinsAndNeverDetaches) {
  kx_test::SetEnv("PATH", "/usr/bin:/bin");
  ASSERT_NE(kx_bootstrap_test::StartHostJvm(), nullptr);
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, u"/host/classes"), S_OK);
  EXPECT_EQ(ConfigInfo().JavaHost, 1);
  EXPECT_EQ(JvmJoined.load(), 1);
  EXPECT_EQ(JvmCreatedHere.load(), 0);
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin") << "no runtime search in a Java host";

  jobject java_thread = nullptr;
  DWORD user = 0;
  std::thread([&] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(vm->GetJNIEnv(&env), S_OK);
    user = GetCurrentThreadId();
    java_thread = kx_bootstrap_test::CurrentJavaThread(env);
  }).join();
  ASSERT_NE(java_thread, nullptr);
  JNIEnv* env = kx_bootstrap_test::RegisteredEnv();
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(kx_bootstrap_test::IsAlive(env, java_thread)) << "still attached";
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(user), nullptr);
  env->DeleteGlobalRef(java_thread);
  vm->Release();
}

// A development host finds Java only through its product key: without it
// the bootstrap fails before anything is loaded, and the next call searches
// again and succeeds once the key is there.
TEST(DevelopmentHostProbe, MissingProductKeyFailsUntilTheKeyExists) {
  kx_module_test::TestHome home;
  kx_test::SetEnv("PATH", "/usr/bin:/bin");
  IKX_JavaVM* vm = nullptr;
  EXPECT_EQ(KX_CreateJavaVM(&vm, nullptr), E_FAIL);
  EXPECT_EQ(vm, nullptr);
  EXPECT_EQ(ConfigInfo().DevelopmentHost, 1);
  EXPECT_EQ(JvmLibraryReady.load(), 0) << "nothing loaded";
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin");

  const std::string jdk = kx_module_test::TestHome::RealJavaHome();
  const std::string product = "Software\\Vorlane\\Corvenna\\17.0\\Java";
  home.WriteSystemRegistry({
      {product, {{"JDKLocation", jdk}, {"JREBinLocation", jdk + "/lib/server"}}},
      {product + "\\KXIDEConfig\\KXSysclasspath", {{"Count", "0"}}},
      {product + "\\KXIDEConfig\\KXJVMconfig", {{"Count", "1"}, {"0", "-Xmx128m"}}},
      {product + "\\KXIDEConfig\\KXJVMprops", {{"probe.kind", "development"}}},
  });
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  EXPECT_EQ(JvmCreatedHere.load(), 1);
  EXPECT_EQ(std::string(std::getenv("PATH")), jdk + "/bin:" + jdk + "/lib/server:/usr/bin:/bin");
  vm->Release();
}

}  // namespace
