// kxhost run against the JDK's own java launcher: the same arguments give
// the same status and the same two streams, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "tests/kxhost/kxhost_process.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

std::vector<std::string> WithFixtures(std::vector<std::string> args) {
  args.insert(args.begin(), {"-cp", FixtureJar()});
  return args;
}

// The same arguments through java (of java_home, else the tests' JDK) and
// through kxhost run.
struct JavaAndKxhost {
  ProcessResult java;
  ProcessResult kxhost;
};
JavaAndKxhost RunBoth(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {},
                      const std::string& java_home = "") {
  JavaAndKxhost both;
  both.java =
      java_home.empty() ? RunJava(args, env) : kxhost_test::Run(java_home + "/bin/java", args, env);
  std::vector<std::string> with_run = args;
  with_run.insert(with_run.begin(), "run");
  both.kxhost = RunKxhost(with_run, env);
  return both;
}

// The arguments through java and through kxhost run: the same status,
// standard output and standard error.
void ExpectRunsAsJava(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {},
                      const std::string& java_home = "") {
  auto [java, kxhost] = RunBoth(args, env, java_home);
  EXPECT_EQ(kxhost.status, java.status) << kxhost.err;
  EXPECT_EQ(kxhost.out, java.out);
  EXPECT_EQ(kxhost.err, java.err);
}

struct LauncherCase {
  const char* name;
  // After "run" / after "java"; a word "$NAME" is that variable's value.
  std::vector<std::string> args;
  bool withFixtures = true;
  std::vector<EnvChange> env = {};

  std::vector<std::string> Args() const {
    std::vector<std::string> out;
    for (const std::string& word : args) {
      out.push_back(word[0] == '$' ? kx_test::RequiredEnv(word.substr(1).c_str()) : word);
    }
    return withFixtures ? WithFixtures(out) : out;
  }
};
void PrintTo(const LauncherCase& c, std::ostream* os) { *os << c.name; }

class LauncherTest : public ::testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherTest, BehavesAsJava) {
  ExpectRunsAsJava(GetParam().Args(), GetParam().env);
}

const LauncherCase kLauncherCases[] = {
    // An exception that leaves main: the thread's uncaught-exception
    // handling, with its heading, or the program's own handler.
    {"ExceptionLeavesMain", {"kxtest.Thrower", "a", "b"}},
    {"DefaultHandlerSeesIt", {"kxtest.Uncaught"}},
    {"ExceptionAfterThreadsStarted", {"kxtest.Afterwards", "throw"}},
    // A failing static initializer: its own output, the cause and its trace.
    {"InitializerFails", {"kxtest.NoisyInit"}},
    {"InitializerFailsQuietly", {"kxtest.BadInit"}},
    // System.exit in the initializer, and the shutdown hook's output after it.
    {"ExitInInitializer", {"kxtest.ExitInInit"}},
    // The launcher's own messages on a class it cannot use.
    {"MissingClass", {"kxtest.Missing"}},
    {"SlashedName", {"kxtest/Echo", "x"}},
    {"NoMain", {"kxtest.NoMain"}},
    {"PrivateMain", {"kxtest.PrivateMain"}},
    {"JarWithoutMainClass", {"-jar", "$KXHOST_NO_MAIN_JAR"}, false},
    {"JarNotThere", {"-jar", "/kx-test-missing/app.jar"}, false},
    // The runtime's version, on the stream java uses, with the JVM's mode.
    {"Version", {"-version"}},
    {"VersionOnStandardOutput", {"--version"}},
    {"ShowVersionThenRun", {"-showversion", "kxtest.Echo", "z"}},
    {"ShowVersionOnStandardOutput", {"--show-version", "kxtest.Echo"}},
    // The launcher helper's settings report, before the program runs.
    {"ShowSettings", {"-XshowSettings:vm", "kxtest.Echo"}},
    {"ShowSettingsWithSizes", {"-XshowSettings:vm", "-Xmx300m", "-Xss2m", "kxtest.Echo"}},
    // What the launcher tells the JVM about itself and the command (jps, jcmd).
    {"LauncherProperties", {"kxtest.Props", "sun.java.command", "sun.java.launcher", "x y"}},
    // The launcher's variable, with its note and its limits.
    {"JdkJavaOptions",
     {"kxtest.Props", "kx.a", "kx.b"},
     true,
     {{"JDK_JAVA_OPTIONS", "-Dkx.a=1 '-Dkx.b=x y'"}}},
    {"JdkJavaOptionsWithClass", {"kxtest.Echo"}, true, {{"JDK_JAVA_OPTIONS", "kxtest.Echo"}}},
    {"JdkJavaOptionsWithJar", {"kxtest.Echo"}, true, {{"JDK_JAVA_OPTIONS", "-jar x.jar"}}},
    // JAVA_TOOL_OPTIONS chooses the heap and the mode, not the built-in defaults.
    {"ToolOptionsChooseTheHeap",
     {"kxtest.Props", "java.vm.info"},
     true,
     {{"JAVA_TOOL_OPTIONS", "-Xmx1g"}}},
    {"ToolOptionsChooseTheMode",
     {"kxtest.Props", "java.vm.info"},
     true,
     {{"JAVA_TOOL_OPTIONS", "-Xint"}}},
    // The manifest's Add-Opens and Launcher-Agent-Class.
    {"JarManifestGrants", {"-jar", "$KXHOST_AGENT_JAR"}, false},
    // A JVM that refuses to start ends the process itself: its words, on
    // the stream it chose, and its status.
    {"HeapTooSmall", {"-Xmx1k", "kxtest.Echo"}},
    {"TwoCollectors", {"-XX:+UseSerialGC", "-XX:+UseParallelGC", "kxtest.Echo"}},
    {"RefusalOnStandardError", {"-XX:+DisplayVMOutputToStderr", "-Xmx1k", "kxtest.Echo"}},
    // A warning of the JVM, whole, on standard error.
    {"JvmWarning", {"-Xverify:none", "kxtest.Echo", "w"}},
};

