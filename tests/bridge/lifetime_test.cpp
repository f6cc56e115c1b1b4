// The COM base methods, the two lifetime methods and the destructor, seen by
// a host: counts, pointers, and the blocks of the shared heap.
#include "tests/bridge/bridge_test_support.h"
#include "tests/support/test_support.h"

namespace kx_bridge_test {
namespace {

class LifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first bridge of the process starts the JVM; the blocks counted
    // below belong to later ones only.
    IKX_JavaVM* first = CreateBridge(kx_test::ToUtf16(FixtureJar()));
    ASSERT_NE(first, nullptr);
    // The log hook allocates on JVM output; keep it out of the counts.
    first->SetLogging(0);
    first->Release();
  }
  // A bridge, and the live blocks there were before it was made.
  IKX_JavaVM* Fresh(int64_t* blocks_before) {
    *blocks_before = LiveBlocks();
    return CreateBridge(u"");
  }
};

TEST_F(LifetimeTest, QueryInterfaceAcceptsExactlyTheTwoIds) {
  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  const KX_IID other = {
      0x76C5133Du, 0x2502u, 0x4A2Au, {0xBC, 0x55, 0xF0, 0x3A, 0xFE, 0xB1, 0xB5, 0xAE}};
  const struct {
    const char* label;
    const KX_IID& id;
    HRESULT result;
  } cases[] = {{"IUnknown", KX_IID_IUnknown, S_OK},
               {"IKX_JavaVM", IID_IKX_JavaVM, S_OK},
               {"other", other, E_NOINTERFACE}};
  uint32_t expected_count = 1;
  for (const auto& c : cases) {
    void* out = &before;
    EXPECT_EQ(vm->QueryInterface(c.id, &out), c.result) << c.label;
    if (c.result == S_OK) {
      EXPECT_EQ(out, static_cast<void*>(vm)) << c.label;
      ++expected_count;
    } else {
      EXPECT_EQ(out, nullptr) << c.label;
    }
    EXPECT_EQ(vm->AddRef(), expected_count + 1) << c.label;
    EXPECT_EQ(vm->Release(), expected_count) << c.label;
  }
  while (vm->Release() != 0) {
  }
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(LifetimeTest, ReleaseOfAFreshObjectDeletesIt) {
  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  EXPECT_EQ(LiveBlocks(), before + 1);
  EXPECT_EQ(vm->Release(), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(LifetimeTest, AddRefThenReleaseKeepsTheObject) {
  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  EXPECT_EQ(vm->AddRef(), 2u);
  EXPECT_EQ(vm->Release(), 1u);
  int32_t created = 0;
  EXPECT_EQ(vm->IsJVMCreatedHere(&created), S_OK);
  EXPECT_EQ(vm->Release(), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(LifetimeTest, UsageCountDecidesOnItsOwn) {
  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  IKX_JavaVM* first = nullptr;
  IKX_JavaVM* second = nullptr;
  EXPECT_EQ(vm->AcquireInstance(&first), S_OK);
  EXPECT_EQ(vm->AcquireInstance(&second), S_OK);
  EXPECT_EQ(first, vm);
  EXPECT_EQ(second, vm);
  EXPECT_EQ(vm->ReleaseInstance(&first), S_OK);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(LiveBlocks(), before + 1) << "one holder is left";
  EXPECT_EQ(vm->ReleaseInstance(&second), S_OK);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(LiveBlocks(), before) << "deleted although the reference count is still 1";
}

TEST_F(LifetimeTest, ReleaseInstanceWithoutAcquireDeletesAtOnce) {
  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  IKX_JavaVM* variable = vm;
  EXPECT_EQ(vm->ReleaseInstance(&variable), S_OK);
  EXPECT_EQ(variable, nullptr);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(LifetimeTest, DeletingFreesTheLastErrorRecord) {
  // Reading an exception's text fills the thread's member-id cache, which
  // belongs to the thread, not to a bridge object: filled before counting
  // (twice: a thread's first member is not remembered).
  IKX_JavaVM* warm = CreateBridge(u"");
  jclass cls = nullptr;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(warm->FindClass(&cls, "kxtest/Missing"), E_FAIL);
  warm->Release();

  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  ASSERT_EQ(vm->FindClass(&cls, "kxtest/Missing"), E_FAIL);
  ASSERT_EQ(ErrorCode(vm), 0);
  EXPECT_EQ(LiveBlocks(), before + 2) << "the object and its record";
  EXPECT_EQ(vm->Release(), 0u);
  EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(LifetimeTest, ErrorReadersWithoutARecord) {
  int64_t before = 0;
  IKX_JavaVM* vm = Fresh(&before);
  IKX_String* text = reinterpret_cast<IKX_String*>(&before);
  EXPECT_EQ(vm->GetLastErrorText(&text), E_FAIL);
  EXPECT_EQ(text, nullptr);
  int32_t code = 5;
  EXPECT_EQ(vm->GetLastErrorCode(&code), E_FAIL);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(vm->GetLastErrorText(nullptr), E_INVALIDARG);
  EXPECT_EQ(vm->GetLastErrorCode(nullptr), E_INVALIDARG);
  vm->Release();
}

TEST_F(LifetimeTest, EveryCallMakesItsOwnObject) {
  IKX_JavaVM* a = CreateBridge(u"");
  IKX_JavaVM* b = CreateBridge(u"");
  EXPECT_NE(a, b);
  EXPECT_EQ(a->Release(), 0u);
  EXPECT_EQ(b->Release(), 0u);
}

}  // namespace
}  // namespace kx_bridge_test
