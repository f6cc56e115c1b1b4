// Host threads that used the JVM through the bridge, ending.
#include <gtest/gtest.h>

#include <thread>

#include "kxjvm170/ikx_javavm.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bootstrap/jvm_test_support.h"
#include "tests/module/module_test_support.h"

namespace {

using kx_module_test::TestHome;

struct EndedThread {
  jobject java_thread = nullptr;  // global reference
  DWORD id = 0;
  bool alive_while_running = false;
};

// A host thread that works through the bridge and ends.
EndedThread RunHostThread(IKX_JavaVM* vm) {
  EndedThread ended;
  std::thread([&] {
    JNIEnv* env = nullptr;
    ASSERT_EQ(vm->GetJNIEnv(&env), S_OK);
    ASSERT_NE(env, nullptr);
    ended.id = GetCurrentThreadId();
    ended.java_thread = kx_bootstrap_test::CurrentJavaThread(env);
    ended.alive_while_running = kx_bootstrap_test::IsAlive(env, ended.java_thread);
  }).join();
  return ended;
}

class ThreadDetachTest : public ::testing::Test {
 protected:
  void Start() {
    kx_bootstrap_test::WriteCheckedOptions(home_);
    ASSERT_EQ(KX_CreateJavaVM(&vm_, nullptr), S_OK);
    env_ = kx_bootstrap_test::RegisteredEnv();
    ASSERT_NE(env_, nullptr);
  }
  void TearDown() override {
    if (vm_ != nullptr) vm_->Release();
  }

  TestHome home_;
  IKX_JavaVM* vm_ = nullptr;
  JNIEnv* env_ = nullptr;
};

TEST_F(ThreadDetachTest, EndingThreadIsDetached) {
  Start();
  EndedThread ended = RunHostThread(vm_);
  ASSERT_NE(ended.java_thread, nullptr);
  EXPECT_TRUE(ended.alive_while_running);
  EXPECT_FALSE(kx_bootstrap_test::IsAlive(env_, ended.java_thread));
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(ended.id), nullptr);
  env_->DeleteGlobalRef(ended.java_thread);
}

TEST_F(ThreadDetachTest, SuppressedDetachLeavesTheThreadAttached) {
  home_.WriteProductSettings("SuppressJvmDetach=1");
  Start();
  EndedThread ended = RunHostThread(vm_);
  ASSERT_NE(ended.java_thread, nullptr);
  EXPECT_TRUE(kx_bootstrap_test::IsAlive(env_, ended.java_thread));
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(ended.id), nullptr)
      << "the initializer is gone all the same";
  env_->DeleteGlobalRef(ended.java_thread);
}

}  // namespace
