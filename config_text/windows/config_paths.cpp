// Where the configuration files are on Windows (see
// config_text/config_paths.h): the registry is the system's, and
// kx170.ini is in KX170_CONFIG_DIR or beside the library that reads it.
#include "config_text/config_paths.h"

#include <string>
#include <vector>

#include "common/product_table.h"
#include "os/library.h"
#include "os/utf.h"

namespace kx_config_text {
namespace {

// The directory of the DLL this code is linked into, UTF-8; empty if unknown.
std::string OwnDirectory() {
  static const int kAnchor = 0;
  HMODULE own = OsModuleFromAddress(&kAnchor);
  std::vector<char16_t> buffer(32768);  // the longest path Windows has
  char16_t* path = buffer.data();
  DWORD length = GetModuleFileNameW(own, path, static_cast<DWORD>(buffer.size()));
  if (own == nullptr || length == 0 || length >= buffer.size()) return {};
  while (length > 0 && path[length - 1] != u'\\' && path[length - 1] != u'/') --length;
  if (length == 0) return {};
  path[length - 1] = 0;
  std::string out(OsUtf16ToUtf8(path, nullptr, 0) + 1, '\0');
  out.resize(OsUtf16ToUtf8(path, out.data(), out.size()));
  return out;
}

}  // namespace

std::string SystemRegistryFile() { return std::string(); }

std::string UserRegistryFile() { return std::string(); }

std::string ProductSettingsFile() {
  std::string dir = EnvironmentValue(kx_product::kConfigDirectoryVariable);
  if (dir.empty()) dir = OwnDirectory();
  return dir.empty() ? std::string() : dir + "\\" + kx_product::kProductSettingsFile;
}

}  // namespace kx_config_text
