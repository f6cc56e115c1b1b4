// kxhost run: main(String[]) through the bridge, its output, its failures.
#include <gtest/gtest.h>

#include "tests/kxhost/kxhost_process.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

ProcessResult RunFixture(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"run", "--class-path", FixtureJar()};
  all.insert(all.end(), args.begin(), args.end());
  return RunKxhost(all);
}

class RunNameTest : public ::testing::TestWithParam<const char*> {};

// Dotted and slashed class names; arguments arrive unchanged, also empty
// ones, ones that look like options, and text beyond the BMP.
TEST_P(RunNameTest, PassesEveryArgumentToMain) {
  ProcessResult result = RunFixture({GetParam(), "", "two words", "--not-an-option", "ü😀"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "[]\n[two words]\n[--not-an-option]\n[ü😀]\n4 arguments\n");
  EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Kxhost, RunNameTest, ::testing::Values("kxtest.Echo", "kxtest/Echo"));

TEST(KxhostRun, NoArgumentsGiveAnEmptyArray) {
  ProcessResult result = RunFixture({"kxtest.Echo"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "0 arguments\n");
}

TEST(KxhostRun, SystemExitEndsWithTheProgramsStatus) {
  ProcessResult result = RunFixture({"kxtest.Exit", "7"});
  EXPECT_EQ(result.status, 7) << result.err;
}

TEST(KxhostRun, ClassPathReachesTheJvmFirst) {
  // Without the fixture jar the class is not there at all.
  ProcessResult result = RunKxhost({"run", "kxtest.Echo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: Could not find or load main class kxtest.Echo\n"
            "Caused by: java.lang.ClassNotFoundException: kxtest.Echo\n");
}

// As under the java launcher, kxhost ends only once the program's
// non-daemon threads have ended, and runs the shutdown hooks; after an
// uncaught exception in main the status is 1, and the rest happens all the same.
TEST(KxhostRun, EndsAsTheLauncherDoes) {
  ProcessResult result = RunFixture({"kxtest.Afterwards"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "main returns\nlate line\nhook line\n");

  ProcessResult thrown = RunFixture({"kxtest.Afterwards", "throw"});
  EXPECT_EQ(thrown.status, 1) << thrown.err;
  EXPECT_EQ(thrown.out, "main returns\nlate line\nhook line\n");
  EXPECT_EQ(Lines(thrown.err).at(0),
            "Exception in thread \"main\" java.lang.IllegalStateException: after start");
}

// JVM options before the class reach the JVM, win over the built-in
// defaults (-Xmx128m, -Djava.compiler=NONE), and keep their text whole,
// spaces and quotes too.
TEST(KxhostRun, JvmOptionsReachTheJvm) {
  ProcessResult result =
      RunKxhost({"run", "-classpath", FixtureJar(), "-Dplain=1", "-Dspaced=a b\tc",
                 "-Dquoted=say \"hi\" 'there'", "-Xmx512m", "-Xmixed", "kxtest.Props", "plain",
                 "spaced", "quoted", "java.vm.info"});
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 5u) << result.out;
  EXPECT_EQ(lines[0], "plain=1");
  EXPECT_EQ(lines[1], "spaced=a b\tc");
  EXPECT_EQ(lines[2], "quoted=say \"hi\" 'there'");
  EXPECT_EQ(lines[3].rfind("java.vm.info=mixed mode", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4], "max heap MB=512");
  EXPECT_EQ(result.err, "") << "the JVM's note on _JAVA_OPTIONS is not shown";

  ProcessResult assertions =
      RunKxhost({"call", "-cp", FixtureJar(), "-ea", "kxtest.Props", "assertionsEnabled", "()Z"});
  EXPECT_EQ(assertions.out, "true\n") << assertions.err;
}

TEST(KxhostRun, EveryClassPathOptionIsTheHostsClassPath) {
  for (const std::vector<std::string>& option : {std::vector<std::string>{"-cp", FixtureJar()},
                                                 {"-classpath", FixtureJar()},
                                                 {"--class-path", FixtureJar()},
                                                 {"--class-path=" + FixtureJar()}}) {
    std::vector<std::string> args = {"run"};
    args.insert(args.end(), option.begin(), option.end());
    args.push_back("kxtest.Echo");
    ProcessResult result = RunKxhost(args);
    EXPECT_EQ(result.status, 0) << option[0] << ": " << result.err;
    EXPECT_EQ(result.out, "0 arguments\n") << option[0];
  }
}

// A _JAVA_OPTIONS of the user's own stays in force (before kxhost's) and
// its note is printed as the JVM prints it; programs that the Java code
// starts see the variable as it was.
TEST(KxhostRun, UsersOwnJavaOptionsStay) {
  ProcessResult result = RunKxhost({"call", "-Dkx.test=mine", "java.lang.System", "getenv",
                                    "(Ljava/lang/String;)Ljava/lang/String;", "_JAVA_OPTIONS"},
                                   {{"_JAVA_OPTIONS", "-Duser.option=1"}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "-Duser.option=1\n");
  EXPECT_EQ(result.err, "Picked up _JAVA_OPTIONS: -Duser.option=1\n");

  ProcessResult none = RunKxhost({"call", "-Dkx.test=mine", "java.lang.System", "getenv",
                                  "(Ljava/lang/String;)Ljava/lang/String;", "_JAVA_OPTIONS"});
  EXPECT_EQ(none.out, "null\n");
  ProcessResult both = RunKxhost(
      {"run", "-cp", FixtureJar(), "-Dkx.test=mine", "kxtest.Props", "user.option", "kx.test"},
      {{"_JAVA_OPTIONS", "-Duser.option=1"}});
  EXPECT_EQ(Lines(both.out).at(0), "user.option=1");
  EXPECT_EQ(Lines(both.out).at(1), "kx.test=mine");
}

TEST(KxhostRun, JarRunsItsMainClassWithTheJarAsClassPath) {
  std::string jar = kx_test::RequiredEnv("KXHOST_APP_JAR");
  ProcessResult result = RunKxhost({"run", "-jar", jar, "-not-an-option", "b"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "app.Main -not-an-option b\n");
  ProcessResult call = RunKxhost({"call", "-jar", jar, "where", "()Ljava/lang/String;"});
  EXPECT_EQ(call.status, 0) << call.err;
  EXPECT_EQ(call.out.rfind(jar + ":", 0), 0u) << call.out;
}

// An option that the JVM refuses: its own message on standard error, as
// under java (run sends the JVM's console output to the console), then the
// step that failed.
void ExpectRunRefused(const ProcessResult& result, const std::string& jvm_said) {
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err.rfind(jvm_said + "\n", 0), 0u) << result.err;
  EXPECT_NE(result.err.find(" Java VM Service: "), std::string::npos)
      << "the module's own note: " << result.err;
  EXPECT_EQ(LastLine(result.err),
            "kxhost: KX_CreateJavaVM failed with 0x80004005: the Java VM did not start");
}

TEST(KxhostRun, OptionTheJvmRefusesGivesItsOwnMessage) {
  kx_test::TempDir data;
  ProcessResult result =
      RunKxhost({"run", "-Xkx-unknown", "kxtest.Echo"}, {{"XDG_DATA_HOME", data.path()}});
  ExpectRunRefused(result, JvmUnrecognizedOption("-Xkx-unknown"));
  EXPECT_EQ(kx_test::ReadFile(data / "vm.out").find("Unrecognized"), std::string::npos)
      << "the log keeps no console text";
}

// Without the log the JVM's own words still reach standard error, and the
// log stays away.
TEST(KxhostRun, OptionTheJvmRefusesIsShownWithoutTheLog) {
  kx_test::TempDir data;
  ProcessResult result = RunKxhost({"--no-log", "run", "-Xkx-unknown", "kxtest.Echo"},
                                   {{"XDG_DATA_HOME", data.path()}});
  ExpectRunRefused(result, JvmUnrecognizedOption("-Xkx-unknown"));
  EXPECT_FALSE(kx_test::RunProgram({"test", "-e", data / "vm.out"}) == 0) << "no log was written";
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// An OutOfMemoryError under the product's small heap: kxhost's last line
// names the heap and how to have a larger one.
TEST(KxhostRun, OutOfMemoryNamesTheHeap) {
  ProcessResult result =
      RunKxhost({"--product-defaults", "run", "-cp", FixtureJar(), "kxtest.Hog"});
  EXPECT_EQ(result.status, 1);
  const std::string& notes = JvmUnderProductDefaults().err;
  ASSERT_EQ(result.err.rfind(notes, 0), 0u) << result.err;
  EXPECT_EQ(Lines(result.err.substr(notes.size())).at(0),
            "Exception in thread \"main\" java.lang.OutOfMemoryError: Java heap space");
  EXPECT_EQ(LastLine(result.err).rfind("kxhost: the Java heap is at most 128 MB (the product's", 0),
            0u)
      << result.err;
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// A log file that the JVM opens itself gets the JVM's lines, as under java,
// and the module's log does not.
TEST(KxhostRun, JvmLogFileOptionWritesThatFile) {
  kx_test::TempDir data;
  const std::string gc_log = data / "gc.log";
  ProcessResult result = RunKxhost({"run", "-cp", FixtureJar(), "-Xlog:gc:file=" + gc_log,
                                    "kxtest.Echo"},
                                   {{"XDG_DATA_HOME", data.path()}});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(kx_test::ReadFile(gc_log).find("[info][gc] Using "), std::string::npos)
      << kx_test::ReadFile(gc_log);
  EXPECT_EQ(kx_test::ReadFile(data / "vm.out").find("[info][gc]"), std::string::npos);
}

}  // namespace
}  // namespace kxhost_test
