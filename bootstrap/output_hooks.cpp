// The JVM's "vfprintf", "exit" and "abort" hooks.
//
// The JVM hands the hook every text it prints, with the stream it meant:
// the console's (standard output or error) goes to the log; a file the JVM
// opened itself gets its own text. In console mode (KX170_JVM_CONSOLE=1 when
// the JVM starts) the console's text goes to the console instead, all but
// the lines of -verbose:jni (bootstrap/console_lines.h).
//
// The JVM prints on any of its threads. Each message is written whole under
// one lock (open, write, flush, close), so that messages of several threads
// neither get lost to each other's truncation nor mix inside a line. A log
// that cannot be opened or written is told once on standard error, which
// takes the JVM's output from then on. The lock
// and the stop flag live for the whole process: JVM threads may still print
// while the process exits.
//
// While the JVM starts, what it printed and did not reach the console is
// also kept in memory (bootstrap/start_transcript.h): a JVM that refuses to
// start ends the process from inside JNI_CreateJavaVM, and its abort hook
// then writes that text to the console streams it was meant for.
#include "bootstrap/output_hooks.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "bootstrap/console_lines.h"
#include "bootstrap/start_transcript.h"
#include "bootstrap/vm_exit.h"
#include "common/product_table.h"
#include "config/jvm_config_info.h"
#include "config/string_ref.h"
#include "os/environment.h"
#include "os/file.h"
#include "os/sync.h"
#include "os/utf.h"
#include "platform/kxshr.h"
#include "process/module_state.h"

namespace {

constexpr const char kBanner[] = "*** Starting JVM Logging ***\n\n";
constexpr const char kWarningHeading[] = "%s warning: ";
// How long the abort hook waits for a message being written elsewhere.
constexpr int kAbortLockTries = 100;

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

jint WriteToStandardError(const char* text, size_t size) {
  const size_t written = std::fwrite(text, 1, size, stderr);
  std::fflush(stderr);
  return written == size ? static_cast<jint>(size) : -1;
}

// The log cannot hold the JVM's words: says so once, with the path and the
// system's reason, and sends this message and every later one to standard
// error, so that nothing is lost.
jint FallBackToStandardError(const char16_t* name, int error, const char* text, size_t size) {
  char path[1024];
  OsUtf16ToBytes(name, path, sizeof(path));
  std::fprintf(stderr,
               "kxjvm170: the JVM's log %s cannot be written (%s); its output goes to standard "
               "error from here on.\n",
               path, std::strerror(error));
  LogFailed.store(1, std::memory_order_release);
  return WriteToStandardError(text, size);
}

// One message into the log: opened (or kept open while the JVM starts),
// written, flushed and closed, each step checked, so that a full or
// read-only file system is noticed at once. *on_console is set when the
// text went to standard error instead.
jint WriteMessage(const char* text, size_t size, bool* on_console) {
  *on_console = false;
  if (LogFailed.load(std::memory_order_acquire) != 0) {
    *on_console = true;
    return WriteToStandardError(text, size);
  }
  CKX_StringRef name;
  ConfigInfo().GetLogFileName(name.ReleaseForOutput());
  if (name.Text() == nullptr) return -1;
  errno = 0;
  FILE* file = LogFor(name.Text());
  if (file == nullptr) {
    *on_console = true;
    return FallBackToStandardError(name.Text(), errno, text, size);
  }
  bool written = std::fwrite(text, 1, size, file) == size && std::fflush(file) == 0;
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
    return static_cast<jint>(size);
  }
  *on_console = true;
  return FallBackToStandardError(name.Text(), error, text, size);
}

bool LogAccepts() {
  return LoggingEnabled.load(std::memory_order_acquire) != 0 &&
         ConfigInfo().DebugMode.load(std::memory_order_acquire) != 0;
}

// A message for the log. While the JVM starts, a copy of what does not
// reach the console is kept (keep_copy), also of what a log switched off
// drops: a start that fails shows it.
jint LogMessage(int stream, const char* text, size_t size, bool keep_copy) {
  ScopedLock guard(&g_hook_lock);
  if (g_hooks_stopped) return 1;
  bool on_console = false;
  const jint count = LogAccepts() ? WriteMessage(text, size, &on_console) : 1;
  if (keep_copy && !on_console) AddToStartTranscript(stream, text, size);
  return count;
}

