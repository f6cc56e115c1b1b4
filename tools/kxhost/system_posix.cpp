#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "common/executable_path.h"
#include "common/product_table.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost::sys {
namespace {

bool StatOf(const std::string& path, struct stat* info) {
  return !path.empty() && stat(path.c_str(), info) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::optional<std::string> GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool SetEnv(const std::string& name, const std::optional<std::string>& value) {
  return value ? setenv(name.c_str(), value->c_str(), 1) == 0 : unsetenv(name.c_str()) == 0;
}

bool Exists(const std::string& path) {
  struct stat info;
  return StatOf(path, &info);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return StatOf(path, &info) && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return StatOf(path, &info) && S_ISREG(info.st_mode);
}

bool IsReadableFile(const std::string& path) {
  return IsRegularFile(path) && access(path.c_str(), R_OK) == 0;
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : std::string();
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : slash == 0 ? "/" : path.substr(0, slash);
}

bool Stamp(const std::string& path, FileStamp* stamp) {
  struct stat info;
  if (!StatOf(path, &info)) return false;
  stamp->id = info.st_ino;
  stamp->device = info.st_dev;
  stamp->size = static_cast<std::uint64_t>(info.st_size);
  stamp->changed =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(folder);
  return names;
}

namespace {

// "[KEY]" or "[KEY\SUB]" in a .reg file, compared as the registry does,
// without regard to case.
bool SectionNames(const std::string& line, const std::string& key) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] != '[') return false;
  const size_t close = line.find(']', start);
  if (close == std::string::npos) return false;
  const std::string name = AsciiLower(line.substr(start + 1, close - start - 1));
  const std::string wanted = AsciiLower(key);
  return name == wanted || name.compare(0, wanted.size() + 1, wanted + "\\") == 0;
}

std::uint64_t NumberIn(const std::string& path) {
  std::ifstream file(path);
  std::uint64_t value = 0;
  return file >> value ? value : 0;
}

}  // namespace

bool MachineKeyExists(const std::string& key) {
  const std::string folder = GetEnv("KX170_CONFIG_DIR").value_or("");
  const std::string path =
      (folder.empty() ? std::string(kx_product::kSystemConfigDirectory) : folder) + "/" +
      kx_product::kSystemRegistryFile;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (SectionNames(line, key)) return true;
  }
  return false;
}

std::uint64_t AvailableMemory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  // cgroup v2, then v1 ("max" and an unlimited v1 read as no number or a huge one).
  for (const char* limit_file :
       {"/sys/fs/cgroup/memory.max", "/sys/fs/cgroup/memory/memory.limit_in_bytes"}) {
    const std::uint64_t limit = NumberIn(limit_file);
    if (limit > 0 && limit < memory) memory = limit;
  }
  return memory;
}

std::string MakePrivateFolder() {
  const std::string base = GetEnv("TMPDIR").value_or("");
  std::string pattern = (IsAbsolute(base) ? base : std::string("/tmp")) + "/kxhost-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveFolder(const std::string& path) {
  for (const std::string& name : ListDirectory(path)) unlink((path + "/" + name).c_str());
  rmdir(path.c_str());
}

std::string HostExecutablePath() {
  char buffer[2 * PATH_MAX];
  return std::string(buffer, kx_product::ExecutablePathInto(buffer, sizeof buffer));
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void* OpenLibrary(const std::string& path, std::string* error) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = dlerror();
    *error = text != nullptr ? OneLine(text) : "unknown error";
  }
  return handle;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

std::string LibraryFileOf(void* address, const std::string& fallback) {
  Dl_info info;
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    std::string resolved = RealPath(info.dli_fname);
    return resolved.empty() ? info.dli_fname : resolved;
  }
  return fallback;
}

std::string LoadedJvmLibrary() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const std::string name = "/" + std::string(kx_product::kJvmLibraryName);
  while (std::getline(maps, line)) {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && EndsWith(line, name)) return line.substr(slash);
  }
  return std::string();
}

std::string LocalDataFolder() {
  std::string folder = GetEnv(Utf16ToUtf8(kx_product::kLocalDataVariable)).value_or("");
  if (!IsAbsolute(folder)) {
    const std::string home = GetEnv("HOME").value_or("");
    if (!IsAbsolute(home)) return std::string();
    folder = home + kx_product::kLocalDataUnderHome;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

namespace {

struct ThreadWork {
  int (*body)(void*);
  void* context;
  int result;
};

void* ThreadMain(void* work) {
  auto* job = static_cast<ThreadWork*>(work);
  job->result = job->body(job->context);
  return nullptr;
}

}  // namespace

int RunOnThread(std::size_t stack_bytes, int (*body)(void*), void* context) {
  ThreadWork work{body, context, -1};
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return -1;
  pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread;
  const bool made = pthread_create(&thread, &attributes, &ThreadMain, &work) == 0;
  pthread_attr_destroy(&attributes);
  if (!made) return -1;
  pthread_join(thread, nullptr);
  return work.result;
}

int SaveStderr() { return fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0); }

bool RedirectStderr(int descriptor) { return dup2(descriptor, STDERR_FILENO) >= 0; }

int OpenNullDevice() { return open("/dev/null", O_WRONLY | O_CLOEXEC); }

bool MakePipe(int* read_end, int* write_end) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  *read_end = ends[0];
  *write_end = ends[1];
  return true;
}

long ReadFrom(int descriptor, char* buffer, std::size_t size) {
  return static_cast<long>(read(descriptor, buffer, size));
}

void WriteAll(int descriptor, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(descriptor, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

void Close(int descriptor) { close(descriptor); }

}  // namespace kxhost::sys
