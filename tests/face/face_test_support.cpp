#include "tests/face/face_test_support.h"

#include <jvmti.h>

#include <cstring>
#include <memory>

#include "platform/kxshr.h"
#include "tests/support/test_support.h"

namespace kx_face_test {

const std::string& PrepareHome() {
  static std::unique_ptr<kx_test::TempDir> home;
  if (home) return home->path();
  home = std::make_unique<kx_test::TempDir>();
  const std::string config = *home / "config";
  kx_test::MakeDirs(config);
  kx_test::MakeDirs(*home / "data");
  kx_test::WriteFile(
      config + "/system.reg",
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Vorlane\\Corvenna\\17.0\\Java\\KXRTConfig\\KXJVMconfig]\r\n"
      "\"Count\"=\"2\"\r\n\"0\"=\"-Xmx128m\"\r\n\"1\"=\"-Xcheck:jni\"\r\n");
  kx_test::SetEnv("KX170_CONFIG_DIR", config.c_str());
  kx_test::SetEnv("XDG_DATA_HOME", (*home / "data").c_str());
  kx_test::SetEnv("JAVA_HOME", kx_test::RequiredEnv("KX_TEST_JAVA_HOME").c_str());
  kx_test::SetEnv("CLASSPATH", nullptr);
  kx_test::SetEnv("KX_MODULE", nullptr);
  return home->path();
}

std::string LogFile() { return PrepareHome() + "/data/vm.out"; }

std::string FixtureJar() { return kx_test::RequiredEnv("KX_TEST_FACE_JAR"); }

std::string ModulePath() { return kx_test::RequiredEnv("KX_TEST_OUT_DIR") + "/libkxjvm170.so"; }

const kx::Vm& TheVm() {
  PrepareHome();
  static const kx::Vm vm = kx::Vm::create(FixtureJar());
  return vm;
}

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

int LocalRefCount() {
  JNIEnv* env = TheVm().env();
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
  jclass threadClass = env->GetObjectClass(thread);
  roots.thread = env->CallLongMethod(thread, env->GetMethodID(threadClass, "getId", "()J"));
  env->DeleteLocalRef(threadClass);
  env->DeleteLocalRef(thread);
  jvmtiHeapCallbacks callbacks;
  std::memset(&callbacks, 0, sizeof callbacks);
  callbacks.heap_reference_callback = CountRoot;
  EXPECT_EQ(jvmti->FollowReferences(0, nullptr, nullptr, &callbacks, &roots), JVMTI_ERROR_NONE);
  jvmti->DisposeEnvironment();
  return roots.count;
}

int64_t LiveBlocks() { return SharedDiagnostic(KX_DIAG_LIVE_BLOCKS, 0); }

void FaceTest::SetUp() {
  probe = TheVm().find_class("kxface.Probe");
  object = probe.construct();
}

void FaceTest::TearDown() {
  JNIEnv* env = TheVm().env();
  EXPECT_FALSE(env->ExceptionCheck()) << "a Java exception was left pending";
  env->ExceptionClear();
}

}  // namespace kx_face_test
