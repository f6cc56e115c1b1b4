// Host detection and the JVM log file name: the probe host run under each
// name the detection knows, and the configuration object in this process.
#include <gtest/gtest.h>
#include <limits.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "config/jvm_config_info.h"
#include "process/module_state.h"
#include "tests/config/config_test_util.h"

namespace {

using config_test::ConfigDir;
using kx_test::LineValue;
using config_test::CopyProbe;
using config_test::RunProbe;
using config_test::TextOf;

constexpr const char* kCorvenna = "Corvenna Java VM Service";
constexpr const char* kLumisheet = "Lumisheet Java VM Service";

std::string LogFileName() {
  IKX_String* name = nullptr;
  ConfigInfo().GetLogFileName(&name);
  return TextOf(name);
}

TEST(HostDetectionTest, ExecutableNameDecidesFlagsAndTitle) {
  struct Case {
    const char* name;
    const char* flags;
    const char* title;
  } cases[] = {
      {"kx170", "dev=1 java=0 corvenna=1", kCorvenna},
      {"rw170", "dev=1 java=0 corvenna=1", kCorvenna},
      {"gv170", "dev=1 java=0 corvenna=1", kCorvenna},
      {"zh170", "dev=1 java=0 corvenna=1", kCorvenna},
      {"fj170", "dev=1 java=0 corvenna=0", kLumisheet},
      {"wq170", "dev=1 java=0 corvenna=0", kLumisheet},
      {"java", "dev=1 java=1 corvenna=1", kCorvenna},
      {"eclipse", "dev=1 java=1 corvenna=1", kCorvenna},
      // The path is lower-cased before the comparison.
      {"KX170", "dev=1 java=0 corvenna=1", kCorvenna},
      {"Java", "dev=1 java=1 corvenna=1", kCorvenna},
      {"FJ170", "dev=1 java=0 corvenna=0", kLumisheet},
      // Only the whole file name counts.
      {"kx170.bak", "dev=0 java=0 corvenna=1", kCorvenna},
      {"mykx170", "dev=0 java=0 corvenna=1", kCorvenna},
      {"kx170.exe", "dev=0 java=0 corvenna=1", kCorvenna},
      {"javaw", "dev=0 java=0 corvenna=1", kCorvenna},
      {"fj17", "dev=0 java=0 corvenna=1", kCorvenna},
      {"deployed-app", "dev=0 java=0 corvenna=1", kCorvenna},
  };
  ConfigDir config;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string output = RunProbe(config / "bin", c.name, {});
    EXPECT_EQ(LineValue(output, "flags"), c.flags) << output;
    EXPECT_EQ(LineValue(output, "title"), c.title);
  }
}

// A program reached through a link is the host its installer named: the
// link's own name decides, however it is started. When that name no longer
// leads to the running program (a relative start and a change of
// directory), the program's own file decides.
TEST(HostDetectionTest, LinkedExecutableIsTheHostItWasStartedAs) {
  ConfigDir config;
  const std::string opt = config / "opt/kx";
  const std::string bin = config / "usr/local/bin";
  CopyProbe(opt, "kx170-1.2");
  CopyProbe(opt, "app-1.2");
  kx_test::MakeDirs(bin);
  namespace fs = std::filesystem;
  fs::create_symlink(opt + "/kx170-1.2", bin + "/kx170");
  fs::create_symlink(opt + "/kx170-1.2", bin + "/app");
  fs::create_symlink(opt + "/app-1.2", bin + "/fj170");
  fs::create_symlink(bin + "/fj170", bin + "/wq170");             // a link to a link
  fs::create_symlink("../../../opt/kx/app-1.2", bin + "/zh170");  // a relative link
  // In another directory, "kx170" is some other program.
  CopyProbe(config / "elsewhere", "kx170");
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    const char* start_in;  // the current directory of the start
    const char* move_to;   // where the program goes before detection
    const char* flags;
  } cases[] = {
      {"link to a renamed host", {bin + "/kx170"}, nullptr, nullptr, "dev=1 java=0 corvenna=1"},
      {"link to a host under another name",
       {bin + "/app"},
       nullptr,
       nullptr,
       "dev=0 java=0 corvenna=1"},
      {"link to a plain program", {bin + "/fj170"}, nullptr, nullptr, "dev=1 java=0 corvenna=0"},
      {"link to a link", {bin + "/wq170"}, nullptr, nullptr, "dev=1 java=0 corvenna=0"},
      {"relative link", {bin + "/zh170"}, nullptr, nullptr, "dev=1 java=0 corvenna=1"},
      {"found on PATH", {"kx170"}, nullptr, nullptr, "dev=1 java=0 corvenna=1"},
      {"started relative", {"./kx170"}, "usr/local/bin", nullptr, "dev=1 java=0 corvenna=1"},
      {"relative name gone after chdir",
       {"./kx170"},
       "usr/local/bin",
       "elsewhere",
       "dev=0 java=0 corvenna=1"},
  };
  const std::string old_path = std::getenv("PATH");
  kx_test::SetEnv("PATH", (bin + ":" + old_path).c_str());
  const fs::path old_directory = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.start_in != nullptr) fs::current_path(config / c.start_in);
    kx_test::SetEnv("KX_PROBE_CHDIR", c.move_to ? (config / c.move_to).c_str() : nullptr);
    std::string output;
    EXPECT_EQ(kx_test::RunProgram(c.argv, &output), 0) << output;
    EXPECT_EQ(LineValue(output, "flags"), c.flags) << output;
    fs::current_path(old_directory);
  }
  kx_test::SetEnv("KX_PROBE_CHDIR", nullptr);
  kx_test::SetEnv("PATH", old_path.c_str());
}

