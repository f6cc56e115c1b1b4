// How a host process that runs the JVM ends: System.exit from Java ends it
// promptly with that status; returning from main while JVM threads still run
// ends it normally.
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

ProcessResult RunHost(const TestHome& home, const std::string& mode, const std::string& code) {
  (void)home;  // its environment is inherited
  return kx_module_test::RunWithDeadline({kx_test::RequiredEnv("KX_TEST_MODULE_HOST"), mode, code},
                                         {}, kDeadline);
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
  const ExitCase cases[] = {{"exit", 3}, {"exit-from-thread", 5}, {"exit-from-java", 7}};
  for (const ExitCase& exitCase : cases) {
    SCOPED_TRACE(exitCase.mode);
    TestHome home;
    WriteBusyOptions(home);
    ProcessResult result = RunHost(home, exitCase.mode, std::to_string(exitCase.code));
    EXPECT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.status, exitCase.code) << result.output;
    EXPECT_LT(result.elapsed, kPrompt);
  }
}

TEST(ProcessExit, ReturnFromMainWhileJvmThreadsRun) {
  TestHome home;
  WriteBusyOptions(home);
  ProcessResult result = RunHost(home, "return-busy", "0");
  EXPECT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_LT(result.elapsed, kPrompt);
  EXPECT_NE(kx_test::ReadFile(home.LogFile()).find("*** Starting JVM Logging ***"),
            std::string::npos);
}

}  // namespace
