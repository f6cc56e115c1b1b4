// kxhost: a host program that loads the JVM service module at run time, as
// the product's runtime does, and drives Java through the bridge object.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/kxhost/commands.h"
#include "tools/kxhost/help.h"
#include "tools/kxhost/jvm_output.h"
#include "tools/kxhost/launcher_options.h"
#include "tools/kxhost/module.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace {

int ShowHelp(const kxhost::CommandLine& line) {
  kxhost::Command topic = line.command;
  if (topic == kxhost::Command::kHelp && !line.arguments.empty()) {
    kxhost::ParseOutcome named = kxhost::ParseCommandLine({line.arguments[0], "--help"});
    if (!named.ok) {
      return kxhost::Report(kxhost::kExitUsage,
                            "help: unknown command '" + line.arguments[0] + "'");
    }
    topic = named.line.command;
  }
  std::fputs(kxhost::HelpText(topic).c_str(), stdout);
  return kxhost::kExitOk;
}

// A log file is written once the JVM runs; a directory that is not there
// would lose it without a word.
bool CheckLogFile(const std::string& path, std::string* error) {
  if (path.empty()) return true;
  std::string directory = kxhost::sys::DirectoryOf(path);
  if (directory.empty()) directory = ".";
  if (kxhost::sys::IsDirectory(directory)) return true;
  *error = "--log-file " + path + ": the directory " + directory + " does not exist";
  return false;
}

// The commands that start a JVM: what each runs, and whether it runs, as the
// java launcher does it, on a thread of its own whose stack is the one the
// command line asks for (the JVM starts there, and main runs there).
struct CommandEntry {
  kxhost::Command command;
  int (*run)(const kxhost::CommandLine& line);
  bool on_java_main_thread;
};

constexpr CommandEntry kCommands[] = {
    {kxhost::Command::kRun, &kxhost::RunCommand, true},
    {kxhost::Command::kCall, &kxhost::CallCommand, true},
    {kxhost::Command::kInfo, &kxhost::InfoCommand, false},
};

struct ThreadWork {
  const CommandEntry* entry;
  const kxhost::CommandLine* line;
};

int RunThreadWork(void* work) {
  auto* job = static_cast<ThreadWork*>(work);
  return job->entry->run(*job->line);
}

int Dispatch(const CommandEntry& entry, const kxhost::CommandLine& line) {
  if (!entry.on_java_main_thread) return entry.run(line);
  ThreadWork work{&entry, &line};
  int status = kxhost::sys::RunOnThread(kxhost::MainThreadStack(line), &RunThreadWork, &work);
  if (status < 0) return kxhost::Report(kxhost::kExitFailure, "cannot start the main thread");
  return status;
}

// JDK_JAVA_OPTIONS, with the java launcher's note, for run only.
std::vector<std::string> JdkJavaOptions(const std::vector<std::string>& args) {
  std::optional<std::string> value = kxhost::sys::GetEnv("JDK_JAVA_OPTIONS");
  if (!value) return {};
  kxhost::ParseOutcome plain = kxhost::ParseCommandLine(args);
  if (!plain.ok || plain.line.command != kxhost::Command::kRun || plain.line.help) return {};
  std::fprintf(stderr, "NOTE: Picked up JDK_JAVA_OPTIONS: %s\n", value->c_str());
  std::vector<std::string> words;
  kxhost::SplitJvmOptions(*value, &words);
  return words;
}

int Main(const std::vector<std::string>& args) {
  kxhost::ParseOutcome parsed = kxhost::ParseCommandLine(args, JdkJavaOptions(args));
  if (parsed.launcher_error) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return kxhost::kExitFailure;
  }
  if (!parsed.ok) {
    std::string command = kxhost::CommandName(parsed.line.command);
    std::string help =
        command.empty() || command == "help" ? "kxhost --help" : "kxhost " + command + " --help";
    return kxhost::Report(kxhost::kExitUsage, parsed.error + " (see '" + help + "')");
  }
  const kxhost::CommandLine& line = parsed.line;
  if (line.help || line.command == kxhost::Command::kHelp) return ShowHelp(line);
  if (line.version) {
    std::printf("%s\n", kxhost::KxhostVersionLine().c_str());
    return kxhost::kExitOk;
  }
  std::string error;
  if (!CheckLogFile(line.global.log_file, &error)) return kxhost::Report(kxhost::kExitUsage, error);
  for (const CommandEntry& entry : kCommands) {
    if (entry.command == line.command) return Dispatch(entry, line);
  }
  return ShowHelp(line);
}

}  // namespace

#ifdef _WIN32
// The command line as the system has it, in UTF-16, taken to UTF-8.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::u16string wide(reinterpret_cast<const char16_t*>(argv[i]));
    args.push_back(kxhost::Utf16ToUtf8(wide));
  }
  return Main(args);
}
#else
int main(int argc, char** argv) { return Main(std::vector<std::string>(argv + 1, argv + argc)); }
#endif
