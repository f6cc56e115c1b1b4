#include "tools/kxhost/runtime_report.h"

#include "common/product_table.h"
#include "tools/kxhost/system.h"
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

// A table entry that one platform leaves out (null), as text.
std::string TableText(const char16_t* entry) {
  return entry != nullptr ? Utf16ToUtf8(entry) : std::string();
}

std::string JavaHomeVariable() { return sys::GetEnv("JAVA_HOME").value_or(""); }

const std::string kList(1, sys::kListSeparator);

// The first launcher in the absolute directories of path.
std::string LauncherOnPath(const std::optional<std::string>& path) {
  if (!path || kx_product::kJavaLauncherName == nullptr) return std::string();
  std::string name = TableText(kx_product::kJavaLauncherName);
  for (const std::string& entry : Split(*path, sys::kListSeparator)) {
    if (!sys::IsAbsolute(entry)) continue;
    std::string file = entry + sys::kDirSeparator + name;
    if (sys::IsRegularFile(file)) return file;
  }
  return std::string();
}

// launcher resolved, then its file name, the launcher folder and a runtime
// folder inside a JDK cut off; empty when it is not in a runtime's layout.
std::string LauncherHome(const std::string& launcher) {
  std::string home = sys::DirectoryOf(sys::RealPath(launcher));
  if (home.empty()) return std::string();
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
  if (EndsWith(*after, kList + old)) {
    return NonEmpty(Split(after->substr(0, after->size() - old.size() - 1), sys::kListSeparator));
  }
  // Not the module's own form: report what is new.
  std::vector<std::string> old_entries = Split(old, sys::kListSeparator);
  std::vector<std::string> added;
  for (const std::string& entry : NonEmpty(Split(*after, sys::kListSeparator))) {
    bool known = false;
    for (const std::string& seen : old_entries) known = known || seen == entry;
    if (!known) added.push_back(entry);
  }
  return added;
}

SystemRuntime FindSystemRuntime(const std::optional<std::string>& path) {
  SystemRuntime runtime;
  if (kx_product::kSystemJavaHome == nullptr) return runtime;  // Windows: the JavaSoft key
  std::string fixed = TableText(kx_product::kSystemJavaHome);
  if (sys::IsDirectory(fixed)) {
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
  if (kx_product::kSystemJavaHome == nullptr) {
    reason += ", the JavaSoft registry entry (" + Utf16ToUtf8(kx_product::kJavaSoftKey) +
              ") names no runtime that holds one, and there is none beside the module";
  } else if (system.home.empty()) {
    reason += ", there is no " + TableText(kx_product::kSystemJavaHome) + " and no java on PATH";
  } else if (java_home.empty()) {
    reason += ", and the system's default runtime (" + system.how + ") holds no " +
              kx_product::kJvmLibraryName;
  }
  return reason;
}

}  // namespace kxhost
