// How a Windows host process that runs the JVM ends, with the host of
// tests/module (module_host.cpp) built for Windows: System.exit through the
// module's exit hook ends it with that status, also while host threads are
// inside Java; main may return while host threads are inside bridge calls;
// and a host's exit handlers and global destructors may still use the
// bridge. On Windows those run before the module's process detach (on Linux
// after it), so every late call still works.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/windows/jvm/jvm_machine.h"
#include "tests/windows/support/win_test_util.h"

namespace {

struct HostRun {
  int status = -1;
  std::string output;
};

class WinProcessExit : public testing::Test {
 protected:
  void SetUp() override { kx_win_jvm::ResetMachine(); }

  static HostRun RunHost(const std::string& mode, const std::string& argument) {
    HostRun run;
    run.output = kx_win_test::Run(kx_test::RequiredEnv("KX_TEST_MODULE_HOST"), {mode, argument},
                                  &run.status);
    return run;
  }
};

TEST_F(WinProcessExit, SystemExitEndsTheProcessWithItsStatus) {
  const struct {
    const char* mode;
    int code;
  } cases[] = {
      {"exit", 3}, {"exit-from-thread", 5}, {"exit-from-java", 7}, {"exit-while-calling", 9}};
  for (const auto& exit_case : cases) {
    SCOPED_TRACE(exit_case.mode);
    HostRun run = RunHost(exit_case.mode, std::to_string(exit_case.code));
    EXPECT_EQ(exit_case.code, run.status) << run.output;
  }
}

// Host threads inside bridge calls while main returns (calls in a loop, first
// calls of new threads, calls sleeping in Java, configuration queries). A
// race, so it is run a few times: alone on every processor, and three hosts
// at once on one processor, where the threads are stopped and resumed at any
// point. (The Linux suite's "return-busy" needs java.util.Timer, which this
// JVM's class library does not have.)
TEST_F(WinProcessExit, ReturnFromMainWhileHostThreadsCall) {
  auto expect_clean = [](const HostRun& run) {
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Unhandled exception")) << run.output;
  };
  for (int run_number = 0; run_number < 5; ++run_number) {
    SCOPED_TRACE("alone, run " + std::to_string(run_number));
    expect_clean(RunHost("return-calling", "0"));
  }
  for (int run_number = 0; run_number < 3; ++run_number) {
    SCOPED_TRACE("three on one processor, run " + std::to_string(run_number));
    HostRun runs[3];
    std::vector<std::thread> hosts;
    for (HostRun& run : runs) hosts.emplace_back([&run] { run = RunHost("return-calling", "1"); });
    for (std::thread& host : hosts) host.join();
    for (const HostRun& run : runs) expect_clean(run);
  }
}

TEST_F(WinProcessExit, LateBridgeCallsStillWork) {
  const struct {
    const char* mode;
    const char* where;
    const char* outcome;
  } cases[] = {
      {"late-destructor", "main", "working"},    {"late-destructor", "new", "working"},
      {"late-destructor", "running", "working"}, {"late-exit-handler", "main", "working"},
      {"late-exit-handler", "new", "working"},   {"late-exit-handler", "running", "working"},
  };
  for (const auto& late : cases) {
    SCOPED_TRACE(std::string(late.mode) + " on " + late.where);
    HostRun run = RunHost(late.mode, late.where);
    EXPECT_EQ(0, run.status) << run.output;
    const std::string expected =
        std::string("late ") + late.mode + " on " + late.where + ": " + late.outcome + "\n";
    EXPECT_NE(std::string::npos, run.output.find(expected)) << run.output;
  }
}

}  // namespace
