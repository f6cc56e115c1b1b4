// The configuration object on Windows, driven through its real inputs: the
// Wine registry (filled by registry_fill.cmake), the environment, directory
// trees with a JVM.DLL, kx170.ini, and the probe host
// (tests/config/config_probe.cpp) run under the executable names that host
// detection looks for. The expected
// texts are the Windows ones: "\" and ";" separators, upper-cased boot class
// path directories, the product's .exe names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using kx_win_test::LineValue;

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A host folder of its own for every test, with the probe installed under
// the name given and the DLLs beside it; the environment starts without
// JAVA_HOME and CLASSPATH and with a PATH of one entry.
class WinConfig : public testing::Test {
 protected:
  void SetUp() override {
    kx_test::SetEnv("JAVA_HOME", nullptr);
    kx_test::SetEnv("CLASSPATH", nullptr);
    kx_test::SetEnv("PATH", "C:\\windows\\system32");
    kx_test::SetEnv("KX170_CONFIG_DIR", config_.path().c_str());
  }

  std::string Probe(const std::string& host, const std::vector<std::string>& commands,
                    int* status = nullptr) {
    std::string program = kx_win_test::InstallHost(kx_test::RequiredEnv("KX_TEST_CONFIG_PROBE"),
                                                   app_.path(), host);
    return kx_win_test::Run(program, commands, status);
  }

  // A Java home whose given candidate folders hold a copy of the fixture
  // runtime as JVM.DLL.
  std::string MakeJavaHome(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
      kx_win_test::CopyFileTo(kx_win_test::FixtureDir() + "\\full\\jvm.dll",
                              java_ / (candidate + "\\JVM.DLL"));
    }
    return java_.path();
  }

  kx_test::TempDir app_;
  kx_test::TempDir config_;
  kx_test::TempDir java_;
};

TEST_F(WinConfig, HostDetectionByExecutableName) {
  struct {
    const char* host;
    const char* flags;
    const char* title;
  } cases[] = {
      {"app.exe", "dev=0 java=0 corvenna=1", "Corvenna Java VM Service"},
      {"kx170.exe", "dev=1 java=0 corvenna=1", "Corvenna Java VM Service"},
      {"ZH170.EXE", "dev=1 java=0 corvenna=1", "Corvenna Java VM Service"},
      {"fj170.exe", "dev=1 java=0 corvenna=0", "Lumisheet Java VM Service"},
      {"wq170.exe", "dev=1 java=0 corvenna=0", "Lumisheet Java VM Service"},
      {"javaw.exe", "dev=1 java=1 corvenna=1", "Corvenna Java VM Service"},
      {"Eclipse.exe", "dev=1 java=1 corvenna=1", "Corvenna Java VM Service"},
      {"java.exe", "dev=0 java=0 corvenna=1", "Corvenna Java VM Service"},
      {"kx170", "dev=0 java=0 corvenna=1", "Corvenna Java VM Service"},
  };
  for (const auto& c : cases) {
    std::string output = Probe(c.host, {});
    EXPECT_EQ(c.flags, LineValue(output, "flags")) << c.host << "\n" << output;
    EXPECT_EQ(c.title, LineValue(output, "title")) << c.host;
  }
}

TEST_F(WinConfig, LogFileInTheLocalApplicationData) {
  std::string log = LineValue(Probe("app.exe", {}), "log");
  ASSERT_GT(log.size(), 10u) << log;
  EXPECT_EQ(log.substr(1, 2), ":\\") << log;
  EXPECT_EQ(log.substr(log.size() - 7), "\\vm.out") << log;
  EXPECT_EQ(std::string::npos, log.find("\\\\")) << "no doubled separator: " << log;
}

TEST_F(WinConfig, WebConfigurationNamesTheLog) {
  kx_test::WriteFile(config_ / "kx170.ini",
                     "[KX]\r\nUseJvmWebConfig=1\r\n[Web]\r\nJvmLogFile=D:\\logs\\jvm.log\r\n");
  EXPECT_EQ("D:\\logs\\jvm.log", LineValue(Probe("app.exe", {}), "log"));
  kx_test::WriteFile(config_ / "kx170.ini", "[KX]\r\nUseJvmWebConfig=1\r\n");
  EXPECT_EQ("vm.out", LineValue(Probe("app.exe", {}), "log"));
}