INSTANTIATE_TEST_SUITE_P(Kxhost, LauncherTest, ::testing::ValuesIn(kLauncherCases), CaseName());

// The feature release of a JDK (17, 25), from its release file; 0 when it
// has none.
int FeatureRelease(const std::string& home) {
  std::istringstream release(kx_test::ReadFile(home + "/release"));
  const std::string key = "JAVA_VERSION=\"";
  for (std::string line; std::getline(release, line);) {
    if (line.rfind(key, 0) == 0) return std::atoi(line.c_str() + key.size());
  }
  return 0;
}

// On a JDK that has them as standard (25 and later): an instance main()
// without arguments, and a static main() without them.
void ExpectNewerMainFormsRun(const std::string& home, const std::string& config) {
  if (FeatureRelease(home) < 25) return;
  kx_test::TempDir dir;
  kx_test::WriteFile(dir / "Instance.java",
                     "class Instance { void main() { System.out.println(\"instance\"); } }\n");
  kx_test::WriteFile(dir / "NoArgs.java",
                     "class NoArgs { static void main() { System.out.println(\"no args\"); } }\n");
  std::string output;
  ASSERT_EQ(kx_test::RunProgram({home + "/bin/javac", "-d", dir / "classes", dir / "Instance.java",
                                 dir / "NoArgs.java"},
                                &output),
            0)
      << output;
  for (const char* name : {"Instance", "NoArgs"}) {
    SCOPED_TRACE(home + ": " + name);
    std::vector<EnvChange> env = {{"JAVA_HOME", home}, {"KX170_CONFIG_DIR", config}};
    ProcessResult java = kxhost_test::Run(home + "/bin/java", {"-cp", dir / "classes", name}, env);
    ProcessResult kxhost = RunKxhost({"run", "-cp", dir / "classes", name}, env);
    EXPECT_EQ(java.status, 0) << java.err;
    EXPECT_EQ(kxhost.status, java.status) << kxhost.err;
    EXPECT_EQ(kxhost.out, java.out);
    EXPECT_EQ(kxhost.err, java.err);
  }
}

