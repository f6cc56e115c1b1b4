// The JVM's "vfprintf" and "exit" hooks.
//
// The JVM prints on any of its threads. Each message is written whole under
// one lock (open, write, flush, close), so that messages of several threads
// neither get lost to each other's truncation nor mix inside a line. The lock
// and the stop flag live for the whole process: JVM threads may still print
// while the process exits.
#include "bootstrap/output_hooks.h"

#include <atomic>

#include "bootstrap/vm_exit.h"
#include "config/jvm_config_info.h"
#include "config/string_ref.h"
#include "os/file.h"
#include "os/sync.h"
#include "process/module_state.h"

namespace {

constexpr const char kBanner[] = "*** Starting JVM Logging ***\n\n";

CRITICAL_SECTION g_hookLock;
bool g_hooksStopped = false;  // guarded by g_hookLock

struct HookLockInit {
  HookLockInit() { InitializeCriticalSection(&g_hookLock); }
};
HookLockInit g_hookLockInit __attribute__((init_priority(104)));

// The log file, truncated and begun with the banner for the first message of
// a log, appended to afterwards; null when it does not open.
FILE* OpenLog(const char16_t* name) {
  if (LogStarted.load(std::memory_order_acquire) != 0) return _wfopen(name, u"a");
  FILE* file = _wfopen(name, u"w");
  if (file != nullptr) std::fputs(kBanner, file);
  return file;
}

jint WriteMessage(const char* format, va_list args) {
  CKX_StringRef name;
  ConfigInfo().GetLogFileName(name.ReleaseForOutput());
  if (name.Text() == nullptr) return -1;
  FILE* file = OpenLog(name.Text());
  if (file == nullptr) return -1;
  LogStarted.store(1, std::memory_order_release);
  int count = std::vfprintf(file, format, args);
  std::fflush(file);
  std::fclose(file);
  return count;
}

}  // namespace

jint JNICALL JvmVfprintfHook(FILE* /*stream*/, const char* format, va_list args) {
  if (LoggingEnabled.load(std::memory_order_acquire) == 0) return 1;
  if (format == nullptr) return -1;
  ScopedLock guard(&g_hookLock);
  if (g_hooksStopped) return 1;
  if (ConfigInfo().DebugMode.load(std::memory_order_acquire) == 0) return 1;
  return WriteMessage(format, args);
}

void JNICALL JvmExitHook(jint /*code*/) {
  // The JVM ends the process itself once this returns; the module only
  // notes that no thread may be detached from here on.
  MarkJvmExiting();
}

void StopJvmOutputHooks() {
  ScopedLock guard(&g_hookLock);
  g_hooksStopped = true;
}
