#include "tools/kxhost/java_helpers.h"

#include <algorithm>

#include "tools/kxhost/text.h"

namespace kxhost {

// JNI wants "java/lang/String" where users write "java.lang.String"; a name already in slashes
// passes unchanged.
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
  // The lookup can initialize the class, so a static initializer that throws also ends up here;
  // the exception is cleared before returning.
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
  // Gives the same text as Java's own string conversion of null, and avoids a call on a null
  // object.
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

// An empty result means that no exception was pending, so a real one must always yield some text,
// hence the fallback below. With describe set, the JVM also prints the exception and its stack
// trace.
std::string TakeJavaException(IKX_JavaVM* vm, JNIEnv* env, bool describe) {
  jthrowable thrown = env->ExceptionOccurred();
  if (thrown == nullptr) return std::string();
  if (describe) env->ExceptionDescribe();
  // Must come after ExceptionDescribe, which needs the pending exception, and before toString(),
  // which may not be called while one is pending. The local reference keeps the object reachable
  // after the clearing.
  env->ExceptionClear();
  std::string text;
  std::string ignored;
  if (!JavaObjectText(vm, thrown, &text, &ignored) || text.empty()) text = "a Java exception";
  env->DeleteLocalRef(thrown);
  return text;
}

}  // namespace kxhost
