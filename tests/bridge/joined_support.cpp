#include "tests/bridge/joined_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);

// JNI_CreateJavaVM of the test runtime, loaded as the host's own.
CreateFn RuntimeCreator() {
  const std::string home = kx_test::RequiredEnv("KX_TEST_JAVA_HOME");
#if defined(_WIN32)
  const std::u16string library = kx_test::ToUtf16(home + "\\bin\\server\\jvm.dll");
  HMODULE jvm = LoadLibraryW(reinterpret_cast<const wchar_t*>(library.c_str()));
  if (jvm == nullptr) {
    ADD_FAILURE() << "cannot load the runtime of " << home << ": " << GetLastError();
    return nullptr;
  }
  return reinterpret_cast<CreateFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(jvm, "JNI_CreateJavaVM")));
#else
  void* jvm = dlopen((home + "/lib/server/libjvm.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (jvm == nullptr) {
    ADD_FAILURE() << dlerror();
    return nullptr;
  }
  return reinterpret_cast<CreateFn>(dlsym(jvm, "JNI_CreateJavaVM"));
#endif
}

}  // namespace

JNIEnv* StartHostJvm() {
  static JNIEnv* env = nullptr;
  if (env != nullptr) return env;
  PrepareHome();
#if defined(_WIN32)
  kx_test::SetEnv("CLASSPATH", (FixtureJar() + ";;").c_str());
#else
  kx_test::SetEnv("CLASSPATH", (FixtureJar() + "::").c_str());
#endif
  CreateFn create = RuntimeCreator();
  static std::string class_path = "-Djava.class.path=" + PrepareHome() + "/config";
  JavaVMOption options[] = {{const_cast<char*>("-Xcheck:jni"), nullptr},
                            {const_cast<char*>("-Xmx128m"), nullptr},
                            {class_path.data(), nullptr}};
  JavaVMInitArgs args{JNI_VERSION_1_2, 3, options, JNI_FALSE};
  JavaVM* vm = nullptr;
  if (create == nullptr || create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    ADD_FAILURE() << "the host could not start its JVM";
    env = nullptr;
  }
  return env;
}

}  // namespace kx_bridge_test
