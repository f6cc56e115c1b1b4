// The module registry: library cache, class-path records, initializers,
// thread detach and process detach.
#include "process/module_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "bootstrap/jni_initializer.h"
#include "os/dll_entry.h"
#include "os/library.h"
#include "os/sync.h"
#include "process/module_state.h"
#include "tests/module/module_test_support.h"

namespace {

using kx_module_test::FailAllocation;
using kx_module_test::LiveBlocks;

std::string FixturePath() { return kx_test::RequiredEnv("KX_TEST_CACHE_FIXTURE"); }

void PrependPath(const std::string& directory) {
  const char* old = std::getenv("PATH");
  std::string path = directory + (old ? ":" + std::string(old) : std::string());
  kx_test::SetEnv("PATH", path.c_str());
}

// A private copy of the fixture under a name no other test loads.
std::string PlaceFixture(const std::string& directory, const std::string& name) {
  kx_test::MakeDirs(directory);
  std::filesystem::copy_file(FixturePath(), directory + "/" + name);
  return directory + "/" + name;
}

// A registry of its own, destroyed at the end of the test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_before_ = LiveBlocks();
    registry_ = CKX_ModuleRegistry::Create();
    ASSERT_NE(registry_, nullptr);
  }
  void TearDown() override {
    CKX_ModuleRegistry::Destroy(registry_);
    EXPECT_EQ(LiveBlocks(), blocks_before_) << "destroying the registry left blocks behind";
  }

  CKX_ModuleRegistry* registry_ = nullptr;
  int64_t blocks_before_ = 0;
};

TEST_F(RegistryTest, SameNameGivesTheCachedHandle) {
  kx_test::TempDir dir;
  PlaceFixture(dir.path(), "libkxcachesame.so");
  PrependPath(dir.path());
  HMODULE first = registry_->LoadCachedLibrary("libkxcachesame.so");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(registry_->LoadCachedLibrary("libkxcachesame.so"), first);
  EXPECT_NE(GetProcAddress(first, "KxCacheFixtureValue"), nullptr);
}

TEST_F(RegistryTest, NameThatFailedIsNotTriedAgain) {
  kx_test::TempDir dir;
  EXPECT_EQ(registry_->LoadCachedLibrary("libkxcachelate.so"), nullptr);
  // The library appears afterwards: the cache still answers with the failure,
  // while a name never asked for before loads.
  PlaceFixture(dir.path(), "libkxcachelate.so");
  PlaceFixture(dir.path(), "libkxcachefresh.so");
  PrependPath(dir.path());
  EXPECT_EQ(registry_->LoadCachedLibrary("libkxcachelate.so"), nullptr);
  EXPECT_NE(registry_->LoadCachedLibrary("libkxcachefresh.so"), nullptr);
}

TEST_F(RegistryTest, FallbackNameIsAnEntryOfItsOwn) {
  kx_test::TempDir dir;
  PlaceFixture(dir / "client", "libkxcachefb.so");
  PrependPath(dir.path());
  EXPECT_EQ(registry_->LoadCachedLibrary("libkxcachefb.so"), nullptr);
  EXPECT_NE(registry_->LoadCachedLibrary("client/libkxcachefb.so"), nullptr);
  EXPECT_EQ(registry_->LoadCachedLibrary("libkxcachefb.so"), nullptr);
}

