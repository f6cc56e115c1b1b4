// BootstrapJavaVM step by step, against the fake Java runtime library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bootstrap/loader.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "kxjvm170/ikx_javavm.h"
#include "os/library.h"
#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bootstrap/fake_jvm.h"
#include "tests/module/module_test_support.h"
#include "tests/support/system_java.h"

namespace {

using kx_module_test::LiveBlocks;
using kx_module_test::TestHome;

const char* const kJvm = kx_profile::kJvmLibraryName;

KxFakeJvmStats* FakeStats() {
  HMODULE library = ModuleRegistry->LoadCachedLibrary(kJvm);
  auto stats = reinterpret_cast<KxFakeJvmStatsFn>(GetProcAddress(library, kFakeJvmStatsName));
  return stats ? stats() : nullptr;
}

void SetFakeMode(const char* mode) { kx_test::SetEnv("KX_FAKE_JVM", mode); }

HRESULT CreateAndRelease(const char16_t* class_path) {
  IKX_JavaVM* vm = nullptr;
  HRESULT result = KX_CreateJavaVM(&vm, class_path);
  if (vm != nullptr) vm->Release();
  return result;
}

struct Flags {
  int32_t count, ready, created, joined;
};

Flags CurrentFlags() {
  return {BootstrapCount.load(), JvmLibraryReady.load(), JvmCreatedHere.load(), JvmJoined.load()};
}

TEST(LoaderFake, CreatesTheJvmOnce) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  ASSERT_EQ(CreateAndRelease(u"/host/classes"), S_OK);
  Flags flags = CurrentFlags();
  EXPECT_EQ(flags.count, 1);
  EXPECT_EQ(flags.ready, 1);
  EXPECT_EQ(flags.created, 1);
  EXPECT_EQ(flags.joined, 0);
  KxFakeJvmStats* stats = FakeStats();
  ASSERT_NE(stats, nullptr);
  EXPECT_EQ(stats->create_calls, 1);
  EXPECT_EQ(stats->version, JNI_VERSION_1_2);
  EXPECT_EQ(stats->ignore_unrecognized, JNI_FALSE);
  EXPECT_EQ(stats->option_count, 7);  // the fake runtime has no deployment jars
  EXPECT_EQ(stats->hooks_with_extra_info, 3);
  EXPECT_EQ(stats->abort_last, 1);
  EXPECT_EQ(stats->other_extra_info, 0);
  EXPECT_EQ(std::string(stats->class_path_option).rfind("-Djava.class.path=/host/classes:", 0), 0u)
      << stats->class_path_option;
  const DWORD self = GetCurrentThreadId();
  EXPECT_NE(ModuleRegistry->FindThreadInitializer(self), nullptr);
  EXPECT_EQ(kx_test::ToUtf8(ModuleRegistry->GetThreadClassPath(self)), "/host/classes");

  // Later calls do nothing but check: no record, no initializer, no creation.
  int64_t before = LiveBlocks();
  EXPECT_EQ(BootstrapJavaVM(kJvm, u"/other/classes"), S_OK);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(stats->create_calls, 1);
  EXPECT_EQ(CurrentFlags().count, 1);
}

// A refused creation leaves the library loaded; the next call goes straight
// to the initializer and leaks nothing on the way.
TEST(LoaderFake, RefusedCreationIsTriedAgain) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  SetFakeMode("refuse");
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  Flags flags = CurrentFlags();
  EXPECT_EQ(flags.ready, 1);
  EXPECT_EQ(flags.created, 0);
  EXPECT_EQ(flags.count, 0);
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(GetCurrentThreadId()), nullptr);
  const std::string path = std::getenv("PATH");

  int64_t before = LiveBlocks();
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(FakeStats()->create_calls, 2);

  SetFakeMode("ok");
  EXPECT_EQ(CreateAndRelease(nullptr), S_OK);
  EXPECT_EQ(FakeStats()->create_calls, 3);
  EXPECT_EQ(std::getenv("PATH"), path) << "the runtime is not searched again";
}

