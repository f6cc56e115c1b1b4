// Java runtime discovery: the PATH that each source gives, against directory
// trees shaped like Java homes (an empty libjvm.so is enough to be found),
// registry files and the real JDK of this machine.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "config/string_ref.h"
#include "os/environment.h"
#include "os/library.h"
#include "process/module_registry.h"
#include "process/module_state.h"
#include "tests/config/config_test_util.h"
#include "tests/support/system_java.h"

namespace {

using config_test::ConfigDir;
using config_test::RegKey;
using config_test::RunProbe;
using config_test::Touch;
using kx_test::LineValue;

const std::string kMachine = R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0)";
const std::string kJavaSoft = R"(HKEY_LOCAL_MACHINE\Software\JavaSoft\Java Runtime Environment)";

CKX_JVMConfigInfo& Config() { return ConfigInfo(); }

std::string Path() {
  const char* path = std::getenv("PATH");
  return path == nullptr ? "<unset>" : path;
}

// A Java home under the directory with libjvm.so in each of the given
// subdirectories.
std::string MakeJavaHome(const std::string& home, std::initializer_list<const char*> dirs) {
  for (const char* dir : dirs) Touch(home + "/" + dir + "/libjvm.so");
  kx_test::MakeDirs(home);
  return home;
}

// A java program at path, linked from link when one is given.
void MakeLauncher(const std::string& path, const std::string& link = "") {
  Touch(path);
  if (link.empty()) return;
  kx_test::MakeDirs(link.substr(0, link.rfind('/')));
  std::filesystem::create_symlink(path, link);
}

// PATH after a search of this process's own that starts from old_path (null:
// PATH unset) and gives result.
std::string SearchFrom(const char* old_path, bool result = true) {
  kx_test::SetEnv("PATH", old_path);
  Config().PathEdited = 0;
  EXPECT_EQ(Config().LocateJavaRuntime(), result);
  return Path();
}

class RuntimeDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kx_test::SetEnv("JAVA_HOME", nullptr);
    kx_test::SetEnv("PATH", "/usr/bin:/bin");
  }
  ConfigDir config_;
};

TEST_F(RuntimeDiscoveryTest, PathEditedAlreadyReturnsAtOnce) {
  Config().PathEdited = 1;
  kx_test::SetEnv("JAVA_HOME", MakeJavaHome(config_ / "jdk", {"lib/server"}).c_str());
  EXPECT_TRUE(Config().LocateJavaRuntime());
  EXPECT_EQ(Path(), "/usr/bin:/bin");
}

// Where a machine has a runtime, in the order the search takes the places.
enum Place : unsigned {
  kNowhere = 0,
  kJavaHome = 1u << 0,
  kEmptyJavaHome = 1u << 1,  // JAVA_HOME names a folder without a runtime
  kJavaSoftKey = 1u << 2,
  kSystemDefault = 1u << 3,
  kJavaOnPath = 1u << 4,
  kBesideModule = 1u << 5,
  kProductRegistry = 1u << 6,  // the product's JDK and JRE locations
};
constexpr unsigned kEveryPlace =
    kJavaHome | kJavaSoftKey | kSystemDefault | kJavaOnPath | kBesideModule | kProductRegistry;

// One machine: its runtimes, its JAVA_HOME, registry, PATH and settings, and
// the probe host (a deployed application) whose folder stands for the
// module's. The system's default runtime is the folder that the namespace's
// default-java link names: there or not, machine by machine.
class Machine {
 public:
  Machine(unsigned places, const char* setting, const std::string& system_home)
      : places_(places), app_(dir_ / "app") {
    PlaceRuntimes(system_home);
    WriteRegistry();
    if (setting != nullptr) {
      dir_.WriteSettings(std::string("[KX]\nKXJRENOTUSECURRENT=") + setting + "\n");
    }
  }

  std::string OldPath() const {
    return Has(kJavaOnPath) ? dir_ / "path-jdk/bin" : kx_test::kPathWithoutJava;
  }

