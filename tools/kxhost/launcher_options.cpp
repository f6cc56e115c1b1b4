#include "tools/kxhost/launcher_options.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/product_table.h"
#include "tools/kxhost/info.h"
#include "tools/kxhost/jvm_output.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Words that are options of the JVM itself, exactly or as "word:detail".
constexpr const char* kJvmWords[] = {
    "-ea", "-da", "-enableassertions", "-disableassertions", "-verbose",
};
constexpr const char* kJvmExactWords[] = {
    "-esa", "-dsa", "-enablesystemassertions", "-disablesystemassertions", "--enable-preview",
};
// Prefixes after which the JVM reads the rest of the word.
constexpr const char* kJvmPrefixes[] = {"-D",          "-XX:",       "-X",
                                        "-javaagent:", "-agentlib:", "-agentpath:"};
// Options whose value the launcher takes as the next word; the JVM wants
// them as one word, "--name=value".
constexpr const char* kModuleOptions[] = {
    "--add-opens",    "--add-exports",          "--add-reads",
    "--add-modules",  "--enable-native-access", "--illegal-access",
    "--module-path",  "--upgrade-module-path",  "--limit-modules",
    "--patch-module",
};

LauncherOption Option(LauncherKind kind, const std::string& name, bool takes_value = false) {
  LauncherOption option;
  option.kind = kind;
  option.name = name;
  option.takes_value = takes_value;
  return option;
}

// "--name" or "--name=value" for one of the given names.
bool MatchWithValue(const std::string& word, const char* name, LauncherOption* option) {
  size_t length = std::char_traits<char>::length(name);
  if (word.compare(0, length, name) != 0) return false;
  if (word.size() == length) return true;
  if (word[length] != '=') return false;
  option->has_inline_value = true;
  option->inline_value = word.substr(length + 1);
  return true;
}

}  // namespace

LauncherOption ClassifyLauncherOption(const std::string& word) {
  for (const char* name : {"-cp", "-classpath", "--class-path"}) {
    LauncherOption option = Option(LauncherKind::kClassPath, name, true);
    if (MatchWithValue(word, name, &option)) return option;
  }
  if (word == "-jar") return Option(LauncherKind::kJar, word, true);
  if (word == "-m") return Option(LauncherKind::kMainModule, word, true);
  // -p is the launcher's short name of --module-path.
  if (word == "-p") return Option(LauncherKind::kModuleOption, "--module-path", true);
  for (const char* name : kModuleOptions) {
    LauncherOption option = Option(LauncherKind::kModuleOption, name, true);
    if (MatchWithValue(word, name, &option)) return option;
  }
  if (word == "-server" || word == "-client") return Option(LauncherKind::kIgnored, word);
  if (word == "--disable-@files") return Option(LauncherKind::kDisableArgFiles, word);
  if (word == "-XshowSettings" || StartsWith(word, "-XshowSettings:")) {
    return Option(LauncherKind::kShowSettings, word);
  }
  if (word == "-help" || word == "-?") return Option(LauncherKind::kJavaHelp, word);
  if (word == "-X") return Option(LauncherKind::kJavaExtraHelp, word);
  if (word == "--help-extra") return Option(LauncherKind::kJavaExtraHelpOut, word);
  if (word == "-version") return Option(LauncherKind::kVersion, word);
  if (word == "--version") return Option(LauncherKind::kVersionOut, word);
  if (word == "-showversion") return Option(LauncherKind::kShowVersion, word);
  if (word == "--show-version") return Option(LauncherKind::kShowVersionOut, word);
  for (const char* name : kJvmExactWords) {
    if (word == name) return Option(LauncherKind::kJvmOption, word);
  }
  for (const char* name : kJvmWords) {
    std::string detailed = std::string(name) + ":";
    if (word == name || (StartsWith(word, detailed.c_str()) && word.size() > detailed.size())) {
      return Option(LauncherKind::kJvmOption, word);
    }
  }
  for (const char* prefix : kJvmPrefixes) {
    if (StartsWith(word, prefix) && word.size() > std::char_traits<char>::length(prefix)) {
      return Option(LauncherKind::kJvmOption, word);
    }
  }
  return Option(LauncherKind::kUnknown, word);
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Escaped(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case 'f':
      return '\f';
    default:
      return c;
  }
}

class WordReader {
 public:
  explicit WordReader(const std::string& text) : text_(text) {}

  std::vector<std::string> Words() {
    while (at_ < text_.size()) Step(text_[at_++]);
    EndWord();
    return words_;
  }

 private:
  void Step(char c) {
    if (quote_ != 0) return InQuote(c);
    if (IsSpace(c)) return EndWord();
    if (c == '#') return SkipComment();
    if (c == '"' || c == '\'') {
      quote_ = c;
      in_word_ = true;
      return;
    }
    word_ += c;
    in_word_ = true;
  }

  void InQuote(char c) {
    if (c == quote_) {
      quote_ = 0;
    } else if (c == '\\' && at_ < text_.size()) {
      const char next = text_[at_++];
      if (next == '\n' || next == '\r') {
        // A line continues on the next, without its leading white space.
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
      } else {
        word_ += Escaped(next);
      }
    } else {
      word_ += c;
    }
  }

