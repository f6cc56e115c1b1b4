// One use of the module: load it, create or join the JVM with
// KX_CreateJavaVM, apply kxhost's logging options, and release the bridge
// object at the end.
#pragma once

#include <memory>
#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/command_line.h"
#include "tools/kxhost/module_loader.h"

namespace kxhost {

class Session {
 public:
  // classPath: the host's class path, or null for none. On failure prints
  // the reason and returns null; *status is then the exit status.
  static std::unique_ptr<Session> Open(const GlobalOptions& options, const std::string* classPath,
                                       int* status);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  IKX_JavaVM* vm() const { return vm_; }
  const LoadedModule& module() const { return module_; }
  bool logging() const { return logging_; }
  // KX_CreateJavaVM's own result: S_OK, or 8 when the JVM already ran.
  HRESULT createResult() const { return createResult_; }

 private:
  Session() = default;
  LoadedModule module_;
  IKX_JavaVM* vm_ = nullptr;
  bool logging_ = true;
  HRESULT createResult_ = 0;
};

}  // namespace kxhost
