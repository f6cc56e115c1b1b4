// An int call through the bridge next to raw JNI doing the same work (a
// GetMethodID per call, CallIntMethodV, ExceptionOccurred) in the same
// process and JVM, on 1 to 8 threads. Each thread has its own bridge object
// (or its own attachment for raw JNI), made before the timed loop.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_home.h"

namespace {

kx_bench::CreateJavaVMFn create = nullptr;
JavaVM* javaVm = nullptr;

void Fail(const char* what) {
  std::fprintf(stderr, "benchmark set-up failed: %s\n", what);
  std::abort();
}

// The call that raw JNI makes for one bridge call.
jint RawCallInt(JNIEnv* env, jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  const jint result = env->CallIntMethodV(object, method, args);
  va_end(args);
  return result;
}

// A kxbench.Target instance as a local reference of env's thread.
jobject NewTarget(JNIEnv* env, jclass* cls) {
  *cls = env->FindClass("kxbench/Target");
  if (*cls == nullptr) Fail("kxbench/Target not found");
  jmethodID init = env->GetMethodID(*cls, "<init>", "()V");
  return env->NewObject(*cls, init);
}

void BM_BridgeCallInt(benchmark::State& state) {
  IKX_JavaVM* vm = nullptr;
  if (FAILED(create(&vm, nullptr))) Fail("KX_CreateJavaVM");
  jclass cls = nullptr;
  jobject target = nullptr;
  if (vm->FindClass(&cls, "kxbench/Target") != S_OK) Fail("FindClass");
  if (vm->NewDefaultObject(&target, cls) != S_OK) Fail("NewDefaultObject");
  int32_t sum = 0;
  for (auto _ : state) {
    int32_t out = 0;
    if (vm->CallIntMethod(&out, cls, target, "value", "()I") != S_OK) Fail("CallIntMethod");
    sum += out;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  vm->DeleteLocalRef(target);
  vm->DeleteLocalRef(cls);
  vm->Release();
}

void BM_RawJniCallInt(benchmark::State& state) {
  JNIEnv* env = nullptr;
  bool attached = false;
  if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) {
    if (javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
      Fail("AttachCurrentThread");
    }
    attached = true;
  }
  jclass cls = nullptr;
  jobject target = NewTarget(env, &cls);
  int32_t sum = 0;
  for (auto _ : state) {
    jmethodID method = env->GetMethodID(cls, "value", "()I");
    jint out = 0;
    if (method != nullptr) out = RawCallInt(env, target, method);
    if (env->ExceptionOccurred() != nullptr) Fail("exception");
    sum += out;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  env->DeleteLocalRef(target);
  env->DeleteLocalRef(cls);
  if (attached) javaVm->DetachCurrentThread();
}

BENCHMARK(BM_BridgeCallInt);
BENCHMARK(BM_RawJniCallInt);
BENCHMARK(BM_BridgeCallInt)->ThreadRange(1, 8)->UseRealTime();
BENCHMARK(BM_RawJniCallInt)->ThreadRange(1, 8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  kx_bench::PrepareHome();
  create = kx_bench::LoadModule();
  // The first bridge creates the JVM with the benchmark jar on its class path.
  IKX_JavaVM* first = nullptr;
  if (FAILED(create(&first, kx_bench::JarClassPath().c_str()))) Fail("first KX_CreateJavaVM");
  first->SetLogging(0);
  JNIEnv* env = nullptr;
  if (first->GetJNIEnv(&env) != S_OK || env->GetJavaVM(&javaVm) != JNI_OK) Fail("JavaVM");

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  first->Release();
  return 0;
}
