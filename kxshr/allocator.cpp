// The heap of the library and of every module that uses it.
//
// Blocks are plain malloc blocks with no header, so a block that came from
// malloc and is handed to SharedFree does no harm (it only makes the count of
// live blocks low by one). The count and the failure injection are for tests.
#include <atomic>
#include <cstdlib>

#include "platform/kxshr.h"

namespace {

// Larger requests fail at once: no caller needs that much, and sanitizer
// allocators abort instead of returning null for sizes beyond this.
constexpr size_t kMaxBlockSize = size_t{1} << 40;

std::atomic<int64_t> g_live_blocks{0};
// n > 0: the n-th allocation from the time it was set fails.
std::atomic<int64_t> g_fail_countdown{0};

bool InjectedFailure() {
  int64_t n = g_fail_countdown.load(std::memory_order_relaxed);
  while (n > 0) {
    if (g_fail_countdown.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return n == 1;
  }
  return false;
}

}  // namespace

extern "C" KXSHR_API void* SharedAlloc(size_t size) {
  if (size > kMaxBlockSize || InjectedFailure()) return nullptr;
  // A zero-byte request still gets a block of its own.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr) g_live_blocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

extern "C" KXSHR_API void SharedFree(void* block) {
  if (block == nullptr) return;
  g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

extern "C" KXSHR_API int64_t SharedDiagnostic(int32_t request, int64_t argument) {
  switch (request) {
    case KX_DIAG_LIVE_BLOCKS:
      return g_live_blocks.load(std::memory_order_relaxed);
    case KX_DIAG_FAIL_ALLOCATION:
      g_fail_countdown.store(argument > 0 ? argument : 0, std::memory_order_relaxed);
      return 0;
    case KX_DIAG_FAIL_PENDING:
      return g_fail_countdown.load(std::memory_order_relaxed);
    default:
      return -1;
  }
}
