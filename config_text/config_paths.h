// Where the product's configuration files live.
//
// POSIX: with KX170_CONFIG_DIR set (and not empty), all three files are in
// that directory. Otherwise system.reg and kx170.ini are machine-wide, in
// /etc/kx170, and user.reg is $XDG_CONFIG_HOME/kx170/user.reg (default
// $HOME/.config).
// Windows: the registry is the system's, so there are no .reg files (both
// results are empty); kx170.ini is in KX170_CONFIG_DIR when it is set, else
// beside the library that reads it.
// An empty result means there is no such file to read. Paths are as the file
// system takes them (POSIX: the environment's bytes, normally UTF-8; Windows:
// UTF-8).
#pragma once

#include <string>

namespace kx_config_text {

std::string SystemRegistryFile();
std::string UserRegistryFile();
std::string ProductSettingsFile();

// The value of an environment variable as a path takes it (POSIX: its bytes;
// Windows: UTF-8); empty when unset.
std::string EnvironmentValue(const char16_t* name);

}  // namespace kx_config_text
