// Calls by name through the bridge next to raw JNI doing the same work, in
// the same process and JVM:
//   Bridge     the bridge slot, by class, name and signature;
//   RawCached  raw JNI with the member id looked up once, then the call and
//              ExceptionCheck: the least a correct JNI caller can do;
//   RawLookup  raw JNI looking the id up on every call, then the call and
//              ExceptionCheck;
//   RawConfirmed  RawCached plus an IsSameObject of the class against a weak
//              reference to it: the least a cache that holds classes weakly
//              and confirms each hit can do;
//   BridgeOneBuffer  the bridge, with the host writing two names by turns
//              into one buffer (instance call, one thread): every call
//              measures its texts, as a call from a new address does.
// Operations: an instance int call (on 1 to 8 threads, each with its own
// bridge object or attachment), a static call (boolean: the bridge has no
// static int slot) and a static int field read. The members have names that
// the JDK does not use (kxbench.Target).
//
//   kx_call_bench [--kx_jvm=jit|defaults] [Google Benchmark flags]
// jit: a system.reg that replaces the option and property lists, so the JIT
// is on; defaults (the default): the built-in settings, which interpret.
// At the end a table gives every variant's median time ratio to RawCached
// (see bench/ratio_report.h); scripts/bench runs both settings.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_home.h"
#include "bench/ratio_report.h"

namespace {

constexpr char kTargetClass[] = "kxbench/Target";
constexpr char kTally[] = "kxbenchTally";
constexpr char kReady[] = "kxbenchReady";
constexpr char kCount[] = "kxbenchCount";

kx_bench::CreateJavaVMFn create = nullptr;
JavaVM* javaVm = nullptr;

using kx_bench::Fail;

// The va_list calls that the bridge makes, reached the same way.
jint RawCallInt(JNIEnv* env, jobject object, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  const jint result = env->CallIntMethodV(object, method, args);
  va_end(args);
  return result;
}

jboolean RawCallStaticBoolean(JNIEnv* env, jclass cls, jmethodID method, ...) {
  va_list args;
  va_start(args, method);
  const jboolean result = env->CallStaticBooleanMethodV(cls, method, args);
  va_end(args);
  return result;
}

// One thread's bridge object with the target class and an instance of it.
struct BridgeSide {
  IKX_JavaVM* vm = nullptr;
  jclass cls = nullptr;
  jobject target = nullptr;

  BridgeSide() {
    if (FAILED(create(&vm, nullptr))) Fail("KX_CreateJavaVM");
    if (vm->FindClass(&cls, kTargetClass) != S_OK) Fail("FindClass");
    if (vm->NewDefaultObject(&target, cls) != S_OK) Fail("NewDefaultObject");
  }
  ~BridgeSide() {
    vm->DeleteLocalRef(target);
    vm->DeleteLocalRef(cls);
    vm->Release();
  }
};

// One thread's raw environment (attached here when it was not), the target
// class, an instance and the member ids.
struct RawSide {
  JNIEnv* env = nullptr;
  bool attached = false;
  jclass cls = nullptr;
  jweak weakCls = nullptr;
  jobject target = nullptr;
  jmethodID tally = nullptr;
  jmethodID ready = nullptr;
  jfieldID count = nullptr;

  RawSide() {
    if (javaVm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) != JNI_OK) {
      if (javaVm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        Fail("AttachCurrentThread");
      }
      attached = true;
    }
    cls = env->FindClass(kTargetClass);
    if (cls == nullptr) Fail("kxbench/Target not found");
    target = env->NewObject(cls, env->GetMethodID(cls, "<init>", "()V"));
    tally = env->GetMethodID(cls, kTally, "()I");
    ready = env->GetStaticMethodID(cls, kReady, "()Z");
    count = env->GetStaticFieldID(cls, kCount, "I");
    weakCls = env->NewWeakGlobalRef(cls);
    if (target == nullptr || !tally || !ready || !count || !weakCls) Fail("kxbench/Target members");
  }
  ~RawSide() {
    env->DeleteWeakGlobalRef(weakCls);
    env->DeleteLocalRef(target);
    env->DeleteLocalRef(cls);
    if (attached) javaVm->DetachCurrentThread();
  }
  void Check() {
    if (env->ExceptionCheck()) Fail("exception");
  }
  void Confirm() {
    if (!env->IsSameObject(weakCls, cls)) Fail("class not confirmed");
  }
};

int64_t BridgeInstanceInt(BridgeSide& side) {
  int32_t out = 0;
  if (side.vm->CallIntMethod(&out, side.cls, side.target, kTally, "()I") != S_OK) Fail(kTally);
  return out;
}

int64_t BridgeOneBuffer(BridgeSide& side) {
  thread_local char name[32];
  thread_local bool tally = false;
  tally = !tally;
  std::strcpy(name, tally ? kTally : "value");
  int32_t out = 0;
  if (side.vm->CallIntMethod(&out, side.cls, side.target, name, "()I") != S_OK) Fail(name);
  return out;
}

int64_t CachedInstanceInt(RawSide& side) {
  const jint out = RawCallInt(side.env, side.target, side.tally);
  side.Check();
  return out;
}

