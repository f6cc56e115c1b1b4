// kxhost run: the static main(String[]) of a class, with the command line's
// remaining arguments as its String[].
#include <cstdio>

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/commands.h"
#include "tools/kxhost/exit_status.h"
#include "tools/kxhost/java_helpers.h"
#include "tools/kxhost/launch.h"
#include "tools/kxhost/session.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

constexpr char kMainSignature[] = "([Ljava/lang/String;)V";
constexpr jint kPublicModifier = 0x0001;  // java.lang.reflect.Modifier.PUBLIC

// The String[] for main, made through the bridge.
bool MakeArgumentArray(IKX_JavaVM* vm, const std::vector<std::string>& texts,
                       LocalRef<jobjectArray>* out, std::string* error) {
  if (vm->NewStringArray(out->Out(), static_cast<int32_t>(texts.size())) < 0 || !*out) {
    *error = "cannot make the argument array: " + LastErrorText(vm);
    return false;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    LocalRef<jstring> text(vm);
    if (vm->NewString(text.Out(), Utf8ToUtf16(texts[i]).c_str()) < 0 || !text ||
        vm->SetObjectArrayElement(out->get(), static_cast<int32_t>(i), text.get()) < 0) {
      *error = "cannot pass argument " + std::to_string(i + 1) + ": " + LastErrorText(vm);
      return false;
    }
  }
  return true;
}

// main must be public, as for the java launcher.
bool IsPublic(IKX_JavaVM* vm, JNIEnv* env, jclass cls, jmethodID method) {
  LocalRef<jobject> reflected(vm, env->ToReflectedMethod(cls, method, JNI_TRUE));
  LocalRef<jclass> method_class(vm);
  int32_t modifiers = kPublicModifier;
  if (reflected && vm->FindClass(method_class.Out(), "java/lang/reflect/Method") >= 0) {
    vm->CallIntMethod(&modifiers, method_class.get(), reflected.get(), "getModifiers", "()I");
  }
  env->ExceptionClear();
  return (modifiers & kPublicModifier) != 0;
}

// main(String[]) of the class; 0 when it returns, 1 when it throws (the
// launcher's status) or cannot be run.
int RunMain(IKX_JavaVM* vm, const std::string& class_name, const std::vector<std::string>& args) {
  std::string error;
  LocalRef<jclass> cls(vm);
  if (!FindJavaClass(vm, class_name, &cls, &error)) return Report(kExitFailure, error);
  JNIEnv* env = ThreadEnv(vm, &error);
  if (env == nullptr) return Report(kExitFailure, error);
  jmethodID method = nullptr;
  if (!FindStaticMethod(vm, env, cls.get(), "main", kMainSignature, &method, &error) ||
      !IsPublic(vm, env, cls.get(), method)) {
    return Report(kExitFailure,
                  "class " + class_name + " has no method public static void main(String[])");
  }
  LocalRef<jobjectArray> array(vm);
  if (!MakeArgumentArray(vm, args, &array, &error)) return Report(kExitFailure, error);
  std::fflush(stdout);
  if (vm->CallStaticVoidMethod(cls.get(), "main", kMainSignature, array.get()) < 0) {
    return Report(kExitFailure, LastErrorText(vm));
  }
  return kExitOk;
}

// Everything between the start and the end of the JVM; every JNI reference
// made here is gone when it returns.
int RunJava(const Session& session, const CommandLine& line) {
  int status = kExitOk;
  if (ShowVersionIfAsked(session, line, &status)) return status;
  std::string class_name;
  size_t rest = 0;
  std::string error;
  if (!ClassToUse(session, line, &class_name, &rest, &error)) return Report(kExitFailure, error);
  std::vector<std::string> args(line.arguments.begin() + static_cast<long>(rest),
                                line.arguments.end());
  return RunMain(session.vm(), class_name, args);
}

}  // namespace

int RunCommand(const CommandLine& line) {
  if (line.jarFile.empty() && !line.arguments.empty() && line.arguments[0].empty()) {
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
