#include "tools/kxhost/launch.h"

#include <cstdint>
#include <cstdio>

#include "tools/kxhost/class_path.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/jar_manifest.h"
#include "tools/kxhost/java_main.h"
#include "tools/kxhost/launcher_defaults.h"
#include "tools/kxhost/version.h"

namespace kxhost {
namespace {

// HotSpot's default Java thread stack on the 64-bit systems (ThreadStackSize),
// which the launcher gives main when no -Xss is given.
constexpr std::size_t kDefaultJavaStack = 1024 * 1024;
// The launcher's floor, so that the JVM's start-up does not overflow.
constexpr std::size_t kSmallestStack = 64 * 1024;

// "16m", "512k", "1048576": the launcher's size syntax; false when it is not one.
bool ParseSize(const std::string& text, std::size_t* bytes) {
  size_t digits = 0;
  std::size_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (value > (SIZE_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::size_t>(text[digits++] - '0');
  }
  if (digits == 0 || text.size() > digits + 1) return false;
  int shift = 0;
  if (text.size() == digits + 1) {
    switch (text[digits]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      default:
        return false;
    }
  }
  if (shift != 0 && value > (SIZE_MAX >> shift)) return false;
  *bytes = value << shift;
  return true;
}

}  // namespace

std::size_t LastSizeOption(const CommandLine& line, const char* prefix) {
  const size_t length = std::char_traits<char>::length(prefix);
  std::size_t size = 0;
  for (const std::string& option : line.jvm_options) {
    std::size_t bytes = 0;
    if (option.compare(0, length, prefix) == 0 && ParseSize(option.substr(length), &bytes)) {
      size = bytes;
    }
  }
  return size;
}

std::size_t MainThreadStack(const CommandLine& line) {
  const std::size_t stack = LastSizeOption(line, "-Xss");
  if (stack == 0) return kDefaultJavaStack;
  return stack < kSmallestStack ? kSmallestStack : stack;
}

StartRequest StartRequestFor(const CommandLine& line) {
  StartRequest request;
  if (!line.jar_file.empty()) {
    request.class_path = line.jar_file;
  } else if (line.has_class_path) {
    request.class_path = ExpandClassPath(line.class_path);
  }
  request.jvm_options = LauncherAdditions(line);
  request.jvm_options.insert(request.jvm_options.end(), line.jvm_options.begin(),
                             line.jvm_options.end());
  if (line.command == Command::kRun && line.jar_file.empty() && line.main_module.empty() &&
      !line.arguments.empty() && IsSourceFile(line.arguments[0])) {
    request.jvm_options.push_back("--add-modules=ALL-DEFAULT");
  }
  if (line.command == Command::kRun) {
    // What the java launcher tells the JVM about itself and the program
    // (jps and jcmd show the command).
    std::string command = !line.jar_file.empty() ? line.jar_file : line.main_module;
    for (const std::string& word : line.arguments) {
      command += command.empty() ? word : " " + word;
    }
    request.jvm_options.push_back("-Dsun.java.command=" + command);
    request.jvm_options.push_back("-Dsun.java.launcher=SUN_STANDARD");
    if (!line.main_module.empty()) {
      request.jvm_options.push_back("-Djdk.module.main=" +
                                    line.main_module.substr(0, line.main_module.find('/')));
    }
  }
  return request;
}

int CheckBeforeStart(const CommandLine& line) {
  if (!line.jar_file.empty() && !IsReadableFile(line.jar_file)) {
    // The java launcher's own words.
    std::fprintf(stderr, "Error: Unable to access jarfile %s\n", line.jar_file.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

bool ShowVersionIfAsked(const Session& session, const CommandLine& line, int* status) {
  if (line.java_version == VersionRequest::kNone) return false;
  std::string error;
  bool printed = PrintJavaVersion(session.vm(), line.java_version_to_stdout, &error);
  if (!printed) *status = Report(kExitFailure, error);
  if (line.java_version == VersionRequest::kPrintAndEnd) {
    if (printed) *status = kExitOk;
    return true;
  }
  return !printed;
}

bool ClassToUse(const Session& session, const CommandLine& line, std::string* class_name,
                size_t* rest, std::string* error) {
  if (line.jar_file.empty()) {
    *class_name = line.arguments[0];
    *rest = 1;
    return true;
  }
  *rest = 0;
  return ReadMainClass(session.vm(), line.jar_file, class_name, error);
}

}  // namespace kxhost
