#include "tests/windows/support/win_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/windows/support/win_test_util.h"

namespace kx_win_test {
namespace {

// The root and the path below it of "HKLM\\..." or "HKCU\\...".
HKEY RootOf(const std::string& path, std::wstring* below) {
  const size_t cut = path.find('\\');
  const std::string root = path.substr(0, cut);
  *below = cut == std::string::npos ? std::wstring() : Wide(path.substr(cut + 1));
  if (root == "HKLM") return HKEY_LOCAL_MACHINE;
  if (root == "HKCU") return HKEY_CURRENT_USER;
  ADD_FAILURE() << "no registry root in " << path;
  return nullptr;
}

void DeleteTree(const std::string& path) {
  std::wstring below;
  HKEY root = RootOf(path, &below);
  if (root == nullptr) return;
  const LSTATUS status = RegDeleteTreeW(root, below.c_str());
  EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << path << ": " << status;
  RegDeleteKeyW(root, below.c_str());
}

void WriteKey(const RegistryKey& key) {
  std::wstring below;
  HKEY root = RootOf(key.path, &below);
  if (root == nullptr) return;
  HKEY handle = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(root, below.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                           &handle, nullptr))
      << key.path;
  for (const auto& [name, value] : key.values) {
    const std::wstring data = Wide(value);
    const LSTATUS status = RegSetValueExW(handle, name.empty() ? nullptr : Wide(name).c_str(), 0,
                                          REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(ERROR_SUCCESS, status) << key.path << " " << name;
  }
  RegCloseKey(handle);
}

}  // namespace

void ReplaceModuleRegistry(const std::vector<RegistryKey>& keys) {
  for (const char* tree : {"HKLM\\Software\\Vorlane", "HKCU\\Software\\Vorlane",
                           "HKLM\\Software\\JavaSoft\\Java Runtime Environment"}) {
    DeleteTree(tree);
  }
  for (const RegistryKey& key : keys) WriteKey(key);
}

std::vector<RegistryKey> JavaSoftKeys(const std::string& home) {
  const std::string key = "HKLM\\Software\\JavaSoft\\Java Runtime Environment";
  return {{key, {{"CurrentVersion", "1.8"}}}, {key + "\\1.8", {{"JavaHome", home}}}};
}

}  // namespace kx_win_test
