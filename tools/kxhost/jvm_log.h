// The JVM's log as kxhost finds it: what the module's output hook wrote
// there while this process started the JVM.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace kxhost {

// The log's default place: vm.out in the local application data folder
// ($XDG_DATA_HOME, else ~/.local/share). Empty when neither is set. (With
// the product setting UseJvmWebConfig the module writes elsewhere; only the
// bridge can tell where then.)
std::string DefaultLogFile();

// Notes the state of the log file before the JVM starts, so that afterwards
// only what this start wrote is taken.
class LogWatch {
 public:
  explicit LogWatch(std::string path);
  const std::string& path() const { return path_; }
  // The last (at most max) non-empty lines that the JVM wrote since the
  // watch began, without the log's banner; empty when it wrote nothing.
  std::vector<std::string> NewLines(size_t max) const;

 private:
  std::string path_;
  bool existed_ = false;
  struct stat before_ {};
};

}  // namespace kxhost
