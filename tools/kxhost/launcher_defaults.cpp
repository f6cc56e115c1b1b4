#include "tools/kxhost/launcher_defaults.h"

#include "common/product_table.h"
#include "tools/kxhost/host_kind.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

bool ConfigurationGivesOptions(const HostKind& host) {
  if (host.developmentHost) return true;
  const std::string key = host.productKey + "\\" + Utf16ToUtf8(kx_product::kRuntimeBranch) +
                          "\\" + Utf16ToUtf8(kx_product::kJvmOptionsKey);
  return sys::MachineKeyExists(key);
}

std::vector<std::string> LauncherAdditions(const CommandLine& line) {
  if (line.global.productDefaults) return {};
  if (ConfigurationGivesOptions(DetectHostKind(sys::HostExecutablePath()))) return {};
  return JavaLauncherOptions();
}

std::vector<std::string> JavaLauncherOptions() {
  std::vector<std::string> options = {"-Xmixed"};
  // HotSpot's ergonomics: MaxRAMPercentage (25) of the physical memory.
  const std::uint64_t memory = sys::AvailableMemory();
  if (memory > 0) options.push_back("-Xmx" + std::to_string(memory / 4 / 1024) + "k");
  return options;
}

}  // namespace kxhost
