// kxhost: a host program that loads the JVM service module at run time, as
// the product's runtime does, and drives Java through the bridge object.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kxhost/command_line.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/help.h"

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
  std::fputs(kxhost::HelpText(topic), stdout);
  return kxhost::kExitOk;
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
