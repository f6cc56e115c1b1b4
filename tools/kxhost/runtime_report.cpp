#include "tools/kxhost/runtime_report.h"

#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "common/product_table.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

template <size_t N>
bool IsCandidate(const std::string& entry, const std::string& base,
                 const char16_t* const (&suffixes)[N]) {
  for (const char16_t* suffix : suffixes) {
    if (entry == base + Utf16ToUtf8(suffix)) return true;
  }
  return false;
}

std::vector<std::string> NonEmpty(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& entry : entries) {
    if (!entry.empty()) out.push_back(entry);
  }
  return out;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string JavaHomeVariable() {
  const char* value = std::getenv("JAVA_HOME");
  return value != nullptr ? value : "";
}

// The first launcher in the absolute directories of path.
std::string LauncherOnPath(const std::optional<std::string>& path) {
  if (!path) return std::string();
  std::string name = Utf16ToUtf8(kx_product::kJavaLauncherName);
  for (const std::string& entry : Split(*path, ':')) {
    if (entry.empty() || entry[0] != '/') continue;
    std::string file = entry + "/" + name;
    if (IsFile(file)) return file;
  }
  return std::string();
}

// launcher resolved, then its file name, the launcher folder and a runtime
// folder inside a JDK cut off; empty when it is not in a runtime's layout.
std::string LauncherHome(const std::string& launcher) {
  char resolved[PATH_MAX];
  if (realpath(launcher.c_str(), resolved) == nullptr) return std::string();
  std::string home = resolved;
  home = home.substr(0, home.rfind('/'));
  std::string bin = Utf16ToUtf8(kx_product::kJavaLauncherDir);
  if (!EndsWith(home, bin)) return std::string();
  home.resize(home.size() - bin.size());
  std::string jre = Utf16ToUtf8(kx_product::kJdkRuntimeDir);
  if (EndsWith(home, jre)) home.resize(home.size() - jre.size());
  return home;
}

}  // namespace

std::vector<std::string> AddedPathEntries(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after) {
  if (!after || (before && *before == *after)) return {};
  std::string old = before.value_or("");
  if (EndsWith(*after, ":" + old)) {
    return NonEmpty(Split(after->substr(0, after->size() - old.size() - 1), ':'));
  }
  // Not the module's own form: report what is new.
  std::vector<std::string> old_entries = Split(old, ':');
  std::vector<std::string> added;
  for (const std::string& entry : NonEmpty(Split(*after, ':'))) {
    bool known = false;
    for (const std::string& seen : old_entries) known = known || seen == entry;
    if (!known) added.push_back(entry);
  }
  return added;
}

SystemRuntime FindSystemRuntime(const std::optional<std::string>& path) {
  SystemRuntime runtime;
  std::string fixed = Utf16ToUtf8(kx_product::kSystemJavaHome);
  if (IsDirectory(fixed)) {
    runtime.home = runtime.how = fixed;
    return runtime;
  }
  std::string launcher = LauncherOnPath(path);
  runtime.home = launcher.empty() ? std::string() : LauncherHome(launcher);
  if (!runtime.home.empty()) runtime.how = "the java on PATH, " + launcher + " -> " + runtime.home;
  return runtime;
}

std::string DescribeRuntimeSource(const std::vector<std::string>& added,
                                  const std::string& module_directory,
                                  const std::optional<std::string>& jdk_location,
                                  const std::optional<std::string>& path_before) {
  if (added.empty()) return "PATH unchanged: found by the library search as it was";
  const std::string& first = added.front();
  std::string java_home = JavaHomeVariable();
  if (!java_home.empty() && IsCandidate(first, java_home, kx_product::kJavaHomeCandidates)) {
    return "JAVA_HOME (" + java_home + ")";
  }
  if (IsCandidate(first, module_directory, kx_product::kModuleDirCandidates)) {
    return "a runtime beside the module (" + module_directory + ")";
  }
  if (jdk_location && first == *jdk_location + Utf16ToUtf8(kx_product::kJdkBinDir)) {
    return "the product registry (Java\\JDKLocation and Java\\JREBinLocation)";
  }
  SystemRuntime system = FindSystemRuntime(path_before);
  if (!system.home.empty() && IsCandidate(first, system.home, kx_product::kJavaHomeCandidates)) {
    return "the system's default runtime (" + system.how + ")";
  }
  return "the JavaSoft registry entry (" + Utf16ToUtf8(kx_product::kJavaSoftKey) + ")";
}

std::string NoRuntimeReason(const std::optional<std::string>& path_before) {
  std::string java_home = JavaHomeVariable();
  std::string reason = java_home.empty()
                           ? "JAVA_HOME is not set"
                           : "JAVA_HOME=" + java_home + " holds no " + kx_product::kJvmLibraryName;
  SystemRuntime system = FindSystemRuntime(path_before);
  if (system.home.empty()) {
    reason += ", there is no " + Utf16ToUtf8(kx_product::kSystemJavaHome) + " and no java on PATH";
  } else if (java_home.empty()) {
    reason += ", and the system's default runtime (" + system.how + ") holds no " +
              kx_product::kJvmLibraryName;
  }
  return reason;
}

std::string MappedJvmLibrary() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const std::string name = "/" + std::string(kx_product::kJvmLibraryName);
  while (std::getline(maps, line)) {
    size_t slash = line.find('/');
    if (slash != std::string::npos && EndsWith(line, name)) return line.substr(slash);
  }
  return std::string();
}

}  // namespace kxhost
