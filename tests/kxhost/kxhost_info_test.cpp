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
  std::string java_home = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  Json info = InfoJson({"--class-path", FixtureJar()});
  EXPECT_EQ(info["module"].get<std::string>(), ModulePath());
  EXPECT_EQ(info["host"]["kind"].get<std::string>(), "deployed application");
  EXPECT_FALSE(info["host"]["development_host"].get<bool>());
  EXPECT_EQ(info["host"]["service_title"].get<std::string>(), "Corvenna Java VM Service");
  EXPECT_EQ(info["host"]["product_key"].get<std::string>(),
            "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0");

  const Json& runtime = info["java_runtime"];
  EXPECT_EQ(runtime["library"].get<std::string>(), java_home + "/lib/server/libjvm.so");
  EXPECT_EQ(runtime["found_through"].get<std::string>(), "JAVA_HOME (" + java_home + ")");
  ASSERT_EQ(runtime["path_added"].size(), 1u);
  EXPECT_EQ(runtime["path_added"][0].get<std::string>(), java_home + "/lib/server");
  EXPECT_EQ(runtime["path_after"].get<std::string>(),
            java_home + "/lib/server:" + runtime["path_before"].get<std::string>());

  EXPECT_TRUE(info["start"]["ok"].get<bool>());
  EXPECT_TRUE(info["start"]["failed_step"].is_null());
  EXPECT_TRUE(info["jvm"]["running"].get<bool>());
  EXPECT_TRUE(info["jvm"]["created_here"].get<bool>());
  EXPECT_EQ(info["jvm"]["java_version"].get<std::string>().rfind(
                std::to_string(JavaFeature()) + ".", 0),
            0u)
      << info["jvm"]["java_version"];
  // The host's class path first, "." last, the built-in jar list between,
  // none of which is there.
  const Json& class_path = info["class_path"];
  ASSERT_GE(class_path.size(), 3u);
  EXPECT_EQ(class_path[0]["path"].get<std::string>(), FixtureJar());
  EXPECT_TRUE(class_path[0]["exists"].get<bool>());
  EXPECT_EQ(class_path.back()["path"].get<std::string>(), ".");
  EXPECT_EQ(class_path[1]["path"].get<std::string>(),
            kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/fop-0.20.5/build/fop.jar");
  EXPECT_FALSE(class_path[1]["exists"].get<bool>());

  EXPECT_TRUE(info["jdk_location"].is_null());
  EXPECT_TRUE(info["jre_bin_location"].is_null());
  EXPECT_EQ(info["log"]["file"].get<std::string>(),
            kx_test::RequiredEnv("XDG_DATA_HOME") + "/vm.out");
  EXPECT_TRUE(info["log"]["logging"].get<bool>());
  EXPECT_EQ(info["configuration"]["directory"].get<std::string>(),
            kx_test::RequiredEnv("KX170_CONFIG_DIR"));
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
  EXPECT_TRUE(info["log"]["logging"].get<bool>());
  EXPECT_EQ(kx_test::ReadFile(data / "vm.out").rfind("*** Starting JVM Logging ***", 0), 0u);

  kx_test::TempDir quiet;
  Json off = InfoJson({"--no-log"}, {{"XDG_DATA_HOME", quiet.path()}});
  EXPECT_FALSE(off["log"]["logging"].get<bool>());
  EXPECT_EQ(kx_test::ReadFile(quiet / "vm.out"), "");
}

TEST(KxhostInfo, LogFileOptionMovesTheLog) {
  kx_test::TempDir dir;
  Json info = InfoJson({"--log-file", dir / "jvm.log"});
  EXPECT_EQ(info["log"]["file"].get<std::string>(), dir / "jvm.log");
}