// The JVM's message as text: in a buffer of its own when it is long.
class FormattedText {
 public:
  FormattedText(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(inline_, sizeof(inline_), format, args);
    if (length >= 0 && static_cast<size_t>(length) < sizeof(inline_)) {
      data_ = inline_;
      size_ = static_cast<size_t>(length);
    } else if (length >= 0) {
      heap_ = static_cast<char*>(SharedAlloc(static_cast<size_t>(length) + 1));
      if (heap_ != nullptr) {
        std::vsnprintf(heap_, static_cast<size_t>(length) + 1, format, again);
        data_ = heap_;
        size_ = static_cast<size_t>(length);
      } else {
        data_ = inline_;
        size_ = sizeof(inline_) - 1;
      }
    }
    va_end(again);
  }
  ~FormattedText() { SharedFree(heap_); }
  FormattedText(const FormattedText&) = delete;
  FormattedText& operator=(const FormattedText&) = delete;

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  bool failed() const { return data_ == nullptr; }

 private:
  char inline_[1024];
  char* heap_ = nullptr;
  const char* data_ = nullptr;
  size_t size_ = 0;
};

// Console mode: the console's text to the stream the JVM named, the jni
// lines to the log.
class StreamSink final : public ConsoleTextSink {
 public:
  StreamSink(FILE* stream, int number) : stream_(stream), number_(number) {}
  void ToConsole(const char* text, size_t size) override { std::fwrite(text, 1, size, stream_); }
  void ToLog(const char* text, size_t size) override { LogMessage(number_, text, size, false); }

 private:
  FILE* stream_;
  int number_;
};

// HotSpot's warning: its heading comes through the hook, its text and line
// end go to the stream directly. Alone, the heading would only dangle on the
// console after a refused start, so the copy of the start leaves it out.
bool IsWarningHeading(const char* format) { return std::strcmp(format, kWarningHeading) == 0; }

bool ConsoleModeAsked() {
  char16_t value[4] = {};
  const DWORD length = GetEnvironmentVariableW(kx_product::kConsoleModeVariable, value, 4);
  return length == 1 && value[0] == u'1';
}

// The hook lock if it can be had soon: the abort hook runs in a dying
// process, where the holder may never let go.
bool TryHookLock() {
  for (int i = 0; i < kAbortLockTries; ++i) {
    if (TryEnterCriticalSection(&g_hook_lock)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

jint JNICALL JvmVfprintfHook(FILE* stream, const char* format, va_list args) {
  if (format == nullptr) return -1;
  // A file of the JVM's own (such as -Xlog:...:file=PATH) gets its text; only
  // the console's goes to the log.
  if (stream != nullptr && stream != stdout && stream != stderr) {
    return std::vfprintf(stream, format, args);
  }
  const bool console = ConsoleOutput.load(std::memory_order_acquire) != 0;
  const bool starting = StartTranscriptActive();
  if (!console && !starting && !LogAccepts()) return 1;
  FormattedText text(format, args);
  if (text.failed()) return -1;
  const int number = stream == stderr ? 2 : 1;
  if (!console) {
    return LogMessage(number, text.data(), text.size(), starting && !IsWarningHeading(format));
  }
  StreamSink sink(stream != nullptr ? stream : stdout, number);
  RouteConsoleText(text.data(), text.size(), &sink);
  return static_cast<jint>(text.size());
}

void JNICALL JvmExitHook(jint /*code*/) {
  // The JVM ends the process itself once this returns; the module only
  // notes that no thread may be detached from here on.
  MarkJvmExiting();
}

void JNICALL JvmAbortHook() {
  // HotSpot calls it before it ends the process with _exit (or abort): a
  // start it refused, or a crash. Nothing here allocates.
  const bool locked = TryHookLock();
  if (StartTranscriptActive()) WriteStartTranscript();
  if (locked) {
    if (g_kept_log != nullptr) std::fflush(g_kept_log);
    LeaveCriticalSection(&g_hook_lock);
  }
}

void KeepJvmLogOpen(bool keep) {
  ScopedLock guard(&g_hook_lock);
  g_keep_log = keep;
  if (keep) {
    ConsoleOutput.store(ConsoleModeAsked() ? 1 : 0, std::memory_order_release);
    BeginStartTranscript();
  } else {
    EndStartTranscript();
    CloseKeptLog();
  }
}

void StopJvmOutputHooks() {
  ScopedLock guard(&g_hook_lock);
  g_hooks_stopped = true;
  g_keep_log = false;
  EndStartTranscript();
  CloseKeptLog();
}
