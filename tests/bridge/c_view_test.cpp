// Drives the C host of c_view_checks.c, which calls every slot by position.
#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

extern "C" const char* KxCheckCView(IKX_JavaVM_C* vm, char* message, size_t capacity);

namespace kx_bridge_test {
namespace {

TEST(CViewTest, EverySlotFamilyByPosition) {
  IKX_JavaVM* vm = CreateBridge(kx_test::ToUtf16(FixtureJar()));
  ASSERT_NE(vm, nullptr);
  char message[512] = {};
  const char* failure = KxCheckCView(reinterpret_cast<IKX_JavaVM_C*>(vm), message, sizeof message);
  EXPECT_EQ(failure, nullptr) << failure;
  EXPECT_EQ(vm->Release(), 0u);
}

}  // namespace
}  // namespace kx_bridge_test
