// The first KX_CreateJavaVM of a process against a raw JNI_CreateJavaVM with
// the same option list and a file-writing output hook. JVM creation happens
// once per process, so every sample is a child process of this program that
// reports its own elapsed time; the parent feeds them to Google Benchmark as
// manual time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_home.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string self;         // this program's path
std::string optionsFile;  // the module's option list, one per line

std::string LogPath() { return kx_bench::PrepareHome() + "/data/raw.out"; }

jint JNICALL RawVfprintf(FILE*, const char* format, va_list args) {
  FILE* log = std::fopen(LogPath().c_str(), "a");
  if (log == nullptr) return 0;
  const int written = std::vfprintf(log, format, args);
  std::fclose(log);
  return written;
}

void JNICALL RawExit(jint) {}

void Report(Clock::duration elapsed) {
  std::printf("ns=%lld\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()));
}

std::string Utf8(const char16_t* text) {
  std::string result;
  for (; *text != 0; ++text) result += static_cast<char>(*text);  // option texts are ASCII
  return result;
}

// Child: the module creates the JVM. With a file name, also writes the
// JVM's input arguments there.
int BridgeChild(const char* arguments_file) {
  kx_bench::PrepareHome();
  kx_bench::CreateJavaVMFn create = kx_bench::LoadModule();
  IKX_JavaVM* vm = nullptr;
  const std::u16string class_path = kx_bench::JarClassPath();
  const Clock::time_point start = Clock::now();
  if (FAILED(create(&vm, class_path.c_str()))) return 1;
  Report(Clock::now() - start);
  if (arguments_file != nullptr) {
    jclass cls = nullptr;
    jobject text = nullptr;
    IKX_String* arguments = nullptr;
    const char16_t* chars = nullptr;
    if (vm->FindClass(&cls, "kxbench/Target") != S_OK ||
        vm->CallStaticObjectMethod(&text, cls, "inputArguments", "()Ljava/lang/String;") != S_OK ||
        vm->GetString(&arguments, static_cast<jstring>(text)) != S_OK ||
        arguments->GetText(&chars) != S_OK) {
      return 1;
    }
    std::ofstream(arguments_file) << Utf8(chars) << "\n";
    arguments->Release();
  }
  return 0;
}

// Child: raw JNI with the options the module used.
int RawChild(const char* arguments_file) {
  kx_bench::PrepareHome();
  std::vector<std::string> lines;
  std::ifstream in(arguments_file);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  std::vector<JavaVMOption> options;
  for (std::string& line : lines) options.push_back({line.data(), nullptr});
  options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&RawVfprintf)});
  options.push_back({const_cast<char*>("exit"), reinterpret_cast<void*>(&RawExit)});
  JavaVMInitArgs args{JNI_VERSION_1_2, static_cast<jint>(options.size()), options.data(),
                      JNI_FALSE};

  const Clock::time_point start = Clock::now();
  void* jvm = dlopen(KX_BENCH_JAVA_HOME "/lib/server/libjvm.so", RTLD_NOW);
  using CreateFn = jint (*)(JavaVM**, void**, void*);
  auto create_vm = jvm ? reinterpret_cast<CreateFn>(dlsym(jvm, "JNI_CreateJavaVM")) : nullptr;
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  if (create_vm == nullptr || create_vm(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    return 1;
  }
  Report(Clock::now() - start);
  return 0;
}

// Runs one child and returns the seconds it reported (negative on failure).
double RunChild(const std::string& arguments) {
  FILE* child = popen((self + " " + arguments).c_str(), "r");
  if (child == nullptr) return -1;
  double seconds = -1;
  char line[4096];
  while (std::fgets(line, sizeof line, child) != nullptr) {
    long long ns = 0;
    if (std::sscanf(line, "ns=%lld", &ns) == 1) seconds = static_cast<double>(ns) * 1e-9;
  }
  if (pclose(child) != 0) return -1;
  return seconds;
}

void Sample(benchmark::State& state, const std::string& arguments) {
  for (auto _ : state) {
    const double seconds = RunChild(arguments);
    if (seconds < 0) {
      state.SkipWithError("child failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_FirstKXCreateJavaVM(benchmark::State& state) { Sample(state, "--child=bridge"); }
void BM_RawJNICreateJavaVM(benchmark::State& state) { Sample(state, "--child=raw " + optionsFile); }

BENCHMARK(BM_FirstKXCreateJavaVM)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawJNICreateJavaVM)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--child=bridge") == 0) {
    return BridgeChild(argc >= 3 ? argv[2] : nullptr);
  }
  if (argc >= 3 && std::strcmp(argv[1], "--child=raw") == 0) return RawChild(argv[2]);

  self = argv[0];
  optionsFile = kx_bench::PrepareHome() + "/options.txt";
  if (RunChild("--child=bridge " + optionsFile) < 0) {
    std::fprintf(stderr, "the module could not create a JVM\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
