#include "tools/kxhost/module.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/product_table.h"
#include "tools/kxhost/info.h"
#include "tools/kxhost/jvm_output.h"
#include "tools/kxhost/launcher_options.h"
#include "tools/kxhost/run.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

void KxString::Reset() {
  if (string_ != nullptr) string_->Release();
  string_ = nullptr;
}

std::string KxString::Utf8() const {
  if (string_ == nullptr) return std::string();
  const char16_t* text = nullptr;
  int32_t length = 0;
  if (string_->GetText(&text) < 0 || text == nullptr) return std::string();
  if (string_->GetLength(&length) < 0 || length < 1) return std::string();
  // The length counts the terminator.
  return Utf16ToUtf8(std::u16string_view(text, static_cast<size_t>(length - 1)));
}

std::string DefaultModulePath() {
  const std::string directory = sys::ExecutableDirectory();
  const std::string name = Utf16ToUtf8(kx_product::kOwnModuleName);
  if (!directory.empty()) {
    // The build's layout (all in one folder), then the installed one. The
    // installed path is also kxhost's RUNPATH, but a loader search from
    // dlopen does not see that under every interposer (the sanitizers').
    if (sys::IsRegularFile(directory + sys::kDirSeparator + name)) {
      return directory + sys::kDirSeparator + name;
    }
#ifdef KXHOST_LIBDIR_FROM_BINDIR
    const std::string installed =
        directory + sys::kDirSeparator + KXHOST_LIBDIR_FROM_BINDIR + sys::kDirSeparator + name;
    if (sys::IsRegularFile(installed)) return installed;
#endif
  }
  return name;
}

