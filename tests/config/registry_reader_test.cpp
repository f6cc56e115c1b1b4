// The registry reader against .reg files: product key choice, counted value
// lists and their message boxes, the location cache and the fallbacks of
// OpenConfigKey to the built-in defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "config/default_table.h"
#include "config/jvm_config_info.h"
#include "config/string_ref.h"
#include "process/module_state.h"
#include "tests/config/config_test_util.h"

namespace {

using config_test::ConfigDir;
using config_test::RegKey;
using config_test::TextOf;

const std::string kMachine = R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0)";
const std::string kDevList = kMachine + R"(\Java\KXIDEConfig\KXSysclasspath)";
constexpr const char16_t* kDevListPath = u"Java\\KXIDEConfig\\KXSysclasspath";

CKX_JVMConfigInfo& Config() { return ConfigInfo(); }

struct ListResult {
  bool found;
  std::string list;
};

ListResult ReadDevList(bool quiet = true) {
  IKX_String* list = nullptr;
  bool found = Config().ReadValueList(KX_HKEY_LOCAL_MACHINE, kDevListPath, KEY_READ, &list, quiet);
  return {found, TextOf(list)};
}

// The table is handed to the shared library as it lies in memory.
TEST(DefaultRegistryTest, TableKeepsItsInterfaceLayout) {
  static_assert(sizeof(KX_DefaultRegistry) == 1008, "28 records of 36 bytes");
  int depth = 0;
  for (size_t i = 0; i < 28; ++i) {
    SCOPED_TRACE(i);
    const KX_RegDefaultEntry& entry = KX_DefaultRegistry[i];
    for (uint8_t byte : entry.reserved) EXPECT_EQ(byte, 0);
    EXPECT_EQ(entry.name == nullptr, entry.kind >= KX_REG_KEY_END);
    EXPECT_EQ(entry.value != nullptr, entry.kind == KX_REG_VALUE);
    if (entry.kind == KX_REG_KEY_BEGIN) ++depth;
    if (entry.kind == KX_REG_KEY_END) --depth;
    EXPECT_GE(depth, 0);
    EXPECT_EQ(entry.kind == KX_REG_TABLE_END, i == 27);
  }
  EXPECT_EQ(depth, 0) << "every key that starts ends";
}

TEST(RegistryReaderTest, ProductKeyFollowsTheHostFlags) {
  struct Case {
    const char* name;
    uint8_t development, java, corvenna;
    const char* path;
  } cases[] = {
      {"deployed application", 0, 0, 1, R"(Software\Vorlane\Corvenna\17.0)"},
      {"Corvenna development host", 1, 0, 1, R"(Software\Vorlane\Corvenna\17.0)"},
      {"Lumisheet development host", 1, 0, 0, R"(Software\Vorlane\Lumisheet\17.0)"},
      {"Java host", 1, 1, 1, R"(Software\Vorlane\Benchloft\2.0\DBComponents)"},
  };
  ConfigDir config;
  config.WriteRegistry({{R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Benchloft\2.0\DBComponents)", {}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Config().DevelopmentHost = c.development;
    Config().JavaHost = c.java;
    Config().CorvennaFamily = c.corvenna;
    IKX_RegKey* key = nullptr;
    bool opened = Config().OpenProductKey(KX_HKEY_LOCAL_MACHINE, KEY_READ, &key);
    EXPECT_EQ(kx_test::ToUtf8(Config().ProductKeyPath), c.path);
    EXPECT_EQ(opened, c.java == 1) << "only the Benchloft key exists";
    EXPECT_EQ(key != nullptr, opened);
    if (key != nullptr) key->Release();
  }
}

TEST(RegistryReaderTest, CountedListKeepsSeparatorsByIndex) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> values;
    const char* list;
  } cases[] = {
      {"all present", {{"Count", "3"}, {"0", "a"}, {"1", "b"}, {"2", "c"}}, "a:b:c"},
      {"middle missing", {{"Count", "3"}, {"0", "a"}, {"2", "c"}}, "a:c"},
      {"first missing", {{"Count", "3"}, {"1", "b"}, {"2", "c"}}, ":b:c"},
      {"beyond the count", {{"Count", "1"}, {"0", "a"}, {"1", "b"}}, "a"},
      {"count not a number", {{"Count", "abc"}, {"0", "a"}}, ""},
      {"count zero", {{"Count", "0"}, {"0", "a"}}, ""},
      {"count negative", {{"Count", "-1"}, {"0", "a"}}, ""},
      {"count with trailing text", {{"Count", " 2 items"}, {"0", "a"}, {"1", "b"}}, "a:b"},
      {"names are the plain decimal index",
       {{"Count", "12"}, {"0", "a"}, {"01", "x"}, {"11", "l"}, {"+2", "y"}},
       "a:l"},
      {"empty items stay", {{"Count", "3"}, {"0", ""}, {"1", "b"}, {"2", ""}}, ":b:"},
      {"duplicates stay", {{"Count", "2"}, {"0", "a"}, {"1", "a"}}, "a:a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    config.WriteRegistry({{kDevList, c.values}});
    ListResult result = ReadDevList();
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.list, c.list);
  }
}

