// kxshr170.dll on Windows, through its exports (imported by ordinal): the
// system registry (Wine's, filled by registry_fill.cmake), the shell's
// special folder, "\" paths, ANSI narrow text, kx170.ini, and the runtime
// library kxrth170.dll looked up by name.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "platform/kxrth.h"
#include "platform/kxshr.h"
#include "tests/support/test_support.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using kx_test::ToUtf16;
using kx_test::ToUtf8;

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT kNotAString = static_cast<HRESULT>(0x8007000Du);

// Owns one reference of a string or key.
template <typename T>
class Ref {
 public:
  Ref() = default;
  ~Ref() {
    if (p_ != nullptr) p_->Release();
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  T** Out() { return &p_; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }

 private:
  T* p_ = nullptr;
};

class Text : public Ref<IKX_String> {
 public:
  explicit Text(const char16_t* text) { EXPECT_EQ(S_OK, CreateString(text, Out())); }
};

std::string TextOf(IKX_String* string) {
  if (string == nullptr) return "<null>";
  const char16_t* text = nullptr;
  string->GetText(&text);
  return ToUtf8(text);
}

class WinRegistry : public testing::Test {
 protected:
  void SetUp() override {
    Text path(u"Software\\KxWinTest\\Values");
    ASSERT_EQ(S_OK, OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, path.get(), KEY_READ, key_.Out()));
  }
  std::string Query(const char16_t* name, HRESULT* result) {
    Ref<IKX_String> data;
    if (name == nullptr) {
      *result = key_->QueryStringValue(nullptr, data.Out());
    } else {
      Text value_name(name);
      *result = key_->QueryStringValue(value_name.get(), data.Out());
    }
    return TextOf(data.get());
  }
  Ref<IKX_RegKey> key_;
};

TEST_F(WinRegistry, QueriesStringValuesOnly) {
  struct {
    const char16_t* name;
    HRESULT result;
    const char* data;
  } cases[] = {
      {u"alpha", S_OK, "one"},
      {u"ALPHA", S_OK, "one"},
      {u"beta", S_OK, "two words"},
      {u"path", S_OK, "C:\\Java\\jre\\bin\\client"},
      {u"empty", S_OK, ""},
      {nullptr, S_OK, "the default"},
      {u"number", kNotAString, "<null>"},
      {u"expand", kNotAString, "<null>"},
      {u"missing", kNotFound, "<null>"},
  };
  for (const auto& c : cases) {
    HRESULT result = 0;
    std::string data = Query(c.name, &result);
    std::string name = c.name ? ToUtf8(c.name) : "(default)";
    EXPECT_EQ(c.result, result) << name;
    EXPECT_EQ(c.data, data) << name;
  }
}

TEST_F(WinRegistry, EnumeratesTheStringValuesInSomeOrder) {
  std::set<std::pair<std::string, std::string>> seen;
  int32_t index = 0;
  for (;; ++index) {
    Ref<IKX_String> name;
    Ref<IKX_String> data;
    HRESULT result = key_->EnumValue(index, name.Out(), data.Out());
    if (result < 0) {
      EXPECT_EQ(nullptr, name.get());
      EXPECT_EQ(nullptr, data.get());
      break;
    }
    seen.emplace(TextOf(name.get()), TextOf(data.get()));
    ASSERT_LT(index, 100);
  }
  // Windows does not define the order; the number values are skipped.
  std::set<std::pair<std::string, std::string>> expected = {
      {"", "the default"}, {"alpha", "one"}, {"Beta", "two words"},
      {"path", "C:\\Java\\jre\\bin\\client"}, {"empty", ""}};
  EXPECT_EQ(expected, seen);
  EXPECT_EQ(5, index);
  Ref<IKX_String> name;
  EXPECT_LT(key_->EnumValue(-1, name.Out(), nullptr), 0);
  EXPECT_LT(key_->EnumValue(5, nullptr, nullptr), 0);
}

