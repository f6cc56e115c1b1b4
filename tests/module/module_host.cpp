// A host as the product's runtime is one: it loads the module by its path,
// makes the JVM through KX_CreateJavaVM and works through the bridge only.
//
//   kx_module_host <mode> [code]
//   exit N              System.exit(N) through the bridge on the main thread
//   exit-from-thread N  the same on a second host thread; main waits for it
//   exit-from-java N    a JVM thread calls System.exit(N); main waits
//   exit-while-calling N  System.exit(N) on the main thread while host threads
//                       are inside bridge calls (as for return-calling)
//   return-busy         main returns 0 while JVM threads and an attached host
//                       thread still run
//   return-calling P    main returns 0 while host threads are inside bridge
//                       calls: calls in a loop, first calls of new threads,
//                       calls that sleep in Java, configuration queries; with
//                       P = 1 every thread of the process runs on one
//                       processor (P = 0: on all), which makes threads that
//                       end and threads inside the JVM take turns at will
//   late-destructor WHERE    a global object's destructor calls the bridge
//   late-exit-handler WHERE  so does an exit handler registered before the
//                            module was loaded
//     Both run after the module's process detach. WHERE is "main" (that
//     thread), "new" (a thread started then), "running" (a host thread that
//     used the bridge before main returned and is still running) or
//     "java-exit" (a JVM thread calls System.exit(0) and the exit code runs on
//     the JVM's own thread); each call prints "late ...: working" or
//     "late ...: refused <text>".
// The module is $KX_TEST_OUT_DIR/libkxjvm170.so (on Windows the
// KXJVM170.dll beside the host); the Java fixtures are found through
// $KX_TEST_FIXTURE_CLASSES, handed over as the host's class path.
#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sched.h>
#endif

#include <atomic>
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

CreateFn g_create = nullptr;

CreateFn LoadModule() {
#if defined(_WIN32)
  HMODULE module = LoadLibraryW(L"KXJVM170.dll");
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load KXJVM170.dll: %lu\n", GetLastError());
    return nullptr;
  }
  return reinterpret_cast<CreateFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "KX_CreateJavaVM")));
#else
  const char* out = std::getenv("KX_TEST_OUT_DIR");
  std::string path = std::string(out ? out : ".") + "/libkxjvm170.so";
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return nullptr;
  }
  return reinterpret_cast<CreateFn>(dlsym(module, "KX_CreateJavaVM"));
#endif
}

IKX_JavaVM* CreateVm() {
  CreateFn create = LoadModule();
  g_create = create;
  std::u16string class_path = Widen(std::getenv("KX_TEST_FIXTURE_CLASSES"));
  IKX_JavaVM* vm = nullptr;
  HRESULT result = create ? create(&vm, class_path.c_str()) : -1;
  if (result != 0) {
    std::fprintf(stderr, "KX_CreateJavaVM: 0x%08x\n", static_cast<unsigned>(result));
    return nullptr;
  }
  return vm;
}

bool CallStatic(IKX_JavaVM* vm, const char* class_name, const char* method, const char* signature,
                int code) {
  jclass type = nullptr;
  if (vm->FindClass(&type, class_name) != 0 || type == nullptr) {
    std::fprintf(stderr, "FindClass %s failed\n", class_name);
    return false;
  }
  HRESULT result = std::strcmp(signature, "(IJ)V") == 0
                       ? vm->CallStaticVoidMethod(type, method, signature, code, jlong{200})
                   : std::strcmp(signature, "()V") == 0
                       ? vm->CallStaticVoidMethod(type, method, signature)
                       : vm->CallStaticVoidMethod(type, method, signature, code);
  vm->DeleteLocalRef(type);
  if (result != 0) std::fprintf(stderr, "%s.%s failed\n", class_name, method);
  return result == 0;
}