  // The PATH that a search which finds the runtime of place gives.
  std::string PathFrom(Place place) const {
    const std::map<Place, std::string> front = {
        {kJavaHome, dir_ / "home/lib/server"},
        {kJavaSoftKey, dir_ / "registered/lib/server"},
        {kSystemDefault, std::string(kx_test::kSystemJavaHome) + "/lib/server"},
        {kJavaOnPath, dir_ / "path-jdk/lib/server"},
        {kBesideModule, app_ + "/jre/lib/server"},
        {kProductRegistry, "/jdk/bin:/jdk/jre/bin"},
    };
    return place == kNowhere ? OldPath() : front.at(place) + ":" + OldPath();
  }

  // The probe's search, in a process of its own.
  std::string Search() const {
    kx_test::SetEnv("PATH", OldPath().c_str());
    return RunProbe(app_, "deployed", {"locate"});
  }

 private:
  bool Has(Place place) const { return (places_ & place) != 0; }

  void PlaceRuntimes(const std::string& system_home) {
    kx_test::SetEnv("JAVA_HOME", nullptr);
    if (Has(kJavaHome)) {
      kx_test::SetEnv("JAVA_HOME", MakeJavaHome(dir_ / "home", {"lib/server"}).c_str());
    }
    if (Has(kEmptyJavaHome)) kx_test::SetEnv("JAVA_HOME", MakeJavaHome(dir_ / "home", {}).c_str());
    std::filesystem::remove_all(system_home);
    if (Has(kSystemDefault)) MakeJavaHome(system_home, {"lib/server"});
    MakeLauncher(MakeJavaHome(dir_ / "path-jdk", {"lib/server"}) + "/bin/java");
    if (Has(kBesideModule)) {
      Touch(app_ + "/jre/lib/server/libjvm.so");
      Touch(app_ + "/jre/lib/classic/libjvm.so");
    }
  }

  void WriteRegistry() {
    std::vector<config_test::RegKey> keys;
    if (Has(kJavaSoftKey)) {
      keys.push_back({kJavaSoft, {{"CurrentVersion", "17"}}});
      keys.push_back({kJavaSoft + R"(\17)",
                      {{"JavaHome", MakeJavaHome(dir_ / "registered", {"lib/server"})}}});
    }
    if (Has(kProductRegistry)) {
      keys.push_back(
          {kMachine + R"(\Java)", {{"JDKLocation", "/jdk"}, {"JREBinLocation", "/jdk/jre/bin"}}});
    }
    dir_.WriteRegistry(keys);
  }

  ConfigDir dir_;
  unsigned places_;
  std::string app_;
};

// The runtime the search finds, machine by machine: JAVA_HOME, the JavaSoft
// key, the system's default runtime, the java on PATH, beside the module, and
// last the product's own locations. JAVA_HOME naming a folder without a
// runtime ends the Java home's part of the search; the setting that skips
// the Java home skips the places up to the module.
TEST_F(RuntimeDiscoveryTest, SearchOrder) {
  const std::string system_home = config_ / "system-jdk";
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(&system_home);
  struct Case {
    const char* name;
    unsigned places;
    const char* setting;  // KXJRENOTUSECURRENT; null: no settings file
    Place found;
  } cases[] = {
      {"every place", kEveryPlace, nullptr, kJavaHome},
      {"no JAVA_HOME", kEveryPlace & ~kJavaHome, nullptr, kJavaSoftKey},
      {"nor a JavaSoft key", kSystemDefault | kJavaOnPath | kBesideModule | kProductRegistry,
       nullptr, kSystemDefault},
      {"nor a default runtime", kJavaOnPath | kBesideModule | kProductRegistry, nullptr,
       kJavaOnPath},
      {"nor java on PATH", kBesideModule | kProductRegistry, nullptr, kBesideModule},
      {"only the product's locations", kProductRegistry, nullptr, kProductRegistry},
      {"nothing: the library search decides", kNowhere, nullptr, kNowhere},
      {"JAVA_HOME without a runtime", (kEveryPlace & ~kJavaHome) | kEmptyJavaHome, nullptr,
       kBesideModule},
      {"JAVA_HOME without a runtime, nothing beside the module", kEmptyJavaHome | kJavaSoftKey,
       nullptr, kNowhere},
      {"Java home skipped", kEveryPlace, "1", kBesideModule},
      {"Java home skipped, nothing beside the module", kEveryPlace & ~kBesideModule, "1",
       kProductRegistry},
      {"setting 0", kEveryPlace, "0", kJavaHome},
      {"setting 2", kEveryPlace, "2", kJavaHome},
      {"setting not a number", kEveryPlace, "yes", kJavaHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine machine(c.places, c.setting, system_home);
    std::string output = machine.Search();
    EXPECT_EQ(LineValue(output, "locate"), "1") << output;
    EXPECT_EQ(LineValue(output, "path"), machine.PathFrom(c.found)) << output;
  }
}

TEST_F(RuntimeDiscoveryTest, JavaHomeCandidatesInOrder) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> dirs;
    const char* chosen;
  } cases[] = {
      {"client first", {"lib/client", "lib/server", "jre/lib/amd64/client"}, "lib/client"},
      {"server before the jre", {"lib/server", "jre/lib/amd64/client"}, "lib/server"},
      {"jre client", {"jre/lib/amd64/client", "jre/lib/amd64/server"}, "jre/lib/amd64/client"},
      {"server before classic",
       {"jre/lib/amd64/server", "jre/lib/amd64/classic"},
       "jre/lib/amd64/server"},
      {"classic last", {"jre/lib/amd64/classic"}, "jre/lib/amd64/classic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    std::string home = MakeJavaHome(config / "jdk", c.dirs);
    kx_test::SetEnv("JAVA_HOME", home.c_str());
    EXPECT_EQ(SearchFrom("/usr/bin"), home + "/" + c.chosen + ":/usr/bin");
    EXPECT_EQ(Config().PathEdited.load(), 1);
  }
}

