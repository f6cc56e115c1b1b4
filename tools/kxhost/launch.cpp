#include "tools/kxhost/launch.h"

#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/jar_manifest.h"
#include "tools/kxhost/version.h"

namespace kxhost {

StartRequest StartRequestFor(const CommandLine& line) {
  StartRequest request;
  if (!line.jarFile.empty()) {
    request.classPath = &line.jarFile;
  } else if (line.hasClassPath) {
    request.classPath = &line.classPath;
  }
  request.jvmOptions = line.jvmOptions;
  return request;
}

int CheckBeforeStart(const CommandLine& line) {
  if (!line.jarFile.empty() && !IsReadableFile(line.jarFile)) {
    return Report(kExitFailure, "cannot read the jar file " + line.jarFile);
  }
  return kExitOk;
}

bool ShowVersionIfAsked(const Session& session, const CommandLine& line, int* status) {
  if (line.javaVersion == VersionRequest::kNone) return false;
  std::string error;
  bool printed = PrintJavaVersion(session.vm(), line.javaVersionToStdout, &error);
  if (!printed) *status = Report(kExitFailure, error);
  if (line.javaVersion == VersionRequest::kPrintAndEnd) {
    if (printed) *status = kExitOk;
    return true;
  }
  return !printed;
}

bool ClassToUse(const Session& session, const CommandLine& line, std::string* class_name,
                size_t* rest, std::string* error) {
  if (line.jarFile.empty()) {
    *class_name = line.arguments[0];
    *rest = 1;
    return true;
  }
  *rest = 0;
  return ReadMainClass(session.vm(), line.jarFile, class_name, error);
}

}  // namespace kxhost
