// The JVM option list: the seven options of a deployed application on the
// built-in defaults, the deployment jars of the loaded runtime, and how
// registry keys replace or break each part.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <new>
#include <thread>

#include "config/jvm_config_info.h"
#include "process/module_state.h"
#include "tests/config/config_test_util.h"

namespace {

using config_test::ConfigDir;
using config_test::DefaultSystemList;
using config_test::RegKey;

const std::string kCorvenna = R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0)";
const std::string kRuntime = kCorvenna + R"(\Java\KXRTConfig)";
// A host with DevelopmentHost set reads its lists below this key, other hosts below KXRTConfig, so
// a test must write to the one that matches the flag.
const std::string kDevelopment = kCorvenna + R"(\Java\KXIDEConfig)";

int g_vfprintf_hook;
int g_exit_hook;
int g_abort_hook;

// Holds its own copy of the option text, so it stays valid after the built option is freed.
// Equality compares extraInfo as an address, which shows that each hook sits on its own option.
struct Option {
  std::string text;
  void* extraInfo;
  bool operator==(const Option& other) const {
    return text == other.text && extraInfo == other.extraInfo;
  }
};

void PrintTo(const Option& option, std::ostream* out) {
  *out << '"' << option.text << "\" extra=" << option.extraInfo;
}

// The options built, or nothing when the build failed (the outs then stay
// null and 0).
std::vector<Option> BuildOptions(bool* built, const char16_t* host_class_path = nullptr) {
  CKX_JVMConfigInfo& config = ConfigInfo();
  config.VfprintfHook = &g_vfprintf_hook;
  config.ExitHook = &g_exit_hook;
  config.AbortHook = &g_abort_hook;
  JavaVMOption* options = reinterpret_cast<JavaVMOption*>(0x1);
  int32_t count = -1;
  *built = config.BuildJavaVMOptions(&options, &count, host_class_path);
  std::vector<Option> result;
  if (!*built) {
    EXPECT_EQ(options, nullptr);
    EXPECT_EQ(count, 0);
    return result;
  }
  for (int32_t i = 0; i < count; ++i) {
    result.push_back({options[i].optionString, options[i].extraInfo});
    SharedFree(options[i].optionString);
  }
  SharedFree(options);
  return result;
}

std::vector<std::string> Texts(const std::vector<Option>& options, size_t from) {
  std::vector<std::string> texts;
  // Callers pass 4 to skip the class path, the boot class path and the two hooks, which leaves the
  // JVM options and the properties.
  for (size_t i = from; i < options.size(); ++i) texts.push_back(options[i].text);
  return texts;
}

// The configured options and properties: after the two output hooks, before
// the abort hook, which comes last.
std::vector<std::string> ConfiguredTexts(const std::vector<Option>& options) {
  auto exit = std::find(options.begin(), options.end(), Option{"exit", &g_exit_hook});
  EXPECT_NE(exit, options.end());
  if (exit == options.end()) return {};
  EXPECT_EQ(options.back(), (Option{"abort", &g_abort_hook}));
  std::vector<std::string> texts = Texts(options, static_cast<size_t>(exit - options.begin()) + 1);
  texts.pop_back();
  return texts;
}

// Blocks of the shared heap that one build and the release of what it handed
// out leave behind. Nothing else allocates in between (this program's own
// allocations come from the shared heap too).
int64_t BlocksLeftByOneBuild(const char16_t* host_class_path = u"/host") {
  // The result is a difference, so blocks that are live already do not matter. A failed build
  // hands out nothing to release and must come to 0 as well.
  int64_t live = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
  JavaVMOption* options = nullptr;
  int32_t count = 0;
  if (ConfigInfo().BuildJavaVMOptions(&options, &count, host_class_path)) {
    for (int32_t i = 0; i < count; ++i) SharedFree(options[i].optionString);
    SharedFree(options);
  }
  return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0) - live;
}

class JvmOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kx_test::SetEnv("CLASSPATH", nullptr);
    kx_test::SetEnv("JAVA_HOME", nullptr);
    // Detects the host afresh, which also undoes a DevelopmentHost flag set by hand in an earlier
    // test, as the configuration object is shared. config_ is constructed by now, so detection
    // already runs with the private directory.
    ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  }
  void ExpectNoLeak() { EXPECT_EQ(BlocksLeftByOneBuild(), 0); }
  ConfigDir config_;
};

