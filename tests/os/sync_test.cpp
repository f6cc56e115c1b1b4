// os/sync.h: critical sections and GetCurrentThreadId.
//
// Windows reference: "a thread can call EnterCriticalSection more than once
// without blocking" if it owns the section, and must call
// LeaveCriticalSection once for each entry; GetCurrentThreadId is unique
// among the live threads.
#include "os/sync.h"

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(CriticalSection, IsRecursive) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);
  // Still owned once: another thread cannot enter.
  std::atomic<bool> entered{false};
  std::thread other([&] {
    EnterCriticalSection(&section);
    entered = true;
    LeaveCriticalSection(&section);
  });
  usleep(50 * 1000);
  EXPECT_FALSE(entered) << "another thread entered while the section was owned";
  LeaveCriticalSection(&section);
  other.join();
  EXPECT_TRUE(entered) << "the other thread never entered after the last leave";
  DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  long counter = 0;
  int inside = 0;
  bool overlapped = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(&section);
        if (++inside != 1) overlapped = true;
        ++counter;
        --inside;
        LeaveCriticalSection(&section);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(8 * 20000L, counter);
  DeleteCriticalSection(&section);
}

TEST(GetCurrentThreadId, IsTheKernelThreadId) {
  EXPECT_EQ(static_cast<DWORD>(syscall(SYS_gettid)), GetCurrentThreadId()) << "this thread";
  std::set<DWORD> ids;
  ids.insert(GetCurrentThreadId());
  std::vector<DWORD> seen(4);
  std::vector<DWORD> kernel(4);
  std::vector<std::thread> threads;
  std::atomic<int> ready{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      seen[t] = GetCurrentThreadId();
      kernel[t] = static_cast<DWORD>(syscall(SYS_gettid));
      ++ready;
      while (ready < 4) std::this_thread::yield();  // all alive together
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(kernel[t], seen[t]) << "thread " << t;
    ids.insert(seen[t]);
  }
  EXPECT_EQ(5u, ids.size()) << "ids of live threads are not unique";
}

// A forked child's thread has an id of its own, also when the parent's
// thread asked for its id before the fork.
TEST(GetCurrentThreadId, IsTheChildsOwnAfterFork) {
  const DWORD parent = GetCurrentThreadId();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const DWORD own = static_cast<DWORD>(syscall(SYS_gettid));
    _exit(GetCurrentThreadId() == own && own != parent ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(GetCurrentThreadId(), parent);
}

}  // namespace