// Windows' 260-character limit does not hold here: an executable deep in
// the file system is detected like any other.
TEST(HostDetectionTest, LongExecutablePathsAreDetected) {
  ConfigDir config;
  for (size_t length : {259u, 260u, 300u, 1000u}) {
    SCOPED_TRACE(length);
    // directory + "/kx170" is the whole path.
    std::string directory = config_test::PathOfLength(config / std::to_string(length), length - 6);
    int status = 0;
    std::string output = RunProbe(directory, "kx170", {}, &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(LineValue(output, "flags"), "dev=1 java=0 corvenna=1") << output;
  }
}

TEST(LogFileNameTest, LocalApplicationDataFolderHoldsTheLog) {
  ConfigDir config;
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  EXPECT_EQ(LogFileName(), config / "data/vm.out");
}

TEST(LogFileNameTest, FolderTooLongForTheNameFallsBackToTheDefault) {
  // The log path holds PATH_MAX characters and a terminator, "/vm.out"
  // included (as Windows' holds 260).
  const size_t longest = PATH_MAX - 7;
  struct Case {
    const char* name;
    size_t folder_length;
    bool fits;
  } cases[] = {
      {"short", 253, true},
      {"longer than Windows allows", 300, true},
      {"fits exactly", longest, true},
      {"one too many", longest + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    std::string folder = config_test::PathOfLength(config / "data", c.folder_length);
    kx_test::MakeDirs(folder);
    kx_test::SetEnv("XDG_DATA_HOME", folder.c_str());
    std::string output = RunProbe(config / "bin", "app", {});
    std::string expected = c.fits ? folder + "/vm.out" : "vm.out";
    EXPECT_EQ(LineValue(output, "log"), expected);
  }
}

TEST(LogFileNameTest, NoFolderAtAllGivesTheDefault) {
  ConfigDir config;
  kx_test::SetEnv("XDG_DATA_HOME", nullptr);
  kx_test::SetEnv("HOME", nullptr);
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  EXPECT_EQ(LogFileName(), "vm.out");
}

TEST(LogFileNameTest, WebConfigurationOfTheRuntimeLibrary) {
  struct Case {
    const char* name;
    const char* web;
    const char* expected;
  } cases[] = {
      {"configured", "[Web]\nJvmLogFile=/srv/logs/jvm.log\n", "/srv/logs/jvm.log"},
      {"not configured", "", "vm.out"},
  };
  // The runtime library is found by the library search of PATH.
  std::string path = kx_test::RequiredEnv("KX_TEST_OUT_DIR") + ":/usr/bin:/bin";
  kx_test::SetEnv("PATH", path.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    config.WriteSettings(std::string("[KX]\nUseJvmWebConfig=1\n") + c.web);
    std::string output = RunProbe(config / "bin", "app", {});
    EXPECT_EQ(LineValue(output, "log"), c.expected) << output;
  }
}

TEST(LogFileNameTest, EachCallHandsOutAFreshString) {
  ConfigDir config;
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  IKX_String* first = nullptr;
  IKX_String* second = nullptr;
  ConfigInfo().GetLogFileName(&first);
  ConfigInfo().GetLogFileName(&second);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->Release(), 0u) << "the caller's string is its own";
  EXPECT_EQ(TextOf(second), config / "data/vm.out");
}

TEST(LogFileNameTest, SetNameSurvivesLaterDetectionAndNullRestoresTheDefault) {
  ConfigDir config;
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  IKX_String* name = nullptr;
  ASSERT_EQ(CreateString(u"/tmp/other.log", &name), S_OK);
  ConfigInfo().SetLogFileName(name);  // takes the reference over
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  EXPECT_EQ(LogFileName(), "/tmp/other.log");
  ConfigInfo().SetLogFileName(nullptr);
  EXPECT_EQ(LogFileName(), "vm.out");
}

// The JVM's output threads read the name while a host thread replaces it: a
// reader must never see a released string (the sanitizer build catches it).
TEST(LogFileNameTest, ReadersAndWriterOnSeveralThreads) {
  ConfigDir config;
  ASSERT_TRUE(ConfigInfo().LoadHostInfo());
  const std::string detected = LogFileName();
  std::atomic<bool> stop{false};
  std::atomic<int> bad_names{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        std::string name = LogFileName();
        if (name != "a.log" && name != "b.log" && name != "vm.out" && name != detected) {
          ++bad_names;
        }
      }
    });
  }
  for (int i = 0; i < 20000; ++i) {
    IKX_String* name = nullptr;
    if (i % 7 == 0) {
      ConfigInfo().SetLogFileName(nullptr);
      continue;
    }
    ASSERT_EQ(CreateString(i % 2 == 0 ? u"a.log" : u"b.log", &name), S_OK);
    ConfigInfo().SetLogFileName(name);
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(bad_names.load(), 0);
}

}  // namespace
