#include "tools/kxhost/launcher_defaults.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/product_table.h"
#include "tools/kxhost/host_kind.h"
#include "tools/kxhost/jvm_option_text.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

bool ConfigurationGivesOptions(const HostKind& host) {
  if (host.development_host) return true;
  const std::string key = host.product_key + "\\" + Utf16ToUtf8(kx_product::kRuntimeBranch) + "\\" +
                          Utf16ToUtf8(kx_product::kJvmOptionsKey);
  return sys::MachineKeyExists(key);
}

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// What JAVA_TOOL_OPTIONS asks of the mode and the heap. The JVM reads that
// variable before the configured options, so under java it would decide
// what the built-in defaults decide here: the additions carry it.
struct ToolChoices {
  std::string mode;       // -Xint, -Xmixed or -Xcomp
  std::string heap;       // -Xmx... or -XX:MaxHeapSize=...
  double percent = 25.0;  // -XX:MaxRAMPercentage=, else HotSpot's default
};

ToolChoices ReadToolOptions() {
  ToolChoices choices;
  std::vector<std::string> options;
  std::optional<std::string> value = sys::GetEnv("JAVA_TOOL_OPTIONS");
  if (!value || !SplitJvmOptions(*value, &options)) return choices;
  for (const std::string& option : options) {
    if (option == "-Xint" || option == "-Xmixed" || option == "-Xcomp") choices.mode = option;
    if (StartsWith(option, "-Xmx") || StartsWith(option, "-XX:MaxHeapSize=")) choices.heap = option;
    if (StartsWith(option, "-XX:MaxRAMPercentage=")) {
      const double percent = std::atof(option.c_str() + std::strlen("-XX:MaxRAMPercentage="));
      if (percent > 0 && percent <= 100) choices.percent = percent;
    }
  }
  return choices;
}

}  // namespace

std::vector<std::string> LauncherAdditions(const CommandLine& line) {
  if (line.global.product_defaults) return {};
  if (ConfigurationGivesOptions(DetectHostKind(sys::HostExecutablePath()))) return {};
  return JavaLauncherOptions();
}

std::vector<std::string> JavaLauncherOptions() {
  const ToolChoices tool = ReadToolOptions();
  std::vector<std::string> options = {tool.mode.empty() ? "-Xmixed" : tool.mode};
  if (!tool.heap.empty()) {
    options.push_back(tool.heap);
    return options;
  }
  // HotSpot's ergonomics: MaxRAMPercentage of the memory there is.
  const std::uint64_t memory = sys::AvailableMemory();
  const auto kilobytes =
      static_cast<std::uint64_t>(static_cast<double>(memory / 1024) * tool.percent / 100.0);
  if (kilobytes > 0) options.push_back("-Xmx" + std::to_string(kilobytes) + "k");
  return options;
}

}  // namespace kxhost
