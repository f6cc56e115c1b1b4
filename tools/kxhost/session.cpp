#include "tools/kxhost/session.h"

#include <cstdio>

#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

}  // namespace

std::unique_ptr<Session> Session::Open(const GlobalOptions& options, const std::string* classPath,
                                       int* status) {
  std::unique_ptr<Session> session(new Session());
  std::string error;
  if (!LoadModule(options.modulePath, &session->module_, &error)) {
    *status = Report(kExitFailure, error);
    return nullptr;
  }
  // Before start-up, so that not even the JVM's start messages are logged.
  if (!options.logging && session->module_.setDebugMode != nullptr) {
    session->module_.setDebugMode(0);
  }
  std::u16string wideClassPath = classPath != nullptr ? Utf8ToUtf16(*classPath) : u"";
  std::fflush(stdout);
  HRESULT result = session->module_.createJavaVM(
      &session->vm_, classPath != nullptr ? wideClassPath.c_str() : nullptr);
  if (result < 0 || session->vm_ == nullptr) {
    session->vm_ = nullptr;
    *status = Report(kExitFailure, "KX_CreateJavaVM failed with " + Hex(result) +
                                       ": no Java VM could be started (is a Java runtime "
                                       "installed? is JAVA_HOME right?)");
    return nullptr;
  }
  session->createResult_ = result;
  // SetLogFileName switches logging on again, so it comes first.
  if (!options.logFile.empty()) {
    session->vm_->SetLogFileName(Utf8ToUtf16(options.logFile).c_str());
  }
  if (!options.logging) session->vm_->SetLogging(0);
  session->logging_ = options.logging;
  return session;
}

Session::~Session() {
  if (vm_ != nullptr) vm_->Release();
}

}  // namespace kxhost
