#include "tools/kxhost/run.h"

#include <cstdio>

#include "tools/kxhost/commands.h"
#include "tools/kxhost/module.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

namespace {

constexpr char kHelperClass[] = "sun/launcher/LauncherHelper";
constexpr char kArgsMain[] = "([Ljava/lang/String;)V";
constexpr char kNoArgsMain[] = "()V";

jstring NewJavaString(JNIEnv* env, const std::string& text) {
  std::u16string wide = Utf8ToUtf16(text);
  return env->NewString(reinterpret_cast<const jchar*>(wide.data()),
                        static_cast<jsize>(wide.size()));
}

jobjectArray MakeArguments(JNIEnv* env, const std::vector<std::string>& texts) {
  jclass string_class = env->FindClass("java/lang/String");
  if (string_class == nullptr) return nullptr;
  jobjectArray array = env->NewObjectArray(static_cast<jsize>(texts.size()), string_class, nullptr);
  env->DeleteLocalRef(string_class);
  for (size_t i = 0; array != nullptr && i < texts.size(); ++i) {
    jstring text = NewJavaString(env, texts[i]);
    if (text == nullptr) return nullptr;
    env->SetObjectArrayElement(array, static_cast<jsize>(i), text);
    env->DeleteLocalRef(text);
  }
  return array;
}

// The helper's own answer on the form of main (JDK 21 and later); absent
// where it has none: there the one form is static main(String[]).
bool HelperFlag(JNIEnv* env, jclass helper, const char* name, bool absent) {
  jfieldID field = env->GetStaticFieldID(helper, name, "Z");
  if (field == nullptr) {
    env->ExceptionClear();
    return absent;
  }
  return env->GetStaticBooleanField(helper, field) == JNI_TRUE;
}

// main in the form the helper validated. Any exception stays pending.
void InvokeMain(JNIEnv* env, jclass helper, jclass main_class, jobjectArray args) {
  bool is_static = HelperFlag(env, helper, "isStaticMain", true);
  bool no_args = HelperFlag(env, helper, "noArgMain", false);
  const char* signature = no_args ? kNoArgsMain : kArgsMain;
  if (is_static) {
    jmethodID main = env->GetStaticMethodID(main_class, "main", signature);
    if (main == nullptr) return;
    if (no_args) {
      env->CallStaticVoidMethod(main_class, main);
    } else {
      env->CallStaticVoidMethod(main_class, main, args);
    }
    return;
  }
  jmethodID constructor = env->GetMethodID(main_class, "<init>", "()V");
  if (constructor == nullptr) return;
  jobject instance = env->NewObject(main_class, constructor);
  if (instance == nullptr) return;
  jmethodID main = env->GetMethodID(main_class, "main", signature);
  if (main != nullptr) {
    if (no_args) {
      env->CallVoidMethod(instance, main);
    } else {
      env->CallVoidMethod(instance, main, args);
    }
  }
  env->DeleteLocalRef(instance);
}

// What the JVM does with an exception left pending when the launcher's
// main thread detaches: Thread.dispatchUncaughtException, which hands it to
// the thread's handler (the default handler, else the thread group's
// "Exception in thread "main" ..." report).
void DispatchUncaught(JNIEnv* env, bool* out_of_memory) {
  jthrowable thrown = env->ExceptionOccurred();
  env->ExceptionClear();
  jclass memory_error = env->FindClass("java/lang/OutOfMemoryError");
  *out_of_memory = memory_error != nullptr && env->IsInstanceOf(thrown, memory_error);
  env->ExceptionClear();
  env->DeleteLocalRef(memory_error);
  jclass thread_class = env->FindClass("java/lang/Thread");
  jmethodID current =
      thread_class != nullptr
          ? env->GetStaticMethodID(thread_class, "currentThread", "()Ljava/lang/Thread;")
          : nullptr;
  jmethodID dispatch =
      current != nullptr
          ? env->GetMethodID(thread_class, "dispatchUncaughtException", "(Ljava/lang/Throwable;)V")
          : nullptr;
  jobject thread =
      dispatch != nullptr ? env->CallStaticObjectMethod(thread_class, current) : nullptr;
  if (thread != nullptr) {
    env->CallVoidMethod(thread, dispatch, thrown);
  } else {
    env->ExceptionClear();
    env->Throw(thrown);
    env->ExceptionDescribe();
  }
  // The JVM ignores what the handler itself throws.
  env->ExceptionClear();
  env->DeleteLocalRef(thread);
  env->DeleteLocalRef(thread_class);
  env->DeleteLocalRef(thrown);
}

}  // namespace

