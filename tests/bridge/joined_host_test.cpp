// A joined JVM seen from a host that loads the module by its file, so that
// the shared heap's failure injection reaches the module's blocks only.
#include <string>

#include "tests/bridge/bridge_test_support.h"
#include "tests/bridge/joined_support.h"

namespace kx_bridge_test {
namespace {

TEST(JoinedHostTest, IsJvmCreatedHereIsZero) {
  ASSERT_NE(StartHostJvm(), nullptr);
  IKX_JavaVM* vm = CreateBridge(u"");
  int32_t created = -1;
  EXPECT_EQ(vm->IsJVMCreatedHere(&created), S_OK);
  EXPECT_EQ(created, 0);
  vm->Release();
}

// Every single allocation failure during a first lookup through the loader
// fails cleanly; where no loader could be made, the call says so.
TEST(JoinedHostTest, AllocationFailuresDuringTheFallback) {
  JNIEnv* env = StartHostJvm();
  ASSERT_NE(env, nullptr);
  bool saw_internal = false;
  std::string thrown;  // failures that surfaced as C++ exceptions
  for (int64_t n = 1; n <= 300; ++n) {
    IKX_JavaVM* fresh = CreateBridge(u"");
    ASSERT_NE(fresh, nullptr);
    fresh->SetLogging(0);
    SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, n);
    jclass cls = nullptr;
    HRESULT result = E_FAIL;
    try {
      result = fresh->FindClass(&cls, "kxtest/Fixture");
    } catch (...) {
      thrown += " " + std::to_string(n);
    }
    SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 0);
    if (FAILED(result)) {
      EXPECT_EQ(cls, nullptr) << n;
      if (ErrorText(fresh) == u"KXJava Internal Exception") saw_internal = true;
    } else {
      EXPECT_NE(cls, nullptr) << n;
      fresh->DeleteLocalRef(cls);
    }
    env->ExceptionClear();
    fresh->Release();
  }
  EXPECT_TRUE(saw_internal);
  EXPECT_EQ(thrown, "") << "an exception crossed FindClass at these allocations";
}

}  // namespace
}  // namespace kx_bridge_test
