// The configuration readers with large inputs: enumerating a key's values by
// index, and assembling the JVM properties, the JVM option list and a
// development host's class path from lists of 10^3 to 10^5 registry values,
// through the configuration object as the module's start does; and the
// product setting that every ending thread reads, with a large kx170.ini.
// Each list is parsed once before it is timed (the parsed file is cached).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/config_files.h"
#include "config/jvm_config_info.h"
#include "platform/kxshr.h"

namespace {

int g_hook;

// Writes the registry with count values in every list, once per count.
void UseLists(int count) {
  static int current = -1;
  if (current == count) return;
  kx_bench::WriteConfigFile("system.reg", kx_bench::RegistryWithLists(count));
  current = count;
}

void SetHost(bool development) {
  CKX_JVMConfigInfo& config = ConfigInfo();
  config.DevelopmentHost = development ? 1 : 0;
  config.JavaHost = 0;
  config.CorvennaFamily = 1;
  config.VfprintfHook = &g_hook;
  config.ExitHook = &g_hook;
  config.AbortHook = &g_hook;
}

IKX_RegKey* OpenKey(const char16_t* path) {
  IKX_String* path_string = nullptr;
  IKX_RegKey* key = nullptr;
  if (CreateString(path, &path_string) != S_OK) return nullptr;
  if (OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, path_string, KEY_READ, &key) != S_OK) key = nullptr;
  path_string->Release();
  return key;
}

void BM_EnumValueByIndex(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseLists(count);
  IKX_RegKey* key = OpenKey(u"Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMprops");
  if (key == nullptr) return state.SkipWithError("no key");
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      IKX_String* name = nullptr;
      IKX_String* data = nullptr;
      if (key->EnumValue(i, &name, &data) != S_OK) return state.SkipWithError("value missing");
      name->Release();
      data->Release();
    }
  }
  key->Release();
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ReadJVMProperties(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseLists(count);
  SetHost(false);
  for (auto _ : state) {
    char16_t** properties = nullptr;
    int32_t read = 0;
    if (!ConfigInfo().ReadJVMProperties(&properties, &read) || read != count) {
      return state.SkipWithError("properties not read");
    }
    for (int32_t i = 0; i < read; ++i) SharedFree(properties[i]);
    SharedFree(properties);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_BuildJavaVMOptions(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseLists(count);
  SetHost(false);
  for (auto _ : state) {
    JavaVMOption* options = nullptr;
    int32_t built = 0;
    if (!ConfigInfo().BuildJavaVMOptions(&options, &built, u"/opt/host.jar") ||
        built != 4 + 2 * count) {
      return state.SkipWithError("options not built");
    }
    for (int32_t i = 0; i < built; ++i) SharedFree(options[i].optionString);
    SharedFree(options);
  }
  state.SetItemsProcessed(state.iterations() * 2 * count);
}

void BM_DevelopmentClassPath(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  UseLists(count);
  SetHost(true);
  for (auto _ : state) {
    IKX_String* path = nullptr;
    if (!ConfigInfo().BuildClassPath(&path)) return state.SkipWithError("class path not built");
    path->Release();
  }
  SetHost(false);
  state.SetItemsProcessed(state.iterations() * count);
}

// What an ending thread asks; the [KX] group is the file's last.
void BM_SuppressJvmDetach(benchmark::State& state) {
  kx_bench::WriteConfigFile("kx170.ini",
                            kx_bench::LargeSettings(static_cast<size_t>(state.range(0)) << 20));
  SuppressJvmDetach();
  for (auto _ : state) benchmark::DoNotOptimize(SuppressJvmDetach());
}

BENCHMARK(BM_EnumValueByIndex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadJVMProperties)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildJavaVMOptions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DevelopmentClassPath)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SuppressJvmDetach)->Arg(1)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  kx_bench::ConfigDirectory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
