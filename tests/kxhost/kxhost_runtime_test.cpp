// Finding Java without settings, as on a plain Linux machine: JAVA_HOME
// unset and no configuration. The machine's /usr/lib/jvm is replaced for
// the test (tests/support/system_java.h), so each case sees exactly the
// default runtime it names.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include "tests/kxhost/json_check.h"
#include "tests/kxhost/kxhost_process.h"
#include "tests/support/system_java.h"
#include "tests/support/test_support.h"

namespace kxhost_test {
namespace {

// Nothing of the test's JDK in the environment.
std::vector<EnvChange> PlainMachine(const std::string& path) {
  return {{"JAVA_HOME", std::nullopt}, {"PATH", path}};
}

Json ParsedInfo(const ProcessResult& result) {
  Json info;
  std::string error;
  EXPECT_TRUE(ParseJson(result.out, &info, &error)) << error << "\n" << result.out;
  return info;
}

TEST(KxhostRuntime, SystemDefaultRuntimeIsFoundWithoutSettings) {
  std::string jdk = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(&jdk);
  ProcessResult result = RunKxhost({"call", "java.lang.Math", "max", "(II)I", "3", "7"},
                                   PlainMachine(kx_test::kPathWithoutJava));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "7\n");

  ProcessResult info = RunKxhost({"info", "--json"}, PlainMachine(kx_test::kPathWithoutJava));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(ParsedInfo(info)["java_runtime"]["found_through"].get<std::string>(),
            std::string("the system's default runtime (") + kx_test::kSystemJavaHome + ")");
}

// Without /usr/lib/jvm/default-java: the java on PATH, through its links.
TEST(KxhostRuntime, JavaOnPathIsFoundWithoutSettings) {
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  std::string jdk = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  // The launcher's links resolved, as the module resolves them: where the
  // machine has a default runtime, the namespace that hides it makes the
  // JDK's folder a link.
  char resolved[PATH_MAX];
  ASSERT_NE(realpath(jdk.c_str(), resolved), nullptr) << jdk;
  const std::string home = resolved;
  ProcessResult info = RunKxhost({"info", "--json"}, PlainMachine(jdk + "/bin"));
  ASSERT_EQ(info.status, 0) << info.err;
  Json json = ParsedInfo(info);
  EXPECT_EQ(
      json["java_runtime"]["found_through"].get<std::string>(),
      "the system's default runtime (the java on PATH, " + jdk + "/bin/java -> " + home + ")");
  EXPECT_EQ(json["java_runtime"]["path_added"][0].get<std::string>(), home + "/lib/server");
}

// No Java at all: info says so, with the rest of its report, and ends with 1.
TEST(KxhostRuntime, InfoWithoutJavaSaysWhichStepFailed) {
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  ProcessResult result = RunKxhost({"info", "--json"}, PlainMachine(kx_test::kPathWithoutJava));
  EXPECT_EQ(result.status, 1);
  Json info = ParsedInfo(result);
  EXPECT_FALSE(info["start"]["ok"].get<bool>());
  EXPECT_EQ(info["start"]["failed_step"].get<std::string>(), "find a Java runtime");
  EXPECT_EQ(info["java_runtime"]["found_through"].get<std::string>(),
            "none: JAVA_HOME is not set, there is no /usr/lib/jvm/default-java and no java on "
            "PATH");
  EXPECT_TRUE(info["java_runtime"]["library"].is_null());
  EXPECT_FALSE(info["jvm"]["running"].get<bool>());
  EXPECT_TRUE(info["jvm_options"].is_null());
  EXPECT_TRUE(info["class_path"].is_null());
  // What needs no JVM is all there.
  EXPECT_EQ(info["host"]["kind"].get<std::string>(), "deployed application");
  EXPECT_EQ(info["module"].get<std::string>(), ModulePath());
  EXPECT_EQ(info["log"]["file"].get<std::string>(),
            kx_test::RequiredEnv("XDG_DATA_HOME") + "/vm.out");
  EXPECT_EQ(LastLine(result.err),
            "kxhost: KX_CreateJavaVM failed with 0x80004005: no Java runtime was found (JAVA_HOME "
            "is not set, there is no /usr/lib/jvm/default-java and no java on PATH)");

  ProcessResult text = RunKxhost({"info", "-Dkx.test=1"}, PlainMachine(kx_test::kPathWithoutJava));
  EXPECT_EQ(text.status, 1);
  for (const char* expected :
       {"Start               failed at step 'find a Java runtime'",
        "Java runtime        none loaded", "JVM                 not started",
        "JVM options         not known: the Java VM did not start",
        "  -Dkx.test=1  (kxhost's command line)", "Host                deployed application"}) {
    EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
  }
}

}  // namespace
}  // namespace kxhost_test
