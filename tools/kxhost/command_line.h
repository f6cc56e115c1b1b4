// The command line of the host tool:
//   kxhost [global options] COMMAND [command options] [arguments]
// Options end at the first argument of run and call (so the Java program's
// own arguments may start with "-") or at "--". Before the class name, run
// and call take the java launcher's options (launcher_options.h); info
// takes the class path and the JVM options among them.
#pragma once

#include <string>
#include <vector>

namespace kxhost {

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

}  // namespace kxhost