  void SkipComment() {
    EndWord();
    while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
  }

  void EndWord() {
    if (in_word_) words_.push_back(word_);
    word_.clear();
    in_word_ = false;
  }

  const std::string& text_;
  size_t at_ = 0;
  char quote_ = 0;
  bool in_word_ = false;
  std::string word_;
  std::vector<std::string> words_;
};

}  // namespace

std::vector<std::string> ArgFileWords(const std::string& text) { return WordReader(text).Words(); }

bool ReadArgFile(const std::string& path, std::vector<std::string>* words) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  text << file.rdbuf();
  *words = ArgFileWords(text.str());
  return true;
}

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

namespace {

constexpr char kClassPathVariable[] = "CLASSPATH";

bool IsSeparator(char c) { return std::strchr(sys::kDirSeparators, c) != nullptr; }

// "*" or "DIR/*", unless a file of that very name is there.
bool IsWildcard(const std::string& entry) {
  const size_t n = entry.size();
  return n > 0 && entry[n - 1] == '*' && (n == 1 || IsSeparator(entry[n - 2])) &&
         !sys::Exists(entry);
}

bool IsJarName(const std::string& name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string tail = name.substr(name.size() - 3);
#ifdef _WIN32
  return AsciiLower(tail) == "jar";
#else
  return tail == "jar" || tail == "JAR";
#endif
}

void Append(std::string* list, const std::string& entry) {
  if (!list->empty()) *list += sys::kListSeparator;
  *list += entry;
}

}  // namespace

std::string ExpandClassPath(const std::string& class_path) {
  if (class_path.find('*') == std::string::npos) return class_path;
  std::string out;
  bool first = true;
  for (const std::string& entry : Split(class_path, sys::kListSeparator)) {
    std::string expanded;
    if (IsWildcard(entry)) {
      const std::string prefix = entry.substr(0, entry.size() - 1);
      for (const std::string& name : sys::ListDirectory(prefix.empty() ? "." : prefix)) {
        if (IsJarName(name)) Append(&expanded, prefix + name);
      }
    }
    // An empty entry keeps its place (it means the current folder).
    if (!first) out += sys::kListSeparator;
    out += expanded.empty() ? entry : expanded;
    first = false;
  }
  return out;
}

ClassPathVariable::ClassPathVariable(bool given) {
  const std::optional<std::string> before = sys::GetEnv(kClassPathVariable);
  if (!before) return;
  std::optional<std::string> value;
  if (!given) value = ExpandClassPath(*before);
  scope_.emplace(kClassPathVariable, value);
}

bool ConfigurationGivesOptions(const HostKind& host) {
  if (host.development_host) return true;
  const std::string key = host.product_key + "\\" + Utf16ToUtf8(kx_product::kRuntimeBranch) + "\\" +
                          Utf16ToUtf8(kx_product::kJvmOptionsKey);
  return sys::MachineKeyExists(key);
}

namespace {

// What JAVA_TOOL_OPTIONS asks of the mode and the heap. The JVM reads that
// variable before the configured options, so under java it would decide
// what the built-in defaults decide here: the additions carry it.
struct ToolChoices {
  std::string mode;       // -Xint, -Xmixed or -Xcomp
  std::string heap;       // -Xmx... or -XX:MaxHeapSize=...
  double percent = 25.0;  // -XX:MaxRAMPercentage=, else HotSpot's default
};

ToolChoices ReadToolOptions() {
  ToolChoices choices;
  std::vector<std::string> options;
  std::optional<std::string> value = sys::GetEnv("JAVA_TOOL_OPTIONS");
  if (!value || !SplitJvmOptions(*value, &options)) return choices;
  for (const std::string& option : options) {
    if (option == "-Xint" || option == "-Xmixed" || option == "-Xcomp") choices.mode = option;
    if (StartsWith(option, "-Xmx") || StartsWith(option, "-XX:MaxHeapSize=")) choices.heap = option;
    if (StartsWith(option, "-XX:MaxRAMPercentage=")) {
      const double percent = std::atof(option.c_str() + std::strlen("-XX:MaxRAMPercentage="));
      if (percent > 0 && percent <= 100) choices.percent = percent;
    }
  }
  return choices;
}

}  // namespace

std::vector<std::string> LauncherAdditions(const CommandLine& line) {
  if (line.global.product_defaults) return {};
  if (ConfigurationGivesOptions(DetectHostKind(sys::HostExecutablePath()))) return {};
  return JavaLauncherOptions();
}

std::vector<std::string> JavaLauncherOptions() {
  const ToolChoices tool = ReadToolOptions();
  std::vector<std::string> options = {tool.mode.empty() ? "-Xmixed" : tool.mode};
  if (!tool.heap.empty()) {
    options.push_back(tool.heap);
    return options;
  }
  // HotSpot's ergonomics: MaxRAMPercentage of the memory there is.
  const std::uint64_t memory = sys::AvailableMemory();
  const auto kilobytes =
      static_cast<std::uint64_t>(static_cast<double>(memory / 1024) * tool.percent / 100.0);
  if (kilobytes > 0) options.push_back("-Xmx" + std::to_string(kilobytes) + "k");
  return options;
}

}  // namespace kxhost
