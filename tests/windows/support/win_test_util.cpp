/*
 * Finds the build's folders through required environment variables and sets up host programs in
 * test directories, where InstallHost uses CopyFileTo for the program and its DLLs.
 */
#include "tests/windows/support/win_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace kx_win_test {
namespace {
namespace fs = std::filesystem;
}  // namespace

std::string OutDir() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR"); }

std::string FixtureDir() { return kx_test::RequiredEnv("KX_TEST_FIXTURE_DIR"); }

void CopyFileTo(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::path target = fs::u8path(to);
  // A folder that cannot be made shows up as the copy's error, since copy_file sets the error
  // afresh.
  fs::create_directories(target.parent_path(), error);
  fs::copy_file(fs::u8path(from), target, fs::copy_options::overwrite_existing, error);
  // ASSERT_FALSE ends just this function, so InstallHost goes on to its next file after a failed
  // copy.
  ASSERT_FALSE(error) << "cannot copy " << from << " to " << to << ": " << error.message();
}

std::string InstallHost(const std::string& program, const std::string& directory,
                        const std::string& name) {
  std::string host = directory + "\\" + name;
  CopyFileTo(program, host);
  for (const char* dll : {"KXJVM170.dll", "kxshr170.dll", "kxrth170.dll"}) {
    CopyFileTo(OutDir() + "\\" + dll, directory + "\\" + dll);
  }
  return host;
}

std::wstring Wide(const std::string& utf8) {
  std::u16string text = kx_test::ToUtf16(utf8);
  // wchar_t holds one UTF-16 unit on Windows, so surrogate pairs carry over unit by unit.
  return std::wstring(text.begin(), text.end());
}

}  // namespace kx_win_test
