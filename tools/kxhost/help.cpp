#include "tools/kxhost/help.h"

namespace kxhost {
namespace {

constexpr char kGeneralHelp[] =
    "Usage: kxhost [GLOBAL OPTIONS] COMMAND [OPTIONS] [ARGUMENTS]\n"
    "\n"
    "Loads the JVM service module (libkxjvm170.so) as the product's runtime does,\n"
    "creates or joins a Java VM in this process with KX_CreateJavaVM, and works\n"
    "with Java through the bridge object that the module hands out.\n"
    "\n"
    "Commands:\n"
    "  run [OPTIONS] CLASS [ARGS...]         run the main method of CLASS, as java\n"
    "  run [OPTIONS] -jar FILE [ARGS...]     run the Main-Class of a jar\n"
    "  run [OPTIONS] -m MODULE[/CLASS] [ARGS...]  run the main class of a module\n"
    "  run [OPTIONS] FILE.java [ARGS...]     run a program in one source file\n"
    "  call [OPTIONS] CLASS METHOD SIGNATURE [ARGS...]\n"
    "                                        call a static method, print its result\n"
    "  info [OPTIONS] [--json]               show what the module found and decided\n"
    "  help [COMMAND]                        show this help, or a command's help\n"
    "\n"
    "Global options:\n"
    "  --module PATH    the module to load. Default: $KX_MODULE if set, else\n"
    "                   libkxjvm170.so beside kxhost, else in ../lib (the\n"
    "                   installed layout), else the library search path\n"
    "  --no-log         keep the JVM's own console output out of the log file\n"
    "                   (call and info: what it says while it starts is shown if\n"
    "                   the start fails)\n"
    "  --log-file PATH  write the JVM's console output to PATH once the JVM runs\n"
    "                   (its directory must exist)\n"
    "  --product-defaults  keep the module's built-in defaults as they are (the\n"
    "                   interpreter only, -Xmx128m); without it run, call and info\n"
    "                   add -Xmixed and java's largest heap when no option list\n"
    "                   is configured\n"
    "  --version        print kxhost's version\n"
    "  -h, --help       show help\n"
    "\n"
    "OPTIONS are the java launcher's (see 'kxhost help run'): -cp, -D, -X, -XX:,\n"
    "-ea, -verbose:, -jar, -version and the like.\n"
    "\n"
    "The Java program's own output goes to the terminal. The JVM's console output\n"
    "does too under run, as under java (-verbose:gc, -Xlog, -XX:+PrintFlagsFinal,\n"
    "warnings, a JVM that refuses to start); only the product's -verbose:jni lines\n"
    "go to the log file that 'kxhost info' shows. Under call and info all of the\n"
    "JVM's console output goes to the log, as in the product.\n"
    "\n"
    "Environment:\n"
    "  JAVA_HOME         the Java runtime. Unset: the JavaSoft registry key, else\n"
    "                    /usr/lib/jvm/default-java, else the runtime of the java\n"
    "                    on PATH\n"
    "  KX170_CONFIG_DIR  one directory for system.reg, user.reg and kx170.ini\n"
    "                    (default: /etc/kx170 and ~/.config/kx170)\n"
    "  CLASSPATH         added to the JVM's class path, before \".\", unless -cp\n"
    "                    or -jar is given (wildcards expanded as by java)\n"
    "  JDK_JAVA_OPTIONS  run's options before those of the command line, as java\n"
    "  KX_MODULE         the module to load when --module is not given\n"
    "  KX170_JVM_CONSOLE 1: the module sends the JVM's console output to the\n"
    "                    console, the -verbose:jni lines to the log (run sets it\n"
    "                    while the JVM starts)\n"
    "  _JAVA_OPTIONS, JAVA_TOOL_OPTIONS  read by the JVM as usual\n"
    "\n"
    "Exit status: 0 on success, 1 when the module, the JVM, a class, a method or\n"
    "the Java code failed (or what System.exit gave), 2 for a wrong command line.\n";

#ifdef _WIN32
#define KXHOST_LIST_SEPARATOR "';'"
#else
#define KXHOST_LIST_SEPARATOR "':'"
#endif

constexpr char kLauncherOptions[] =
    "Options (the java launcher's, before CLASS):\n"
    "  -cp, -classpath, --class-path CP\n"
    "                      the host's class path for KX_CreateJavaVM, entries\n"
    "                      separated by " KXHOST_LIST_SEPARATOR
    "; DIR/* stands for the jars in DIR.\n"
    "                      The JVM's class path is: these entries, then the\n"
    "                      module's own (the registry's class path lists), then\n"
    "                      $CLASSPATH when neither -cp nor -jar is given, then \".\"\n"
    "  -jar FILE           the jar is the host's class path and its manifest's\n"
    "                      Main-Class the class (its Add-Opens, Add-Exports and\n"
    "                      Launcher-Agent-Class are applied, as by java)\n"
    "@RUN_OPTIONS@"
    "  -p, --module-path, --upgrade-module-path, --limit-modules, --patch-module\n"
    "                      the module system's options, given to the JVM\n"

