#include "tools/kxhost/jvm_facts.h"

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/java_helpers.h"

namespace kxhost {
namespace {

// A static method with an object result; null after an exception (cleared).
jobject CallStaticObject(IKX_JavaVM* vm, JNIEnv* env, const char* class_name, const char* name,
                         const char* signature) {
  LocalRef<jclass> cls(vm);
  std::string error;
  if (!FindJavaClass(vm, class_name, &cls, &error)) return nullptr;
  jmethodID method = env->GetStaticMethodID(cls.get(), name, signature);
  jobject result = method != nullptr ? env->CallStaticObjectMethod(cls.get(), method) : nullptr;
  if (!TakeJavaException(vm, env, false).empty()) return nullptr;
  return result;
}

// An instance method of the object's class; null after an exception.
jobject CallObject(IKX_JavaVM* vm, JNIEnv* env, jobject target, const char* name,
                   const char* signature, jint index = -1) {
  if (target == nullptr) return nullptr;
  LocalRef<jclass> cls(vm, env->GetObjectClass(target));
  jmethodID method = env->GetMethodID(cls.get(), name, signature);
  jobject result = nullptr;
  if (method != nullptr) {
    result = index < 0 ? env->CallObjectMethod(target, method)
                       : env->CallObjectMethod(target, method, index);
  }
  if (!TakeJavaException(vm, env, false).empty()) return nullptr;
  return result;
}

std::optional<std::vector<std::string>> InputArguments(IKX_JavaVM* vm, JNIEnv* env) {
  LocalRef<jobject> bean(
      vm, CallStaticObject(vm, env, "java.lang.management.ManagementFactory", "getRuntimeMXBean",
                           "()Ljava/lang/management/RuntimeMXBean;"));
  LocalRef<jobject> list(
      vm, CallObject(vm, env, bean.get(), "getInputArguments", "()Ljava/util/List;"));
  if (!list) return std::nullopt;
  LocalRef<jclass> list_class(vm, env->GetObjectClass(list.get()));
  jmethodID size = env->GetMethodID(list_class.get(), "size", "()I");
  jint count = size != nullptr ? env->CallIntMethod(list.get(), size) : 0;
  if (size == nullptr || !TakeJavaException(vm, env, false).empty()) return std::nullopt;
  std::vector<std::string> arguments;
  for (jint i = 0; i < count; ++i) {
    LocalRef<jobject> item(vm, CallObject(vm, env, list.get(), "get", "(I)Ljava/lang/Object;", i));
    std::string text;
    if (!item || !JavaStringText(vm, static_cast<jstring>(item.get()), &text)) return std::nullopt;
    arguments.push_back(text);
  }
  return arguments;
}

std::optional<std::string> VmInfo(IKX_JavaVM* vm) {
  LocalRef<jclass> system(vm);
  LocalRef<jstring> name(vm);
  LocalRef<jobject> value(vm);
  std::string error;
  std::string text;
  if (!FindJavaClass(vm, "java.lang.System", &system, &error) ||
      vm->NewString(name.Out(), u"java.vm.info") < 0 ||
      vm->CallStaticObjectMethod(value.Out(), system.get(), "getProperty",
                                 "(Ljava/lang/String;)Ljava/lang/String;", name.get()) < 0 ||
      !value || !JavaStringText(vm, static_cast<jstring>(value.get()), &text)) {
    return std::nullopt;
  }
  return text;
}

std::optional<int64_t> MaxHeap(IKX_JavaVM* vm, JNIEnv* env) {
  LocalRef<jobject> runtime(
      vm, CallStaticObject(vm, env, "java.lang.Runtime", "getRuntime", "()Ljava/lang/Runtime;"));
  if (!runtime) return std::nullopt;
  LocalRef<jclass> cls(vm, env->GetObjectClass(runtime.get()));
  jmethodID method = env->GetMethodID(cls.get(), "maxMemory", "()J");
  jlong bytes = method != nullptr ? env->CallLongMethod(runtime.get(), method) : 0;
  if (method == nullptr || !TakeJavaException(vm, env, false).empty()) return std::nullopt;
  return static_cast<int64_t>(bytes);
}

}  // namespace

JvmFacts ReadJvmFacts(IKX_JavaVM* vm) {
  JvmFacts facts;
  std::string error;
  JNIEnv* env = ThreadEnv(vm, &error);
  if (env == nullptr) return facts;
  facts.input_arguments = InputArguments(vm, env);
  facts.vm_info = VmInfo(vm);
  facts.max_heap = MaxHeap(vm, env);
  return facts;
}

}  // namespace kxhost