TEST(RegistryReaderTest, HugeCountIsWalkedByTheValuesPresent) {
  ConfigDir config;
  config.WriteRegistry({{kDevList,
                         {{"Count", "2000000000"},
                          {"0", "a"},
                          {"01", "x"},
                          {"1", "b"},
                          {"1999999999", "z"},
                          {"2000000000", "beyond"},
                          {"other", "y"}}}});
  auto start = std::chrono::steady_clock::now();
  ListResult result = ReadDevList();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.list, "a:b:z");
}

// Lists below and above the count up to which every index is asked for come
// out whole, gaps and all.
TEST(RegistryReaderTest, LongListsAreAssembledWhole) {
  for (int count : {4000, 20000}) {
    SCOPED_TRACE(count);
    std::vector<std::pair<std::string, std::string>> values = {{"Count", std::to_string(count)}};
    std::string expected;
    for (int i = 0; i < count; ++i) {
      if (i % 7 == 3) continue;
      values.emplace_back(std::to_string(i), "/lib/item" + std::to_string(i) + ".jar");
      expected += (i > 0 ? ":" : "") + values.back().second;
    }
    ConfigDir config;
    config.WriteRegistry({{kDevList, values}});
    ListResult result = ReadDevList();
    EXPECT_TRUE(result.found);
    auto differ =
        std::mismatch(result.list.begin(), result.list.end(), expected.begin(), expected.end());
    EXPECT_TRUE(result.list == expected)
        << "lengths " << result.list.size() << " and " << expected.size()
        << "; first difference at " << (differ.first - result.list.begin());
  }
}

// Every allocation of a list's assembly in turn fails: the list is whole or
// not found, and nothing is left behind.
TEST(RegistryReaderTest, FailingAllocationsGiveAWholeListOrNone) {
  struct Case {
    const char* name;
    const char* count;
    const char* list;
  } cases[] = {
      {"every index asked for", "3", "a:c"},
      {"walked by the values present", "2000000000", "a:c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    config.WriteRegistry({{kDevList, {{"Count", c.count}, {"0", "a"}, {"2", "c"}}}});
    ASSERT_EQ(ReadDevList().list, c.list);
    int whole = 0;
    for (int nth = 1; nth < 200; ++nth) {
      int64_t live = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
      IKX_String* list = nullptr;
      SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, nth);
      bool found =
          Config().ReadValueList(KX_HKEY_LOCAL_MACHINE, kDevListPath, KEY_READ, &list, true);
      SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 0);
      std::string text = TextOf(list);
      if (found) {
        ++whole;
        EXPECT_EQ(text, c.list) << "allocation " << nth;
      }
      EXPECT_EQ(SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0), live) << "allocation " << nth;
    }
    EXPECT_GT(whole, 0);
  }
}

TEST(RegistryReaderTest, OnlyStringValuesAreItems) {
  ConfigDir config;
  kx_test::WriteFile(config / "system.reg",
                     "Windows Registry Editor Version 5.00\n\n[" + kDevList +
                         "]\n\"Count\"=\"3\"\n\"0\"=\"a\"\n\"1\"=dword:00000001\n\"2\"=\"c\"\n");
  ListResult result = ReadDevList();
  EXPECT_TRUE(result.found);
  EXPECT_EQ(result.list, "a:c");
}

// What ReadValueList shows for each missing piece, and that it shows it on
// every failing call.
TEST(RegistryReaderTest, MissingPiecesAreReportedByMessageBox) {
  const std::string header = "Corvenna Java VM Service: Error initializing Java VM.\n";
  struct Case {
    const char* name;
    std::vector<RegKey> keys;
    std::string message;
  } cases[] = {
      {"no product key",
       {},
       header + "Could not find Registry key:\n" +
           R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0\)"},
      {"no list key",
       {{kMachine + R"(\Java)", {}}},
       header + "Could not find Registry key:\n" +
           R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0\Java\KXIDEConfig\KXSysclasspath)"},
      {"no count",
       {{kDevList, {{"0", "a"}}}},
       header + "Could not find Registry value:\n" +
           R"(HKEY_LOCAL_MACHINE\Software\Vorlane\Corvenna\17.0\Java\KXIDEConfig\KXSysclasspath\Count)"},
  };
  ASSERT_TRUE(Config().LoadHostInfo());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    config.WriteRegistry(c.keys);
    testing::internal::CaptureStderr();
    ListResult first = ReadDevList(false);
    ListResult second = ReadDevList(false);
    ListResult quiet = ReadDevList(true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message + "\n" + c.message + "\n");
    EXPECT_FALSE(first.found);
    EXPECT_FALSE(second.found);
    EXPECT_FALSE(quiet.found);
    EXPECT_EQ(first.list, "") << "a string is handed out on failure too";
  }
}

