// Where each JVM option came from, told from the JVM's own list of them
// (JvmFacts::input_arguments) by the order in which the JVM reads them:
// JAVA_TOOL_OPTIONS first, then the options the module gave (class path,
// boot class path, its output hooks, the configured options, then the
// configured properties), then _JAVA_OPTIONS, at whose end kxhost's own are.
// The configured ones are told apart from the built-in defaults by the
// defaults' table.
#pragma once

#include <string>
#include <vector>

namespace kxhost {

struct SourcedOption {
  std::string text;
  std::string source;
};

struct OptionContext {
  bool development_host = false;
  std::string product_key;                    // "HKEY_LOCAL_MACHINE\..."
  std::vector<std::string> tool_options;      // JAVA_TOOL_OPTIONS, as the JVM splits it
  std::vector<std::string> user_options;      // _JAVA_OPTIONS as it was before kxhost
  std::vector<std::string> launcher_options;  // kxhost's additions (launcher_defaults.h)
  std::vector<std::string> kxhost_options;    // kxhost's command line
};

std::vector<SourcedOption> AttributeOptions(const std::vector<std::string>& arguments,
                                            const OptionContext& context);

// The built-in defaults in force with these options: "-Djava.compiler=NONE"
// and the like (empty when none of them is among the options).
std::vector<std::string> DefaultsInForce(const std::vector<SourcedOption>& options);

}  // namespace kxhost
