// What the library's two kinds of IKX_RegKey share: the keys of a hive
// (registry_key.cpp) and, on Windows, the keys of the system's registry
// (windows/registry.cpp).
#pragma once

#include <string_view>

#include "kxshr/results.h"
#include "kxshr/shared_object.h"
#include "kxshr/string_object.h"
#include "platform/kxshr.h"

namespace kx_shr {

// The reference count, and the slots of IKX_RegKey that the library does not
// implement.
template <typename Derived>
class KeyObject : public SharedObject<IKX_RegKey, Derived> {
 public:
  HRESULT Reserved3() final { return kNotImplemented; }
  HRESULT Reserved5() final { return kNotImplemented; }
  HRESULT Reserved6() final { return kNotImplemented; }
  HRESULT Reserved8() final { return kNotImplemented; }
  HRESULT Reserved9() final { return kNotImplemented; }
  HRESULT Reserved10() final { return kNotImplemented; }
  HRESULT Reserved11() final { return kNotImplemented; }

 protected:
  KeyObject() = default;
  ~KeyObject() = default;
};

// EnumValue's results: new strings for a value's name and data, each stored
// only where its out is not null. When one cannot be made, neither is kept
// and the result is E_OUTOFMEMORY.
inline HRESULT NewValueStrings(std::u16string_view name, std::u16string_view data,
                               IKX_String** name_out, IKX_String** data_out) {
  if (name_out != nullptr && NewString(name, name_out) < 0) return E_OUTOFMEMORY;
  if (data_out != nullptr && NewString(data, data_out) < 0) {
    if (name_out != nullptr) {
      (*name_out)->Release();
      *name_out = nullptr;
    }
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace kx_shr