TEST(RegistryReaderTest, UserClassPathIsReadQuietlyFromTheUsersKey) {
  ASSERT_TRUE(Config().LoadHostInfo());
  ConfigDir config;
  IKX_String* list = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Config().ReadUserClassPath(&list));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(TextOf(list), "");

  config.WriteRegistry({{R"(HKEY_CURRENT_USER\Software\Vorlane\Corvenna\17.0\ClassPath)",
                         {{"Count", "2"}, {"0", "/u/one.jar"}, {"1", "/u/two.jar"}}}});
  EXPECT_TRUE(Config().ReadUserClassPath(&list));
  EXPECT_EQ(TextOf(list), "/u/one.jar:/u/two.jar");
}

void WriteLocations(ConfigDir& config, const std::string& jdk, const std::string& jre_bin) {
  std::vector<std::pair<std::string, std::string>> values;
  if (!jdk.empty()) values.push_back({"JDKLocation", jdk});
  if (!jre_bin.empty()) values.push_back({"JREBinLocation", jre_bin});
  config.WriteRegistry({{kMachine + R"(\Java)", values}});
}

std::string Location(bool jdk, bool* found = nullptr) {
  CKX_StringRef value;
  bool ok = jdk ? Config().GetJDKLocation(value.ReleaseForOutput())
                : Config().GetJREBinLocation(value.ReleaseForOutput());
  if (found != nullptr) *found = ok;
  return value.Text() == nullptr ? "<none>" : kx_test::ToUtf8(value.Text());
}

TEST(RegistryReaderTest, LocationsAreReadAgainUntilPathWasEdited) {
  ConfigDir config;
  bool found = true;
  EXPECT_EQ(Location(true, &found), "<none>");
  EXPECT_FALSE(found);

  WriteLocations(config, "/opt/jdk-a", "/opt/jre-a/bin");
  EXPECT_EQ(Location(true), "/opt/jdk-a");
  WriteLocations(config, "/opt/jdk-bb", "/opt/jre-bb/bin");
  EXPECT_EQ(Location(true), "/opt/jdk-bb") << "read again while PATH is unchanged";

  Config().PathEdited = 1;
  EXPECT_EQ(Location(true), "/opt/jdk-bb");
  WriteLocations(config, "/opt/jdk-ccc", "/opt/jre-ccc/bin");
  EXPECT_EQ(Location(true), "/opt/jdk-bb") << "cached once PATH was edited";
  EXPECT_EQ(Location(false), "/opt/jre-ccc/bin") << "each location has its own cache";
  WriteLocations(config, "", "");
  EXPECT_EQ(Location(false, &found), "/opt/jre-ccc/bin");
  EXPECT_TRUE(found);
}

// The bridge reads the locations on any thread while each read replaces the
// cache: no reader may see a string another one released (the sanitizer
// build catches it).
TEST(RegistryReaderTest, LocationsAreReadOnSeveralThreads) {
  ConfigDir config;
  WriteLocations(config, "/opt/jdk", "/opt/jre/bin");
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        if (Location(t % 2 == 0) != (t % 2 == 0 ? "/opt/jdk" : "/opt/jre/bin")) ++wrong;
        if (i == 150 && t == 0) Config().PathEdited = 1;  // from now on the cache stays
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The option key behind OpenConfigKey, told apart by its "Count".
std::string ConfigKeyCount(bool probe) {
  IKX_RegKey* parent = nullptr;
  IKX_RegKey* subkey = nullptr;
  if (!Config().OpenConfigKey(u"KXJVMconfig", probe, &parent, &subkey)) return "<failed>";
  CKX_StringRef name(u"Count");
  CKX_StringRef count;
  HRESULT hr = subkey->QueryStringValue(name.Get(), count.ReleaseForOutput());
  subkey->Release();
  parent->Release();
  return FAILED(hr) ? "<no count>" : kx_test::ToUtf8(count.Text());
}

TEST(RegistryReaderTest, OpenConfigKeyFallsBackToTheDefaults) {
  const std::string runtime_key = kMachine + R"(\Java\KXRTConfig\KXJVMconfig)";
  const std::string dev_key = kMachine + R"(\Java\KXIDEConfig\KXJVMconfig)";
  struct Case {
    const char* name;
    uint8_t development;
    bool probe;
    std::vector<RegKey> keys;
    const char* count;
  } cases[] = {
      {"no product key", 0, true, {}, "2"},
      {"product key without the option key", 0, true, {{kMachine, {}}}, "2"},
      {"option key with its count", 0, true, {{runtime_key, {{"Count", "5"}}}}, "5"},
      {"option key without count, probed", 0, true, {{runtime_key, {{"0", "-x"}}}}, "2"},
      {"option key without count, not probed",
       0,
       false,
       {{runtime_key, {{"0", "-x"}}}},
       "<no count>"},
      {"development host without product key", 1, true, {}, "<failed>"},
      {"development host without its branch",
       1,
       true,
       {{runtime_key, {{"Count", "5"}}}},
       "<failed>"},
      {"development host never probes", 1, true, {{dev_key, {{"0", "-x"}}}}, "<no count>"},
      {"development host with its key", 1, true, {{dev_key, {{"Count", "1"}}}}, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDir config;
    config.WriteRegistry(c.keys);
    Config().DevelopmentHost = c.development;
    EXPECT_EQ(ConfigKeyCount(c.probe), c.count);
  }
}

}  // namespace
