// The registry of a Windows test: the trees the module reads (the product
// keys under HKLM and HKCU, the JavaSoft key) replaced by what a case needs.
// The registry belongs to the whole Wine prefix, so the suites that write it
// run one case at a time (a resource lock of their own).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kx_win_test {

// One key: "HKLM\\..." or "HKCU\\...", and its string values (name "" is the
// key's default value).
struct RegistryKey {
  std::string path;
  std::vector<std::pair<std::string, std::string>> values;
};

// Deletes HKLM\Software\Vorlane, HKCU\Software\Vorlane and
// HKLM\Software\JavaSoft\Java Runtime Environment, then writes the keys.
void ReplaceModuleRegistry(const std::vector<RegistryKey>& keys);

// The JavaSoft keys that name home as the current runtime's JavaHome.
std::vector<RegistryKey> JavaSoftKeys(const std::string& home);

}  // namespace kx_win_test