TEST_F(WinRegistry, SubKeysAndRoots) {
  Ref<IKX_RegKey> deep;
  Text path(u"child\\GRANDCHILD");
  ASSERT_EQ(S_OK, key_->OpenSubKey(path.get(), KEY_READ, deep.Out()));
  Text leaf(u"leaf");
  Ref<IKX_String> data;
  EXPECT_EQ(S_OK, deep->QueryStringValue(leaf.get(), data.Out()));
  EXPECT_EQ("deep", TextOf(data.get()));

  Ref<IKX_RegKey> missing;
  Text nowhere(u"NoSuchChild");
  EXPECT_EQ(kNotFound, key_->OpenSubKey(nowhere.get(), KEY_READ, missing.Out()));
  EXPECT_EQ(nullptr, missing.get());

  Ref<IKX_RegKey> empty;
  Text no_values(u"Child");  // made only as the parent of Grandchild
  ASSERT_EQ(S_OK, key_->OpenSubKey(no_values.get(), KEY_READ, empty.Out()));
  EXPECT_LT(empty->EnumValue(0, nullptr, nullptr), 0);

  struct {
    const char* name;
    uintptr_t root;
    const char16_t* path;
    bool opens;
  } roots[] = {
      {"machine", 0x80000002u, u"Software\\KxWinTest\\Values", true},
      {"machine sign-extended", static_cast<uintptr_t>(0xFFFFFFFF80000002ull),
       u"Software\\KxWinTest\\Values", true},
      {"user", 0x80000001u, u"Software\\KxWinTest", true},
      {"user sign-extended", static_cast<uintptr_t>(0xFFFFFFFF80000001ull), u"Software\\KxWinTest",
       true},
      {"classes root", 0x80000000u, u"Software", false},
      {"high bits", static_cast<uintptr_t>(0x0000000180000002ull), u"Software\\KxWinTest", false},
      {"user key under machine", 0x80000002u, u"Software\\KxWinTest\\user", false},
  };
  for (const auto& c : roots) {
    Ref<IKX_RegKey> opened;
    Text root_path(c.path);
    HRESULT result = OpenRegistryKey(c.root, root_path.get(), KEY_READ, opened.Out());
    EXPECT_EQ(c.opens, result == S_OK) << c.name;
    EXPECT_EQ(c.opens, opened.get() != nullptr) << c.name;
  }
  Ref<IKX_RegKey> none;
  EXPECT_EQ(E_INVALIDARG, OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, nullptr, KEY_READ, none.Out()));
  EXPECT_EQ(E_INVALIDARG, OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, nullptr, KEY_READ, nullptr));
}

TEST(WinRegistryHeap, KeysAndStringsGoBackToTheSharedHeap) {
  int64_t before = SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0);
  {
    Text path(u"Software\\KxWinTest\\Values");
    Ref<IKX_RegKey> key;
    ASSERT_EQ(S_OK, OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, path.get(), KEY_READ, key.Out()));
    Ref<IKX_String> name;
    Ref<IKX_String> data;
    EXPECT_EQ(S_OK, key->EnumValue(0, name.Out(), data.Out()));
  }
  EXPECT_EQ(before, SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0));
}

TEST(WinPathParts, BackslashAndSlashSeparate) {
  struct {
    const char16_t* path;
    int directory_result;
    const char16_t* directory;
    int file_result;
    const char16_t* file;
  } cases[] = {
      {u"C:\\Program Files\\KX\\kxjvm170.dll", 1, u"C:\\Program Files\\KX", 1, u"kxjvm170.dll"},
      {u"C:\\kx170.exe", 1, u"C:", 1, u"kx170.exe"},
      {u"C:/KX/bin/kx170.exe", 1, u"C:/KX/bin", 1, u"kx170.exe"},
      {u"C:\\KX\\\\kx170.exe", 1, u"C:\\KX", 1, u"kx170.exe"},
      {u"\\\\server\\share\\jvm.dll", 1, u"\\\\server\\share", 1, u"jvm.dll"},
      {u"\\jvm.dll", 1, u"\\", 1, u"jvm.dll"},
      {u"C:\\KX\\", 1, u"C:\\KX", 0, u""},
      {u"jvm.dll", 0, u"", 1, u"jvm.dll"},
      {u"", 0, u"", 0, u""},
  };
  for (const auto& c : cases) {
    char16_t directory[260] = {u'#'};
    char16_t file[261] = {u'#'};
    EXPECT_EQ(c.directory_result, GetPathDirectory(c.path, directory, 260)) << ToUtf8(c.path);
    EXPECT_EQ(std::u16string(c.directory), std::u16string(directory)) << ToUtf8(c.path);
    EXPECT_EQ(c.file_result, GetPathFileName(c.path, file, 261)) << ToUtf8(c.path);
    EXPECT_EQ(std::u16string(c.file), std::u16string(file)) << ToUtf8(c.path);
  }
  char16_t small[4] = {u'#'};
  EXPECT_EQ(0, GetPathDirectory(u"C:\\long\\x", small, 4)) << "does not fit";
  EXPECT_EQ(0, small[0]);
  EXPECT_EQ(0, GetPathFileName(u"C:\\x\\long", small, 4));
  EXPECT_EQ(0, GetPathFileName(nullptr, small, 4));
}

TEST(WinNarrowText, AnsiCodePage) {
  char* ascii = ToNarrowString(u"-Djava.class.path=C:\\a.jar;.", 0);
  ASSERT_NE(nullptr, ascii);
  EXPECT_STREQ("-Djava.class.path=C:\\a.jar;.", ascii);
  SharedFree(ascii);
  // A character of the code page comes back as it went.
  char* accented = ToNarrowString(u"caf\u00e9", 0);
  ASSERT_NE(nullptr, accented);
  wchar_t back[16] = {};
  ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, accented, -1, back, 16), 0);
  UINT code_page = GetACP();
  if (code_page == 1252 || code_page == 28591 || code_page == CP_UTF8) {
    EXPECT_EQ(std::wstring(L"caf\u00e9"), std::wstring(back)) << code_page;
  }
  SharedFree(accented);
  EXPECT_EQ(nullptr, ToNarrowString(nullptr, 0));
}

