// A host for the allocation-failure sweep of the start path: it loads the
// module by its path, makes the n-th shared-heap allocation of its first
// KX_CreateJavaVM fail, then starts again without a failure.
//
//   kx_fault_host N CLASSPATH
// Prints, one item per line:
//   first <result> <1 when the failure happened, else 0> <1 when the object works>
//   second <result> <1 when the object works>
//   jvm <java.class.path>|<the JVM's input arguments>
//   live <shared-heap blocks left once the module's exit code has run>
// The host links the shared library itself, so that it is there before the
// module and stays until after the host's last exit handler.
#include <dlfcn.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kxjvm170/ikx_javavm.h"
#include "platform/kxshr.h"

namespace {

using CreateFn = HRESULT (*)(IKX_JavaVM**, const char16_t*);
using DebugModeFn = void (*)(unsigned char);

// Registered before the module is loaded: runs after its exit code.
void ReportLiveBlocks() {
  std::printf("live %" PRId64 "\n", SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0));
  std::fflush(stdout);
}

std::u16string Widen(const char* text) {
  std::u16string result;
  for (; text && *text; ++text) result.push_back(static_cast<unsigned char>(*text));
  return result;
}

std::string Narrow(JNIEnv* env, jstring text) {
  if (text == nullptr) return "(null)";
  const char* chars = env->GetStringUTFChars(text, nullptr);
  std::string result = chars ? chars : "";
  env->ReleaseStringUTFChars(text, chars);
  return result;
}

// A bridge call that needs the thread's environment.
bool Works(IKX_JavaVM* vm) {
  jclass type = nullptr;
  if (vm == nullptr || vm->FindClass(&type, "java/lang/String") != 0) return false;
  vm->DeleteLocalRef(type);
  return true;
}

// What the JVM was started with, through plain JNI.
std::string JvmStart(IKX_JavaVM* vm) {
  JNIEnv* env = nullptr;
  if (vm->GetJNIEnv(&env) != 0) return "no environment";
  jclass system = env->FindClass("java/lang/System");
  jmethodID property =
      env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring name = env->NewStringUTF("java.class.path");
  auto class_path = static_cast<jstring>(env->CallStaticObjectMethod(system, property, name));
  jclass factory = env->FindClass("java/lang/management/ManagementFactory");
  jobject bean = env->CallStaticObjectMethod(
      factory, env->GetStaticMethodID(factory, "getRuntimeMXBean",
                                      "()Ljava/lang/management/RuntimeMXBean;"));
  jclass bean_type = env->FindClass("java/lang/management/RuntimeMXBean");
  jobject arguments = env->CallObjectMethod(
      bean, env->GetMethodID(bean_type, "getInputArguments", "()Ljava/util/List;"));
  jclass object_type = env->FindClass("java/lang/Object");
  auto argument_text = static_cast<jstring>(env->CallObjectMethod(
      arguments, env->GetMethodID(object_type, "toString", "()Ljava/lang/String;")));
  if (env->ExceptionCheck()) {
    env->ExceptionDescribe();
    return "Java exception";
  }
  std::string result = Narrow(env, class_path) + "|" + Narrow(env, argument_text);
  for (jobject ref :
       {static_cast<jobject>(system), static_cast<jobject>(name), static_cast<jobject>(class_path),
        static_cast<jobject>(factory), bean, static_cast<jobject>(bean_type), arguments,
        static_cast<jobject>(object_type), static_cast<jobject>(argument_text)}) {
    env->DeleteLocalRef(ref);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::atexit(ReportLiveBlocks);
  const char* out = std::getenv("KX_TEST_OUT_DIR");
  std::string path = std::string(out ? out : ".") + "/libkxjvm170.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return 90;
  auto create = reinterpret_cast<CreateFn>(dlsym(module, "KX_CreateJavaVM"));
  auto debug_mode = reinterpret_cast<DebugModeFn>(dlsym(module, "KX_SetJavaVMDebugMode"));
  if (create == nullptr || debug_mode == nullptr) return 91;
  // The JVM's messages would take blocks from the heap on its own threads.
  debug_mode(0);
  const std::u16string class_path = Widen(argv[2]);

  IKX_JavaVM* first = nullptr;
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, std::atoll(argv[1]));
  HRESULT first_result = create(&first, class_path.c_str());
  const bool failed = SharedDiagnostic(KX_DIAG_FAIL_PENDING, 0) == 0;
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 0);
  std::printf("first 0x%08x %d %d\n", static_cast<unsigned>(first_result), failed ? 1 : 0,
              Works(first) ? 1 : 0);

  IKX_JavaVM* second = nullptr;
  HRESULT second_result = create(&second, class_path.c_str());
  std::printf("second 0x%08x %d\n", static_cast<unsigned>(second_result), Works(second) ? 1 : 0);
  if (second != nullptr) std::printf("jvm %s\n", JvmStart(second).c_str());
  std::fflush(stdout);
  if (first != nullptr) first->Release();
  if (second != nullptr) second->Release();
  return 0;
}
