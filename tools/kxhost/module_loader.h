// Loading the module at run time, as the product's runtime does (dlopen,
// LoadLibraryW on Windows), then the exports by name. The module is never
// unloaded: the JVM it starts keeps calling into it until the process ends.
#pragma once

#include <string>

#include "kxjvm170/ikx_javavm.h"

namespace kxhost {

using CreateJavaVMFn = decltype(&KX_CreateJavaVM);
using SetJavaVMDebugModeFn = decltype(&KX_SetJavaVMDebugMode);

struct LoadedModule {
  std::string path;                               // the file the loader mapped
  CreateJavaVMFn create_java_vm = nullptr;        // required
  SetJavaVMDebugModeFn set_debug_mode = nullptr;  // may be missing
};

// The module file to load when none is named: libkxjvm170.so (kxjvm170.dll)
// beside the executable, else in the installed library directory (../lib),
// else the bare name for the library search path.
std::string DefaultModulePath();

// requested: --module, else $KX_MODULE, else DefaultModulePath(). On failure
// *error names what was wrong, in one line.
bool LoadModule(const std::string& requested, LoadedModule* module, std::string* error);

}  // namespace kxhost
