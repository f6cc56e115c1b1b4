// What "kxhost info" shows: gathered once, printed as text or as JSON. When
// the JVM did not start, the report still tells everything that is known
// without it, and which step of the start failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kxhost/command_line.h"
#include "tools/kxhost/host_kind.h"
#include "tools/kxhost/option_sources.h"
#include "tools/kxhost/session.h"

namespace kxhost {

struct RuntimeReport {
  std::string library;                    // the libjvm.so this process mapped; empty if none
  std::string foundBy;                    // how the module found it, or why there is none
  std::optional<std::string> pathBefore;  // PATH before KX_CreateJavaVM (unset: none)
  std::optional<std::string> pathAfter;
  std::vector<std::string> pathAdded;  // the entries the module put in front
};

struct ConfigFile {
  std::string name;  // "system.reg", "user.reg", "kx170.ini"
  std::string path;  // empty when there is no such file to read (no home)
  bool present = false;
};

// A class path entry or a file that an option names.
struct PathEntry {
  std::string path;
  bool exists = false;
};

struct JvmReport {
  bool running = false;
  bool createdHere = false;
  std::optional<std::string> javaVersion;
  std::optional<std::string> mode;  // java.vm.info
  bool interpreterOnly = false;
  std::optional<int64_t> maxHeap;
  // In the JVM's order with their sources; absent while the JVM does not run.
  std::optional<std::vector<SourcedOption>> options;
  std::vector<std::string> defaultsInForce;
  std::vector<PathEntry> bootClassPath;  // the files of -Xbootclasspath/a:
};

struct InfoReport {
  std::string module;
  StartOutcome start;
  HostKind host;
  RuntimeReport runtime;
  JvmReport jvm;
  std::vector<std::string> commandLineOptions;  // kxhost's own JVM options
  // What run and call add to behave as java (launcher_defaults.h); empty
  // when the configuration gives its own options or --product-defaults.
  std::vector<std::string> launcherOptions;
  std::optional<std::vector<PathEntry>> classPath;
  std::optional<std::string> jdkLocation;
  std::optional<std::string> jreBinLocation;
  std::string logFile;
  bool logFileFromBridge = false;  // else its default place, as kxhost finds it
  bool logging = true;
  std::string configDirectory;  // $KX170_CONFIG_DIR, empty for the default places
  std::vector<ConfigFile> configFiles;
};

InfoReport CollectInfo(const Session& session, const CommandLine& line);

std::string InfoText(const InfoReport& report);
std::string InfoJson(const InfoReport& report);

}  // namespace kxhost
