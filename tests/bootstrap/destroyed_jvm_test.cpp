// A host that destroys the JVM and then exits, with the module loaded and
// host threads attached: the process ends cleanly, and no thread is
// detached from the JVM once it is gone (the fake JVM aborts on that).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

struct Outcome {
  int status = -1;
  std::string output;
};

Outcome RunHost(const std::string& java_home, int threads) {
  kx_test::SetEnv("JAVA_HOME", java_home.c_str());
  Outcome outcome;
  outcome.status = kx_test::RunProgram(
      {kx_test::RequiredEnv("KX_TEST_DESTROYING_HOST"),
       kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so", std::to_string(threads)},
      &outcome.output);
  return outcome;
}

// With the real JVM only the destroying thread is attached: HotSpot's
// DestroyJavaVM may finish while another thread is still inside its own
// DetachCurrentThread, which then waits for the gone JVM for ever (seen
// rarely, under load). The fake JVM below shows the case of threads still
// attached.
TEST(DestroyedRealJvm, EndsCleanly) {
  Outcome outcome = RunHost(kx_test::RequiredEnv("KX_TEST_JAVA_HOME"), 0);
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("DestroyJavaVM: 0\nexiting\n"), std::string::npos)
      << outcome.output;
}

class BootstrapDestroyedJvm : public ::testing::TestWithParam<int> {};

TEST_P(BootstrapDestroyedJvm, NoThreadIsDetachedFromTheDestroyedJvm) {
  Outcome outcome = RunHost(kx_test::RequiredEnv("KX_TEST_FAKE_JDK"), GetParam());
  EXPECT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_NE(outcome.output.find("DestroyJavaVM: 0\nexiting\n"), std::string::npos)
      << outcome.output;
}

INSTANTIATE_TEST_SUITE_P(HostThreads, BootstrapDestroyedJvm, ::testing::Values(0, 3),
                         [](const ::testing::TestParamInfo<int>& test) {
                           return test.param == 0 ? std::string("MainThreadOnly")
                                                  : std::to_string(test.param) + "MoreThreads";
                         });

}  // namespace
