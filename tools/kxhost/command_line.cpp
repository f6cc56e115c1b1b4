#include "tools/kxhost/command_line.h"

#include <cstring>

namespace kxhost {
namespace {

Command CommandFromName(const std::string& name) {
  if (name == "run") return Command::kRun;
  if (name == "call") return Command::kCall;
  if (name == "info") return Command::kInfo;
  if (name == "help") return Command::kHelp;
  return Command::kNone;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParseOutcome Parse() {
    ParseOutcome outcome;
    outcome.ok = ParseAll() && CheckArguments();
    outcome.error = error_;
    outcome.line = line_;
    return outcome;
  }

 private:
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  // "--name=value" or "--name value"; *value is set on success.
  bool TakeValue(const std::string& name, const std::string& arg, size_t* index,
                 std::string* value) {
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
      *value = arg.substr(name.size() + 1);
      return true;
    }
    if (*index + 1 >= args_.size()) return Fail("option '" + name + "' needs a value");
    *value = args_[++*index];
    return true;
  }

  static bool Matches(const std::string& arg, const char* name) {
    size_t length = std::strlen(name);
    return arg.compare(0, length, name) == 0 && (arg.size() == length || arg[length] == '=');
  }

  // One option at args_[*index]; false with error_ set when it is not known.
  bool ParseOption(const std::string& arg, size_t* index) {
    Command command = line_.command;
    if (arg == "-h" || arg == "--help") {
      line_.help = true;
      return true;
    }
    if (Matches(arg, "--module"))
      return TakeValue("--module", arg, index, &line_.global.modulePath);
    if (Matches(arg, "--log-file"))
      return TakeValue("--log-file", arg, index, &line_.global.logFile);
    if (arg == "--no-log") {
      line_.global.logging = false;
      return true;
    }
    bool javaCommand =
        command == Command::kRun || command == Command::kCall || command == Command::kInfo;
    if (javaCommand && (Matches(arg, "--class-path") || Matches(arg, "-cp"))) {
      line_.hasClassPath = true;
      return TakeValue(arg[1] == 'c' ? "-cp" : "--class-path", arg, index, &line_.classPath);
    }
    if (command == Command::kInfo && arg == "--json") {
      line_.json = true;
      return true;
    }
    std::string where =
        command == Command::kNone ? "" : std::string(" for '") + CommandName(command) + "'";
    return Fail("unknown option '" + arg + "'" + where);
  }

  bool ParseAll() {
    bool optionsDone = false;
    for (size_t i = 0; i < args_.size(); ++i) {
      const std::string& arg = args_[i];
      if (!optionsDone && arg == "--") {
        optionsDone = true;
      } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
        if (!ParseOption(arg, &i)) return false;
      } else if (line_.command == Command::kNone) {
        line_.command = CommandFromName(arg);
        if (line_.command == Command::kNone) return Fail("unknown command '" + arg + "'");
        optionsDone = false;
      } else {
        line_.arguments.push_back(arg);
        // The Java side's arguments follow the class: they are never options.
        if (line_.command == Command::kRun || line_.command == Command::kCall) optionsDone = true;
      }
    }
    return true;
  }

  bool CheckArguments() {
    if (line_.help || line_.command == Command::kHelp) return true;
    size_t count = line_.arguments.size();
    switch (line_.command) {
      case Command::kNone:
        return Fail("missing command");
      case Command::kRun:
        return count >= 1 || Fail("run: missing CLASS");
      case Command::kCall:
        if (count == 0) return Fail("call: missing CLASS, METHOD and SIGNATURE");
        if (count == 1) return Fail("call: missing METHOD and SIGNATURE");
        if (count == 2) return Fail("call: missing SIGNATURE");
        return true;
      case Command::kInfo:
        return count == 0 || Fail("info: unexpected argument '" + line_.arguments[0] + "'");
      case Command::kHelp:
        return true;
    }
    return true;
  }

  const std::vector<std::string>& args_;
  CommandLine line_;
  std::string error_;
};

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args) { return Parser(args).Parse(); }

const char* CommandName(Command command) {
  switch (command) {
    case Command::kRun:
      return "run";
    case Command::kCall:
      return "call";
    case Command::kInfo:
      return "info";
    case Command::kHelp:
      return "help";
    case Command::kNone:
      return "";
  }
  return "";
}

}  // namespace kxhost