// The same cases under every other JDK of the machine. The configuration
// gives the JVM an option list of its own that is empty (so neither the
// built-in defaults nor kxhost's additions are there): the JVM then has
// exactly java's options, also where a JDK warns about the defaults'
// java.compiler property.
TEST(KxhostLauncher, BehavesAsJavaOnEveryJdk) {
  const std::string homes = kx_test::RequiredEnv("KXHOST_OTHER_JDKS");
  if (homes.empty()) GTEST_SKIP() << "no other JDK on this machine";
  kx_test::TempDir config;
  const std::string branch =
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\";
  kx_test::WriteFile(config / "system.reg", "Windows Registry Editor Version 5.00\n\n" + branch +
                                                "KXJVMconfig]\n\"Count\"=\"0\"\n\n" + branch +
                                                "KXJVMprops]\n");
  size_t start = 0;
  while (start <= homes.size()) {
    size_t end = homes.find(':', start);
    if (end == std::string::npos) end = homes.size();
    const std::string home = homes.substr(start, end - start);
    start = end + 1;
    ExpectNewerMainFormsRun(home, config.path());
    for (const LauncherCase& c : kLauncherCases) {
      SCOPED_TRACE(home + ": " + c.name);
      std::vector<EnvChange> env = c.env;
      env.push_back({"JAVA_HOME", home});
      env.push_back({"KX170_CONFIG_DIR", config.path()});
      ExpectRunsAsJava(c.Args(), env, home);
    }
  }
}

// main runs on a thread with the stack that -Xss asks for, as under java
// (in the interpreter, where the depth does not depend on compilation).
TEST(KxhostLauncher, MainHasTheRequestedStack) {
  for (const char* stack : {"-Xss16m", "-Xss512k"}) {
    auto [java, kxhost] = RunBoth(WithFixtures({"-Xint", stack, "kxtest.Depth"}));
    ASSERT_EQ(kxhost.status, 0) << kxhost.err;
    const double ratio = std::atof(kxhost.out.c_str()) / std::atof(java.out.c_str());
    EXPECT_NEAR(ratio, 1.0, 0.05) << stack << ": kxhost " << kxhost.out << " java " << java.out;
  }
}

// A process without standard error: the JVM may take descriptor 2 for a
// file of its own, which kxhost must leave alone.
TEST(KxhostLauncher, RunsWithStandardErrorClosed) {
  ProcessResult run =
      RunKxhostWithoutStderr({"run", "-cp", FixtureJar(), "-Dx=1", "kxtest.Echo", "a"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "[a]\n1 arguments\n");
  ProcessResult info = RunKxhostWithoutStderr({"info"});
  EXPECT_EQ(info.status, 0);
}

// A JVM that refuses to start with its words meant for standard error, in
// a process that has none (the JVM's lib/modules takes descriptor 2): the
// process ends as under java, and the log holds the words once.
TEST(KxhostLauncher, RefusedStartWithStandardErrorClosed) {
  for (const char* command : {"run", "info"}) {
    SCOPED_TRACE(command);
    kx_test::TempDir data;
    std::vector<std::string> args = {command, "-XX:+DisplayVMOutputToStderr", "-Xmx1k"};
    if (std::string(command) == "run") args.push_back("kxtest.Echo");
    ProcessResult result = RunKxhostWithoutStderr(args, {{"XDG_DATA_HOME", data.path()}});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    const std::string log = kx_test::ReadFile(data / "vm.out");
    const std::string said = "Error occurred during initialization of VM\nToo small maximum heap\n";
    size_t first = log.find(said);
    if (std::string(command) == "info") {
      EXPECT_NE(first, std::string::npos) << log;
    }
    if (first != std::string::npos) {
      EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
    }
  }
}

// info with an option the JVM refuses so: the JVM's words, where java
// prints them, and java's status (the process ends with the JVM).
TEST(KxhostLauncher, InfoWithAStartTheJvmRefuses) {
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-Xmx1k"},
        std::vector<std::string>{"-XX:+UseSerialGC", "-XX:+UseParallelGC"}}) {
    SCOPED_TRACE(options.front());
    std::vector<std::string> args = options;
    args.push_back("-version");
    ProcessResult java = RunJava(args);
    for (bool log_on : {true, false}) {
      std::vector<std::string> info = options;
      info.insert(info.begin(), "info");
      if (!log_on) info.insert(info.begin(), "--no-log");
      // kxhost's folder for the start's log under --no-log outlives a JVM
      // that ends the process: it is made in this test's folder.
      kx_test::TempDir tmp;
      ProcessResult kxhost = RunKxhost(info, {{"TMPDIR", tmp.path()}});
      EXPECT_EQ(kxhost.status, java.status) << kxhost.err;
      EXPECT_EQ(kxhost.out, java.out);
    }
  }
}

