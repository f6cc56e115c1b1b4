#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002u);
constexpr const char16_t* kJavaKey = u"Software\\Vorlane\\Corvenna\\17.0\\Java";

const char kSystemReg[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; the product's Java settings\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java]\r\n"
    "\"JDKLocation\"=\"/opt/jdk-17\"\r\n"
    "\"Quoted\"=\"C:\\\\dir\\\\\\\"q\\\"\"\r\n"
    "@=\"default text\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\r\n"
    "\"Count\"=\"2\"\r\n";

const char kUserReg[] =
    "Windows Registry Editor Version 5.00\n"
    "[HKEY_CURRENT_USER\\Software\\Vorlane\\Corvenna\\17.0\\ClassPath]\n"
    "\"Count\"=\"1\"\n"
    "\"0\"=\"/home/u/my.jar\"\n";

struct Pair {
  std::u16string name;
  std::u16string data;
  bool operator==(const Pair& other) const { return name == other.name && data == other.data; }
};

void PrintTo(const Pair& pair, std::ostream* out) {
  *out << kx_test::ToUtf8(pair.name) << "=" << kx_test::ToUtf8(pair.data);
}

// Every value EnumValue gives, in its order, up to the first failure.
std::vector<Pair> AllValues(IKX_RegKey* key) {
  std::vector<Pair> values;
  for (int32_t i = 0; i < 1000; ++i) {
    IKX_String* name = nullptr;
    IKX_String* data = nullptr;
    if (key->EnumValue(i, &name, &data) < 0) {
      EXPECT_EQ(name, nullptr);
      EXPECT_EQ(data, nullptr);
      break;
    }
    StringPtr owned_name(name), owned_data(data);
    values.push_back({TextOf(name), TextOf(data)});
  }
  return values;
}

class KxshrRegistry : public ConfigDirTest {};

TEST_F(KxshrRegistry, ReadsBothHivesWithEscapesAndTheDefaultValue) {
  Write("system.reg", kSystemReg);
  Write("user.reg", kUserReg);
  KeyPtr java = OpenKey(KX_HKEY_LOCAL_MACHINE, kJavaKey);
  ASSERT_NE(java, nullptr);
  EXPECT_EQ(QueryString(java.get(), u"JDKLocation"), u"/opt/jdk-17");
  EXPECT_EQ(QueryString(java.get(), u"Quoted"), u"C:\\dir\\\"q\"");
  EXPECT_EQ(QueryString(java.get(), nullptr), u"default text");
  EXPECT_EQ(QueryString(java.get(), u""), u"default text");

  KeyPtr class_path =
      OpenKey(KX_HKEY_CURRENT_USER, u"Software\\Vorlane\\Corvenna\\17.0\\ClassPath");
  ASSERT_NE(class_path, nullptr);
  EXPECT_EQ(QueryString(class_path.get(), u"0"), u"/home/u/my.jar");
  // Each root reads its own file only.
  HRESULT hr = S_OK;
  EXPECT_EQ(OpenKey(KX_HKEY_CURRENT_USER, kJavaKey, &hr), nullptr);
  EXPECT_EQ(hr, kNotFound);
}

TEST_F(KxshrRegistry, NamesMatchWithoutRegardToCase) {
  Write("system.reg", kSystemReg);
  KeyPtr java = OpenKey(KX_HKEY_LOCAL_MACHINE, u"SOFTWARE\\vorlane\\CorVenna\\17.0\\JAVA");
  ASSERT_NE(java, nullptr);
  EXPECT_EQ(QueryString(java.get(), u"jdklocation"), u"/opt/jdk-17");
  KeyPtr config = OpenSubKey(java.get(), u"kxrtconfig\\KXJVMCONFIG");
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(QueryString(config.get(), u"COUNT"), u"2");
}

TEST_F(KxshrRegistry, OpenRegistryKeyResults) {
  Write("system.reg", kSystemReg);
  StringPtr path = MakeString(kJavaKey);
  struct Case {
    const char* name;
    uintptr_t root;
    IKX_String* path;
    HRESULT expected;
  } cases[] = {
      {"machine", KX_HKEY_LOCAL_MACHINE, path.get(), S_OK},
      {"sign-extended machine", static_cast<uintptr_t>(INT64_C(-2147483646)), path.get(), S_OK},
      {"user root of another file", KX_HKEY_CURRENT_USER, path.get(), kNotFound},
      {"unknown root", 0x80000003u, path.get(), E_INVALIDARG},
      {"zero root", 0, path.get(), E_INVALIDARG},
      {"root with other high bits", (uintptr_t{1} << 32) | KX_HKEY_LOCAL_MACHINE, path.get(),
       E_INVALIDARG},
      {"null path", KX_HKEY_LOCAL_MACHINE, nullptr, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    IKX_RegKey* key = reinterpret_cast<IKX_RegKey*>(uintptr_t{1});
    EXPECT_EQ(OpenRegistryKey(c.root, c.path, KEY_READ, &key), c.expected) << c.name;
    EXPECT_EQ(key != nullptr, c.expected == S_OK) << c.name;
    KeyPtr owned(key);
  }
  EXPECT_EQ(OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, path.get(), KEY_READ, nullptr), E_INVALIDARG);
}

TEST_F(KxshrRegistry, PathsMayBeEmptyOrCarryStraySeparators) {
  Write("system.reg", kSystemReg);
  for (std::u16string path : {u"\\Software\\Vorlane\\Corvenna\\17.0\\Java\\",
                              u"Software\\\\Vorlane\\Corvenna\\17.0\\Java"}) {
    KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, path);
    ASSERT_NE(key, nullptr) << kx_test::ToUtf8(path);
    EXPECT_EQ(QueryString(key.get(), u"JDKLocation"), u"/opt/jdk-17");
  }
  KeyPtr root = OpenKey(KX_HKEY_LOCAL_MACHINE, u"");
  ASSERT_NE(root, nullptr);
  KeyPtr java = OpenSubKey(root.get(), kJavaKey);
  ASSERT_NE(java, nullptr);
  KeyPtr same = OpenSubKey(java.get(), u"");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(QueryString(same.get(), u"JDKLocation"), u"/opt/jdk-17");
  HRESULT hr = S_OK;
  EXPECT_EQ(OpenSubKey(java.get(), u"Missing", &hr), nullptr);
  EXPECT_EQ(hr, kNotFound);
}

