// The IUnknown part of the library's objects: one interlocked reference
// count, starting at 1 for the receiver of a new object. The object lives in a
// SharedAlloc block (so the live-block count covers it) and is destroyed and
// freed when the count reaches 0.
#pragma once

#include <atomic>
#include <cstdint>

#include "kxshr/results.h"
#include "platform/kxshr.h"

namespace kx_shr {

template <typename Interface, typename Derived>
class SharedObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return kNullPointer;
    if (!IsEqualGuid(iid, kUnknownId)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    *out = this;
    return S_OK;
  }

  KX_ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

  KX_ULONG Release() override {
    KX_ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      Derived* self = static_cast<Derived*>(this);
      self->~Derived();
      SharedFree(self);
    }
    return left;
  }

 protected:
  SharedObject() = default;
  ~SharedObject() = default;

 private:
  std::atomic<uint32_t> refs_{1};
};

}  // namespace kx_shr
