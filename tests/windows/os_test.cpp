// The platform layer on Win32: where the layer makes kernel32's and user32's
// results what os/*.h promises (GetModuleFileNameW's cut, the environment's
// unset value, the file attributes, LoadStringW's capacity), the module's
// string resources as windres compiled them, the replaceable message box,
// and the helpers that are our own rather than the C runtime's.
#include <windows.h>

#include <io.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "os/environment.h"
#include "os/file.h"
#include "os/library.h"
#include "os/ui.h"
#include "os/wide.h"
#include "os/windows/message_box_hook.h"
#include "resources/resource_ids.h"
#include "tests/support/test_support.h"
#include "tests/windows/support/win_test_util.h"

namespace {

using kx_test::ToUtf8;

std::string ExecutablePath() {
  wchar_t path[MAX_PATH * 4] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return ToUtf8(std::u16string(path, path + wcslen(path)));
}

TEST(WinModuleFileName, FullAndCutPaths) {
  char16_t full[1024] = {};
  DWORD length = GetModuleFileNameW(nullptr, full, 1024);
  ASSERT_GT(length, 4u);
  EXPECT_EQ(ToUtf8(full), ExecutablePath());
  EXPECT_EQ(std::u16string(full).size(), length);

  for (DWORD capacity : {DWORD{1}, DWORD{5}, length}) {
    char16_t cut[1024];
    std::fill(std::begin(cut), std::end(cut), u'#');
    EXPECT_EQ(capacity, GetModuleFileNameW(nullptr, cut, capacity)) << capacity;
    EXPECT_EQ(0, cut[capacity - 1]) << capacity << ": a cut path is terminated";
    EXPECT_EQ(std::u16string(full).substr(0, capacity - 1), std::u16string(cut)) << capacity;
    EXPECT_EQ(u'#', cut[capacity]) << capacity << ": nothing past the capacity";
  }
  char16_t untouched[2] = {u'#', u'#'};
  EXPECT_EQ(0u, GetModuleFileNameW(nullptr, untouched, 0));
  EXPECT_EQ(u'#', untouched[0]);
}

TEST(WinModules, HandlesAndAddresses) {
  HMODULE self = ::GetModuleHandleW(static_cast<LPCWSTR>(nullptr));
  EXPECT_EQ(self, GetModuleHandleW(static_cast<const char16_t*>(nullptr)));
  EXPECT_EQ(nullptr, GetModuleHandleW(u""));
  HMODULE kernel = GetModuleHandleW(u"KERNEL32.DLL");
  ASSERT_NE(nullptr, kernel);
  EXPECT_EQ(kernel, GetModuleHandleW(u"kernel32.dll")) << "module names ignore case";
  EXPECT_EQ(self, OsModuleFromAddress(reinterpret_cast<const void*>(&ExecutablePath)));
  EXPECT_EQ(kernel, OsModuleFromAddress(reinterpret_cast<const void*>(::GetProcAddress(kernel, "GetTickCount"))));
  EXPECT_EQ(nullptr, OsModuleFromAddress(nullptr));

  EXPECT_EQ(nullptr, LoadLibraryW(static_cast<const char16_t*>(nullptr)));
  EXPECT_EQ(nullptr, LoadLibraryW(u""));
  EXPECT_EQ(nullptr, LoadLibraryW(u"kx-no-such-library.dll"));
  HMODULE shared = LoadLibraryW(u"kxshr170.dll");  // beside the program
  ASSERT_NE(nullptr, shared);
  char16_t path[1024] = {};
  ASSERT_GT(GetModuleFileNameW(shared, path, 1024), 0u);
  EXPECT_NE(std::string::npos, ToUtf8(path).find("kxshr170.dll"));
  EXPECT_TRUE(FreeLibrary(shared));
}

constexpr char16_t kVariable[] = u"KX_WIN_OS_TEST_VARIABLE";

TEST(WinEnvironment, ReadsAsTheContractSays) {
  struct {
    const char* name;
    const char16_t* value;  // null: unset
    DWORD capacity;
    DWORD result;
    const char16_t* stored;  // null: the buffer is not looked at
  } cases[] = {
      {"unset", nullptr, 8, 0, u""},
      {"empty", u"", 8, 0, u""},
      {"fits", u"abc", 8, 3, u"abc"},
      {"exact fit", u"abc", 4, 3, u"abc"},
      {"one short", u"abc", 3, 4, nullptr},
      {"no buffer", u"abc", 0, 4, nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetEnvironmentVariableW(kVariable, c.value)) << c.name;
    char16_t buffer[8] = {u'#', u'#', u'#', u'#', u'#', u'#', u'#', 0};
    EXPECT_EQ(c.result, GetEnvironmentVariableW(kVariable, c.capacity ? buffer : nullptr, c.capacity))
        << c.name;
    if (c.stored != nullptr) {
      EXPECT_EQ(std::u16string(c.stored), std::u16string(buffer)) << c.name;
    }
  }
  EXPECT_FALSE(SetEnvironmentVariableW(u"", u"x"));
  EXPECT_FALSE(SetEnvironmentVariableW(nullptr, u"x"));
  char16_t buffer[4] = {u'#', 0};
  EXPECT_EQ(0u, GetEnvironmentVariableW(nullptr, buffer, 4));
  EXPECT_EQ(0, buffer[0]);
  SetEnvironmentVariableW(kVariable, nullptr);
}

TEST(WinFiles, AttributesAreDirectoryOrNormal) {
  kx_test::TempDir dir;
  std::string file = dir / "file.txt";
  kx_test::WriteFile(file, "x");
  std::wstring wide_file = kx_win_test::Wide(file);
  ASSERT_TRUE(::SetFileAttributesW(wide_file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(kx_test::ToUtf16(file).c_str()));
  EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(kx_test::ToUtf16(dir / "FILE.TXT").c_str()))
      << "file names ignore case on Windows";
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(kx_test::ToUtf16(dir.path()).c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(kx_test::ToUtf16(dir / "missing").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(u""));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(static_cast<const char16_t*>(nullptr)));
  ::SetFileAttributesW(wide_file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WinFiles, OpenedFilesAreNotInherited) {
  kx_test::TempDir dir;
  std::u16string path = kx_test::ToUtf16(dir / "log.txt");
  FILE* file = _wfopen(path.c_str(), u"a");
  ASSERT_NE(nullptr, file);
  std::fputs("line\n", file);
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  DWORD flags = 0;
  ASSERT_TRUE(::GetHandleInformation(handle, &flags));
  EXPECT_EQ(0u, flags & HANDLE_FLAG_INHERIT);
  std::fclose(file);
  EXPECT_EQ("line", kx_test::ReadFile(dir / "log.txt").substr(0, 4));
  EXPECT_EQ(nullptr, _wfopen(path.c_str(), u""));
  EXPECT_EQ(nullptr, _wfopen(nullptr, u"r"));
}

// The string table as the C++ compiler reads string_table.inc: windres must
// have made the same texts of it (escapes, backslashes, line feeds).
struct ExpectedString {
  UINT id;
  const char16_t* text;
};
#define KX_STRING(id, text) {id, u"" text},
const ExpectedString kExpectedStrings[] = {
#include "resources/string_table.inc"
};
#undef KX_STRING

class WinStringTable : public testing::Test {
 protected:
  void SetUp() override {
    std::wstring module = kx_win_test::Wide(kx_win_test::OutDir() + "\\KXJVM170.dll");
    // As data: the module's code does not run.
    module_ = ::LoadLibraryExW(module.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module_);
  }
  void TearDown() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  HMODULE module_ = nullptr;
};

TEST_F(WinStringTable, HoldsEveryStringOfTheTable) {
  ASSERT_EQ(12u, sizeof(kExpectedStrings) / sizeof(kExpectedStrings[0]));
  for (const ExpectedString& expected : kExpectedStrings) {
    char16_t buffer[512] = {};
    std::u16string text(expected.text);
    EXPECT_EQ(static_cast<int>(text.size()), LoadStringW(module_, expected.id, buffer, 512))
        << expected.id;
    EXPECT_EQ(text, std::u16string(buffer)) << expected.id;
  }
  char16_t title[30] = {};
  LoadStringW(module_, IDS_SERVICE_TITLE_CORVENNA, title, 30);
  EXPECT_EQ(u"Corvenna Java VM Service", std::u16string(title));
}

TEST_F(WinStringTable, CapacityAndMissingIds) {
  char16_t cut[9];
  std::fill(std::begin(cut), std::end(cut), u'#');
  EXPECT_EQ(8, LoadStringW(module_, IDS_SERVICE_TITLE_LUMISHEET, cut, 9));
  EXPECT_EQ(u"Lumishee", std::u16string(cut));

  char16_t untouched[4] = {u'#', u'#', u'#', 0};
  EXPECT_EQ(0, LoadStringW(module_, IDS_SERVICE_TITLE_LUMISHEET, untouched, 0))
      << "capacity 0 is not a request for the resource's address";
  EXPECT_EQ(u"###", std::u16string(untouched));
  EXPECT_EQ(0, LoadStringW(module_, IDS_SERVICE_TITLE_LUMISHEET, static_cast<char16_t*>(nullptr), 10));

  char16_t missing[8] = {u'#', 0};
  EXPECT_EQ(0, LoadStringW(module_, 999, missing, 8));
  EXPECT_EQ(0, missing[0]);
}

struct RecordedBox {
  int calls = 0;
  std::u16string text;
  std::u16string caption;
  UINT type = 0;
};
RecordedBox g_box;

int RecordBox(HWND, const char16_t* text, const char16_t* caption, UINT type) {
  ++g_box.calls;
  g_box.text = text;
  g_box.caption = caption;
  g_box.type = type;
  return 42;
}

TEST(WinMessageBox, ReplaceableForTests) {
  EXPECT_EQ(nullptr, OsSetMessageBoxHook(&RecordBox));
  EXPECT_EQ(42, MessageBoxW(nullptr, u"Error initializing Java VM.", u"Corvenna Java VM Service",
                            MB_OK | MB_ICONERROR));
  EXPECT_EQ(1, g_box.calls);
  EXPECT_EQ(u"Error initializing Java VM.", g_box.text);
  EXPECT_EQ(u"Corvenna Java VM Service", g_box.caption);
  EXPECT_EQ(MB_OK | MB_ICONERROR, g_box.type);
  EXPECT_EQ(&RecordBox, OsSetMessageBoxHook(nullptr));
}

TEST(WinWide, OrdinalComparisonNotLinguistic) {
  // kernel32's lstrcmpW puts "a" before "B" and ignores nothing the module
  // relies on; the layer's compares code units.
  EXPECT_LT(0, ::lstrcmpW(L"B", L"a"));
  EXPECT_GT(0, lstrcmpW(u"B", u"a"));
  EXPECT_LT(0, lstrcmpW(u"a", u"B"));
  EXPECT_EQ(0, lstrcmpW(u"javaw.exe", u"javaw.exe"));
  EXPECT_NE(0, lstrcmpW(u"javaw.exe", u"JAVAW.EXE"));
  EXPECT_NE(0, lstrcmpW(u"co-op", u"coop")) << "no character is ignored";
  EXPECT_EQ(0, lstrcmpW(nullptr, u""));
}

TEST(WinWide, CaseMappingOfPaths) {
  char16_t lower[] = u"C:\\Program Files\\KX170.EXE";
  EXPECT_EQ(lower, CharLowerW(lower));
  EXPECT_EQ(u"c:\\program files\\kx170.exe", std::u16string(lower));
  char16_t upper[] = u"c:\\java\\jre\\bin\\client";
  EXPECT_EQ(upper, _wcsupr(upper));
  EXPECT_EQ(u"C:\\JAVA\\JRE\\BIN\\CLIENT", std::u16string(upper));
  EXPECT_EQ(nullptr, CharLowerW(static_cast<char16_t*>(nullptr)));
  EXPECT_EQ(nullptr, _wcsupr(static_cast<char16_t*>(nullptr)));
}

TEST(WinWide, RuntimeMbstowcs) {
  char16_t buffer[8] = {};
  EXPECT_EQ(3u, mbstowcs(static_cast<char16_t*>(nullptr), "abc", 0));
  EXPECT_EQ(3u, mbstowcs(buffer, "abc", 8));
  EXPECT_EQ(u"abc", std::u16string(buffer));
  EXPECT_EQ(static_cast<size_t>(-1), mbstowcs(buffer, static_cast<const char*>(nullptr), 8));
}

}  // namespace