// No runtime loaded here, so no deployment jars: no boot class path option.
TEST_F(JvmOptionsTest, DeployedApplicationOnTheDefaultsGetsSevenOptions) {
  bool built = false;
  std::vector<Option> options = BuildOptions(&built);
  ASSERT_TRUE(built);
  std::string class_path = DefaultSystemList(config_test::ExecutableDirectory()) + ":.";
  std::vector<Option> expected = {
      {"-Djava.class.path=" + class_path, nullptr},
      {"vfprintf", &g_vfprintf_hook},
      {"exit", &g_exit_hook},
      {"-Xmx128m", nullptr},
      {"-verbose:jni", nullptr},
      {"-Djava.compiler=NONE", nullptr},
      {"abort", &g_abort_hook},
  };
  EXPECT_EQ(options, expected);
  ExpectNoLeak();
}

TEST_F(JvmOptionsTest, HostClassPathComesFirstUnlessEmpty) {
  std::string class_path = DefaultSystemList(config_test::ExecutableDirectory()) + ":.";
  bool built = false;
  EXPECT_EQ(BuildOptions(&built, u"/host/a.jar:/host/b").at(0).text,
            "-Djava.class.path=/host/a.jar:/host/b:" + class_path);
  EXPECT_EQ(BuildOptions(&built, u"").at(0).text, "-Djava.class.path=" + class_path);
}

// A Java home whose server folder holds the real runtime library (linked)
// and, in its lib folder, two of the three deployment jars.
TEST_F(JvmOptionsTest, BootClassPathNamesTheDeploymentJarsThatExist) {
  kx_test::TempDir home;
  std::string server = home / "lib/server";
  for (const char* jar : {"deploy.jar", "plugin.jar"})
    kx_test::WriteFile(server + "/lib/" + jar, "");
  std::filesystem::create_symlink(
      kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "/lib/server/libjvm.so", server + "/libjvm.so");
  kx_test::SetEnv("JAVA_HOME", home.path().c_str());
  ASSERT_TRUE(ConfigInfo().LocateJavaRuntime());
  bool built = false;
  std::vector<Option> options = BuildOptions(&built);
  ASSERT_TRUE(built);
  // Only the client directory is cut; the server directory stays whole.
  std::string lib = server + "/lib";
  ASSERT_GE(options.size(), 2u);
  EXPECT_EQ(options[1],
            (Option{"-Xbootclasspath/a:" + lib + "/deploy.jar:" + lib + "/plugin.jar", nullptr}));
  EXPECT_EQ(options[2], (Option{"vfprintf", &g_vfprintf_hook}));
  ExpectNoLeak();
}

// A modular runtime has none of the jars: the option is left out, since any
// appended boot class path slows the JVM's start.
TEST_F(JvmOptionsTest, RuntimeWithoutDeploymentJarsGetsNoBootClassPath) {
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  ASSERT_TRUE(ConfigInfo().LocateJavaRuntime());
  IKX_String* boot = reinterpret_cast<IKX_String*>(0x1);
  ASSERT_TRUE(ConfigInfo().BuildBootClassPathOption(&boot));
  EXPECT_EQ(boot, nullptr);
}

