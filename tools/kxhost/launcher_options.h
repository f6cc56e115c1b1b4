// The java launcher's options that "kxhost run" and "kxhost call" accept
// before the class name, and what each one becomes.
#pragma once

#include <string>

namespace kxhost {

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

}  // namespace kxhost
