// The JVM's log as kxhost finds it: what the module's output hook wrote
// there while this process started the JVM.
#pragma once

#include <string>
#include <vector>

#include "tools/kxhost/system.h"

namespace kxhost {

// The log's default place: vm.out in the local application data folder
// ($XDG_DATA_HOME, else ~/.local/share; on Windows the shell's). Empty when
// there is none. (With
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
  sys::FileStamp before_;
};

}  // namespace kxhost
