// Class path assembly for each kind of host. The probe host stands for the
// host executable; its directory stands for the module's directory.
#include <gtest/gtest.h>

#include "config/jvm_config_info.h"
#include "process/module_state.h"
#include "tests/config/config_test_util.h"

namespace {

using config_test::ConfigDir;
using kx_test::LineValue;
using config_test::DefaultSystemList;
using config_test::RegKey;
using config_test::RunProbe;
using config_test::Touch;

const std::string kCorvenna = R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0)";
// The java and eclipse hosts read the user's list below this key, while a development host reads
// it below the Corvenna 17.0 key of HKEY_CURRENT_USER.
const std::string kBenchloftUser =
    R"(HKEY_CURRENT_USER\Software\Vorlane\Benchloft\2.0\DBComponents)";

// Entries are numbered from 0, so a Count of 2 covers the values 0 and 1. The key comes without a
// closing separator because \ClassPath is appended here.
RegKey UserList(const std::string& product_key) {
  return {product_key + R"(\ClassPath)", {{"Count", "2"}, {"0", "/u/a.jar"}, {"1", "/u/b.jar"}}};
}

class ClassPathTest : public ::testing::Test {
 protected:
  // The probe inherits this process's environment, so a CLASSPATH set in the developer's shell
  // would otherwise turn up before the final dot.
  void SetUp() override { kx_test::SetEnv("CLASSPATH", nullptr); }
  std::string ClassPath(const std::string& host) {
    // The probe is copied into app_ on each call, which makes app_ the module directory in the
    // result. A failed build comes back as the probe's failure text, not as an empty path.
    std::string output = RunProbe(app_, host, {"classpath"});
    return LineValue(output, "classpath");
  }
  ConfigDir config_;
  // Must stay below config_, since members are initialised in the order of declaration and this
  // path is made from that directory.
  std::string app_ = config_ / "app";
};

TEST_F(ClassPathTest, DeployedApplicationWithAndWithoutTheRuntimeJar) {
  EXPECT_EQ(ClassPath("deployed"), DefaultSystemList(app_) + ":.");
  Touch(app_ + "/jre/lib/rt.jar");
  EXPECT_EQ(ClassPath("deployed"), app_ + "/jre/lib/rt.jar:" + DefaultSystemList(app_) + ":.");
}

TEST_F(ClassPathTest, DeployedApplicationIgnoresTheUsersList) {
  config_.WriteRegistry({UserList(R"(HKEY_CURRENT_USER\Software\Vorlane\Corvenna\17.0)")});
  EXPECT_EQ(ClassPath("deployed"), DefaultSystemList(app_) + ":.");
}

TEST_F(ClassPathTest, ClasspathVariableComesBeforeTheCurrentDirectory) {
  // An empty variable must act like an unset one; joining it as it stands would leave an empty
  // entry and end the path in "::.".
  struct Case {
    const char* value;
    std::string tail;
  } cases[] = {
      {nullptr, ":."},
      {"", ":."},
      {"/env/x.jar:/env/y.jar", ":/env/x.jar:/env/y.jar:."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    kx_test::SetEnv("CLASSPATH", c.value);
    EXPECT_EQ(ClassPath("deployed"), DefaultSystemList(app_) + c.tail);
  }
}

TEST_F(ClassPathTest, JavaHostTakesTheUsersListButNoRuntimeJars) {
  // The jar exists here so that its absence from the result shows the host kind deciding, not a
  // missing file.
  Touch(app_ + "/jre/lib/rt.jar");
  config_.WriteRegistry({UserList(kBenchloftUser)});
  EXPECT_EQ(ClassPath("java"), DefaultSystemList(app_) + ":/u/a.jar:/u/b.jar:.");
  EXPECT_EQ(ClassPath("eclipse"), DefaultSystemList(app_) + ":/u/a.jar:/u/b.jar:.");
}

// The expected order is JDK jars, default system list, development list, user list, CLASSPATH and
// the dot. The test creates nothing under /jdk: both jars are named from JDKLocation alone.
TEST_F(ClassPathTest, DevelopmentHostTakesJdkJarsAndBothLists) {
  config_.WriteRegistry({
      {kCorvenna + R"(\Java)", {{"JDKLocation", "/jdk"}}},
      {kCorvenna + R"(\Java\KXIDEConfig\KXSysclasspath)",
       {{"Count", "2"}, {"0", "/dev/a.jar"}, {"1", "/dev/b.jar"}}},
      UserList(R"(HKEY_CURRENT_USER\Software\Vorlane\Corvenna\17.0)"),
  });
  kx_test::SetEnv("CLASSPATH", "/env.jar");
  EXPECT_EQ(ClassPath("kx170"),
            "/jdk/jre/lib/rt.jar:/jdk/lib/tools.jar:" + DefaultSystemList(app_) +
                ":/dev/a.jar:/dev/b.jar:/u/a.jar:/u/b.jar:/env.jar:.");
}

// A missing JDKLocation counts as empty text, which leaves /jre/lib/rt.jar and /lib/tools.jar. A
// Count of 0 yields an empty development part that still gets its colon, hence the "::." at the
// end.
TEST_F(ClassPathTest, DevelopmentHostWithEmptyPartsKeepsTheirSeparators) {
  // No JDK location and an empty development list.
  config_.WriteRegistry({{kCorvenna + R"(\Java\KXIDEConfig\KXSysclasspath)", {{"Count", "0"}}}});
  EXPECT_EQ(ClassPath("rw170"),
            "/jre/lib/rt.jar:/lib/tools.jar:" + DefaultSystemList(app_) + ":" + ":.");
}

// Each case gets one step further: no keys at all, then no development list, then a list without
// Count. The first message names Lumisheet because fj170 belongs to that product.
TEST_F(ClassPathTest, DevelopmentHostWithoutItsListShowsOneBoxAndFails) {
  struct Case {
    const char* host;
    std::vector<RegKey> keys;
    std::string message;
  } cases[] = {
      {"fj170",
       {},
       "Lumisheet Java VM Service: Error initializing Java VM.\nCould not find Registry key:\n"
       R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Lumisheet\17.0\)"},
      {"kx170",
       {{kCorvenna + R"(\Java)", {{"JDKLocation", "/jdk"}}}},
       "Corvenna Java VM Service: Error initializing Java VM.\nCould not find Registry key:\n"
       R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0\Java\KXIDEConfig\KXSysclasspath)"},
      {"gv170",
       {{kCorvenna + R"(\Java\KXIDEConfig\KXSysclasspath)", {{"0", "/dev/a.jar"}}}},
       "Corvenna Java VM Service: Error initializing Java VM.\nCould not find Registry value:\n"
       R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0\Java\KXIDEConfig\KXSysclasspath\Count)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    config_.WriteRegistry(c.keys);
    std::string output = RunProbe(app_, c.host, {"classpath"});
    EXPECT_EQ(LineValue(output, "classpath"), "<failed>");
    size_t first = output.find(c.message + "\n");
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find("Error initializing", first + c.message.size()), std::string::npos)
        << "one box only";
  }
}

// In this process: the module directory is the test program's own.
TEST(ClassPathInProcessTest, ModuleDirectoryIsTheExecutablesWithoutTheModule) {
  ConfigDir config;
  kx_test::SetEnv("CLASSPATH", nullptr);
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  IKX_String* system = nullptr;
  // Only the system part is built, so the expected text has no user entries and no closing dot.
  ASSERT_TRUE(ConfigInfo().BuildSystemClassPath(&system));
  EXPECT_EQ(config_test::TextOf(system), DefaultSystemList(config_test::ExecutableDirectory()));
}

}  // namespace
