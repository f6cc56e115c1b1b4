#include "tools/kxhost/module_loader.h"

#include "common/product_table.h"
#include "tools/kxhost/system.h"
#include "tools/kxhost/text.h"

namespace kxhost {

std::string DefaultModulePath() {
  const std::string directory = sys::ExecutableDirectory();
  const std::string name = Utf16ToUtf8(kx_product::kOwnModuleName);
  if (!directory.empty()) {
    // The build's layout (all in one folder), then the installed one. The
    // installed path is also kxhost's RUNPATH, but a loader search from
    // dlopen does not see that under every interposer (the sanitizers').
    if (sys::IsRegularFile(directory + sys::kDirSeparator + name)) {
      return directory + sys::kDirSeparator + name;
    }
#ifdef KXHOST_LIBDIR_FROM_BINDIR
    const std::string installed =
        directory + sys::kDirSeparator + KXHOST_LIBDIR_FROM_BINDIR + sys::kDirSeparator + name;
    if (sys::IsRegularFile(installed)) return installed;
#endif
  }
  return name;
}

bool LoadModule(const std::string& requested, LoadedModule* module, std::string* error) {
  std::string path = requested;
  if (path.empty()) {
    const std::string from_environment = sys::GetEnv("KX_MODULE").value_or("");
    path = !from_environment.empty() ? from_environment : DefaultModulePath();
  }
  std::string why;
  void* handle = sys::OpenLibrary(path, &why);
  if (handle == nullptr) {
    *error = "cannot load the module " + path + ": " + why;
    return false;
  }
  void* create = sys::LibrarySymbol(handle, "KX_CreateJavaVM");
  if (create == nullptr) {
    *error = "the module " + path + " does not export KX_CreateJavaVM";
    return false;
  }
  module->create_java_vm = reinterpret_cast<CreateJavaVMFn>(create);
  module->set_debug_mode =
      reinterpret_cast<SetJavaVMDebugModeFn>(sys::LibrarySymbol(handle, "KX_SetJavaVMDebugMode"));
  module->path = sys::LibraryFileOf(create, path);
  return true;
}

}  // namespace kxhost
