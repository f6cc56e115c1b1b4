#include "tools/kxhost/info_report.h"

#include <sys/stat.h>

#include <cstdlib>

#include "common/product_table.h"
#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/module_loader.h"
#include "tools/kxhost/runtime_report.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// A bridge query that hands out a string; nullopt when it fails.
template <typename Query>
std::optional<std::string> BridgeText(Query query) {
  KxString text;
  if (query(text.Out()) < 0 || text.Empty()) return std::nullopt;
  return text.Utf8();
}

bool FileExists(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0;
}

// Where the companion library reads its files: $KX170_CONFIG_DIR, else the
// machine's directory and the user's XDG configuration directory.
std::vector<ConfigFile> ConfigFiles(const std::string& directory) {
  using namespace kx_product;
  std::string system = directory.empty() ? kSystemConfigDirectory : directory;
  std::string user;
  if (!directory.empty()) {
    user = directory + "/" + kUserRegistryFile;
  } else {
    std::string xdg = Environment("XDG_CONFIG_HOME").value_or("");
    std::string home = Environment("HOME").value_or("");
    std::string base = !xdg.empty() && xdg[0] == '/' ? xdg : home.empty() ? "" : home + "/.config";
    if (!base.empty()) user = base + "/" + kUserConfigFolder + "/" + kUserRegistryFile;
  }
  std::vector<ConfigFile> files = {
      {kSystemRegistryFile, system + "/" + kSystemRegistryFile, false},
      {kUserRegistryFile, user, false},
      {kProductSettingsFile, system + "/" + kProductSettingsFile, false}};
  for (ConfigFile& file : files) file.present = FileExists(file.path);
  return files;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

InfoReport CollectInfo(const Session& session, const std::optional<std::string>& pathBefore) {
  IKX_JavaVM* vm = session.vm();
  InfoReport report;
  report.module = session.module().path;
  report.host = DetectHostKind(ExecutablePath());
  report.jdkLocation = BridgeText([&](IKX_String** out) { return vm->GetJDKLocation(out); });
  report.jreBinLocation = BridgeText([&](IKX_String** out) { return vm->GetJREBinLocation(out); });

  RuntimeReport& runtime = report.runtime;
  runtime.library = MappedJvmLibrary();
  runtime.pathBefore = pathBefore;
  runtime.pathAfter = Environment("PATH");
  runtime.pathAdded = AddedPathEntries(runtime.pathBefore, runtime.pathAfter);
  runtime.foundBy =
      DescribeRuntimeSource(runtime.pathAdded, DirectoryOf(report.module), report.jdkLocation);

  int32_t createdHere = 0;
  report.createdHere = vm->IsJVMCreatedHere(&createdHere) >= 0 && createdHere != 0;
  report.javaVersion = BridgeText([&](IKX_String** out) { return vm->GetJavaVersion(out); });
  std::optional<std::string> classPath =
      BridgeText([&](IKX_String** out) { return vm->GetClassPath(out); });
  if (classPath) report.classPath = Split(*classPath, ':');
  report.logFile =
      BridgeText([&](IKX_String** out) { return vm->GetLogFileName(out); }).value_or("");
  report.logging = session.logging();
  report.configDirectory =
      Environment(Utf16ToUtf8(kx_product::kConfigDirectoryVariable).c_str()).value_or("");
  report.configFiles = ConfigFiles(report.configDirectory);
  return report;
}

}  // namespace kxhost
