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
    "  run CLASS [ARGS...]                   run the static main(String[]) of CLASS\n"
    "  call CLASS METHOD SIGNATURE [ARGS...] call a static method, print its result\n"
    "  info [--json]                         show what the module found and decided\n"
    "  help [COMMAND]                        show this help, or a command's help\n"
    "\n"
    "Global options:\n"
    "  --module PATH    the module to load. Default: $KX_MODULE if set, else\n"
    "                   libkxjvm170.so beside kxhost, else in ../lib (the\n"
    "                   installed layout), else the library search path\n"
    "  --no-log         keep the JVM's own console output out of the log file\n"
    "                   (KX_SetJavaVMDebugMode 0 before start-up, SetLogging 0)\n"
    "  --log-file PATH  write the JVM's console output to PATH once the JVM runs\n"
    "  -h, --help       show help\n"
    "\n"
    "The Java program's own output goes to the terminal; the JVM's console\n"
    "output (such as -verbose:jni) goes to the log file that 'kxhost info' shows.\n"
    "\n"
    "Exit status: 0 on success, 1 when the module, the JVM, a class, a method or\n"
    "the Java code failed, 2 for a wrong command line.\n";

constexpr char kRunHelp[] =
    "Usage: kxhost run [--class-path CP] CLASS [ARGS...]\n"
    "\n"
    "Runs public static void main(String[]) of CLASS, given as a.b.C or a/b/C.\n"
    "ARGS become the String[] (made with the bridge's NewStringArray, NewString\n"
    "and SetObjectArrayElement); everything after CLASS is passed on unchanged.\n"
    "\n"
    "Options:\n"
    "  --class-path CP, -cp CP  the host's class path for KX_CreateJavaVM, entries\n"
    "                           separated by ':'; it comes first in the JVM's\n"
    "                           class path\n"
    "\n"
    "kxhost ends when main returns: threads that the program started end with\n"
    "the process.\n"
    "\n"
    "Exit status: 0 when main returns; 1 when the class or main cannot be found or\n"
    "main throws (the exception text is printed on standard error); System.exit\n"
    "ends kxhost with the program's own status.\n";

constexpr char kCallHelp[] =
    "Usage: kxhost call [--class-path CP] CLASS METHOD SIGNATURE [ARGS...]\n"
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
    "Options:\n"
    "  --class-path CP, -cp CP  the host's class path for KX_CreateJavaVM\n"
    "\n"
    "Exit status: 0 on success; 1 when the class or method cannot be found or the\n"
    "method throws; 2 for a signature that cannot be parsed or an argument that\n"
    "does not fit it.\n";

constexpr char kInfoHelp[] =
    "Usage: kxhost info [--class-path CP] [--json]\n"
    "\n"
    "Starts the module and shows what it decided: the kind of host (derived from\n"
    "the executable's name as the module does it), the Java runtime it found and\n"
    "the entries it put in front of PATH, whether the JVM was created here or\n"
    "joined, the Java version, the class path, the JDK and JRE locations from the\n"
    "registry, the log file and whether kxhost left logging on, and the\n"
    "configuration files that are read.\n"
    "\n"
    "Options:\n"
    "  --class-path CP, -cp CP  the host's class path for KX_CreateJavaVM\n"
    "  --json                   the same as one JSON object\n";

}  // namespace

const char* HelpText(Command command) {
  switch (command) {
    case Command::kRun:
      return kRunHelp;
    case Command::kCall:
      return kCallHelp;
    case Command::kInfo:
      return kInfoHelp;
    case Command::kHelp:
    case Command::kNone:
      return kGeneralHelp;
  }
  return kGeneralHelp;
}

}  // namespace kxhost
