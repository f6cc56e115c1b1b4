// kxhost.exe under Wine against the real JVM, run as a user runs it: a
// static call, a main class with non-ASCII text and arguments, the exit
// status of System.exit and of an exception, and what info tells of the
// runtime, how it was found and which key the host reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/windows/jvm/jvm_machine.h"
#include "tests/windows/support/win_registry.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using kx_win_test::RegistryKey;

std::string Jar() { return kx_test::RequiredEnv("KX_TEST_KXHOST_JAR"); }

struct Result {
  int status = -1;
  std::string output;
};

class WinKxhost : public testing::Test {
 protected:
  void SetUp() override { kx_win_jvm::ResetMachine(); }

  // kxhost.exe as name in a folder of its own, with the DLLs beside it.
  Result Kxhost(const std::vector<std::string>& args, const std::string& name = "kxhost.exe") {
    Result result;
    const std::string program =
        kx_win_test::InstallHost(kx_win_test::OutDir() + "\\kxhost.exe", folder_.path(), name);
    result.output = kx_win_test::Run(program, args, &result.status);
    return result;
  }

  kx_test::TempDir folder_;
};

TEST_F(WinKxhost, CallPrintsTheResult) {
  Result max = Kxhost({"call", "java.lang.Math", "max", "(II)I", "3", "7"});
  EXPECT_EQ(0, max.status) << max.output;
  EXPECT_EQ("7\n", max.output);
  Result greet = Kxhost({"call", "-cp", Jar(), "kxwin.Greeting", "greet",
                         "(Ljava/lang/String;)Ljava/lang/String;", "w\xC3\xB6rld"});
  EXPECT_EQ(0, greet.status) << greet.output;
  EXPECT_EQ("hello, w\xC3\xB6rld\n", greet.output);
}

// The class's own output, non-ASCII included, and the arguments unchanged.
// (This JVM writes a character outside the BMP as two encoded surrogates, so
// the text keeps to the BMP.)
TEST_F(WinKxhost, RunPassesArgumentsAndTextThrough) {
  Result run = Kxhost({"run", "-cp", Jar(), "kxwin.Greeting", "w\xC3\xB6rld", "two words"});
  EXPECT_EQ(0, run.status) << run.output;
  EXPECT_EQ(0u, run.output.find("Gr\xC3\xBC\xC3\x9F"
                                "e, \xE4\xB8\x96\xE7\x95\x8C "))
      << run.output;
  EXPECT_NE(std::string::npos, run.output.find("\narg: w\xC3\xB6rld\narg: two words\n"))
      << run.output;
}

TEST_F(WinKxhost, TheStatusIsJavasOrOneAfterAnException) {
  Result exit = Kxhost({"run", "-cp", Jar(), "kxwin.Greeting", "exit 3"});
  EXPECT_EQ(3, exit.status) << exit.output;
  Result thrown = Kxhost({"run", "-cp", Jar(), "kxwin.Greeting", "throw"});
  EXPECT_EQ(1, thrown.status) << thrown.output;
  EXPECT_NE(std::string::npos, thrown.output.find("IllegalStateException: thrown by main"))
      << thrown.output;
  Result missing = Kxhost({"run", "kxwin.NotThere"});
  EXPECT_EQ(1, missing.status) << missing.output;
  EXPECT_NE(std::string::npos, missing.output.find("kxwin.NotThere")) << missing.output;
  Result usage = Kxhost({"run", "--no-such-option", "kxwin.Greeting"});
  EXPECT_EQ(2, usage.status) << usage.output;
}

struct InfoCase {
  const char* label;
  const char* host;
  bool java_home;
  bool javasoft;
  bool beside;
  const char* found;  // the "found through" line starts so
  const char* key;    // the product key line's value
};

TEST_F(WinKxhost, InfoNamesTheRuntimeHowItWasFoundAndTheKey) {
  const InfoCase cases[] = {
      {"JAVA_HOME", "kxhost.exe", true, false, false, "JAVA_HOME (",
       "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0"},
      {"the JavaSoft key", "kxhost.exe", false, true, false, "the JavaSoft registry entry",
       "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0"},
      {"beside the module", "kxhost.exe", false, false, true, "a runtime beside the module",
       "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0"},
      {"a Lumisheet tool", "fj170.exe", false, false, false, "the product registry",
       "HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Lumisheet\\17.0"},
  };
  const std::string lumisheet = "HKLM\\Software\\Vorlane\\Lumisheet\\17.0\\Java";
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.label);
    kx_test::TempDir root;
    kx_win_test::CopyFileTo(kx_win_jvm::RuntimeLibrary(), root / "home\\bin\\server\\jvm.dll");
    std::vector<RegistryKey> keys = {
        {lumisheet,
         {{"JDKLocation", "C:\\KxNoJdk"}, {"JREBinLocation", root / "home\\bin\\server"}}},
        {lumisheet + "\\KXIDEConfig\\KXSysclasspath", {{"Count", "0"}}},
        {lumisheet + "\\KXIDEConfig\\KXJVMconfig", {{"Count", "0"}}},
        {lumisheet + "\\KXIDEConfig\\KXJVMprops", {}}};
    if (c.javasoft) {
      for (const RegistryKey& key : kx_win_test::JavaSoftKeys(root / "home")) keys.push_back(key);
    }
    kx_win_test::ReplaceModuleRegistry(keys);
    kx_test::SetEnv("JAVA_HOME", c.java_home ? (root / "home").c_str() : nullptr);
    if (c.beside) {
      kx_win_test::CopyFileTo(kx_win_jvm::RuntimeLibrary(), folder_ / "jre\\bin\\server\\jvm.dll");
    }
    Result info = Kxhost({"info"}, c.host);
    EXPECT_EQ(0, info.status) << info.output;
    EXPECT_NE(std::string::npos, info.output.find("  found through     " + std::string(c.found)))
        << info.output;
    EXPECT_NE(std::string::npos, info.output.find("  product key       " + std::string(c.key)))
        << info.output;
    EXPECT_NE(std::string::npos, info.output.find("\\jvm.dll")) << info.output;
    EXPECT_EQ(std::string::npos, info.output.find("did not start"))
        << "the JVM runs, whatever it does not report: " << info.output;
    if (c.beside) DeleteFileW(kx_win_test::Wide(folder_ / "jre\\bin\\server\\jvm.dll").c_str());
  }
}

// No runtime anywhere: status 1, and where it looked.
TEST_F(WinKxhost, InfoWithoutARuntimeSaysWhereItLooked) {
  kx_test::SetEnv("JAVA_HOME", nullptr);
  Result info = Kxhost({"info"});
  EXPECT_EQ(1, info.status) << info.output;
  EXPECT_NE(std::string::npos,
            info.output.find("none: JAVA_HOME is not set, the JavaSoft registry entry"))
      << info.output;
}

}  // namespace