void ShowSettings(JNIEnv* env, const std::string& option, jlong initial_heap, jlong max_heap,
                  jlong stack) {
  jclass helper = env->FindClass(kHelperClass);
  jmethodID show = helper != nullptr
                       ? env->GetStaticMethodID(helper, "showSettings", "(ZLjava/lang/String;JJJ)V")
                       : nullptr;
  jstring text = show != nullptr ? NewJavaString(env, option) : nullptr;
  if (text != nullptr)
    env->CallStaticVoidMethod(helper, show, JNI_TRUE, text, initial_heap, max_heap, stack);
  env->ExceptionClear();
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(helper);
}

void PrintUsage(JNIEnv* env, const std::string& program, Usage usage, bool to_stderr) {
  jclass helper = env->FindClass(kHelperClass);
  if (helper == nullptr) {
    env->ExceptionClear();
    return;
  }
  // Since JDK 22 java prints a short usage when no class is given.
  const char* name = usage == Usage::kExtra ? "printXUsageMessage" : "printHelpMessage";
  jmethodID print = nullptr;
  if (usage == Usage::kNoClass) {
    print = env->GetStaticMethodID(helper, "printConciseUsageMessage", "(Z)V");
    env->ExceptionClear();
  }
  if (print == nullptr) print = env->GetStaticMethodID(helper, name, "(Z)V");
  jmethodID init = env->GetStaticMethodID(helper, "initHelpMessage", "(Ljava/lang/String;)V");
  jstring text = init != nullptr && print != nullptr ? NewJavaString(env, program) : nullptr;
  if (text != nullptr) {
    env->CallStaticVoidMethod(helper, init, text);
    if (!env->ExceptionCheck())
      env->CallStaticVoidMethod(helper, print, to_stderr ? JNI_TRUE : JNI_FALSE);
  }
  env->ExceptionClear();
  env->DeleteLocalRef(text);
  env->DeleteLocalRef(helper);
}

bool IsSourceFile(const std::string& what) {
  const std::string tail = ".java";
  return what.size() > tail.size() &&
         what.compare(what.size() - tail.size(), tail.size(), tail) == 0 &&
         sys::IsRegularFile(what);
}

std::string SourceLauncherEntry(JNIEnv* env) {
  // SourceLauncher since JDK 22, Main before.
  for (const char* name :
       {"com/sun/tools/javac/launcher/SourceLauncher", "com/sun/tools/javac/launcher/Main"}) {
    jclass found = env->FindClass(name);
    env->ExceptionClear();
    if (found == nullptr) continue;
    env->DeleteLocalRef(found);
    std::string dotted = name;
    for (char& c : dotted) c = c == '/' ? '.' : c;
    return "jdk.compiler/" + dotted;
  }
  return std::string();
}

jlong LargestHeap(JNIEnv* env) {
  jclass runtime_class = env->FindClass("java/lang/Runtime");
  jmethodID get = runtime_class != nullptr
                      ? env->GetStaticMethodID(runtime_class, "getRuntime", "()Ljava/lang/Runtime;")
                      : nullptr;
  jmethodID max = get != nullptr ? env->GetMethodID(runtime_class, "maxMemory", "()J") : nullptr;
  jobject runtime = max != nullptr ? env->CallStaticObjectMethod(runtime_class, get) : nullptr;
  jlong bytes = runtime != nullptr ? env->CallLongMethod(runtime, max) : -1;
  if (env->ExceptionCheck()) bytes = -1;
  env->ExceptionClear();
  env->DeleteLocalRef(runtime);
  env->DeleteLocalRef(runtime_class);
  return bytes;
}

