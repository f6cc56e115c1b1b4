#include "tools/kxhost/class_path.h"

#include <cstring>

#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

constexpr char kClassPathVariable[] = "CLASSPATH";

bool IsSeparator(char c) { return std::strchr(sys::kDirSeparators, c) != nullptr; }

// "*" or "DIR/*", unless a file of that very name is there.
bool IsWildcard(const std::string& entry) {
  const size_t n = entry.size();
  return n > 0 && entry[n - 1] == '*' && (n == 1 || IsSeparator(entry[n - 2])) &&
         !sys::Exists(entry);
}

bool IsJarName(const std::string& name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string tail = name.substr(name.size() - 3);
#ifdef _WIN32
  return AsciiLower(tail) == "jar";
#else
  return tail == "jar" || tail == "JAR";
#endif
}

void Append(std::string* list, const std::string& entry) {
  if (!list->empty()) *list += sys::kListSeparator;
  *list += entry;
}

}  // namespace

std::string ExpandClassPath(const std::string& class_path) {
  if (class_path.find('*') == std::string::npos) return class_path;
  std::string out;
  bool first = true;
  for (const std::string& entry : Split(class_path, sys::kListSeparator)) {
    std::string expanded;
    if (IsWildcard(entry)) {
      const std::string prefix = entry.substr(0, entry.size() - 1);
      for (const std::string& name : sys::ListDirectory(prefix.empty() ? "." : prefix)) {
        if (IsJarName(name)) Append(&expanded, prefix + name);
      }
    }
    // An empty entry keeps its place (it means the current folder).
    if (!first) out += sys::kListSeparator;
    out += expanded.empty() ? entry : expanded;
    first = false;
  }
  return out;
}

ClassPathVariable::ClassPathVariable(bool given) {
  before_ = sys::GetEnv(kClassPathVariable);
  if (!before_) return;
  std::optional<std::string> value;
  if (!given) value = ExpandClassPath(*before_);
  if (value == before_) return;
  changed_ = sys::SetEnv(kClassPathVariable, value);
}

ClassPathVariable::~ClassPathVariable() {
  if (changed_) sys::SetEnv(kClassPathVariable, before_);
}

}  // namespace kxhost