    "  -Dname=value, -X..., -XX:..., -ea[:...], -da[:...], -esa, -dsa,\n"
    "  -enableassertions, -disableassertions, -verbose[:...], -javaagent:...,\n"
    "  -agentlib:..., -agentpath:..., --enable-preview, --add-opens,\n"
    "  --add-exports, --add-reads, --add-modules, --enable-native-access,\n"
    "  --illegal-access    JVM options: given to the JVM through _JAVA_OPTIONS,\n"
    "                      after the configured options, so they win over them\n"
    "  -version, --version print the Java runtime's version as java does and end\n"
    "                      (-version on standard error, --version on output)\n"
    "  -showversion, --show-version  the same, then go on\n"
    "  -XshowSettings[:...]  java's settings report, then go on\n"

    "  -XssSIZE            also the stack of the thread that runs main\n"
    "  -server, -client    accepted and ignored\n"
    "Any other word starting with '-' before CLASS is refused.\n";

constexpr char kRunHelp[] =
    "Usage: kxhost run [OPTIONS] CLASS [ARGS...]\n"
    "       kxhost run [OPTIONS] -jar FILE [ARGS...]\n"
    "       kxhost run [OPTIONS] -m MODULE[/CLASS] [ARGS...]\n"
    "       kxhost run [OPTIONS] FILE.java [ARGS...]\n"
    "\n"
    "Runs the main method of CLASS (a.b.C or a/b/C) as the java launcher does:\n"
    "the JDK's launcher helper finds and checks the class (with java's messages),\n"
    "main runs on a thread of its own with the stack -Xss asks for, and an\n"
    "exception that leaves main goes to the thread's uncaught-exception handler.\n"
    "Everything after CLASS is passed on unchanged.\n"
    "\n"
    "@OPTIONS@"
    "\n"
    "When main returns, kxhost ends as the java launcher does: it destroys the\n"
    "JVM, which waits for the program's non-daemon threads and then runs the\n"
    "shutdown hooks.\n"
    "\n"
    "Exit status: 0 when main returns; 1 when the class or main cannot be found or\n"
    "main throws; System.exit ends kxhost with the program's own status.\n";

// The example is quoted because a shell gives parentheses a meaning of their own, and the
// semicolon of an object type as well. It parses to the name "max", two int arguments and the
// texts "3" and "7", and prints 7. The argument table mirrors ParseValue: a type added there needs
// a line here. Negative numbers need no "--" before them, since options have ended by the time
// CLASS, or METHOD after -jar, is read.
constexpr char kCallHelp[] =
    "Usage: kxhost call [OPTIONS] CLASS METHOD SIGNATURE [ARGS...]\n"
    "       kxhost call [OPTIONS] -jar FILE METHOD SIGNATURE [ARGS...]\n"
    "\n"
    "Calls the static method METHOD of CLASS with the JNI SIGNATURE and prints\n"
    "its result. Example:\n"
    "  kxhost call java.lang.Math max '(II)I' 3 7\n"
    "\n"
    "Argument types and how ARGS are written:\n"
    "  I int, S short, B byte, J long   decimal, checked against the type's range\n"
    "  D double, F float                a decimal or floating-point number\n"
    "  Z boolean                        true or false\n"
    "  C char                           one character\n"
    "  Ljava/lang/String;               any text\n"
    "Result types: V (prints nothing), Z, B, C, S, I, J, F, D, Ljava/lang/String;\n"
    "and any other object or array, printed with its toString().\n"
    "\n"
    "How the call is made: the bridge has static call slots only for void,\n"
    "boolean and object results (CallStaticVoidMethod, CallStaticBooleanMethod,\n"
    "CallStaticObjectMethod); its int, long, double, ... slots call instance\n"
    "methods. So for those result types, and for calls with more than 4\n"
    "arguments, kxhost takes the thread's JNIEnv from the bridge (GetJNIEnv) and\n"
    "calls CallStatic<Type>MethodA itself.\n"
    "\n"
    "@OPTIONS@"
    "\n"
    "After the call kxhost ends the JVM as 'run' does.\n"
    "\n"
    "Exit status: 0 on success; 1 when the class or method cannot be found or the\n"
    "method throws; 2 for a signature that cannot be parsed or an argument that\n"
    "does not fit it.\n";

// Has no marker and points to the help of run for the JVM options instead. The class path and JVM
// options are the launcher options that take effect for info; the ignored ones pass silently, and
// a leftover word is refused by CheckArguments. The status 1 named here is kExitFailure.
constexpr char kInfoHelp[] =
    "Usage: kxhost info [OPTIONS] [--json]\n"
    "\n"
    "Starts the module and shows what it decided: the kind of host (derived from\n"
    "the executable's name as the module does it), the Java runtime it found and\n"
    "the entries it put in front of PATH, whether the JVM was created here or\n"
    "joined, the Java version and mode, the JVM options in the JVM's order with\n"
    "where each came from, the class path with the entries that do not exist\n"
    "marked, the JDK and JRE locations from the registry, the log file and\n"
    "whether kxhost left logging on, and the configuration files that are read.\n"
    "When the JVM does not start, it shows the rest and which step failed, and\n"
    "ends with status 1.\n"
    "\n"
    "Options:\n"
    "  -cp, -classpath, --class-path CP  the host's class path\n"
    "  -D..., -X..., -XX:... and the other JVM options of 'kxhost help run'\n"
    "  --json                            the same as one JSON object\n";

// The launcher options that only run takes.
constexpr char kRunOnlyOptions[] =
    "  -m MODULE[/CLASS]   the main class of a module\n"
    "  @FILE               the words of FILE, as java reads argument files;\n"
    "                      --disable-@files ends that\n"
    "  -help, -?, -X, --help-extra  java's own usage texts\n";

void Replace(std::string* text, const std::string& marker, const std::string& with) {
  size_t at = text->find(marker);
  if (at != std::string::npos) text->replace(at, marker.size(), with);
}

// The command's help with the launcher options in their place.
std::string WithOptions(const char* help, bool run) {
  std::string text = help;
  Replace(&text, "@OPTIONS@", kLauncherOptions);
  Replace(&text, "@RUN_OPTIONS@", run ? kRunOnlyOptions : "");
  return text;
}

}  // namespace

std::string HelpText(Command command) {
  switch (command) {
    case Command::kRun:
      return WithOptions(kRunHelp, true);
    case Command::kCall:
      return WithOptions(kCallHelp, false);
    case Command::kInfo:
      return kInfoHelp;
    case Command::kHelp:
    case Command::kNone:
      return kGeneralHelp;
  }
  return kGeneralHelp;
}

}  // namespace kxhost
