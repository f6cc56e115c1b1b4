// kxhost info: what the module decided, as text and as JSON.
#include <gtest/gtest.h>

#include "tests/kxhost/json_check.h"
#include "tests/kxhost/kxhost_process.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

Json InfoJson(const std::vector<std::string>& args, const std::vector<EnvChange>& env = {}) {
  std::vector<std::string> all = {"info", "--json"};
  all.insert(all.end(), args.begin(), args.end());
  ProcessResult result = RunKxhost(all, env);
  EXPECT_EQ(result.status, 0) << result.err;
  Json json;
  std::string error;
  EXPECT_TRUE(ParseJson(result.out, &json, &error)) << error << "\n" << result.out;
  return json;
}

TEST(KxhostInfo, JsonTellsWhatTheModuleDecided) {
  std::string javaHome = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  Json info = InfoJson({"--class-path", FixtureJar()});
  EXPECT_EQ(info["module"].text, ModulePath());
  EXPECT_EQ(info["host"]["kind"].text, "deployed application");
  EXPECT_FALSE(info["host"]["development_host"].boolean);
  EXPECT_EQ(info["host"]["service_title"].text, "Corvenna Java VM Service");
  EXPECT_EQ(info["host"]["product_key"].text,
            "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0");

  const Json& runtime = info["java_runtime"];
  EXPECT_EQ(runtime["library"].text, javaHome + "/lib/server/libjvm.so");
  EXPECT_EQ(runtime["found_through"].text, "JAVA_HOME (" + javaHome + ")");
  ASSERT_EQ(runtime["path_added"].items.size(), 1u);
  EXPECT_EQ(runtime["path_added"][0].text, javaHome + "/lib/server");
  EXPECT_EQ(runtime["path_after"].text, javaHome + "/lib/server:" + runtime["path_before"].text);

  EXPECT_TRUE(info["jvm"]["created_here"].boolean);
  EXPECT_EQ(info["jvm"]["java_version"].text.rfind("17", 0), 0u);
  // The host's class path first, "." last, the built-in jar list between.
  const Json& classPath = info["class_path"];
  ASSERT_GE(classPath.items.size(), 3u);
  EXPECT_EQ(classPath[0].text, FixtureJar());
  EXPECT_EQ(classPath.items.back().text, ".");
  EXPECT_EQ(classPath[1].text,
            kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/fop-0.20.5/build/fop.jar");

  EXPECT_TRUE(info["jdk_location"].IsNull());
  EXPECT_TRUE(info["jre_bin_location"].IsNull());
  EXPECT_EQ(info["log"]["file"].text, kx_test::RequiredEnv("XDG_DATA_HOME") + "/vm.out");
  EXPECT_TRUE(info["log"]["logging"].boolean);
  EXPECT_EQ(info["configuration"]["directory"].text, kx_test::RequiredEnv("KX170_CONFIG_DIR"));
}

TEST(KxhostInfo, TextIsReadableAtAGlance) {
  ProcessResult result = RunKxhost({"info"});
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* expected :
       {"Host                deployed application", "  service title     Corvenna Java VM Service",
        "  found through     JAVA_HOME (", "JVM                 created here",
        "JDK location        not set", "JRE bin location    not set", "  logging           on",
        "  system.reg        "}) {
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected << "\n" << result.out;
  }
}

// The JVM's console output (the default -verbose:jni) goes to the log file,
// which --no-log keeps empty; info reports the state kxhost set.
TEST(KxhostInfo, NoLogKeepsTheLogFileAway) {
  kx_test::TempDir data;
  Json info = InfoJson({}, {{"XDG_DATA_HOME", data.path()}});
  EXPECT_TRUE(info["log"]["logging"].boolean);
  EXPECT_EQ(kx_test::ReadFile(data / "vm.out").rfind("*** Starting JVM Logging ***", 0), 0u);

  kx_test::TempDir quiet;
  Json off = InfoJson({"--no-log"}, {{"XDG_DATA_HOME", quiet.path()}});
  EXPECT_FALSE(off["log"]["logging"].boolean);
  EXPECT_EQ(kx_test::ReadFile(quiet / "vm.out"), "");
}

TEST(KxhostInfo, LogFileOptionMovesTheLog) {
  kx_test::TempDir dir;
  Json info = InfoJson({"--log-file", dir / "jvm.log"});
  EXPECT_EQ(info["log"]["file"].text, dir / "jvm.log");
}

// Text from outside (here the class path) is escaped and made valid UTF-8.
TEST(KxhostInfo, JsonEscapesEveryText) {
  Json info = InfoJson({"--class-path", "q\"b\\s\tt\x01\xff.jar"});
  EXPECT_EQ(info["class_path"][0].text, "q\"b\\s\tt\x01\xEF\xBF\xBD.jar");
}

TEST(KxhostInfo, UnsetPathIsReportedAsUnset) {
  Json info = InfoJson({}, {{"PATH", std::nullopt}});
  EXPECT_TRUE(info["java_runtime"]["path_before"].IsNull());
  std::string javaHome = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  EXPECT_EQ(info["java_runtime"]["path_after"].text, javaHome + "/lib/server:");
  EXPECT_EQ(info["java_runtime"]["path_added"][0].text, javaHome + "/lib/server");
}

}  // namespace
}  // namespace kxhost_test
