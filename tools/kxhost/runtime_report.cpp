#include "tools/kxhost/runtime_report.h"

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

}  // namespace

std::vector<std::string> AddedPathEntries(const std::optional<std::string>& before,
                                          const std::optional<std::string>& after) {
  if (!after || (before && *before == *after)) return {};
  std::string old = before.value_or("");
  if (EndsWith(*after, ":" + old)) {
    return NonEmpty(Split(after->substr(0, after->size() - old.size() - 1), ':'));
  }
  // Not the module's own form: report what is new.
  std::vector<std::string> oldEntries = Split(old, ':');
  std::vector<std::string> added;
  for (const std::string& entry : NonEmpty(Split(*after, ':'))) {
    bool known = false;
    for (const std::string& seen : oldEntries) known = known || seen == entry;
    if (!known) added.push_back(entry);
  }
  return added;
}

std::string DescribeRuntimeSource(const std::vector<std::string>& added,
                                  const std::string& moduleDirectory,
                                  const std::optional<std::string>& jdkLocation) {
  if (added.empty()) return "PATH unchanged: found by the library search as it was";
  const std::string& first = added.front();
  const char* javaHome = std::getenv("JAVA_HOME");
  if (javaHome != nullptr && javaHome[0] != '\0' &&
      IsCandidate(first, javaHome, kx_product::kJavaHomeCandidates)) {
    return std::string("JAVA_HOME (") + javaHome + ")";
  }
  if (IsCandidate(first, moduleDirectory, kx_product::kModuleDirCandidates)) {
    return "a runtime beside the module (" + moduleDirectory + ")";
  }
  if (jdkLocation && first == *jdkLocation + Utf16ToUtf8(kx_product::kJdkBinDir)) {
    return "the product registry (Java\\JDKLocation and Java\\JREBinLocation)";
  }
  return "the JavaSoft registry entry (Software\\JavaSoft\\Java Runtime Environment)";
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
