#include "kxshr/registry_key.h"

#include <atomic>
#include <new>

#include "kxshr/key_object.h"
#include "kxshr/results.h"
#include "kxshr/string_object.h"

namespace kx_shr {
namespace {

class RegistryKey final : public KeyObject<RegistryKey> {
 public:
  RegistryKey(std::shared_ptr<const RegHive> hive, RegKeyRef key)
      : hive_(std::move(hive)), key_(key) {}

  // The access mask is not checked: the library only reads.
  HRESULT OpenSubKey(IKX_String* path, uint32_t /*access*/, IKX_RegKey** out) override {
    if (out == nullptr) return kNullPointer;
    *out = nullptr;
    return Guarded([&] {
      RegKeyRef key;
      // A null path reads as empty text through TextOf, which names this key itself.
      if (!hive_->FindPath(key_, TextOf(path), &key)) return kNotFound;
      return NewRegistryKey(hive_, key, out);
    });
  }

  // Either out may be null when the caller wants only the other.
  HRESULT EnumValue(int32_t index, IKX_String** name, IKX_String** data) override {
    if (name != nullptr) *name = nullptr;
    if (data != nullptr) *data = nullptr;
    RegValueView value;
    if (index < 0 || !hive_->StringValueAt(key_, static_cast<size_t>(index), &value)) {
      return kNoMoreItems;
    }
    return NewValueStrings(value.name, value.data, name, data);
  }

  HRESULT QueryStringValue(IKX_String* name, IKX_String** data) override {
    if (data == nullptr) return kNullPointer;
    *data = nullptr;
    return Guarded([&] {
      RegValueView value;
      if (!hive_->FindValue(key_, TextOf(name), &value)) return kNotFound;
      if (!value.is_string) return kNotAString;
      return NewString(value.data, data);
    });
  }

 private:
  friend class SharedObject<IKX_RegKey, RegistryKey>;  // destroys it at the last Release
  ~RegistryKey() = default;

  std::shared_ptr<const RegHive> hive_;  // what key_ names
  RegKeyRef key_;
};

}  // namespace

HRESULT NewRegistryKey(std::shared_ptr<const RegHive> hive, RegKeyRef key, IKX_RegKey** out) {
  *out = nullptr;
  // The block must come from SharedAlloc because the last Release destroys the object in place and
  // gives the block to SharedFree.
  void* block = SharedAlloc(sizeof(RegistryKey));
  if (block == nullptr) return E_OUTOFMEMORY;
  *out = new (block) RegistryKey(std::move(hive), key);
  return S_OK;
}

}  // namespace kx_shr