TEST_F(WinConfig, RuntimeFromJavaHomeCandidatesInOrder) {
  struct {
    const char* name;
    std::vector<std::string> present;
    const char* chosen;
  } cases[] = {
      {"bin client first", {"BIN\\CLIENT", "JRE\\BIN\\SERVER"}, "\\BIN\\CLIENT"},
      {"bin server", {"BIN\\SERVER", "JRE\\BIN\\CLIENT"}, "\\BIN\\SERVER"},
      {"jre classic last", {"JRE\\BIN\\CLASSIC"}, "\\JRE\\BIN\\CLASSIC"},
  };
  for (const auto& c : cases) {
    kx_test::TempDir home;
    for (const std::string& candidate : c.present) {
      kx_win_test::CopyFileTo(kx_win_test::FixtureDir() + "\\full\\jvm.dll",
                              home / (candidate + "\\JVM.DLL"));
    }
    kx_test::SetEnv("JAVA_HOME", home.path().c_str());
    std::string output = Probe("app.exe", {"locate"});
    std::string directory = home.path() + c.chosen;
    EXPECT_EQ("1", LineValue(output, "locate")) << c.name;
    EXPECT_EQ(directory + ";C:\\windows\\system32", LineValue(output, "path")) << c.name;
    EXPECT_EQ(Upper(directory + "\\jvm.dll"), Upper(LineValue(output, "runtime"))) << c.name;
  }
}

TEST_F(WinConfig, RuntimeFromTheJavaSoftKeyWithoutJavaHome) {
  kx_test::SetEnv("PATH", nullptr);
  std::string output = Probe("app.exe", {"locate"});
  EXPECT_EQ("C:\\Java\\JRE\\BIN\\CLIENT;", LineValue(output, "path")) << output;
  EXPECT_EQ("C:\\JAVA\\JRE\\BIN\\CLIENT\\JVM.DLL", Upper(LineValue(output, "runtime")));
}

TEST_F(WinConfig, SettingSkipsJavaHomeForTheModuleFolder) {
  kx_test::SetEnv("JAVA_HOME", MakeJavaHome({"BIN\\CLIENT"}).c_str());
  kx_test::WriteFile(config_ / "kx170.ini", "[KX]\r\nKXJRENOTUSECURRENT=1\r\n");
  kx_win_test::CopyFileTo(kx_win_test::FixtureDir() + "\\full\\jvm.dll",
                          app_ / "JRE\\BIN\\SERVER\\JVM.DLL");
  std::string output = Probe("app.exe", {"locate"});
  EXPECT_EQ(app_.path() + "\\JRE\\BIN\\SERVER;C:\\windows\\system32", LineValue(output, "path"))
      << output;
}

TEST_F(WinConfig, DevelopmentHostTakesTheProductLocations) {
  kx_test::SetEnv("JAVA_HOME", MakeJavaHome({"BIN\\CLIENT"}).c_str());
  std::string output = Probe("kx170.exe", {"locate"});
  EXPECT_EQ("1", LineValue(output, "locate"));
  EXPECT_EQ("C:\\KxNoJdk\\BIN;C:\\KxNoJre\\bin;C:\\windows\\system32", LineValue(output, "path"));
  EXPECT_EQ("<none>", LineValue(output, "runtime"));
}

TEST_F(WinConfig, ClassPathOfADeployedApplication) {
  std::string jars;
  for (const char* jar :
       {"\\fop-0.20.5\\build\\fop.jar", "\\fop-0.20.5\\lib\\batik.jar",
        "\\fop-0.20.5\\lib\\xalan-2.4.1.jar", "\\fop-0.20.5\\lib\\xercesImpl-2.2.1.jar",
        "\\fop-0.20.5\\lib\\xml-apis.jar", "\\fop-0.20.5\\lib\\avalon-framework-cvs-20020806.jar",
        "\\fop-0.20.5\\lib\\logkit-1.0.jar", "\\fop-0.20.5\\lib\\jimi-1.0.jar",
        "\\kxejbclient170.jar", "\\kxjdbc12170.jar"}) {
    jars += app_.path() + jar + ";";
  }
  EXPECT_EQ(jars + ".", LineValue(Probe("app.exe", {"classpath"}), "classpath"));

  kx_test::WriteFile(app_ / "JRE\\LIB\\rt.jar", "");
  kx_test::SetEnv("CLASSPATH", "C:\\env\\a.jar;C:\\env\\b.jar");
  EXPECT_EQ(app_.path() + "\\JRE\\LIB\\rt.jar;" + jars + "C:\\env\\a.jar;C:\\env\\b.jar;.",
            LineValue(Probe("app.exe", {"classpath"}), "classpath"));
}

