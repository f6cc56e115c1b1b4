// The bootstrap with the real JVM: creating it, joining one the host made,
// refusing a bad option, many threads at once, and a Java host.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bootstrap/loader.h"
#include "config/jvm_config_info.h"
#include "kxjvm170/ikx_javavm.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bootstrap/jvm_test_support.h"
#include "tests/module/module_test_support.h"

namespace {

using kx_bootstrap_test::RegisteredEnv;
using kx_module_test::LiveBlocks;
using kx_module_test::TestHome;
using namespace std::chrono_literals;

bool Contains(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

HRESULT CreateAndRelease(const char16_t* class_path) {
  IKX_JavaVM* vm = nullptr;
  HRESULT result = KX_CreateJavaVM(&vm, class_path);
  if (vm != nullptr) vm->Release();
  return result;
}

TEST(BootstrapJvm, CreatesTheJvmWithTheConfiguredOptions) {
  TestHome home;
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, u"/host/classes"), S_OK);
  EXPECT_EQ(JvmCreatedHere.load(), 1);
  EXPECT_EQ(JvmJoined.load(), 0);
  EXPECT_EQ(BootstrapCount.load(), 1);
  JNIEnv* env = RegisteredEnv();
  ASSERT_NE(env, nullptr);
  std::string class_path = kx_module_test::SystemProperty(env, "java.class.path");
  EXPECT_EQ(class_path.rfind("/host/classes:", 0), 0u) << class_path;
  std::vector<std::string> arguments = kx_module_test::JvmInputArguments(env);
  for (const char* option : {"-Xmx128m", "-verbose:jni", "-Djava.compiler=NONE"}) {
    EXPECT_TRUE(Contains(arguments, option)) << option;
  }
  vm->Release();

  // Later: the notice for the class path, and no new records.
  int64_t before = LiveBlocks();
  EXPECT_EQ(CreateAndRelease(u"/other/classes"), 8);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(kx_test::ToUtf8(ModuleRegistry->GetThreadClassPath(GetCurrentThreadId())),
            "/host/classes");
}

// The host runs a JVM already: the module joins it and builds no options
// (the registry here would make building them fail).
TEST(BootstrapJvm, JoinsAJvmTheHostStarted) {
  TestHome home;
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, {{"Count", "2"}, {"0", "-Xmx64m"}}}});
  ASSERT_NE(kx_bootstrap_test::StartHostJvm(), nullptr);
  EXPECT_EQ(CreateAndRelease(u"/host/classes"), S_OK);
  EXPECT_EQ(JvmJoined.load(), 1);
  EXPECT_EQ(JvmCreatedHere.load(), 0);
  EXPECT_NE(RegisteredEnv(), nullptr);
  EXPECT_EQ(CreateAndRelease(u"/later/classes"), S_OK) << "joined, so no notice";
  EXPECT_FALSE(std::ifstream(home.LogFile()).good()) << "the module's hooks were never given";
}

// Callers that race into a JVM the host started: none of their class paths
// was used, but the module did not create the JVM, so none gets the notice.
TEST(BootstrapJvm, RacingCallersInAJoinedJvmGetNoNotice) {
  TestHome home;
  ASSERT_NE(kx_bootstrap_test::StartHostJvm(), nullptr);
  constexpr int kThreads = 64;
  std::atomic<int> ready{0};
  HRESULT results[kThreads];
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      results[i] = CreateAndRelease(u"/joined/classes");
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_EQ(results[i], S_OK) << i;
  EXPECT_EQ(JvmJoined.load(), 1);
  EXPECT_EQ(JvmCreatedHere.load(), 0);
}

