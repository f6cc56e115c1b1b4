// The module's allocation operators: every form goes to the shared heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>

#include "tests/module/module_test_support.h"

namespace {

using kx_module_test::FailAllocation;
using kx_module_test::LiveBlocks;

// Keeps the compiler from pairing away an allocation with its release.
void Escape(void* block) { asm volatile("" : : "g"(block) : "memory"); }

// The alignment exceeds the default for operator new, so new and delete expressions choose the
// overloads that take std::align_val_t. sizeof is rounded up from 3 to 128, which keeps array
// elements aligned as well.
struct alignas(128) OverAligned {
  char bytes[3];
};

// Pairs an allocation with the release form that matches it; a new case must keep the two in step,
// including size and alignment.
struct FormCase {
  const char* name;
  std::function<void*()> allocate;
  std::function<void(void*)> release;
};

// Calls the operators by their qualified names, so each case picks its exact overload instead of
// leaving the choice to a new expression.
TEST(Allocation, EveryFormUsesTheSharedHeap) {
  const FormCase cases[] = {
      {"new", [] { return ::operator new(24); }, [](void* p) { ::operator delete(p); }},
      {"new[]", [] { return ::operator new[](24); }, [](void* p) { ::operator delete[](p); }},
      {"sized delete", [] { return ::operator new(24); },
       [](void* p) { ::operator delete(p, 24); }},
      {"sized delete[]", [] { return ::operator new[](24); },
       [](void* p) { ::operator delete[](p, 24); }},
      {"nothrow", [] { return ::operator new(24, std::nothrow); },
       [](void* p) { ::operator delete(p, std::nothrow); }},
      {"nothrow[]", [] { return ::operator new[](24, std::nothrow); },
       [](void* p) { ::operator delete[](p, std::nothrow); }},
      {"aligned", [] { return ::operator new (24, std::align_val_t{128}); },
       [](void* p) { ::operator delete (p, std::align_val_t{128}); }},
      {"aligned[]", [] { return ::operator new[](24, std::align_val_t{256}); },
       [](void* p) { ::operator delete[](p, std::align_val_t{256}); }},
      {"aligned sized", [] { return ::operator new (24, std::align_val_t{64}); },
       [](void* p) { ::operator delete (p, 24, std::align_val_t{64}); }},
      {"aligned nothrow", [] { return ::operator new (24, std::align_val_t{4096}, std::nothrow); },
       [](void* p) { ::operator delete (p, std::align_val_t{4096}, std::nothrow); }},
      {"zero bytes", [] { return ::operator new(0); }, [](void* p) { ::operator delete(p); }},
  };
  for (const FormCase& form : cases) {
    SCOPED_TRACE(form.name);
    int64_t before = LiveBlocks();
    void* block = form.allocate();
    Escape(block);
    ASSERT_NE(block, nullptr);
    // One block per request, whatever the form: alignment padding must not cost a second block,
    // and a request for zero bytes still takes one.
    EXPECT_EQ(LiveBlocks(), before + 1);
    form.release(block);
    EXPECT_EQ(LiveBlocks(), before);
  }
}

TEST(Allocation, OverAlignedObjectsAreAligned) {
  int64_t before = LiveBlocks();
  // All four stay alive together, so the check sees four different addresses rather than one
  // reused block that may be aligned by chance.
  OverAligned* objects[4];
  for (OverAligned*& object : objects) {
    object = new OverAligned();
    Escape(object);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % alignof(OverAligned), 0u);
  }
  OverAligned* array = new OverAligned[5];
  Escape(array);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(array) % alignof(OverAligned), 0u);
  // Four single objects and one array make 5 blocks; the array's five elements share one.
  EXPECT_EQ(LiveBlocks(), before + 5);
  delete[] array;
  for (OverAligned* object : objects) delete object;
  EXPECT_EQ(LiveBlocks(), before);
}

TEST(Allocation, ExhaustedHeap) {
  FailAllocation(1);
  void* nothrow_block = ::operator new(16, std::nothrow);
  Escape(nothrow_block);
  EXPECT_EQ(nothrow_block, nullptr);

  // Armed again for each attempt, because the previous failure was used up by the allocation
  // before it.
  FailAllocation(1);
  void* aligned_block = ::operator new (16, std::align_val_t{64}, std::nothrow);
  Escape(aligned_block);
  EXPECT_EQ(aligned_block, nullptr);

  FailAllocation(1);
  // Recording the result in a flag lets the check wait until FailAllocation(0) has cleared any
  // failure still pending.
  bool threw = false;
  try {
    void* block = ::operator new(16);
    Escape(block);
    ::operator delete(block);
  } catch (const std::bad_alloc&) {
    threw = true;
  }
  FailAllocation(0);
  EXPECT_TRUE(threw);

  int64_t before = LiveBlocks();
  // Adding 64 to this size would wrap round to 55, a small request that could succeed. The size
  // must therefore be refused before such a sum is used. volatile keeps the compiler from treating
  // the size as a known constant.
  volatile size_t huge_size = SIZE_MAX - 8;  // past what padding for the alignment can add
  void* huge = ::operator new (huge_size, std::align_val_t{64}, std::nothrow);
  Escape(huge);
  EXPECT_EQ(huge, nullptr);
  // The refused request must leave the block count as it was.
  EXPECT_EQ(LiveBlocks(), before);
}

}  // namespace
