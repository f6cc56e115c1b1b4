// The platform's part of the probe host (config_probe.cpp):
// config_probe_posix.cpp and tests/windows/config_probe_windows.cpp.
#pragma once

#include "config/jvm_config_info.h"

namespace config_probe {

// Does what the platform's loader and hosts do before the configuration
// looks at the host, and gives the configuration; null when the probe
// cannot go on.
CKX_JVMConfigInfo* StartHost();

}  // namespace config_probe
