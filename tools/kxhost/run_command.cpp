// kxhost run: main of a class or of a jar's Main-Class, with the command
// line's remaining arguments, as the java launcher runs it.
#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/java_helpers.h"
#include "tools/kxhost/java_main.h"
#include "tools/kxhost/launch.h"
#include "tools/kxhost/session.h"

namespace kxhost {
namespace {

// After an OutOfMemoryError: which heap it was, and where a smaller one
// than java's came from.
void ReportHeap(JNIEnv* env, const CommandLine& line) {
  const jlong bytes = LargestHeap(env);
  if (bytes < 0) return;
  std::string text = "the Java heap is at most " + std::to_string(bytes / (1024 * 1024)) + " MB";
  if (line.global.product_defaults) {
    text +=
        " (the product's built-in -Xmx128m under --product-defaults; without it kxhost "
        "gives java's largest heap, and -Xmx sets one)";
  } else {
    text += " (-Xmx sets a larger one)";
  }
  Report(kExitFailure, text);
}

// A JVM that is not the JDK's: a class, or the Main-Class of a jar.
int RunWithoutHelper(const Session& session, JNIEnv* env, const CommandLine& line,
                     bool* out_of_memory) {
  std::string class_name;
  size_t rest = 0;
  std::string error;
  if (!line.main_module.empty()) return Report(kExitFailure, "this Java runtime has no modules");
  if (!ClassToUse(session, line, &class_name, &rest, &error)) return Report(kExitFailure, error);
  std::vector<std::string> args(line.arguments.begin() + static_cast<long>(rest),
                                line.arguments.end());
  return RunPlainMain(env, class_name, args, out_of_memory);
}

// Everything between the start and the end of the JVM; every JNI reference
// made here is gone when it returns.
// What java does before it runs a class: -XshowSettings, the versions,
// and its usage when asked or when there is no class. True when the
// command ends there, with *status.
bool BeforeMain(const Session& session, JNIEnv* env, const CommandLine& line, int* status) {
  if (!line.show_settings.empty()) {
    ShowSettings(env, line.show_settings, static_cast<jlong>(LastSizeOption(line, "-Xms")),
                 static_cast<jlong>(LastSizeOption(line, "-Xmx")),
                 static_cast<jlong>(LastSizeOption(line, "-Xss")));
  }
  if (ShowVersionIfAsked(session, line, status)) return true;
  const bool no_class = line.arguments.empty() && line.jar_file.empty() && line.main_module.empty();
  if (line.java_help == CommandLine::JavaHelp::kNone && !no_class) return false;
  Usage usage = line.java_help == CommandLine::JavaHelp::kNone   ? Usage::kNoClass
                : line.java_help == CommandLine::JavaHelp::kHelp ? Usage::kHelp
                                                                 : Usage::kExtra;
  PrintUsage(env, "kxhost run", usage, line.java_help != CommandLine::JavaHelp::kExtraOut);
  *status = line.java_help == CommandLine::JavaHelp::kNone ? kExitFailure : kExitOk;
  return true;
}

int RunJava(const Session& session, const CommandLine& line) {
  int status = kExitOk;
  std::string error;
  JNIEnv* env = ThreadEnv(session.vm(), &error);
  if (env == nullptr) return Report(kExitFailure, error);
  if (BeforeMain(session, env, line, &status)) return status;
  bool out_of_memory = false;
  if (!HasLauncherHelper(env)) {
    status = RunWithoutHelper(session, env, line, &out_of_memory);
  } else if (!line.jar_file.empty()) {
    status = RunJavaMain(env, MainSource::kJar, line.jar_file, line.arguments, &out_of_memory);
  } else if (!line.main_module.empty()) {
    status =
        RunJavaMain(env, MainSource::kModule, line.main_module, line.arguments, &out_of_memory);
  } else if (IsSourceFile(line.arguments[0])) {
    // The source launcher's arguments are the file and the program's.
    const std::string entry = SourceLauncherEntry(env);
    if (entry.empty()) return Report(kExitFailure, "this Java runtime cannot run source files");
    status = RunJavaMain(env, MainSource::kSourceFile, entry, line.arguments, &out_of_memory);
  } else {
    std::vector<std::string> args(line.arguments.begin() + 1, line.arguments.end());
    status = RunJavaMain(env, MainSource::kClass, line.arguments[0], args, &out_of_memory);
  }
  if (out_of_memory) ReportHeap(env, line);
  return status;
}

}  // namespace

int RunCommand(const CommandLine& line) {
  if (line.jar_file.empty() && !line.arguments.empty() && line.arguments[0].empty()) {
    return Report(kExitUsage, "run: CLASS is empty");
  }
  int status = CheckBeforeStart(line);
  if (status != kExitOk) return status;
  std::unique_ptr<Session> session = Session::Start(line.global, StartRequestFor(line));
  if (!session->started()) return session->ReportFailure();
  status = RunJava(*session, line);
  return session->Finish(status);
}

}  // namespace kxhost