bool LoadModule(const std::string& requested, LoadedModule* module, std::string* error) {
  std::string path = requested;
  if (path.empty()) {
    const std::string from_environment = sys::GetEnv("KX_MODULE").value_or("");
    path = !from_environment.empty() ? from_environment : DefaultModulePath();
  }
  std::string why;
  void* handle = sys::OpenLibrary(path, &why);
  if (handle == nullptr) {
    *error = "cannot load the module " + path + ": " + why;
    return false;
  }
  void* create = sys::LibrarySymbol(handle, "KX_CreateJavaVM");
  if (create == nullptr) {
    *error = "the module " + path + " does not export KX_CreateJavaVM";
    return false;
  }
  module->create_java_vm = reinterpret_cast<CreateJavaVMFn>(create);
  module->set_debug_mode =
      reinterpret_cast<SetJavaVMDebugModeFn>(sys::LibrarySymbol(handle, "KX_SetJavaVMDebugMode"));
  module->path = sys::LibraryFileOf(create, path);
  return true;
}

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
  // In console mode they reach the console themselves.
  std::optional<PrivateLogFolder> private_log;
  if (!options.logging && !request.console_output) private_log.emplace();
  const bool private_start_log = private_log && private_log->active();
  if (!options.logging && !private_start_log && session->module_.set_debug_mode != nullptr) {
    session->module_.set_debug_mode(0);
  }
  std::u16string class_path = request.class_path ? Utf8ToUtf16(*request.class_path) : u"";
  LogWatch log(private_start_log ? private_log->LogFile() : DefaultLogFile());
  std::fflush(stdout);
  HRESULT result;
  {
    JvmOptionsRoute route(request.jvm_options, request.launcher_mode);
    ClassPathVariable variable(request.class_path.has_value());
    // The module's console mode for this JVM only: programs that the Java
    // code starts do not inherit it.
    std::optional<sys::ScopedEnv> console;
    if (request.console_output) console.emplace(Utf16ToUtf8(kx_product::kConsoleModeVariable), "1");
    result = session->module_.create_java_vm(&session->vm_,
                                             request.class_path ? class_path.c_str() : nullptr);
    if (private_log) private_log->Restore();
  }
  if (result < 0 || session->vm_ == nullptr) {
    session->vm_ = nullptr;
    std::vector<std::string> added = AddedPathEntries(session->path_before_, PathNow());
    if (!sys::LoadedJvmLibrary().empty()) {
      session->Fail(StartStep::kStartJvm, result, "the Java VM did not start");
      // In console mode the JVM's words are on the console already.
      if (!request.console_output) {
        session->outcome_.jvm_messages = log.NewLines(kShownJvmMessages);
        if (!private_start_log) session->outcome_.log_file = log.path();
      }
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

std::string SlashedClassName(const std::string& name) {
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '.', '/');
  return slashed;
}

std::string LastErrorText(IKX_JavaVM* vm) {
  KxString text;
  if (vm->GetLastErrorText(text.Out()) < 0 || text.Empty())
    return "(the bridge gave no error text)";
  std::string utf8 = text.Utf8();
  return utf8.empty() ? "(the bridge gave an empty error text)" : utf8;
}

bool FindJavaClass(IKX_JavaVM* vm, const std::string& name, LocalRef<jclass>* out,
                   std::string* error) {
  JNIEnv* env = ThreadEnv(vm, error);
  if (env == nullptr) return false;
  *out->Out() = env->FindClass(SlashedClassName(name).c_str());
  std::string thrown = TakeJavaException(vm, env, false);
  if (*out && thrown.empty()) return true;
  *error = "cannot load class " + name + ": " + (thrown.empty() ? "not found" : thrown);
  return false;
}

JNIEnv* ThreadEnv(IKX_JavaVM* vm, std::string* error) {
  JNIEnv* env = nullptr;
  if (vm->GetJNIEnv(&env) < 0 || env == nullptr) {
    *error = "the bridge gave no JNI environment: " + LastErrorText(vm);
    return nullptr;
  }
  return env;
}

bool FindStaticMethod(IKX_JavaVM* vm, JNIEnv* env, jclass cls, const std::string& name,
                      const std::string& signature, jmethodID* out, std::string* error) {
  *out = env->GetStaticMethodID(cls, name.c_str(), signature.c_str());
  if (*out != nullptr && !env->ExceptionCheck()) return true;
  std::string text = TakeJavaException(vm, env, false);
  *error = "no static method " + name + signature + (text.empty() ? "" : ": " + text);
  *out = nullptr;
  return false;
}

bool JavaStringText(IKX_JavaVM* vm, jstring text, std::string* out) {
  KxString string;
  if (vm->GetString(string.Out(), text) < 0 || string.Empty()) return false;
  *out = string.Utf8();
  return true;
}

bool JavaObjectText(IKX_JavaVM* vm, jobject object, std::string* out, std::string* error) {
  if (object == nullptr) {
    *out = "null";
    return true;
  }
  // A String's toString() is the string itself, so one call serves all.
  LocalRef<jclass> object_class(vm);
  if (vm->FindClass(object_class.Out(), "java/lang/Object") < 0) {
    *error = LastErrorText(vm);
    return false;
  }
  LocalRef<jobject> text(vm);
  if (vm->CallObjectMethod(text.Out(), object_class.get(), object, "toString",
                           "()Ljava/lang/String;") < 0) {
    *error = "toString() failed: " + LastErrorText(vm);
    return false;
  }
  if (!text) {
    *out = "null";
    return true;
  }
  if (!JavaStringText(vm, static_cast<jstring>(text.get()), out)) {
    *error = "cannot read the text of toString()";
    return false;
  }
  return true;
}

std::string TakeJavaException(IKX_JavaVM* vm, JNIEnv* env, bool describe) {
  jthrowable thrown = env->ExceptionOccurred();
  if (thrown == nullptr) return std::string();
  if (describe) env->ExceptionDescribe();
  env->ExceptionClear();
  std::string text;
  std::string ignored;
  if (!JavaObjectText(vm, thrown, &text, &ignored) || text.empty()) text = "a Java exception";
  env->DeleteLocalRef(thrown);
  return text;
}

namespace {

// One instance call that returns an object; false with *error on an
// exception (which is cleared).
bool CallObject(IKX_JavaVM* vm, JNIEnv* env, jobject target, const char* name,
                const char* signature, jvalue* args, LocalRef<jobject>* out, std::string* error) {
  LocalRef<jclass> cls(vm, env->GetObjectClass(target));
  jmethodID method = env->GetMethodID(cls.get(), name, signature);
  if (method != nullptr) *out->Out() = env->CallObjectMethodA(target, method, args);
  std::string thrown = TakeJavaException(vm, env, false);
  if (method != nullptr && thrown.empty()) return true;
  *error = thrown.empty() ? std::string("no method ") + name : thrown;
  return false;
}

bool OpenJar(IKX_JavaVM* vm, JNIEnv* env, const std::string& jar, LocalRef<jobject>* out,
             std::string* error) {
  LocalRef<jclass> cls(vm);
  if (!FindJavaClass(vm, "java.util.jar.JarFile", &cls, error)) return false;
  LocalRef<jstring> name(vm);
  if (vm->NewString(name.Out(), Utf8ToUtf16(jar).c_str()) < 0 || !name) {
    *error = LastErrorText(vm);
    return false;
  }
  jmethodID open = env->GetMethodID(cls.get(), "<init>", "(Ljava/lang/String;)V");
  if (open != nullptr) *out->Out() = env->NewObject(cls.get(), open, name.get());
  std::string thrown = TakeJavaException(vm, env, false);
  if (*out && thrown.empty()) return true;
  *error = thrown.empty() ? "cannot open it" : thrown;
  return false;
}

void CloseJar(IKX_JavaVM* vm, JNIEnv* env, jobject file) {
  LocalRef<jclass> cls(vm, env->GetObjectClass(file));
  jmethodID close = env->GetMethodID(cls.get(), "close", "()V");
  if (close != nullptr) env->CallVoidMethod(file, close);
  TakeJavaException(vm, env, false);
}

}  // namespace

bool IsReadableFile(const std::string& path) { return sys::IsReadableFile(path); }

bool ReadMainClass(IKX_JavaVM* vm, const std::string& jar, std::string* main_class,
                   std::string* error) {
  JNIEnv* env = ThreadEnv(vm, error);
  if (env == nullptr) return false;
  LocalRef<jobject> file(vm);
  LocalRef<jobject> manifest(vm);
  LocalRef<jobject> attributes(vm);
  LocalRef<jobject> value(vm);
  LocalRef<jstring> key(vm);
  std::string why;
  bool read = OpenJar(vm, env, jar, &file, &why) &&
              CallObject(vm, env, file.get(), "getManifest", "()Ljava/util/jar/Manifest;", nullptr,
                         &manifest, &why);
  if (read && manifest) {
    read = CallObject(vm, env, manifest.get(), "getMainAttributes", "()Ljava/util/jar/Attributes;",
                      nullptr, &attributes, &why) &&
           vm->NewString(key.Out(), u"Main-Class") >= 0 && key;
    jvalue args[1];
    args[0].l = key.get();
    read = read && CallObject(vm, env, attributes.get(), "getValue",
                              "(Ljava/lang/String;)Ljava/lang/String;", args, &value, &why);
  }
  if (file) CloseJar(vm, env, file.get());
  if (!read) {
    *error = "cannot read the jar file " + jar + ": " + why;
    return false;
  }
  if (!value || !JavaStringText(vm, static_cast<jstring>(value.get()), main_class) ||
      main_class->empty()) {
    *error = "no Main-Class in the manifest of " + jar;
    return false;
  }
  return true;
}

std::string KxhostVersionLine() { return std::string("kxhost ") + KXHOST_VERSION; }

bool PrintJavaVersion(IKX_JavaVM* vm, bool to_stdout, std::string* error) {
  std::fflush(stdout);
  JNIEnv* env = ThreadEnv(vm, error);
  if (env == nullptr) return false;
  // The launcher's own text: VersionProps.print(err) is not public, which
  // JNI does not check.
  LocalRef<jclass> props(vm);
  if (!FindJavaClass(vm, "java.lang.VersionProps", &props, error)) return false;
  jmethodID print = nullptr;
  if (!FindStaticMethod(vm, env, props.get(), "print", "(Z)V", &print, error)) return false;
  env->CallStaticVoidMethod(props.get(), print, to_stdout ? JNI_FALSE : JNI_TRUE);
  std::string thrown = TakeJavaException(vm, env, false);
  if (thrown.empty()) return true;
  *error = "cannot print the Java version: " + thrown;
  return false;
}

namespace {

// HotSpot's default Java thread stack on the 64-bit systems (ThreadStackSize),
// which the launcher gives main when no -Xss is given.
constexpr std::size_t kDefaultJavaStack = 1024 * 1024;
// The launcher's floor, so that the JVM's start-up does not overflow.
constexpr std::size_t kSmallestStack = 64 * 1024;

// "16m", "512k", "1048576": the launcher's size syntax; false when it is not one.
bool ParseSize(const std::string& text, std::size_t* bytes) {
  size_t digits = 0;
  std::size_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (value > (SIZE_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::size_t>(text[digits++] - '0');
  }
  if (digits == 0 || text.size() > digits + 1) return false;
  int shift = 0;
  if (text.size() == digits + 1) {
    switch (text[digits]) {
      case 'k':
      case 'K':
        shift = 10;
        break;
      case 'm':
      case 'M':
        shift = 20;
        break;
      case 'g':
      case 'G':
        shift = 30;
        break;
      default:
        return false;
    }
  }
  if (shift != 0 && value > (SIZE_MAX >> shift)) return false;
  *bytes = value << shift;
  return true;
}

}  // namespace

std::size_t LastSizeOption(const CommandLine& line, const char* prefix) {
  const size_t length = std::char_traits<char>::length(prefix);
  std::size_t size = 0;
  for (const std::string& option : line.jvm_options) {
    std::size_t bytes = 0;
    if (option.compare(0, length, prefix) == 0 && ParseSize(option.substr(length), &bytes)) {
      size = bytes;
    }
  }
  return size;
}

std::size_t MainThreadStack(const CommandLine& line) {
  const std::size_t stack = LastSizeOption(line, "-Xss");
  if (stack == 0) return kDefaultJavaStack;
  return stack < kSmallestStack ? kSmallestStack : stack;
}

StartRequest StartRequestFor(const CommandLine& line) {
  StartRequest request;
  if (!line.jar_file.empty()) {
    request.class_path = line.jar_file;
  } else if (line.has_class_path) {
    request.class_path = ExpandClassPath(line.class_path);
  }
  request.jvm_options = LauncherAdditions(line);
  request.launcher_mode = !request.jvm_options.empty();
  request.jvm_options.insert(request.jvm_options.end(), line.jvm_options.begin(),
                             line.jvm_options.end());
  if (line.command == Command::kRun && line.jar_file.empty() && line.main_module.empty() &&
      !line.arguments.empty() && IsSourceFile(line.arguments[0])) {
    request.jvm_options.push_back("--add-modules=ALL-DEFAULT");
  }
  request.console_output = line.command == Command::kRun;
  if (line.command == Command::kRun) {
    // What the java launcher tells the JVM about itself and the program
    // (jps and jcmd show the command).
    std::string command = !line.jar_file.empty() ? line.jar_file : line.main_module;
    for (const std::string& word : line.arguments) {
      command += command.empty() ? word : " " + word;
    }
    request.jvm_options.push_back("-Dsun.java.command=" + command);
    request.jvm_options.push_back("-Dsun.java.launcher=SUN_STANDARD");
    if (!line.main_module.empty()) {
      request.jvm_options.push_back("-Djdk.module.main=" +
                                    line.main_module.substr(0, line.main_module.find('/')));
    }
  }
  return request;
}

int CheckBeforeStart(const CommandLine& line) {
  if (!line.jar_file.empty() && !IsReadableFile(line.jar_file)) {
    // The java launcher's own words.
    std::fprintf(stderr, "Error: Unable to access jarfile %s\n", line.jar_file.c_str());
    return kExitFailure;
  }
  return kExitOk;
}

bool ShowVersionIfAsked(const Session& session, const CommandLine& line, int* status) {
  if (line.java_version == VersionRequest::kNone) return false;
  std::string error;
  bool printed = PrintJavaVersion(session.vm(), line.java_version_to_stdout, &error);
  if (!printed) *status = Report(kExitFailure, error);
  if (line.java_version == VersionRequest::kPrintAndEnd) {
    if (printed) *status = kExitOk;
    return true;
  }
  return !printed;
}

bool ClassToUse(const Session& session, const CommandLine& line, std::string* class_name,
                size_t* rest, std::string* error) {
  if (line.jar_file.empty()) {
    *class_name = line.arguments[0];
    *rest = 1;
    return true;
  }
  *rest = 0;
  return ReadMainClass(session.vm(), line.jar_file, class_name, error);
}

}  // namespace kxhost
