/*
 * Works out from an executable's file name which kind of host and which product it is. The
 * lower-cased name is matched first against the Java host names and, if none fits, against the
 * host codes; no match leaves a deployed application of the Corvenna family. The family, service
 * title and registry key text are then derived from that result.
 */
#include "tools/kxhost/host_kind.h"

#include "common/product_table.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

std::string Narrow(const char16_t* text) { return Utf16ToUtf8(text); }

std::string ProductKey(bool corvenna, bool java_host) {
  if (!corvenna) return Narrow(kx_product::kLumisheetKey);
  if (java_host) return Narrow(kx_product::kBenchloftKey);
  return Narrow(kx_product::kCorvennaKey);
}

}  // namespace

HostKind DetectHostKind(const std::string& executable_path) {
  HostKind host;
  host.executable = executable_path;
  // A bare file name works too: npos + 1 wraps to 0, so substr keeps it whole.
  std::string name =
      AsciiLower(executable_path.substr(executable_path.find_last_of(sys::kDirSeparators) + 1));
  bool corvenna = true;
  host.kind = "deployed application";
  for (const char16_t* java_host : kx_product::kJavaHostNames) {
    if (name == Narrow(java_host)) {
      host.java_host = host.development_host = true;
      host.kind = "Java host";
    }
  }
  std::string suffix = Narrow(kx_product::kHostVersion) + Narrow(kx_product::kHostSuffix);
  for (const kx_product::HostCode& code : kx_product::kHostCodes) {
    if (!host.java_host && name == Narrow(code.code) + suffix) {
      host.development_host = true;
      host.kind = "development host";
      corvenna = code.corvenna;
    }
  }
  host.family = Narrow(corvenna ? kx_product::kCorvennaFamily : kx_product::kLumisheetFamily);
  host.service_title = host.family + Narrow(kx_product::kServiceTitleSuffix);
  host.product_key = "HKEY_LOCAL_MACHINE\\" + ProductKey(corvenna, host.java_host);
  return host;
}

}  // namespace kxhost