// Text from outside (here the class path) is escaped and made valid UTF-8.
TEST(KxhostInfo, JsonEscapesEveryText) {
  Json info = InfoJson({"--class-path", "q\"b\\s\tt\x01\xff.jar"});
  EXPECT_EQ(info["class_path"][0]["path"].get<std::string>(), "q\"b\\s\tt\x01\xEF\xBF\xBD.jar");
}

TEST(KxhostInfo, UnsetPathIsReportedAsUnset) {
  Json info = InfoJson({}, {{"PATH", std::nullopt}});
  EXPECT_TRUE(info["java_runtime"]["path_before"].is_null());
  std::string java_home = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  EXPECT_EQ(info["java_runtime"]["path_after"].get<std::string>(), java_home + "/lib/server:");
  EXPECT_EQ(info["java_runtime"]["path_added"][0].get<std::string>(), java_home + "/lib/server");
}

struct OptionCase {
  const char* option;
  const char* source;  // the start of its source
};

void ExpectOptions(const Json& options, const std::vector<OptionCase>& expected) {
  ASSERT_EQ(options.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].option);
    EXPECT_EQ(options[i]["option"].get<std::string>().rfind(expected[i].option, 0), 0u)
        << options[i]["option"].get<std::string>();
    EXPECT_EQ(options[i]["source"].get<std::string>().rfind(expected[i].source, 0), 0u)
        << options[i]["source"].get<std::string>();
  }
}

