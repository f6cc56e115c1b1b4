// The module's loading and one use of it (the session from KX_CreateJavaVM to
// the JVM's end), the start request run and call make, and the small Java
// steps they share through the bridge.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kxjvm170/ikx_javavm.h"
#include "tools/kxhost/launcher_options.h"

namespace kxhost {

// Owning holders for what the bridge hands to the host: IKX_String objects
// (released once) and JNI local references (deleted through the bridge; the
// main thread was attached natively, so a reference left behind is a leak).

class KxString {
 public:
  KxString() = default;
  ~KxString() { Reset(); }
  KxString(const KxString&) = delete;
  KxString& operator=(const KxString&) = delete;

  // For a bridge method's out argument; releases what was held.
  IKX_String** Out() {
    Reset();
    return &string_;
  }
  bool Empty() const { return string_ == nullptr; }
  // The text as UTF-8; empty when nothing is held.
  std::string Utf8() const;

 private:
  void Reset();
  IKX_String* string_ = nullptr;
};

template <typename Ref>
class LocalRef {
 public:
  explicit LocalRef(IKX_JavaVM* vm, Ref ref = nullptr) : vm_(vm), ref_(ref) {}
  ~LocalRef() { Reset(); }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;

  Ref* Out() {
    Reset();
    return &ref_;
  }
  Ref get() const { return ref_; }
  explicit operator bool() const { return ref_ != nullptr; }

 private:
  void Reset() {
    if (ref_ != nullptr) vm_->DeleteLocalRef(ref_);
    ref_ = nullptr;
  }
  IKX_JavaVM* vm_;
  Ref ref_;
};

// Loading the module at run time, as the product's runtime does (dlopen,
// LoadLibraryW on Windows), then the exports by name. The module is never
// unloaded: the JVM it starts keeps calling into it until the process ends.

using CreateJavaVMFn = decltype(&KX_CreateJavaVM);
using SetJavaVMDebugModeFn = decltype(&KX_SetJavaVMDebugMode);

struct LoadedModule {
  std::string path;                               // the file the loader mapped
  CreateJavaVMFn create_java_vm = nullptr;        // required
  SetJavaVMDebugModeFn set_debug_mode = nullptr;  // may be missing
};

// The module file to load when none is named: libkxjvm170.so (kxjvm170.dll)
// beside the executable, else in the installed library directory (../lib),
// else the bare name for the library search path.
std::string DefaultModulePath();

// requested: --module, else $KX_MODULE, else DefaultModulePath(). On failure
// *error names what was wrong, in one line.
bool LoadModule(const std::string& requested, LoadedModule* module, std::string* error);

// One use of the module: load it, create or join the JVM with
// KX_CreateJavaVM (kxhost's JVM options given through jvm_options_route.h),
// apply kxhost's logging options, and at the end release the bridge object
// and end the JVM as the java launcher does.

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
  bool launcher_mode = false;             // java's options added (no configured list)
  // The JVM's console output to the console, as under java (run): the
  // module's console mode; its -verbose:jni lines still go to the log.
  bool console_output = false;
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

// Small steps of the host's Java work, each through the bridge: class lookup,
// the last error's text, the text of a Java object, static method lookup.
// Failures come back as one-line texts for the caller to print.

// "a.b.C" and "a/b/C" both give "a/b/C", the form FindClass takes.
std::string SlashedClassName(const std::string& name);

// The text of the bridge's last error record, or a note that there is none.
std::string LastErrorText(IKX_JavaVM* vm);

// The class through JNI's FindClass (which initialises it); a failure
// leaves no exception pending and gives its text in *error.
bool FindJavaClass(IKX_JavaVM* vm, const std::string& name, LocalRef<jclass>* out,
                   std::string* error);

// The calling thread's environment from the bridge (GetJNIEnv).
JNIEnv* ThreadEnv(IKX_JavaVM* vm, std::string* error);

// The static method, looked up quietly: a missing method (or a class whose
// initialisation fails) gives *error and leaves no exception pending.
bool FindStaticMethod(IKX_JavaVM* vm, JNIEnv* env, jclass cls, const std::string& name,
                      const std::string& signature, jmethodID* out, std::string* error);

// The text of a Java string through the bridge's GetString.
bool JavaStringText(IKX_JavaVM* vm, jstring text, std::string* out);

// "null" for null, the text of a String, else what toString() gives (called
// through the bridge's CallObjectMethod on java/lang/Object).
bool JavaObjectText(IKX_JavaVM* vm, jobject object, std::string* out, std::string* error);

// The pending exception's toString() text, after printing its stack trace
// when describe is set (as the bridge does for its own calls); clears it.
// Empty when no exception is pending.
std::string TakeJavaException(IKX_JavaVM* vm, JNIEnv* env, bool describe);

// "-jar FILE": the jar is the class path, and its manifest's Main-Class is
// the class to run, read through the JVM's own java.util.jar.JarFile.

// A file that can be opened for reading.
bool IsReadableFile(const std::string& path);

// The Main-Class attribute of the jar's manifest. False with *error when the
// jar cannot be read or names no main class.
bool ReadMainClass(IKX_JavaVM* vm, const std::string& jar, std::string* main_class,
                   std::string* error);

// Versions: kxhost's own ("kxhost --version"), and the Java runtime's as
// the java launcher prints it (java.lang.VersionProps, called through JNI).

// "kxhost 17.0.0"
std::string KxhostVersionLine();

// The runtime's lines as java prints them, on standard output or error.
// False with *error when the runtime's text could not be had.
bool PrintJavaVersion(IKX_JavaVM* vm, bool to_stdout, std::string* error);

// What run and call share around the Java call: the start request made from
// the launcher options, the version output, the class from -jar.

// The host's class path is the jar of -jar, else the one of -cp.
StartRequest StartRequestFor(const CommandLine& line);

// The size the last option of the command line with this prefix ("-Xss",
// "-Xmx", "-Xms") gives, in the launcher's syntax; 0 when there is none.
std::size_t LastSizeOption(const CommandLine& line, const char* prefix);

// The stack of the thread that runs the JVM and main, as the java launcher
// sizes it: the last -Xss of the command line, else the JVM's default.
std::size_t MainThreadStack(const CommandLine& line);

// Checks made before the JVM starts: the jar of -jar must be readable.
// kExitOk, or the status of the message printed.
int CheckBeforeStart(const CommandLine& line);

// Prints the versions when the command line asks for them. True when the
// command ends there (-version, --version); *status is then its status.
bool ShowVersionIfAsked(const Session& session, const CommandLine& line, int* status);

// The class to use: the Main-Class of the -jar file, else the first argument.
// *rest is the index of the first argument after the class.
bool ClassToUse(const Session& session, const CommandLine& line, std::string* class_name,
                size_t* rest, std::string* error);

}  // namespace kxhost
