// CKX_JNIInitializer against the fake Java runtime library: results, error
// texts, and when a thread is detached.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "bootstrap/jni_initializer.h"
#include "bootstrap/loader.h"
#include "bootstrap/thread_attach.h"
#include "bootstrap/output_hooks.h"
#include "bootstrap/vm_exit.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/dll_entry.h"
#include "os/library.h"
#include "os/sync.h"
#include "platform/kxshr.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/bootstrap/fake_jvm.h"
#include "tests/module/module_test_support.h"

namespace {

using kx_module_test::LiveBlocks;
using kx_module_test::TestHome;

constexpr const char* kNotInitialized = "Java VM not initialized properly. Cannot proceed!!";
constexpr const char* kConfigurationError =
    "There was a JVM Service configuration error. Cannot proceed!!";
constexpr const char* kCreateThrew =
    "Java VM threw an unhandled exception on initialize. Cannot proceed!!";

KxFakeJvmStats* FakeStats() {
  HMODULE library = ModuleRegistry->LoadCachedLibrary(kx_profile::kJvmLibraryName);
  auto stats = reinterpret_cast<KxFakeJvmStatsFn>(GetProcAddress(library, kFakeJvmStatsName));
  return stats ? stats() : nullptr;
}

void SetFakeMode(const char* mode) { kx_test::SetEnv("KX_FAKE_JVM", mode); }

// The fake runtime loaded and its entry points found, with no JVM made yet.
class InitializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetFakeMode("refuse");
    ASSERT_TRUE(ConfigInfo().LoadHostInfo());
    ASSERT_EQ(BootstrapJavaVM(kx_profile::kJvmLibraryName, nullptr), E_FAIL);
    ASSERT_NE(FakeStats(), nullptr);
    SetFakeMode("ok");
  }

  // A new initializer for the calling thread; fails the test unless it attached.
  static std::unique_ptr<CKX_JNIInitializer> Attach() {
    auto initializer = std::make_unique<CKX_JNIInitializer>();
    KX_ErrorInfo* error = nullptr;
    EXPECT_EQ(initializer->Initialize(GetCurrentThreadId(), &error), S_OK);
    EXPECT_EQ(error, nullptr);
    EXPECT_NE(initializer->GetAttachedEnv(), nullptr);
    return initializer;
  }

  TestHome home_{kx_test::RequiredEnv("KX_TEST_FAKE_JDK")};
};

TEST_F(InitializerTest, NullErrorAddressIsRefused) {
  CKX_JNIInitializer initializer;
  EXPECT_EQ(initializer.Initialize(GetCurrentThreadId(), nullptr), E_INVALIDARG);
  EXPECT_EQ(initializer.ThreadId, 0u);
  EXPECT_EQ(initializer.GetAttachedEnv(), nullptr);
  EXPECT_EQ(FakeStats()->attach_calls + FakeStats()->create_calls, 1)
      << "only the set-up's creation";
}

struct FailureCase {
  const char* mode;
  const char* text;
  bool broken_options;  // a registry that makes building the options fail
};

// Each failure hands out one record with its text and code 0, leaves both
// pointers null, frees every option, and never detaches.
TEST_F(InitializerTest, FailuresHandOutTheirRecord) {
  const FailureCase cases[] = {
      {"refuse", kNotInitialized, false},  {"throw", kCreateThrew, false},
      {"null-vm", kNotInitialized, false}, {"attach-fails", kNotInitialized, false},
      {"ok", kConfigurationError, true},
  };
  for (const FailureCase& failure : cases) {
    SCOPED_TRACE(failure.mode);
    if (failure.broken_options) {
      home_.WriteSystemRegistry(
          {{kx_module_test::kRuntimeOptionsKey, {{"Count", "2"}, {"0", "-Xmx64m"}}}});
    }
    SetFakeMode(failure.mode);
    // Twice: the first attempt may leave the shared library's caches filled
    // (a registry file read anew); the second must leave nothing behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
      int64_t before = LiveBlocks();
      auto* initializer = new CKX_JNIInitializer();
      KX_ErrorInfo* error = nullptr;
      EXPECT_EQ(initializer->Initialize(GetCurrentThreadId(), &error), E_FAIL);
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(kx_test::ToUtf8(error->Text), failure.text);
      EXPECT_EQ(error->Code, 0);
      EXPECT_EQ(initializer->GetAttachedEnv(), nullptr);
      SharedFree(error);
      delete initializer;
      if (attempt == 1) {
        EXPECT_EQ(LiveBlocks(), before);
      }
    }
    EXPECT_EQ(JvmCreatedHere.load(), 0);
    EXPECT_EQ(FakeStats()->detach_calls, 0);
  }
}

