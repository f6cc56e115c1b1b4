// The JVM's log as kxhost finds it: what the module's output hook wrote
// there while this process started the JVM.
#pragma once

#include <optional>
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

// A folder of kxhost's own for the log of the JVM's start when the user
// keeps the log away (--no-log): the JVM's start messages go there, to be
// shown when the start fails, and it is removed afterwards (also when the
// JVM ends the process by exit). Empty where the log's folder cannot be
// chosen so (Windows).
class PrivateLogFolder {
 public:
  PrivateLogFolder();
  ~PrivateLogFolder();
  PrivateLogFolder(const PrivateLogFolder&) = delete;
  PrivateLogFolder& operator=(const PrivateLogFolder&) = delete;
  bool active() const { return !folder_.empty(); }
  // The log file in it; the module takes the folder from the environment
  // while the JVM starts, which Restore then sets back.
  std::string LogFile() const;
  void Restore();

 private:
  std::string folder_;
  bool restored_ = true;
  std::optional<std::string> before_;
};

}  // namespace kxhost
