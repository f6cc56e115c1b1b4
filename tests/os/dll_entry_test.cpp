// os/dll_entry.h: DllMain notifications of a library on kx_os_dll_entry.
//
// Windows reference (learn.microsoft.com, DllMain): DLL_PROCESS_ATTACH when
// the library is loaded, DLL_THREAD_DETACH on a thread that exits cleanly,
// DLL_PROCESS_DETACH when it is unloaded or the process ends. The POSIX
// rules (thread detach only for threads that armed it; attach after and
// detach before the library's static objects) are the header's.
#include "os/dll_entry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "os/sync.h"
#include "tests/support/test_support.h"

namespace {

// Both lie above the DLL_* reason codes, which run from 0 to 3, so a single event field can hold
// either kind.
constexpr unsigned kStaticConstructed = 100;
constexpr unsigned kStaticDestroyed = 101;

struct Event {
  unsigned event;
  unsigned thread;
  const void* instance;
  int static_alive;
};

// Guards g_events, which is filled from ending threads as well as from the main one. The list
// lives in the program, so it outlasts the library's unloading.
std::mutex g_events_lock;
std::vector<Event> g_events;

// Empties the list as it reads it. Tests also call it just to discard events of earlier steps.
std::vector<Event> TakeEvents() {
  std::lock_guard<std::mutex> lock(g_events_lock);
  std::vector<Event> events;
  events.swap(g_events);
  return events;
}

// A load on thread 412 reads "100@412 1@412 ": static object constructed, then process attach.
std::string Describe(const std::vector<Event>& events) {
  std::string out;
  for (const Event& e : events) out += std::to_string(e.event) + "@" + std::to_string(e.thread) + " ";
  return out;
}

const char* EventName(unsigned event) {
  switch (event) {
    case DLL_PROCESS_ATTACH: return "process-attach";
    case DLL_PROCESS_DETACH: return "process-detach";
    case DLL_THREAD_ATTACH: return "thread-attach";
    case DLL_THREAD_DETACH: return "thread-detach";
    case kStaticConstructed: return "static-constructed";
    case kStaticDestroyed: return "static-destroyed";
    default: return "unknown";
  }
}

using ArmFunction = void (*)();

}  // namespace

// Called by the fixture library (it is resolved against the program).
extern "C" __attribute__((visibility("default"))) void KxOsTestRecordDllEvent(unsigned event, unsigned thread,
                                                                               const void* instance,
                                                                               int static_alive) {
  // The parent test can see the child's events only through its output, so this mode prints them
  // instead of storing them.
  if (std::getenv("KX_OS_DLL_PRINT") != nullptr) {
    // The process-exit case: written at once, exit handlers are running.
    std::string line = std::string("kx-dll-event ") + EventName(event) + "\n";
    if (write(STDOUT_FILENO, line.data(), line.size()) < 0) std::abort();
    return;
  }
  std::lock_guard<std::mutex> lock(g_events_lock);
  g_events.push_back(Event{event, thread, instance, static_alive});
}

