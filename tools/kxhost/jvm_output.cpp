#include "tools/kxhost/jvm_output.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/product_table.h"
#include "kxjvm170/kx/vm_options.hpp"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string JoinJvmOptions(const std::vector<std::string>& options) {
  std::string value;
  for (const std::string& option : options) {
    if (!value.empty()) value += ' ';
    value += kx::detail::quote_option(option);
  }
  return value;
}

bool SplitJvmOptions(const std::string& value, std::vector<std::string>* options) {
  options->clear();
  size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && IsSpace(value[at])) ++at;
    if (at >= value.size()) break;
    std::string word;
    while (at < value.size() && !IsSpace(value[at])) {
      char c = value[at++];
      if (c != '"' && c != '\'') {
        word += c;
        continue;
      }
      size_t close = value.find(c, at);
      if (close == std::string::npos) return false;
      word += value.substr(at, close - at);
      at = close + 1;
    }
    options->push_back(word);
  }
  return true;
}

namespace {

std::string PickedUpNote(const std::string& value) {
  return std::string("Picked up ") + kJvmOptionsVariable + ": " + value;
}

}  // namespace

JvmOptionsRoute::JvmOptionsRoute(const std::vector<std::string>& options, bool launcher_mode) {
  if (options.empty()) return;
  before_ = sys::GetEnv(kJvmOptionsVariable);
  std::string value = JoinJvmOptions(options);
  if (before_ && !before_->empty()) value = *before_ + " " + value;
  if (!sys::SetEnv(kJvmOptionsVariable, value)) return;
  active_ = true;
  std::vector<LineChange> changes = {
      {PickedUpNote(value), before_ ? PickedUpNote(*before_) : std::string()}};
  if (launcher_mode) changes.push_back({kObsoleteCompilerNote, std::string(), true});
  filter_ = std::make_unique<StderrFilter>(std::move(changes));
}

bool LineMatches(const LineChange& change, const std::string& line) {
  if (line == change.line) return true;
  if (!change.warning) return false;
  const std::string heading_end = " VM warning: ";
  const size_t size = heading_end.size() + change.line.size();
  return line.size() > size &&
         line.compare(line.size() - size, heading_end.size(), heading_end) == 0 &&
         line.compare(line.size() - change.line.size(), change.line.size(), change.line) == 0;
}

void JvmOptionsRoute::Restore() {
  if (!active_) return;
  active_ = false;
  filter_.reset();
  sys::SetEnv(kJvmOptionsVariable, before_);
}

namespace {

constexpr char kBanner[] = "*** Starting JVM Logging ***";

}  // namespace

std::string DefaultLogFile() {
  const std::string folder = sys::LocalDataFolder();
  if (folder.empty()) return std::string();
  return folder + sys::kDirSeparator + Utf16ToUtf8(kx_product::kDefaultLogFile);
}

namespace {

const std::string* g_removedAtExit = nullptr;

void RemoveAtExit() {
  if (g_removedAtExit != nullptr) sys::RemoveFolder(*g_removedAtExit);
  g_removedAtExit = nullptr;
}

}  // namespace

LogWatch::LogWatch(std::string path) : path_(std::move(path)) {
  existed_ = sys::Stamp(path_, &before_);
}

PrivateLogFolder::PrivateLogFolder() {
  const std::string variable = Utf16ToUtf8(kx_product::kLocalDataVariable);
  folder_ = sys::MakePrivateFolder();
  if (folder_.empty()) return;
  before_ = sys::GetEnv(variable);
  restored_ = !sys::SetEnv(variable, folder_);
  if (restored_) {
    sys::RemoveFolder(folder_);
    folder_.clear();
    return;
  }
  static const bool registered = std::atexit(&RemoveAtExit) == 0;
  if (registered) g_removedAtExit = &folder_;
}

std::string PrivateLogFolder::LogFile() const {
  return folder_ + sys::kDirSeparator + Utf16ToUtf8(kx_product::kDefaultLogFile);
}

void PrivateLogFolder::Restore() {
  if (restored_) return;
  restored_ = true;
  sys::SetEnv(Utf16ToUtf8(kx_product::kLocalDataVariable), before_);
}

PrivateLogFolder::~PrivateLogFolder() {
  Restore();
  if (g_removedAtExit == &folder_) g_removedAtExit = nullptr;
  if (!folder_.empty()) sys::RemoveFolder(folder_);
}

std::vector<std::string> LogWatch::NewLines(size_t max) const {
  sys::FileStamp now;
  if (!sys::Stamp(path_, &now)) return {};
  if (existed_ && before_ == now) return {};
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
