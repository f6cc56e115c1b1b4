#include "tests/windows/support/win_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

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
  fs::create_directories(target.parent_path(), error);
  fs::copy_file(fs::u8path(from), target, fs::copy_options::overwrite_existing, error);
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

std::string Run(const std::string& program, const std::vector<std::string>& args, int* status) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  int result = kx_test::RunProgram(argv, &output);
  if (status != nullptr) *status = result;
  return output;
}

std::string LineValue(const std::string& output, const std::string& key) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  }
  return "<missing>";
}

std::wstring Wide(const std::string& utf8) {
  std::u16string text = kx_test::ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

}  // namespace kx_win_test
