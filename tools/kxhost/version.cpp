#include "tools/kxhost/version.h"

#include <cstdio>

#include "tools/kxhost/bridge_refs.h"
#include "tools/kxhost/java_helpers.h"

namespace kxhost {

std::string KxhostVersionLine() { return std::string("kxhost ") + KXHOST_VERSION; }

bool PrintJavaVersion(IKX_JavaVM* vm, bool to_stdout, std::string* error) {
  std::fflush(stdout);
  JNIEnv* env = ThreadEnv(vm, error);
  if (env == nullptr) return false;
  // The launcher's own text: VersionProps.print(err) is not public, which
  // JNI does not check.
  LocalRef<jclass> props(vm);
  if (!FindJavaClass(vm, "java.lang.VersionProps", &props, error)) return false;
  jmethodID print = nullptr;
  if (!FindStaticMethod(vm, env, props.get(), "print", "(Z)V", &print, error)) return false;
  env->CallStaticVoidMethod(props.get(), print, to_stdout ? JNI_FALSE : JNI_TRUE);
  std::string thrown = TakeJavaException(vm, env, false);
  if (thrown.empty()) return true;
  *error = "cannot print the Java version: " + thrown;
  return false;
}

}  // namespace kxhost