TEST_F(KxshrRegistry, MissingFilesAreEmptyHives) {
  KeyPtr root = OpenKey(KX_HKEY_LOCAL_MACHINE, u"");
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(AllValues(root.get()).empty());
  HRESULT hr = S_OK;
  EXPECT_EQ(OpenKey(KX_HKEY_CURRENT_USER, u"Software", &hr), nullptr);
  EXPECT_EQ(hr, kNotFound);
}

TEST_F(KxshrRegistry, EnumValueKeepsFileOrderAndAnswersOnlyStrings) {
  Write("system.reg",
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_LOCAL_MACHINE\\K]\n"
        "\"b\"=\"1\"\n"
        "\"Flags\"=dword:0000001f\n"
        "\"a\"=\"2\"\n"
        "\"Blob\"=hex:01,02,\\\n"
        "  03,04\n"
        "\"Sz\"=hex(1):41,00,42,00,00,00\n"
        "\"Expand\"=hex(2):25,00,00,00\n"
        "[HKEY_LOCAL_MACHINE\\k]\n"
        "\"B\"=\"redefined\"\n"
        "\"c\"=\"3\"\n");
  KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, u"K");
  ASSERT_NE(key, nullptr);
  std::vector<Pair> expected = {{u"B", u"redefined"}, {u"a", u"2"}, {u"Sz", u"AB"}, {u"c", u"3"}};
  EXPECT_EQ(AllValues(key.get()), expected);

  IKX_String* name = nullptr;
  IKX_String* data = nullptr;
  EXPECT_LT(key->EnumValue(-1, &name, &data), 0);
  EXPECT_LT(key->EnumValue(4, &name, &data), 0);
  EXPECT_EQ(name, nullptr);
  // Present but not strings: the query fails, but not as "missing".
  for (const char16_t* value : {u"Flags", u"Blob", u"Expand"}) {
    HRESULT hr = S_OK;
    QueryString(key.get(), value, &hr);
    EXPECT_LT(hr, 0);
    EXPECT_NE(hr, kNotFound);
  }
  HRESULT hr = S_OK;
  QueryString(key.get(), u"Nothing", &hr);
  EXPECT_EQ(hr, kNotFound);
}

