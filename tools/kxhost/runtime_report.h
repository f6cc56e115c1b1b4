// How the module found the Java runtime, told from what it left behind (the
// entries it put in front of PATH, the libjvm.so that is mapped) and from the
// places it looks at, which kxhost looks at again by the same table.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kxhost {

// The entries that after has in front of before (the module writes the
// found directories, ":" and then the old value).
std::vector<std::string> AddedPathEntries(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after);

// The system's default runtime as the module finds it when neither
// JAVA_HOME nor the JavaSoft key names one: the fixed place, else the runtime
// of the java found on path (resolved through its links).
struct SystemRuntime {
  std::string home;  // empty when there is none
  std::string how;   // "/usr/lib/jvm/default-java", "the java on PATH, /usr/bin/java"
};
SystemRuntime FindSystemRuntime(const std::optional<std::string>& path);

// "JAVA_HOME (...)", "the system's default runtime (...)", "a runtime beside
// the module (...)", "the product registry ...", ...
std::string DescribeRuntimeSource(const std::vector<std::string>& added,
                                  const std::string& module_directory,
                                  const std::optional<std::string>& jdk_location,
                                  const std::optional<std::string>& path_before);

// Why no runtime was found, as far as kxhost can tell: "JAVA_HOME is not
// set, there is no /usr/lib/jvm/default-java and no java on PATH".
std::string NoRuntimeReason(const std::optional<std::string>& path_before);

}  // namespace kxhost
