// Configuration files for the benchmarks of the registry and settings
// readers: a private configuration directory and generated files of a given
// size and shape.
#pragma once

#include <cstddef>
#include <string>

namespace kx_bench {

// A temporary directory, set as KX170_CONFIG_DIR (and XDG_DATA_HOME below
// it) for this process; made once and removed at exit.
const std::string& ConfigDirectory();

// Writes bytes to ConfigDirectory()/name; aborts the program on failure.
void WriteConfigFile(const std::string& name, const std::string& bytes);

// The shapes of a system.reg of about `bytes` bytes (UTF-8 unless named):
//   "export"  what a registry editor writes for an installed product: keys of
//             five or six levels, each with strings, dword and hex values
//             (hex values continued over lines)
//   "utf16"   the same in UTF-16LE with a byte-order mark and CRLF, as the
//             Windows registry editor writes it
//   "deep"    keys nested 500 levels deep with one-letter names, every line
//             a new chain: as many keys as the file can name
//   "values"  one key with as many short string values as fit
//   "tiny"    many keys of one letter's depth, each with two empty values
std::string RegistryOfShape(const std::string& shape, size_t bytes);

// A registry file whose product key has count values in each of the lists
// the module reads: KXRTConfig\KXJVMconfig ("Count" and "0".."count-1"),
// KXRTConfig\KXJVMprops (count properties) and KXIDEConfig\KXSysclasspath
// ("Count" and count jar paths), and the JDK location.
std::string RegistryWithLists(int count);

// A kx170.ini of about `bytes` bytes: groups of settings, the [KX] group
// (with SuppressJvmDetach=0) last.
std::string LargeSettings(size_t bytes);

}  // namespace kx_bench