// Keys above the named ones exist without values; names that differ only
// around the separator, or in case, are told apart wherever they sort.
TEST_F(KxshrRegistry, KeysAboveNamedKeysExistAndSimilarNamesStayApart) {
  Write("system.reg",
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"v\"=\"A/B/C\"\n"
        "[HKEY_LOCAL_MACHINE\\A\\B C]\n\"v\"=\"A/B C\"\n"
        "[HKEY_LOCAL_MACHINE\\A\\BC]\n\"v\"=\"A/BC\"\n"
        "[HKEY_LOCAL_MACHINE\\A\\B[]\n\"v\"=\"A/B[\"\n"
        "[HKEY_LOCAL_MACHINE\\A\\B]x]\n\"v\"=\"A/B]x\"\n"
        "[HKEY_LOCAL_MACHINE\\A\\B\\C\\D\\E]\n\"v\"=\"A/B/C/D/E\"\n"
        "[HKEY_LOCAL_MACHINE\\a\\b\\c]\n\"w\"=\"again\"\n");
  struct Case {
    const char16_t* path;
    const char16_t* value;  // "v", or null for a key without values
  } cases[] = {
      {u"A", nullptr},       {u"a\\B\\", nullptr},     {u"A\\B\\C", u"A/B/C"},
      {u"A\\B C", u"A/B C"}, {u"a\\bc", u"A/BC"},      {u"A\\B[", u"A/B["},
      {u"A\\B]x", u"A/B]x"}, {u"A\\B\\C\\D", nullptr}, {u"A\\B\\C\\D\\E", u"A/B/C/D/E"},
  };
  for (const Case& c : cases) {
    std::string name = kx_test::ToUtf8(c.path);
    KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, c.path);
    ASSERT_NE(key, nullptr) << name;
    if (c.value == nullptr) {
      EXPECT_TRUE(AllValues(key.get()).empty()) << name;
    } else {
      EXPECT_EQ(QueryString(key.get(), u"v"), c.value) << name;
    }
  }
  for (const char16_t* missing :
       {u"B", u"A\\B C\\D", u"A\\Bx", u"A\\B\\C\\DE", u"A\\B\\C\\D\\E\\F", u"AB"}) {
    HRESULT hr = S_OK;
    EXPECT_EQ(OpenKey(KX_HKEY_LOCAL_MACHINE, missing, &hr), nullptr) << kx_test::ToUtf8(missing);
    EXPECT_EQ(hr, kNotFound) << kx_test::ToUtf8(missing);
  }
  // From a key that only exists because of the keys below it.
  KeyPtr b = OpenKey(KX_HKEY_LOCAL_MACHINE, u"A\\B");
  ASSERT_NE(b, nullptr);
  KeyPtr c = OpenSubKey(b.get(), u"c");
  ASSERT_NE(c, nullptr);
  // A key named twice holds the values of both sections.
  std::vector<Pair> both = {{u"v", u"A/B/C"}, {u"w", u"again"}};
  EXPECT_EQ(AllValues(c.get()), both);
  KeyPtr d = OpenSubKey(c.get(), u"D");
  ASSERT_NE(d, nullptr);
  KeyPtr e = OpenSubKey(d.get(), u"\\e\\");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(QueryString(e.get(), u"V"), u"A/B/C/D/E");
}

