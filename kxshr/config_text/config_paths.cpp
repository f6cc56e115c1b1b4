#include "kxshr/config_text/config_paths.h"

#include <vector>

#include "os/environment.h"
#include "os/utf.h"

namespace kx_config {
namespace {

constexpr char kSystemDirectory[] = "/etc/kx170";

std::string ToUtf8(const char16_t* text) {
  std::string out(OsUtf16ToUtf8(text, nullptr, 0) + 1, '\0');
  out.resize(OsUtf16ToUtf8(text, out.data(), out.size()));
  return out;
}

std::string ConfigDirectoryOverride() { return EnvironmentValue(u"KX170_CONFIG_DIR"); }

// An XDG base directory must be absolute; a relative one is ignored.
std::string UserConfigDirectory() {
  std::string xdg = EnvironmentValue(u"XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  std::string home = EnvironmentValue(u"HOME");
  if (home.empty()) return std::string();
  return home + "/.config";
}

}  // namespace

std::string EnvironmentValue(const char16_t* name) {
  std::vector<char16_t> buffer(1024);
  for (;;) {
    DWORD n = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return ToUtf8(buffer.data());
    buffer.resize(n);  // the value changed size: retry with what it needs now
  }
}

std::string SystemRegistryFile() {
  std::string dir = ConfigDirectoryOverride();
  return (dir.empty() ? std::string(kSystemDirectory) : dir) + "/system.reg";
}

std::string UserRegistryFile() {
  std::string dir = ConfigDirectoryOverride();
  if (!dir.empty()) return dir + "/user.reg";
  std::string config = UserConfigDirectory();
  return config.empty() ? std::string() : config + "/kx170/user.reg";
}

std::string ProductSettingsFile() {
  std::string dir = ConfigDirectoryOverride();
  return (dir.empty() ? std::string(kSystemDirectory) : dir) + "/kx170.ini";
}

}  // namespace kx_config
