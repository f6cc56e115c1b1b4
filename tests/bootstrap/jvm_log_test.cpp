// The JVM's own output in the log file, and KX_SetJavaVMDebugMode.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "os/types.h"
#include "tests/bootstrap/jvm_test_support.h"
#include "tests/module/module_test_support.h"
#include "tests/support/private_mount.h"

namespace {

using kx_module_test::TestHome;

constexpr const char* kBanner = "*** Starting JVM Logging ***\n\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Natives that the JVM links only when first called; -verbose:jni reports
// each link by name.
const char* const kFirstLine = kx_module_test::kFirstLazyNative.logged;
const char* const kSecondLine = kx_module_test::kSecondLazyNative.logged;
void LinkFirst(JNIEnv* env) {
  kx_module_test::LinkNativeMethod(env, kx_module_test::kFirstLazyNative);
}
void LinkSecond(JNIEnv* env) {
  kx_module_test::LinkNativeMethod(env, kx_module_test::kSecondLazyNative);
}

TEST(JvmLog, BeginsWithTheBannerAndHoldsTheJvmOutput) {
  TestHome home;
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  LinkFirst(kx_bootstrap_test::RegisteredEnv());
  std::string log = kx_test::ReadFile(home.LogFile());
  EXPECT_EQ(log.rfind(kBanner, 0), 0u) << log.substr(0, 200);
  EXPECT_EQ(Count(log, "*** Starting JVM Logging ***"), 1u);
  EXPECT_NE(log.find(kFirstLine), std::string::npos)
      << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  vm->Release();
}

TEST(JvmLog, DebugModeStopsAndResumesTheLog) {
  TestHome home;
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  JNIEnv* env = kx_bootstrap_test::RegisteredEnv();
  KX_SetJavaVMDebugMode(0);
  std::string before = kx_test::ReadFile(home.LogFile());
  LinkSecond(env);
  EXPECT_EQ(kx_test::ReadFile(home.LogFile()), before);
  KX_SetJavaVMDebugMode(2);
  LinkFirst(env);
  std::string after = kx_test::ReadFile(home.LogFile());
  EXPECT_EQ(after.rfind(before, 0), 0u) << "appended to the same log";
  EXPECT_NE(after.find(kFirstLine), std::string::npos);
  EXPECT_EQ(after.find(kSecondLine), std::string::npos);
  vm->Release();
}

TEST(JvmLog, DebugModeOffFromTheStart) {
  TestHome home;
  KX_SetJavaVMDebugMode(0);
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  EXPECT_FALSE(std::ifstream(home.LogFile()).good());
  KX_SetJavaVMDebugMode(1);
  LinkFirst(kx_bootstrap_test::RegisteredEnv());
  std::string log = kx_test::ReadFile(home.LogFile());
  EXPECT_EQ(log.rfind(kBanner, 0), 0u);
  EXPECT_NE(log.find(kFirstLine), std::string::npos);
  vm->Release();
}

// A JVM that refuses its options while its log cannot be written: its own
// words reach standard error, and the start problem says where they went.
TEST(JvmLog, UnwritableLogSendsTheJvmsReportToStandardError) {
  TestHome home;
  KX_MOUNT_TMPFS_OR_SKIP(home.path() + "/data", 64 * 1024, true);
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, {{"Count", "1"}, {"0", "-Xbogus"}}}});
  IKX_JavaVM* vm = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KX_CreateJavaVM(&vm, nullptr), E_FAIL);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(told, "kxjvm170: the JVM's log " + home.LogFile() +
                            " cannot be written (Read-only file system)"),
            1u)
      << told;
  EXPECT_NE(told.find("-Xbogus"), std::string::npos) << told;
  EXPECT_NE(told.find("Its log could not be written:\n" + home.LogFile() +
                      "\nso its own report went to standard error."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("Its own report is in the log"), std::string::npos) << told;
}

}  // namespace
