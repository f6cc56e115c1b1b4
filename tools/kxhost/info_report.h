// What "kxhost info" shows: gathered once, printed as text or as JSON.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/kxhost/host_kind.h"
#include "tools/kxhost/session.h"

namespace kxhost {

struct RuntimeReport {
  std::string library;  // the libjvm.so this process mapped; empty if none
  std::string foundBy;  // how the module found it, derived from what it put in PATH
  std::optional<std::string> pathBefore;  // PATH before KX_CreateJavaVM (unset: none)
  std::optional<std::string> pathAfter;
  std::vector<std::string> pathAdded;  // the entries the module put in front
};

struct ConfigFile {
  std::string name;  // "system.reg", "user.reg", "kx170.ini"
  std::string path;  // empty when there is no such file to read (no home)
  bool present = false;
};

struct InfoReport {
  std::string module;
  HostKind host;
  RuntimeReport runtime;
  bool createdHere = false;
  std::optional<std::string> javaVersion;
  std::optional<std::vector<std::string>> classPath;
  std::optional<std::string> jdkLocation;
  std::optional<std::string> jreBinLocation;
  std::string logFile;
  bool logging = true;
  std::string configDirectory;  // $KX170_CONFIG_DIR, empty for the default places
  std::vector<ConfigFile> configFiles;
};

// PATH must be read before the session is opened; it is handed in.
InfoReport CollectInfo(const Session& session, const std::optional<std::string>& pathBefore);

std::string InfoText(const InfoReport& report);
std::string InfoJson(const InfoReport& report);

}  // namespace kxhost