TEST(BootstrapJvm, RefusedOptionFailsAndIsTriedAgain) {
  TestHome home;
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, {{"Count", "1"}, {"0", "-Xbogus"}}}});
  IKX_JavaVM* vm = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KX_CreateJavaVM(&vm, nullptr), E_FAIL);
  std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("The Java VM did not start with its options"), std::string::npos) << told;
  EXPECT_NE(told.find("Its own report is in the log:\n" + home.LogFile()), std::string::npos)
      << told;
  EXPECT_EQ(vm, nullptr);
  EXPECT_EQ(JvmCreatedHere.load(), 0);
  EXPECT_EQ(BootstrapCount.load(), 0);
  EXPECT_NE(kx_test::ReadFile(home.LogFile()).find("-Xbogus"), std::string::npos)
      << "the JVM's complaint reaches the log";

  int64_t before = LiveBlocks();
  EXPECT_EQ(KX_CreateJavaVM(&vm, nullptr), E_FAIL);
  EXPECT_EQ(LiveBlocks(), before) << "a failed retry leaks nothing";

  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, {{"Count", "1"}, {"0", "-Xmx96m"}}}});
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  vm->Release();
  EXPECT_TRUE(Contains(kx_module_test::JvmInputArguments(RegisteredEnv()), "-Xmx96m"));
}

TEST(BootstrapJvm, SixteenThreadsCreateOneJvm) {
  TestHome home;
  kx_bootstrap_test::WriteCheckedOptions(home);
  constexpr int kThreads = 16;
  std::atomic<int> ready{0}, done{0}, succeeded{0}, with_initializer{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      HRESULT result = CreateAndRelease(u"/host/classes");
      if (result == S_OK || result == 8) succeeded.fetch_add(1);
      if (RegisteredEnv() != nullptr) with_initializer.fetch_add(1);
      done.fetch_add(1);
      while (done.load() < kThreads) std::this_thread::yield();  // thread ids are reused
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(succeeded.load(), kThreads);
  EXPECT_EQ(with_initializer.load(), 1) << "only the creating thread was attached";
  EXPECT_EQ(BootstrapCount.load(), 1);
  EXPECT_EQ(JvmCreatedHere.load(), 1);
}

// Hosts that the module knows by their executable's name, each run as the
// probe under that name in a process of its own: a Java host ("java") joins
// the JVM it runs and never detaches a thread; a development host ("kx170")
// without its product key fails before loading anything and tries again on
// the next call.
TEST(BootstrapJvm, HostsKnownByTheirName) {
  struct Case {
    const char* executable;
    const char* filter;
  } cases[] = {
      {"java", "JavaHostProbe.*"},
      {"kx170", "DevelopmentHostProbe.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.executable);
    TestHome home;
    std::string probe = kx_module_test::CopyProgram(kx_test::RequiredEnv("KX_TEST_JAVA_HOST_PROBE"),
                                                    home.path(), c.executable);
    kx_module_test::ProcessResult result = kx_module_test::RunWithDeadline(
        {probe, std::string("--gtest_filter=") + c.filter},
        {{"LD_LIBRARY_PATH", kx_test::RequiredEnv("KX_TEST_OUT_DIR")}}, 90s);
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
  }
}

// The built-in defaults pass -Djava.compiler=NONE on every JDK. Up to JDK 20
// the JVM honours it and runs interpreted, quietly; from JDK 21 on the
// property is obsolete: the JVM warns about it and keeps its JIT.
TEST(BootstrapJvm, JavaCompilerPropertyAsEachJdkTakesIt) {
  TestHome home;
  IKX_JavaVM* vm = nullptr;
  testing::internal::CaptureStderr();
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  const std::string told = testing::internal::GetCapturedStderr();
  JNIEnv* env = RegisteredEnv();
  const std::string mode = kx_module_test::SystemProperty(env, "java.vm.info");
  EXPECT_TRUE(Contains(kx_module_test::JvmInputArguments(env), "-Djava.compiler=NONE"));
  const int feature = std::stoi(kx_test::RequiredEnv("KX_TEST_JAVA_FEATURE"));
  const std::string warning = "The java.compiler system property is obsolete";
  if (feature < 21) {
    EXPECT_NE(mode.find("interpreted mode"), std::string::npos) << mode;
    EXPECT_EQ(told.find(warning), std::string::npos) << told;
  } else {
    EXPECT_EQ(mode.find("interpreted mode"), std::string::npos) << mode;
    EXPECT_NE(told.find(warning), std::string::npos) << told;
  }
  vm->Release();
}

}  // namespace
