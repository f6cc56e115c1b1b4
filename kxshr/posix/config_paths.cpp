// Where the configuration files are on POSIX (see kxshr/config_text/config_paths.h).
#include "kxshr/config_text/config_paths.h"

namespace kx_config {
namespace {

constexpr char kSystemDirectory[] = "/etc/kx170";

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