TEST_F(JvmOptionsTest, RegistryKeysReplaceTheDefaults) {
  struct Case {
    const char* name;
    std::vector<RegKey> keys;
    std::vector<std::string> tail;  // the options between the output hooks and the abort hook
  } cases[] = {
      {"option key without count uses the default options",
       {{kRuntime + R"(\KXJVMconfig)", {{"0", "-Xss1m"}}}},
       {"-Xmx128m", "-verbose:jni", "-Djava.compiler=NONE"}},
      {"own options, default property",
       {{kRuntime + R"(\KXJVMconfig)", {{"Count", "2"}, {"0", "-Xss1m"}, {"1", "-Xcheck:jni"}}}},
       {"-Xss1m", "-Xcheck:jni", "-Djava.compiler=NONE"}},
      {"empty property key adds no property",
       {{kRuntime + R"(\KXJVMprops)", {}}},
       {"-Xmx128m", "-verbose:jni"}},
      {"own properties in their order, as they stand",
       {{kRuntime + R"(\KXJVMprops)", {{"b.second", "2"}, {"a.first", "x y=z"}, {"empty", ""}}}},
       {"-Xmx128m", "-verbose:jni", "-Db.second=2", "-Da.first=x y=z", "-Dempty="}},
      {"count zero", {{kRuntime + R"(\KXJVMconfig)", {{"Count", "0"}}}}, {"-Djava.compiler=NONE"}},
      {"text beyond ASCII becomes UTF-8",
       {{kRuntime + R"(\KXJVMprops)", {{"user.name", "J\xc3\xbcrgen \xe2\x82\xac"}}}},
       {"-Xmx128m", "-verbose:jni", "-Duser.name=J\xc3\xbcrgen \xe2\x82\xac"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.WriteRegistry(c.keys);
    bool built = false;
    std::vector<Option> options = BuildOptions(&built);
    ASSERT_TRUE(built);
    EXPECT_EQ(ConfiguredTexts(options), c.tail);
    ExpectNoLeak();
  }
}

// A broken list fails the build and says once, on standard error as the
// configuration errors do, which key and value broke it.
TEST_F(JvmOptionsTest, BrokenOptionListsFailTheWholeBuildAndSayWhy) {
  const std::string box = "Corvenna Java VM Service: Error initializing Java VM.\n";
  const std::string product = R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0)";
  // With a Count of 2 and only value 0 present, the message names value 1, the first number
  // missing; the huge count likewise stops at 2 after finding 0 and 1. A missing key or Count
  // breaks the build only for a development host, where no defaults fill in.
  struct Case {
    const char* name;
    uint8_t development;
    std::vector<RegKey> keys;
    std::string told;  // after the first line
  } cases[] = {
      {"a numbered option missing",
       0,
       {{kRuntime + R"(\KXJVMconfig)", {{"Count", "2"}, {"0", "-Xss1m"}}}},
       "Could not find Registry value:\n" + product + R"(\Java\KXRTConfig\KXJVMconfig\1)" +
           "\n(its Count value is 2)\n"},
      {"negative count",
       0,
       {{kRuntime + R"(\KXJVMconfig)", {{"Count", "-1"}}}},
       "Registry value " + product + R"(\Java\KXRTConfig\KXJVMconfig\Count is negative: -1)" +
           "\n"},
      {"huge count",
       0,
       {{kRuntime + R"(\KXJVMconfig)", {{"Count", "2147483647"}, {"0", "-a"}, {"1", "-b"}}}},
       "Could not find Registry value:\n" + product + R"(\Java\KXRTConfig\KXJVMconfig\2)" +
           "\n(its Count value is 2147483647)\n"},
      {"development host without its property key",
       1,
       {{kDevelopment + R"(\KXSysclasspath)", {{"Count", "0"}}},
        {kDevelopment + R"(\KXJVMconfig)", {{"Count", "0"}}}},
       "Could not find Registry key:\n" + product + R"(\Java\KXIDEConfig\KXJVMprops)" + "\n"},
      {"development host without its option key",
       1,
       {{kDevelopment + R"(\KXSysclasspath)", {{"Count", "0"}}},
        {kDevelopment + R"(\KXJVMprops)", {}}},
       "Could not find Registry key:\n" + product + R"(\Java\KXIDEConfig\KXJVMconfig)" + "\n"},
      {"development host without an option count",
       1,
       {{kDevelopment + R"(\KXSysclasspath)", {{"Count", "0"}}},
        {kDevelopment + R"(\KXJVMprops)", {}},
        {kDevelopment + R"(\KXJVMconfig)", {{"0", "-Xss1m"}}}},
       "Could not find Registry value:\n" + product + R"(\Java\KXIDEConfig\KXJVMconfig\Count)" +
           "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.WriteRegistry(c.keys);
    // Set by hand because the test program's own name does not make it a development host.
    ConfigInfo().DevelopmentHost = c.development;
    testing::internal::CaptureStderr();
    bool built = true;
    BuildOptions(&built);
    // Comparing the whole text also rules out a second message. Every case names a different key
    // or value, so the silence about repeats does not swallow the message of a later case.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), box + c.told);
    EXPECT_FALSE(built);
    // The same failure again is not told again.
    testing::internal::CaptureStderr();
    BuildOptions(&built);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(built);
    ExpectNoLeak();
  }
}

TEST_F(JvmOptionsTest, DevelopmentHostGetsNoDefaults) {
  ConfigInfo().DevelopmentHost = 1;
  config_.WriteRegistry({
      {kDevelopment + R"(\KXSysclasspath)", {{"Count", "0"}}},
      {kDevelopment + R"(\KXJVMprops)", {{"kx.dev", "1"}}},
      {kDevelopment + R"(\KXJVMconfig)", {{"Count", "1"}, {"0", "-Xcheck:jni"}}},
  });
  bool built = false;
  std::vector<Option> options = BuildOptions(&built);
  ASSERT_TRUE(built);
  EXPECT_EQ(ConfiguredTexts(options), (std::vector<std::string>{"-Xcheck:jni", "-Dkx.dev=1"}));
  ExpectNoLeak();
}

TEST_F(JvmOptionsTest, FailingAllocationsLeaveNothingBehind) {
  config_.WriteRegistry({
      {kRuntime + R"(\KXJVMconfig)", {{"Count", "2"}, {"0", "-Xss1m"}, {"1", "-Xcheck:jni"}}},
      {kRuntime + R"(\KXJVMprops)", {{"a", "1"}, {"b", "2"}}},
  });
  kx_test::SetEnv("CLASSPATH", "/env.jar");
  bool built = false;
  std::vector<Option> expected = BuildOptions(&built, u"/host");
  // Two class path options, two hooks, two JVM options and two properties make 8. This build runs
  // without injected failures and is the model for those below.
  ASSERT_EQ(expected.size(), 8u);
  ASSERT_TRUE(built);
  // Every allocation of a build in turn fails: each build either succeeds
  // whole or fails without a leak.
  int succeeded = 0;
  for (int nth = 1; nth < 400; ++nth) {
    // Taken anew in each round, so blocks left by a round that threw are not charged to the next.
    int64_t live = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
    JavaVMOption* options = nullptr;
    int32_t count = 0;
    // Makes the nth allocation from here on fail; the call with 0 below switches this off before
    // the test goes on to judge the result.
    SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, nth);
    bool ok = false;
    bool thrown = false;
    try {
      ok = ConfigInfo().BuildJavaVMOptions(&options, &count, u"/host");
    } catch (const std::bad_alloc&) {
      // Linked into this program, the platform layer's own C++ strings come
      // from the shared heap too, and it reports their failure by exception,
      // which leaves a build half done: such a run is not judged here.
      thrown = true;
    }
    SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 0);
    if (thrown) continue;
    if (ok) {
      ++succeeded;
      // The sizes are compared first, so the loop never reads past the end of expected.
      bool same = static_cast<size_t>(count) == expected.size();
      for (int32_t i = 0; same && i < count; ++i) {
        same = expected[i].text == options[i].optionString;
      }
      for (int32_t i = 0; i < count; ++i) SharedFree(options[i].optionString);
      SharedFree(options);
      EXPECT_TRUE(same) << "a build that succeeded lost a part; allocation " << nth;
    } else {
      EXPECT_EQ(options, nullptr);
      EXPECT_EQ(count, 0);
    }
    int64_t left = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0) - live;
    ASSERT_EQ(left, 0) << "allocation " << nth;
  }
  // Without a single success the comparison with expected would never have run, and the test would
  // have covered only failing builds.
  EXPECT_GT(succeeded, 0) << "the builds never got past the allocations tried";
}

