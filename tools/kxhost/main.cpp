// kxhost: a host program that loads the JVM service module at run time, as
// the product's runtime does, and drives Java through the bridge object.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/kxhost/command_line.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/help.h"
#include "tools/kxhost/version.h"

namespace {

int ShowHelp(const kxhost::CommandLine& line) {
  kxhost::Command topic = line.command;
  if (topic == kxhost::Command::kHelp && !line.arguments.empty()) {
    kxhost::ParseOutcome named = kxhost::ParseCommandLine({line.arguments[0], "--help"});
    if (!named.ok) {
      return kxhost::Report(kxhost::kExitUsage,
                            "help: unknown command '" + line.arguments[0] + "'");
    }
    topic = named.line.command;
  }
  std::fputs(kxhost::HelpText(topic).c_str(), stdout);
  return kxhost::kExitOk;
}

// A log file is written once the JVM runs; a directory that is not there
// would lose it without a word.
bool CheckLogFile(const std::string& path, std::string* error) {
  if (path.empty()) return true;
  size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  struct stat info;
  if (stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  *error = "--log-file " + path + ": the directory " + directory + " does not exist";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kxhost::ParseOutcome parsed = kxhost::ParseCommandLine(args);
  if (!parsed.ok) {
    std::string command = kxhost::CommandName(parsed.line.command);
    std::string help =
        command.empty() || command == "help" ? "kxhost --help" : "kxhost " + command + " --help";
    return kxhost::Report(kxhost::kExitUsage, parsed.error + " (see '" + help + "')");
  }
  const kxhost::CommandLine& line = parsed.line;
  if (line.help || line.command == kxhost::Command::kHelp) return ShowHelp(line);
  if (line.version) {
    std::printf("%s\n", kxhost::KxhostVersionLine().c_str());
    return kxhost::kExitOk;
  }
  std::string error;
  if (!CheckLogFile(line.global.logFile, &error)) return kxhost::Report(kxhost::kExitUsage, error);
  switch (line.command) {
    case kxhost::Command::kRun:
      return kxhost::RunCommand(line);
    case kxhost::Command::kCall:
      return kxhost::CallCommand(line);
    case kxhost::Command::kInfo:
      return kxhost::InfoCommand(line);
    default:
      return ShowHelp(line);
  }
}