// A JVM that does not start is told once on standard error, with where its
// own report went; the same failure again is not told again.
TEST(LoaderFake, FailedStartIsToldOnce) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  const std::string box = "Corvenna Java VM Service: Error initializing Java VM.\n";
  const std::string refused =
      box + "The Java VM did not start with its options (JNI_CreateJavaVM returned -6).\n";
  struct Step {
    const char* name;
    const char* mode;
    unsigned char debug_mode;
    std::string told;
  } steps[] = {
      // Before the JVM has said anything the log holds none of its words.
      {"refused silently", "refuse-silently", 1, refused + "It gave no report of its own.\n"},
      {"refused", "refuse", 1, refused + "Its own report is in the log:\n" + home.LogFile() + "\n"},
      {"refused again", "refuse", 1, ""},
      {"threw", "throw", 1, box + "The Java VM failed with an exception while it started.\n"},
      {"refused without a log", "refuse", 0,
       refused + "The log is off, so its own report was not kept.\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SetFakeMode(step.mode);
    KX_SetJavaVMDebugMode(step.debug_mode);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), step.told);
  }
}

TEST(LoaderFake, ClassPathOfAFailedAttemptStays) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  SetFakeMode("throw");
  EXPECT_EQ(BootstrapJavaVM(kJvm, u"/first"), E_FAIL);
  SetFakeMode("ok");
  EXPECT_EQ(BootstrapJavaVM(kJvm, u"/second"), S_OK);
  // The oldest record of the thread is the one the creation used.
  EXPECT_EQ(std::string(FakeStats()->class_path_option).rfind("-Djava.class.path=/first:", 0), 0u)
      << FakeStats()->class_path_option;
}

// A library without the entry points stays loaded and looked at once: every
// later call fails at once, and no initializer is ever made.
TEST(LoaderFake, LibraryWithoutEntryPointsFailsForGood) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_BARE_JDK"));
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  EXPECT_EQ(JvmLibraryReady.load(), 1);
  EXPECT_EQ(JniCreateJavaVM.load(), nullptr);
  int64_t before = LiveBlocks();
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(GetCurrentThreadId()), nullptr);
}

TEST(LoaderFake, MissingDefaultArgsEntryPointFails) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_PARTIAL_JDK"));
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  EXPECT_EQ(JvmLibraryReady.load(), 1);
  EXPECT_NE(JniGetCreatedJavaVMs.load(), nullptr);
  EXPECT_EQ(JniGetDefaultJavaVMInitArgs.load(), nullptr);
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  EXPECT_EQ(FakeStats()->create_calls, 0);
}

// Nothing found by name; the "client/" name is looked for below the PATH
// entries, so a runtime in <dir>/client on PATH loads.
TEST(LoaderFake, FallbackNameIsFoundAlongThePath) {
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  TestHome home("");
  kx_test::MakeDirs(home.path() + "/runtime/client");
  std::filesystem::copy_file(kx_test::RequiredEnv("KX_TEST_FAKE_JDK") + "/lib/server/libjvm.so",
                             home.path() + "/runtime/client/libjvm.so");
  kx_test::SetEnv("PATH", (home.path() + "/runtime:" + kx_test::kPathWithoutJava).c_str());
  EXPECT_EQ(CreateAndRelease(nullptr), S_OK);
  EXPECT_EQ(ModuleRegistry->LoadCachedLibrary(kJvm), nullptr);
  HMODULE fallback = ModuleRegistry->LoadCachedLibrary("client/libjvm.so");
  ASSERT_NE(fallback, nullptr);
  char16_t file[4096] = {};
  GetModuleFileNameW(fallback, file, 4096);
  EXPECT_EQ(kx_test::ToUtf8(file), home.path() + "/runtime/client/libjvm.so");
}

