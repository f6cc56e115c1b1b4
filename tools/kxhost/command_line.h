// The command line of the host tool:
//   kxhost [global options] COMMAND [command options] [arguments]
// Options end at the first argument of run and call (so the Java program's
// own arguments may start with "-") or at "--".
#pragma once

#include <string>
#include <vector>

namespace kxhost {

enum class Command { kNone, kHelp, kRun, kCall, kInfo };

struct GlobalOptions {
  std::string modulePath;  // --module, else $KX_MODULE, else the default
  bool logging = true;     // --no-log clears it
  std::string logFile;     // --log-file, empty when not given
};

struct CommandLine {
  GlobalOptions global;
  Command command = Command::kNone;
  bool help = false;  // --help given (for the command, or globally)
  bool hasClassPath = false;
  std::string classPath;
  bool json = false;
  // run: CLASS ARGS...; call: CLASS METHOD SIGNATURE ARGS...; help: [COMMAND]
  std::vector<std::string> arguments;
};

struct ParseOutcome {
  bool ok = false;
  std::string error;  // one line, when !ok
  CommandLine line;
};

ParseOutcome ParseCommandLine(const std::vector<std::string>& args);

// "run", "call", "info", "help"; empty for kNone.
const char* CommandName(Command command);

}  // namespace kxhost