TEST_F(InitializerTest, ShortMemoryForTheRecordKeepsTheResult) {
  SetFakeMode("null-vm");
  CKX_JNIInitializer initializer;
  KX_ErrorInfo* error = nullptr;
  kx_module_test::FailAllocation(1);  // the record is the first block asked for
  EXPECT_EQ(initializer.Initialize(GetCurrentThreadId(), &error), E_FAIL);
  kx_module_test::FailAllocation(0);
  EXPECT_EQ(error, nullptr);
}

TEST_F(InitializerTest, CreationUsesTheThreadsOwnClassPath) {
  const DWORD self = GetCurrentThreadId();
  ModuleRegistry->SetThreadClassPath(self + 1, u"/theirs");
  ModuleRegistry->SetThreadClassPath(self, u"/mine");
  auto initializer = Attach();
  EXPECT_EQ(JvmCreatedHere.load(), 1);
  std::string option = FakeStats()->class_path_option;
  EXPECT_EQ(option.rfind("-Djava.class.path=/mine:", 0), 0u) << option;
  EXPECT_EQ(option.find("/theirs"), std::string::npos) << option;
}

TEST_F(InitializerTest, ThreadWithoutRecordPassesNoClassPath) {
  ModuleRegistry->SetThreadClassPath(GetCurrentThreadId() + 1, u"/theirs");
  auto initializer = Attach();
  std::string option = FakeStats()->class_path_option;
  EXPECT_EQ(option.find("/theirs"), std::string::npos) << option;
  EXPECT_EQ(option.rfind("-Djava.class.path=", 0), 0u) << option;
}

TEST_F(InitializerTest, DestroyingDetachesWhatItAttached) {
  auto creator = Attach();  // created the JVM: this thread is attached
  auto joiner = Attach();   // found the thread attached already
  EXPECT_EQ(FakeStats()->attach_calls, 1);
  joiner.reset();
  EXPECT_EQ(FakeStats()->detach_calls, 0) << "not attached by the joiner";
  creator.reset();
  EXPECT_EQ(FakeStats()->detach_calls, 1);

  // Another thread's attachment is never detached from this thread (what
  // process detach does with the initializers of threads still running).
  std::unique_ptr<CKX_JNIInitializer> foreign;
  std::thread([&] { foreign = Attach(); }).join();
  foreign.reset();
  EXPECT_EQ(FakeStats()->detach_calls, 1);

  // Terminate twice: the second finds nothing to do.
  auto again = Attach();
  again->Terminate();
  again->Terminate();
  EXPECT_EQ(again->GetAttachedEnv(), nullptr);
  EXPECT_EQ(FakeStats()->detach_calls, 2);
}

TEST_F(InitializerTest, EndingThreadIsDetachedAndForgotten) {
  auto creator = Attach();
  DWORD user = 0;
  std::thread([&] {
    user = GetCurrentThreadId();
    ModuleRegistry->AddThreadInitializer(Attach().release());
    EXPECT_NE(ModuleRegistry->FindThreadInitializer(user), nullptr);
  }).join();
  EXPECT_EQ(FakeStats()->detach_calls, 1);
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(user), nullptr);
}

struct KeptAttachedCase {
  const char* name;
  void (*arrange)(const TestHome&);
  void (*undo)(const TestHome&);  // null for the last case
};

