// One use of the module: load it, create or join the JVM with
// KX_CreateJavaVM (kxhost's JVM options given through jvm_options_route.h),
// apply kxhost's logging options, and at the end release the bridge object
// and end the JVM as the java launcher does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/command_line.h"
#include "tools/kxhost/module_loader.h"

namespace kxhost {

// The steps of a start, in order; a failed start names the one that failed.
enum class StartStep { kLoadModule, kFindRuntime, kLoadRuntime, kStartJvm, kDone };

// "load the module", "find a Java runtime", ...
const char* StartStepName(StartStep step);

struct StartOutcome {
  StartStep failed_step = StartStep::kDone;  // kDone: the JVM runs
  std::string summary;                       // one line, when a step failed
  std::vector<std::string> jvm_messages;     // what the JVM wrote to its log meanwhile
  std::string log_file;                      // where those came from
};

struct StartRequest {
  std::optional<std::string> class_path;  // the host's class path, if there is one
  std::vector<std::string> jvm_options;   // kxhost's own, from its command line
};

class Session {
 public:
  // Never null; started() tells whether the JVM runs.
  static std::unique_ptr<Session> Start(const GlobalOptions& options, const StartRequest& request);
  // Releases the bridge object if Finish did not.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool started() const { return vm_ != nullptr; }
  const StartOutcome& outcome() const { return outcome_; }
  // Prints why the start failed (one line, then the JVM's own messages and
  // the log's place); returns the exit status for it.
  int ReportFailure() const;

  IKX_JavaVM* vm() const { return vm_; }
  const LoadedModule& module() const { return module_; }
  bool logging() const { return logging_; }
  // KX_CreateJavaVM's own result: S_OK, or 8 when the JVM already ran.
  HRESULT create_result() const { return create_result_; }
  // PATH as it was before the module started (it puts the runtime in front).
  const std::optional<std::string>& path_before() const { return path_before_; }

  // The end of the program, as the java launcher makes it: the bridge object
  // is released, then a JVM created here is destroyed (which waits for its
  // non-daemon threads and runs the shutdown hooks). Returns status, or the
  // failure status when the JVM could not be destroyed. Every JNI reference
  // of the caller must be gone by then.
  int Finish(int status);

 private:
  Session() = default;
  void Fail(StartStep step, HRESULT result, const std::string& why);

  LoadedModule module_;
  IKX_JavaVM* vm_ = nullptr;
  bool logging_ = true;
  HRESULT create_result_ = 0;
  std::optional<std::string> path_before_;
  StartOutcome outcome_;
};

}  // namespace kxhost
