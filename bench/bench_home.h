// What the benchmarks share: a private home for the module's configuration
// and log, and the module loaded by its file as a host loads it.
#pragma once

#include <jni.h>

#include <string>

#include "kxjvm170/ikx_javavm.h"

namespace kx_bench {

using CreateJavaVMFn = HRESULT (*)(IKX_JavaVM** out, const char16_t* classPath);

// A temporary directory with system.reg (option list -Xmx128m), set as
// KX170_CONFIG_DIR and XDG_DATA_HOME, with JAVA_HOME set; made once per
// process and removed at exit.
const std::string& PrepareHome();
// dlopen of the module and its export; aborts the program when missing.
CreateJavaVMFn LoadModule();
// The benchmark jar's path in UTF-16, for KX_CreateJavaVM.
std::u16string JarClassPath();

}  // namespace kx_bench