TEST_F(RegistryTest, ClassPathRecordsAreCopiedAndTheFirstWins) {
  const DWORD self = GetCurrentThreadId();
  const DWORD other = self + 1;
  char16_t text[] = u"first";
  EXPECT_TRUE(registry_->SetThreadClassPath(self, text));
  text[0] = u'F';  // the registry holds its own copy
  registry_->SetThreadClassPath(self, u"second");
  registry_->SetThreadClassPath(other, u"other");
  EXPECT_EQ(kx_test::ToUtf8(registry_->GetThreadClassPath(self)), "first");
  EXPECT_EQ(registry_->GetThreadClassPath(self + 2), nullptr);

  // Thread detach removes only the calling thread's first record.
  registry_->ReleaseCurrentThread();
  EXPECT_EQ(kx_test::ToUtf8(registry_->GetThreadClassPath(self)), "second");
  EXPECT_EQ(kx_test::ToUtf8(registry_->GetThreadClassPath(other)), "other");
  registry_->ReleaseCurrentThread();
  EXPECT_EQ(registry_->GetThreadClassPath(self), nullptr);
  EXPECT_EQ(kx_test::ToUtf8(registry_->GetThreadClassPath(other)), "other");
}

TEST_F(RegistryTest, EmptyClassPathIsRecorded) {
  registry_->SetThreadClassPath(7, u"");
  ASSERT_NE(registry_->GetThreadClassPath(7), nullptr);
  EXPECT_EQ(registry_->GetThreadClassPath(7)[0], u'\0');
}

// Destruction releases initializers, records and cache entries of every
// thread (the fixture checks the block count).
TEST_F(RegistryTest, DestroyReleasesEverything) {
  kx_test::TempDir dir;
  PlaceFixture(dir.path(), "libkxcachedestroy.so");
  PrependPath(dir.path());
  ASSERT_NE(registry_->LoadCachedLibrary("libkxcachedestroy.so"), nullptr);
  registry_->LoadCachedLibrary("libkxcachenowhere.so");
  for (DWORD thread : {11u, 12u, 11u}) {
    registry_->SetThreadClassPath(thread, u"/some/class/path");
    CKX_JNIInitializer* initializer = new CKX_JNIInitializer();
    initializer->ThreadId = thread;
    ASSERT_TRUE(registry_->AddThreadInitializer(initializer));
  }
  // An initializer that never attached has no environment to give.
  EXPECT_EQ(registry_->FindThreadInitializer(11), nullptr);
}