bool HasLauncherHelper(JNIEnv* env) {
  jclass helper = env->FindClass(kHelperClass);
  env->ExceptionClear();
  if (helper == nullptr) return false;
  env->DeleteLocalRef(helper);
  return true;
}

int RunPlainMain(JNIEnv* env, const std::string& class_name, const std::vector<std::string>& args,
                 bool* out_of_memory) {
  *out_of_memory = false;
  std::string slashed = class_name;
  for (char& c : slashed) c = c == '.' ? '/' : c;
  jclass main_class = env->FindClass(slashed.c_str());
  if (main_class == nullptr) {
    env->ExceptionClear();
    std::fprintf(stderr, "Error: Could not find or load main class %s\n", class_name.c_str());
    return kExitFailure;
  }
  jmethodID main = env->GetStaticMethodID(main_class, "main", kArgsMain);
  if (main == nullptr && !env->ExceptionCheck()) {
    std::fprintf(stderr,
                 "Error: Main method not found in class %s, please define the main method as:\n"
                 "   public static void main(String[] args)\n",
                 class_name.c_str());
    env->DeleteLocalRef(main_class);
    return kExitFailure;
  }
  jobjectArray array = main != nullptr ? MakeArguments(env, args) : nullptr;
  std::fflush(stdout);
  if (array != nullptr) env->CallStaticVoidMethod(main_class, main, array);
  bool thrown = env->ExceptionCheck() == JNI_TRUE;
  if (thrown) DispatchUncaught(env, out_of_memory);
  env->DeleteLocalRef(array);
  env->DeleteLocalRef(main_class);
  return thrown || array == nullptr ? kExitFailure : kExitOk;
}

int RunJavaMain(JNIEnv* env, MainSource source, const std::string& what,
                const std::vector<std::string>& args, bool* out_of_memory) {
  *out_of_memory = false;
  jclass helper = env->FindClass(kHelperClass);
  jmethodID check = helper != nullptr
                        ? env->GetStaticMethodID(helper, "checkAndLoadMain",
                                                 "(ZILjava/lang/String;)Ljava/lang/Class;")
                        : nullptr;
  if (check == nullptr) {
    env->ExceptionClear();
    return Report(kExitFailure,
                  "this Java runtime has no launcher helper (" + std::string(kHelperClass) + ")");
  }
  jstring name = NewJavaString(env, what);
  // The helper prints why a class cannot be used and ends the JVM with 1.
  auto main_class = static_cast<jclass>(
      env->CallStaticObjectMethod(helper, check, JNI_TRUE, static_cast<jint>(source), name));
  env->DeleteLocalRef(name);
  jobjectArray array = main_class != nullptr ? MakeArguments(env, args) : nullptr;
  std::fflush(stdout);
  if (array != nullptr) InvokeMain(env, helper, main_class, array);
  bool thrown = env->ExceptionCheck() == JNI_TRUE;
  if (thrown) DispatchUncaught(env, out_of_memory);
  int status = thrown || array == nullptr ? kExitFailure : kExitOk;
  env->DeleteLocalRef(array);
  env->DeleteLocalRef(main_class);
  env->DeleteLocalRef(helper);
  return status;
}

// kxhost run: main of a class or of a jar's Main-Class, with the command
// line's remaining arguments, as the java launcher runs it.

