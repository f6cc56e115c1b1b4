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

// Everything between the start and the end of the JVM; every JNI reference
// made here is gone when it returns.
int RunJava(const Session& session, const CommandLine& line) {
  int status = kExitOk;
  if (ShowVersionIfAsked(session, line, &status)) return status;
  std::string error;
  JNIEnv* env = ThreadEnv(session.vm(), &error);
  if (env == nullptr) return Report(kExitFailure, error);
  if (!line.jarFile.empty()) return RunJavaMain(env, MainSource::kJar, line.jarFile, line.arguments);
  std::vector<std::string> args(line.arguments.begin() + 1, line.arguments.end());
  return RunJavaMain(env, MainSource::kClass, line.arguments[0], args);
}

}  // namespace

int RunCommand(const CommandLine& line) {
  if (line.jarFile.empty() && !line.arguments.empty() && line.arguments[0].empty()) {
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
