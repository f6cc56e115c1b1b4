#include "tools/kxhost/jvm_log.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/product_table.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

constexpr char kBanner[] = "*** Starting JVM Logging ***";

std::string Variable(const char16_t* name) {
  const char* value = std::getenv(Utf16ToUtf8(name).c_str());
  return value != nullptr ? value : "";
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

std::string DefaultLogFile() {
  std::string folder = Variable(kx_product::kLocalDataVariable);
  if (folder.empty() || folder[0] != '/') {
    std::string home = Variable(u"HOME");
    if (home.empty() || home[0] != '/') return std::string();
    folder = home + kx_product::kLocalDataUnderHome;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder + "/" + Utf16ToUtf8(kx_product::kDefaultLogFile);
}

LogWatch::LogWatch(std::string path) : path_(std::move(path)) {
  existed_ = !path_.empty() && stat(path_.c_str(), &before_) == 0;
}

std::vector<std::string> LogWatch::NewLines(size_t max) const {
  struct stat now {};
  if (path_.empty() || stat(path_.c_str(), &now) != 0) return {};
  if (existed_ && SameFile(before_, now)) return {};
  // The module begins a log afresh with its first message in a process, so
  // what is there now is this start's.
  std::ifstream file(path_);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(file, line)) {
    line = OneLine(line);
    if (line.empty() || line == kBanner) continue;
    lines.push_back(line);
  }
  if (lines.size() > max) lines.erase(lines.begin(), lines.end() - static_cast<long>(max));
  return lines;
}

}  // namespace kxhost