TEST_F(RuntimeDiscoveryTest, UnsetPathBecomesTheDirectoryAndASeparator) {
  std::string home = MakeJavaHome(config_ / "jdk", {"lib/server"});
  kx_test::SetEnv("JAVA_HOME", home.c_str());
  EXPECT_EQ(SearchFrom(nullptr), home + "/lib/server:");
}

// PATH is bytes: an old value that is not UTF-8 (a Latin-1 "\xe9") stays as
// it was behind the new directories, for this process and the programs it
// starts.
TEST_F(RuntimeDiscoveryTest, OldPathKeepsItsBytes) {
  const std::string old = "/opt/caf\xe9/bin:/usr/bin:/bin";
  // The Java home's own name is not UTF-8 either.
  std::string home = MakeJavaHome(config_ / "jdk-\xe9", {"lib/server"});
  config_.WriteRegistry(
      {{kMachine + R"(\Java)", {{"JDKLocation", "/jdk"}, {"JREBinLocation", "/jdk/jre/bin"}}}});
  struct Case {
    const char* name;
    bool development;
    std::string path;
  } cases[] = {
      {"java home", false, home + "/lib/server:" + old},
      {"development host", true, "/jdk/bin:/jdk/jre/bin:" + old},
  };
  kx_test::SetEnv("JAVA_HOME", home.c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config().DevelopmentHost = c.development ? 1 : 0;
    EXPECT_EQ(SearchFrom(old.c_str()), c.path);
    std::string seen;
    EXPECT_EQ(kx_test::RunProgram({"/bin/sh", "-c", "printf %s \"$PATH\""}, &seen), 0);
    EXPECT_EQ(seen, c.path) << "as a child process sees it";
  }
}