// A runtime planted below the current directory is never loaded, under
// either name, and never runs: the start fails.
TEST(LoaderFake, RuntimePlantedInTheCurrentDirectoryIsNotLoaded) {
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  TestHome home("");
  const std::string fake = kx_test::RequiredEnv("KX_TEST_FAKE_JDK") + "/lib/server/libjvm.so";
  kx_test::MakeDirs(home.path() + "/cwd/client");
  std::filesystem::copy_file(fake, home.path() + "/cwd/client/libjvm.so");
  std::filesystem::copy_file(fake, home.path() + "/cwd/libjvm.so");
  const std::string mark = home.path() + "/mark.txt";
  kx_test::SetEnv("KX_FAKE_JVM_MARK", mark.c_str());
  kx_test::SetEnv("PATH", (std::string(kx_test::kPathWithoutJava) + ":.:").c_str());
  std::filesystem::current_path(home.path() + "/cwd");
  EXPECT_EQ(CreateAndRelease(nullptr), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(mark))
      << "the planted runtime ran: " << kx_test::ReadFile(mark);
  EXPECT_EQ(JvmLibraryReady.load(), 0);
}

// A Java host never searches for the runtime: the library must be found as
// the process stands.
TEST(LoaderFake, JavaHostSkipsTheRuntimeSearch) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  kx_test::SetEnv("PATH", "/usr/bin:/bin");
  ConfigInfo().JavaHost = 1;
  EXPECT_EQ(BootstrapJavaVM(kJvm, nullptr), E_FAIL);
  EXPECT_STREQ(std::getenv("PATH"), "/usr/bin:/bin");
}

// A JVM already runs: the thread joins it, and no option is built (the
// registry here would make building them fail).
TEST(LoaderFake, JoinsARunningJvm) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, {{"Count", "2"}, {"0", "-Xmx64m"}}}});
  SetFakeMode("running");
  EXPECT_EQ(CreateAndRelease(u"/host/classes"), S_OK);
  Flags flags = CurrentFlags();
  EXPECT_EQ(flags.joined, 1);
  EXPECT_EQ(flags.created, 0);
  EXPECT_EQ(flags.count, 1);
  EXPECT_EQ(FakeStats()->create_calls, 0);
  EXPECT_EQ(FakeStats()->attach_calls, 1);
  // Joined, not created here: a later class path earns no notice.
  EXPECT_EQ(CreateAndRelease(u"/later/classes"), S_OK);
}

TEST(LoaderFake, FailedJoinLeavesNoInitializer) {
  for (const char* mode : {"null-vm", "attach-fails"}) {
    SCOPED_TRACE(mode);
    TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
    SetFakeMode(mode);
    EXPECT_EQ(BootstrapJavaVM(kJvm, nullptr), E_FAIL);
    EXPECT_EQ(ModuleRegistry->FindThreadInitializer(GetCurrentThreadId()), nullptr);
    EXPECT_EQ(CurrentFlags().count, 0);
    EXPECT_EQ(CurrentFlags().joined, 0);
  }
}

TEST(LoaderFake, ConcurrentCallsCreateOnce) {
  TestHome home(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"));
  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  std::atomic<int> failures{0};
  std::atomic<int> with_initializer{0};
  std::atomic<int> with_class_path{0};
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      if (BootstrapJavaVM(kJvm, u"/host/classes") != S_OK) failures.fetch_add(1);
      DWORD self = GetCurrentThreadId();
      if (ModuleRegistry->FindThreadInitializer(self) != nullptr) with_initializer.fetch_add(1);
      if (ModuleRegistry->GetThreadClassPath(self) != nullptr) with_class_path.fetch_add(1);
      // Stay alive until all have looked: thread ids are reused.
      done.fetch_add(1);
      while (done.load() < kThreads) std::this_thread::yield();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(with_initializer.load(), 1);
  EXPECT_EQ(with_class_path.load(), 1);
  EXPECT_EQ(FakeStats()->create_calls, 1);
  EXPECT_EQ(BootstrapCount.load(), 1);
}

}  // namespace
