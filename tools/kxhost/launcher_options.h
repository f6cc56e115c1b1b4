// The java launcher's options as kxhost reads them: the command line of the
// host tool, argument files, the class path rules, and what kxhost adds to
// the JVM's options to behave as java.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/kxhost/system.h"

namespace kxhost {

// The java launcher's options that "kxhost run" and "kxhost call" accept
// before the class name, and what each one becomes.

enum class LauncherKind {
  kUnknown,           // not a launcher option kxhost knows
  kClassPath,         // -cp, -classpath, --class-path: the host's class path
  kJar,               // -jar FILE
  kMainModule,        // -m MODULE[/CLASS]: the main class of a module
  kJvmOption,         // given to the JVM as it is written (-D..., -X..., -ea, ...)
  kModuleOption,      // --add-opens and the like: given to the JVM as --name=value
  kIgnored,           // -server, -client: the one JVM there is
  kDisableArgFiles,   // --disable-@files: no @FILE is expanded after it
  kVersion,           // -version: versions on standard error, then end
  kVersionOut,        // --version: the same on standard output
  kShowVersion,       // -showversion: versions on standard error, then run
  kShowVersionOut,    // --show-version: the same on standard output
  kShowSettings,      // -XshowSettings[:...]: the launcher helper's report, then run
  kJavaHelp,          // -help, -?: java's usage on standard error
  kJavaExtraHelp,     // -X: java's help on extra options on standard error
  kJavaExtraHelpOut,  // --help-extra: the same on standard output
};

struct LauncherOption {
  LauncherKind kind = LauncherKind::kUnknown;
  // The option's name as the value error names it ("-cp", "--add-opens").
  std::string name;
  bool takes_value = false;  // the value is the next word (or after "=")
  bool has_inline_value = false;
  std::string inline_value;  // the text after "=" of "--name=value"
};

LauncherOption ClassifyLauncherOption(const std::string& word);

// The command line of the host tool:
//   kxhost [global options] COMMAND [command options] [arguments]
// Options end at the first argument of run and call (so the Java program's
// own arguments may start with "-") or at "--". Before the class name, run
// and call take the java launcher's options (launcher_options.h); info
// takes the class path and the JVM options among them.

enum class Command { kNone, kHelp, kRun, kCall, kInfo };

struct GlobalOptions {
  std::string module_path;        // --module, else $KX_MODULE, else the default
  bool logging = true;            // --no-log clears it
  std::string log_file;           // --log-file, empty when not given
  bool product_defaults = false;  // --product-defaults: no launcher additions
};

// When and where the Java runtime's version is printed, as the launcher does.
enum class VersionRequest { kNone, kPrintAndEnd, kPrintAndRun };

struct CommandLine {
  GlobalOptions global;
  Command command = Command::kNone;
  bool help = false;     // --help given (for the command, or globally)
  bool version = false;  // kxhost --version: kxhost's own version only
  bool has_class_path = false;
  std::string class_path;
  std::string jar_file;     // -jar FILE: its Main-Class is the class, it is the class path
  std::string main_module;  // run -m MODULE[/CLASS]
  std::vector<std::string> jvm_options;  // in command-line order
  VersionRequest java_version = VersionRequest::kNone;
  bool java_version_to_stdout = false;  // --version, --show-version
  bool json = false;
  std::string show_settings;  // -XshowSettings[:...] as given, empty when not
  // -help, -?, -X, --help-extra: java's usage instead of running a class.
  enum class JavaHelp { kNone, kHelp, kExtra, kExtraOut } java_help = JavaHelp::kNone;
  // run: CLASS ARGS...; call: CLASS METHOD SIGNATURE ARGS... (without CLASS
  // after -jar); help: [COMMAND]
  std::vector<std::string> arguments;
};

struct ParseOutcome {
  bool ok = false;
  std::string error;  // one line, when !ok
  // The error is the java launcher's own (about JDK_JAVA_OPTIONS): printed
  // as it is, with status 1.
  bool launcher_error = false;
  CommandLine line;
};

// environment_options: the words of JDK_JAVA_OPTIONS, which run takes
// before its own options, as the java launcher does (they may not name the
// class or -jar).
ParseOutcome ParseCommandLine(const std::vector<std::string>& args,
                              const std::vector<std::string>& environment_options = {});

// "run", "call", "info", "help"; empty for kNone.
const char* CommandName(Command command);

// The java launcher's argument files: "@FILE" stands for the words in
// FILE, read as java reads them (white space between words, single or
// double quotes around white space, backslash escapes and line
// continuations inside quotes, "#" comments), without @ files of their own.

// The words of the file; false when it cannot be read.
bool ReadArgFile(const std::string& path, std::vector<std::string>* words);

// The words of one argument file's text.
std::vector<std::string> ArgFileWords(const std::string& text);

// The class path as the java launcher hands it to the JVM: an entry "DIR/*"
// (or "*") stands for the jar files in that folder, not in its sub-folders;
// -cp and -jar replace $CLASSPATH instead of adding to it.

// The class path with each wildcard entry replaced by the folder's jars
// (in the folder's own order); an entry that names no jar stays as it is.
std::string ExpandClassPath(const std::string& class_path);

// CLASSPATH, which the module adds to the class path, as the launcher would
// use it while the JVM starts: gone when the command line gives a class
// path, else with its wildcards expanded. It is as it was afterwards.
class ClassPathVariable {
 public:
  // given: the command line gives the class path (-cp or -jar).
  explicit ClassPathVariable(bool given);
  ClassPathVariable(const ClassPathVariable&) = delete;
  ClassPathVariable& operator=(const ClassPathVariable&) = delete;

 private:
  std::optional<sys::ScopedEnv> scope_;
};

// What kxhost adds to the JVM's options so that a program runs as under
// java: the built-in defaults of the module (the interpreter only, a heap
// of 128 MB) suit the product's small calls, not a launcher. The additions
// come after the configured options, and only when the configuration gives
// no option list of its own (the built-in defaults are in force); with
// --product-defaults there are none.

struct HostKind;

// True when the configuration gives the host its own JVM option list (the
// KXJVMconfig key of its branch), or when the host is a product tool, which
// has no built-in defaults.
bool ConfigurationGivesOptions(const HostKind& host);

// What run, call and info add for this command line: JavaLauncherOptions()
// when the built-in defaults are in force and --product-defaults is not
// given, else nothing.
std::vector<std::string> LauncherAdditions(const CommandLine& line);

// The JIT (-Xmixed) and the largest heap java would choose itself: a
// quarter of the memory the machine (or the container) gives. A mode or a
// heap that JAVA_TOOL_OPTIONS chooses is taken instead, as java would.
std::vector<std::string> JavaLauncherOptions();

}  // namespace kxhost
