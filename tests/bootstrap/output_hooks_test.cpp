// The JVM's output hook and exit hook, called as the JVM calls them.
#include "bootstrap/output_hooks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bootstrap/start_transcript.h"
#include "bootstrap/vm_exit.h"
#include "config/jvm_config_info.h"
#include "kxjvm170/ikx_javavm.h"
#include "platform/kxshr.h"
#include "process/module_state.h"
#include "tests/module/module_test_support.h"
#include "tests/support/private_mount.h"

namespace {

using kx_module_test::TestHome;

constexpr const char* kBanner = "*** Starting JVM Logging ***\n\n";

// Hands the arguments on as a va_list, the form the hook takes, and returns the hook's own result
// so that tests can check it.
jint Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  jint result = JvmVfprintfHook(stderr, format, args);
  va_end(args);
  return result;
}

jint PrintTo(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  jint result = JvmVfprintfHook(stream, format, args);
  va_end(args);
  return result;
}

class OutputHookTest : public ::testing::Test {
 protected:
  // home_ is a member and so exists before SetUp runs, which means the configuration is loaded
  // with the test home in place.
  void SetUp() override { ASSERT_TRUE(ConfigInfo().LoadHostInfo()); }
  std::string Log() const { return kx_test::ReadFile(home_.LogFile()); }

  TestHome home_;
};

TEST_F(OutputHookTest, FirstMessageStartsTheLogAndLaterOnesAppend) {
  // The result counts the characters of the formatted message alone: "hello 1\n" gives 8, although
  // the banner is written by the same call.
  EXPECT_EQ(Print("hello %d\n", 1), 8);
  EXPECT_EQ(LogStarted.load(), 1);
  EXPECT_EQ(Print("%s\n", "second"), 7);
  EXPECT_EQ(Log(), std::string(kBanner) + "hello 1\nsecond\n");
}

TEST_F(OutputHookTest, SwitchedOffMessagesAreDropped) {
  ASSERT_EQ(Print("kept\n"), 5);
  KX_SetJavaVMDebugMode(0);
  // A dropped message returns 1, whatever its length; this one would count 22 if it were written.
  EXPECT_EQ(Print("dropped by debug mode\n"), 1);
  // Debug mode goes back to a nonzero value first, so that the next drop can come only from
  // LoggingEnabled.
  KX_SetJavaVMDebugMode(2);
  LoggingEnabled = 0;
  EXPECT_EQ(Print("dropped by logging\n"), 1);
  LoggingEnabled = 1;
  EXPECT_EQ(Print("again\n"), 6);
  EXPECT_EQ(Log(), std::string(kBanner) + "kept\nagain\n");
}

// What the bridge's SetLogFileName does: a new log, even under the old name.
TEST_F(OutputHookTest, RestartedLogIsTruncated) {
  ASSERT_EQ(Print("old\n"), 4);
  // With the flag at 0 the next message counts as the first again: the file is emptied and gets a
  // new banner.
  LogStarted = 0;
  EXPECT_EQ(Print("new\n"), 4);
  EXPECT_EQ(Log(), std::string(kBanner) + "new\n");
}

// A log that cannot be opened or written: said once on standard error, with
// the path and the reason, and every message, whole, goes there instead.
struct UnwritableLog {
  const char* name;
  bool read_only;  // else: the file system is full
  const char* reason;
};

class UnwritableLogTest : public OutputHookTest,
                          public ::testing::WithParamInterface<UnwritableLog> {};