// What the JVM prints on its console comes to kxhost's console, as under
// java: the lines in the same places, where their times may differ (and the
// padding of their decorations: the product's -verbose:jni, which goes to
// the log, shares unified logging's output on standard output).
std::string WithoutTimes(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find('[', at);
    if (open == std::string::npos) break;
    size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    const std::string inside = text.substr(open + 1, close - open - 1);
    const bool time = !inside.empty() && inside.back() == 's' &&
                      inside.find_first_not_of("0123456789.") == inside.size() - 1;
    std::string unpadded = inside.substr(0, inside.find_last_not_of(' ') + 1);
    out += text.substr(at, open - at) + (time ? "[T]" : "[" + unpadded + "]");
    at = close + 1;
  }
  return out + text.substr(at);
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(text)) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(KxhostLauncher, JvmConsoleOutputReachesTheConsole) {
  {
    SCOPED_TRACE("-Xlog:gc");
    auto [java, kxhost] = RunBoth(WithFixtures({"-Xlog:gc", "kxtest.Echo", "g"}));
    EXPECT_EQ(kxhost.status, java.status) << kxhost.err;
    EXPECT_EQ(WithoutTimes(kxhost.out), WithoutTimes(java.out));
    EXPECT_EQ(kxhost.err, java.err);
  }
  {
    SCOPED_TRACE("-verbose:class");
    auto [java, kxhost] = RunBoth(WithFixtures({"-verbose:class", "kxtest.Echo", "c"}));
    EXPECT_EQ(kxhost.status, java.status) << kxhost.err;
    const std::vector<std::string> loaded = LinesWith(java.out, "[class,load] kxtest.Echo source:");
    ASSERT_EQ(loaded.size(), 1u) << java.out.substr(0, 2000);
    EXPECT_EQ(LinesWith(WithoutTimes(kxhost.out), "[class,load] kxtest.Echo source:"),
              std::vector<std::string>{WithoutTimes(loaded[0])});
    EXPECT_EQ(LinesWith(kxhost.out, "[class,load] java.lang.Object source:").size(), 1u);
    EXPECT_EQ(LinesWith(kxhost.out, "1 arguments").size(), 1u);
    EXPECT_EQ(kxhost.err, java.err);
  }
  {
    SCOPED_TRACE("-XX:+PrintFlagsFinal");
    ProcessResult java = RunJava({"-XX:+PrintFlagsFinal", "-version"});
    ProcessResult kxhost = RunKxhost({"run", "-XX:+PrintFlagsFinal", "-version"});
    EXPECT_EQ(kxhost.status, 0) << kxhost.err;
    EXPECT_EQ(kxhost.out.rfind("[Global flags]\n", 0), 0u) << kxhost.out.substr(0, 200);
    EXPECT_EQ(Lines(kxhost.out).size(), Lines(java.out).size());
    const std::vector<std::string> heap = LinesWith(kxhost.out, " MaxHeapSize ");
    ASSERT_EQ(heap.size(), 1u);
    EXPECT_EQ(heap[0].substr(0, heap[0].find('{')),
              LinesWith(java.out, " MaxHeapSize ").at(0).substr(0, heap[0].find('{')));
    EXPECT_EQ(kxhost.err, java.err);
  }
}