// A relative JAVA_HOME is taken against the current directory when it is
// read: PATH entries that are relative are never searched for the library.
TEST_F(RuntimeDiscoveryTest, RelativeJavaHomeIsTakenAgainstTheCurrentDirectory) {
  kx_test::MakeDirs(config_ / "work");
  std::filesystem::current_path(config_ / "work");
  const std::string work = std::filesystem::current_path().string();
  MakeJavaHome(work + "/jdk", {"lib/server"});
  Touch(work + "/lib/server/libjvm.so");
  struct Case {
    const char* home;
    std::string directory;
  } cases[] = {
      {"jdk", work + "/jdk/lib/server"},
      {"./jdk", work + "/jdk/lib/server"},
      {"jdk/", work + "/jdk//lib/server"},
      {".", work + "/lib/server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.home);
    kx_test::SetEnv("JAVA_HOME", c.home);
    EXPECT_EQ(SearchFrom("/usr/bin"), c.directory + ":/usr/bin");
  }
}

// With no JAVA_HOME and no JavaSoft key, the runtime of the java found on
// PATH, resolved through its links, stands in for the key's Java home.
TEST_F(RuntimeDiscoveryTest, JavaOnPathGivesTheJavaHome) {
  KX_SET_SYSTEM_DEFAULT_JAVA_OR_SKIP(nullptr);
  std::string jdk = MakeJavaHome(config_ / "jdk17", {"lib/server"});
  MakeLauncher(jdk + "/bin/java", config_ / "alternatives/java");
  MakeLauncher(config_ / "bin/java", "");  // not in a runtime: ignored
  MakeJavaHome(config_ / "cwd/jdk", {"lib/server"});
  MakeLauncher(config_ / "cwd/jdk/bin/java");
  std::string jdk8 = MakeJavaHome(config_ / "jdk8", {"jre/lib/amd64/server"});
  MakeLauncher(jdk8 + "/jre/bin/java", config_ / "links8/java");
  kx_test::MakeDirs(config_ / "dir/java");  // a directory is no program
  std::filesystem::current_path(config_ / "cwd");
  struct Case {
    const char* name;
    std::string path;
    std::string expected;  // the new PATH; empty: unchanged
  } cases[] = {
      {"linked launcher", config_ / "alternatives",
       jdk + "/lib/server:" + config_ / "alternatives"},
      {"first launcher wins", config_ / "links8:" + config_ / "alternatives",
       jdk8 + "/jre/lib/amd64/server:" + config_ / "links8:" + config_ / "alternatives"},
      {"relative and empty entries are passed over", "jdk/bin::" + config_ / "alternatives",
       jdk + "/lib/server:jdk/bin::" + config_ / "alternatives"},
      {"directory named java", config_ / "dir:" + config_ / "alternatives",
       jdk + "/lib/server:" + config_ / "dir:" + config_ / "alternatives"},
      {"launcher outside a runtime", config_ / "bin", ""},
      {"no launcher", kx_test::kPathWithoutJava, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SearchFrom(c.path.c_str()), c.expected.empty() ? c.path : c.expected);
  }
}

TEST_F(RuntimeDiscoveryTest, DevelopmentHostUsesOnlyTheProductRegistry) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    const char* old_path;
    bool result;
    const char* path;
  } cases[] = {
      {"both locations",
       {{"JDKLocation", "/jdk"}, {"JREBinLocation", "/jdk/jre/bin"}},
       "/usr/bin",
       true,
       "/jdk/bin:/jdk/jre/bin:/usr/bin"},
      {"PATH unset",
       {{"JDKLocation", "/jdk"}, {"JREBinLocation", "/jre/bin"}},
       nullptr,
       true,
       "/jdk/bin:/jre/bin"},
      {"JRE bin missing", {{"JDKLocation", "/jdk"}}, "/usr/bin", false, "/usr/bin"},
      {"JRE bin empty",
       {{"JDKLocation", "/jdk"}, {"JREBinLocation", ""}},
       "/usr/bin",
       false,
       "/usr/bin"},
      {"JDK empty",
       {{"JDKLocation", ""}, {"JREBinLocation", "/jre"}},
       "/usr/bin",
       false,
       "/usr/bin"},
  };
  Config().DevelopmentHost = 1;
  // A Java home is there but a development host does not look for one.
  kx_test::SetEnv("JAVA_HOME", MakeJavaHome(config_ / "home", {"lib/server"}).c_str());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.WriteRegistry({{kMachine + R"(\Java)", c.values}});
    EXPECT_EQ(SearchFrom(c.old_path, c.result), c.path);
    EXPECT_EQ(Config().PathEdited.load(), c.result ? 1 : 0);
  }
}

TEST_F(RuntimeDiscoveryTest, RealJdkServerDirectoryLeadsToItsLibrary) {
  std::string java_home = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
  kx_test::SetEnv("JAVA_HOME", java_home.c_str());
  ASSERT_TRUE(Config().LocateJavaRuntime());
  EXPECT_EQ(Path(), java_home + "/lib/server:/usr/bin:/bin");
  ASSERT_NE(ModuleRegistry, nullptr);
  HMODULE runtime = ModuleRegistry->LoadCachedLibrary(kx_profile::kJvmLibraryName);
  ASSERT_NE(runtime, nullptr);
  char16_t file[260] = {};
  ASSERT_GT(GetModuleFileNameW(runtime, file, 260), 0u);
  EXPECT_EQ(kx_test::ToUtf8(file), java_home + "/lib/server/libjvm.so");
  EXPECT_NE(GetProcAddress(runtime, "JNI_CreateJavaVM"), nullptr);
}