TEST_P(UnwritableLogTest, OutputGoesToStandardErrorAndIsSaidOnce) {
  const std::string directory = home_.path() + "/data";
  KX_MOUNT_TMPFS_OR_SKIP(directory, 64 * 1024, GetParam().read_only);
  std::string why;
  if (!GetParam().read_only) {
    ASSERT_TRUE(kx_test::FillFileSystem(directory, &why)) << why;
  }
  const std::string long_line(8000, 'j');
  testing::internal::CaptureStderr();
  EXPECT_EQ(Print("first %d\n", 1), 8);
  EXPECT_EQ(Print("%s\n", long_line.c_str()), 8001);
  EXPECT_EQ(Print("third\n"), 6);
  const std::string told = testing::internal::GetCapturedStderr();
  const std::string notice = "kxjvm170: the JVM's log " + home_.LogFile() + " cannot be written (" +
                             GetParam().reason + "); its output goes to standard error from here on.\n";
  EXPECT_EQ(told, notice + "first 1\n" + long_line + "\nthird\n");
  EXPECT_EQ(LogStarted.load(), 0) << "the log holds none of it";
  EXPECT_EQ(LogFailed.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, UnwritableLogTest,
    ::testing::Values(UnwritableLog{"ReadOnly", true, "Read-only file system"},
                      UnwritableLog{"Full", false, "No space left on device"}),
    [](const ::testing::TestParamInfo<UnwritableLog>& log) { return std::string(log.param.name); });

TEST_F(OutputHookTest, MissingDirectoryIsSaidAndANewLogNameTriesAgain) {
  IKX_String* original = nullptr;
  ConfigInfo().GetLogFileName(&original);
  IKX_String* name = nullptr;
  ASSERT_GE(CreateString(u"/nonexistent-kx-dir/sub/vm.out", &name), 0);
  ConfigInfo().SetLogFileName(name);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Print("kept\n"), 5);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_EQ(told,
            "kxjvm170: the JVM's log /nonexistent-kx-dir/sub/vm.out cannot be written (No such "
            "file or directory); its output goes to standard error from here on.\nkept\n");

  // What the bridge's SetLogFileName does: the new log is tried.
  ConfigInfo().SetLogFileName(original);
  LogFailed = 0;
  EXPECT_EQ(Print("logged\n"), 7);
  EXPECT_EQ(Log(), std::string(kBanner) + "logged\n");
}

// A stream of the JVM's own (a file it opened for -Xlog) gets its text,
// whatever the log's switches say; the console's goes to the log.
TEST_F(OutputHookTest, TextForAFileOfTheJvmGoesToThatFile) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  LoggingEnabled = 0;
  EXPECT_EQ(PrintTo(file, "gc %d\n", 7), 5);
  LoggingEnabled = 1;
  EXPECT_EQ(PrintTo(stdout, "console\n"), 8);
  std::rewind(file);
  char text[16] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof(text) - 1, file), 5u);
  EXPECT_STREQ(text, "gc 7\n");
  std::fclose(file);
  EXPECT_EQ(Log(), std::string(kBanner) + "console\n");
}

// While the JVM starts the log stays open, each message in the file at once;
// after the start each message opens the log again, so a log moved away is
// made anew.
TEST_F(OutputHookTest, LogKeptOpenWhileTheJvmStarts) {
  KeepJvmLogOpen(true);
  ASSERT_EQ(Print("first\n"), 6);
  EXPECT_EQ(Log(), std::string(kBanner) + "first\n");
  ASSERT_EQ(Print("second\n"), 7);
  EXPECT_EQ(Log(), std::string(kBanner) + "first\nsecond\n");
  KeepJvmLogOpen(false);
  const std::string moved = home_.LogFile() + ".1";
  ASSERT_EQ(std::rename(home_.LogFile().c_str(), moved.c_str()), 0);
  ASSERT_EQ(Print("third\n"), 6);
  EXPECT_EQ(Log(), "third\n");
  EXPECT_EQ(kx_test::ReadFile(moved), std::string(kBanner) + "first\nsecond\n");
}