// The thread stays attached, but the initializer is destroyed all the same.
TEST_F(InitializerTest, EndingThreadStaysAttachedWhenTold) {
  const KeptAttachedCase cases[] = {
      {"SuppressJvmDetach",
       [](const TestHome& home) { home.WriteProductSettings("SuppressJvmDetach=1"); },
       [](const TestHome& home) { std::remove((home.ConfigDir() + "/kx170.ini").c_str()); }},
      {"Java host", [](const TestHome&) { ConfigInfo().JavaHost = 1; },
       [](const TestHome&) { ConfigInfo().JavaHost = 0; }},
      {"JVM exiting", [](const TestHome&) { JvmExitHook(0); }, nullptr},
  };
  auto creator = Attach();
  for (const KeptAttachedCase& kept : cases) {
    SCOPED_TRACE(kept.name);
    int detaches_before = FakeStats()->detach_calls;
    kept.arrange(home_);
    DWORD user = 0;
    std::thread([&] {
      user = GetCurrentThreadId();
      ModuleRegistry->AddThreadInitializer(Attach().release());
    }).join();
    EXPECT_EQ(ModuleRegistry->FindThreadInitializer(user), nullptr);
    EXPECT_EQ(FakeStats()->detach_calls, detaches_before);
    if (kept.undo) kept.undo(home_);
  }
}

