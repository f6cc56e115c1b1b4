// Where the configuration files are on POSIX (see kxshr/config_text/config_paths.h).
#include "kxshr/config_text/config_paths.h"

#include "common/product_table.h"

namespace kx_config {
namespace {

using kx_product::kConfigDirectoryVariable;
using kx_product::kSystemConfigDirectory;

std::string InDirectory(const std::string& directory, const char* name) {
  return directory + "/" + name;
}

std::string ConfigDirectoryOverride() { return EnvironmentValue(kConfigDirectoryVariable); }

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
  return InDirectory(dir.empty() ? kSystemConfigDirectory : dir, kx_product::kSystemRegistryFile);
}

std::string UserRegistryFile() {
  std::string dir = ConfigDirectoryOverride();
  if (!dir.empty()) return InDirectory(dir, kx_product::kUserRegistryFile);
  std::string config = UserConfigDirectory();
  if (config.empty()) return std::string();
  return InDirectory(InDirectory(config, kx_product::kUserConfigFolder),
                     kx_product::kUserRegistryFile);
}

std::string ProductSettingsFile() {
  std::string dir = ConfigDirectoryOverride();
  return InDirectory(dir.empty() ? kSystemConfigDirectory : dir, kx_product::kProductSettingsFile);
}

}  // namespace kx_config