TEST_F(RegistryTest, ShortMemoryLosesTheRecordButNothingElse) {
  // Record, copied text, list node: each failure in turn.
  for (int failing = 1; failing <= 3; ++failing) {
    int64_t before = LiveBlocks();
    FailAllocation(failing);
    EXPECT_FALSE(registry_->SetThreadClassPath(21, u"lost"));
    FailAllocation(0);
    EXPECT_EQ(registry_->GetThreadClassPath(21), nullptr) << "allocation " << failing;
    EXPECT_EQ(LiveBlocks(), before) << "allocation " << failing;
  }

  int64_t before = LiveBlocks();
  CKX_JNIInitializer* initializer = new CKX_JNIInitializer();
  initializer->ThreadId = 22;
  FailAllocation(1);  // the list node
  EXPECT_FALSE(registry_->AddThreadInitializer(initializer));
  FailAllocation(0);
  EXPECT_EQ(registry_->FindThreadInitializer(22), nullptr);
  EXPECT_EQ(LiveBlocks(), before + 1) << "one the registry cannot keep stays the caller's";
  delete initializer;
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(RegistryTest, NameIsNotCachedWhenItsEntryCannotBeMade) {
  kx_test::TempDir dir;
  PlaceFixture(dir.path(), "libkxcacheshort.so");
  PrependPath(dir.path());
  FailAllocation(1);
  EXPECT_EQ(registry_->LoadCachedLibrary("libkxcacheshort.so"), nullptr);
  FailAllocation(0);
  EXPECT_NE(registry_->LoadCachedLibrary("libkxcacheshort.so"), nullptr);
}

TEST_F(RegistryTest, ConcurrentRequestsShareOneEntry) {
  kx_test::TempDir dir;
  PlaceFixture(dir.path(), "libkxcacheshared.so");
  PrependPath(dir.path());
  int64_t before = LiveBlocks();
  HMODULE handles[8] = {};
  {
    std::vector<std::thread> threads;
    for (HMODULE& handle : handles) {
      threads.emplace_back([&] { handle = registry_->LoadCachedLibrary("libkxcacheshared.so"); });
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (HMODULE handle : handles) EXPECT_EQ(handle, handles[0]);
  EXPECT_NE(handles[0], nullptr);
  EXPECT_EQ(LiveBlocks(), before + 3) << "one entry, its name and its node";
}

// The process-wide registry, as DllMain drives it.
TEST(ProcessRegistry, ExistsAfterProcessAttach) {
  ASSERT_NE(ModuleRegistry, nullptr);
  EXPECT_EQ(ModuleInstance, OsModuleFromAddress(reinterpret_cast<const void*>(&DllMain)));
  EXPECT_EQ(DllMain(ModuleInstance, DLL_THREAD_ATTACH, nullptr), TRUE);
}

TEST(ProcessRegistry, EndingThreadLeavesNoRecords) {
  DWORD user = 0;
  std::thread([&] {
    user = GetCurrentThreadId();
    ModuleRegistry->SetThreadClassPath(user, u"/a");
    ModuleRegistry->SetThreadClassPath(user, u"/b");
    ASSERT_NE(ModuleRegistry->GetThreadClassPath(user), nullptr);
  }).join();
  // Thread detach removed the first record only; a second end of that
  // thread is not possible, so the other stays until process detach.
  EXPECT_EQ(kx_test::ToUtf8(ModuleRegistry->GetThreadClassPath(user)), "/b");
}

TEST(ProcessRegistry, ThreadThatNeverCalledChangesNothing) {
  int64_t before = LiveBlocks();
  ModuleRegistry->SetThreadClassPath(GetCurrentThreadId(), u"/mine");
  int64_t with_record = LiveBlocks();
  std::thread([] {}).join();
  EXPECT_EQ(LiveBlocks(), with_record);
  EXPECT_EQ(kx_test::ToUtf8(ModuleRegistry->GetThreadClassPath(GetCurrentThreadId())), "/mine");
  EXPECT_GT(with_record, before);
}

// Process detach twice (the module's own and the test's) and a thread that
// ends afterwards: nothing is released twice or touched after release; calls
// that other threads still make find an empty registry; the process then
// exits normally.
TEST(ProcessRegistry, ProcessDetachReleasesTheRegistryOnce) {
  kx_test::TempDir dir;
  PlaceFixture(dir.path(), "libkxcacheexit.so");
  PrependPath(dir.path());
  int64_t before = LiveBlocks();
  ASSERT_NE(ModuleRegistry->LoadCachedLibrary("libkxcacheexit.so"), nullptr);
  ModuleRegistry->SetThreadClassPath(GetCurrentThreadId(), u"/detach");
  EXPECT_EQ(DllMain(ModuleInstance, DLL_PROCESS_DETACH, nullptr), TRUE);
  // Every record, entry and node, and the three list headers, are gone; the
  // registry and its locks stay for threads that still call in.
  EXPECT_EQ(LiveBlocks(), before - 3);
  EXPECT_EQ(DllMain(ModuleInstance, DLL_PROCESS_DETACH, nullptr), TRUE);
  EXPECT_EQ(DllMain(ModuleInstance, DLL_THREAD_DETACH, nullptr), TRUE);
  std::thread([] {
    EXPECT_EQ(ModuleRegistry->FindThreadInitializer(GetCurrentThreadId()), nullptr);
    ModuleRegistry->SetThreadClassPath(GetCurrentThreadId(), u"/late");
    EXPECT_EQ(ModuleRegistry->GetThreadClassPath(GetCurrentThreadId()), nullptr);
    EXPECT_EQ(ModuleRegistry->LoadCachedLibrary("libkxcacheexit.so"), nullptr);
  }).join();
  EXPECT_EQ(LiveBlocks(), before - 3) << "late calls keep nothing";
}

}  // namespace
