// Telling the user why a JVM start cannot go on: formatted from the string
// table and shown as the configuration errors are, once per distinct text.
#include "config/config_internal.h"
#include "config/jvm_config_info.h"
#include "config/profile.h"
#include "os/ui.h"
#include "os/wide.h"
#include "process/module_state.h"
#include "resources/resource_ids.h"

namespace kx_cfg {

void FormatResource(UINT id, char16_t* message, int capacity, va_list args) {
  char16_t format[kMessageCapacity] = {};
  LoadStringW(ModuleInstance, id, format, static_cast<int>(kMessageCapacity));
  wvnsprintfW(message, capacity, format, args);
}

}  // namespace kx_cfg

void CKX_JVMConfigInfo::ReportStartProblem(UINT id, ...) {
  if (!kx_profile::kStartProblemsForEveryHost && DevelopmentHost == 0) return;
  char16_t message[kStartProblemCapacity] = {};
  va_list args;
  va_start(args, id);
  kx_cfg::FormatResource(id, message, static_cast<int>(kStartProblemCapacity), args);
  va_end(args);
  if (message[0] == 0) return;
  char16_t caption[sizeof(ServiceTitle) / sizeof(ServiceTitle[0])] = {};
  {
    ScopedLock lock(&FieldLock);
    if (wcscmp(message, LastStartProblem) == 0) return;
    wcscpy_s(LastStartProblem, kStartProblemCapacity, message);
    wcscpy_s(caption, sizeof(caption) / sizeof(caption[0]), ServiceTitle);
  }
  MessageBoxW(nullptr, message, caption, MB_ICONERROR);
}

// The JVM prints why it did not start through the output hook: into the log
// while logging is on, or to standard error when the log cannot be written.
void CKX_JVMConfigInfo::ReportJvmStartFailure(int result, bool threw) {
  if (threw) {
    ReportStartProblem(IDS_ERROR_JVM_THREW);
  } else if (ConsoleOutput.load(std::memory_order_acquire) != 0) {
    ReportStartProblem(IDS_ERROR_JVM_REFUSED_ON_CONSOLE, result);
  } else if (LoggingEnabled.load(std::memory_order_acquire) == 0 ||
             DebugMode.load(std::memory_order_acquire) == 0) {
    ReportStartProblem(IDS_ERROR_JVM_REFUSED_NO_LOG, result);
  } else {
    // Point at the log only when it holds what the JVM said.
    CKX_StringRef log;
    GetLogFileName(log.ReleaseForOutput());
    const char16_t* name = log.Text() != nullptr ? log.Text() : u"";
    if (LogFailed.load(std::memory_order_acquire) != 0) {
      ReportStartProblem(IDS_ERROR_JVM_REFUSED_LOG_FAILED, result, name);
    } else if (LogStarted.load(std::memory_order_acquire) == 0) {
      ReportStartProblem(IDS_ERROR_JVM_REFUSED_SILENT, result);
    } else {
      ReportStartProblem(IDS_ERROR_JVM_REFUSED, result, name);
    }
  }
}