// SIGQUIT: the JVM's thread dump comes to standard output, as under java.
// The program signals itself and waits a while for the dump, which the
// JVM's signal thread prints.
TEST(KxhostLauncher, ThreadDumpReachesTheConsole) {
  kx_test::TempDir dir;
  kx_test::WriteFile(
      dir / "Dump.java",
      "public class Dump {\n  public static void main(String[] a) throws Exception {\n"
      "    String pid = Long.toString(ProcessHandle.current().pid());\n"
      "    new ProcessBuilder(\"kill\", \"-QUIT\", pid).start().waitFor();\n"
      "    Thread.sleep(2000);\n    System.out.println(\"done\");\n  }\n}\n");
  ProcessResult java = RunJava({dir / "Dump.java"});
  ProcessResult kxhost = RunKxhost({"run", dir / "Dump.java"});
  for (const ProcessResult* result : {&java, &kxhost}) {
    SCOPED_TRACE(result == &java ? "java" : "kxhost");
    EXPECT_EQ(result->status, 0) << result->err;
    EXPECT_NE(result->out.find("\nFull thread dump "), std::string::npos) << result->out;
    EXPECT_NE(result->out.find("\n\"main\" #"), std::string::npos) << result->out;
    EXPECT_EQ(result->out.substr(result->out.size() - 5), "done\n");
    EXPECT_EQ(result->err, "");
  }
}

