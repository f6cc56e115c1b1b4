// What the module makes of the host executable. The bridge does not expose
// the host flags, so they are derived here from the executable's file name by
// the module's own rules and names.
#pragma once

#include <string>

namespace kxhost {

struct HostKind {
  std::string executable;  // full path
  std::string kind;        // "Java host", "development host", "deployed application"
  bool development_host = false;
  bool java_host = false;
  std::string family;         // "Corvenna" or "Lumisheet"
  std::string service_title;  // "<family> Java VM Service"
  std::string product_key;    // the HKEY_LOCAL_MACHINE key the module reads
};

HostKind DetectHostKind(const std::string& executable_path);

}  // namespace kxhost
