// Where the configuration files are on Windows (see
// config_text/config_paths.h): the registry is the system's, and
// kx170.ini is in KX170_CONFIG_DIR or beside the library that reads it.
#include "config_text/config_paths.h"

#include <iterator>
#include <string>
#include <vector>

#include "common/product_table.h"
#include "common/utf8.h"
#include "os/environment.h"
#include "os/library.h"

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
  return kx_utf8::ToUtf8(path);
}

}  // namespace

std::string EnvironmentValue(const char16_t* name) {
  // Most values fit on the stack: this runs at every thread's end, which
  // then allocates no more than the value.
  char16_t small[256];
  const DWORD needed = GetEnvironmentVariableW(name, small, static_cast<DWORD>(std::size(small)));
  if (needed == 0) return std::string();
  if (needed < std::size(small)) return kx_utf8::ToUtf8(small);
  std::vector<char16_t> buffer(needed);
  for (;;) {
    DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return kx_utf8::ToUtf8(buffer.data());
    buffer.resize(n);  // the value changed size: retry with what it needs now
  }
}

std::string SystemRegistryFile() { return std::string(); }

std::string UserRegistryFile() { return std::string(); }

std::string ProductSettingsFile() {
  std::string dir = EnvironmentValue(kx_product::kConfigDirectoryVariable);
  if (dir.empty()) dir = OwnDirectory();
  return dir.empty() ? std::string() : dir + "\\" + kx_product::kProductSettingsFile;
}

}  // namespace kx_config_text