// The product's -verbose:jni lines stay in the log, off the console.
TEST(KxhostLauncher, JniLinesStayInTheLog) {
  kx_test::TempDir data;
  ProcessResult kxhost = RunKxhost({"run", "-cp", FixtureJar(), "-Xlog:gc", "kxtest.Echo", "j"},
                                   {{"XDG_DATA_HOME", data.path()}});
  EXPECT_EQ(kxhost.status, 0) << kxhost.err;
  EXPECT_EQ(kxhost.out.find("jni,resolve"), std::string::npos) << kxhost.out;
  EXPECT_NE(kxhost.out.find("[gc] Using "), std::string::npos) << kxhost.out;
  const std::string log = kx_test::ReadFile(data / "vm.out");
  EXPECT_GT(LinesWith(log, "[jni,resolve").size(), 10u) << log.substr(0, 1000);
  EXPECT_EQ(LinesWith(log, "[jni,resolve").size(), Lines(log).size() - 2)
      << "nothing but the banner and the jni lines: " << log.substr(0, 1000);
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// A folder with the fixtures as a jar, a jar one folder further down, and a
// class file: "DIR/*" is the folder's jars only, as the launcher expands it;
// CLASSPATH is expanded the same way, and -cp replaces it.
TEST(KxhostLauncher, ClassPathWildcardsAreTheFoldersJars) {
  kx_test::TempDir dir;
  const std::string jar = kx_test::ReadFile(FixtureJar());
  kx_test::WriteFile(dir / "lib/fixtures.JAR", jar);
  kx_test::WriteFile(dir / "lib/notes.txt", "not a jar");
  kx_test::WriteFile(dir / "deep/sub/fixtures.jar", jar);
  const std::string app = kx_test::ReadFile(kx_test::RequiredEnv("KXHOST_APP_JAR"));
  kx_test::WriteFile(dir / "deep/app.jar", app);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<EnvChange> env;
  } cases[] = {
      {"option", {"-cp", dir / "lib/*", "kxtest.Echo", "x"}, {}},
      {"among entries", {"-cp", "/kx-none:" + (dir / "lib/*") + ":/kx-none/*", "kxtest.Echo"}, {}},
      {"not recursive", {"-cp", dir / "deep/*", "kxtest.Echo"}, {}},
      {"variable", {"kxtest.Echo", "y"}, {{"CLASSPATH", dir / "lib/*"}}},
      {"option replaces variable",
       {"-cp", dir / "deep/*", "kxtest.Echo"},
       {{"CLASSPATH", FixtureJar()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRunsAsJava(c.args, c.env);
  }
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// java's text with its program name as kxhost's ("kxhost run"), without the
// lines on choosing among the JVMs of the runtime's jvm.cfg (kxhost has one).
std::string AsKxhostsUsage(const std::string& text) {
  std::string out;
  for (std::string line : Lines(text)) {
    if (line.find("\t  to select the \"") != std::string::npos) continue;
    for (size_t at = line.find("java [options]"); at != std::string::npos;
         at = line.find("java [options]", at)) {
      line.replace(at, 4, "kxhost run");
    }
    out += line + "\n";
  }
  return out;
}

// -help, -X and no class at all: java's usage from the launcher helper, on
// java's stream, with java's status.
TEST(KxhostLauncher, UsageIsJavas) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-help"}, {"-?"}, {"-X"}, {"--help-extra"}, {}}) {
    SCOPED_TRACE(args.empty() ? "no class" : args[0]);
    auto [java, kxhost] = RunBoth(args);
    EXPECT_EQ(kxhost.status, java.status);
    EXPECT_EQ(kxhost.out, AsKxhostsUsage(java.out));
    EXPECT_EQ(kxhost.err, AsKxhostsUsage(java.err));
  }
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// A program in one source file runs as under java, and a compilation
// error reads the same.
TEST(KxhostLauncher, SourceFileRunsAsUnderJava) {
  kx_test::TempDir dir;
  kx_test::WriteFile(dir / "Greet.java",
                     "public class Greet {\n  public static void main(String[] a) {\n"
                     "    System.out.println(\"greet \" + String.join(\"+\", a));\n  }\n}\n");
  kx_test::WriteFile(dir / "Broken.java", "class Broken { void x( }\n");
  for (const char* file : {"Greet.java", "Broken.java"}) {
    SCOPED_TRACE(file);
    ExpectRunsAsJava({dir / file, "a", "b"});
  }
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// -p/--module-path and -m: the main class of a module, compiled here with
// the test JDK's javac; a module that is not there fails as under java.
TEST(KxhostLauncher, ModuleMainClassRunsAsUnderJava) {
  kx_test::TempDir dir;
  kx_test::WriteFile(dir / "src/module-info.java", "module kx.mod { }\n");
  kx_test::WriteFile(
      dir / "src/kx/mod/Main.java",
      "package kx.mod;\npublic class Main {\n  public static void main(String[] a) {\n"
      "    System.out.println(Main.class.getModule().getName() + \" \" + a.length + \" \"\n"
      "        + System.getProperty(\"jdk.module.main\"));\n  }\n}\n");
  const std::string javac = kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "/bin/javac";
  ASSERT_EQ(kx_test::RunProgram({javac, "-d", dir / "mods/kx.mod", dir / "src/module-info.java",
                                 dir / "src/kx/mod/Main.java"}),
            0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-p", dir / "mods", "-m", "kx.mod/kx.mod.Main", "x", "-y"},
        {"--module-path=" + (dir / "mods"), "-m", "kx.mod/kx.mod.Main"},
        {"-p", dir / "mods", "-m", "kx.none"}}) {
    SCOPED_TRACE(args.back());
    ExpectRunsAsJava(args);
  }
}

}  // namespace
}  // namespace kxhost_test

namespace kxhost_test {
namespace {

// @FILE before the class: the file's words as java reads them (quotes,
// escapes and a continued line in quotes, comments); after the class, and
// in a file, "@..." is a plain word; "@@" escapes; a missing file fails.
TEST(KxhostLauncher, ArgumentFilesAreReadAsJavaReadsThem) {
  kx_test::TempDir dir;
  kx_test::WriteFile(dir / "args",
                     "-cp " + FixtureJar() +
                         "\n# a comment\n\"-Dkx.a=x  y\" '-Dkx.b=tab\\there'\n"
                         "-Dkx.c=\"one\\\n      line\" kxtest.Props kx.a kx.b kx.c @inner\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"@" + (dir / "args"), "@" + (dir / "args")},
        {"-cp", FixtureJar(), "kxtest.Echo", "@@x", "@" + (dir / "args")},
        {"@" + (dir / "missing")}}) {
    SCOPED_TRACE(args[0]);
    ExpectRunsAsJava(args);
  }
}

}  // namespace
}  // namespace kxhost_test