// Messages of many JVM threads at once: every line arrives whole.
TEST_F(OutputHookTest, ConcurrentMessagesStayWhole) {
  constexpr int kThreads = 8;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // The threads share no lock here, so keeping lines whole is left entirely to the hook.
      for (int line = 0; line < kLines; ++line) Print("thread %d line %d %s\n", t, line, "tail");
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string log = Log();
  ASSERT_EQ(log.rfind(kBanner, 0), 0u);
  std::istringstream lines(log.substr(std::string(kBanner).size()));
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    int t = -1, n = -1;
    char tail[8] = {};
    // The width in %7s leaves room for the terminator in tail[8]. A line broken by another thread
    // fails to give three fields or the right tail.
    ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d %7s", &t, &n, tail), 3) << line;
    EXPECT_STREQ(tail, "tail") << line;
    seen.insert(line);
  }
  // Each pair of thread and line number occurs once, so 8 * 300 = 2400 distinct lines must come
  // back; a lost one lowers the count.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

TEST_F(OutputHookTest, ExitHookOnlyTakesNote) {
  ASSERT_EQ(Print("before\n"), 7);
  JvmExitHook(3);
  EXPECT_TRUE(JvmExiting());
  EXPECT_EQ(LoggingEnabled.load(), 1);
  EXPECT_EQ(LogStarted.load(), 1);
  EXPECT_EQ(JvmCreatedHere.load(), 0);
  EXPECT_EQ(Print("after\n"), 6) << "the log still works";
}

// At process detach the hook lets go of the configuration, which the static
// destruction removes next.
TEST_F(OutputHookTest, StoppedHookWritesNothing) {
  ASSERT_EQ(Print("before\n"), 7);
  StopJvmOutputHooks();
  // Once stopped, the hook answers 1, as it does for messages that are switched off.
  EXPECT_EQ(Print("after\n"), 1);
  EXPECT_EQ(Log(), std::string(kBanner) + "before\n");
}

// The abort hook, as HotSpot calls it before it ends a process whose JVM
// refused to start: the text of the start reaches the streams it was meant
// for, once, whatever the log did with it.
struct AbortOutcome {
  std::string out;
  std::string err;
};

AbortOutcome Abort() {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  JvmAbortHook();
  AbortOutcome outcome;
  outcome.out = testing::internal::GetCapturedStdout();
  outcome.err = testing::internal::GetCapturedStderr();
  return outcome;
}

// As HotSpot refuses: a warning (its heading through the hook, its text
// written to the stream directly, so not seen here), then the reason.
void PrintRefusal() {
  PrintTo(stderr, "%s warning: ", "Test VM");
  PrintTo(stdout, "%.*s", 43, "Error occurred during initialization of VM\n");
  PrintTo(stderr, "on %s\n", "error");
  PrintTo(stdout, "%.*s", 22, "Too small maximum heap");
  PrintTo(stdout, "%.*s", 1, "\n");
}

// Log on and off: the console gets the JVM's words either way; the log
// keeps them when it is on.
TEST_F(OutputHookTest, AbortInTheStartWritesItsTextToItsStreams) {
  for (const bool log_on : {true, false}) {
    SCOPED_TRACE(log_on ? "log on" : "log off");
    KX_SetJavaVMDebugMode(log_on ? 1 : 0);
    KeepJvmLogOpen(true);
    PrintRefusal();
    AbortOutcome outcome = Abort();
    KeepJvmLogOpen(false);
    EXPECT_EQ(outcome.out, "Error occurred during initialization of VM\nToo small maximum heap\n");
    EXPECT_EQ(outcome.err, "on error\n");
    if (log_on) {
      EXPECT_EQ(Log(), std::string(kBanner) + "Test VM warning: " +
                           "Error occurred during initialization of VM\non error\nToo small "
                           "maximum heap\n");
      std::remove(home_.LogFile().c_str());
    } else {
      EXPECT_FALSE(std::ifstream(home_.LogFile()).good());
    }
  }
}

