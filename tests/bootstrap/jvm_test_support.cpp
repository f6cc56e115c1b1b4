/*
 * Lets a suite reach the real JVM from both sides, through the environment the module registered
 * or through a JVM the host starts itself, and follow a Java thread's life by JNI.
 */
#include "tests/bootstrap/jvm_test_support.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "os/sync.h"
#include "process/module_registry.h"
#include "process/module_state.h"

namespace kx_bootstrap_test {

// Null when the registry is gone or this thread has no initializer in it.
JNIEnv* RegisteredEnv() {
  return ModuleRegistry ? ModuleRegistry->FindThreadInitializer(GetCurrentThreadId()) : nullptr;
}

// Count must match the numbered values, here 3 for "0" to "2"; a Count of 2 with only "0" present
// makes building the options fail.
void WriteCheckedOptions(const kx_module_test::TestHome& home) {
  home.WriteSystemRegistry(
      {{kx_module_test::kRuntimeOptionsKey,
        {{"Count", "3"}, {"0", "-Xmx128m"}, {"1", "-verbose:jni"}, {"2", "-Xcheck:jni"}}}});
}

// The library handle is never closed, since the JVM's code must stay mapped. The calling thread
// ends up attached as the JVM's main thread.
JavaVM* StartHostJvm() {
  std::string path = kx_module_test::TestHome::RealJavaHome() + "/lib/server/libjvm.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  if (library == nullptr) return nullptr;
  using CreateFn = jint(JNICALL*)(JavaVM**, void**, void*);
  auto create = reinterpret_cast<CreateFn>(dlsym(library, "JNI_CreateJavaVM"));
  JavaVMOption options[] = {{const_cast<char*>("-Xmx64m"), nullptr}};
  JavaVMInitArgs args{JNI_VERSION_1_8, 1, options, JNI_FALSE};
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  EXPECT_EQ(create(&vm, reinterpret_cast<void**>(&env), &args), JNI_OK);
  return vm;
}

jobject CurrentJavaThread(JNIEnv* env) {
  jclass type = env->FindClass("java/lang/Thread");
  jmethodID current = env->GetStaticMethodID(type, "currentThread", "()Ljava/lang/Thread;");
  jobject local = env->CallStaticObjectMethod(type, current);
  EXPECT_FALSE(env->ExceptionCheck());
  // A local reference is valid only on this thread, so a global one is returned for use from
  // others; the caller must delete it.
  jobject global = env->NewGlobalRef(local);
  env->DeleteLocalRef(local);
  env->DeleteLocalRef(type);
  return global;
}

// The env must be the calling thread's own, while the thread object may stand for another.
bool IsAlive(JNIEnv* env, jobject thread) {
  jclass type = env->FindClass("java/lang/Thread");
  jboolean alive = env->CallBooleanMethod(thread, env->GetMethodID(type, "isAlive", "()Z"));
  EXPECT_FALSE(env->ExceptionCheck());
  env->DeleteLocalRef(type);
  return alive == JNI_TRUE;
}

}  // namespace kx_bootstrap_test
