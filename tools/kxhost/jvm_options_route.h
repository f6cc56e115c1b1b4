// How kxhost's JVM options reach the JVM. The module's export takes only a
// class path, so they go through _JAVA_OPTIONS, which the JVM reads when it
// starts and applies after the options it is given (the configured ones):
// like the java launcher's command line, they win over the configuration.
// A value the user set already stays in front.
//
// While the JVM starts, the note "Picked up _JAVA_OPTIONS: ..." that it
// prints is shown as the user's own value would have given it (or not at
// all); once it has started, the variable is as it was, so that programs the
// Java code starts do not inherit kxhost's options.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/kxhost/stderr_filter.h"

namespace kxhost {

constexpr char kJvmOptionsVariable[] = "_JAVA_OPTIONS";

class JvmOptionsRoute {
 public:
  // Sets the variable; nothing changes when there are no options.
  explicit JvmOptionsRoute(const std::vector<std::string>& options);
  // Restores the variable (call once the JVM has started or failed to).
  void Restore();
  ~JvmOptionsRoute() { Restore(); }
  JvmOptionsRoute(const JvmOptionsRoute&) = delete;
  JvmOptionsRoute& operator=(const JvmOptionsRoute&) = delete;

 private:
  bool active_ = false;
  std::optional<std::string> before_;
  std::unique_ptr<StderrFilter> filter_;
};

}  // namespace kxhost