TEST(WinSpecialFolder, LocalApplicationData) {
  char16_t folder[260] = {};
  ASSERT_NE(0, GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, folder, 260, 1, 1));
  std::u16string path(folder);
  ASSERT_GT(path.size(), 3u);
  EXPECT_EQ(u":\\", path.substr(1, 2));
  EXPECT_NE(u'\\', path.back());
  DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(folder));
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
  EXPECT_NE(0u, attributes & FILE_ATTRIBUTE_DIRECTORY);

  char16_t small[4] = {u'#'};
  EXPECT_EQ(0, GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, small, 4, 1, 0));
  EXPECT_EQ(0, small[0]);
  EXPECT_EQ(0, GetSpecialFolder(KX_FOLDER_LOCAL_APPDATA, nullptr, 260, 1, 0));
}

// The log file that kxrth170.dll's export gives: "<none>" when it gives
// none, "<no export>" without the export.
std::u16string WebConfigLog(HMODULE runtime) {
  auto get = reinterpret_cast<KX_RTGetJvmWebConfigFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(runtime, KX_RTGetJvmWebConfigName)));
  if (get == nullptr) return u"<no export>";
  char16_t log[261] = {};
  char16_t extra[1024] = {};
  return get(log, extra) == 1 ? std::u16string(log) : u"<none>";
}

class WinSettings : public testing::Test {
 protected:
  void SetUp() override { kx_test::SetEnv("KX170_CONFIG_DIR", dir_.path().c_str()); }
  kx_test::TempDir dir_;
};

TEST_F(WinSettings, ReadFromTheConfigurationFolder) {
  char16_t value[16] = {};
  EXPECT_EQ(1, ReadProductSetting(u"KX", u"KXJRENOTUSECURRENT", u"0", value, 2));
  EXPECT_EQ(u"0", std::u16string(value)) << "no file: the fallback";
  EXPECT_EQ(0, SuppressJvmDetach());

  kx_test::WriteFile(dir_ / "kx170.ini",
                     "[KX]\r\nKXJRENOTUSECURRENT=1\r\nSuppressJvmDetach=1\r\nUseJvmWebConfig=1\r\n"
                     "[Web]\r\nJvmLogFile=C:\\logs\\vm.log\r\n");
  EXPECT_EQ(1, ReadProductSetting(u"kx", u"kxjrenotusecurrent", u"0", value, 2));
  EXPECT_EQ(u"1", std::u16string(value));
  EXPECT_EQ(1, SuppressJvmDetach());
  EXPECT_EQ(1, UseJvmWebConfig());

  HMODULE runtime = LoadLibraryW(L"kxrth170.dll");
  ASSERT_NE(nullptr, runtime);
  EXPECT_EQ(u"C:\\logs\\vm.log", WebConfigLog(runtime));
}

TEST(WinSettingsBesideTheLibrary, WithoutAConfigurationFolder) {
  // A copy of kxrth170.dll in a folder of its own, with kx170.ini beside it.
  kx_test::TempDir dir;
  kx_win_test::CopyFileTo(kx_win_test::OutDir() + "\\kxrth170.dll", dir / "kxrth170.dll");
  kx_test::WriteFile(dir / "kx170.ini", "[Web]\r\nJvmLogFile=C:\\beside\\vm.log\r\n");
  kx_test::SetEnv("KX170_CONFIG_DIR", nullptr);
  HMODULE runtime = LoadLibraryW(kx_win_test::Wide(dir / "kxrth170.dll").c_str());
  ASSERT_NE(nullptr, runtime);
  EXPECT_EQ(u"C:\\beside\\vm.log", WebConfigLog(runtime));
  FreeLibrary(runtime);
}

TEST(WinExports, ByOrdinalAndByName) {
  HMODULE shared = GetModuleHandleW(L"kxshr170.dll");
  ASSERT_NE(nullptr, shared);
  struct {
    WORD ordinal;
    const char* name;
  } exports[] = {{961, "SharedAlloc"},        {964, "SharedFree"},
                 {472, "CreateString"},       {918, "ToNarrowString"},
                 {101, "GetPathDirectory"},   {103, "GetPathFileName"},
                 {162, "ReadProductSetting"}, {521, "OpenDefaultRegistry"},
                 {522, "OpenRegistryKey"},    {1157, "GetSpecialFolder"},
                 {1004, "SuppressJvmDetach"}, {1086, "UseJvmWebConfig"}};
  for (const auto& e : exports) {
    FARPROC by_ordinal = GetProcAddress(shared, MAKEINTRESOURCEA(e.ordinal));
    EXPECT_NE(nullptr, by_ordinal) << e.name;
    EXPECT_EQ(by_ordinal, GetProcAddress(shared, e.name)) << e.name;
  }
  EXPECT_EQ(reinterpret_cast<void*>(&SharedAlloc),
            reinterpret_cast<void*>(GetProcAddress(shared, MAKEINTRESOURCEA(961))))
      << "the program's import of SharedAlloc is ordinal 961";
}

}  // namespace
