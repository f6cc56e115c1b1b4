// The C++ face (kxjvm170/kxjvm.hpp) next to the same bridge slot called by
// hand, in pairs: an instance int call (CallIntMethod), a static boolean call
// (CallStaticBooleanMethod), a static call with a String argument and result
// (NewString, CallStaticObjectMethod, GetString by hand), and a static int
// call, for which the bridge has no slot (the thread's JNIEnv by hand, as
// kxhost does it), and an instance boolean call with an object argument
// under an explicit signature (String.contentEquals(CharSequence)), where
// the face also checks the argument's class. The hand versions check every
// result as the face does.
//
// Runs 7 interleaved repetitions by default and prints, for each pair, the
// ratio of the medians (face / hand) and the face's time per call; later
// --benchmark_* flags override. --kx_jvm=jit runs the JVM with the JIT on
// (the default: the built-in settings, which interpret).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "kxjvm170/kxjvm.hpp"

namespace {

kx_bench::CreateJavaVMFn create = nullptr;

using kx_bench::Fail;

// What the thread's benchmark works on, made before the timed loop.
struct Handles {
  kx::Vm vm = kx::Vm::create(create);  // joins the JVM that main made
  kx::Class cls = vm.find_class("kxbench/Target");
  kx::Object target = cls.construct();
  IKX_JavaVM* bridge = vm.bridge();
  jclass raw_class = static_cast<jclass>(cls.ref());
  kx::Object text = vm.find_class("java/lang/String").construct(std::string("kx"));
  kx::Object builder = vm.find_class("java/lang/StringBuilder").construct(std::string("kx"));
  jclass string_class = static_cast<jclass>(vm.find_class("java/lang/String").release());
};

void BM_HandCallInt(benchmark::State& state) {
  Handles h;
  int32_t sum = 0;
  for (auto _ : state) {
    int32_t out = 0;
    if (h.bridge->CallIntMethod(&out, h.raw_class, h.target.ref(), "value", "()I") < 0) {
      Fail("CallIntMethod");
    }
    sum += out;
  }
  benchmark::DoNotOptimize(sum);
}

void BM_FaceCallInt(benchmark::State& state) {
  Handles h;
  int32_t sum = 0;
  for (auto _ : state) sum += h.target.call<int>("value");
  benchmark::DoNotOptimize(sum);
}

void BM_HandStaticBoolean(benchmark::State& state) {
  Handles h;
  int32_t count = 0;
  for (auto _ : state) {
    int32_t out = 0;
    if (h.bridge->CallStaticBooleanMethod(&out, h.raw_class, "flag", "()Z") < 0) {
      Fail("CallStaticBooleanMethod");
    }
    count += out != 0;
  }
  benchmark::DoNotOptimize(count);
}

void BM_FaceStaticBoolean(benchmark::State& state) {
  Handles h;
  int32_t count = 0;
  for (auto _ : state) count += h.cls.call_static<bool>("flag");
  benchmark::DoNotOptimize(count);
}

// The UTF-8 text of a bridge string, as a host that wants std::string makes it.
std::string HandText(IKX_String* text) {
  const char16_t* units = nullptr;
  if (text->GetText(&units) < 0) Fail("GetText");
  size_t count = 0;
  while (units[count] != 0) ++count;
  return kx::detail::utf16_to_utf8(units, count);
}

void BM_HandStringCall(benchmark::State& state) {
  Handles h;
  size_t total = 0;
  for (auto _ : state) {
    jstring key = nullptr;
    jobject value = nullptr;
    IKX_String* text = nullptr;
    if (h.bridge->NewString(&key, u"java.version") < 0 || key == nullptr) Fail("NewString");
    if (h.bridge->CallStaticObjectMethod(&value, h.raw_class, "echo",
                                         "(Ljava/lang/String;)Ljava/lang/String;", key) < 0 ||
        value == nullptr) {
      Fail("CallStaticObjectMethod");
    }
    if (h.bridge->GetString(&text, static_cast<jstring>(value)) < 0) Fail("GetString");
    total += HandText(text).size();
    text->Release();
    h.bridge->DeleteLocalRef(value);
    h.bridge->DeleteLocalRef(key);
  }
  benchmark::DoNotOptimize(total);
}

void BM_FaceStringCall(benchmark::State& state) {
  Handles h;
  size_t total = 0;
  for (auto _ : state) total += h.cls.call_static<std::string>("echo", "java.version").size();
  benchmark::DoNotOptimize(total);
}

void BM_HandStaticInt(benchmark::State& state) {
  Handles h;
  int32_t sum = 0;
  for (auto _ : state) {
    JNIEnv* env = nullptr;
    if (h.bridge->GetJNIEnv(&env) < 0) Fail("GetJNIEnv");
    jmethodID method = env->GetStaticMethodID(h.raw_class, "number", "()I");
    if (method == nullptr) Fail("GetStaticMethodID");
    sum += env->CallStaticIntMethodA(h.raw_class, method, nullptr);
    if (env->ExceptionCheck()) Fail("exception");
  }
  benchmark::DoNotOptimize(sum);
}

void BM_FaceStaticInt(benchmark::State& state) {
  Handles h;
  int32_t sum = 0;
  for (auto _ : state) sum += h.cls.call_static<int>("number");
  benchmark::DoNotOptimize(sum);
}

void BM_HandObjectArgument(benchmark::State& state) {
  Handles h;
  int32_t count = 0;
  for (auto _ : state) {
    int32_t out = 0;
    if (h.bridge->CallBooleanMethod(&out, h.string_class, h.text.ref(), "contentEquals",
                                    "(Ljava/lang/CharSequence;)Z", h.builder.ref()) < 0) {
      Fail("CallBooleanMethod");
    }
    count += out != 0;
  }
  benchmark::DoNotOptimize(count);
}

void BM_FaceObjectArgument(benchmark::State& state) {
  Handles h;
  const kx::Sig signature = kx::sig("(Ljava/lang/CharSequence;)Z");
  int32_t count = 0;
  for (auto _ : state) count += h.text.call<bool>("contentEquals", signature, h.builder);
  benchmark::DoNotOptimize(count);
}

BENCHMARK(BM_HandCallInt);
BENCHMARK(BM_FaceCallInt);
BENCHMARK(BM_HandStaticBoolean);
BENCHMARK(BM_FaceStaticBoolean);
BENCHMARK(BM_HandStringCall);
BENCHMARK(BM_FaceStringCall);
BENCHMARK(BM_HandStaticInt);
BENCHMARK(BM_FaceStaticInt);
BENCHMARK(BM_HandObjectArgument);
BENCHMARK(BM_FaceObjectArgument);

// The console report, then face / hand for the medians of each pair.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name == "median")
        medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* pair : {"CallInt", "StaticBoolean", "StringCall", "StaticInt", "ObjectArgument"}) {
      const double hand = medians_["BM_Hand" + std::string(pair)];
      const double face = medians_["BM_Face" + std::string(pair)];
      if (hand > 0 && face > 0) {
        std::printf("%-14s face / hand (medians): %.3f  (%.0f ns against %.0f ns)\n", pair,
                    face / hand, face, hand);
      }
    }
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  kx_bench::PrepareHome(kx_bench::TakeSettings(&argc, argv));
  create = kx_bench::LoadModule();
  JavaVM* jvm = nullptr;
  IKX_JavaVM* first = kx_bench::StartJvm(create, &jvm);

  std::vector<char*> args = {argv[0]};
  char repetitions[] = "--benchmark_repetitions=7";
  char interleaving[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.end(), {repetitions, interleaving, aggregates});
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  first->Release();
  return 0;
}
