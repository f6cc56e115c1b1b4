// How a host process that runs the JVM ends: System.exit from Java ends it
// promptly with that status; returning from main while JVM threads still run
// ends it normally; bridge calls that come after the module's process detach
// (from a global destructor or an earlier exit handler) keep working on a
// thread that is attached and fail cleanly on a new one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/module/module_test_support.h"

namespace {

using kx_module_test::ProcessResult;
using kx_module_test::TestHome;
using namespace std::chrono_literals;

constexpr auto kDeadline = 60s;
// Well below the deadline: an exit that waits on the JVM never ends at all.
constexpr auto kPrompt = 30s;

ProcessResult RunHost(const TestHome& home, const std::string& mode, const std::string& argument) {
  (void)home;  // its environment is inherited
  return kx_module_test::RunWithDeadline(
      {kx_test::RequiredEnv("KX_TEST_MODULE_HOST"), mode, argument}, {}, kDeadline);
}

// The JVM collects and prints while the process goes down.
void WriteBusyOptions(const TestHome& home) {
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey,
        {{"Count", "3"}, {"0", "-Xmx64m"}, {"1", "-verbose:jni"}, {"2", "-Xlog:gc"}}}});
}

struct ExitCase {
  const char* mode;
  int code;
};

TEST(ProcessExit, SystemExitEndsTheProcessWithItsStatus) {
  const ExitCase cases[] = {
      {"exit", 3}, {"exit-from-thread", 5}, {"exit-from-java", 7}, {"exit-while-calling", 9}};
  for (const ExitCase& exit_case : cases) {
    SCOPED_TRACE(exit_case.mode);
    TestHome home;
    WriteBusyOptions(home);
    ProcessResult result = RunHost(home, exit_case.mode, std::to_string(exit_case.code));
    EXPECT_FALSE(result.timed_out) << result.output;
    EXPECT_EQ(result.status, exit_case.code) << result.output;
    EXPECT_LT(result.elapsed, kPrompt);
  }
}

TEST(ProcessExit, ReturnFromMainWhileJvmThreadsRun) {
  TestHome home;
  WriteBusyOptions(home);
  ProcessResult result = RunHost(home, "return-busy", "0");
  EXPECT_FALSE(result.timed_out) << result.output;
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_LT(result.elapsed, kPrompt);
  EXPECT_NE(kx_test::ReadFile(home.LogFile()).find("*** Starting JVM Logging ***"),
            std::string::npos);
}

// Host threads inside bridge calls while main returns: calls in a loop, first
// calls of new threads, calls sleeping in Java, configuration queries. Each
// of them either goes on working or is refused until the process has ended.
// A race, so it is run a few times, on every processor and on one (where
// the threads are stopped and resumed at any point).
TEST(ProcessExit, ReturnFromMainWhileHostThreadsCall) {
  for (int run = 0; run < 8; ++run) {
    const bool one_processor = run >= 5;
    SCOPED_TRACE(std::to_string(run) + (one_processor ? ", on one processor" : ""));
    TestHome home;
    ProcessResult result = RunHost(home, "return-calling", one_processor ? "1" : "0");
    EXPECT_FALSE(result.timed_out) << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char* fault : {"fatal error", "AddressSanitizer", "runtime error"}) {
      EXPECT_EQ(result.output.find(fault), std::string::npos) << result.output;
    }
  }
}

struct LateCallCase {
  const char* mode;
  const char* where;
  const char* outcome;
};

// On POSIX the module's process detach runs before the host's global
// destructors and the exit handlers it registered before loading the module.
TEST(ProcessExit, LateBridgeCallsWorkOrFailCleanly) {
  const char* const kRefused = "refused Java VM initialization error. Cannot proceed!!";
  const LateCallCase cases[] = {
      {"late-destructor", "main", "working"},
      {"late-destructor", "new", kRefused},
      {"late-destructor", "running", "working"},
      {"late-exit-handler", "main", "working"},
      {"late-exit-handler", "new", kRefused},
      {"late-exit-handler", "running", "working"},
      // Once the JVM has exited no thread gets an environment any more.
      {"late-destructor", "java-exit", kRefused},
      {"late-exit-handler", "java-exit", kRefused},
  };
  for (const LateCallCase& late : cases) {
    SCOPED_TRACE(std::string(late.mode) + " on " + late.where);
    TestHome home;
    WriteBusyOptions(home);
    ProcessResult result = RunHost(home, late.mode, late.where);
    EXPECT_FALSE(result.timed_out) << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
    std::string expected =
        std::string("late ") + late.mode + " on " + late.where + ": " + late.outcome + "\n";
    EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("fatal error"), std::string::npos) << result.output;
  }
}

}  // namespace