TEST_F(WinConfig, ClassPathOfADevelopmentHostFromTheRegistry) {
  std::string path = LineValue(Probe("kx170.exe", {"classpath"}), "classpath");
  EXPECT_EQ(0u, path.find("C:\\KxNoJdk\\JRE\\LIB\\rt.jar;C:\\KxNoJdk\\LIB\\tools.jar;")) << path;
  EXPECT_NE(std::string::npos, path.find(";C:\\ide\\lib\\ide.jar;")) << path;
  EXPECT_NE(std::string::npos, path.find(";C:\\user\\first.jar;C:\\user\\second.jar;")) << path;
  EXPECT_EQ(path.size() - 2, path.rfind(";.")) << path;
}

TEST_F(WinConfig, MissingProductKeyIsShownInABox) {
  std::string output = Probe("fj170.exe", {"classpath"});
  EXPECT_EQ("<failed>", LineValue(output, "classpath")) << output;
  std::string box = LineValue(output, "box");
  EXPECT_EQ(0u, box.find("Lumisheet Java VM Service|Error initializing Java VM.\\n"
                         "Could not find Registry key:\\nHKEY_LOCAL_MACHINE\\Software\\Vorlane\\Lumisheet\\17.0"))
      << box;
}

// A Java host whose product key lacks the development branch cannot build
// its options, and says which key is missing, once, in a box.
TEST_F(WinConfig, MissingOptionKeyIsShownInABox) {
  std::string output = Probe("javaw.exe", {"options", "-", "options", "-"});
  EXPECT_EQ("<failed>", LineValue(output, "options")) << output;
  EXPECT_EQ(
      "Corvenna Java VM Service|Error initializing Java VM.\\nCould not find Registry key:"
      "\\nHKEY_LOCAL_MACHINE\\Software\\Vorlane\\Benchloft\\2.0\\DBComponents\\Java"
      "\\KXIDEConfig\\KXJVMprops",
      LineValue(output, "box"))
      << output;
  EXPECT_EQ(output.find("box="), output.rfind("box=")) << "told twice: " << output;
}

TEST_F(WinConfig, DefaultOptionsWithTheBootClassPathOfTheRuntime) {
  kx_test::SetEnv("JAVA_HOME", "C:\\Java");
  std::string output = Probe("app.exe", {"options", "C:\\host\\classes"});
  ASSERT_EQ("8", LineValue(output, "options")) << output;
  EXPECT_EQ(0u, LineValue(output, "option0").find("-Djava.class.path=C:\\host\\classes;"));
  // The fixture's JRE\LIB holds two of the three deployment jars.
  EXPECT_EQ("-Xbootclasspath/a:C:\\JAVA\\JRE\\LIB\\deploy.jar;C:\\JAVA\\JRE\\LIB\\plugin.jar",
            LineValue(output, "option1"));
  EXPECT_EQ("vfprintf", LineValue(output, "option2"));
  EXPECT_EQ("exit", LineValue(output, "option3"));
  EXPECT_EQ("-Xmx128m", LineValue(output, "option4"));
  EXPECT_EQ("-verbose:jni", LineValue(output, "option5"));
  EXPECT_EQ("-Djava.compiler=NONE", LineValue(output, "option6"));
  EXPECT_EQ("abort", LineValue(output, "option7"));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(i == 2 || i == 3 || i == 7 ? "set" : "null",
              LineValue(output, "extra" + std::to_string(i)))
        << i;
  }
}

TEST_F(WinConfig, BootClassPathOfAServerRuntimeKeepsItsDirectory) {
  std::string home = MakeJavaHome({"JRE\\BIN\\SERVER"});
  for (const char* jar : {"deploy.jar", "javaws.jar", "plugin.jar"}) {
    kx_test::WriteFile(home + "\\JRE\\BIN\\SERVER\\LIB\\" + jar, "");
  }
  kx_test::SetEnv("JAVA_HOME", home.c_str());
  std::string output = Probe("app.exe", {"options", "-"});
  std::string lib = Upper(home) + "\\JRE\\BIN\\SERVER\\LIB";
  EXPECT_EQ("-Xbootclasspath/a:" + lib + "\\deploy.jar;" + lib + "\\javaws.jar;" + lib +
                "\\plugin.jar",
            LineValue(output, "option1"))
      << output;
}

TEST_F(WinConfig, DevelopmentHostOptionsFromTheRegistry) {
  std::string output = Probe("kx170.exe", {"options", "-"});
  // No runtime was loaded, so no deployment jars and no boot class path (the
  // bare jar names would be looked for at the root of the current drive).
  ASSERT_EQ("7", LineValue(output, "options")) << output;
  EXPECT_EQ("vfprintf", LineValue(output, "option1"));
  EXPECT_EQ("-Xmx256m", LineValue(output, "option3"));
  EXPECT_EQ("-Dide.option=from-KXJVMconfig", LineValue(output, "option4"));
  EXPECT_EQ("-Dide.property=from KXJVMprops", LineValue(output, "option5"));
}

}  // namespace
