// kxhost run: the Java side of running a program as the java launcher does.
#pragma once

#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"

namespace kxhost {

// The Java side of "kxhost run", as the java launcher does it: the main
// class is found and checked by the JDK's own launcher helper
// (sun.launcher.LauncherHelper in java.base), so its messages, its status
// and its handling of a jar's manifest are those of every JDK; then main
// runs in the form the helper found, and an exception that leaves it goes
// to the thread's uncaught-exception handling.

// How the launcher names what it runs (LauncherHelper's modes).
enum class MainSource { kClass = 1, kJar = 2, kModule = 3, kSourceFile = 4 };

// "Hello.java": run takes it as a program in one source file, as java does
// (a name that ends in .java and names a file).
bool IsSourceFile(const std::string& what);

// The entry class of the JDK's source launcher (module jdk.compiler, which
// the JVM must have been given with --add-modules=ALL-DEFAULT): its name as
// the launcher helper takes it, or empty when this runtime has none.
std::string SourceLauncherEntry(JNIEnv* env);

// Runs main of the class (or of the jar's Main-Class) with args. Returns
// 0 when main returns, 1 when it throws; a main class that cannot be used
// ends the process from Java as under java (status 1 after the helper's
// message).
// *out_of_memory tells whether what left main was an OutOfMemoryError.
int RunJavaMain(JNIEnv* env, MainSource source, const std::string& what,
                const std::vector<std::string>& args, bool* out_of_memory);

// -XshowSettings[:...]: the launcher helper's report on standard error;
// the sizes are those the command line gave (-Xms, -Xmx, -Xss), else 0.
void ShowSettings(JNIEnv* env, const std::string& option, jlong initial_heap, jlong max_heap,
                  jlong stack);

// The launcher's usage, naming program: the whole help (-help, -X for the
// extra options), or what java prints when no class is given.
enum class Usage { kHelp, kExtra, kNoClass };
void PrintUsage(JNIEnv* env, const std::string& program, Usage usage, bool to_stderr);

// A runtime without the launcher helper (a JVM that is not the JDK's):
// main(String[]) of the class, found by JNI, with the launcher's wording
// for a class or a main that is not there. Returns as RunJavaMain.
int RunPlainMain(JNIEnv* env, const std::string& class_name, const std::vector<std::string>& args,
                 bool* out_of_memory);

// Whether this runtime has the JDK's launcher helper.
bool HasLauncherHelper(JNIEnv* env);

// Runtime.maxMemory(): the largest heap, in bytes; -1 when it cannot be told.
jlong LargestHeap(JNIEnv* env);

}  // namespace kxhost
