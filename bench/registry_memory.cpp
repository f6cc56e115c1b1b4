// Memory and time of reading a large system.reg. For each shape of file
// (bench/config_files.h) a fresh process opens a key of the machine hive,
// which parses the file and keeps the parsed hive for the life of the
// process, and reports:
//   retained  resident memory grown by the parsed hive, per byte of file
//   peak      the highest resident memory while parsing, above the start,
//             per byte of file
//   parse     the time the first OpenRegistryKey took
//
//   kx_registry_memory [--size MiB] [SHAPE...]     (default: 16 MiB, every shape)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/config_files.h"
#include "platform/kxshr.h"

extern char** environ;

namespace {

// A /proc/self/status field in bytes ("VmRSS", "VmHWM").
long long StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line)) {
    if (line.compare(0, length, field) == 0 && line[length] == ':') {
      return std::atoll(line.c_str() + length + 1) * 1024;
    }
  }
  return -1;
}

// Child: the file is in place; open the hive and report.
int Measure(const char* shape, long long file_bytes) {
  const long long before = StatusBytes("VmRSS");
  IKX_String* path = nullptr;
  IKX_RegKey* key = nullptr;
  if (CreateString(u"", &path) != S_OK) return 1;
  const auto start = std::chrono::steady_clock::now();
  const HRESULT hr = OpenRegistryKey(KX_HKEY_LOCAL_MACHINE, path, KEY_READ, &key);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  if (hr != S_OK) return 1;
  const long long after = StatusBytes("VmRSS");
  const long long peak = StatusBytes("VmHWM");
  std::printf("%-7s %9.2f MiB %9.2f %9.2f %9.1f ms\n", shape,
              static_cast<double>(file_bytes) / (1 << 20),
              static_cast<double>(after - before) / static_cast<double>(file_bytes),
              static_cast<double>(peak - before) / static_cast<double>(file_bytes),
              std::chrono::duration<double, std::milli>(elapsed).count());
  std::fflush(stdout);
  key->Release();
  path->Release();
  return 0;
}

int RunChild(const char* self, const std::string& shape, long long file_bytes) {
  std::string size = std::to_string(file_bytes);
  char* argv[] = {const_cast<char*>(self), const_cast<char*>("--child"),
                  const_cast<char*>(shape.c_str()), size.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv, environ) != 0) return 1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    return Measure(argv[2], std::atoll(argv[3]));
  }
  size_t mebibytes = 16;
  std::vector<std::string> shapes;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      mebibytes = static_cast<size_t>(std::atoll(argv[++i]));
    } else {
      shapes.push_back(argv[i]);
    }
  }
  if (shapes.empty()) shapes = {"export", "utf16", "deep", "values", "tiny"};
  // Just below the reader's limit, so that the file is read.
  const size_t bytes = (mebibytes << 20) - 65536;
  std::printf("shape        file    retained      peak     parse  (bytes per byte of file)\n");
  std::fflush(stdout);
  int failures = 0;
  for (const std::string& shape : shapes) {
    std::string text = kx_bench::RegistryOfShape(shape, bytes);
    if (text.size() > (mebibytes << 20)) text.resize(mebibytes << 20);
    kx_bench::WriteConfigFile("system.reg", text);
    const long long size = static_cast<long long>(text.size());
    text = std::string();
    if (RunChild(argv[0], shape, size) != 0) {
      std::fprintf(stderr, "%s: the child failed\n", shape.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
