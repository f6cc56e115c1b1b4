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

// An array rather than a pointer, so that sizeof gives its length.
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
  // An empty answer is treated like a failed one, so callers need to test only for nullopt.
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
  jvm->created_here = vm->IsJVMCreatedHere(&created_here) >= 0 && created_here != 0;
  jvm->java_version = BridgeText([&](IKX_String** out) { return vm->GetJavaVersion(out); });
  JvmFacts facts = ReadJvmFacts(vm);
  jvm->mode = facts.vm_info;
  jvm->interpreter_only =
      facts.vm_info && facts.vm_info->find("interpreted mode") != std::string::npos;
  jvm->max_heap = facts.max_heap;
  if (!facts.input_arguments) return;
  OptionContext context;
  context.development_host = report.host.development_host;
  context.product_key = report.host.product_key;
  context.tool_options = EnvironmentOptions("JAVA_TOOL_OPTIONS");
  context.user_options = EnvironmentOptions(kJvmOptionsVariable);
  context.launcher_options = report.launcher_options;
  context.kxhost_options = line.jvm_options;
  jvm->options = AttributeOptions(*facts.input_arguments, context);
  jvm->defaults_in_force = DefaultsInForce(*jvm->options);
  for (const SourcedOption& option : *jvm->options) {
    if (option.text.rfind(kBootClassPathOption, 0) == 0) {
      jvm->boot_class_path = PathEntries(option.text.substr(sizeof kBootClassPathOption - 1));
    }
  }
}

}  // namespace

InfoReport CollectInfo(const Session& session, const CommandLine& line) {
  InfoReport report;
  report.module = session.module().path;
  report.start = session.outcome();
  report.host = DetectHostKind(sys::HostExecutablePath());
  report.command_line_options = line.jvm_options;
  report.launcher_options = LauncherAdditions(line);
  IKX_JavaVM* vm = session.vm();
  if (vm != nullptr) {
    report.jdk_location = BridgeText([&](IKX_String** out) { return vm->GetJDKLocation(out); });
    report.jre_bin_location =
        BridgeText([&](IKX_String** out) { return vm->GetJREBinLocation(out); });
  }

  RuntimeReport& runtime = report.runtime;
  runtime.library = sys::LoadedJvmLibrary();
  runtime.path_before = session.path_before();
  runtime.path_after = sys::GetEnv("PATH");
  runtime.path_added = AddedPathEntries(runtime.path_before, runtime.path_after);
  if (report.start.failed_step == StartStep::kLoadModule) {
    runtime.found_by = "not searched: the module did not load";
  } else if (runtime.library.empty() && runtime.path_added.empty()) {
    runtime.found_by = "none: " + NoRuntimeReason(runtime.path_before);
  } else {
    runtime.found_by = DescribeRuntimeSource(runtime.path_added, sys::DirectoryOf(report.module),
                                             report.jdk_location, runtime.path_before);
  }

  if (vm != nullptr) {
    CollectJvm(vm, report, line, &report.jvm);
    std::optional<std::string> class_path =
        BridgeText([&](IKX_String** out) { return vm->GetClassPath(out); });
    if (class_path) report.class_path = PathEntries(*class_path);
    std::optional<std::string> log_file =
        BridgeText([&](IKX_String** out) { return vm->GetLogFileName(out); });
    report.log_file_from_bridge = log_file.has_value();
    report.log_file = log_file.value_or("");
  }
  if (!report.log_file_from_bridge) {
    report.log_file = line.global.log_file.empty() ? DefaultLogFile() : line.global.log_file;
  }
  report.logging = line.global.logging;
  report.config_directory =
      sys::GetEnv(Utf16ToUtf8(kx_product::kConfigDirectoryVariable)).value_or("");
  report.config_files = ConfigFiles(report.config_directory, sys::DirectoryOf(report.module));
  return report;
}

}  // namespace kxhost