// system.reg replaced (by rename, as editors and deployment tools do) again
// and again while options are built: every build takes its option list and
// its properties from one version of the file.
TEST_F(JvmOptionsTest, OneBuildSeesOneVersionOfTheRegistry) {
  const std::string system = config_.path() + "/system.reg";
  for (const char* version : {"a", "b"}) {
    config_.WriteRegistry({
        {kRuntime + R"(\KXJVMconfig)", {{"Count", "1"}, {"0", std::string("-Dkx.list=") + version}}},
        {kRuntime + R"(\KXJVMprops)", {{"kx.props", version}}},
    });
    ASSERT_EQ(std::rename(system.c_str(), (system + "." + version).c_str()), 0);
  }
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    const std::string next = system + ".next";
    for (int turn = 0; !done.load(); ++turn) {
      const std::string version = system + (turn % 2 == 0 ? ".a" : ".b");
      if (link(version.c_str(), next.c_str()) != 0 || std::rename(next.c_str(), system.c_str()) != 0) {
        ADD_FAILURE() << "cannot replace " << system;
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  int mixed = 0;
  int built_count = 0;
  for (int i = 0; i < 2000; ++i) {
    bool built = false;
    std::vector<std::string> texts = Texts(BuildOptions(&built), 0);
    if (!built) continue;  // a build that met the file between versions
    ++built_count;
    const bool list_a = std::find(texts.begin(), texts.end(), "-Dkx.list=a") != texts.end();
    const bool props_a = std::find(texts.begin(), texts.end(), "-Dkx.props=a") != texts.end();
    if (list_a != props_a) ++mixed;
  }
  done.store(true);
  swapper.join();
  EXPECT_GT(built_count, 1500);
  EXPECT_EQ(mixed, 0) << "of " << built_count << " builds";
}

}  // namespace
