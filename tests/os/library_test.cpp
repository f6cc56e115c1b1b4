// os/library.h: LoadLibraryA/W, FreeLibrary, GetProcAddress,
// GetModuleHandleW, GetModuleFileNameW, OsModuleFromAddress.
//
// Windows reference (learn.microsoft.com, GetModuleFileNameW): "If the
// length of the path equals or exceeds the value specified by nSize, the
// function succeeds and the string is truncated to nSize characters
// (including the terminating null character)" and "the function returns
// nSize"; on success the return value is the length without the terminator;
// with nSize 0 it returns 0. The POSIX search rules are the header's.
#include "os/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "os/environment.h"
#include "tests/support/test_support.h"

namespace {

using kx_test::TempDir;
using kx_test::ToUtf16;
using kx_test::ToUtf8;

using FixtureValue = int (*)();

// A copy of the fixture library at directory/name.
std::string PlantFixture(const std::string& directory, const std::string& name) {
  kx_test::MakeDirs(directory);
  std::string target = directory + "/" + name;
  std::error_code error;
  std::filesystem::copy_file(KX_OS_FIXTURE_LIBRARY, target, std::filesystem::copy_options::overwrite_existing,
                             error);
  EXPECT_FALSE(error) << "cannot copy the fixture to " << target << ": " << error.message();
  return target;
}

// Sets PATH for the test and restores it afterwards.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    const char* old = std::getenv("PATH");
    had_ = old != nullptr;
    if (had_) old_ = old;
    EXPECT_TRUE(SetEnvironmentVariableW(u"PATH", ToUtf16(value).c_str()));
  }
  ~ScopedPath() { SetEnvironmentVariableW(u"PATH", had_ ? ToUtf16(old_).c_str() : nullptr); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

// Changes the current directory for the test and goes back afterwards.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& directory) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer)) != nullptr) old_ = buffer;
    EXPECT_EQ(0, chdir(directory.c_str())) << directory;
  }
  ~ScopedCurrentDirectory() {
    if (!old_.empty() && chdir(old_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_;
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::string old_;
};

std::string ModuleFileName(HMODULE module) {
  char16_t buffer[PATH_MAX];
  DWORD length = GetModuleFileNameW(module, buffer, PATH_MAX);
  if (length == 0 || length >= PATH_MAX) return std::string();
  return ToUtf8(std::u16string(buffer, length));
}

std::string ExecutablePath() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

int CallFixture(HMODULE module) {
  FixtureValue value = reinterpret_cast<FixtureValue>(GetProcAddress(module, "KxOsFixtureValue"));
  return value == nullptr ? -1 : value();
}

// --- LoadLibraryA/W: the search of a bare name -----------------------------

struct PathCase {
  const char* name;
  // PATH entries; "<A>" and "<B>" stand for two temporary folders, the
  // fixture is planted in the ones listed in plant.
  std::vector<std::string> path;
  std::vector<std::string> plant;
  bool wide;
  // "<A>", "<B>", or "" when the load must fail.
  std::string expected_folder;
};

// Keeps the test names that ctest shows short.
void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

class LoadLibraryPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(LoadLibraryPath, FindsTheLibraryOnlyWhereThePathSays) {
  const PathCase& c = GetParam();
  TempDir root;
  std::string a = root / "A";
  std::string b = root / "B";
  kx_test::MakeDirs(a);
  kx_test::MakeDirs(b);
  auto folder = [&](const std::string& entry) {
    if (entry.rfind("<A>", 0) == 0) return a + entry.substr(3);
    if (entry.rfind("<B>", 0) == 0) return b + entry.substr(3);
    return entry;
  };
  // A file name of its own per case: nothing of an earlier case is loaded.
  std::string file = std::string("libkx_os_path_") + c.name + ".so";
  for (const std::string& where : c.plant) PlantFixture(folder(where), file);
  std::string path;
  for (size_t i = 0; i < c.path.size(); ++i) path += (i == 0 ? "" : ":") + folder(c.path[i]);

  // The PATH is set after the process started: the loader's own search
  // (LD_LIBRARY_PATH, read at start) cannot know it.
  ScopedPath scoped(path);
  HMODULE module = c.wide ? LoadLibraryW(ToUtf16(file).c_str()) : LoadLibraryA(file.c_str());
  if (c.expected_folder.empty()) {
    EXPECT_EQ(nullptr, module) << c.name << ": loaded " << ModuleFileName(module);
    return;
  }
  ASSERT_NE(nullptr, module) << c.name << ": " << file << " not found on PATH=" << path;
  EXPECT_EQ(folder(c.expected_folder) + "/" + file, ModuleFileName(module)) << c.name;
  EXPECT_EQ(42, CallFixture(module)) << c.name;
  EXPECT_TRUE(FreeLibrary(module)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadLibraryPath,
    ::testing::Values(
        PathCase{"single_entry", {"<A>"}, {"<A>"}, false, "<A>"},
        PathCase{"single_entry_wide", {"<A>"}, {"<A>"}, true, "<A>"},
        PathCase{"later_entry", {"/nonexistent-kx", "<A>"}, {"<A>"}, false, "<A>"},
        PathCase{"first_entry_wins", {"<B>", "<A>"}, {"<A>", "<B>"}, false, "<B>"},
        PathCase{"empty_entries_skipped", {"", "<A>", ""}, {"<A>"}, false, "<A>"},
        PathCase{"trailing_slash", {"<A>/"}, {"<A>"}, false, "<A>"},
        PathCase{"not_on_path", {"<B>"}, {"<A>"}, false, ""},
        PathCase{"empty_path", {}, {"<A>"}, false, ""}),
    [](const ::testing::TestParamInfo<PathCase>& param) { return std::string(param.param.name); });

TEST(LoadLibrary, ReadsThePathAtEveryCall) {
  TempDir root;
  std::string file = "libkx_os_path_every_call.so";
  PlantFixture(root.path(), file);
  {
    ScopedPath before("/nonexistent-kx");
    EXPECT_EQ(nullptr, LoadLibraryA(file.c_str())) << "found before its folder was on PATH";
  }
  ScopedPath after("/nonexistent-kx:" + root.path());
  HMODULE module = LoadLibraryA(file.c_str());
  ASSERT_NE(nullptr, module) << "not found after its folder was put on PATH";
  EXPECT_EQ(42, CallFixture(module));
}

// Copies planted in the current directory, under a bare name and under
// relative names with a "/": none is loaded, and none of them ever ran (the
// fixture leaves a mark in a file when it is loaded).
TEST(LoadLibrary, NeverSearchesTheCurrentDirectory) {
  TempDir root;
  std::string file = "libkx_os_planted.so";
  PlantFixture(root.path(), file);
  PlantFixture(root / "client", file);
  PlantFixture(root / "sub/client", file);
  std::string mark = root / "mark.txt";
  kx_test::SetEnv("KX_OS_FIXTURE_MARK", mark.c_str());
  ScopedCurrentDirectory here(root.path());
  struct {
    const char* name;
    std::string path;
  } paths[] = {
      {"path_elsewhere", "/nonexistent-kx"}, {"path_dot", "."},
      {"path_empty_entries", "::"},          {"path_relative_entry", "./"},
      {"path_relative_dir", "sub"},
  };
  const std::string requests[] = {file, "./" + file, "client/" + file, "./client/" + file,
                                  "sub/client/" + file};
  for (const auto& p : paths) {
    ScopedPath scoped(p.path);
    for (const std::string& request : requests) {
      EXPECT_EQ(nullptr, LoadLibraryA(request.c_str())) << p.name << ": " << request;
      EXPECT_EQ(nullptr, LoadLibraryW(ToUtf16(request).c_str()))
          << p.name << " (wide): " << request;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(mark)) << "a planted copy ran: " << kx_test::ReadFile(mark);
  kx_test::SetEnv("KX_OS_FIXTURE_MARK", nullptr);
}

TEST(LoadLibrary, ReturnsALibraryAlreadyLoadedUnderThatFileName) {
  TempDir root;
  std::string file = "libkx_os_already_loaded.so";
  std::string loaded = PlantFixture(root / "loaded", file);
  PlantFixture(root / "on_path", file);
  void* handle = dlopen(loaded.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(nullptr, handle) << dlerror();
  ScopedPath scoped(root / "on_path");
  HMODULE module = LoadLibraryA(file.c_str());
  EXPECT_EQ(handle, static_cast<void*>(module)) << "a second copy was loaded from PATH";
  EXPECT_EQ(loaded, ModuleFileName(module));
  HMODULE wide = LoadLibraryW(ToUtf16(file).c_str());
  EXPECT_EQ(handle, static_cast<void*>(wide)) << "wide";
  // A loaded system library is found by its file name too.
  ScopedPath none("/nonexistent-kx");
  HMODULE libc = LoadLibraryA("libc.so.6");
  ASSERT_NE(nullptr, libc);
  EXPECT_NE(nullptr, GetProcAddress(libc, "strlen"));
}

// An absolute name is opened as it stands; a relative one with a "/" is
// looked for below the PATH entries only, in their order, as a bare name is.
TEST(LoadLibrary, RelativeNameIsSearchedAlongThePath) {
  TempDir root;
  std::string file = "libkx_os_with_slash.so";
  std::string planted = PlantFixture(root / "on_path/sub", file);
  PlantFixture(root / "later/sub", file);
  PlantFixture(root / "later/other", file);
  // The same relative names below the current directory are never used.
  PlantFixture(root / "cwd/sub", file);
  PlantFixture(root / "cwd/nowhere", file);
  struct {
    const char* name;
    std::string request;
    std::string expected;  // the file loaded, or "" when nothing loads
  } cases[] = {
      {"absolute", planted, planted},
      {"absolute_missing", root / "on_path/sub/libkx_os_missing.so", ""},
      {"relative_dir", "sub/" + file, planted},
      {"relative_dot", "./sub/" + file, planted},
      {"later_entry", "other/" + file, root / "later/other/" + file},
      {"relative_missing", "nowhere/" + file, ""},
  };
  ScopedCurrentDirectory here(root / "cwd");
  ScopedPath scoped(root / "on_path" + ":" + root / "later");
  for (const auto& c : cases) {
    HMODULE module = LoadLibraryA(c.request.c_str());
    if (c.expected.empty()) {
      EXPECT_EQ(nullptr, module) << c.name << ": loaded " << ModuleFileName(module);
      continue;
    }
    ASSERT_NE(nullptr, module) << c.name << ": " << c.request;
    EXPECT_EQ(c.expected, ModuleFileName(module)) << c.name;
    EXPECT_EQ(42, CallFixture(module)) << c.name;
  }
}

TEST(LoadLibrary, FallsBackToTheSystemLoader) {
  ScopedPath scoped("/nonexistent-kx");
  // libm is in the loader's default folders, not on this PATH.
  HMODULE module = LoadLibraryA("libm.so.6");
  ASSERT_NE(nullptr, module);
  EXPECT_NE(nullptr, GetProcAddress(module, "cos"));
}

TEST(LoadLibrary, InvalidArguments) {
  struct {
    const char* name;
    HMODULE result;
  } cases[] = {
      {"null_a", LoadLibraryA(nullptr)},
      {"empty_a", LoadLibraryA("")},
      {"null_w", LoadLibraryW(nullptr)},
      {"empty_w", LoadLibraryW(u"")},
      {"missing_a", LoadLibraryA("libkx_os_does_not_exist.so")},
      {"missing_w", LoadLibraryW(u"libkx_os_does_not_exist.so")},
  };
  for (const auto& c : cases) EXPECT_EQ(nullptr, c.result) << c.name;
}

TEST(LoadLibrary, LibraryStaysMappedAfterFreeLibrary) {
  TempDir root;
  std::string path = PlantFixture(root.path(), "libkx_os_nodelete.so");
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(nullptr, module);
  FixtureValue value = reinterpret_cast<FixtureValue>(GetProcAddress(module, "KxOsFixtureValue"));
  ASSERT_NE(nullptr, value);
  EXPECT_TRUE(FreeLibrary(module));
  // RTLD_NODELETE: the code is still there and the library still loaded.
  EXPECT_EQ(42, value());
  void* again = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(nullptr, again) << "unloaded by FreeLibrary";
  if (again != nullptr) dlclose(again);
}

// --- FreeLibrary and GetProcAddress ----------------------------------------

TEST(GetProcAddress, Cases) {
  TempDir root;
  HMODULE module = LoadLibraryA(PlantFixture(root.path(), "libkx_os_procs.so").c_str());
  ASSERT_NE(nullptr, module);
  struct {
    const char* name;
    HMODULE module;
    const char* symbol;
    bool found;
  } cases[] = {
      {"function", module, "KxOsFixtureValue", true},
      {"data", module, "kx_os_fixture_data", true},
      {"missing", module, "KxOsNoSuchSymbol", false},
      {"null_name", module, nullptr, false},
      {"null_module", nullptr, "KxOsFixtureValue", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.found, GetProcAddress(c.module, c.symbol) != nullptr) << c.name;
  }
  EXPECT_FALSE(FreeLibrary(nullptr)) << "FreeLibrary(null)";
}

// --- GetModuleHandleW ------------------------------------------------------

extern "C" __attribute__((visibility("default"))) int KxOsTestExecutableSymbol() { return 5; }

TEST(GetModuleHandleW, Cases) {
  TempDir root;
  std::string file = "libkx_os_handle.so";
  HMODULE fixture = LoadLibraryA(PlantFixture(root.path(), file).c_str());
  ASSERT_NE(nullptr, fixture);
  std::string exe = ExecutablePath();
  std::string exe_name = exe.substr(exe.rfind('/') + 1);

  HMODULE executable = GetModuleHandleW(nullptr);
  ASSERT_NE(nullptr, executable) << "null: the executable";
  EXPECT_EQ(exe, ModuleFileName(executable)) << "null: its file";
  EXPECT_NE(nullptr, GetProcAddress(executable, "KxOsTestExecutableSymbol")) << "null: its symbols";

  struct {
    const char* name;
    std::u16string request;
    HMODULE expected;  // nullptr: any non-null handle unless missing
    bool missing;
  } cases[] = {
      {"loaded_fixture", ToUtf16(file), fixture, false},
      {"executable_name", ToUtf16(exe_name), executable, false},
      {"libc", u"libc.so.6", nullptr, false},
      {"full_path_is_not_a_file_name", ToUtf16(root / file), nullptr, true},
      {"not_loaded", u"libkx_os_not_loaded.so", nullptr, true},
      {"case_differs", u"LIBKX_OS_HANDLE.SO", nullptr, true},
      {"empty", u"", nullptr, true},
  };
  for (const auto& c : cases) {
    HMODULE module = GetModuleHandleW(c.request.c_str());
    if (c.missing) {
      EXPECT_EQ(nullptr, module) << c.name;
    } else if (c.expected != nullptr) {
      EXPECT_EQ(c.expected, module) << c.name;
    } else {
      EXPECT_NE(nullptr, module) << c.name;
    }
  }
  HMODULE libc = GetModuleHandleW(u"libc.so.6");
  EXPECT_NE(nullptr, GetProcAddress(libc, "strlen")) << "libc: its symbols";
  EXPECT_NE(std::string::npos, ModuleFileName(libc).find("/libc.so.6")) << ModuleFileName(libc);
}

// --- GetModuleFileNameW ----------------------------------------------------

TEST(GetModuleFileNameW, CapacityCases) {
  std::u16string exe = ToUtf16(ExecutablePath());
  ASSERT_FALSE(exe.empty());
  const DWORD length = static_cast<DWORD>(exe.size());
  struct {
    const char* name;
    DWORD capacity;
    DWORD result;
    std::u16string stored;  // what the buffer holds up to its terminator
  } cases[] = {
      {"ample", length + 10, length, exe},
      {"exact_fit", length + 1, length, exe},
      {"one_short_is_cut", length, length, exe.substr(0, length - 1)},
      {"much_too_small", 5, 5, exe.substr(0, 4)},
      {"capacity_one", 1, 1, u""},
  };
  for (const auto& c : cases) {
    std::vector<char16_t> buffer(c.capacity + 4, u'#');
    DWORD result = GetModuleFileNameW(nullptr, buffer.data(), c.capacity);
    EXPECT_EQ(c.result, result) << c.name;
    std::u16string stored(buffer.data());
    EXPECT_EQ(c.stored, stored) << c.name << ": " << ToUtf8(stored);
    EXPECT_EQ(u'#', buffer[c.capacity]) << c.name << ": wrote past the capacity";
  }
  char16_t untouched[4] = {u'#', u'#', u'#', u'#'};
  EXPECT_EQ(0u, GetModuleFileNameW(nullptr, untouched, 0)) << "capacity_zero";
  EXPECT_EQ(u'#', untouched[0]) << "capacity_zero: wrote";
}

TEST(GetModuleFileNameW, ModuleIsTheFileItWasMappedFrom) {
  TempDir root;
  std::string absolute = PlantFixture(root / "lib", "libkx_os_file_name.so");
  std::string relative_file = "libkx_os_file_name_relative.so";
  PlantFixture(root / "lib", relative_file);
  HMODULE module = LoadLibraryA(absolute.c_str());
  ASSERT_NE(nullptr, module);
  EXPECT_EQ(absolute, ModuleFileName(module)) << "absolute";
  {
    // Found below a PATH entry: the fully qualified path, as on Windows.
    ScopedPath scoped(root.path());
    HMODULE relative = LoadLibraryA(("lib/" + relative_file).c_str());
    ASSERT_NE(nullptr, relative);
    EXPECT_EQ(root / "lib/" + relative_file, ModuleFileName(relative)) << "relative";
  }
}

// --- OsModuleFromAddress ---------------------------------------------------

int g_executable_data = 3;

TEST(OsModuleFromAddress, Cases) {
  TempDir root;
  HMODULE fixture = LoadLibraryA(PlantFixture(root.path(), "libkx_os_from_address.so").c_str());
  ASSERT_NE(nullptr, fixture);
  const void* fixture_code = reinterpret_cast<const void*>(GetProcAddress(fixture, "KxOsFixtureValue"));
  const void* fixture_data = reinterpret_cast<const void*>(GetProcAddress(fixture, "kx_os_fixture_data"));
  HMODULE libc = GetModuleHandleW(u"libc.so.6");
  struct {
    const char* name;
    const void* address;
    HMODULE expected;
  } cases[] = {
      {"fixture_code", fixture_code, fixture},
      {"fixture_data", fixture_data, fixture},
      {"executable_code", reinterpret_cast<const void*>(&KxOsTestExecutableSymbol), GetModuleHandleW(nullptr)},
      {"executable_data", &g_executable_data, GetModuleHandleW(nullptr)},
      {"libc_code", reinterpret_cast<const void*>(GetProcAddress(libc, "strlen")), libc},
      {"null", nullptr, nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, OsModuleFromAddress(c.address)) << c.name;
}

}  // namespace
