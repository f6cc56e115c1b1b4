// One host thread, a million failing and a million successful calls: the
// JVM's heap and the process's resident memory end where they were after the
// first hundred thousand (by then the JIT, which JDKs from 21 on run under
// the built-in defaults too, has compiled what the loop uses). Local
// references that the module leaves behind on a native thread would keep
// objects alive and fill the local reference table.
#include <cstdio>

#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

class SoakTest : public BridgeTest {
 protected:
  // Without -Xcheck:jni: its checks would dominate the run.
  void SetUp() override {
    PrepareHome(false);
    BridgeTest::SetUp();
  }
  int64_t UsedHeap() {
    jmethodID method = env->GetStaticMethodID(fixture, "usedHeap", "()J");
    return env->CallStaticLongMethod(fixture, method);
  }
  void Round(int calls) {
    for (int i = 0; i < calls; ++i) {
      int32_t out = 0;
      ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "failFast", "()I"), E_FAIL);
      ASSERT_EQ(vm->CallIntMethod(&out, fixture, object, "getInt", "()I"), S_OK);
      if (i % 10 == 0) {
        IKX_String* version = nullptr;
        ASSERT_EQ(vm->GetJavaVersion(&version), S_OK);
        version->Release();
        jobjectArray array = nullptr;
        ASSERT_EQ(vm->NewStringArray(&array, 2), S_OK);
        vm->DeleteLocalRef(array);
      }
    }
  }
};

TEST_F(SoakTest, MillionCallsKeepMemoryFlat) {
  // Each failure prints its exception: into the log (switched off) and on
  // the JVM's error stream (silenced).
  ASSERT_EQ(vm->SetLogging(0), S_OK);
  ASSERT_EQ(vm->CallStaticVoidMethod(fixture, "silenceErrors", "()V"), S_OK);
  Round(100000);
  const int64_t heap = UsedHeap();
  const int64_t resident = kx_test::ResidentBytes();
  Round(900000);
  const int64_t heap_growth = UsedHeap() - heap;
  const int64_t resident_growth = kx_test::ResidentBytes() - resident;
  std::printf("heap growth %lld bytes, resident growth %lld bytes\n",
              static_cast<long long>(heap_growth), static_cast<long long>(resident_growth));
  EXPECT_LT(heap_growth, 4 << 20);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine keeps freed blocks resident: only the JVM's
  // heap tells here.
  (void)resident_growth;
#else
  EXPECT_LT(resident_growth, 8 << 20);
#endif
}

}  // namespace
}  // namespace kx_bridge_test
