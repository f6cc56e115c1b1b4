// A host that ends the way the java launcher does: it destroys the JVM
// (DestroyJavaVM: wait for the non-daemon threads, run the shutdown hooks)
// and then exits, with the module still loaded. Run by destroyed_jvm_test.
//   destroying_host MODULE THREADS
// THREADS host threads use the bridge first; they are still attached when
// the JVM's destruction begins and end a moment later. With a real JVM,
// DestroyJavaVM waits for them; with the fake one they end after it.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "kxjvm170/ikx_javavm.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "destroying_host: %s\n", what);
  return 3;
}

// Uses the bridge on this thread (which attaches it), then waits for the
// JVM's destruction to begin and ends soon after.
void HostThread(IKX_JavaVM* vm, const std::atomic<bool>* destroying, std::atomic<int>* attached) {
  JNIEnv* env = nullptr;
  if (vm->GetJNIEnv(&env) < 0 || env == nullptr) return;
  attached->fetch_add(1);
  while (!destroying->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: destroying_host MODULE THREADS");
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  auto create = module != nullptr
                    ? reinterpret_cast<decltype(&KX_CreateJavaVM)>(dlsym(module, "KX_CreateJavaVM"))
                    : nullptr;
  if (create == nullptr) return Fail("cannot load the module");
  IKX_JavaVM* vm = nullptr;
  if (create(&vm, nullptr) < 0 || vm == nullptr) return Fail("KX_CreateJavaVM failed");
  JNIEnv* env = nullptr;
  JavaVM* jvm = nullptr;
  if (vm->GetJNIEnv(&env) < 0 || env->GetJavaVM(&jvm) != JNI_OK) return Fail("no JavaVM");

  std::atomic<bool> destroying{false};
  std::atomic<int> attached{0};
  std::vector<std::thread> threads;
  int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) threads.emplace_back(HostThread, vm, &destroying, &attached);
  while (attached.load() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The bridge object goes before the JVM: releasing it later would call
  // into a JVM that is gone.
  vm->Release();
  std::printf("threads attached: %d\n", attached.load());
  std::fflush(stdout);

  destroying.store(true);
  jint destroyed = jvm->DestroyJavaVM();
  std::printf("DestroyJavaVM: %d\n", static_cast<int>(destroyed));
  std::fflush(stdout);
  // A real JVM waited for the threads to end and be detached; the fake one
  // does not, so there they end after it has gone.
  for (std::thread& thread : threads) thread.join();
  std::printf("exiting\n");
  return 0;
}
