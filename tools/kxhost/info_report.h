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
  std::string library;                     // the libjvm.so this process mapped; empty if none
  std::string found_by;                    // how the module found it, or why there is none
  std::optional<std::string> path_before;  // PATH before KX_CreateJavaVM (unset: none)
  std::optional<std::string> path_after;
  std::vector<std::string> path_added;  // the entries the module put in front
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
  bool created_here = false;
  std::optional<std::string> java_version;
  std::optional<std::string> mode;  // java.vm.info
  bool interpreter_only = false;
  std::optional<int64_t> max_heap;
  // In the JVM's order with their sources; absent while the JVM does not run.
  std::optional<std::vector<SourcedOption>> options;
  std::vector<std::string> defaults_in_force;
  std::vector<PathEntry> boot_class_path;  // the files of -Xbootclasspath/a:
};

struct InfoReport {
  std::string module;
  StartOutcome start;
  HostKind host;
  RuntimeReport runtime;
  JvmReport jvm;
  std::vector<std::string> command_line_options;  // kxhost's own JVM options
  // What run and call add to behave as java (launcher_defaults.h); empty
  // when the configuration gives its own options or --product-defaults.
  std::vector<std::string> launcher_options;
  std::optional<std::vector<PathEntry>> class_path;
  std::optional<std::string> jdk_location;
  std::optional<std::string> jre_bin_location;
  std::string log_file;
  bool log_file_from_bridge = false;  // else its default place, as kxhost finds it
  bool logging = true;
  std::string config_directory;  // $KX170_CONFIG_DIR, empty for the default places
  std::vector<ConfigFile> config_files;
};

InfoReport CollectInfo(const Session& session, const CommandLine& line);

std::string InfoText(const InfoReport& report);
std::string InfoJson(const InfoReport& report);

}  // namespace kxhost
