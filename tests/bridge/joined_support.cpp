#include "tests/bridge/joined_support.h"

#include <dlfcn.h>

#include <string>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {

JNIEnv* StartHostJvm() {
  static JNIEnv* env = nullptr;
  if (env != nullptr) return env;
  PrepareHome();
  kx_test::SetEnv("CLASSPATH", (FixtureJar() + "::").c_str());
  const std::string library = kx_test::RequiredEnv("KX_TEST_JAVA_HOME") + "/lib/server/libjvm.so";
  void* jvm = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (jvm == nullptr) {
    ADD_FAILURE() << dlerror();
    return nullptr;
  }
  using CreateFn = jint (*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateFn>(dlsym(jvm, "JNI_CreateJavaVM"));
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