namespace {

// RTLD_NOW resolves the library's reference to KxOsTestRecordDllEvent during the load, which is
// why the program exports that function. A failure is recorded but does not end the test, so
// callers assert on the handle.
void* Load() {
  void* handle = dlopen(KX_OS_DLL_FIXTURE, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(nullptr, handle) << dlerror();
  return handle;
}

bool IsLoaded() {
  void* handle = dlopen(KX_OS_DLL_FIXTURE, RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD loads nothing, but on success it does add a reference. Without this dlclose the
  // check itself would keep the library loaded.
  if (handle != nullptr) dlclose(handle);
  return handle != nullptr;
}

// The expected sequence is 100, 1 on loading and 0, 101 on unloading: the notifications sit inside
// the lifetime of the static object.
TEST(DllEntry, ProcessAttachAndDetachAroundTheStaticObjects) {
  TakeEvents();
  void* handle = Load();
  ASSERT_NE(nullptr, handle);
  std::vector<Event> events = TakeEvents();
  ASSERT_EQ(2u, events.size()) << Describe(events);
  EXPECT_EQ(kStaticConstructed, events[0].event) << "static objects first: " << Describe(events);
  EXPECT_EQ(DLL_PROCESS_ATTACH, events[1].event) << Describe(events);
  EXPECT_EQ(1, events[1].static_alive) << "attach: the static object exists";
  EXPECT_EQ(handle, events[1].instance) << "attach: the instance is the library's handle";
  EXPECT_EQ(GetCurrentThreadId(), events[1].thread) << "attach: on the loading thread";

  // Drops the only reference, so the detach and the static destructors have run by the time
  // dlclose returns.
  ASSERT_EQ(0, dlclose(handle));
  events = TakeEvents();
  ASSERT_EQ(2u, events.size()) << Describe(events);
  EXPECT_EQ(DLL_PROCESS_DETACH, events[0].event) << "detach first: " << Describe(events);
  EXPECT_EQ(1, events[0].static_alive) << "detach: the static object still exists";
  EXPECT_EQ(handle, events[0].instance) << "detach: the same instance";
  EXPECT_EQ(kStaticDestroyed, events[1].event) << Describe(events);
  EXPECT_FALSE(IsLoaded()) << "the library stayed loaded";
}

TEST(DllEntry, ThreadDetachOnlyOnArmedThreads) {
  TakeEvents();
  void* handle = Load();
  ASSERT_NE(nullptr, handle);
  ArmFunction arm = reinterpret_cast<ArmFunction>(dlsym(handle, "KxOsTestDllArm"));
  ASSERT_NE(nullptr, arm);
  // Discards the two events of the load, so that each case below starts from an empty list.
  TakeEvents();

  struct {
    const char* name;
    int arm_calls;
    bool expect_detach;
  } cases[] = {
      {"armed_once", 1, true},
      {"armed_three_times", 3, true},  // still one detach
      {"not_armed", 0, false},
  };
  for (const auto& c : cases) {
    DWORD thread_id = 0;
    std::thread thread([&] {
      thread_id = GetCurrentThreadId();
      for (int i = 0; i < c.arm_calls; ++i) arm();
    });
    // The detach is sent while the thread ends, after its function has returned, so events are
    // collected only after the join. The join also makes thread_id readable here.
    thread.join();
    std::vector<Event> events = TakeEvents();
    if (!c.expect_detach) {
      EXPECT_TRUE(events.empty()) << c.name << ": " << Describe(events);
      continue;
    }
    ASSERT_EQ(1u, events.size()) << c.name << ": " << Describe(events);
    EXPECT_EQ(DLL_THREAD_DETACH, events[0].event) << c.name;
    EXPECT_EQ(thread_id, events[0].thread) << c.name << ": not on the ending thread";
    EXPECT_EQ(handle, events[0].instance) << c.name;
  }

  // Arming the main thread, which does not end, sends nothing now.
  arm();
  EXPECT_TRUE(TakeEvents().empty()) << "arming sent something at once";

  ASSERT_EQ(0, dlclose(handle));
  // The main thread is armed but still running, so the first event has to be the process detach,
  // with no thread detach ahead of it.
  std::vector<Event> events = TakeEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(DLL_PROCESS_DETACH, events[0].event) << Describe(events);
}

// A thread that armed and is still running when the library is unloaded
// ends afterwards without calling into the unloaded library.
TEST(DllEntry, ThreadEndingAfterUnloadIsNotNotified) {
  TakeEvents();
  void* handle = Load();
  ASSERT_NE(nullptr, handle);
  ArmFunction arm = reinterpret_cast<ArmFunction>(dlsym(handle, "KxOsTestDllArm"));
  ASSERT_NE(nullptr, arm);
  std::mutex lock;
  std::condition_variable changed;
  bool armed = false;
  bool unloaded = false;
  std::thread thread([&] {
    // Armed before the flag is set, so the main thread cannot unload the library until there is a
    // pending notification to cancel.
    arm();
    std::unique_lock<std::mutex> guard(lock);
    armed = true;
    changed.notify_all();
    // Keeps the thread alive across the dlclose. The predicate covers both spurious wakeups and a
    // notification sent before the wait begins.
    changed.wait(guard, [&] { return unloaded; });
  });
  {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return armed; });
  }
  TakeEvents();
  ASSERT_EQ(0, dlclose(handle));
  // Makes sure the case is real: if the armed thread kept the library loaded, its later end would
  // prove nothing.
  ASSERT_FALSE(IsLoaded());
  {
    std::lock_guard<std::mutex> guard(lock);
    unloaded = true;
    changed.notify_all();
  }
  thread.join();  // would crash if a key destructor pointed into the library
  // The list still holds the events of the unload itself, so only a thread detach is ruled out,
  // not an empty list demanded.
  std::vector<Event> events = TakeEvents();
  for (const Event& e : events) EXPECT_NE(DLL_THREAD_DETACH, e.event) << Describe(events);
}

// Run in a child process by ProcessDetachAtExit: loads the library and ends
// the process without unloading it.
TEST(DllEntry, DISABLED_ChildExitsWithTheLibraryLoaded) {
  // Without the variable the events would go into this process's list and the parent would find
  // nothing to read.
  ASSERT_NE(nullptr, std::getenv("KX_OS_DLL_PRINT"));
  // The handle is dropped on purpose: with no dlclose, the detach can only come from the process
  // exit.
  ASSERT_NE(nullptr, dlopen(KX_OS_DLL_FIXTURE, RTLD_NOW | RTLD_LOCAL));
}

TEST(DllEntry, ProcessDetachAtExit) {
  char exe[4096];
  ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(length, 0);
  // readlink does not terminate the text; the size passed above leaves room for this zero.
  exe[length] = 0;
  // Set before the child starts so that it inherits the variable. It is removed again ahead of the
  // assertions, since a failing ASSERT returns at once and would leave later tests printing events
  // instead of storing them.
  setenv("KX_OS_DLL_PRINT", "1", 1);
  std::string output;
  int status = kx_test::RunProgram(
      {exe, "--gtest_also_run_disabled_tests", "--gtest_filter=DllEntry.DISABLED_ChildExitsWithTheLibraryLoaded"},
      &output);
  unsetenv("KX_OS_DLL_PRINT");
  EXPECT_EQ(0, status) << output;
  size_t constructed = output.find("kx-dll-event static-constructed");
  size_t attach = output.find("kx-dll-event process-attach");
  size_t detach = output.find("kx-dll-event process-detach");
  size_t destroyed = output.find("kx-dll-event static-destroyed");
  // Presence is checked before order: npos is the largest size_t, so a missing detach would
  // otherwise pass as coming after the attach.
  ASSERT_NE(std::string::npos, constructed) << output;
  ASSERT_NE(std::string::npos, attach) << output;
  ASSERT_NE(std::string::npos, detach) << "no detach at exit: " << output;
  ASSERT_NE(std::string::npos, destroyed) << output;
  EXPECT_LT(constructed, attach) << output;
  EXPECT_LT(attach, detach) << output;
  EXPECT_LT(detach, destroyed) << "static objects destroyed before the detach: " << output;
  // The child never arms its thread, so its exit must not produce a thread detach.
  EXPECT_EQ(std::string::npos, output.find("kx-dll-event thread-detach")) << output;
}

}  // namespace
