#include "tools/kxhost/host_kind.h"

#include "config/profile.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

struct HostCode {
  const char* code;
  bool corvenna;
};

// The product executables: code + "170".
constexpr HostCode kHostCodes[] = {
    {"kx", true}, {"rw", true}, {"gv", true}, {"zh", true}, {"fj", false}, {"wq", false},
};

std::string Narrow(const char16_t* text) { return Utf16ToUtf8(text); }

std::string ProductKey(const HostKind& host) {
  if (host.family != "Corvenna") return "Software\\Vorlane\\Lumisheet\\17.0";
  if (host.javaHost) return "Software\\Vorlane\\Benchloft\\2.0\\DBComponents";
  return "Software\\Vorlane\\Corvenna\\17.0";
}

}  // namespace

HostKind DetectHostKind(const std::string& executablePath) {
  HostKind host;
  host.executable = executablePath;
  std::string name = AsciiLower(executablePath.substr(executablePath.rfind('/') + 1));
  host.family = "Corvenna";
  host.kind = "deployed application";
  for (const char16_t* javaHost : kx_profile::kJavaHostNames) {
    if (name == Narrow(javaHost)) {
      host.javaHost = host.developmentHost = true;
      host.kind = "Java host";
    }
  }
  std::string suffix = Narrow(kx_profile::kHostVersion) + Narrow(kx_profile::kHostSuffix);
  for (const HostCode& code : kHostCodes) {
    if (!host.javaHost && name == code.code + suffix) {
      host.developmentHost = true;
      host.kind = "development host";
      host.family = code.corvenna ? "Corvenna" : "Lumisheet";
    }
  }
  host.serviceTitle = host.family + " Java VM Service";
  host.productKey = "HKEY_LOCAL_MACHINE\\" + ProductKey(host);
  return host;
}

}  // namespace kxhost
