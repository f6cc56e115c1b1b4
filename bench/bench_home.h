// What the benchmarks share: a private home for the module's configuration
// and log, and the module loaded by its file as a host loads it.
#pragma once

#include <jni.h>

#include <string>

#include "kxjvm170/ikx_javavm.h"

namespace kx_bench {

using CreateJavaVMFn = HRESULT (*)(IKX_JavaVM** out, const char16_t* class_path);

// What the JVM is started with.
enum class JvmSettings {
  // system.reg replaces the option list with -Xmx128m; the built-in
  // property java.compiler=NONE stays, so the JVM interprets.
  kOptionList,
  // system.reg replaces the option list (-Xmx256m) and the property list
  // (kxbench.mode=jit), so java.compiler=NONE is dropped: the JIT is on.
  kJit,
  // No system.reg: the built-in options and properties (interpreted).
  kDefaults,
};

// Takes --kx_jvm=jit or --kx_jvm=defaults out of the arguments; the
// built-in defaults when neither is there.
JvmSettings TakeSettings(int* argc, char** argv);

// A temporary directory set as KX170_CONFIG_DIR and XDG_DATA_HOME, holding
// the system.reg of settings, with JAVA_HOME set; made once per process (the
// first call's settings decide) and removed at exit.
const std::string& PrepareHome(JvmSettings settings = JvmSettings::kOptionList);
// dlopen of the module and its export; aborts the program when missing.
CreateJavaVMFn LoadModule();
// The benchmark jar's path in UTF-16, for KX_CreateJavaVM.
std::u16string JarClassPath();

// Says what failed on standard error and aborts the benchmark.
[[noreturn]] void Fail(const char* what);

// The first bridge object, which creates the JVM with the benchmark jar on
// its class path and the log off; *vm is the JVM. Aborts on failure.
IKX_JavaVM* StartJvm(CreateJavaVMFn create, JavaVM** vm);

}  // namespace kx_bench
