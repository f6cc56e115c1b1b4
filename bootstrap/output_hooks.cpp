// The JVM's "vfprintf" and "exit" hooks.
//
// The JVM hands the hook every text it prints, with the stream it meant:
// the console's (standard output or error) goes to the log; a file the JVM
// opened itself gets its own text.
//
// The JVM prints on any of its threads. Each message is written whole under
// one lock (open, write, flush, close), so that messages of several threads
// neither get lost to each other's truncation nor mix inside a line. A log
// that cannot be opened or written is told once on standard error, which
// takes the JVM's output from then on. The lock
// and the stop flag live for the whole process: JVM threads may still print
// while the process exits.
#include "bootstrap/output_hooks.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "bootstrap/vm_exit.h"
#include "config/jvm_config_info.h"
#include "config/string_ref.h"
#include "os/file.h"
#include "os/sync.h"
#include "os/utf.h"
#include "process/module_state.h"

namespace {

constexpr const char kBanner[] = "*** Starting JVM Logging ***\n\n";

CRITICAL_SECTION g_hook_lock;
// Guarded by g_hook_lock.
bool g_hooks_stopped = false;
bool g_keep_log = false;    // the JVM is starting: the log stays open
FILE* g_kept_log = nullptr;  // the log kept open, or null

struct HookLockInit {
  HookLockInit() { InitializeCriticalSection(&g_hook_lock); }
};
HookLockInit g_hook_lock_init __attribute__((init_priority(104)));

// The log file, truncated and begun with the banner for the first message of
// a log, appended to afterwards; null when it does not open.
FILE* OpenLog(const char16_t* name) {
  if (LogStarted.load(std::memory_order_acquire) != 0) return _wfopen(name, u"a");
  FILE* file = _wfopen(name, u"w");
  if (file != nullptr && std::fputs(kBanner, file) < 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

// The log for the next message: the one kept open, unless a new log begins.
FILE* LogFor(const char16_t* name) {
  if (g_kept_log != nullptr) {
    if (LogStarted.load(std::memory_order_acquire) != 0) return g_kept_log;
    std::fclose(g_kept_log);
    g_kept_log = nullptr;
  }
  return OpenLog(name);
}

// After a message: kept open while the JVM starts, else closed; false (with
// errno) when closing failed.
bool PutLogAway(FILE* file) {
  if (g_keep_log) {
    g_kept_log = file;
    return true;
  }
  g_kept_log = nullptr;
  return std::fclose(file) == 0;
}

void CloseKeptLog() {
  if (g_kept_log != nullptr) std::fclose(g_kept_log);
  g_kept_log = nullptr;
}

jint WriteToStandardError(const char* format, va_list args) {
  const int count = std::vfprintf(stderr, format, args);
  std::fflush(stderr);
  return count;
}

// The log cannot hold the JVM's words: says so once, with the path and the
// system's reason, and sends this message and every later one to standard
// error, so that nothing is lost.
jint FallBackToStandardError(const char16_t* name, int error, const char* format, va_list args) {
  char path[1024];
  OsUtf16ToBytes(name, path, sizeof(path));
  std::fprintf(stderr,
               "kxjvm170: the JVM's log %s cannot be written (%s); its output goes to standard "
               "error from here on.\n",
               path, std::strerror(error));
  LogFailed.store(1, std::memory_order_release);
  return WriteToStandardError(format, args);
}

// One message into the log: opened (or kept open while the JVM starts),
// written, flushed and closed, each step checked, so that a full or
// read-only file system is noticed at once.
jint WriteMessage(const char* format, va_list args) {
  if (LogFailed.load(std::memory_order_acquire) != 0) return WriteToStandardError(format, args);
  CKX_StringRef name;
  ConfigInfo().GetLogFileName(name.ReleaseForOutput());
  if (name.Text() == nullptr) return -1;
  errno = 0;
  FILE* file = LogFor(name.Text());
  if (file == nullptr) return FallBackToStandardError(name.Text(), errno, format, args);
  va_list again;
  va_copy(again, args);
  int count = std::vfprintf(file, format, args);
  bool written = count >= 0 && std::fflush(file) == 0;
  int error = errno;
  if (!written) {
    g_kept_log = nullptr;
    std::fclose(file);
  } else if (!PutLogAway(file)) {
    written = false;
    error = errno;
  }
  if (written) {
    LogStarted.store(1, std::memory_order_release);
  } else {
    count = FallBackToStandardError(name.Text(), error, format, again);
  }
  va_end(again);
  return count;
}

}  // namespace

jint JNICALL JvmVfprintfHook(FILE* stream, const char* format, va_list args) {
  if (format == nullptr) return -1;
  // A file of the JVM's own (such as -Xlog:...:file=PATH) gets its text; only
  // the console's goes to the log.
  if (stream != nullptr && stream != stdout && stream != stderr) {
    return std::vfprintf(stream, format, args);
  }
  if (LoggingEnabled.load(std::memory_order_acquire) == 0) return 1;
  ScopedLock guard(&g_hook_lock);
  if (g_hooks_stopped) return 1;
  if (ConfigInfo().DebugMode.load(std::memory_order_acquire) == 0) return 1;
  return WriteMessage(format, args);
}

void JNICALL JvmExitHook(jint /*code*/) {
  // The JVM ends the process itself once this returns; the module only
  // notes that no thread may be detached from here on.
  MarkJvmExiting();
}

void KeepJvmLogOpen(bool keep) {
  ScopedLock guard(&g_hook_lock);
  g_keep_log = keep;
  if (!keep) CloseKeptLog();
}

void StopJvmOutputHooks() {
  ScopedLock guard(&g_hook_lock);
  g_hooks_stopped = true;
  g_keep_log = false;
  CloseKeptLog();
}