// The options in the JVM's order with their sources; the built-in defaults
// and the mode they cause on this JDK are said as such (under
// --product-defaults, which keeps them as a deployed application has them).
TEST(KxhostInfo, OptionsComeWithTheirSources) {
  Json info = InfoJson({"--product-defaults", "-Dkx.test=1", "-Xss2m"},
                       {{"JAVA_TOOL_OPTIONS", "-Dtool=1"}});
  ExpectOptions(info["jvm_options"],
                {{"-Dtool=1", "JAVA_TOOL_OPTIONS"},
                 {"vfprintf", "the module: its output hook"},
                 {"exit", "the module: its output hook"},
                 {"-Xmx128m", "built-in default (Java\\KXRTConfig\\KXJVMconfig)"},
                 {"-verbose:jni", "built-in default (Java\\KXRTConfig\\KXJVMconfig)"},
                 {"-Djava.compiler=NONE", "built-in default (Java\\KXRTConfig\\KXJVMprops)"},
                 {"abort", "the module: its abort hook"},
                 {"-Dkx.test=1", "kxhost's command line"},
                 {"-Xss2m", "kxhost's command line"}});
  const ProductDefaultsJvm& jvm = JvmUnderProductDefaults();
  EXPECT_EQ(info["jvm"]["interpreter_only"].get<bool>(), jvm.interpreter_only);
  EXPECT_EQ(info["jvm"]["mode"].get<std::string>().rfind(jvm.mode, 0), 0u) << info["jvm"]["mode"];
  EXPECT_EQ(info["jvm"]["max_heap_bytes"].get<double>(), 128.0 * 1024 * 1024);
  ASSERT_EQ(info["jvm"]["defaults_in_force"].size(), 3u);
  EXPECT_EQ(info["jvm"]["defaults_in_force"][2].get<std::string>(), "-Djava.compiler=NONE");
  // A modular JDK has none of the deployment jars: no boot class path.
  EXPECT_EQ(info["boot_class_path"].size(), 0u);
  ASSERT_EQ(info["command_line_options"].size(), 2u);

  ProcessResult text = RunKxhost({"info", "--product-defaults"});
  for (const char* expected :
       {"  -Xmx128m  <- built-in default (Java\\KXRTConfig\\KXJVMconfig)",
        "  built-in defaults in force: -Xmx128m", "fop-0.20.5/build/fop.jar  (missing)"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }
  EXPECT_EQ(text.out.find("(the interpreter only, no JIT compiler)") != std::string::npos,
            jvm.interpreter_only)
      << text.out;
}

// Keys of the registry replace the defaults: the README's "Speed" lines (a
// larger heap, and a KXJVMprops key without -Djava.compiler=NONE) bring the
// JIT back, and info names each option's key.
TEST(KxhostInfo, ConfiguredOptionsAreNamedByTheirKey) {
  const std::string key =
      "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\";
  kx_test::TempDir config;
  kx_test::WriteFile(config / "system.reg", "Windows Registry Editor Version 5.00\n\n[" + key +
                                                "KXJVMconfig]\n"
                                                "\"Count\"=\"1\"\n\"0\"=\"-Xmx300m\"\n\n[" +
                                                key +
                                                "KXJVMprops]\n"
                                                "\"example.property\"=\"x\"\n");
  Json info = InfoJson({}, {{"KX170_CONFIG_DIR", config.path()}});
  ExpectOptions(info["jvm_options"], {{"vfprintf", "the module"},
                                      {"exit", "the module"},
                                      {"-Xmx300m", "HKEY_LOCAL_MACHINE"},
                                      {"-Dexample.property=x", "HKEY_LOCAL_MACHINE"},
                                      {"abort", "the module"}});
  EXPECT_EQ(info["jvm_options"][2]["source"].get<std::string>(), key + "KXJVMconfig");
  EXPECT_EQ(info["jvm_options"][3]["source"].get<std::string>(), key + "KXJVMconfig or KXJVMprops");
  EXPECT_FALSE(info["jvm"]["interpreter_only"].get<bool>());
  EXPECT_EQ(info["jvm"]["mode"].get<std::string>().rfind("mixed mode", 0), 0u);
  EXPECT_EQ(info["jvm"]["max_heap_bytes"].get<double>(), 300.0 * 1024 * 1024);
  EXPECT_EQ(info["jvm"]["defaults_in_force"].size(), 0u);
  EXPECT_EQ(info["jvm"]["launcher_options"].size(), 0u) << "the configured list stands";
}

// With no option list configured, kxhost adds the JIT and java's own largest
// heap after the built-in defaults, and info says where they came from.
TEST(KxhostInfo, WithoutAnOptionListKxhostRunsAsJava) {
  Json info = InfoJson({"-Dkx.test=1"});
  const Json& options = info["jvm_options"];
  ASSERT_EQ(options.size(), 9u);
  EXPECT_EQ(options[5]["option"].get<std::string>(), "abort");
  for (size_t i : {6u, 7u}) {
    EXPECT_EQ(options[i]["source"].get<std::string>().rfind("kxhost, as java", 0), 0u)
        << options[i]["source"].get<std::string>();
  }
  EXPECT_EQ(options[6]["option"].get<std::string>(), "-Xmixed");
  EXPECT_EQ(options[8]["option"].get<std::string>(), "-Dkx.test=1");
  ASSERT_EQ(info["jvm"]["launcher_options"].size(), 2u);
  EXPECT_FALSE(info["jvm"]["interpreter_only"].get<bool>());

  // The same largest heap as under java.
  std::vector<std::string> args = {"-cp", FixtureJar(), "kxtest.Props"};
  ProcessResult java = RunJava(args);
  args.insert(args.begin(), "run");
  ProcessResult kxhost = RunKxhost(args);
  EXPECT_EQ(kxhost.out, java.out);
  // java passes no java.compiler property, so the JVM warns of none; under
  // --product-defaults the JVM's own notes stay.
  EXPECT_EQ(kxhost.err, java.err);
  ProcessResult product =
      RunKxhost({"--product-defaults", "run", "-cp", FixtureJar(), "kxtest.Props", "java.vm.info"});
  EXPECT_EQ(Lines(product.out).at(0).rfind("java.vm.info=" + JvmUnderProductDefaults().mode, 0),
            0u)
      << product.out;
  EXPECT_EQ(product.err, JvmUnderProductDefaults().err);
}

}  // namespace
}  // namespace kxhost_test
