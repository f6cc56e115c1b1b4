// The probe host on POSIX: with KX_PROBE_CHDIR set it first changes to that
// directory, as a host may before it loads the module.
#include <unistd.h>

#include <cstdlib>

#include "config/jvm_config_info.h"
#include "tests/config/config_probe.h"

namespace config_probe {

CKX_JVMConfigInfo* StartHost() {
  const char* directory = std::getenv("KX_PROBE_CHDIR");
  if (directory != nullptr && chdir(directory) != 0) return nullptr;
  return &ConfigInfo();
}

}  // namespace config_probe
