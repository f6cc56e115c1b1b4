// Helpers of the configuration tests: a private configuration directory with
// registry and settings files, the probe host run under a chosen name, and
// reading shared-library strings.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/kxshr.h"
#include "tests/support/probe_output.h"
#include "tests/support/test_support.h"

namespace config_test {

// One registry key of a .reg file: its full path below the root (with "\"
// separators, HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER first) and its string
// values in file order.
struct RegKey {
  std::string path;
  std::vector<std::pair<std::string, std::string>> values;
};

// The text of a .reg file with these keys, values escaped as the registry
// editor writes them.
std::string RegText(const std::vector<RegKey>& keys);

// A fresh directory that KX170_CONFIG_DIR (and XDG_DATA_HOME, below it)
// point to for the life of the object.
class ConfigDir {
 public:
  ConfigDir();
  const std::string& path() const { return dir_.path(); }
  std::string operator/(const std::string& relative) const { return dir_ / relative; }
  // system.reg (HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER keys both go to the
  // file of their root).
  void WriteRegistry(const std::vector<RegKey>& keys);
  void WriteSettings(const std::string& ini_text);

 private:
  kx_test::TempDir dir_;
};

// The probe host copied to directory/name; returns that path.
std::string CopyProbe(const std::string& directory, const std::string& name);

// The probe host copied to directory/name and run with the arguments; its
// standard output and error together.
std::string RunProbe(const std::string& directory, const std::string& name,
                     const std::vector<std::string>& args, int* status = nullptr);

// The value printed on the probe's line "key=value", or "<missing>".
using kx_test::LineValue;

// UTF-8 text of a string ("<null>" for none); releases the reference unless
// told not to.
std::string TextOf(IKX_String* string, bool release = true);

// An empty file, with its parent directories.
void Touch(const std::string& path);

// The default system list items behind a directory, joined by ":".
std::string DefaultSystemList(const std::string& directory);

// base + "/" + further path segments (none longer than 100 characters), so
// that the whole is exactly length characters long. Nothing is created.
std::string PathOfLength(const std::string& base, size_t length);

// The directory of the running test executable.
std::string ExecutableDirectory();

}  // namespace config_test
