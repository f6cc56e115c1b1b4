// A short-lived host thread that makes one call and ends, through the bridge
// next to raw JNI doing the same work, in the same process and JVM:
//   Bridge  a bridge object of the thread's own (KX_CreateJavaVM, which the
//           module attaches the thread for on first use), FindClass, a new
//           object, one instance call, Release; the module detaches the
//           thread when it ends;
//   Raw     AttachCurrentThread, FindClass, GetMethodID, NewObject,
//           GetMethodID, the call, DetachCurrentThread.
//   RawDetachAtExit  the same, with DetachCurrentThread left to a
//           thread-exit destructor (pthread key), where the module detaches
//           a host thread.
// One such thread at a time ("threads:1") and eight at a time ("threads:8":
// eight benchmark threads, each starting its short-lived threads one after
// the other). The time is per short-lived thread, its start and join
// included.
//
//   kx_thread_bench [--kx_jvm=jit|defaults] [Google Benchmark flags]
// At the end a table gives the bridge's median time ratio to Raw (see
// bench/ratio_report.h); scripts/bench runs it with the JIT on.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/bench_home.h"
#include "bench/ratio_report.h"

namespace {

constexpr char kTargetClass[] = "kxbench/Target";
constexpr char kTally[] = "kxbenchTally";

kx_bench::CreateJavaVMFn create = nullptr;
JavaVM* java_vm = nullptr;

using kx_bench::Fail;

void BridgeThread() {
  IKX_JavaVM* vm = nullptr;
  if (FAILED(create(&vm, nullptr))) Fail("KX_CreateJavaVM");
  jclass cls = nullptr;
  jobject target = nullptr;
  int32_t out = 0;
  if (vm->FindClass(&cls, kTargetClass) != S_OK) Fail("FindClass");
  if (vm->NewDefaultObject(&target, cls) != S_OK) Fail("NewDefaultObject");
  if (vm->CallIntMethod(&out, cls, target, kTally, "()I") != S_OK) Fail(kTally);
  vm->DeleteLocalRef(target);
  vm->DeleteLocalRef(cls);
  vm->Release();
}

pthread_key_t detach_key;

void DetachAtExit(void*) { java_vm->DetachCurrentThread(); }

// The raw work up to the detach.
void RawWork() {
  JNIEnv* env = nullptr;
  if (java_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    Fail("AttachCurrentThread");
  }
  jclass cls = env->FindClass(kTargetClass);
  if (cls == nullptr) Fail("FindClass");
  jobject target = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
  jmethodID tally = env->GetMethodID(cls, kTally, "()I");
  if (target == nullptr || tally == nullptr) Fail("NewObject");
  env->CallIntMethod(target, tally);
  if (env->ExceptionCheck()) Fail(kTally);
  env->DeleteLocalRef(target);
  env->DeleteLocalRef(cls);
}

void RawThread() {
  RawWork();
  java_vm->DetachCurrentThread();
}

void RawDetachAtExitThread() {
  RawWork();
  pthread_setspecific(detach_key, &detach_key);
}

template <void (*Body)()>
void ShortLivedThreads(benchmark::State& state) {
  for (auto _ : state) std::thread(Body).join();
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  kx_bench::PrepareHome(kx_bench::TakeSettings(&argc, argv));
  create = kx_bench::LoadModule();
  IKX_JavaVM* first = kx_bench::StartJvm(create, &java_vm);

  if (pthread_key_create(&detach_key, DetachAtExit) != 0) Fail("pthread_key_create");
  for (int threads : {1, 8}) {
    benchmark::RegisterBenchmark("ShortLivedThread/Bridge", ShortLivedThreads<BridgeThread>)
        ->Threads(threads)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ShortLivedThread/Raw", ShortLivedThreads<RawThread>)
        ->Threads(threads)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ShortLivedThread/RawDetachAtExit",
                                 ShortLivedThreads<RawDetachAtExitThread>)
        ->Threads(threads)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  kx_bench::RatioReporter reporter("Raw");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  first->Release();
  return 0;
}