// Every allocation of a search fails in turn: the search either finds what it
// finds without the failure, or fails and leaves PATH alone. A runtime missed
// for lack of memory must not be taken for a missing one, whose name the
// bootstrap would then remember as not loadable, nor may a later source
// stand in for it.
TEST_F(RuntimeDiscoveryTest, ShortMemoryFailsTheSearchAndLeavesThePath) {
  const std::string home = MakeJavaHome(config_ / "jdk", {"lib/server"});
  for (const char* java_home : {home.c_str(), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(java_home ? "JAVA_HOME" : "the system's runtime");
    kx_test::SetEnv("JAVA_HOME", java_home);
    kx_test::SetEnv("PATH", "/usr/bin");
    Config().PathEdited = 0;
    const bool found_whole = Config().LocateJavaRuntime();
    const std::string whole_path = Path();
    int failed_searches = 0;
    for (int64_t nth = 1; nth < 400; ++nth) {
      SCOPED_TRACE(nth);
      kx_test::SetEnv("PATH", "/usr/bin");
      Config().PathEdited = 0;
      bool found = false;
      bool thrown = false;
      SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, nth);
      try {
        found = Config().LocateJavaRuntime();
      } catch (const std::bad_alloc&) {
        // The platform layer's C++ strings, linked into this program, come
        // from the shared heap too and fail by exception: not judged here.
        thrown = true;
      }
      const bool failed = SharedDiagnostic(KX_DIAG_FAIL_PENDING, 0) == 0;
      SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 0);
      if (!failed) break;
      if (thrown) continue;
      if (found) {
        EXPECT_TRUE(found_whole);
        EXPECT_EQ(Path(), whole_path);
      } else {
        ++failed_searches;
        EXPECT_EQ(Path(), "/usr/bin");
        EXPECT_EQ(Config().PathEdited.load(), 0);
      }
    }
    EXPECT_GT(failed_searches, 0);
  }
}

TEST(EnvironmentReaderTest, ValuesOfEveryLengthAreReadWhole) {
  for (size_t length : {1u, 1023u, 1024u, 1025u, 5000u, 40000u}) {
    SCOPED_TRACE(length);
    std::string value(length, 'v');
    value[0] = 's';
    value[length - 1] = 'e';
    kx_test::SetEnv("KX_CONFIG_TEST_VALUE", value.c_str());
    CKX_StringRef read;
    ASSERT_TRUE(Config().ReadEnvironmentVariable(u"KX_CONFIG_TEST_VALUE", read.ReleaseForOutput()));
    EXPECT_EQ(kx_test::ToUtf8(read.Text()), value);
  }
}

// Another thread keeps changing the value between the reader's two calls: a
// read gives one whole value or none, never a cut or mixed one.
TEST(EnvironmentReaderTest, ValueChangingBetweenTheReadsIsWholeOrNotRead) {
  const std::string shorter(1500, 'a');
  const std::string longer(3000, 'b');
  kx_test::SetEnv("KX_CONFIG_TEST_VALUE", shorter.c_str());
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (bool flip = false; !stop.load(); flip = !flip) {
      std::u16string value = kx_test::ToUtf16(flip ? longer : shorter);
      SetEnvironmentVariableW(u"KX_CONFIG_TEST_VALUE", value.c_str());
    }
  });
  int wrong = 0;
  for (int i = 0; i < 2000; ++i) {
    CKX_StringRef read;
    if (!Config().ReadEnvironmentVariable(u"KX_CONFIG_TEST_VALUE", read.ReleaseForOutput())) {
      continue;
    }
    std::string text = kx_test::ToUtf8(read.Text());
    if (text != shorter && text != longer) ++wrong;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(wrong, 0);
}

TEST(EnvironmentReaderTest, UnsetOrEmptyIsNotReadAndLeavesTheOutAlone) {
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    kx_test::SetEnv("KX_CONFIG_TEST_VALUE", value);
    IKX_String* marker = reinterpret_cast<IKX_String*>(0x1);
    IKX_String* out = marker;
    EXPECT_FALSE(Config().ReadEnvironmentVariable(u"KX_CONFIG_TEST_VALUE", &out));
    EXPECT_EQ(out, marker);
  }
}

}  // namespace