// Standard error closed when the start began: a file that takes its
// descriptor later (the JVM's own) gets nothing.
TEST_F(OutputHookTest, AbortLeavesADescriptorTwoThatIsNoConsoleAlone) {
  std::fflush(stderr);
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  close(2);
  KeepJvmLogOpen(true);
  const std::string taken = home_.path() + "/taken";
  const int file = open(taken.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  PrintTo(stderr, "meant for %s\n", "standard error");
  JvmAbortHook();
  KeepJvmLogOpen(false);
  dup2(saved, 2);
  close(saved);
  EXPECT_EQ(file, 2);
  if (file != 2 && file >= 0) close(file);
  EXPECT_EQ(kx_test::ReadFile(taken), "");
  EXPECT_EQ(Log(), std::string(kBanner) + "meant for standard error\n");
}

// Outside the start (a crash later on) the console got nothing new to see.
TEST_F(OutputHookTest, AbortAfterTheStartWritesNothing) {
  KeepJvmLogOpen(true);
  PrintRefusal();
  KeepJvmLogOpen(false);
  PrintRefusal();
  AbortOutcome outcome = Abort();
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Print("after\n"), 6) << "the log still works";
}

// Only the last part of a long start is kept, and it stays in order.
TEST_F(OutputHookTest, AbortWritesTheLastOfALongStart) {
  KeepJvmLogOpen(true);
  const int lines = static_cast<int>(2 * kStartTranscriptBytes / 16);
  for (int i = 0; i < lines; ++i) PrintTo(stdout, "line %09d\n", i);  // 15 bytes
  AbortOutcome outcome = Abort();
  KeepJvmLogOpen(false);
  ASSERT_EQ(outcome.out.size(), kStartTranscriptBytes);
  char last[16];
  std::snprintf(last, sizeof(last), "line %09d\n", lines - 1);
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - 15), last);
  const size_t first_whole = outcome.out.find('\n') + 1;
  int previous = -1;
  bool in_order = true;
  for (size_t at = first_whole; at < outcome.out.size(); at += 15) {
    const int number = std::atoi(outcome.out.c_str() + at + 5);
    in_order = in_order && (previous < 0 || number == previous + 1);
    previous = number;
  }
  EXPECT_TRUE(in_order);
  EXPECT_EQ(previous, lines - 1);
}

// Console mode: the console's text goes to the stream the JVM named at
// once, the lines of -verbose:jni to the log; an abort repeats nothing.
TEST_F(OutputHookTest, ConsoleModeSendsAllButTheJniLinesToTheConsole) {
  kx_test::SetEnv("KX170_JVM_CONSOLE", "1");
  KeepJvmLogOpen(true);
  kx_test::SetEnv("KX170_JVM_CONSOLE", nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (const char* piece : {"[0.1s]", "[debug]", "[jni,resolve]", " "})
    PrintTo(stdout, "%s", piece);
  PrintTo(stdout, "%s\n", "[Registering JNI native method a.B.c]");
  for (const char* piece : {"[0.2s]", "[info]", "[gc]", " "}) PrintTo(stdout, "%s", piece);
  PrintTo(stdout, "%s\n", "Using G1");
  PrintTo(stderr, "%s warning: ", "Test VM");
  std::fputs("the warning's own text\n", stderr);
  std::fflush(stdout);
  JvmAbortHook();
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  KeepJvmLogOpen(false);
  EXPECT_EQ(out, "[0.2s][info][gc] Using G1\n");
  EXPECT_EQ(err, "Test VM warning: the warning's own text\n");
  EXPECT_EQ(Log(), std::string(kBanner) +
                       "[0.1s][debug][jni,resolve] [Registering JNI native method a.B.c]\n");
}

TEST_F(OutputHookTest, ConsoleModeIsOffUnlessAsked) {
  kx_test::SetEnv("KX170_JVM_CONSOLE", "yes");
  KeepJvmLogOpen(true);
  KeepJvmLogOpen(false);
  kx_test::SetEnv("KX170_JVM_CONSOLE", nullptr);
  testing::internal::CaptureStdout();
  PrintTo(stdout, "%s\n", "to the log");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(Log(), std::string(kBanner) + "to the log\n");
}

}  // namespace
