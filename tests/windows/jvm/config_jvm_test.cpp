// The configuration as the real JVM gets it: the probe host of the
// configuration suite (tests/config/config_probe.cpp, the module linked in)
// copied under the executable names of a deployed application and of the
// product's tools, each with the keys it reads in the Wine registry, starts
// the JVM and prints what Java sees. A start problem of a tool is shown in a box
// (the probe's replaceable message box prints it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/windows/jvm/jvm_machine.h"
#include "tests/windows/support/win_registry.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using kx_win_test::LineValue;
using kx_win_test::RegistryKey;

const std::string kCorvenna = "HKLM\\Software\\Vorlane\\Corvenna\\17.0\\Java";
const std::string kLumisheet = "HKLM\\Software\\Vorlane\\Lumisheet\\17.0\\Java";

using kx_win_jvm::JavaHome;

// A tool's branch: the JDK and JRE locations, its class path, options and
// properties; "which" tells the values apart.
std::vector<RegistryKey> ToolKeys(const std::string& java, const std::string& which) {
  return {
      {java, {{"JDKLocation", "C:\\KxNoJdk"}, {"JREBinLocation", JavaHome() + "\\bin\\server"}}},
      {java + "\\KXIDEConfig\\KXSysclasspath",
       {{"Count", "1"}, {"0", "C:\\ide\\" + which + ".jar"}}},
      {java + "\\KXIDEConfig\\KXJVMconfig", {{"Count", "1"}, {"0", "-Dkx.option=" + which}}},
      {java + "\\KXIDEConfig\\KXJVMprops", {{"kx.property", which + " property"}}},
  };
}

struct ConfigCase {
  const char* label;
  const char* host;
  std::vector<RegistryKey> keys;
  const char* option;    // kx.option as Java sees it
  const char* property;  // kx.property
  const char* compiler;  // java.compiler: NONE on the built-in defaults
  const char* class_path_entry;
};

class WinJvmConfig : public testing::Test {
 protected:
  void SetUp() override { kx_win_jvm::ResetMachine(); }

  std::string Probe(const std::string& host, const std::vector<std::string>& commands) {
    kx_test::TempDir directory;
    std::string program = kx_win_test::InstallHost(kx_test::RequiredEnv("KX_TEST_CONFIG_PROBE"),
                                                   directory.path(), host);
    return kx_win_test::Run(program, commands);
  }
};

TEST_F(WinJvmConfig, EachHostStartsJavaWithTheKeysItReads) {
  std::vector<RegistryKey> user = {{"HKCU\\Software\\Vorlane\\Corvenna\\17.0\\ClassPath",
                                    {{"Count", "1"}, {"0", "C:\\user\\first.jar"}}}};
  std::vector<RegistryKey> corvenna_tool = ToolKeys(kCorvenna, "corvenna-tool");
  corvenna_tool.insert(corvenna_tool.end(), user.begin(), user.end());
  const ConfigCase cases[] = {
      {"a deployed application, its own lists",
       "app.exe",
       {{kCorvenna + "\\KXRTConfig\\KXJVMconfig",
         {{"Count", "2"}, {"0", "-Xmx64m"}, {"1", "-Dkx.option=from-KXJVMconfig"}}},
        {kCorvenna + "\\KXRTConfig\\KXJVMprops", {{"kx.property", "from KXJVMprops"}}}},
       "from-KXJVMconfig",
       "from KXJVMprops",
       "<null>",
       "C:\\host\\classes;"},
      {"a deployed application, the built-in defaults",
       "app.exe",
       {},
       "<null>",
       "<null>",
       "NONE",
       "C:\\host\\classes;"},
      {"a Corvenna tool", "kx170.exe", corvenna_tool, "corvenna-tool", "corvenna-tool property",
       "<null>", ";C:\\user\\first.jar;"},
      {"a Lumisheet tool", "fj170.exe", ToolKeys(kLumisheet, "lumisheet-tool"), "lumisheet-tool",
       "lumisheet-tool property", "<null>", ";C:\\ide\\lumisheet-tool.jar;"},
  };
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.label);
    kx_win_test::ReplaceModuleRegistry(c.keys);
    const std::string output = Probe(c.host, {"create", "C:\\host\\classes", "kx.option",
                                              "kx.property", "java.compiler", "java.class.path"});
    EXPECT_EQ("0x00000000", LineValue(output, "create")) << output;
    EXPECT_EQ(c.option, LineValue(output, "property.kx.option")) << output;
    EXPECT_EQ(c.property, LineValue(output, "property.kx.property")) << output;
    EXPECT_EQ(c.compiler, LineValue(output, "property.java.compiler")) << output;
    EXPECT_NE(std::string::npos,
              LineValue(output, "property.java.class.path").find(c.class_path_entry))
        << output;
    EXPECT_EQ(std::string::npos, output.find("box=")) << output;
  }
}

// The runtime found through the JavaSoft key at bin\client, a home without
// the deployment jars: no boot class path option, and the JVM starts.
TEST_F(WinJvmConfig, RuntimeWithoutDeploymentJarsGetsNoBootClassPath) {
  kx_test::TempDir home;
  kx_win_test::CopyFileTo(kx_win_jvm::RuntimeLibrary(), home / "bin\\client\\jvm.dll");
  kx_test::SetEnv("JAVA_HOME", nullptr);
  kx_win_test::ReplaceModuleRegistry(kx_win_test::JavaSoftKeys(home.path()));
  const std::string output = Probe("app.exe", {"options", "-", "create", "-", "java.version"});
  EXPECT_EQ("vfprintf", LineValue(output, "option1")) << output;
  EXPECT_EQ(std::string::npos, output.find("-Xbootclasspath")) << output;
  EXPECT_EQ("0x00000000", LineValue(output, "create")) << output;
  EXPECT_NE("<null>", LineValue(output, "property.java.version")) << output;
}

// A tool whose branch lacks a key does not start the JVM and says which key,
// once, in a box.
TEST_F(WinJvmConfig, ToolWithoutItsKeysSaysSoInABox) {
  std::vector<RegistryKey> keys = ToolKeys(kCorvenna, "incomplete");
  keys.pop_back();  // no KXJVMprops
  kx_win_test::ReplaceModuleRegistry(keys);
  const std::string output = Probe("kx170.exe", {"create", "-"});
  EXPECT_EQ("0x80004005", LineValue(output, "create")) << output;
  EXPECT_EQ(
      "Corvenna Java VM Service|Error initializing Java VM.\\nCould not find Registry key:"
      "\\nHKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXIDEConfig\\KXJVMprops",
      LineValue(output, "box"))
      << output;
  EXPECT_EQ(output.find("box="), output.rfind("box=")) << "told twice: " << output;
}

}  // namespace