// Many values in one key: each is found by name (any case) and by index.
TEST_F(KxshrRegistry, FindsEveryValueOfALargeKey) {
  std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Big]\n";
  constexpr int kCount = 5000;
  for (int i = 0; i < kCount; ++i) {
    text += "\"Item" + std::to_string(i) + "\"=\"" + std::to_string(i * 7) + "\"\n";
    if (i % 3 == 0) text += "\"Flag" + std::to_string(i) + "\"=dword:00000001\n";
  }
  text += "\"item17\"=\"redefined\"\n";
  Write("system.reg", text);
  KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, u"big");
  ASSERT_NE(key, nullptr);
  for (int i = 0; i < kCount; ++i) {
    std::u16string expected = i == 17 ? u"redefined" : kx_test::ToUtf16(std::to_string(i * 7));
    std::u16string name = kx_test::ToUtf16("ITEM" + std::to_string(i));
    ASSERT_EQ(QueryString(key.get(), name.c_str()), expected) << i;
    IKX_String* value_name = nullptr;
    IKX_String* data = nullptr;
    ASSERT_EQ(key->EnumValue(i, &value_name, &data), S_OK) << i;
    StringPtr owned_name(value_name), owned_data(data);
    EXPECT_EQ(TextOf(data), expected) << i;
  }
  IKX_String* data = nullptr;
  EXPECT_LT(key->EnumValue(kCount, nullptr, &data), 0);
}

TEST_F(KxshrRegistry, ReadsUtf16AndUtf8FilesWithByteOrderMarks) {
  std::u16string text =
      u"Windows Registry Editor Version "
      u"5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Gr\u00FC\u00DFe]\r\n"
      u"\"Name\"=\"\u0416\u00E9 \U0001F600\"\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"utf-16le", Utf16LeFile(text)},
      {"utf-8 with bom", "\xEF\xBB\xBF" + kx_test::ToUtf8(text)},
      {"regedit4",
       "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Gr\xC3\xBC\xC3\x9F"
       "e]\n\"Name\"=\"\xD0\x96\xC3\xA9 \xF0\x9F\x98\x80\"\n"},
  };
  for (const Case& c : cases) {
    Write("system.reg", c.bytes);
    testing::internal::CaptureStderr();
    KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, u"software\\GR\u00DC\u00DFE");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    ASSERT_NE(key, nullptr) << c.name;
    EXPECT_EQ(QueryString(key.get(), u"name"), u"\u0416\u00E9 \U0001F600") << c.name;
  }
}

TEST_F(KxshrRegistry, ReadsTheFileAgainWhenItChangesAndKeepsOpenKeysValid) {
  Write("system.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"one\"\n");
  KeyPtr before = OpenKey(KX_HKEY_LOCAL_MACHINE, u"K");
  ASSERT_NE(before, nullptr);

  Write("system.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"second\"\n");  // other size
  KeyPtr after = OpenKey(KX_HKEY_LOCAL_MACHINE, u"K");
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(QueryString(after.get(), u"v"), u"second");
  EXPECT_EQ(QueryString(before.get(), u"v"), u"one");  // still reads the version it was opened on

  // Same size, new modification time.
  Write("system.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"third!\"\n");
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, File("system.reg").c_str(), times, 0), 0);
  EXPECT_EQ(QueryString(OpenKey(KX_HKEY_LOCAL_MACHINE, u"K").get(), u"v"), u"third!");

  ASSERT_EQ(unlink(File("system.reg").c_str()), 0);
  HRESULT hr = S_OK;
  EXPECT_EQ(OpenKey(KX_HKEY_LOCAL_MACHINE, u"K", &hr), nullptr);
  EXPECT_EQ(hr, kNotFound);
  EXPECT_EQ(QueryString(after.get(), u"v"), u"second");
}

