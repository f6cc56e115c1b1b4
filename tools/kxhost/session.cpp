#include "tools/kxhost/session.h"

#include <cstdio>
#include <cstdlib>

#include "tools/kxhost/class_path.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/jvm_log.h"
#include "tools/kxhost/jvm_options_route.h"
#include "tools/kxhost/runtime_report.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

// The few last lines of the JVM's own messages that a failure shows.
constexpr size_t kShownJvmMessages = 5;

std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

std::optional<std::string> PathNow() { return sys::GetEnv("PATH"); }

}  // namespace

const char* StartStepName(StartStep step) {
  switch (step) {
    case StartStep::kLoadModule:
      return "load the module";
    case StartStep::kFindRuntime:
      return "find a Java runtime";
    case StartStep::kLoadRuntime:
      return "load the Java runtime library";
    case StartStep::kStartJvm:
      return "start the Java VM";
    case StartStep::kDone:
      return "none";
  }
  return "none";
}

void Session::Fail(StartStep step, HRESULT result, const std::string& why) {
  outcome_.failed_step = step;
  outcome_.summary = step == StartStep::kLoadModule
                         ? why
                         : "KX_CreateJavaVM failed with " + Hex(result) + ": " + why;
}

std::unique_ptr<Session> Session::Start(const GlobalOptions& options, const StartRequest& request) {
  std::unique_ptr<Session> session(new Session());
  session->path_before_ = PathNow();
  std::string error;
  if (!LoadModule(options.module_path, &session->module_, &error)) {
    session->Fail(StartStep::kLoadModule, 0, error);
    return session;
  }
  // Without the log, the JVM's start messages go to a folder of kxhost's
  // own, to be shown if the start fails (else not even they are logged).
  std::optional<PrivateLogFolder> private_log;
  if (!options.logging) private_log.emplace();
  const bool private_start_log = private_log && private_log->active();
  if (!options.logging && !private_start_log && session->module_.set_debug_mode != nullptr) {
    session->module_.set_debug_mode(0);
  }
  std::u16string class_path = request.class_path ? Utf8ToUtf16(*request.class_path) : u"";
  LogWatch log(private_start_log ? private_log->LogFile() : DefaultLogFile());
  std::fflush(stdout);
  HRESULT result;
  {
    JvmOptionsRoute route(request.jvm_options);
    ClassPathVariable variable(request.class_path.has_value());
    result = session->module_.create_java_vm(&session->vm_,
                                             request.class_path ? class_path.c_str() : nullptr);
    if (private_log) private_log->Restore();
  }
  if (result < 0 || session->vm_ == nullptr) {
    session->vm_ = nullptr;
    std::vector<std::string> added = AddedPathEntries(session->path_before_, PathNow());
    if (!sys::LoadedJvmLibrary().empty()) {
      session->Fail(StartStep::kStartJvm, result, "the Java VM did not start");
      session->outcome_.jvm_messages = log.NewLines(kShownJvmMessages);
      if (!private_start_log) session->outcome_.log_file = log.path();
    } else if (!added.empty()) {
      session->Fail(StartStep::kLoadRuntime, result,
                    "no Java runtime library could be loaded from " + added.front());
    } else {
      session->Fail(StartStep::kFindRuntime, result,
                    "no Java runtime was found (" + NoRuntimeReason(session->path_before_) + ")");
    }
    return session;
  }
  session->create_result_ = result;
  // SetLogFileName switches logging on again, so it comes first.
  if (!options.log_file.empty()) {
    session->vm_->SetLogFileName(Utf8ToUtf16(options.log_file).c_str());
  }
  if (!options.logging) {
    session->vm_->SetLogging(0);
    if (session->module_.set_debug_mode != nullptr) session->module_.set_debug_mode(0);
  }
  session->logging_ = options.logging;
  return session;
}

int Session::ReportFailure() const {
  Report(kExitFailure, outcome_.summary);
  for (const std::string& message : outcome_.jvm_messages) Report(kExitFailure, "  " + message);
  if (outcome_.failed_step == StartStep::kStartJvm && !outcome_.log_file.empty()) {
    Report(kExitFailure, "the JVM's log: " + outcome_.log_file);
  }
  return kExitFailure;
}

int Session::Finish(int status) {
  if (vm_ == nullptr) return status;
  JNIEnv* env = nullptr;
  JavaVM* jvm = nullptr;
  int32_t created_here = 0;
  bool own = vm_->IsJVMCreatedHere(&created_here) >= 0 && created_here != 0 &&
             vm_->GetJNIEnv(&env) >= 0 && env != nullptr && env->GetJavaVM(&jvm) == JNI_OK;
  vm_->Release();
  vm_ = nullptr;
  if (!own) return status;
  std::fflush(stdout);
  std::fflush(stderr);
  if (jvm->DestroyJavaVM() != JNI_OK) {
    return Report(kExitFailure, "the Java VM could not be ended (DestroyJavaVM failed)");
  }
  return status;
}

Session::~Session() {
  if (vm_ != nullptr) vm_->Release();
}

}  // namespace kxhost
