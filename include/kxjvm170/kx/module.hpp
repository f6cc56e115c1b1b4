// Finding and loading the module, for kx::Vm::create.
//
// The module is chosen by the first of these that is there:
//   1. the path given to kx::Vm::create;
//   2. $KX_MODULE (ignored in set-user-id and set-group-id programs);
//   3. KXJVM170_PACKAGE_MODULE, the path the CMake package defines for its
//      consumers (where the module was installed), if that file exists;
//   4. "libkxjvm170.so" through the library search path (LD_LIBRARY_PATH,
//      the program's RUNPATH, the system's directories).
// The module is never unloaded: the JVM keeps calling into it until the
// process ends.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kxjvm170/kx/errors.hpp"
#include "kxjvm170/kx/thread_context.hpp"

namespace kx::detail {

constexpr char kModuleFileName[] = "libkxjvm170.so";

// The module path by the rule above. env_value is $KX_MODULE or null,
// package_path the package's path or null.
inline std::string choose_module(const std::string& given, const char* env_value,
                                 const char* package_path) {
  if (!given.empty()) return given;
  if (env_value != nullptr && *env_value != 0) return env_value;
  if (package_path != nullptr && *package_path != 0 && access(package_path, F_OK) == 0) {
    return package_path;
  }
  return kModuleFileName;
}

inline const char* module_variable() {
#if defined(__GLIBC__)
  return secure_getenv("KX_MODULE");
#else
  return std::getenv("KX_MODULE");
#endif
}

inline const char* package_module() {
#if defined(KXJVM170_PACKAGE_MODULE)
  return KXJVM170_PACKAGE_MODULE;
#else
  return nullptr;
#endif
}

// KX_CreateJavaVM of the module chosen for given; throws Error.
inline CreateFunction load_module(const std::string& given) {
  const std::string path = choose_module(given, module_variable(), package_module());
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    throw_error("cannot load the module " + path + ": " + (reason ? reason : "unknown reason"),
                kFail);
  }
  void* create = dlsym(module, "KX_CreateJavaVM");
  if (create == nullptr) {
    dlclose(module);  // not the module: nothing of it runs
    throw_error(path + " has no KX_CreateJavaVM", kFail);
  }
  return reinterpret_cast<CreateFunction>(create);
}

}  // namespace kx::detail
