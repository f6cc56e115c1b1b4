// Run by bootstrap_jvm_test under the executable name "java": the module
// must take the process for a Java host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "bridge/ikx_javavm.h"
#include "config/jvm_config_info.h"
#include "module/module_registry.h"
#include "module/module_state.h"
#include "os/sync.h"
#include "tests/bootstrap/jvm_test_support.h"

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

  jobject javaThread = nullptr;
  DWORD user = 0;
  std::thread([&] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(vm->GetJNIEnv(&env), S_OK);
    user = GetCurrentThreadId();
    javaThread = kx_bootstrap_test::CurrentJavaThread(env);
  }).join();
  ASSERT_NE(javaThread, nullptr);
  JNIEnv* env = kx_bootstrap_test::RegisteredEnv();
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(kx_bootstrap_test::IsAlive(env, javaThread)) << "still attached";
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(user), nullptr);
  env->DeleteGlobalRef(javaThread);
  vm->Release();
}

}  // namespace