int64_t ConfirmedInstanceInt(RawSide& side) {
  side.Confirm();
  return CachedInstanceInt(side);
}

int64_t LookupInstanceInt(RawSide& side) {
  jmethodID method = side.env->GetMethodID(side.cls, kTally, "()I");
  const jint out = method != nullptr ? RawCallInt(side.env, side.target, method) : 0;
  side.Check();
  return out;
}

int64_t BridgeStaticCall(BridgeSide& side) {
  int32_t out = 0;
  if (side.vm->CallStaticBooleanMethod(&out, side.cls, kReady, "()Z") != S_OK) Fail(kReady);
  return out;
}

int64_t CachedStaticCall(RawSide& side) {
  const jboolean out = RawCallStaticBoolean(side.env, side.cls, side.ready);
  side.Check();
  return out;
}

int64_t ConfirmedStaticCall(RawSide& side) {
  side.Confirm();
  return CachedStaticCall(side);
}

int64_t LookupStaticCall(RawSide& side) {
  jmethodID method = side.env->GetStaticMethodID(side.cls, kReady, "()Z");
  const jboolean out = method != nullptr ? RawCallStaticBoolean(side.env, side.cls, method) : 0;
  side.Check();
  return out;
}

int64_t BridgeStaticField(BridgeSide& side) {
  int32_t out = 0;
  if (side.vm->GetStaticIntField(&out, side.cls, kCount) != S_OK) Fail(kCount);
  return out;
}

int64_t CachedStaticField(RawSide& side) {
  const jint out = side.env->GetStaticIntField(side.cls, side.count);
  side.Check();
  return out;
}

int64_t ConfirmedStaticField(RawSide& side) {
  side.Confirm();
  return CachedStaticField(side);
}

int64_t LookupStaticField(RawSide& side) {
  jfieldID field = side.env->GetStaticFieldID(side.cls, kCount, "I");
  const jint out = field != nullptr ? side.env->GetStaticIntField(side.cls, field) : 0;
  side.Check();
  return out;
}

// The timed loop of one variant on one thread; set-up is outside it.
template <typename Side, int64_t (*Operation)(Side&)>
void Measure(benchmark::State& state) {
  Side side;
  int64_t sum = 0;
  for (auto _ : state) sum += Operation(side);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}

template <typename Side, int64_t (*Operation)(Side&)>
void Register(const char* name, int max_threads) {
  benchmark::RegisterBenchmark(name, Measure<Side, Operation>)
      ->ThreadRange(1, max_threads)
      ->UseRealTime();
}

void RegisterAll() {
  Register<BridgeSide, BridgeInstanceInt>("InstanceInt/Bridge", 8);
  Register<RawSide, CachedInstanceInt>("InstanceInt/RawCached", 8);
  Register<BridgeSide, BridgeOneBuffer>("InstanceInt/BridgeOneBuffer", 1);
  Register<RawSide, ConfirmedInstanceInt>("InstanceInt/RawConfirmed", 8);
  Register<RawSide, LookupInstanceInt>("InstanceInt/RawLookup", 8);
  Register<BridgeSide, BridgeStaticCall>("StaticCall/Bridge", 1);
  Register<RawSide, CachedStaticCall>("StaticCall/RawCached", 1);
  Register<RawSide, ConfirmedStaticCall>("StaticCall/RawConfirmed", 1);
  Register<RawSide, LookupStaticCall>("StaticCall/RawLookup", 1);
  Register<BridgeSide, BridgeStaticField>("StaticIntField/Bridge", 1);
  Register<RawSide, CachedStaticField>("StaticIntField/RawCached", 1);
  Register<RawSide, ConfirmedStaticField>("StaticIntField/RawConfirmed", 1);
  Register<RawSide, LookupStaticField>("StaticIntField/RawLookup", 1);
}

// The JVM's own account of how it runs ("mixed mode, sharing" or
// "interpreted mode, sharing").
std::string VmInfo(JNIEnv* env) {
  jclass system = env->FindClass("java/lang/System");
  jmethodID get_property =
      env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
  jstring key = env->NewStringUTF("java.vm.info");
  auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get_property, key));
  std::string info = "?";
  if (value != nullptr) {
    const char* chars = env->GetStringUTFChars(value, nullptr);
    info = chars;
    env->ReleaseStringUTFChars(value, chars);
    env->DeleteLocalRef(value);
  }
  env->DeleteLocalRef(key);
  env->DeleteLocalRef(system);
  return info;
}

}  // namespace

int main(int argc, char** argv) {
  const kx_bench::JvmSettings settings = kx_bench::TakeSettings(&argc, argv);
  kx_bench::PrepareHome(settings);
  create = kx_bench::LoadModule();
  IKX_JavaVM* first = kx_bench::StartJvm(create, &javaVm);
  JNIEnv* env = nullptr;
  first->GetJNIEnv(&env);
  std::printf("JVM settings: %s; the JVM runs in %s\n",
              settings == kx_bench::JvmSettings::kJit ? "system.reg (jit)" : "built-in defaults",
              VmInfo(env).c_str());

  RegisterAll();
  benchmark::Initialize(&argc, argv);
  kx_bench::RatioReporter reporter("RawCached");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  first->Release();
  return 0;
}
