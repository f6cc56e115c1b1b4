// A thousand short-lived host threads in waves of a hundred, each making its
// first bridge calls and ending: after every wave the JVM has as many threads
// as before, the module's records of the threads are gone (the shared heap's
// live-block count is back where it was), and resident memory settles.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/module/module_test_support.h"
#include "tests/support/test_support.h"

namespace {

using kx_module_test::LiveBlocks;
using kx_module_test::TestHome;

constexpr int kWaves = 10;
constexpr int kThreadsPerWave = 100;

// A class, a static call, its string, the environment: the thread is
// attached on the first and recorded by the module.
bool UseBridge(IKX_JavaVM* vm) {
  jclass type = nullptr;
  if (vm->FindClass(&type, "java/lang/Integer") != 0) return false;
  jobject text = nullptr;
  bool ok = vm->CallStaticObjectMethod(&text, type, "toString", "(I)Ljava/lang/String;", 7) == 0;
  IKX_String* copy = nullptr;
  ok = ok && vm->GetString(&copy, static_cast<jstring>(text)) == 0;
  if (copy != nullptr) copy->Release();
  vm->DeleteLocalRef(text);
  vm->DeleteLocalRef(type);
  JNIEnv* env = nullptr;
  return ok && vm->GetJNIEnv(&env) == 0;
}

// All threads of a wave start together and run at once.
int RunWave(IKX_JavaVM* vm) {
  std::atomic<int> ready{0};
  std::atomic<int> worked{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreadsPerWave; ++i) {
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < kThreadsPerWave) std::this_thread::yield();
      if (UseBridge(vm)) worked.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  return worked.load();
}

TEST(ThreadSoak, ThousandShortLivedThreadsInWavesOfAHundred) {
  TestHome home;
  // The whole heap committed and touched at start, so that the resident size
  // measures the threads' traces, not the JVM filling its young generation.
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey,
        {{"Count", "3"}, {"0", "-Xmx128m"}, {"1", "-Xms128m"}, {"2", "-XX:+AlwaysPreTouch"}}}});
  kx_module_test::HostModule module = kx_module_test::LoadHostModule();
  ASSERT_NE(module.Create, nullptr);
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(module.Create(&vm, nullptr), 0);
  JNIEnv* env = nullptr;
  ASSERT_EQ(vm->GetJNIEnv(&env), 0);
  const int java_threads = kx_module_test::LiveJavaThreads(env);
  // A first wave for what is made once (thread stacks cached by the C
  // library, the JVM's own tables).
  ASSERT_EQ(RunWave(vm), kThreadsPerWave);
  const int64_t blocks = LiveBlocks();
  std::vector<int64_t> resident{kx_test::ResidentBytes()};
  for (int wave = 0; wave < kWaves; ++wave) {
    SCOPED_TRACE(wave);
    EXPECT_EQ(RunWave(vm), kThreadsPerWave);
    EXPECT_EQ(kx_module_test::LiveJavaThreads(env), java_threads) << "threads stayed attached";
    EXPECT_EQ(LiveBlocks(), blocks) << "records of ended threads stayed";
    resident.push_back(kx_test::ResidentBytes());
  }
  std::printf(
      "%d threads; Java threads %d before and after each wave; live blocks %lld; "
      "resident KiB after each wave:",
      (kWaves + 1) * kThreadsPerWave, java_threads, static_cast<long long>(blocks));
  for (int64_t bytes : resident) std::printf(" %lld", static_cast<long long>(bytes / 1024));
  std::printf("\n");
  const int64_t total = resident.back() - resident.front();
  const int64_t second_half = resident.back() - resident[kWaves / 2];
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine and thread records keep freed memory
  // resident: the counts above tell here.
  (void)total;
  (void)second_half;
#else
  EXPECT_LT(total, 16 << 20);
  EXPECT_LT(second_half, 2 << 20) << "resident memory still grows";
#endif
  vm->Release();
}

}  // namespace