namespace {

// After an OutOfMemoryError: which heap it was, and where a smaller one
// than java's came from.
void ReportHeap(JNIEnv* env, const CommandLine& line) {
  const jlong bytes = LargestHeap(env);
  if (bytes < 0) return;
  std::string text = "the Java heap is at most " + std::to_string(bytes / (1024 * 1024)) + " MB";
  if (line.global.product_defaults) {
    text +=
        " (the product's built-in -Xmx128m under --product-defaults; without it kxhost "
        "gives java's largest heap, and -Xmx sets one)";
  } else {
    text += " (-Xmx sets a larger one)";
  }
  Report(kExitFailure, text);
}

// A JVM that is not the JDK's: a class, or the Main-Class of a jar.
int RunWithoutHelper(const Session& session, JNIEnv* env, const CommandLine& line,
                     bool* out_of_memory) {
  std::string class_name;
  size_t rest = 0;
  std::string error;
  if (!line.main_module.empty()) return Report(kExitFailure, "this Java runtime has no modules");
  if (!ClassToUse(session, line, &class_name, &rest, &error)) return Report(kExitFailure, error);
  std::vector<std::string> args(line.arguments.begin() + static_cast<long>(rest),
                                line.arguments.end());
  return RunPlainMain(env, class_name, args, out_of_memory);
}

// Everything between the start and the end of the JVM; every JNI reference
// made here is gone when it returns.
// What java does before it runs a class: -XshowSettings, the versions,
// and its usage when asked or when there is no class. True when the
// command ends there, with *status.
bool BeforeMain(const Session& session, JNIEnv* env, const CommandLine& line, int* status) {
  if (!line.show_settings.empty()) {
    ShowSettings(env, line.show_settings, static_cast<jlong>(LastSizeOption(line, "-Xms")),
                 static_cast<jlong>(LastSizeOption(line, "-Xmx")),
                 static_cast<jlong>(LastSizeOption(line, "-Xss")));
  }
  if (ShowVersionIfAsked(session, line, status)) return true;
  const bool no_class = line.arguments.empty() && line.jar_file.empty() && line.main_module.empty();
  if (line.java_help == CommandLine::JavaHelp::kNone && !no_class) return false;
  Usage usage = line.java_help == CommandLine::JavaHelp::kNone   ? Usage::kNoClass
                : line.java_help == CommandLine::JavaHelp::kHelp ? Usage::kHelp
                                                                 : Usage::kExtra;
  PrintUsage(env, "kxhost run", usage, line.java_help != CommandLine::JavaHelp::kExtraOut);
  *status = line.java_help == CommandLine::JavaHelp::kNone ? kExitFailure : kExitOk;
  return true;
}

int RunJava(const Session& session, const CommandLine& line) {
  int status = kExitOk;
  std::string error;
  JNIEnv* env = ThreadEnv(session.vm(), &error);
  if (env == nullptr) return Report(kExitFailure, error);
  if (BeforeMain(session, env, line, &status)) return status;
  bool out_of_memory = false;
  if (!HasLauncherHelper(env)) {
    status = RunWithoutHelper(session, env, line, &out_of_memory);
  } else if (!line.jar_file.empty()) {
    status = RunJavaMain(env, MainSource::kJar, line.jar_file, line.arguments, &out_of_memory);
  } else if (!line.main_module.empty()) {
    status =
        RunJavaMain(env, MainSource::kModule, line.main_module, line.arguments, &out_of_memory);
  } else if (IsSourceFile(line.arguments[0])) {
    // The source launcher's arguments are the file and the program's.
    const std::string entry = SourceLauncherEntry(env);
    if (entry.empty()) return Report(kExitFailure, "this Java runtime cannot run source files");
    status = RunJavaMain(env, MainSource::kSourceFile, entry, line.arguments, &out_of_memory);
  } else {
    std::vector<std::string> args(line.arguments.begin() + 1, line.arguments.end());
    status = RunJavaMain(env, MainSource::kClass, line.arguments[0], args, &out_of_memory);
  }
  if (out_of_memory) ReportHeap(env, line);
  return status;
}

}  // namespace

int RunCommand(const CommandLine& line) {
  if (line.jar_file.empty() && !line.arguments.empty() && line.arguments[0].empty()) {
    return Report(kExitUsage, "run: CLASS is empty");
  }
  int status = CheckBeforeStart(line);
  if (status != kExitOk) return status;
  std::unique_ptr<Session> session = Session::Start(line.global, StartRequestFor(line));
  if (!session->started()) return session->ReportFailure();
  status = RunJava(*session, line);
  return session->Finish(status);
}

}  // namespace kxhost
