// How the module found the Java runtime, told from what it left behind: the
// entries it put in front of PATH and the libjvm.so that is mapped.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kxhost {

// The entries that after has in front of before (the module writes the
// found directories, ":" and then the old value).
std::vector<std::string> AddedPathEntries(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after);

// "JAVA_HOME (...)", "beside the module", "the product registry ...", ...
std::string DescribeRuntimeSource(const std::vector<std::string>& added,
                                  const std::string& moduleDirectory,
                                  const std::optional<std::string>& jdkLocation);

// The path of the libjvm.so mapped into this process, from /proc/self/maps.
std::string MappedJvmLibrary();

}  // namespace kxhost
