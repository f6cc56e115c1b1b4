/*
 * Answers registry reads from a hive held in memory. A key object pairs a shared hive with a
 * reference to one key in it; opening a subkey makes another object over the same hive, so neither
 * object depends on the other's lifetime. Texts are handed out as new string objects that the
 * caller must release.
 */
#include "kxshr/registry_key.h"

#include <atomic>
#include <new>

#include "kxshr/results.h"
#include "kxshr/shared_object.h"
#include "kxshr/string_object.h"

namespace kx_shr {
namespace {

class RegistryKey final : public SharedObject<IKX_RegKey, RegistryKey> {
 public:
  RegistryKey(std::shared_ptr<const RegHive> hive, RegKeyRef key)
      : hive_(std::move(hive)), key_(key) {}

  HRESULT Reserved3() override { return kNotImplemented; }
  HRESULT Reserved5() override { return kNotImplemented; }
  HRESULT Reserved6() override { return kNotImplemented; }
  HRESULT Reserved8() override { return kNotImplemented; }
  HRESULT Reserved9() override { return kNotImplemented; }
  HRESULT Reserved10() override { return kNotImplemented; }
  HRESULT Reserved11() override { return kNotImplemented; }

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
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (index < 0 || !hive_->StringValueAt(key_, static_cast<size_t>(index), &value)) {
      return kNoMoreItems;
    }
    if (name != nullptr && NewString(value.name, name) < 0) return E_OUTOFMEMORY;
    if (data != nullptr && NewString(value.data, data) < 0) {
      // The name was already handed out; it is taken back so that a failed call leaves the caller
      // nothing to release.
      if (name != nullptr) {
        (*name)->Release();
        *name = nullptr;
      }
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT QueryStringValue(IKX_String* name, IKX_String** data) override {
    if (data == nullptr) return kNullPointer;
    *data = nullptr;
    return Guarded([&] {
      RegValueView value;
      // Unlike EnumValue, this also finds values of other types, so a dword gives kNotAString
      // rather than kNotFound.
      if (!hive_->FindValue(key_, TextOf(name), &value)) return kNotFound;
      if (!value.isString) return kNotAString;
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