void Idle(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

// The calling thread as the JVM sees it.
bool ThreadAttached(JNIEnv* env) {
  JavaVM* jvm = nullptr;
  void* current = nullptr;
  return env->GetJavaVM(&jvm) == JNI_OK && jvm->GetEnv(&current, JNI_VERSION_1_2) == JNI_OK &&
         current == env;
}

std::string LastErrorText(IKX_JavaVM* vm) {
  IKX_String* text = nullptr;
  const char16_t* chars = nullptr;
  std::string result;
  if (vm->GetLastErrorText(&text) == 0 && text->GetText(&chars) == 0) {
    for (; chars && *chars; ++chars) result.push_back(static_cast<char>(*chars));
  }
  if (text != nullptr) text->Release();
  return result;
}

// A call that needs the thread's environment, a string round trip through
// Java, and the environment itself; then the thread must still be attached.
std::string TryBridge(IKX_JavaVM* vm) {
  jclass type = nullptr;
  HRESULT found = vm->FindClass(&type, "java/lang/String");
  if (found != 0) {
    std::string text = LastErrorText(vm);
    return found == static_cast<HRESULT>(0x80004005u) && !text.empty()
               ? "refused " + text
               : "wrong FindClass result " + std::to_string(found);
  }
  vm->DeleteLocalRef(type);
  jstring java = nullptr;
  IKX_String* back = nullptr;
  const char16_t* chars = nullptr;
  bool round_trip = vm->NewString(&java, u"late") == 0 && vm->GetString(&back, java) == 0 &&
                    back->GetText(&chars) == 0 && std::u16string(chars) == u"late";
  if (back != nullptr) back->Release();
  vm->DeleteLocalRef(java);
  JNIEnv* env = nullptr;
  if (!round_trip || vm->GetJNIEnv(&env) != 0) return "wrong: no string round trip";
  return ThreadAttached(env) ? "working" : "wrong: the thread was detached";
}

// The late callers: the bridge object stays the host's until the end.
IKX_JavaVM* g_lateVm = nullptr;
std::string g_lateMode;             // "late-destructor" or "late-exit-handler"
std::string g_lateWhere;            // "main", "new" or "running"
std::atomic<int> g_runningStep{0};  // 1: attached and waiting, 2: call now
std::string g_runningOutcome;
std::thread g_running;

void LateCall(const char* caller) {
  if (g_lateVm == nullptr || g_lateMode != caller) return;
  std::string outcome;
  if (g_lateWhere == "new") {
    std::thread([&] { outcome = TryBridge(g_lateVm); }).join();
  } else if (g_lateWhere == "running") {
    g_runningStep = 2;
    g_running.join();
    outcome = g_runningOutcome;
  } else {
    outcome = TryBridge(g_lateVm);
  }
  std::printf("late %s on %s: %s\n", caller, g_lateWhere.c_str(), outcome.c_str());
  std::fflush(stdout);
}

void StartRunningThread() {
  g_running = std::thread([] {
    std::string before = TryBridge(g_lateVm);
    g_runningStep = 1;
    while (g_runningStep != 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_runningOutcome = before == "working" ? TryBridge(g_lateVm) : "wrong before exit: " + before;
  });
  while (g_runningStep != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

struct LateDestructor {
  ~LateDestructor() { LateCall("late-destructor"); }
} g_lateDestructor;

void LateExitHandler() { LateCall("late-exit-handler"); }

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
  jclass timer_type = nullptr;
  jobject timer = nullptr;
  if (vm->FindClass(&timer_type, "java/util/Timer") != 0 ||
      vm->NewDefaultObject(&timer, timer_type) != 0) {
    return 96;
  }
  // One host thread that used the JVM and ended, one that is inside Java
  // when the process exits.
  std::thread([vm] { CallStatic(vm, "java/lang/System", "gc", "()V", 0); }).join();
  std::thread([vm] {
    jclass thread_type = nullptr;
    if (vm->FindClass(&thread_type, "java/lang/Thread") == 0) {
      vm->CallStaticVoidMethod(thread_type, "sleep", "(J)V", jlong{60000});
    }
  }).detach();
  Idle(1);
  return 0;
}

// The calling thread and the threads started after it (on Windows every
// thread of the process) on the first processor the process may use.
bool RunOnOneProcessor() {
#if defined(_WIN32)
  DWORD_PTR allowed = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &allowed, &system) || allowed == 0) return false;
  return SetProcessAffinityMask(GetCurrentProcess(), allowed & (~allowed + 1)) != 0;
#else
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return sched_setaffinity(0, sizeof(one), &one) == 0;
  }
  return false;
#endif
}

