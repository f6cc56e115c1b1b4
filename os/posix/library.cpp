// Loading libraries and finding modules (see os/library.h).
#ifndef _GNU_SOURCE
#define _GNU_SOURCE 1
#endif
#include "os/library.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "common/executable_path.h"
#include "os/posix/text.h"

namespace {

constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;

HMODULE ToModule(void* handle) { return static_cast<HMODULE>(handle); }
void* ToHandle(HMODULE module) { return static_cast<void*>(module); }

const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

// The running program's path (see common/executable_path.h): a relative
// start name joined to the current directory stays under two PATH_MAX.
kx_os::Text ExecutablePath() {
  char path[2 * PATH_MAX];
  const size_t length = kx_product::ExecutablePathInto(path, sizeof(path));
  return length == 0 ? kx_os::Text() : kx_os::Text(path, length);
}

struct FindByName {
  const char* name;
  kx_os::Text path;  // the name the loader recorded, when found
  bool found = false;
};

int VisitObject(struct dl_phdr_info* info, size_t /*size*/, void* data) {
  FindByName* search = static_cast<FindByName*>(data);
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == 0) return 0;  // the executable
  if (std::strcmp(BaseName(info->dlpi_name), search->name) != 0) return 0;
  search->path = kx_os::Text(info->dlpi_name);
  search->found = true;
  return 1;
}

// The loaded object whose file name is name, opened again without loading
// (the caller owns one more reference), or null.
void* OpenLoaded(const char* name, int flags) {
  FindByName search;
  search.name = name;
  dl_iterate_phdr(VisitObject, &search);
  if (search.found && !search.path.empty()) {
    void* handle = dlopen(search.path.c_str(), flags | RTLD_NOLOAD);
    if (handle != nullptr) return handle;
  }
  kx_os::Text executable = ExecutablePath();
  if (!executable.empty() && std::strcmp(BaseName(executable.c_str()), name) == 0) {
    return dlopen(nullptr, RTLD_NOW);
  }
  return nullptr;
}

// Looks up a bare or relative name in the directories of the current PATH
// (entry + "/" + name). Only absolute
// entries are used: a relative entry ("." or "lib") would make the result
// depend on the current directory, which is never searched.
void* OpenFromPath(const char* name) {
  while (name[0] == '.' && name[1] == '/') name += 2;  // "./x" is "x" below each entry
  if (name[0] == 0) return nullptr;
  kx_os::Text path;
  if (!kx_os::GetEnvUtf8("PATH", &path)) return nullptr;
  const char* entry = path.c_str();
  const char* const end_of_path = entry + path.size();
  while (entry <= end_of_path) {
    const char* colon = std::strchr(entry, ':');
    const char* end = colon == nullptr ? end_of_path : colon;
    kx_os::Text candidate(entry, static_cast<size_t>(end - entry));
    entry = end + 1;
    if (candidate.empty() || candidate.c_str()[0] != '/') continue;
    if (candidate.back() != '/') candidate.Append('/');
    candidate.Append(name);
    if (candidate.failed()) return nullptr;
    if (access(candidate.c_str(), F_OK) != 0) continue;
    void* handle = dlopen(candidate.c_str(), kOpenFlags);
    if (handle != nullptr) return handle;
  }
  return nullptr;
}

// The file the loader mapped the object from, absolute when it can be made so.
kx_os::Text FileOf(void* handle) {
  struct link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return kx_os::Text();
  if (map->l_name == nullptr || map->l_name[0] == 0) return ExecutablePath();
  if (map->l_name[0] == '/') return kx_os::Text(map->l_name);
  char resolved[PATH_MAX];
  if (realpath(map->l_name, resolved) != nullptr) return kx_os::Text(resolved);
  return kx_os::Text(map->l_name);
}

}  // namespace

HMODULE LoadLibraryA(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  if (name[0] == '/') return ToModule(dlopen(name, kOpenFlags));
  // dlopen would take a relative name with a "/" against the current
  // directory, where anyone may have put a library: PATH alone is searched.
  if (std::strchr(name, '/') != nullptr) return ToModule(OpenFromPath(name));
  if (void* loaded = OpenLoaded(name, kOpenFlags)) return ToModule(loaded);
  if (void* found = OpenFromPath(name)) return ToModule(found);
  return ToModule(dlopen(name, kOpenFlags));
}

HMODULE LoadLibraryW(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  kx_os::Text narrow_name = kx_os::ToUtf8(name);
  if (narrow_name.failed()) return nullptr;
  return LoadLibraryA(narrow_name.c_str());
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return FALSE;
  return dlclose(ToHandle(module)) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  void* symbol = dlsym(ToHandle(module), name);
  FARPROC result = nullptr;
  static_assert(sizeof(result) == sizeof(symbol), "function and data pointers have one size");
  std::memcpy(&result, &symbol, sizeof(result));
  return result;
}

HMODULE GetModuleHandleW(const char16_t* name) {
  void* handle;
  if (name == nullptr) {
    handle = dlopen(nullptr, RTLD_NOW);
  } else {
    if (name[0] == 0) return nullptr;
    kx_os::Text narrow_name = kx_os::ToUtf8(name);
    if (narrow_name.failed()) return nullptr;
    handle = OpenLoaded(narrow_name.c_str(), RTLD_NOW);
  }
  if (handle == nullptr) return nullptr;
  // As on Windows, the handle carries no reference of its own: the module
  // stays loaded because it was loaded before.
  dlclose(handle);
  return ToModule(handle);
}

DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  kx_os::Text path = module == nullptr ? ExecutablePath() : FileOf(ToHandle(module));
  if (path.empty()) {
    buffer[0] = 0;
    return 0;
  }
  size_t needed = OsBytesToUtf16(path.c_str(), buffer, capacity);
  if (needed >= capacity) return capacity;  // cut to capacity - 1 and terminated
  return static_cast<DWORD>(needed);
}

HMODULE OsModuleFromAddress(const void* address) {
  Dl_info info;
  struct link_map* map = nullptr;
  if (address == nullptr ||
      dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) {
    return nullptr;
  }
  void* handle;
  if (map->l_name == nullptr || map->l_name[0] == 0) {
    handle = dlopen(nullptr, RTLD_NOW);
  } else {
    handle = dlopen(map->l_name, RTLD_NOW | RTLD_NOLOAD);
  }
  if (handle == nullptr) return nullptr;
  dlclose(handle);  // no reference of its own, as GetModuleHandleW
  return ToModule(handle);
}
