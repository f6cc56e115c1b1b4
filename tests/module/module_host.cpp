// A host as the product's runtime is one: it loads the module by its path,
// makes the JVM through KX_CreateJavaVM and works through the bridge only.
//
//   kx_module_host <mode> [code]
//   exit N              System.exit(N) through the bridge on the main thread
//   exit-from-thread N  the same on a second host thread; main waits for it
//   exit-from-java N    a JVM thread calls System.exit(N); main waits
//   return-busy         main returns 0 while JVM threads and an attached host
//                       thread still run
// The module is $KX_TEST_OUT_DIR/libkxjvm170.so; the Java fixtures are found
// through $KX_TEST_FIXTURE_CLASSES, handed over as the host's class path.
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "kxjvm170/ikx_javavm.h"

namespace {

using CreateFn = HRESULT (*)(IKX_JavaVM**, const char16_t*);

std::u16string Widen(const char* text) {
  std::u16string result;
  for (; text && *text; ++text) result.push_back(static_cast<unsigned char>(*text));
  return result;
}

IKX_JavaVM* CreateVm() {
  const char* out = std::getenv("KX_TEST_OUT_DIR");
  std::string path = std::string(out ? out : ".") + "/libkxjvm170.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return nullptr;
  }
  auto create = reinterpret_cast<CreateFn>(dlsym(module, "KX_CreateJavaVM"));
  std::u16string classPath = Widen(std::getenv("KX_TEST_FIXTURE_CLASSES"));
  IKX_JavaVM* vm = nullptr;
  HRESULT result = create ? create(&vm, classPath.c_str()) : -1;
  if (result != 0) {
    std::fprintf(stderr, "KX_CreateJavaVM: 0x%08x\n", static_cast<unsigned>(result));
    return nullptr;
  }
  return vm;
}

bool CallStatic(IKX_JavaVM* vm, const char* className, const char* method, const char* signature,
                int code) {
  jclass type = nullptr;
  if (vm->FindClass(&type, className) != 0 || type == nullptr) {
    std::fprintf(stderr, "FindClass %s failed\n", className);
    return false;
  }
  HRESULT result = std::strcmp(signature, "(IJ)V") == 0
                       ? vm->CallStaticVoidMethod(type, method, signature, code, jlong{200})
                   : std::strcmp(signature, "()V") == 0
                       ? vm->CallStaticVoidMethod(type, method, signature)
                       : vm->CallStaticVoidMethod(type, method, signature, code);
  vm->DeleteLocalRef(type);
  if (result != 0) std::fprintf(stderr, "%s.%s failed\n", className, method);
  return result == 0;
}

void Idle(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

int ExitOnMainThread(IKX_JavaVM* vm, int code) {
  CallStatic(vm, "java/lang/System", "exit", "(I)V", code);
  return 99;  // System.exit returned
}

int ExitOnHostThread(IKX_JavaVM* vm, int code) {
  CallStatic(vm, "KxExitFixture", "startChurn", "()V", 0);
  std::thread([vm, code] { CallStatic(vm, "java/lang/System", "exit", "(I)V", code); }).join();
  return 99;
}

int ExitFromJava(IKX_JavaVM* vm, int code) {
  CallStatic(vm, "KxExitFixture", "startChurn", "()V", 0);
  CallStatic(vm, "KxExitFixture", "exitLater", "(IJ)V", code);
  Idle(60);
  return 98;
}

int ReturnWhileBusy(IKX_JavaVM* vm) {
  if (!CallStatic(vm, "KxExitFixture", "startChurn", "()V", 0)) return 97;
  jclass timerType = nullptr;
  jobject timer = nullptr;
  if (vm->FindClass(&timerType, "java/util/Timer") != 0 ||
      vm->NewDefaultObject(&timer, timerType) != 0) {
    return 96;
  }
  // One host thread that used the JVM and ended, one that is inside Java
  // when the process exits.
  std::thread([vm] { CallStatic(vm, "java/lang/System", "gc", "()V", 0); }).join();
  std::thread([vm] {
    jclass threadType = nullptr;
    if (vm->FindClass(&threadType, "java/lang/Thread") == 0) {
      vm->CallStaticVoidMethod(threadType, "sleep", "(J)V", jlong{60000});
    }
  }).detach();
  Idle(1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  IKX_JavaVM* vm = CreateVm();
  if (vm == nullptr) return 90;
  std::string mode = argv[1];
  int code = argc > 2 ? std::atoi(argv[2]) : 0;
  if (mode == "exit") return ExitOnMainThread(vm, code);
  if (mode == "exit-from-thread") return ExitOnHostThread(vm, code);
  if (mode == "exit-from-java") return ExitFromJava(vm, code);
  if (mode == "return-busy") return ReturnWhileBusy(vm);
  return 2;
}