// One kind of host work, once.
void Work(IKX_JavaVM* vm, int kind) {
  switch (kind) {
    case 0:
      TryBridge(vm);
      break;
    case 1:  // every call is a new thread's first
      std::thread([vm] { TryBridge(vm); }).join();
      break;
    case 2: {
      jclass type = nullptr;
      if (vm->FindClass(&type, "java/lang/Thread") == 0) {
        vm->CallStaticVoidMethod(type, "sleep", "(J)V", jlong{5});
        vm->DeleteLocalRef(type);
      }
      break;
    }
    default: {
      IKX_String* text = nullptr;
      if (vm->GetClassPath(&text) == 0) text->Release();
      text = nullptr;
      if (vm->GetLogFileName(&text) == 0) text->Release();
      break;
    }
  }
}

// One kind of host work, in a loop until the process ends.
void CallForever(IKX_JavaVM* vm, int kind) {
  for (;;) Work(vm, kind);
}

// Each calling thread has a bridge object of its own (one object serves one
// thread at a time); a thread started to make a first call uses its
// starter's while the starter waits.
int ReturnWhileCalling(IKX_JavaVM* vm) {
  // Each kind once first, so that what the JVM does once per process
  // (loading classes, linking native methods) is done before the threads
  // race. The Windows test JVM links a native method with GetProcAddress
  // while it holds a collection back, and under Wine that waits for the
  // loader lock, which a thread that ends holds while its detach waits for
  // the collection: the two would wait for each other for good.
  for (int kind = 0; kind < 4; ++kind) Work(vm, kind);
  for (int kind = 0; kind < 4; ++kind) {
    for (int i = 0; i < 4; ++i) {
      IKX_JavaVM* own = nullptr;
      if (g_create(&own, nullptr) != 0) return 95;
      std::thread(CallForever, own, kind).detach();
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}

int ExitWhileCalling(IKX_JavaVM* vm, int code) {
  if (ReturnWhileCalling(vm) != 0) return 95;
  return ExitOnMainThread(vm, code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  // Registered before the module is loaded, so it runs after its exit code.
  if (mode == "late-exit-handler") std::atexit(LateExitHandler);
  // Before the JVM's threads exist, so that they inherit it too.
  if (mode == "return-calling" && argc > 2 && std::atoi(argv[2]) == 1 && !RunOnOneProcessor()) {
    return 94;
  }
  IKX_JavaVM* vm = CreateVm();
  if (vm == nullptr) return 90;
  if (mode.rfind("late-", 0) == 0) {
    g_lateVm = vm;
    g_lateMode = mode;
    g_lateWhere = argc > 2 ? argv[2] : "main";
    if (g_lateWhere == "running") StartRunningThread();
    if (g_lateWhere == "java-exit") {
      CallStatic(vm, "KxExitFixture", "exitLater", "(IJ)V", 0);
      Idle(60);
      return 98;
    }
    return 0;
  }
  int code = argc > 2 ? std::atoi(argv[2]) : 0;
  if (mode == "exit") return ExitOnMainThread(vm, code);
  if (mode == "exit-from-thread") return ExitOnHostThread(vm, code);
  if (mode == "exit-from-java") return ExitFromJava(vm, code);
  if (mode == "exit-while-calling") return ExitWhileCalling(vm, code);
  if (mode == "return-busy") return ReturnWhileBusy(vm);
  if (mode == "return-calling") return ReturnWhileCalling(vm);
  return 2;
}
