#include "tools/kxhost/module_loader.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/executable_path.h"
#include "common/product_table.h"
#include "tools/kxhost/text.h"

namespace kxhost {
namespace {

std::string ModuleFileName() { return Utf16ToUtf8(kx_product::kOwnModuleName); }

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string LoaderError() {
  const char* text = dlerror();
  return text != nullptr ? OneLine(text) : "unknown error";
}

// The file that the loader mapped for an address inside the module.
std::string MappedFile(void* address, const std::string& fallback) {
  Dl_info info;
  if (dladdr(address, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] != '\0') {
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) != nullptr) return resolved;
    return info.dli_fname;
  }
  return fallback;
}

}  // namespace

std::string HostExecutablePath() {
  char buffer[2 * PATH_MAX];
  return std::string(buffer, kx_product::ExecutablePathInto(buffer, sizeof buffer));
}

std::string ExecutableDirectory() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  std::string path(buffer, static_cast<size_t>(length));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string DefaultModulePath() {
  std::string directory = ExecutableDirectory();
  std::string name = ModuleFileName();
  if (!directory.empty()) {
    // The build's layout (all in one folder), then the installed one. The
    // installed path is also kxhost's RUNPATH, but a loader search from
    // dlopen does not see that under every interposer (the sanitizers').
    for (const std::string& candidate :
         {directory + "/" + name, directory + "/" + KXHOST_LIBDIR_FROM_BINDIR + "/" + name}) {
      if (FileExists(candidate)) return candidate;
    }
  }
  return name;
}

bool LoadModule(const std::string& requested, LoadedModule* module, std::string* error) {
  std::string path = requested;
  if (path.empty()) {
    const char* from_environment = std::getenv("KX_MODULE");
    path = from_environment != nullptr && from_environment[0] != '\0' ? from_environment
                                                                      : DefaultModulePath();
  }
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = "cannot load the module " + path + ": " + LoaderError();
    return false;
  }
  void* create = dlsym(handle, "KX_CreateJavaVM");
  if (create == nullptr) {
    *error = "the module " + path + " does not export KX_CreateJavaVM";
    return false;
  }
  module->createJavaVM = reinterpret_cast<CreateJavaVMFn>(create);
  module->setDebugMode =
      reinterpret_cast<SetJavaVMDebugModeFn>(dlsym(handle, "KX_SetJavaVMDebugMode"));
  module->path = MappedFile(create, path);
  return true;
}

}  // namespace kxhost
