// The JVM's output and options around its start: kxhost's options through
// _JAVA_OPTIONS, standard error while the JVM starts, and the JVM's log.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/kxhost/system.h"

namespace kxhost {

// JVM options written into an environment variable (_JAVA_OPTIONS,
// JAVA_TOOL_OPTIONS), as the JVM reads them: words separated by white
// space, where a part in single or double quotes may hold white space and
// the other quote character. There is no escape character.

// The options as one value that the JVM splits back into exactly them
// (quoted as the C++ face quotes its own; an empty option, which no JVM
// option is, gives no word).
std::string JoinJvmOptions(const std::vector<std::string>& options);

// The options the JVM reads from such a value; false for an unmatched quote
// (the JVM refuses the value then).
bool SplitJvmOptions(const std::string& value, std::vector<std::string>* options);

// Takes given lines out of what the JVM prints on standard error while it
// starts (or puts them in other words), and passes everything else through
// at once, in order.
//
// On POSIX systems nothing is done to descriptor 2: the C library's stderr
// stream is replaced for the time being by one that writes to descriptor 2
// itself (glibc lets a program assign stderr). The JVM prints its early
// notes (before its output hook is in place) on the stream that stderr was
// when its library was loaded, so that stream lives for the rest of the
// process and passes everything through once the filter is gone. Text that
// Java code writes goes to descriptor 2 directly and is never touched.
// When the process started without a standard error, nothing is written.
//
// On Windows, standard error goes through a pipe and a reader thread while
// the filter lives.

// A line and what it becomes, both without their line end; an empty
// replacement drops the line. Only its first occurrence is changed. A
// warning of the JVM is matched also with the VM's heading in front of it
// ("OpenJDK 64-Bit Server VM warning: "), as it comes when the module sends
// the JVM's console output to the console.
struct LineChange {
  std::string line;
  std::string replacement;
  bool warning = false;
};

bool LineMatches(const LineChange& change, const std::string& line);

class StderrFilter {
 public:
  explicit StderrFilter(std::vector<LineChange> changes);
  // Standard error is itself again, and everything written has gone out.
  ~StderrFilter();
  StderrFilter(const StderrFilter&) = delete;
  StderrFilter& operator=(const StderrFilter&) = delete;

 private:
#ifdef _WIN32
  void Forward(int input, int output);

  std::vector<LineChange> changes_;
  int saved_ = -1;
  std::thread reader_;
#else
  void* previous_ = nullptr;  // the stderr stream before
#endif
};

// How kxhost's JVM options reach the JVM. The module's export takes only a
// class path, so they go through _JAVA_OPTIONS, which the JVM reads when it
// starts and applies after the options it is given (the configured ones):
// like the java launcher's command line, they win over the configuration.
// A value the user set already stays in front.
//
// While the JVM starts, the note "Picked up _JAVA_OPTIONS: ..." that it
// prints is shown as the user's own value would have given it (or not at
// all); once it has started, the variable is as it was, so that programs the
// Java code starts do not inherit kxhost's options.
//
// In launcher mode (kxhost adds java's options because the configuration
// gives none) the JVM's warning that the product's built-in
// -Djava.compiler=NONE is obsolete (JDK 21 on) is dropped as well: java
// passes no such property and so prints no such line.

constexpr char kJvmOptionsVariable[] = "_JAVA_OPTIONS";
constexpr char kObsoleteCompilerNote[] =
    "The java.compiler system property is obsolete and no longer supported, use -Xint";

class JvmOptionsRoute {
 public:
  // Sets the variable; nothing changes when there are no options.
  JvmOptionsRoute(const std::vector<std::string>& options, bool launcher_mode);
  // Restores the variable (call once the JVM has started or failed to).
  void Restore();
  ~JvmOptionsRoute() { Restore(); }
  JvmOptionsRoute(const JvmOptionsRoute&) = delete;
  JvmOptionsRoute& operator=(const JvmOptionsRoute&) = delete;

 private:
  bool active_ = false;
  std::optional<std::string> before_;
  std::unique_ptr<StderrFilter> filter_;
};

// The JVM's log as kxhost finds it: what the module's output hook wrote
// there while this process started the JVM.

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
