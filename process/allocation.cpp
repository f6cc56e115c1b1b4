// The module's global allocation and deallocation operators: every block the
// module's code allocates comes from the shared library's heap.
//
// The version script keeps these symbols local to the module, so the host's
// own operators are not replaced.
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/kxshr.h"

namespace {

void* Allocate(std::size_t size) { return SharedAlloc(size == 0 ? 1 : size); }

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// Over-aligned blocks: the shared heap guarantees only the fundamental
// alignment, so the block is padded and the start of the shared block is kept
// in the word just below the aligned address.
void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  std::size_t align = static_cast<std::size_t>(alignment);
  if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return Allocate(size);
  std::size_t padding = align - 1 + sizeof(void*);
  if (size > SIZE_MAX - padding) return nullptr;
  void* raw = Allocate(size + padding);
  if (raw == nullptr) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void*);
  uintptr_t aligned = (start + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAligned(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeAligned(void* block, std::align_val_t alignment) {
  if (block == nullptr) return;
  if (static_cast<std::size_t>(alignment) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
    SharedFree(block);
    return;
  }
  SharedFree(static_cast<void**>(block)[-1]);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept { SharedFree(block); }
void operator delete[](void* block) noexcept { SharedFree(block); }
void operator delete(void* block, std::size_t) noexcept { SharedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { SharedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { SharedFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { SharedFree(block); }

void operator delete(void* block, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete[](void* block, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete[](void* block, std::size_t, std::align_val_t alignment) noexcept {
  FreeAligned(block, alignment);
}
void operator delete(void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  FreeAligned(block, alignment);
}
void operator delete[](void* block, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  FreeAligned(block, alignment);
}
