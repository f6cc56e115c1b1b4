#include "tests/face/face_test_support.h"

#include <jvmti.h>

#include "platform/kxshr.h"
#include "tests/support/jni_local_refs.h"
#include "tests/support/test_support.h"

namespace kx_face_test {

std::string FixtureJar() { return kx_test::RequiredEnv("KX_TEST_FACE_JAR"); }

const kx::Vm& TheVm() {
  PrepareHome();
  static const kx::Vm vm = kx::Vm::create(FixtureJar());
  return vm;
}

int LocalRefCount() { return kx_test::LocalRefCount(TheVm().env()); }

bool CanCountLocalRefs() {
  JavaVM* jvm = nullptr;
  jvmtiEnv* jvmti = nullptr;
  if (TheVm().env()->GetJavaVM(&jvm) != JNI_OK ||
      jvm->GetEnv(reinterpret_cast<void**>(&jvmti), JVMTI_VERSION_1_2) != JNI_OK) {
    return false;
  }
  jvmti->DisposeEnvironment();
  return true;
}

bool JvmNamesClasses() {
  return !kx::detail::class_name(TheVm().env(), TheVm().find_class("java/lang/String").ref())
              .empty();
}

bool ClassLibraryHas(const char* class_name, const char* method, const char* signature) {
  JNIEnv* env = TheVm().env();
  jclass cls = env->FindClass(class_name);
  bool found = cls != nullptr;
  if (found && method != nullptr) found = env->GetStaticMethodID(cls, method, signature) != nullptr;
  env->ExceptionClear();
  if (cls != nullptr) env->DeleteLocalRef(cls);
  return found;
}

bool JvmChecksArrayStores() {
  JNIEnv* env = TheVm().env();
  jclass list = env->FindClass("java/util/List");
  jobjectArray lists = list != nullptr ? env->NewObjectArray(1, list, nullptr) : nullptr;
  jstring text = lists != nullptr ? env->NewStringUTF("not a list") : nullptr;
  EXPECT_NE(text, nullptr) << "the probe's objects could not be made";
  bool refused = false;
  if (text != nullptr) {
    env->SetObjectArrayElement(lists, 0, text);
    refused = env->ExceptionCheck();
  }
  env->ExceptionClear();
  for (jobject made :
       {static_cast<jobject>(text), static_cast<jobject>(lists), static_cast<jobject>(list)}) {
    if (made != nullptr) env->DeleteLocalRef(made);
  }
  return refused;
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

void ExpectNoJniWarnings() {
  const std::string log = kx_test::ReadFile(LogFile());
  EXPECT_EQ(log.find("in native method"), std::string::npos) << log;
}

}  // namespace kx_face_test
