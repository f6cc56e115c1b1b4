#include "tools/kxhost/info_report.h"

#include "common/product_table.h"
#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/jvm_facts.h"
#include "tools/kxhost/jvm_log.h"
#include "tools/kxhost/jvm_option_text.h"
#include "tools/kxhost/jvm_options_route.h"
#include "tools/kxhost/launcher_defaults.h"
#include "tools/kxhost/module_loader.h"
#include "tools/kxhost/runtime_report.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

constexpr char kBootClassPathOption[] = "-Xbootclasspath/a:";

std::vector<std::string> EnvironmentOptions(const char* name) {
  std::vector<std::string> options;
  std::optional<std::string> value = sys::GetEnv(name);
  if (value) SplitJvmOptions(*value, &options);
  return options;
}

// A bridge query that hands out a string; nullopt when it fails.
template <typename Query>
std::optional<std::string> BridgeText(Query query) {
  KxString text;
  if (query(text.Out()) < 0 || text.Empty()) return std::nullopt;
  return text.Utf8();
}

std::vector<PathEntry> PathEntries(const std::string& list) {
  std::vector<PathEntry> entries;
  for (const std::string& path : Split(list, sys::kListSeparator)) {
    entries.push_back({path, sys::Exists(path)});
  }
  return entries;
}

#ifdef _WIN32
// On Windows the registry is the system's; only the product settings are a
// file: in $KX170_CONFIG_DIR, else beside the shared library (the module's
// folder).
std::vector<ConfigFile> ConfigFiles(const std::string& directory,
                                    const std::string& module_directory) {
  using namespace kx_product;
  const std::string folder = directory.empty() ? module_directory : directory;
  ConfigFile settings{kProductSettingsFile, folder + "\\" + kProductSettingsFile, false};
  settings.present = sys::Exists(settings.path);
  return {settings};
}
#else
// Where the companion library reads its files: $KX170_CONFIG_DIR, else the
// machine's directory and the user's XDG configuration directory.
std::vector<ConfigFile> ConfigFiles(const std::string& directory, const std::string&) {
  using namespace kx_product;
  std::string system = directory.empty() ? kSystemConfigDirectory : directory;
  std::string user;
  if (!directory.empty()) {
    user = directory + "/" + kUserRegistryFile;
  } else {
    std::string xdg = sys::GetEnv("XDG_CONFIG_HOME").value_or("");
    std::string home = sys::GetEnv("HOME").value_or("");
    std::string base = !xdg.empty() && xdg[0] == '/' ? xdg : home.empty() ? "" : home + "/.config";
    if (!base.empty()) user = base + "/" + kUserConfigFolder + "/" + kUserRegistryFile;
  }
  std::vector<ConfigFile> files = {
      {kSystemRegistryFile, system + "/" + kSystemRegistryFile, false},
      {kUserRegistryFile, user, false},
      {kProductSettingsFile, system + "/" + kProductSettingsFile, false}};
  for (ConfigFile& file : files) file.present = sys::Exists(file.path);
  return files;
}
#endif

void CollectJvm(IKX_JavaVM* vm, const InfoReport& report, const CommandLine& line, JvmReport* jvm) {
  jvm->running = true;
  int32_t created_here = 0;
  jvm->createdHere = vm->IsJVMCreatedHere(&created_here) >= 0 && created_here != 0;
  jvm->javaVersion = BridgeText([&](IKX_String** out) { return vm->GetJavaVersion(out); });
  JvmFacts facts = ReadJvmFacts(vm);
  jvm->mode = facts.vmInfo;
  jvm->interpreterOnly =
      facts.vmInfo && facts.vmInfo->find("interpreted mode") != std::string::npos;
  jvm->maxHeap = facts.maxHeap;
  if (!facts.inputArguments) return;
  OptionContext context;
  context.developmentHost = report.host.developmentHost;
  context.productKey = report.host.productKey;
  context.toolOptions = EnvironmentOptions("JAVA_TOOL_OPTIONS");
  context.userOptions = EnvironmentOptions(kJvmOptionsVariable);
  context.launcherOptions = report.launcherOptions;
  context.kxhostOptions = line.jvmOptions;
  jvm->options = AttributeOptions(*facts.inputArguments, context);
  jvm->defaultsInForce = DefaultsInForce(*jvm->options);
  for (const SourcedOption& option : *jvm->options) {
    if (option.text.rfind(kBootClassPathOption, 0) == 0) {
      jvm->bootClassPath = PathEntries(option.text.substr(sizeof kBootClassPathOption - 1));
    }
  }
}

}  // namespace

InfoReport CollectInfo(const Session& session, const CommandLine& line) {
  InfoReport report;
  report.module = session.module().path;
  report.start = session.outcome();
  report.host = DetectHostKind(sys::HostExecutablePath());
  report.commandLineOptions = line.jvmOptions;
  report.launcherOptions = LauncherAdditions(line);
  IKX_JavaVM* vm = session.vm();
  if (vm != nullptr) {
    report.jdkLocation = BridgeText([&](IKX_String** out) { return vm->GetJDKLocation(out); });
    report.jreBinLocation =
        BridgeText([&](IKX_String** out) { return vm->GetJREBinLocation(out); });
  }

  RuntimeReport& runtime = report.runtime;
  runtime.library = sys::LoadedJvmLibrary();
  runtime.pathBefore = session.pathBefore();
  runtime.pathAfter = sys::GetEnv("PATH");
  runtime.pathAdded = AddedPathEntries(runtime.pathBefore, runtime.pathAfter);
  if (report.start.failedStep == StartStep::kLoadModule) {
    runtime.foundBy = "not searched: the module did not load";
  } else if (runtime.library.empty() && runtime.pathAdded.empty()) {
    runtime.foundBy = "none: " + NoRuntimeReason(runtime.pathBefore);
  } else {
    runtime.foundBy = DescribeRuntimeSource(runtime.pathAdded, sys::DirectoryOf(report.module),
                                            report.jdkLocation, runtime.pathBefore);
  }

  if (vm != nullptr) {
    CollectJvm(vm, report, line, &report.jvm);
    std::optional<std::string> class_path =
        BridgeText([&](IKX_String** out) { return vm->GetClassPath(out); });
    if (class_path) report.classPath = PathEntries(*class_path);
    std::optional<std::string> log_file =
        BridgeText([&](IKX_String** out) { return vm->GetLogFileName(out); });
    report.logFileFromBridge = log_file.has_value();
    report.logFile = log_file.value_or("");
  }
  if (!report.logFileFromBridge) {
    report.logFile = line.global.logFile.empty() ? DefaultLogFile() : line.global.logFile;
  }
  report.logging = line.global.logging;
  report.configDirectory =
      sys::GetEnv(Utf16ToUtf8(kx_product::kConfigDirectoryVariable)).value_or("");
  report.configFiles = ConfigFiles(report.configDirectory, sys::DirectoryOf(report.module));
  return report;
}

}  // namespace kxhost
