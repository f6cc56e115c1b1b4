// The JVM's own output in the log file, and KX_SetJavaVMDebugMode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "os/types.h"
#include "tests/bootstrap/jvm_test_support.h"
#include "tests/module/module_test_support.h"
#include "tests/support/private_mount.h"

namespace {

using kx_module_test::TestHome;

constexpr const char* kBanner = "*** Starting JVM Logging ***\n\n";

// The search resumes one character past each hit, so overlapping matches count too: "aa" in "aaa"
// gives 2. An empty part would match at every position.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Natives that the JVM links only when first called; -verbose:jni reports
// each link by name.
const char* const kFirstLine = kx_module_test::kFirstLazyNative.logged;
const char* const kSecondLine = kx_module_test::kSecondLazyNative.logged;
void LinkFirst(JNIEnv* env) {
  kx_module_test::LinkNativeMethod(env, kx_module_test::kFirstLazyNative);
}
void LinkSecond(JNIEnv* env) {
  kx_module_test::LinkNativeMethod(env, kx_module_test::kSecondLazyNative);
}

TEST(JvmLog, BeginsWithTheBannerAndHoldsTheJvmOutput) {
  TestHome home;
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  LinkFirst(kx_bootstrap_test::RegisteredEnv());
  std::string log = kx_test::ReadFile(home.LogFile());
  EXPECT_EQ(log.rfind(kBanner, 0), 0u) << log.substr(0, 200);
  EXPECT_EQ(Count(log, "*** Starting JVM Logging ***"), 1u);
  EXPECT_NE(log.find(kFirstLine), std::string::npos)
      << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  vm->Release();
}

TEST(JvmLog, DebugModeStopsAndResumesTheLog) {
  TestHome home;
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  JNIEnv* env = kx_bootstrap_test::RegisteredEnv();
  KX_SetJavaVMDebugMode(0);
  std::string before = kx_test::ReadFile(home.LogFile());
  LinkSecond(env);
  EXPECT_EQ(kx_test::ReadFile(home.LogFile()), before);
  KX_SetJavaVMDebugMode(2);
  LinkFirst(env);
  std::string after = kx_test::ReadFile(home.LogFile());
  EXPECT_EQ(after.rfind(before, 0), 0u) << "appended to the same log";
  EXPECT_NE(after.find(kFirstLine), std::string::npos);
  EXPECT_EQ(after.find(kSecondLine), std::string::npos);
  vm->Release();
}

TEST(JvmLog, DebugModeOffFromTheStart) {
  TestHome home;
  KX_SetJavaVMDebugMode(0);
  IKX_JavaVM* vm = nullptr;
  ASSERT_EQ(KX_CreateJavaVM(&vm, nullptr), S_OK);
  EXPECT_FALSE(std::ifstream(home.LogFile()).good());
  KX_SetJavaVMDebugMode(1);
  LinkFirst(kx_bootstrap_test::RegisteredEnv());
  std::string log = kx_test::ReadFile(home.LogFile());
  EXPECT_EQ(log.rfind(kBanner, 0), 0u);
  EXPECT_NE(log.find(kFirstLine), std::string::npos);
  vm->Release();
}

// A JVM that refuses its options while its log cannot be written: its own
// words reach standard error, and the start problem says where they went.
TEST(JvmLog, UnwritableLogSendsTheJvmsReportToStandardError) {
  TestHome home;
  KX_MOUNT_TMPFS_OR_SKIP(home.path() + "/data", 64 * 1024, true);
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, {{"Count", "1"}, {"0", "-Xbogus"}}}});
  IKX_JavaVM* vm = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(KX_CreateJavaVM(&vm, nullptr), E_FAIL);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(told, "kxjvm170: the JVM's log " + home.LogFile() +
                            " cannot be written (Read-only file system)"),
            1u)
      << told;
  EXPECT_NE(told.find("-Xbogus"), std::string::npos) << told;
  EXPECT_NE(told.find("Its log could not be written:\n" + home.LogFile() +
                      "\nso its own report went to standard error."),
            std::string::npos)
      << told;
  EXPECT_EQ(told.find("Its own report is in the log"), std::string::npos) << told;
}

// A JVM that refuses to start (its heap, its collectors) ends the process
// from inside JNI_CreateJavaVM. What it said must still reach the process's
// standard output or error, the one it meant, exactly as without the module,
// with the log on or off; the log keeps it as before. Each start runs in a
// child process, which the JVM ends.
struct RefusedStart {
  const char* name;
  std::vector<std::string> options;
  std::string out;
  std::string err;
};
void PrintTo(const RefusedStart& c, std::ostream* os) { *os << c.name; }

struct ChildOutcome {
  int status = -1;
  std::string out;
  std::string err;
};

ChildOutcome StartInChild(const TestHome& home, const std::vector<std::string>& options,
                          bool log_on) {
  std::vector<std::pair<std::string, std::string>> values = {
      {"Count", std::to_string(options.size())}};
  for (size_t i = 0; i < options.size(); ++i) values.push_back({std::to_string(i), options[i]});
  // No properties either: the JVM gets these options alone (from JDK 21 on
  // the built-in java.compiler property would add a warning of its own).
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey, values},
       {"Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMprops", {}}});
  const std::string out_file = home.path() + "/child.out";
  const std::string err_file = home.path() + "/child.err";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(98);
    if (!log_on) KX_SetJavaVMDebugMode(0);
    IKX_JavaVM* vm = nullptr;
    KX_CreateJavaVM(&vm, nullptr);
    _exit(99);  // the JVM was to end the process itself
  }
  ChildOutcome outcome;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    outcome.status = WEXITSTATUS(status);
  }
  outcome.out = kx_test::ReadFile(out_file);
  outcome.err = kx_test::ReadFile(err_file);
  return outcome;
}

class JvmRefusedStart : public ::testing::TestWithParam<RefusedStart> {};

TEST_P(JvmRefusedStart, ItsWordsReachTheirStreams) {
  const RefusedStart& c = GetParam();
  for (bool log_on : {true, false}) {
    SCOPED_TRACE(log_on ? "log on" : "log off");
    TestHome home;
    ChildOutcome outcome = StartInChild(home, c.options, log_on);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    if (log_on) {
      EXPECT_EQ(kx_test::ReadFile(home.LogFile()), kBanner + c.out + c.err);
    } else {
      EXPECT_FALSE(std::ifstream(home.LogFile()).good());
    }
  }
}

const std::string kRefused = "Error occurred during initialization of VM\n";

INSTANTIATE_TEST_SUITE_P(
    Jvm, JvmRefusedStart,
    ::testing::Values(
        RefusedStart{"HeapTooSmall", {"-Xmx1k"}, kRefused + "Too small maximum heap\n", ""},
        RefusedStart{"TwoCollectors",
                     {"-XX:+UseSerialGC", "-XX:+UseParallelGC"},
                     kRefused + "Multiple garbage collectors selected\n",
                     ""},
        RefusedStart{"OnStandardError",
                     {"-XX:+DisplayVMOutputToStderr", "-Xmx1k"},
                     "",
                     kRefused + "Too small maximum heap\n"}),
    [](const ::testing::TestParamInfo<RefusedStart>& test) {
      return std::string(test.param.name);
    });

}  // namespace
