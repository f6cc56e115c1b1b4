// Finding and loading the module, for kx::Vm::create.
//
// The module is chosen by the first of these that is there:
//   1. the path given to kx::Vm::create;
//   2. $KX_MODULE (ignored in set-user-id and set-group-id programs);
//   3. KXJVM170_PACKAGE_MODULE, the path the CMake package defines for its
//      consumers (where the module was installed), if that file exists;
//   4. "libkxjvm170.so" through the library search path (LD_LIBRARY_PATH,
//      the program's RUNPATH, the system's directories); on Windows
//      "KXJVM170.dll" through the system's DLL search (the program's folder
//      first).
// On Windows paths and $KX_MODULE are UTF-8 here and UTF-16 for the system
// (LoadLibraryW). The module is never unloaded: the JVM keeps calling into
// it until the process ends.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cwchar>
#include <string>

#include "kxjvm170/kx/errors.hpp"
#include "kxjvm170/kx/text.hpp"
#include "kxjvm170/kx/thread_context.hpp"

namespace kx::detail {

#if defined(_WIN32)
constexpr char kModuleFileName[] = "KXJVM170.dll";

// A UTF-8 path as the system takes it; empty when it is not UTF-8 or holds
// a U+0000 (the system would read a shorter path).
inline std::wstring system_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::wstring();
  std::u16string units(path.size(), u'\0');
  std::size_t count = 0;
  if (!utf8_to_utf16(path, units.data(), &count)) return std::wstring();
  return std::wstring(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(count));
}

inline bool file_exists(const char* path) {
  const std::wstring wide = system_path(path);
  return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The system's text for the last error, in UTF-8.
inline std::string last_error_text() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result =
      length == 0 ? std::string() : utf16_to_utf8(reinterpret_cast<const char16_t*>(text), length);
  if (text != nullptr) LocalFree(text);
  while (!result.empty() &&
         (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  return result.empty() ? "error " + std::to_string(code) : result;
}
#else
constexpr char kModuleFileName[] = "libkxjvm170.so";

inline bool file_exists(const char* path) { return access(path, F_OK) == 0; }
#endif

// The module path by the rule above. env_value is $KX_MODULE or null,
// package_path the package's path or null.
inline std::string choose_module(const std::string& given, const char* env_value,
                                 const char* package_path) {
  if (!given.empty()) return given;
  if (env_value != nullptr && *env_value != 0) return env_value;
  if (package_path != nullptr && *package_path != 0 && file_exists(package_path)) {
    return package_path;
  }
  return kModuleFileName;
}

// Where the rule above took the module from, for a message.
inline std::string module_origin(const std::string& given, const char* env_value,
                                 const char* package_path) {
  const std::string chosen = choose_module(given, env_value, package_path);
  if (!given.empty()) return "given to kx::Vm::create";
  if (env_value != nullptr && *env_value != 0) return "named by $KX_MODULE";
  if (chosen != kModuleFileName) return "where the package installed it";
  return "searched for by name; give its path to kx::Vm::create or in $KX_MODULE";
}

inline const char* module_variable() {
#if defined(_WIN32)
  // The variable's UTF-16 value in UTF-8, valid until the calling thread
  // asks again.
  static thread_local std::string value;
  const wchar_t* wide = _wgetenv(L"KX_MODULE");
  if (wide == nullptr) return nullptr;
  value = utf16_to_utf8(reinterpret_cast<const char16_t*>(wide), std::wcslen(wide));
  return value.c_str();
#elif defined(__GLIBC__)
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
  const std::string origin = " (" + module_origin(given, module_variable(), package_module()) + ")";
#if defined(_WIN32)
  const std::wstring wide = system_path(path);
  if (wide.empty()) throw_error("the module path " + path + " is not UTF-8 text", kInvalidArgument);
  HMODULE module = LoadLibraryW(wide.c_str());
  if (module == nullptr) {
    throw_error("cannot load the module " + path + origin + ": " + last_error_text(), kFail);
  }
  auto create = reinterpret_cast<void (*)()>(GetProcAddress(module, "KX_CreateJavaVM"));
  if (create == nullptr) {
    FreeLibrary(module);  // not the module: nothing of it runs
    throw_error(path + origin + " has no KX_CreateJavaVM", kFail);
  }
  return reinterpret_cast<CreateFunction>(create);
#else
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* reason = dlerror();
    throw_error("cannot load the module " + path + origin + ": " +
                    (reason ? reason : "unknown reason"),
                kFail);
  }
  void* create = dlsym(module, "KX_CreateJavaVM");
  if (create == nullptr) {
    dlclose(module);  // not the module: nothing of it runs
    throw_error(path + origin + " has no KX_CreateJavaVM", kFail);
  }
  return reinterpret_cast<CreateFunction>(create);
#endif
}

// Why no JVM may have started, from what the module looks at first: the
// Java runtime that JAVA_HOME names.
inline std::string runtime_hint() {
#if defined(_WIN32)
  constexpr const char* kLibrary = "jvm.dll";
  constexpr const char* kCandidates[] = {"\\bin\\server\\", "\\bin\\client\\",
                                         "\\jre\\bin\\server\\", "\\jre\\bin\\client\\",
                                         "\\jre\\bin\\classic\\"};
  std::string home;
  if (const wchar_t* wide = _wgetenv(L"JAVA_HOME")) {
    home = utf16_to_utf8(reinterpret_cast<const char16_t*>(wide), std::wcslen(wide));
  }
#else
  constexpr const char* kLibrary = "libjvm.so";
  constexpr const char* kCandidates[] = {"/lib/server/", "/lib/client/", "/jre/lib/amd64/server/",
                                         "/jre/lib/amd64/client/", "/jre/lib/amd64/classic/"};
  const char* variable = std::getenv("JAVA_HOME");
  const std::string home = variable != nullptr ? variable : "";
#endif
  if (home.empty()) {
    return "JAVA_HOME is not set, and no other Java runtime was found or started; set JAVA_HOME "
           "to a Java runtime's folder";
  }
  for (const char* candidate : kCandidates) {
    if (file_exists((home + candidate + kLibrary).c_str())) {
      return "the Java runtime of JAVA_HOME=" + home +
             " did not start; its messages are in the module's log";
    }
  }
  return "JAVA_HOME=" + home + " holds no " + kLibrary;
}

}  // namespace kx::detail