TEST_F(KxshrRegistry, ReloadsWhileOtherThreadsRead) {
  auto version = [](int i) {
    return "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"" +
           std::string(static_cast<size_t>(i % 7 + 1), 'x') + "\"\n";
  };
  Write("system.reg", version(0));
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, u"K");
        std::u16string value = key ? QueryString(key.get(), u"v") : u"";
        if (value.empty() || value.find_first_not_of(u'x') != std::u16string::npos) ++failures;
      }
    });
  }
  for (int i = 1; i < 200; ++i) {
    // A new file renamed into place, as editors save: readers see one version or the other.
    Write("system.reg.new", version(i));
    ASSERT_EQ(std::rename(File("system.reg.new").c_str(), File("system.reg").c_str()), 0);
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(KxshrRegistryLocation, WithoutAConfigDirectoryTheUserHiveIsInTheXdgConfigFolder) {
  kx_test::TempDir home;
  kx_test::SetEnv("KX170_CONFIG_DIR", nullptr);
  kx_test::WriteFile(home / "xdg/kx170/user.reg",
                     "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"xdg\"\n");
  kx_test::WriteFile(home / "home/.config/kx170/user.reg",
                     "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"home\"\n");
  kx_test::SetEnv("HOME", (home / "home").c_str());
  struct Case {
    const char* name;
    bool set;
    std::string xdg;
    std::u16string expected;
  } cases[] = {
      {"absolute", true, home / "xdg", u"xdg"},
      {"unset", false, "", u"home"},
      {"relative", true, "relative/ignored", u"home"},
  };
  for (const Case& c : cases) {
    kx_test::SetEnv("XDG_CONFIG_HOME", c.set ? c.xdg.c_str() : nullptr);
    KeyPtr key = OpenKey(KX_HKEY_CURRENT_USER, u"K");
    ASSERT_NE(key, nullptr) << c.name;
    EXPECT_EQ(QueryString(key.get(), u"v"), c.expected) << c.name;
  }
}

// KX170_CONFIG_DIR naming a file or nothing is said once per value on
// standard error; every reader then runs on what an empty directory gives.
TEST(KxshrRegistryLocation, AConfigDirectoryThatIsNoDirectoryIsReportedOnce) {
  kx_test::TempDir home;
  kx_test::WriteFile(home / "file", "REGEDIT4\n");
  kx_test::WriteFile(home / "dir/system.reg", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n\"v\"=\"1\"\n");
  struct Case {
    const char* name;
    std::string dir;
    const char* problem;  // null: nothing to say
  } cases[] = {
      {"regular file", home / "file", "not a directory"},
      {"missing directory", home / "missing", "no such directory"},
      {"below a file", home / "file/sub", "no such directory"},
      {"directory", home / "dir", nullptr},
      {"missing again after a good one", home / "missing", "no such directory"},
  };
  for (const Case& c : cases) {
    kx_test::SetEnv("KX170_CONFIG_DIR", c.dir.c_str());
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
      KeyPtr root = OpenKey(KX_HKEY_LOCAL_MACHINE, u"");
      EXPECT_NE(root, nullptr) << c.name;
      KeyPtr user = OpenKey(KX_HKEY_CURRENT_USER, u"");
      EXPECT_EQ(SuppressJvmDetach(), 0) << c.name;
    }
    std::string said = testing::internal::GetCapturedStderr();
    KeyPtr key = OpenKey(KX_HKEY_LOCAL_MACHINE, u"K");
    if (c.problem == nullptr) {
      EXPECT_EQ(said, "") << c.name;
      EXPECT_NE(key, nullptr) << c.name;
      continue;
    }
    EXPECT_EQ(key, nullptr) << c.name;
    EXPECT_EQ(said, "KX170_CONFIG_DIR=" + c.dir + ": " + c.problem +
                        "; no configuration file is read, the built-in defaults are used\n")
        << c.name;
  }
}

}  // namespace
}  // namespace kxshr_test
