// Where the configuration files are on POSIX (see config_text/config_paths.h).
#include "config_text/config_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <string_view>

#include "common/no_destructor.h"
#include "common/product_table.h"
#include "config_text/diagnostics.h"
#include "os/posix/text.h"

namespace kx_config_text {
namespace {

using kx_product::kConfigDirectoryVariable;
using kx_product::kSystemConfigDirectory;

std::string InDirectory(const std::string& directory, const char* name) {
  return directory + "/" + name;
}

// Says once per value that the variable names no directory. The value is
// still used: no file is found there, so the built-in defaults apply, as
// they do for a directory without files. A value found to be a directory is
// not looked at again (the files are read at every thread's end).
void CheckConfigDirectory(const std::string& dir) {
  static kx_common::NoDestructor<std::mutex> mutex;
  static kx_common::NoDestructor<std::string> reported;  // the value reported last
  static kx_common::NoDestructor<std::string> found;     // the value found a directory last
  std::lock_guard<std::mutex> lock(*mutex.get());
  if (*found.get() == dir) return;
  struct stat info;
  const bool examined = stat(dir.c_str(), &info) == 0;
  const char* problem = nullptr;
  if (!examined) {
    if (errno == ENOENT || errno == ENOTDIR) problem = "no such directory";
  } else if (!S_ISDIR(info.st_mode)) {
    problem = "not a directory";
  }
  if (problem == nullptr) {
    reported.get()->clear();
    if (examined) *found.get() = dir;
    return;
  }
  if (*reported.get() == dir) return;
  *reported.get() = dir;
  std::u16string_view variable(kConfigDirectoryVariable);
  ConfigDiagnostics(std::string(variable.begin(), variable.end()) + "=" + dir)  // ASCII
      .ReportFile(std::string(problem) +
                  "; no configuration file is read, the built-in defaults are used");
}

std::string ConfigDirectoryOverride() {
  std::string dir = EnvironmentValue(kConfigDirectoryVariable);
  if (!dir.empty()) CheckConfigDirectory(dir);
  return dir;
}

// An XDG base directory must be absolute; a relative one is ignored.
std::string UserConfigDirectory() {
  std::string xdg = EnvironmentValue(u"XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg;
  std::string home = EnvironmentValue(u"HOME");
  if (home.empty()) return std::string();
  return home + "/.config";
}

}  // namespace

// The variable's bytes as the environment holds them, which is how the file
// system takes a path: a round trip through UTF-16 would turn bytes that are
// not UTF-8 into U+FFFD.
std::string EnvironmentValue(const char16_t* name) {
  const kx_os::Text narrow_name = kx_os::ToUtf8(name);
  kx_os::Text value;
  if (narrow_name.failed() || !kx_os::GetEnvUtf8(narrow_name.c_str(), &value)) return {};
  return std::string(value.c_str(), value.size());
}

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

}  // namespace kx_config_text
