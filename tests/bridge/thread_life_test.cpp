// Host threads whose life with the JVM the module does not lead: a thread
// that its host detaches itself, and the child of a fork.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

using ThreadLifeTest = BridgeTest;

const std::u16string kForkedChild =
    u"KXJava Exception JNI Environment not available in a forked child process";

// The JavaVM behind the bridge's environment for the calling thread.
JavaVM* JvmOf(IKX_JavaVM* vm) {
  JNIEnv* env = nullptr;
  JavaVM* jvm = nullptr;
  if (vm->GetJNIEnv(&env) != S_OK || env == nullptr) return nullptr;
  return env->GetJavaVM(&jvm) == JNI_OK ? jvm : nullptr;
}

// One bridge call that makes an object of the fixture class, on whatever
// thread calls it.
HRESULT MakeFixtureObject(IKX_JavaVM* vm) {
  jclass cls = nullptr;
  HRESULT found = vm->FindClass(&cls, "kxtest/Fixture");
  if (found != S_OK) return found;
  jobject object = nullptr;
  HRESULT made = vm->NewDefaultObject(&object, cls);
  if (object != nullptr) vm->DeleteLocalRef(object);
  vm->DeleteLocalRef(cls);
  return made;
}

// The host detaches a thread after its calls, then calls again: the thread
// is attached again, and its end detaches it once.
TEST_F(ThreadLifeTest, ThreadTheHostDetachedIsAttachedAgain) {
  for (int round = 0; round < 3; ++round) {
    std::thread worker([this] {
      ASSERT_EQ(MakeFixtureObject(vm), S_OK);
      JavaVM* jvm = JvmOf(vm);
      ASSERT_NE(jvm, nullptr);
      ASSERT_EQ(jvm->DetachCurrentThread(), JNI_OK);
      EXPECT_EQ(MakeFixtureObject(vm), S_OK) << kx_test::ToUtf8(ErrorText(vm));
      EXPECT_EQ(MakeFixtureObject(vm), S_OK);
    });
    worker.join();
  }
}

// The same on the thread that created the JVM.
TEST_F(ThreadLifeTest, CreatingThreadTheHostDetachedIsAttachedAgain) {
  vm->DeleteLocalRef(object);
  vm->DeleteLocalRef(fixture);
  object = nullptr;
  fixture = nullptr;
  JavaVM* jvm = JvmOf(vm);
  ASSERT_NE(jvm, nullptr);
  ASSERT_EQ(jvm->DetachCurrentThread(), JNI_OK);
  EXPECT_EQ(MakeFixtureObject(vm), S_OK);
  env = nullptr;
  ASSERT_EQ(vm->GetJNIEnv(&env), S_OK);
  EXPECT_NE(env, nullptr);
}

// The status of a child made by fork that runs body and then ends as body
// says: _exit with its result, or exit (which runs the module's process
// detach). A child that hangs is stopped by its alarm (status 128 + SIGALRM).
int ForkedChildStatus(int (*body)(IKX_JavaVM*), IKX_JavaVM* vm, bool full_exit) {
  pid_t child = fork();
  if (child == 0) {
    alarm(20);
    const int result = body(vm);
    if (full_exit) std::exit(result);
    _exit(result);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Every call that needs the JVM fails at once and says why; what needs no
// JVM still works. 0 when the child saw that.
int CallsInTheChild(IKX_JavaVM* vm) {
  jbyteArray bytes = nullptr;
  if (vm->NewByteArray(&bytes, 64 << 20) != E_FAIL || bytes != nullptr) return 1;
  if (ErrorText(vm) != kForkedChild) return 2;
  jclass cls = nullptr;
  if (vm->FindClass(&cls, "kxtest/Fixture") != E_FAIL || cls != nullptr) return 3;
  if (ErrorText(vm) != kForkedChild) return 4;
  int32_t out = 0;
  if (vm->CallStaticBooleanMethod(&out, nullptr, "ready", "()Z") != E_FAIL) return 5;
  if (ErrorText(vm) != kForkedChild) return 6;
  IKX_String* text = nullptr;
  if (vm->GetLogFileName(&text) != S_OK || text == nullptr) return 7;
  text->Release();
  return 0;
}

int NothingInTheChild(IKX_JavaVM*) { return 0; }

TEST_F(ThreadLifeTest, ForkedChildFailsEveryJvmCallAndExits) {
  EXPECT_EQ(ForkedChildStatus(&CallsInTheChild, vm, false), 0);
  EXPECT_EQ(ForkedChildStatus(&CallsInTheChild, vm, true), 0);
  EXPECT_EQ(ForkedChildStatus(&NothingInTheChild, vm, true), 0) << "a child that only exits";
  // The parent goes on as before.
  EXPECT_EQ(MakeFixtureObject(vm), S_OK);
}

}  // namespace
}  // namespace kx_bridge_test
