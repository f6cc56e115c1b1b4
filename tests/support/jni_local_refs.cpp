#include "tests/support/jni_local_refs.h"

#include <gtest/gtest.h>
#include <jvmti.h>

#include <cstring>

namespace kx_test {

namespace {

struct RootCount {
  jlong thread;
  int count;
};

jint JNICALL CountRoot(jvmtiHeapReferenceKind kind, const jvmtiHeapReferenceInfo* info, jlong,
                       jlong, jlong, jlong*, jlong*, jint, void* data) {
  auto* roots = static_cast<RootCount*>(data);
  if (kind == JVMTI_HEAP_REFERENCE_JNI_LOCAL && info->jni_local.thread_id == roots->thread) {
    ++roots->count;
  }
  return 0;  // roots only: follow nothing
}

}  // namespace

int LocalRefCount(JNIEnv* env) {
  JavaVM* jvm = nullptr;
  jvmtiEnv* jvmti = nullptr;
  if (env->GetJavaVM(&jvm) != JNI_OK ||
      jvm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK) {
    ADD_FAILURE() << "no JVMTI environment";
    return -1;
  }
  jvmtiCapabilities capabilities;
  std::memset(&capabilities, 0, sizeof capabilities);
  capabilities.can_tag_objects = 1;
  RootCount roots{0, 0};
  jthread thread = nullptr;
  if (jvmti->AddCapabilities(&capabilities) != JVMTI_ERROR_NONE ||
      jvmti->GetCurrentThread(&thread) != JVMTI_ERROR_NONE) {
    ADD_FAILURE() << "JVMTI refused";
    jvmti->DisposeEnvironment();
    return -1;
  }
  jclass thread_class = env->GetObjectClass(thread);
  roots.thread = env->CallLongMethod(thread, env->GetMethodID(thread_class, "getId", "()J"));
  const bool failed = env->ExceptionCheck();
  env->ExceptionClear();
  env->DeleteLocalRef(thread_class);
  env->DeleteLocalRef(thread);
  if (failed) {
    ADD_FAILURE() << "Thread.getId failed";
    jvmti->DisposeEnvironment();
    return -1;
  }
  jvmtiHeapCallbacks callbacks;
  std::memset(&callbacks, 0, sizeof callbacks);
  callbacks.heap_reference_callback = CountRoot;
  EXPECT_EQ(jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &roots), JVMTI_ERROR_NONE);
  jvmti->DisposeEnvironment();
  return roots.count;
}

}  // namespace kx_test