// Process detach on the main thread while another attached thread runs:
// neither thread is detached (the host may still call in on both), and the
// other thread ends later without reaching the released registry.
TEST_F(InitializerTest, ProcessDetachDetachesNoThread) {
  ASSERT_TRUE(ModuleRegistry->AddThreadInitializer(Attach().release()));
  std::atomic<bool> attached{false};
  std::atomic<bool> finish{false};
  std::thread other([&] {
    ASSERT_TRUE(ModuleRegistry->AddThreadInitializer(Attach().release()));
    attached = true;
    while (!finish) std::this_thread::yield();
  });
  while (!attached) std::this_thread::yield();
  KxFakeJvmStats* stats = FakeStats();  // the registry is gone after detach
  EXPECT_EQ(DllMain(ModuleInstance, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(stats->detach_calls, 0);
  finish = true;
  other.join();
  EXPECT_EQ(stats->detach_calls, 0);
}

// What AttachThreadEnv gives a thread, and what it leaves behind.
struct ThreadEnvResult {
  HRESULT result = E_FAIL;
  bool has_env = false;
  bool registered = false;
  bool attached_afterwards = false;  // as the JVM sees the thread
};

bool ThreadIsAttached() {
  JavaVM* vm = nullptr;
  jsize count = 0;
  JniGetCreatedJavaVMs.load()(&vm, 1, &count);
  void* env = nullptr;
  return count == 1 && vm->GetEnv(&env, JNI_VERSION_1_2) == JNI_OK;
}

ThreadEnvResult AttachCallingThread() {
  ThreadEnvResult out;
  JNIEnv* env = nullptr;
  KX_ErrorInfo* error = nullptr;
  out.result = AttachThreadEnv(GetCurrentThreadId(), &env, &out.registered, &error);
  EXPECT_EQ(error, nullptr);
  out.has_env = env != nullptr;
  out.attached_afterwards = ThreadIsAttached();
  return out;
}

TEST_F(InitializerTest, AttachedThreadIsRecorded) {
  auto creator = Attach();
  DWORD user = 0;
  std::thread([&] {
    user = GetCurrentThreadId();
    ThreadEnvResult got = AttachCallingThread();
    EXPECT_EQ(got.result, S_OK);
    EXPECT_TRUE(got.has_env && got.registered && got.attached_afterwards);
    EXPECT_NE(ModuleRegistry->FindThreadInitializer(user), nullptr);
  }).join();
  EXPECT_EQ(ModuleRegistry->FindThreadInitializer(user), nullptr);
  EXPECT_EQ(FakeStats()->detach_calls, 1) << "detached when it ended";
}

// No memory for the registry's list node: a thread attached for the call is
// detached again and gets no environment; one that its host had attached
// keeps its own attachment and gets it, unrecorded. Nothing leaks.
TEST_F(InitializerTest, RecordThatCannotBeKept) {
  auto creator = Attach();
  std::thread([&] {
    int64_t before = LiveBlocks();
    kx_module_test::FailAllocation(2);  // the initializer, then the node
    ThreadEnvResult got = AttachCallingThread();
    kx_module_test::FailAllocation(0);
    EXPECT_EQ(got.result, S_OK);
    EXPECT_FALSE(got.has_env || got.registered || got.attached_afterwards);
    EXPECT_EQ(FakeStats()->attach_calls, 1);
    EXPECT_EQ(FakeStats()->detach_calls, 1);
    EXPECT_EQ(LiveBlocks(), before);
  }).join();
  std::thread([&] {
    JavaVM* vm = nullptr;
    jsize count = 0;
    JniGetCreatedJavaVMs.load()(&vm, 1, &count);
    void* host_env = nullptr;
    ASSERT_EQ(vm->AttachCurrentThread(&host_env, nullptr), JNI_OK);  // the host's own
    int64_t before = LiveBlocks();
    kx_module_test::FailAllocation(2);
    ThreadEnvResult got = AttachCallingThread();
    kx_module_test::FailAllocation(0);
    EXPECT_EQ(got.result, S_OK);
    EXPECT_TRUE(got.has_env && got.attached_afterwards);
    EXPECT_FALSE(got.registered);
    EXPECT_EQ(FakeStats()->detach_calls, 1) << "the host's attachment is left alone";
    EXPECT_EQ(LiveBlocks(), before);
  }).join();
  std::thread([&] {
    kx_module_test::FailAllocation(1);  // the initializer itself
    JNIEnv* env = nullptr;
    bool registered = true;
    KX_ErrorInfo* error = nullptr;
    EXPECT_EQ(AttachThreadEnv(GetCurrentThreadId(), &env, &registered, &error), E_OUTOFMEMORY);
    kx_module_test::FailAllocation(0);
    EXPECT_TRUE(env == nullptr && !registered && error == nullptr);
  }).join();
}

// After process detach nothing is attached or detached any more: a thread
// that is attached keeps its environment, a new one gets none, and no JVM is
// started.
TEST_F(InitializerTest, NothingIsAttachedOrDetachedAfterProcessDetach) {
  ThreadEnvResult main = AttachCallingThread();  // creates the JVM
  ASSERT_TRUE(main.has_env && main.registered);
  KxFakeJvmStats* stats = FakeStats();  // the registry's cache is gone after detach
  EXPECT_EQ(DllMain(ModuleInstance, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(stats->detach_calls, 0);
  ThreadEnvResult late = AttachCallingThread();
  EXPECT_EQ(late.result, S_OK);
  EXPECT_TRUE(late.has_env && late.attached_afterwards);
  EXPECT_FALSE(late.registered);
  std::thread([&] {
    ThreadEnvResult fresh = AttachCallingThread();
    EXPECT_EQ(fresh.result, S_OK);
    EXPECT_FALSE(fresh.has_env || fresh.registered || fresh.attached_afterwards);
  }).join();
  EXPECT_EQ(stats->attach_calls, 0);
  EXPECT_EQ(stats->detach_calls, 0);
  EXPECT_EQ(stats->create_calls, 2) << "the set-up's refused one and the first";
}

TEST_F(InitializerTest, NothingIsAttachedOnceTheJvmHasExited) {
  auto creator = Attach();
  JvmExitHook(0);
  std::thread([&] {
    ThreadEnvResult got = AttachCallingThread();
    EXPECT_EQ(got.result, S_OK);
    EXPECT_FALSE(got.has_env || got.attached_afterwards);
  }).join();
  EXPECT_EQ(FakeStats()->attach_calls, 0);
}

}  // namespace
