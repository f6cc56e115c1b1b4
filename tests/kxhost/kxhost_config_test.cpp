// The example system.reg of the README (examples/config/system.reg) does what
// the README says, for a deployed application and for a product tool.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/kxhost/json_check.h"
#include "tests/kxhost/kxhost_process.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

constexpr char kExampleJdk[] = "/usr/lib/jvm/java-17-openjdk-amd64";
constexpr char kExampleJar[] = "/opt/example/lib/example.jar";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The README's file in a fresh configuration directory, its JDK and jar
// paths pointed at this machine's JDK and the test classes.
class ExampleConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string example = kx_test::ReadFile(kx_test::RequiredEnv("KX_TEST_SOURCE_DIR") +
                                            "/examples/config/system.reg");
    ASSERT_NE(example.find(kExampleJar), std::string::npos);
    example = Replace(example, kExampleJdk, kx_test::RequiredEnv("KX_TEST_JAVA_HOME"));
    kx_test::WriteFile(config_ / "system.reg", Replace(example, kExampleJar, FixtureJar()));
  }

  ProcessResult Run(const std::string& program, const std::vector<std::string>& args) {
    return kxhost_test::Run(program, args, {{"KX170_CONFIG_DIR", config_.path()}});
  }

  std::string Property(const std::string& program, const std::string& name) {
    ProcessResult result =
        Run(program, {"--module", ModulePath(), "call", "java.lang.System", "getProperty",
                      "(Ljava/lang/String;)Ljava/lang/String;", name});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  // program's info --json report into *info.
  void Info(const std::string& program, Json* info) {
    ProcessResult result = Run(program, {"--module", ModulePath(), "info", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::string error;
    ASSERT_TRUE(ParseJson(result.out, info, &error)) << error;
  }

  // kxhost under a product tool's file name.
  std::string ToolCopy(const std::string& name) {
    std::string copy = tools_ / name;
    std::filesystem::copy_file(KxhostPath(), copy);
    return copy;
  }
  // A link of that name to kxhost (in a folder of its own, beside copies).
  std::string ToolLink(const std::string& name) {
    std::filesystem::create_directories(tools_ / "links");
    std::string link = std::filesystem::path(tools_ / "links") / name;
    std::filesystem::create_symlink(KxhostPath(), link);
    return link;
  }

  kx_test::TempDir config_;
  kx_test::TempDir tools_;
};

TEST_F(ExampleConfigTest, DeployedApplicationGetsTheOptionsAndProperties) {
  EXPECT_EQ(Property(KxhostPath(), "example.option"), "from-KXJVMconfig\n");
  EXPECT_EQ(Property(KxhostPath(), "example.property"), "from-KXJVMprops\n");
}

// The tool as a copy of kxhost under its name, and as a link of that name
// to kxhost (the module, and so kxhost's report, take the name the program
// was started by).
TEST_F(ExampleConfigTest, ProductToolFindsJavaAndTheClassPathEntry) {
  for (const std::string& tool : {ToolCopy("kx170"), ToolLink("kx170")}) {
    SCOPED_TRACE(tool);
    EXPECT_EQ(Property(tool, "example.property"), "from-KXJVMprops\n");

    // The jar named in KXSysclasspath is on the class path without --class-path.
    ProcessResult call =
        Run(tool, {"--module", ModulePath(), "call", "kxtest.Calls", "negate", "(I)I", "5"});
    EXPECT_EQ(call.status, 0) << call.err;
    EXPECT_EQ(call.out, "-5\n");

    Json info;
    ASSERT_NO_FATAL_FAILURE(Info(tool, &info));
    std::string java_home = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
    EXPECT_EQ(info["host"]["kind"].get<std::string>(), "development host");
    EXPECT_TRUE(info["host"]["development_host"].get<bool>());
    EXPECT_EQ(info["jdk_location"].get<std::string>(), java_home);
    EXPECT_EQ(info["jre_bin_location"].get<std::string>(), java_home + "/lib/server");
    EXPECT_EQ(info["java_runtime"]["path_added"][0].get<std::string>(), java_home + "/bin");
    EXPECT_EQ(info["java_runtime"]["path_added"][1].get<std::string>(), java_home + "/lib/server");
    EXPECT_NE(info["java_runtime"]["found_through"].get<std::string>().find("product registry"),
              std::string::npos);
  }
}

// The same keys under the Lumisheet product: a Lumisheet tool reads those.
TEST_F(ExampleConfigTest, LumisheetToolReadsItsOwnKey) {
  std::string corvenna = kx_test::ReadFile(config_ / "system.reg");
  kx_test::WriteFile(config_ / "system.reg", Replace(corvenna, "\\Corvenna\\", "\\Lumisheet\\"));
  Json info;
  ASSERT_NO_FATAL_FAILURE(Info(ToolCopy("fj170"), &info));
  EXPECT_EQ(info["host"]["product_family"].get<std::string>(), "Lumisheet");
  EXPECT_EQ(info["host"]["service_title"].get<std::string>(), "Lumisheet Java VM Service");
  EXPECT_EQ(info["host"]["product_key"].get<std::string>(),
            "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Lumisheet\\17.0");
  EXPECT_EQ(info["jdk_location"].get<std::string>(), kx_test::RequiredEnv("KX_TEST_JAVA_HOME"));
}

// An option in system.reg that the JVM refuses: kxhost says so with the
// JVM's own message and where its log is, and info tells the same step.
TEST(KxhostConfig, BadOptionInTheRegistryGivesTheJvmsMessage) {
  kx_test::TempDir config;
  kx_test::TempDir data;
  kx_test::WriteFile(
      config / "system.reg",
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\n"
      "\"Count\"=\"1\"\n\"0\"=\"-Xmxbogus\"\n");
  std::vector<EnvChange> env = {{"KX170_CONFIG_DIR", config.path()},
                                {"XDG_DATA_HOME", data.path()}};
  ProcessResult result = RunKxhost({"call", "java.lang.Math", "max", "(II)I", "3", "7"}, env);
  ExpectJvmRefused(result, "Invalid maximum heap size: -Xmxbogus", data / "vm.out");

  ProcessResult info = RunKxhost({"info", "--json"}, env);
  EXPECT_EQ(info.status, 1);
  Json json;
  std::string error;
  ASSERT_TRUE(ParseJson(info.out, &json, &error)) << error;
  EXPECT_EQ(json["start"]["failed_step"].get<std::string>(), "start the Java VM");
  ASSERT_EQ(json["start"]["jvm_messages"].size(), 1u);
  EXPECT_EQ(json["start"]["jvm_messages"][0].get<std::string>(),
            "Invalid maximum heap size: -Xmxbogus");
  EXPECT_EQ(json["java_runtime"]["library"].get<std::string>(),
            kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "/lib/server/libjvm.so");
}

}  // namespace
}  // namespace kxhost_test
