#include "tools/kxhost/command_line.h"

#include <cstring>

#include "tools/kxhost/arg_files.h"
#include "tools/kxhost/launcher_options.h"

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
  Parser(const std::vector<std::string>& args, const std::vector<std::string>& environment_options)
      : args_(args), environment_options_(environment_options) {}

  ParseOutcome Parse() {
    ParseOutcome outcome;
    outcome.ok = ParseAll() && CheckArguments();
    outcome.error = error_;
    outcome.launcher_error = launcher_error_;
    outcome.line = line_;
    return outcome;
  }

 private:
  // Returns false so that callers can store the message and leave in one statement.
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  // "--name=value" or "--name value"; *value is set on success.
  bool TakeValue(const std::string& name, const std::string& arg, size_t* index,
                 std::string* value) {
    // "--module=x" gives "x" and "--module=" an empty value. In the two-word form the next word is
    // taken even if it starts with "-".
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
      *value = arg.substr(name.size() + 1);
      return true;
    }
    if (*index + 1 >= args_.size()) return Fail("option '" + name + "' needs a value");
    *value = args_[++*index];
    return true;
  }

  // The character after the name must be "=" or the end, so "--modulex" does not match "--module".
  static bool Matches(const std::string& arg, const char* name) {
    size_t length = std::strlen(name);
    return arg.compare(0, length, name) == 0 && (arg.size() == length || arg[length] == '=');
  }

  bool UnknownOption(const std::string& arg) {
    Command command = line_.command;
    std::string where =
        command == Command::kNone ? "" : std::string(" for '") + CommandName(command) + "'";
    return Fail("unknown option '" + arg + "'" + where);
  }

  // The options that are kxhost's own, in any place before the arguments.
  // *handled is false when arg is none of them.
  bool ParseOwnOption(const std::string& arg, size_t* index, bool* handled) {
    *handled = true;
    if (arg == "-h" || arg == "--help") {
      line_.help = true;
      return true;
    }
    if (Matches(arg, "--module"))
      return TakeValue("--module", arg, index, &line_.global.module_path);
    if (Matches(arg, "--log-file"))
      return TakeValue("--log-file", arg, index, &line_.global.log_file);
    if (arg == "--no-log") {
      line_.global.logging = false;
      return true;
    }
    if (arg == "--product-defaults") {
      line_.global.product_defaults = true;
      return true;
    }
    if (line_.command == Command::kNone && arg == "--version") {
      line_.version = true;
      return true;
    }
    if (line_.command == Command::kInfo && arg == "--json") {
      line_.json = true;
      return true;
    }
    *handled = false;
    return true;
  }

  // A java launcher option of run or call (info takes the class path and
  // the JVM options).
  bool ParseLauncherOption(const std::string& arg, size_t* index) {
    LauncherOption option = ClassifyLauncherOption(arg);
    bool info = line_.command == Command::kInfo;
    std::string value = option.inline_value;
    if (option.takes_value && !option.has_inline_value) {
      if (*index + 1 >= args_.size()) return Fail("option '" + option.name + "' needs a value");
      value = args_[++*index];
    }
    switch (option.kind) {
      case LauncherKind::kClassPath:
        line_.has_class_path = true;
        line_.class_path = value;
        return true;
      case LauncherKind::kJvmOption:
        line_.jvm_options.push_back(arg);
        return true;
      case LauncherKind::kModuleOption:
        line_.jvm_options.push_back(option.name + "=" + value);
        return true;
      case LauncherKind::kIgnored:
        return true;
      case LauncherKind::kDisableArgFiles:
        arg_files_off_ = true;
        return true;
      case LauncherKind::kJar:
        if (info) return UnknownOption(arg);
        if (*index < environment_end_) return EnvironmentError("Option -jar is not allowed");
        if (value.empty()) return Fail("-jar: the jar file name is empty");
        line_.jar_file = value;
        // The jar stands in for the class: the words after it are arguments.
        arguments_started_ = line_.command == Command::kRun;
        return true;
      case LauncherKind::kVersion:
      case LauncherKind::kVersionOut:
      case LauncherKind::kShowVersion:
      case LauncherKind::kShowVersionOut:
        if (info) return UnknownOption(arg);
        SetJavaVersion(option.kind);
        return true;
      case LauncherKind::kMainModule:
        if (line_.command != Command::kRun) return UnknownOption(arg);
        if (value.empty()) return Fail("-m: the module name is empty");
        line_.main_module = value;
        // The module stands in for the class: the words after it are arguments.
        arguments_started_ = true;
        return true;
      case LauncherKind::kShowSettings:
        if (info) return UnknownOption(arg);
        line_.show_settings = arg;
        return true;
      case LauncherKind::kJavaHelp:
      case LauncherKind::kJavaExtraHelp:
      case LauncherKind::kJavaExtraHelpOut:
        if (line_.command != Command::kRun) return UnknownOption(arg);
        line_.java_help =
            option.kind == LauncherKind::kJavaExtraHelp      ? CommandLine::JavaHelp::kExtra
            : option.kind == LauncherKind::kJavaExtraHelpOut ? CommandLine::JavaHelp::kExtraOut
                                                             : CommandLine::JavaHelp::kHelp;
        return true;
      case LauncherKind::kUnknown:
        break;
    }
    return UnknownOption(arg);
  }

  void SetJavaVersion(LauncherKind kind) {
    bool end = kind == LauncherKind::kVersion || kind == LauncherKind::kVersionOut;
    // As for the launcher, a request to end wins over one to go on.
    if (line_.java_version != VersionRequest::kPrintAndEnd) {
      line_.java_version = end ? VersionRequest::kPrintAndEnd : VersionRequest::kPrintAndRun;
      line_.java_version_to_stdout =
          kind == LauncherKind::kVersionOut || kind == LauncherKind::kShowVersionOut;
    }
  }

  bool ParseOption(const std::string& arg, size_t* index) {
    bool handled = false;
    if (!ParseOwnOption(arg, index, &handled)) return false;
    if (handled) return true;
    // Before a command, and after help, the launcher's options are unknown.
    Command command = line_.command;
    if (command == Command::kRun || command == Command::kCall || command == Command::kInfo) {
      return ParseLauncherOption(arg, index);
    }
    return UnknownOption(arg);
  }

  bool ParseAll() {
    bool options_done = false;
    for (size_t i = 0; i < args_.size(); ++i) {
      const std::string& arg = args_[i];
      if (!options_done && arguments_started_) options_done = true;
      if (!options_done && line_.command == Command::kRun && IsArgFile(i)) {
        if (!ExpandArgFile(i)) return false;
        --i;  // the file's first word, if any, is next
        continue;
      }
      if (!options_done && arg == "--") {
        options_done = true;
      } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
        if (!ParseOption(arg, &i)) return false;
      } else if (line_.command == Command::kNone) {
        line_.command = CommandFromName(arg);
        if (line_.command == Command::kNone) return Fail("unknown command '" + arg + "'");
        options_done = false;
        if (line_.command == Command::kRun) TakeEnvironmentOptions(i + 1);
      } else if (i < environment_end_) {
        return EnvironmentError("Cannot specify main class");
      } else {
        line_.arguments.push_back(arg);
        // The Java side's arguments follow the class: they are never options.
        if (line_.command == Command::kRun || line_.command == Command::kCall) options_done = true;
      }
    }
    return true;
  }

  void TakeEnvironmentOptions(size_t at) {
    Insert(at, environment_options_, false);
    environment_end_ = at + environment_options_.size();
  }

  void Insert(size_t at, const std::vector<std::string>& words, bool from_file) {
    if (literal_.size() < args_.size()) literal_.resize(args_.size(), false);
    args_.insert(args_.begin() + static_cast<long>(at), words.begin(), words.end());
    literal_.insert(literal_.begin() + static_cast<long>(at), words.size(), from_file);
  }

  // "@FILE" before run's class, unless it came from a file itself or
  // --disable-@files was given; "@@word" is the word "@word".
  bool IsArgFile(size_t i) {
    const std::string& arg = args_[i];
    if (arg.size() < 2 || arg[0] != '@' || arg_files_off_) return false;
    if (i < literal_.size() && literal_[i]) return false;
    if (arg[1] == '@') {
      args_[i].erase(0, 1);
      if (literal_.size() <= i) literal_.resize(i + 1, false);
      literal_[i] = true;
      return false;
    }
    return true;
  }

  // Replaces args_[i] by the words of its file.
  bool ExpandArgFile(size_t i) {
    const std::string path = args_[i].substr(1);
    std::vector<std::string> words;
    if (!ReadArgFile(path, &words)) {
      launcher_error_ = true;
      return Fail("Error: could not open `" + path + "'");
    }
    args_.erase(args_.begin() + static_cast<long>(i));
    if (i < literal_.size()) literal_.erase(literal_.begin() + static_cast<long>(i));
    if (environment_end_ > i) --environment_end_;
    Insert(i, words, true);
    if (environment_end_ > i) environment_end_ += words.size();
    return true;
  }

  // The java launcher's words for what JDK_JAVA_OPTIONS may not hold.
  bool EnvironmentError(const std::string& what) {
    launcher_error_ = true;
    return Fail("Error: " + what + " in environment variable JDK_JAVA_OPTIONS");
  }

  bool CheckArguments() {
    if (line_.help || line_.command == Command::kHelp) return true;
    if (line_.version && line_.command == Command::kNone) return true;
    size_t count = line_.arguments.size() + (line_.jar_file.empty() ? 0 : 1);
    bool version_only = line_.java_version == VersionRequest::kPrintAndEnd;
    switch (line_.command) {
      case Command::kNone:
        return Fail("missing command");
      case Command::kRun:
        // Without a class, run prints java's usage, as java does.
        return true;
      case Command::kCall:
        if (version_only && count == 0) return true;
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

  std::vector<std::string> args_;
  const std::vector<std::string>& environment_options_;
  size_t environment_end_ = 0;  // args_[..environment_end_) after run's word came from there
  std::vector<bool> literal_;   // per word of args_: from an @ file, or "@@": never expanded
  bool arg_files_off_ = false;  // --disable-@files
  CommandLine line_;
  std::string error_;
  bool launcher_error_ = false;
  bool arguments_started_ = false;
};

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<std::string>& environment_options) {
  return Parser(args, environment_options).Parse();
}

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
