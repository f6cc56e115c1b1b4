/*
 * Tests the shared allocator through SharedAlloc, SharedFree and its count of live blocks. Counts
 * are compared with a base taken at the start of the test, so blocks that already exist do not
 * matter. SharedDiagnostic arms a countdown after which one allocation fails; it outlasts the call
 * that set it, so a test must use it up or disarm it before it ends.
 */
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/kxshr/kxshr_test_util.h"

namespace kxshr_test {
namespace {

TEST(KxshrAllocator, CountsLiveBlocksAndGivesZeroSizeBlocksOfTheirOwn) {
  int64_t base = LiveBlocks();
  void* a = SharedAlloc(24);
  void* b = SharedAlloc(0);
  void* c = SharedAlloc(0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(b, c);
  EXPECT_EQ(LiveBlocks(), base + 3);
  SharedFree(a);
  SharedFree(b);
  SharedFree(c);
  // Freeing null must leave the count alone, or it would end at base - 1.
  SharedFree(nullptr);
  EXPECT_EQ(LiveBlocks(), base);
}

TEST(KxshrAllocator, RefusesAbsurdSizes) {
  int64_t base = LiveBlocks();
  for (size_t size : {SIZE_MAX, SIZE_MAX / 2, static_cast<size_t>(PTRDIFF_MAX), size_t{1} << 41}) {
    EXPECT_EQ(SharedAlloc(size), nullptr) << size;
  }
  EXPECT_EQ(LiveBlocks(), base);
}

TEST(KxshrAllocator, TheNthAllocationFailsOnceWhenAsked) {
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 3);
  // The pending number falls with each allocation: 3 when armed, 1 after two blocks, 0 once the
  // third has failed.
  EXPECT_EQ(SharedDiagnostic(KX_DIAG_FAIL_PENDING, 0), 3);
  void* first = SharedAlloc(8);
  void* second = SharedAlloc(8);
  EXPECT_EQ(SharedDiagnostic(KX_DIAG_FAIL_PENDING, 0), 1);
  void* third = SharedAlloc(8);
  EXPECT_EQ(SharedDiagnostic(KX_DIAG_FAIL_PENDING, 0), 0) << "the failure has happened";
  void* fourth = SharedAlloc(8);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(third, nullptr);
  EXPECT_NE(fourth, nullptr);
  for (void* block : {first, second, fourth}) SharedFree(block);

  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 2);
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 0);  // disarms
  void* blocks[3] = {SharedAlloc(1), SharedAlloc(1), SharedAlloc(1)};
  for (void* block : blocks) {
    EXPECT_NE(block, nullptr);
    SharedFree(block);
  }
}

TEST(KxshrAllocator, InjectedFailureReachesTheObjectsOfTheLibrary) {
  // A non-null start value proves that CreateString itself clears the result on failure.
  IKX_String* string = reinterpret_cast<IKX_String*>(uintptr_t{1});
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 1);
  EXPECT_EQ(CreateString(u"text", &string), E_OUTOFMEMORY);
  EXPECT_EQ(string, nullptr);
  SharedDiagnostic(KX_DIAG_FAIL_ALLOCATION, 1);
  // The failure armed before was used up by CreateString, hence the second arming.
  EXPECT_EQ(ToNarrowString(u"text", 0), nullptr);
}

// Blocks carry no header: freeing a plain malloc block must not corrupt the
// heap (the sanitizer build would report it).
TEST(KxshrAllocator, FreesABlockThatCameFromMalloc) {
  void* block = std::malloc(32);
  SharedFree(block);
  void* shared = SharedAlloc(32);
  ASSERT_NE(shared, nullptr);
  std::free(shared);
}

TEST(KxshrAllocator, CountStaysExactUnderConcurrentUse) {
  int64_t base = LiveBlocks();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      // Sizes 0 to 63 come round again and again, so zero-size blocks are counted under contention
      // too.
      for (int i = 0; i < 20000; ++i) SharedFree(SharedAlloc(static_cast<size_t>(i % 64)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(LiveBlocks(), base);
}

TEST(KxshrAllocator, UnknownDiagnosticRequestAnswersMinusOne) {
  EXPECT_EQ(SharedDiagnostic(99, 0), -1);
}

}  // namespace
}  // namespace kxshr_test
